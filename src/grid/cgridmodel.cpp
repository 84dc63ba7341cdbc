/*
 * Stores the grid's cells, sizes, merges and fonts and serves them to the view as a Qt table
 * model. A cell is put together in layers: the column's default first, then what was written to
 * the cell, or what a row source fills in when one is set. Rows hold cells just up to the last
 * column written, and refer to their merges by slot number in a shared list. While frozen the
 * model changes its shape without signals; m_nViewRows and m_nViewColumns keep the shape the view
 * was last told, and Thaw resets the view if the shape has changed.
 */
#include "grid/cgridmodel.h"
#include <QFontMetrics>

#include <QBrush>

#include <algorithm>
#include <cstdlib>

namespace tessaro {

// Right wins over centre and bottom over middle when both flags are set; with neither, the text
// goes to the left and to the top. kAlignRight with kAlignMiddle, for example, gives AlignRight |
// AlignVCenter.
Qt::Alignment QtAlignmentOf(int nAlignment) {
    Qt::Alignment align = Qt::AlignLeft;
    if (nAlignment & kAlignRight)
        align = Qt::AlignRight;
    else if (nAlignment & kAlignCentre)
        align = Qt::AlignHCenter;
    if (nAlignment & kAlignBottom)
        align |= Qt::AlignBottom;
    else if (nAlignment & kAlignMiddle)
        align |= Qt::AlignVCenter;
    else
        align |= Qt::AlignTop;
    return align;
}

CGridModel::CGridModel(QObject* pParent) : QAbstractTableModel(pParent) {
    m_listHeadingRows.resize(1);
    // Heading rows get a real height rather than the negative mark for "use the default", because
    // HeadingHeight adds up nHeight as it stands.
    m_listHeadingRows[0].nHeight = m_nDefaultRowHeight;
    m_listHeadingWidths.resize(1, 0);
}

int CGridModel::rowCount(const QModelIndex& parent) const {
    // The table is flat, so a valid parent has no children. The count is the one last announced to
    // the view, which may differ from Rows() while the model is frozen.
    return parent.isValid() ? 0 : m_nViewRows;
}

int CGridModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : m_nViewColumns;
}

QVariant CGridModel::data(const QModelIndex& index, int nRole) const {
    const int nRow = index.row();
    const int nColumn = index.column();
    // The view may still ask by the old shape while rows or columns are being removed in a frozen
    // model, so the index is checked against the present one.
    if (!index.isValid() || nRow >= Rows() || nColumn >= Columns())
        return {};
    switch (nRole) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return Text(nColumn, nRow);
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(QtAlignmentOf(Cell(nColumn, nRow).nAlignment));
    case Qt::BackgroundRole: {
        const QColor crBack = Cell(nColumn, nRow).crBackColour;
        return crBack.isValid() ? QVariant(QBrush(crBack)) : QVariant();
    }
    case Qt::FontRole:
        return CellFont(Cell(nColumn, nRow));
    default:
        return {};
    }
}

QVariant CGridModel::headerData(int nSection, Qt::Orientation orientation, int nRole) const {
    // The header text of a section comes from heading row -1, the one next to the cells.
    if (orientation == Qt::Horizontal && nRole == Qt::DisplayRole)
        return Text(nSection, -1);
    return {};
}

Qt::ItemFlags CGridModel::flags(const QModelIndex& index) const {
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable;
}

// ---------------------------------------------------------------------------
// Shape

bool CGridModel::SetColumns(int nColumns) {
    // Returns whether merges were clipped or dropped, not whether the column count changed.
    // Growing touches no merge and so gives false.
    const int nOld = Columns();
    if (nColumns == nOld)
        return false;
    ShapeChanging();
    const bool bSignal = !m_bFrozen;
    bool bMerges = false;
    if (nColumns < nOld) {
        if (bSignal)
            beginRemoveColumns(QModelIndex(), nColumns, nOld - 1);
        m_listColumns.resize(nColumns);
        const size_t nKeep = static_cast<size_t>(nColumns);
        // Cells beyond the new width are really cut off, so that columns added again later start
        // empty instead of showing old texts. Rows that were never written that far are already
        // short enough.
        for (std::vector<CStoredRow>* pRows : {&m_listRows, &m_listHeadingRows})
            for (CStoredRow& row : *pRows)
                if (row.listCells.size() > nKeep)
                    row.listCells.resize(nKeep);
        bMerges = ClipMergesToColumns(nColumns);
        if (bSignal) {
            // The announced count has to change between the begin and the end call, because views
            // ask columnCount while the end call sends its signal.
            m_nViewColumns = nColumns;
            endRemoveColumns();
        }
    } else {
        if (bSignal)
            beginInsertColumns(QModelIndex(), nOld, nColumns - 1);
        CColumn column;
        column.nWidth = m_nDefaultColumnWidth;
        m_listColumns.resize(nColumns, column);
        if (bSignal) {
            m_nViewColumns = nColumns;
            endInsertColumns();
        }
    }
    return bMerges;
}

