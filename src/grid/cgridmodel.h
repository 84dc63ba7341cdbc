#pragma once
// The cell store of the grid-control kit and the table model that the view
// reads. The store owns everything the grid shows or prints: cells with their
// properties, column defaults and widths, row heights, heading rows, the
// values of the hidden heading columns, merges and the font list.
//
// Rows are kept as one vector entry each, cells of a row in a vector that
// grows up to the last column written, so data() is a pair of index look-ups.
//
// While the grid's painting is off the store is "frozen": the views keep
// seeing the shape (row and column count) they saw when it began, no model
// signals are sent, and Thaw() tells them with one model reset what changed.

#include "grid/cgridcontrol.h"
#include "grid/cgridrowsource.h"

#include <QAbstractTableModel>
#include <QFont>
#include <QRgb>

#include <optional>
#include <vector>

namespace tessaro {

// Qt alignment flags of a kit alignment (kAlignLeft, … kAlignMiddle).
Qt::Alignment QtAlignmentOf(int nAlignment);

class CGridModel : public QAbstractTableModel {
    Q_OBJECT

public:
    explicit CGridModel(QObject* pParent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int nRole) const override;
    QVariant headerData(int nSection, Qt::Orientation orientation, int nRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // Cell rows computed by a source instead of stored (null: stored).
    // With a source the store keeps no cell rows: writing to one does
    // nothing, and merges of cell rows are the source's.
    void SetRowSource(const CGridRowSource* pSource);
    const CGridRowSource* RowSource() const { return m_pSource; }
    // The source's rows changed in number, height or content: the views
    // start again (at once, or at the end of a freeze).
    void SourceRowsChanged();
    // The cells of rows nFirst to nLast changed; their heights may have.
    void SourceCellsChanged(int nFirst, int nLast);

    // Shape. The store's own counts, which the views see unless frozen.
    int Rows() const { return m_pSource ? m_pSource->Rows() : static_cast<int>(m_listRows.size()); }
    int Columns() const { return static_cast<int>(m_listColumns.size()); }
    // The merges changed by a shape change are reported through the return
    // value: true when a merge was removed, shrunk or moved.
    bool SetColumns(int nColumns);
    int AppendRow();
    void ReserveRows(int nRows);
    bool RemoveRow(int nRow);
    bool RemoveColumn(int nColumn);
    void SetHeadingRows(int nRows);
    int HeadingRows() const { return static_cast<int>(m_listHeadingRows.size()); }
    void SetHeadingColumns(int nColumns);
    int HeadingColumns() const { return m_nHeadingColumns; }

    void Freeze();
    // Ends a freeze; true when the shape changed and the views were reset.
    bool Thaw();
    bool IsFrozen() const { return m_bFrozen; }
    // The views see the store's shape: not frozen, or frozen without a shape change.
    bool InSync() const { return !m_bFrozen || !m_bShapeChanged; }

    // Cells. Effective values: the cell's own, else the column default
    // (cell rows only), else the kit's default.
    QString Text(int nColumn, int nRow) const;
    GridCell Cell(int nColumn, int nRow) const;
    void SetText(int nColumn, int nRow, const QString& strText);
    void SetCell(int nColumn, int nRow, const GridCell& cell);
    void SetBackColour(int nColumn, int nRow, const QColor& crColour);
    void SetAlignment(int nColumn, int nRow, int nAlignment);
    void SetTextStyle(int nColumn, int nRow, int nTextStyle);
    GridCell ColumnDefault(int nColumn) const;
    void SetColumnDefault(int nColumn, const GridCell& cell);

    // Sizes. Negative columns are heading columns, negative rows heading rows.
    int ColumnWidth(int nColumn) const;
    void SetColumnWidth(int nColumn, int nWidth);
    int DefaultColumnWidth() const { return m_nDefaultColumnWidth; }
    int DefaultRowHeight() const { return m_nDefaultRowHeight; }
    void SetDefaultRowHeight(int nHeight) { m_nDefaultRowHeight = nHeight; }
    int RowHeight(int nRow) const;    // effective; 0 for a row that does not exist
    int OwnRowHeight(int nRow) const; // -1: the default height
    void SetRowHeight(int nRow, int nHeight);
    int HeadingHeight() const;
    void SetHeadingHeight(int nHeight);

    // Merges. Merge() replaces every merge it overlaps; a single cell only
    // removes them.
    enum EMergeResult { kMergeUnchanged, kMergeAdded, kMergeReplaced };
    EMergeResult Merge(int nColumn1, int nRow1, int nColumn2, int nRow2);
    // The merge covering the cell, if any (a copy: a source's merges are
    // not kept).
    std::optional<CGridMerge> MergeAt(int nColumn, int nRow) const;
    const std::vector<CGridMerge>& MergeSlots() const { return m_listMerges; }
    // The merges of cell rows over more than one row that touch rows nRow1
    // to nRow2, for page breaks.
    std::vector<CGridMerge> RowSpanningMerges(int nRow1, int nRow2) const;

    // Fonts.
    int RegisterFont(const CGridFont& font);
    int FontCount() const { return static_cast<int>(m_listFonts.size()); }
    QFont Font(int nIndex) const; // the default font for an unknown index
    CGridFont FontDescription(int nIndex) const;
    void SetDefaultFont(const QFont& font) { m_fontDefault = font; }
    QFont CellFont(const GridCell& cell) const { return Font(cell.nFont); }

    // Watches one cell for text writes (the cell being edited).
    void WatchCell(int nColumn, int nRow);
    void StopWatching() { m_bWatching = false; }
    bool WatchedCellWritten() const { return m_bWatchHit; }

private:
    enum : quint8 {
        kHasText = 1,
        kHasBack = 2,
        kHasAlign = 4,
        kHasStyle = 8,
        kHasType = 16,
        kHasFont = 32,
    };
    struct CStoredCell {
        QString strText;
        QRgb rgbBack = 0;
        int nAlignment = 0;
        qint16 nFont = -1;
        qint16 nTextStyle = 0;
        qint16 nValueType = 0;
        quint8 nFlags = 0;
    };
    struct CStoredRow {
        std::vector<CStoredCell> listCells;        // columns 0, 1, … up to the last written
        std::vector<CStoredCell> listHeadingCells; // heading columns -1, -2, …
        std::vector<int> listMerges;               // slots of the merges covering the row
        int nHeight = -1;                          // -1: the default height
    };
    struct CColumn {
        CStoredCell cellDefault;
        int nWidth = 0;
    };

    const CStoredRow* RowAt(int nRow) const;
    CStoredRow* RowAt(int nRow);
    const CStoredCell* FindCell(int nColumn, int nRow) const;
    CStoredCell* CellForWrite(int nColumn, int nRow);
    static void Apply(const CStoredCell& stored, GridCell& cell);
    static void Store(const GridCell& cell, CStoredCell& stored);
    void CellWritten(int nColumn, int nRow, bool bText);
    void ShapeChanging() { m_bShapeChanged = m_bShapeChanged || m_bFrozen; }
    void DropMerge(int nSlot);
    bool ClipMergesToColumns(int nColumns);

    std::vector<CStoredRow> m_listRows;
    std::vector<CStoredRow> m_listHeadingRows; // -1, -2, …
    std::vector<CColumn> m_listColumns;
    std::vector<int> m_listHeadingWidths;
    int m_nHeadingColumns = 1;
    int m_nDefaultRowHeight = 20;
    int m_nDefaultColumnWidth = 64;

    std::vector<CGridMerge> m_listMerges;
    std::vector<int> m_listFreeMerges;

    std::vector<CGridFont> m_listFonts;
    std::vector<QFont> m_listQFonts;
    QFont m_fontDefault;

    const CGridRowSource* m_pSource = nullptr;

    bool m_bFrozen = false;
    bool m_bShapeChanged = false;
    int m_nViewRows = 0;
    int m_nViewColumns = 0;

    bool m_bWatching = false;
    int m_nWatchColumn = 0;
    int m_nWatchRow = 0;
    bool m_bWatchHit = false;
};

} // namespace tessaro
