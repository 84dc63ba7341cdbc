/*
 * Paints the heading rows as the view's horizontal header and keeps the column widths and row
 * heights of the store in step with the sections of the view's two headers. A size set through the
 * grid goes into the store first and from there, once the view is in sync, into a section; a drag
 * by the user goes the other way, through OnSectionResized. m_bSettingSize tells the two apart, so
 * that a width the grid applies is not taken for a drag. Heading geometry is computed afresh from
 * the store's row heights and the view's sections, so a change of heading heights has to be
 * followed by UpdateHeight, which ApplyHeadings calls.
 */
#include "grid/cgridheader.h"

#include "grid/cgridcontrol.h"
#include "grid/cgriddelegate.h"
#include "grid/cgridmodel.h"

#include <QPaintEvent>
#include <QPainter>

#include <algorithm>
#include <vector>

namespace tessaro {

namespace {

// Sets a flag for the length of a block and then puts the former value back rather than false.
// ApplyAllSizes holds one while ApplyColumnWidth opens another on the same flag, and the inner one
// must not clear it for the rest of the loop.
class CFlagScope {
public:
    explicit CFlagScope(bool& bFlag) : m_bFlag(bFlag), m_bOld(bFlag) { m_bFlag = true; }
    ~CFlagScope() { m_bFlag = m_bOld; }
    CFlagScope(const CFlagScope&) = delete;
    CFlagScope& operator=(const CFlagScope&) = delete;

private:
    bool& m_bFlag;
    bool m_bOld;
};

} // namespace

CGridHeader::CGridHeader(const CGridModel* pStore, QWidget* pParent)
    : QHeaderView(Qt::Horizontal, pParent), m_pStore(pStore) {
    setSectionsClickable(false);
    setHighlightSections(false);
    // A fixed order keeps logical and visual indexes equal. paintEvent counts through logical
    // indexes from the left edge to the right, and a merge joins neighbouring columns, so both
    // rely on it.
    setSectionsMovable(false);
    setMinimumSectionSize(1);
    setSectionResizeMode(QHeaderView::Interactive);
    setStretchLastSection(false);
}

void CGridHeader::UpdateHeight() {
    const int nHeight = m_pStore->HeadingHeight();
    setFixedHeight(nHeight);
    setHidden(nHeight <= 0);
    // Needed even when the total stays the same: if two rows go from 20 and 30 to 30 and 20, the
    // header keeps its height but its cells move.
    viewport()->update();
}

QSize CGridHeader::sizeHint() const {
    return QSize(QHeaderView::sizeHint().width(), m_pStore->HeadingHeight());
}

// Rows are stacked from the top: -n, …, -2, -1.
int CGridHeader::RowTop(int nRow) const {
    // With rows -3, -2 and -1 of heights 20, 18 and 22 the tops are 0, 20 and 38.
    int nTop = 0;
    for (int nAbove = -m_pStore->HeadingRows(); nAbove < nRow; ++nAbove)
        nTop += m_pStore->RowHeight(nAbove);
    return nTop;
}

QRect CGridHeader::PlainCellRect(int nColumn, int nRow) const {
    return QRect(sectionViewportPosition(nColumn), RowTop(nRow), sectionSize(nColumn),
                 m_pStore->RowHeight(nRow));
}

QRect CGridHeader::HeadingCellRect(int nColumn, int nRow) const {
    if (nRow >= 0 || nRow < -m_pStore->HeadingRows() || nColumn < 0 || nColumn >= count())
        return {};
    QRect rect = PlainCellRect(nColumn, nRow);
    if (const std::optional<CGridMerge> pMerge = m_pStore->MergeAt(nColumn, nRow)) {
        const QRect rectLast = PlainCellRect(pMerge->nRight, pMerge->nBottom);
        // A QRect made from two corner points includes both, hence the - 1. If the merge's last
        // column is hidden, its width is 0 and the rectangle ends at the last pixel of the column
        // before it.
        rect = QRect(
            QPoint(sectionViewportPosition(pMerge->nLeft), RowTop(pMerge->nTop)),
            QPoint(rectLast.x() + rectLast.width() - 1, rectLast.y() + rectLast.height() - 1));
    }
    return rect.width() > 0 && rect.height() > 0 ? rect : QRect();
}

bool CGridHeader::HeadingCellAt(const QPoint& pt, int* pColumn, int* pRow) const {
    const int nColumn = logicalIndexAt(pt.x());
    if (nColumn < 0)
        return false;
    int nTop = 0;
    for (int nRow = -m_pStore->HeadingRows(); nRow < 0; ++nRow) {
        const int nHeight = m_pStore->RowHeight(nRow);
        // The lower bound belongs to the row and the upper one does not, so a point on an edge
        // falls into the lower row and a hidden row of height 0 never matches. The answer is the
        // cell under the point, which in a merge need not be the origin.
        if (pt.y() >= nTop && pt.y() < nTop + nHeight) {
            *pColumn = nColumn;
            *pRow = nRow;
            return true;
        }
        nTop += nHeight;
    }
    return false;
}

void CGridHeader::paintEvent(QPaintEvent* pEvent) {
    QPainter painter(viewport());
    const QColor crBack = palette().button().color();
    const QColor crLine = palette().mid().color();
    painter.fillRect(pEvent->rect(), crBack);
    if (count() == 0)
        return;
    int nFirst = logicalIndexAt(pEvent->rect().left());
    int nLast = logicalIndexAt(pEvent->rect().right());
    if (nFirst < 0)
        nFirst = 0;
    // logicalIndexAt gives -1 where no section lies, as in the free space right of the last
    // column; the range then runs to the last section.
    if (nLast < 0)
        nLast = count() - 1;
    std::vector<std::pair<int, int>> listDrawn; // merges by their origins
    for (int nRow = -m_pStore->HeadingRows(); nRow < 0; ++nRow) {
        if (m_pStore->RowHeight(nRow) <= 0)
            continue;
        for (int nColumn = nFirst; nColumn <= nLast; ++nColumn) {
            if (isSectionHidden(nColumn) || sectionSize(nColumn) <= 0)
                continue;
            int nOriginColumn = nColumn;
            int nOriginRow = nRow;
            if (const std::optional<CGridMerge> pMerge = m_pStore->MergeAt(nColumn, nRow)) {
                const std::pair<int, int> origin(pMerge->nLeft, pMerge->nTop);
                // A merge is painted at the first of its cells the loops reach, which need not be
                // the origin, since that may be hidden or scrolled out. HeadingCellRect gives the
                // whole rectangle from any of its cells, and listDrawn keeps the remaining ones
                // from painting it again.
                if (std::find(listDrawn.begin(), listDrawn.end(), origin) != listDrawn.end())
                    continue;
                listDrawn.push_back(origin);
                nOriginColumn = pMerge->nLeft;
                nOriginRow = pMerge->nTop;
            }
            const QRect rect = HeadingCellRect(nColumn, nRow);
            if (rect.isEmpty() || !rect.intersects(pEvent->rect()))
                continue;
            const GridCell cell = m_pStore->Cell(nOriginColumn, nOriginRow);
            // One pixel stays free at the right and at the bottom for the lines drawn next.
            CGridDelegate::PaintCell(painter, rect.adjusted(0, 0, -1, -1), cell,
                                     m_pStore->CellFont(cell), crBack);
            painter.setPen(crLine);
            painter.drawLine(rect.topRight(), rect.bottomRight());
            painter.drawLine(rect.bottomLeft(), rect.bottomRight());
        }
    }
}

// ---------------------------------------------------------------------------
// The grid's column widths and row heights, kept in step with the view's
// headers: a width of 0 is a hidden column and a height of 0 a hidden row,
// so that keyboard moves pass over them.

void CGridControl::SetColumnWidth(int nColumn, int nWidth) {
    m_pModel->SetColumnWidth(nColumn, nWidth);
    if (nColumn >= 0 && nColumn < ColumnCount() && ViewInSync())
        ApplyColumnWidth(nColumn);
}

int CGridControl::GetColumnWidth(int nColumn) const {
    return m_pModel->ColumnWidth(nColumn);
}

void CGridControl::SetDefaultRowHeight(int nHeight) {
    // A default of 0 would hide each row that has no height of its own, so 1 is the least.
    m_pModel->SetDefaultRowHeight(std::clamp(nHeight, 1, 1024));
    if (ViewInSync())
        ApplyAllSizes();
}

int CGridControl::DefaultRowHeight() const {
    return m_pModel->DefaultRowHeight();
}

void CGridControl::SetRowHeight(int nRow, int nHeight) {
    if (nRow < 0) {
        SetHeadingRowHeight(nRow, nHeight);
        return;
    }
    if (nRow >= RowCount())
        return;
    m_pModel->SetRowHeight(nRow, nHeight);
    if (ViewInSync())
        ApplyRowHeight(nRow);
}

int CGridControl::GetRowHeight(int nRow) const {
    return m_pModel->RowHeight(nRow);
}

void CGridControl::ApplyColumnWidth(int nColumn) {
    CFlagScope scope(m_bSettingSize);
    const int nWidth = m_pModel->ColumnWidth(nColumn);
    if (nWidth <= 0) {
        if (!isColumnHidden(nColumn))
            setColumnHidden(nColumn, true);
        return;
    }
    // Shown first, because a hidden section reports a size of 0 and the comparison below would be
    // of no use.
    if (isColumnHidden(nColumn))
        setColumnHidden(nColumn, false);
    if (columnWidth(nColumn) != nWidth)
        m_pHeader->resizeSection(nColumn, nWidth);
}

void CGridControl::ApplyRowHeight(int nRow) {
    const int nHeight = m_pModel->RowHeight(nRow);
    if (nHeight <= 0) {
        if (!isRowHidden(nRow))
            setRowHidden(nRow, true);
        return;
    }
    if (isRowHidden(nRow))
        setRowHidden(nRow, false);
    if (rowHeight(nRow) != nHeight)
        verticalHeader()->resizeSection(nRow, nHeight);
}

// Every size again, after a reset or a new default height: the default
// height for all rows at once, then only the rows and columns that differ.
void CGridControl::ApplyAllSizes() {
    CHoldUpdates hold(this);
    CFlagScope scope(m_bSettingSize);
    const int nDefault = m_pModel->DefaultRowHeight();
    verticalHeader()->setDefaultSectionSize(nDefault);
    for (int nColumn = 0; nColumn < ColumnCount(); ++nColumn)
        ApplyColumnWidth(nColumn);
    for (int nRow = 0; nRow < RowCount(); ++nRow) {
        // Rows without a height of their own (-1), or with one equal to the default, already got
        // their size above. A hidden row is visited as well, since its height may now be above 0
        // and it then has to be shown.
        const int nOwn = m_pModel->OwnRowHeight(nRow);
        if ((nOwn >= 0 && nOwn != nDefault) || isRowHidden(nRow))
            ApplyRowHeight(nRow);
    }
}

void CGridControl::OnSectionResized(int nColumn, int nNewSize) {
    if (m_bSettingSize || nColumn < 0 || nColumn >= ColumnCount())
        return;
    int nWidth = nNewSize;
    // OnColumnResizing may change the width through the pointer. If a drag to 130 is answered with
    // 100, the store gets 100 and the section is set back from 130 to 100, with m_bSettingSize set
    // so that this second resize is ignored.
    OnColumnResizing(nColumn, &nWidth);
    m_pModel->SetColumnWidth(nColumn, std::max(0, nWidth));
    if (nWidth != nNewSize)
        ApplyColumnWidth(nColumn);
}

// ---------------------------------------------------------------------------
// The grid's heading rows and columns

void CGridControl::SetHeadingRowCount(int nRows) {
    m_pModel->SetHeadingRows(std::clamp(nRows, 1, 64));
    ApplyHeadings();
}

void CGridControl::SetHeadingColumnCount(int nColumns) {
    m_pModel->SetHeadingColumns(std::clamp(nColumns, 1, 64));
}

int CGridControl::HeadingRowCount() const {
    return m_pModel->HeadingRows();
}

void CGridControl::SetHeadingRowHeight(int nRow, int nHeight) {
    if (nRow >= 0 || nRow < -HeadingRowCount())
        return;
    m_pModel->SetRowHeight(nRow, nHeight);
    ApplyHeadings();
}

int CGridControl::GetHeadingRowHeight(int nRow) const {
    return nRow < 0 ? m_pModel->RowHeight(nRow) : 0;
}

void CGridControl::SetHeadingHeight(int nHeight) {
    m_pModel->SetHeadingHeight(nHeight);
    ApplyHeadings();
}

int CGridControl::HeadingHeight() const {
    return m_pModel->HeadingHeight();
}

void CGridControl::SetHeadingWidth(int nWidth) {
    const int nColumns = m_pModel->HeadingColumns();
    nWidth = std::max(0, nWidth);
    // What the division leaves over goes to heading column -1: a width of 100 over three columns
    // gives 34, 33 and 33.
    for (int nColumn = 1; nColumn <= nColumns; ++nColumn)
        m_pModel->SetColumnWidth(-nColumn,
                                 nWidth / nColumns + (nColumn == 1 ? nWidth % nColumns : 0));
}

void CGridControl::ApplyHeadings() {
    // The header takes its new height first, because updateGeometries lays the view out around it.
    m_pHeader->UpdateHeight();
    if (m_bPainting)
        updateGeometries();
}

} // namespace tessaro