int CGridModel::AppendRow() {
    const int nRow = Rows();
    ShapeChanging();
    if (!m_bFrozen)
        beginInsertRows(QModelIndex(), nRow, nRow);
    // The row starts without cells; CellForWrite creates them on the first write.
    m_listRows.emplace_back();
    if (!m_bFrozen) {
        m_nViewRows = nRow + 1;
        endInsertRows();
    }
    return nRow;
}

void CGridModel::ReserveRows(int nRows) {
    if (nRows > 0)
        m_listRows.reserve(m_listRows.size() + static_cast<size_t>(nRows));
}

bool CGridModel::RemoveRow(int nRow) {
    if (nRow < 0 || nRow >= Rows())
        return false;
    ShapeChanging();
    if (!m_bFrozen)
        beginRemoveRows(QModelIndex(), nRow, nRow);
    // Merges over the row lose it; those below move up. Removing the last
    // row, as a rebuild does from the end, touches no other merge.
    bool bMerges = false;
    std::vector<int> listSingle;
    // A copy, because DropMerge takes the slot out of this very list while the loop runs.
    const std::vector<int> listCovering = m_listRows[nRow].listMerges;
    for (int nSlot : listCovering) {
        CGridMerge& merge = m_listMerges[nSlot];
        bMerges = true;
        if (merge.nTop == merge.nBottom) {
            DropMerge(nSlot);
            continue;
        }
        // A merge over rows 3 to 5 becomes 3 to 4 whichever of its rows goes. One left with a
        // single cell is just noted here: DropMerge finds rows by number, and these numbers are
        // right again only after the erase below. Dropped now, the slot would stay behind in the
        // row that moves up.
        --merge.nBottom;
        if (merge.nTop == merge.nBottom && merge.nLeft == merge.nRight)
            listSingle.push_back(nSlot);
    }
    const bool bLast = nRow == Rows() - 1;
    m_listRows.erase(m_listRows.begin() + nRow);
    if (!bLast) {
        for (CGridMerge& merge : m_listMerges) {
            // Merges that covered the removed row have nTop <= nRow and were shortened above, so
            // none of them is moved a second time.
            if (merge.bAlive && merge.nTop > nRow) {
                --merge.nTop;
                --merge.nBottom;
                bMerges = true;
            }
        }
    }
    for (int nSlot : listSingle)
        DropMerge(nSlot);
    if (!m_bFrozen) {
        m_nViewRows = Rows();
        endRemoveRows();
    }
    return bMerges;
}

bool CGridModel::RemoveColumn(int nColumn) {
    if (nColumn < 0 || nColumn >= Columns())
        return false;
    ShapeChanging();
    if (!m_bFrozen)
        beginRemoveColumns(QModelIndex(), nColumn, nColumn);
    m_listColumns.erase(m_listColumns.begin() + nColumn);
    const size_t nAt = static_cast<size_t>(nColumn);
    for (std::vector<CStoredRow>* pRows : {&m_listRows, &m_listHeadingRows})
        for (CStoredRow& row : *pRows)
            if (row.listCells.size() > nAt)
                row.listCells.erase(row.listCells.begin() + nColumn);
    bool bMerges = false;
    for (size_t nSlot = 0; nSlot < m_listMerges.size(); ++nSlot) {
        CGridMerge& merge = m_listMerges[nSlot];
        // Merges wholly to the left are untouched. A merge over columns 2 to 4 becomes 1 to 3 when
        // column 1 goes and 2 to 3 when column 3 goes; one that was just the removed column ends
        // with nRight below nLeft and is dropped.
        if (!merge.bAlive || merge.nRight < nColumn)
            continue;
        bMerges = true;
        if (merge.nLeft > nColumn)
            --merge.nLeft;
        --merge.nRight;
        if (merge.nRight < merge.nLeft ||
            (merge.nLeft == merge.nRight && merge.nTop == merge.nBottom))
            DropMerge(static_cast<int>(nSlot));
    }
    if (!m_bFrozen) {
        m_nViewColumns = Columns();
        endRemoveColumns();
    }
    return bMerges;
}

