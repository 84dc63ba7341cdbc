#pragma once
// The rows of the position grid, read from the store when the grid asks for
// them: a compact table of rows (which position, which kind of row, which
// text block or quantity line, its height) built when the bill is laid out,
// and cells formatted from the store on demand. No cell text of the bill is
// kept, and its merged cells (a position's number over its rows, the text
// over the hierarchy columns) are worked out from the table, not stored.
//
// Every position has the same rows in every view option: a header row,
// one per text block, one per quantity line and a separator row below; a
// chapter whose title the tender gives starts with a heading row. The view
// options change only the rows' heights and what the header row shows.

#include "grid/cgridrowsource.h"
#include "sia451/csiastore.h"

#include <QColor>

#include <cstdint>
#include <functional>
#include <unordered_map>
#include <vector>

namespace tessaro {

// The columns of the bill.
struct CBillColumns {
    int nMarker = -1;
    int nPosition = -1;
    int nBlockNo = -1;
    int nFirstHierarchy = -1;
    int nHierarchy = 0; // the hierarchy columns hold the text of a position
    int nQuantity = -1;
    int nUnit = -1;
    int nPrice = -1;
    int nAmount = -1;
};

// What the view options and the font make of the rows.
struct CBillLook {
    int nRowHeight = 20;
    int nLineHeight = 18; // one line of a wrapped text
    int nTextArt = 1;     // 1 full text, 2 two lines, 3 the title only
    bool bShowQuantityLines = true;
    bool bShowHierarchy = true;
    bool bWideText = false;
    QColor crInput;     // the price column's background
    int nBoldFont = -1; // the chapter heading rows' font
};

class CBillRows : public CGridRowSource {
public:
    enum class ERow : std::uint8_t { Chapter, Header, Block, Line, Separator };

    explicit CBillRows(CSiaStore& store) : m_store(store) {}

    // The rows of every position of the store in display order; fnProgress
    // hears every so often how many positions of how many are done.
    void Build(const CBillColumns& columns, const CBillLook& look,
               const std::function<void(size_t nDone, size_t nTotal)>& fnProgress);
    // The same rows for other view options: their heights and what the
    // positions' rows show, without building the table again.
    void Relayout(const CBillLook& look);
    // A position's rows after a change of its prices: shown as one row or
    // as a row per line, as its lines now ask. The first and last row of the
    // position (with its separator).
    std::pair<int, int> RelayoutPosition(const CSiaPosition& position);
    void Clear();

    const CBillColumns& Columns() const { return m_columns; }

    // The position of a row (a header, block, line or separator row), or
    // null for a chapter heading and a row out of range.
    CSiaPosition* PositionOfRow(int nRow) const;
    ERow KindOfRow(int nRow) const;
    // The quantity line a line row shows, or null.
    CSiaQuantityLine* LineOfRow(int nRow) const;
    // The lines whose price a row shows: its own of a line row shown, all of
    // a position shown as one row on its header row; none elsewhere.
    std::vector<CSiaQuantityLine*> LinesOfRow(int nRow) const;
    bool ShowsPrice(int nRow) const;
    // Whether the position's lines are shown each on its own row.
    bool IsSplit(const CSiaPosition& position) const;

    // A position's rows: its header row, its first quantity row (-1 without
    // lines) and its last row before the separator; -1 for a position not
    // in the table.
    int FirstRow(const CSiaPosition& position) const;
    int FirstQuantityRow(const CSiaPosition& position) const;
    int LastRow(const CSiaPosition& position) const;
    // The row of line nLine of the position, shown or not; -1 when none.
    int LineRow(const CSiaPosition& position, size_t nLine) const;

    // The rows' cells for the grid.
    int Rows() const override { return static_cast<int>(m_listRows.size()); }
    int RowHeight(int nRow) const override;
    void FillCell(int nColumn, int nRow, GridCell& cell) const override;
    bool MergeAt(int nColumn, int nRow, CGridMerge& merge) const override;
    std::vector<CGridMerge> RowSpanningMerges(int nRow1, int nRow2) const override;

private:
    struct CRow {
        std::int32_t nPosition; // index into m_listPositions
        std::int32_t nHeight;
        std::uint32_t nItem; // the text block or quantity line
        ERow eKind;
    };
    struct CPositionRows {
        CSiaPosition* pPosition;
        int nFirstRow;
        int nFirstQuantityRow;
        int nLastRow;
        bool bSplit;
    };

    const CPositionRows* RowsOf(const CSiaPosition& position) const;
    // Splits and heights of one position's rows for the look.
    void LayoutPosition(CPositionRows& rows);
    bool SplitFor(const CSiaPosition& position) const;
    int HeaderLines(const CSiaPosition& position) const;
    std::vector<CGridMerge> MergesOf(const CPositionRows& rows) const;
    void FillHeader(int nColumn, const CPositionRows& rows, GridCell& cell) const;
    void FillLine(int nColumn, const CPositionRows& rows, size_t nLine, GridCell& cell) const;

    CSiaStore& m_store;
    CBillColumns m_columns;
    CBillLook m_look;
    std::vector<CRow> m_listRows;
    std::vector<CPositionRows> m_listPositions; // display order
    std::unordered_map<const CSiaPosition*, int> m_mapPositions;
};

} // namespace tessaro
