#pragma once
// The totals dialog: the amount per chapter label of the open tender and
// the grand total below them in a read-only grid, and for a tender with
// conditions the steps from there to the offer sum; with a button that
// prints the list under a title and the page header of the bill.

#include "grid/cgridcontrol.h"
#include "sia451/csiastore.h"
#include "sia451/cuserinteraction.h"
#include "totals/ctotals.h"

#include <QDialog>

#include <functional>

class QPagedPaintDevice;
class QPainter;
class QPrinter;
class QRect;
class QPushButton;

namespace tessaro {

// The grid of the totals dialog: label, chapter title, amount. It handles
// no key or editing notification, so no cell can be edited.
class CTotalsGrid : public CGridControl {
    Q_OBJECT

public:
    explicit CTotalsGrid(QWidget* pParent = nullptr) : CGridControl(pParent) {}

    // One row: the label, the chapter title (a two-line title keeps its
    // line feed) and the amount text (empty for exactly 0).
    void AddTotalsRow(const CTotalsEntry& entry);

    QString m_strHeading0;   // heading of column 0: the catalogue's label
    CGridFont m_fontMeasure; // the position grid's font, for sizes and text

protected:
    void OnGridSetup() override;
    void OnColumnResizing(int nColumn, int* pWidth) override;
};

class CTotalsDlg : public QDialog {
    Q_OBJECT

public:
    // Sizes and texts come from the store's catalogues and the given font
    // (the position grid's); the totals are computed when it is built.
    CTotalsDlg(const CSiaStore& store, const CGridFont& font, CUserInteraction& ui,
               QWidget* pParent = nullptr);

    CTotalsGrid& Grid() { return m_grid; }
    QPushButton* CloseButton() const { return m_pClose; }
    QPushButton* PrintButton() const { return m_pPrint; }

    // The print button: the print dialog, then PrintTotals.
    void OnPrint();
    // The sum of the chapters' amounts, as the last row shows it.
    long long GrandTotalCents() const { return m_nGrandTotalCents; }

    // Prints the whole list on the printer; messages 1024 and 1025 when
    // the printer cannot be started or refuses a page. False then.
    bool PrintTotals(QPrinter& printer);
    // The same in two parts, for a printout the list is a part of: the
    // page count of the list on the device, then each page (from 1) into
    // the page's rectangle.
    int PrepareTotalsPages(QPagedPaintDevice* pDevice);
    void PrintTotalsPage(QPainter& painter, const QRect& rectPage, int nPage, int nPages);

    // The print dialog (true: print); tests replace it.
    std::function<bool(QPrinter& printer)> m_fnPrintDialog;

private:
    void FillTotals();
    void PrintPageHeader(QPainter& painter, const QRect& rectPage, int nPage, int nPages);

    const CSiaStore& m_store;
    CUserInteraction& m_ui;
    QWidget* m_pPlaceholder;
    CTotalsGrid m_grid;
    QPushButton* m_pClose;
    QPushButton* m_pPrint;
    long long m_nGrandTotalCents = 0;
};

} // namespace tessaro
