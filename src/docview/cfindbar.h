#pragma once
// The find bar below the position grid: a slim row with a label, a text
// field, the previous and next buttons, a status ("3 von 17") and a close
// button. It finds positions as the user types (see CPositionFinder) and, in
// its go-to mode, goes to a typed position number.
//
// In the field, Enter goes to the next hit and Shift+Enter to the previous
// one (in go-to mode Enter goes to the position), Escape closes the bar and
// gives the focus back to the grid. The window's F3 and Shift+F3 call
// FindNext and FindPrevious, also while the bar is closed.
//
// A hit is a position. Going to it makes the price cell of its first row
// with a price the current cell (the key cell of a heading position), so
// that a price can be typed at once. Positions whose rows the view options
// hide (a heading position without quantities while the hierarchy is off)
// are no hits: the count says how many can be reached.

#include "docview/cpositionfinder.h"

#include <QWidget>

class QLabel;
class QLineEdit;
class QToolButton;

namespace tessaro {

class CSIA451_Grid;

class CFindBar : public QWidget {
    Q_OBJECT

public:
    enum class EMode { Find, GoTo };

    // The grid, and the store it shows, outlive the bar.
    explicit CFindBar(CSIA451_Grid& grid, QWidget* pParent = nullptr);

    // Shows the bar in the mode, with the focus in the field and its text
    // (the last one typed in that mode) selected.
    void Open(EMode eMode);
    // Hides the bar and gives the focus to the grid.
    void Close();
    EMode Mode() const { return m_eMode; }

    // The next or previous hit of the last search text after or before the
    // grid's current cell, wrapping around at the end. Opens the bar when
    // nothing has been searched yet.
    void FindNext();
    void FindPrevious();
    // Goes to the first shown position whose number starts with the typed
    // one; false, with the bar saying so, when the tender has none.
    bool GoTo(const QString& strTyped);
    // The tender's positions or texts were replaced: the next search reads
    // them again.
    void Invalidate();

    QLineEdit* Field() const { return m_pField; }
    // "3 von 17", the no-hits text or the go-to message; empty otherwise.
    QString StatusText() const;
    QString SearchText() const { return m_strSearch; }

protected:
    bool eventFilter(QObject* pObject, QEvent* pEvent) override;

private:
    enum class EStep { Here, Next, Previous };
    void Search(EStep eStep);
    void OnTextEdited(const QString& strText);
    bool IsShown(const CSiaPosition& position) const;
    void MoveToPosition(const CSiaPosition& position);
    void ShowStatus(const QString& strText);

    CSIA451_Grid& m_grid;
    CPositionFinder m_finder;
    EMode m_eMode = EMode::Find;
    QString m_strSearch; // the last search text, for F3 while the bar is closed
    QString m_strGoTo;   // the last position number typed
    QLabel* m_pModeLabel = nullptr;
    QLineEdit* m_pField = nullptr;
    QToolButton* m_pPrevious = nullptr;
    QToolButton* m_pNext = nullptr;
    QLabel* m_pStatus = nullptr;
    QToolButton* m_pClose = nullptr;
};

} // namespace tessaro