void CGridModel::SetHeadingRows(int nRows) {
    // A merge that reaches above the new top row is dropped as a whole, not clipped: with two rows
    // left, one from -3 to -1 disappears.
    for (size_t nSlot = 0; nSlot < m_listMerges.size(); ++nSlot)
        if (m_listMerges[nSlot].bAlive && m_listMerges[nSlot].nTop < -nRows)
            DropMerge(static_cast<int>(nSlot));
    CStoredRow row;
    row.nHeight = m_nDefaultRowHeight;
    // Index 0 is row -1, so rows are added and cut at the top of the heading and those next to the
    // cells keep their contents.
    m_listHeadingRows.resize(static_cast<size_t>(nRows), row);
    if (!m_bFrozen && Columns() > 0)
        emit headerDataChanged(Qt::Horizontal, 0, Columns() - 1);
}

void CGridModel::SetHeadingColumns(int nColumns) {
    const size_t nKeep = static_cast<size_t>(nColumns);
    if (nColumns < m_nHeadingColumns)
        for (std::vector<CStoredRow>* pRows : {&m_listRows, &m_listHeadingRows})
            for (CStoredRow& row : *pRows)
                if (row.listHeadingCells.size() > nKeep)
                    row.listHeadingCells.resize(nKeep);
    m_nHeadingColumns = nColumns;
    // A new heading column has width 0 until SetColumnWidth gives it one.
    m_listHeadingWidths.resize(nKeep, 0);
}

// Stored rows and the merges over them are discarded, while columns, their defaults and the
// heading rows stay. Only the pointer is kept, so the source has to live as long as it is set; a
// null pointer goes back to stored rows, starting with none.
void CGridModel::SetRowSource(const CGridRowSource* pSource) {
    ShapeChanging();
    if (!m_bFrozen)
        beginResetModel();
    m_listRows.clear();
    for (size_t nSlot = 0; nSlot < m_listMerges.size(); ++nSlot)
        if (m_listMerges[nSlot].bAlive && m_listMerges[nSlot].nTop >= 0)
            DropMerge(static_cast<int>(nSlot));
    m_pSource = pSource;
    if (!m_bFrozen) {
        m_nViewRows = Rows();
        endResetModel();
    }
}

void CGridModel::SourceRowsChanged() {
    if (m_bFrozen) {
        // Thaw makes up for the reset.
        m_bShapeChanged = true;
        return;
    }
    beginResetModel();
    m_nViewRows = Rows();
    endResetModel();
}

void CGridModel::SourceCellsChanged(int nFirst, int nLast) {
    // Tested before the range is cut and before the frozen check, so that a change counts for the
    // watch even when the view is not told. The source reports whole rows, so the watched column
    // plays no part.
    if (m_bWatching && m_nWatchRow >= nFirst && m_nWatchRow <= nLast)
        m_bWatchHit = true;
    nLast = std::min(nLast, m_nViewRows - 1);
    if (m_bFrozen || nFirst > nLast || m_nViewColumns == 0)
        return;
    emit dataChanged(index(nFirst, 0), index(nLast, m_nViewColumns - 1));
}

// A plain flag, not a counter: the first Thaw ends the freeze however often Freeze was called.
void CGridModel::Freeze() {
    m_bFrozen = true;
    m_bShapeChanged = false;
}

bool CGridModel::Thaw() {
    m_bFrozen = false;
    // With the shape unchanged there is no reset and the answer is false; cell changes made while
    // frozen are not signalled afterwards either.
    if (!m_bShapeChanged)
        return false;
    m_bShapeChanged = false;
    beginResetModel();
    m_nViewRows = Rows();
    m_nViewColumns = Columns();
    endResetModel();
    return true;
}

// ---------------------------------------------------------------------------
// Cells

