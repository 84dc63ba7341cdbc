#pragma once
// The print preview of the bill: one page at a time, drawn by the view's
// print hooks when it is shown, so that a bill of thousands of pages opens
// at once and takes the memory of one page.

#include <QDialog>
#include <QImage>
#include <QPrinter>

class QLabel;
class QPushButton;
class QScrollArea;

namespace tessaro {

class CSIA451_View;

class CPrintPreviewDlg : public QDialog {
    Q_OBJECT

public:
    // Lays the bill out on pages of the printer's paper and margins; the
    // view's print run lasts as long as the dialog.
    CPrintPreviewDlg(CSIA451_View& view, const QPrinter& printer, QWidget* pParent = nullptr);
    ~CPrintPreviewDlg() override;

    int PageCount() const { return m_nPages; }
    int CurrentPage() const { return m_nPage; }
    void ShowPage(int nPage);
    void NextPage() { ShowPage(m_nPage + 1); }
    void PreviousPage() { ShowPage(m_nPage - 1); }
    void ZoomIn();
    void ZoomOut();
    double Zoom() const { return m_dZoom; }
    // Page nPage as the printer would print it, at the preview's zoom.
    QImage RenderPage(int nPage) const;
    // The user asked to print from the preview.
    bool PrintRequested() const { return m_bPrintRequested; }
    QString PageText() const;

private:
    void UpdateControls();

    CSIA451_View& m_view;
    QPrinter m_printer; // screen resolution, the paper and margins of the real one
    int m_nPages = 0;
    int m_nPage = 1;
    double m_dZoom = 1.0;
    bool m_bPrintRequested = false;
    QLabel* m_pPageLabel;
    QLabel* m_pImage;
    QScrollArea* m_pScroll;
    QPushButton* m_pNext;
    QPushButton* m_pPrevious;
    QPushButton* m_pZoomIn;
    QPushButton* m_pZoomOut;
};

} // namespace tessaro
