#pragma once
// Rows of a grid whose cells are computed when they are asked for rather
// than kept in the kit's cell store: a grid over a large document (the bill
// of quantities) hands one of these to its model. The heading rows and the
// column defaults stay in the store.

#include "grid/cgridcontrol.h"

#include <vector>

namespace tessaro {

// Cells (nLeft, nTop)-(nRight, nBottom) drawn as one from (nLeft, nTop).
// Either all its rows are heading rows (negative) or all are cell rows.
struct CGridMerge {
    int nLeft = 0;
    int nTop = 0;
    int nRight = 0;
    int nBottom = 0;
    bool bAlive = false;
    bool Contains(int nColumn, int nRow) const {
        return nColumn >= nLeft && nColumn <= nRight && nRow >= nTop && nRow <= nBottom;
    }
};

class CGridRowSource {
public:
    virtual ~CGridRowSource() = default;

    virtual int Rows() const = 0;
    // The row's height; 0 hides it.
    virtual int RowHeight(int nRow) const = 0;
    // The cell (nColumn, nRow) of a row 0 or above: cell comes in with the
    // column's defaults and leaves with what the row shows. Heading columns
    // (negative) hold the row's hidden values.
    virtual void FillCell(int nColumn, int nRow, GridCell& cell) const = 0;
    // The merge that covers the cell; false when the cell stands alone.
    virtual bool MergeAt(int nColumn, int nRow, CGridMerge& merge) const = 0;
    // The merges over more than one row that touch rows nRow1 to nRow2.
    virtual std::vector<CGridMerge> RowSpanningMerges(int nRow1, int nRow2) const = 0;
};

} // namespace tessaro