const CGridModel::CStoredRow* CGridModel::RowAt(int nRow) const {
    // A source's rows are not stored.
    if (nRow >= 0)
        return !m_pSource && nRow < Rows() ? &m_listRows[static_cast<size_t>(nRow)] : nullptr;
    // Row -1 is at index 0, row -3 at index 2.
    const int nHeading = -nRow - 1;
    return nHeading < HeadingRows() ? &m_listHeadingRows[static_cast<size_t>(nHeading)] : nullptr;
}

CGridModel::CStoredRow* CGridModel::RowAt(int nRow) {
    return const_cast<CStoredRow*>(static_cast<const CGridModel*>(this)->RowAt(nRow));
}

// Gives null for a row that does not exist or is held by a source, and also for a cell the row has
// not grown to: column 5 of a row with three cells. Readers then fall back to the column's
// default.
const CGridModel::CStoredCell* CGridModel::FindCell(int nColumn, int nRow) const {
    const CStoredRow* pRow = RowAt(nRow);
    if (!pRow)
        return nullptr;
    const std::vector<CStoredCell>& listCells =
        nColumn >= 0 ? pRow->listCells : pRow->listHeadingCells;
    const size_t nAt = static_cast<size_t>(nColumn >= 0 ? nColumn : -nColumn - 1);
    return nAt < listCells.size() ? &listCells[nAt] : nullptr;
}

// Gives null outside the grid and for the rows of a source, which makes the setters do nothing
// there. The pointer holds only until the row's cell list grows again, so it is used at once and
// not kept.
CGridModel::CStoredCell* CGridModel::CellForWrite(int nColumn, int nRow) {
    CStoredRow* pRow = RowAt(nRow);
    if (!pRow)
        return nullptr;
    if (nColumn >= Columns() || -nColumn - 1 >= m_nHeadingColumns)
        return nullptr;
    std::vector<CStoredCell>& listCells = nColumn >= 0 ? pRow->listCells : pRow->listHeadingCells;
    const size_t nAt = static_cast<size_t>(nColumn >= 0 ? nColumn : -nColumn - 1);
    if (listCells.size() <= nAt) {
        // Rows are filled from left to right and mostly up to the last
        // columns: room for the whole row at once, rather than moving its
        // cells again for every column it grows by.
        if (nColumn >= 0 && listCells.capacity() <= nAt)
            listCells.reserve(std::max(nAt + 1, m_listColumns.size()));
        listCells.resize(nAt + 1);
    }
    return &listCells[nAt];
}

// Overwrites just the attributes whose flag is set and leaves the others as the layer below made
// them. Over a right-aligned column default, a cell with nothing but a background colour stays
// right-aligned.
void CGridModel::Apply(const CStoredCell& stored, GridCell& cell) {
    if (stored.nFlags & kHasText)
        cell.strText = stored.strText;
    if (stored.nFlags & kHasBack)
        cell.crBackColour = QColor::fromRgb(stored.rgbBack);
    if (stored.nFlags & kHasAlign)
        cell.nAlignment = stored.nAlignment;
    if (stored.nFlags & kHasStyle)
        cell.nTextStyle = stored.nTextStyle;
    if (stored.nFlags & kHasType)
        cell.nValueType = stored.nValueType;
    if (stored.nFlags & kHasFont)
        cell.nFont = stored.nFont;
}

void CGridModel::Store(const GridCell& cell, CStoredCell& stored) {
    stored.strText = cell.strText;
    stored.nAlignment = cell.nAlignment;
    stored.nTextStyle = static_cast<qint16>(cell.nTextStyle);
    stored.nValueType = static_cast<qint16>(cell.nValueType);
    stored.nFont = static_cast<qint16>(std::clamp(cell.nFont, -1, 32767));
    // Assigned, not added, so that the background flag of an earlier content goes away; an invalid
    // colour then lets the column's default show through. The text counts as set even when empty
    // and so hides a default text.
    stored.nFlags = kHasText | kHasAlign | kHasStyle | kHasType | kHasFont;
    if (cell.crBackColour.isValid()) {
        stored.rgbBack = cell.crBackColour.rgb();
        stored.nFlags |= kHasBack;
    }
}

