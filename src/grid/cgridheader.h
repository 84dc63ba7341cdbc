#pragma once
// The heading rows of the grid, painted as the view's horizontal header.
//
// Heading row -1 lies next to the cells, -2 above it, and so on. Each row
// has its own height (0 hides it); the header is as high as all of them
// together and disappears at 0. Merged heading cells are painted as one cell
// from their origin, so a heading such as "Bezeichnung" can stand over
// several columns. Sections follow the column widths; the user resizes them
// by dragging a column edge (the grid then asks OnColumnResizing).
//
// The grid's size operations live with it (cgridheader.cpp): column widths
// and row heights are the sections of the view's two headers.

#include <QHeaderView>

namespace tessaro {

class CGridModel;

class CGridHeader : public QHeaderView {
    Q_OBJECT

public:
    CGridHeader(const CGridModel* pStore, QWidget* pParent);

    // Takes the height from the store's heading rows.
    void UpdateHeight();
    // The rectangle of heading cell (nColumn, nRow) in the header's viewport;
    // the whole merged cell for a cell of a merge. Empty when not shown.
    QRect HeadingCellRect(int nColumn, int nRow) const;
    // The heading cell at a point of the viewport; false outside every cell.
    bool HeadingCellAt(const QPoint& pt, int* pColumn, int* pRow) const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* pEvent) override;

private:
    int RowTop(int nRow) const;
    QRect PlainCellRect(int nColumn, int nRow) const;

    const CGridModel* m_pStore;
};

// Holds back a widget's updates for a bulk change of section sizes: with
// updates on, every single resize of a header section costs a pass over all
// sections.
class CHoldUpdates {
public:
    explicit CHoldUpdates(QWidget* pWidget)
        : m_pWidget(pWidget), m_bWasOn(pWidget->updatesEnabled()) {
        if (m_bWasOn)
            m_pWidget->setUpdatesEnabled(false);
    }
    ~CHoldUpdates() {
        if (m_bWasOn)
            m_pWidget->setUpdatesEnabled(true);
    }
    CHoldUpdates(const CHoldUpdates&) = delete;
    CHoldUpdates& operator=(const CHoldUpdates&) = delete;

private:
    QWidget* m_pWidget;
    bool m_bWasOn;
};

} // namespace tessaro