// Gives the same text as Cell without building the whole cell, except for a source's rows, where
// the cell has to be filled anyway. The flag decides, not the content: a cell set to an empty text
// does not fall back to the default.
QString CGridModel::Text(int nColumn, int nRow) const {
    if (m_pSource && nRow >= 0)
        return Cell(nColumn, nRow).strText;
    const CStoredCell* pCell = FindCell(nColumn, nRow);
    if (pCell && (pCell->nFlags & kHasText))
        return pCell->strText;
    if (nRow >= 0 && nColumn >= 0 && nColumn < Columns()) {
        const CStoredCell& cellDefault = m_listColumns[static_cast<size_t>(nColumn)].cellDefault;
        if (cellDefault.nFlags & kHasText)
            return cellDefault.strText;
    }
    return {};
}

GridCell CGridModel::Cell(int nColumn, int nRow) const {
    GridCell cell;
    if (nRow >= 0 && nColumn >= 0 && nColumn < Columns())
        Apply(m_listColumns[static_cast<size_t>(nColumn)].cellDefault, cell);
    if (m_pSource && nRow >= 0) {
        // FillCell gets the cell with the column's default already in it. Past the source's last
        // row the default alone is returned.
        if (nRow < m_pSource->Rows())
            m_pSource->FillCell(nColumn, nRow, cell);
        return cell;
    }
    if (const CStoredCell* pCell = FindCell(nColumn, nRow))
        Apply(*pCell, cell);
    return cell;
}

void CGridModel::SetText(int nColumn, int nRow, const QString& strText) {
    CStoredCell* pCell = CellForWrite(nColumn, nRow);
    if (!pCell)
        return;
    pCell->strText = strText;
    pCell->nFlags |= kHasText;
    CellWritten(nColumn, nRow, true);
}

void CGridModel::SetCell(int nColumn, int nRow, const GridCell& cell) {
    CStoredCell* pCell = CellForWrite(nColumn, nRow);
    if (!pCell)
        return;
    Store(cell, *pCell);
    CellWritten(nColumn, nRow, true);
}

void CGridModel::SetBackColour(int nColumn, int nRow, const QColor& crColour) {
    CStoredCell* pCell = CellForWrite(nColumn, nRow);
    if (!pCell)
        return;
    if (crColour.isValid()) {
        pCell->rgbBack = crColour.rgb();
        pCell->nFlags |= kHasBack;
    } else {
        // An invalid colour takes the cell's own background away, so that the column's default
        // shows again.
        pCell->nFlags &= static_cast<quint8>(~kHasBack);
    }
    CellWritten(nColumn, nRow, false);
}

void CGridModel::SetAlignment(int nColumn, int nRow, int nAlignment) {
    CStoredCell* pCell = CellForWrite(nColumn, nRow);
    if (!pCell)
        return;
    // Alignment, style and colour report bText as false, so they do not count as a hit for a
    // watched cell.
    pCell->nAlignment = nAlignment;
    pCell->nFlags |= kHasAlign;
    CellWritten(nColumn, nRow, false);
}

void CGridModel::SetTextStyle(int nColumn, int nRow, int nTextStyle) {
    CStoredCell* pCell = CellForWrite(nColumn, nRow);
    if (!pCell)
        return;
    pCell->nTextStyle = static_cast<qint16>(nTextStyle);
    pCell->nFlags |= kHasStyle;
    CellWritten(nColumn, nRow, false);
}

GridCell CGridModel::ColumnDefault(int nColumn) const {
    GridCell cell;
    if (nColumn >= 0 && nColumn < Columns())
        Apply(m_listColumns[static_cast<size_t>(nColumn)].cellDefault, cell);
    return cell;
}

void CGridModel::SetColumnDefault(int nColumn, const GridCell& cell) {
    if (nColumn < 0 || nColumn >= Columns())
        return;
    Store(cell, m_listColumns[static_cast<size_t>(nColumn)].cellDefault);
    // A default can show in any row, so the whole column is announced, limited to the shape the
    // view knows.
    if (!m_bFrozen && m_nViewRows > 0 && nColumn < m_nViewColumns)
        emit dataChanged(index(0, nColumn), index(m_nViewRows - 1, nColumn));
}

void CGridModel::CellWritten(int nColumn, int nRow, bool bText) {
    // Noted before the frozen check, since a write during a freeze must count as well.
    if (bText && m_bWatching && nColumn == m_nWatchColumn && nRow == m_nWatchRow)
        m_bWatchHit = true;
    if (m_bFrozen || nColumn < 0)
        return;
    if (nRow < 0) {
        emit headerDataChanged(Qt::Horizontal, nColumn, nColumn);
    } else if (nRow < m_nViewRows && nColumn < m_nViewColumns) {
        // Rows or columns the view has not been told of would give an invalid index, hence the
        // test above.
        const QModelIndex at = index(nRow, nColumn);
        emit dataChanged(at, at);
    }
}

// Starts a new watch and forgets the hit of the one before; there is a single watched cell at a
// time.
void CGridModel::WatchCell(int nColumn, int nRow) {
    m_bWatching = true;
    m_nWatchColumn = nColumn;
    m_nWatchRow = nRow;
    m_bWatchHit = false;
}

// ---------------------------------------------------------------------------
// Sizes

int CGridModel::ColumnWidth(int nColumn) const {
    if (nColumn >= 0)
        return nColumn < Columns() ? m_listColumns[static_cast<size_t>(nColumn)].nWidth : 0;
    const int nHeading = -nColumn - 1;
    return nHeading < m_nHeadingColumns ? m_listHeadingWidths[static_cast<size_t>(nHeading)] : 0;
}

// Sends no signal: CGridControl carries the width over to the header section itself. Heading
// column -1 is at index 0, and a column that does not exist is ignored.
void CGridModel::SetColumnWidth(int nColumn, int nWidth) {
    nWidth = std::max(0, nWidth);
    if (nColumn >= 0) {
        if (nColumn < Columns())
            m_listColumns[static_cast<size_t>(nColumn)].nWidth = nWidth;
    } else if (-nColumn - 1 < m_nHeadingColumns) {
        m_listHeadingWidths[static_cast<size_t>(-nColumn - 1)] = nWidth;
    }
}

int CGridModel::RowHeight(int nRow) const {
    if (m_pSource && nRow >= 0)
        return nRow < m_pSource->Rows() ? m_pSource->RowHeight(nRow) : 0;
    const CStoredRow* pRow = RowAt(nRow);
    if (!pRow)
        return 0;
    // A negative height means the row has none of its own and follows later changes of the
    // default; 0 is a real height and hides the row.
    return pRow->nHeight < 0 ? m_nDefaultRowHeight : pRow->nHeight;
}

// Gives -1 for a stored row that follows the default and for rows outside the grid, heading rows
// included. With a source each of its rows counts as having its own height.
int CGridModel::OwnRowHeight(int nRow) const {
    if (m_pSource)
        return nRow >= 0 && nRow < m_pSource->Rows() ? m_pSource->RowHeight(nRow) : -1;
    return nRow >= 0 && nRow < Rows() ? m_listRows[static_cast<size_t>(nRow)].nHeight : -1;
}

void CGridModel::SetRowHeight(int nRow, int nHeight) {
    if (CStoredRow* pRow = RowAt(nRow))
        pRow->nHeight = std::max(0, nHeight);
}

int CGridModel::HeadingHeight() const {
    int nTotal = 0;
    for (const CStoredRow& row : m_listHeadingRows)
        nTotal += row.nHeight;
    return nTotal;
}

// The total is shared among the heading rows in proportion to their present
// heights, so that a hidden heading row stays hidden; when all are hidden
// they share it evenly. What rounding leaves goes to the topmost row shown.
void CGridModel::SetHeadingHeight(int nHeight) {
    nHeight = std::max(0, nHeight);
    const int nRows = HeadingRows();
    if (nRows == 0)
        return;
    const long long nOld = HeadingHeight();
    size_t nTopShown = static_cast<size_t>(nRows - 1); // index nRows - 1 is the row at the top
    // Ends in time because a total above 0 means that at least one row is not 0.
    while (nOld > 0 && m_listHeadingRows[nTopShown].nHeight == 0)
        --nTopShown;
    int nGiven = 0;
    for (CStoredRow& row : m_listHeadingRows) {
        // Rows -1 and -2 of heights 10 and 20 set to a total of 50 get 10 * 50 / 30 = 16 and 20 *
        // 50 / 30 = 33; the 1 left over makes the upper one 34. The product is taken in long long
        // so that large heights do not overflow. After a total of 0 the old proportions are gone.
        row.nHeight = nOld > 0
                          ? static_cast<int>(nHeight * static_cast<long long>(row.nHeight) / nOld)
                          : nHeight / nRows;
        nGiven += row.nHeight;
    }
    m_listHeadingRows[nTopShown].nHeight += nHeight - nGiven;
}

// ---------------------------------------------------------------------------
// Merges

CGridModel::EMergeResult CGridModel::Merge(int nColumn1, int nRow1, int nColumn2, int nRow2) {
    if (nColumn1 > nColumn2)
        std::swap(nColumn1, nColumn2);
    if (nRow1 > nRow2)
        std::swap(nRow1, nRow2);
    // Heading columns take no part in merges, and none may run from the heading rows into the
    // cells. A source's rows fail the next test, since their merges come from the source.
    if (nColumn1 < 0 || nColumn2 >= Columns() || (nRow1 < 0) != (nRow2 < 0))
        return kMergeUnchanged;
    if (!RowAt(nRow1) || !RowAt(nRow2))
        return kMergeUnchanged;
    std::vector<int> listOverlapping;
    for (int nRow = nRow1; nRow <= nRow2; ++nRow) {
        for (int nSlot : RowAt(nRow)->listMerges) {
            const CGridMerge& merge = m_listMerges[static_cast<size_t>(nSlot)];
            // A merge several rows high is met once in each of them but listed once, as DropMerge
            // must not run twice on a slot.
            if (merge.nRight >= nColumn1 && merge.nLeft <= nColumn2 &&
                std::find(listOverlapping.begin(), listOverlapping.end(), nSlot) ==
                    listOverlapping.end())
                listOverlapping.push_back(nSlot);
        }
    }
    if (listOverlapping.size() == 1) {
        const CGridMerge& merge = m_listMerges[static_cast<size_t>(listOverlapping[0])];
        if (merge.nLeft == nColumn1 && merge.nTop == nRow1 && merge.nRight == nColumn2 &&
            merge.nBottom == nRow2)
            return kMergeUnchanged;
    }
    // Merges that overlap go away entirely, even where the new one covers just a part of them.
    // This keeps the rule that a cell lies in at most one merge, on which MergeAt depends.
    for (int nSlot : listOverlapping)
        DropMerge(nSlot);
    const EMergeResult eResult = listOverlapping.empty() ? kMergeAdded : kMergeReplaced;
    // A single cell is never stored as a merge. Merging one cell with itself is therefore the way
    // to undo the merge over it, and answers kMergeReplaced.
    if (nColumn1 != nColumn2 || nRow1 != nRow2) {
        // Slots are reused and never moved, because the rows hold their numbers.
        int nSlot = static_cast<int>(m_listMerges.size());
        if (!m_listFreeMerges.empty()) {
            nSlot = m_listFreeMerges.back();
            m_listFreeMerges.pop_back();
        } else {
            m_listMerges.emplace_back();
        }
        m_listMerges[static_cast<size_t>(nSlot)] =
            CGridMerge{nColumn1, nRow1, nColumn2, nRow2, true};
        for (int nRow = nRow1; nRow <= nRow2; ++nRow)
            RowAt(nRow)->listMerges.push_back(nSlot);
    } else if (listOverlapping.empty()) {
        return kMergeUnchanged;
    }
    if (!m_bFrozen && nRow1 < 0)
        emit headerDataChanged(Qt::Horizontal, nColumn1, nColumn2);
    return eResult;
}

std::optional<CGridMerge> CGridModel::MergeAt(int nColumn, int nRow) const {
    if (m_pSource && nRow >= 0) {
        CGridMerge merge;
        if (nRow < m_pSource->Rows() && m_pSource->MergeAt(nColumn, nRow, merge))
            return merge;
        return std::nullopt;
    }
    const CStoredRow* pRow = RowAt(nRow);
    if (!pRow)
        return std::nullopt;
    // Looks only through the merges of this row, so the cost does not grow with the number of
    // merges in the grid.
    for (int nSlot : pRow->listMerges) {
        const CGridMerge& merge = m_listMerges[static_cast<size_t>(nSlot)];
        if (merge.Contains(nColumn, nRow))
            return merge;
    }
    return std::nullopt;
}

std::vector<CGridMerge> CGridModel::RowSpanningMerges(int nRow1, int nRow2) const {
    if (m_pSource)
        return m_pSource->RowSpanningMerges(nRow1, nRow2);
    std::vector<CGridMerge> listMerges;
    // Gives merges more than one row high that touch the range, with their full extent: one over
    // rows 3 to 6 is found for the range 5 to 10. Heading merges are left out.
    for (const CGridMerge& merge : m_listMerges)
        if (merge.bAlive && merge.nTop >= 0 && merge.nTop != merge.nBottom &&
            merge.nBottom >= nRow1 && merge.nTop <= nRow2)
            listMerges.push_back(merge);
    return listMerges;
}

// Must run once per merge, or its slot would be on the free list twice and two later merges would
// share it. nTop and nBottom have to match the present row numbers; rows that are already gone are
// passed over.
void CGridModel::DropMerge(int nSlot) {
    CGridMerge& merge = m_listMerges[static_cast<size_t>(nSlot)];
    for (int nRow = merge.nTop; nRow <= merge.nBottom; ++nRow) {
        if (CStoredRow* pRow = RowAt(nRow)) {
            std::vector<int>& listMerges = pRow->listMerges;
            listMerges.erase(std::remove(listMerges.begin(), listMerges.end(), nSlot),
                             listMerges.end());
        }
    }
    merge.bAlive = false;
    m_listFreeMerges.push_back(nSlot);
}

bool CGridModel::ClipMergesToColumns(int nColumns) {
    bool bChanged = false;
    for (size_t nSlot = 0; nSlot < m_listMerges.size(); ++nSlot) {
        CGridMerge& merge = m_listMerges[nSlot];
        if (!merge.bAlive || merge.nRight < nColumns)
            continue;
        bChanged = true;
        // With four columns left, a merge over columns 2 to 5 becomes 2 to 3, while one over 4 to
        // 5 would end before it starts and is dropped, as is one that shrinks to a single cell.
        merge.nRight = nColumns - 1;
        if (merge.nRight < merge.nLeft ||
            (merge.nLeft == merge.nRight && merge.nTop == merge.nBottom))
            DropMerge(static_cast<int>(nSlot));
    }
    return bChanged;
}

// ---------------------------------------------------------------------------
// Fonts

int CGridModel::RegisterFont(const CGridFont& font) {
    // The same description gives the same index again, with the face name compared regardless of
    // case, so repeated calls do not make the list grow.
    for (size_t i = 0; i < m_listFonts.size(); ++i) {
        const CGridFont& known = m_listFonts[i];
        if (known.nHeight == font.nHeight && known.nWeight == font.nWeight &&
            known.bItalic == font.bItalic && known.bUnderline == font.bUnderline &&
            known.bStrikeOut == font.bStrikeOut &&
            known.strFace.compare(font.strFace, Qt::CaseInsensitive) == 0)
            return static_cast<int>(i);
    }
    QFont qfont(font.strFace);
    if (font.nHeight < 0) {
        qfont.setPixelSize(-font.nHeight); // a character height
    } else if (font.nHeight > 0) {
        // A positive height is the cell height of the font (ascent and
        // descent), as font descriptions from Windows mean it: the largest
        // pixel size whose line fits in it.
        int nPixels = font.nHeight;
        qfont.setPixelSize(nPixels);
        // A line is usually higher than the font's pixel size, so the search starts at the full
        // height and goes down pixel by pixel, stopping at 1 at the latest.
        while (nPixels > 1 && QFontMetrics(qfont).height() > font.nHeight)
            qfont.setPixelSize(--nPixels);
    }
    const int nWeight = font.nWeight <= 0 ? 400 : std::min(font.nWeight, 1000);
    qfont.setWeight(static_cast<QFont::Weight>(nWeight));
    qfont.setItalic(font.bItalic);
    qfont.setUnderline(font.bUnderline);
    qfont.setStrikeOut(font.bStrikeOut);
    // Both lists grow together, so one index serves the description and the QFont, and indexes
    // handed out earlier stay valid.
    m_listFonts.push_back(font);
    m_listQFonts.push_back(qfont);
    return FontCount() - 1;
}

QFont CGridModel::Font(int nIndex) const {
    // An index without a font, such as the -1 that Store lets through, gives the default font.
    return nIndex >= 0 && nIndex < FontCount() ? m_listQFonts[static_cast<size_t>(nIndex)]
                                               : m_fontDefault;
}

CGridFont CGridModel::FontDescription(int nIndex) const {
    return nIndex >= 0 && nIndex < FontCount() ? m_listFonts[static_cast<size_t>(nIndex)]
                                               : CGridFont();
}

} // namespace tessaro
