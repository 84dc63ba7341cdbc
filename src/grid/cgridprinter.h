#pragma once
// Printing of the grid-control kit: lays a range of cells out on pages and
// paints them from the cell store, never from the widget.
//
// Cell sizes are screen pixels; on the device they are scaled by the ratio
// of the device's resolution to the screen's, so a printed cell has the size
// it has on the screen. When the printed columns are wider than the page
// they are scaled down to the page width instead of being split over pages:
// a bill of quantities reads best with whole rows on one sheet. Rows are
// broken over pages with CGridControl::ComputePageBreaks; the heading rows
// are repeated at the top of every page while option 1 is on (with it off
// no heading rows are printed).
//
// Notes (CPrintNote) are lines of their own between the rows, one row high
// or as high as their wrapped text; they take part in the page breaks as
// rows do.
//
// Options: 1 headings on each page (default 1); 3, 4, 5, 6 the left, top,
// right and bottom margins in millimetres (default 25), measured from the
// edge of the device's printable area, where the painter's origin lies.

#include "grid/cgridcontrol.h"

#include <QRectF>

#include <array>
#include <vector>

class QPainter;
class QPagedPaintDevice;

namespace tessaro {

class CGridModel;

class CGridPrinter {
public:
    CGridPrinter();

    void SetOption(int nOption, int nValue);
    int Option(int nOption) const;

    // Returns the page count; 0 when there is nothing to print (no column
    // in the range, or no room between the margins). A range without rows
    // gives one page with the heading rows alone.
    int Prepare(QPagedPaintDevice* pDevice, const CGridModel& store, int nScreenDpi, int nColumn1,
                int nRow1, int nColumn2, int nRow2);
    // Paints page nPage (from 1) as the store holds the cells now.
    void PrintPage(QPainter& painter, const CGridModel& store, int nPage) const;

    void SetNotes(std::vector<CPrintNote> listNotes);

    const std::vector<CPrintPage>& Pages() const { return m_listPages; }
    // Device pixels per screen pixel of the last layout.
    double Scale() const { return m_dScale; }

private:
    void PaintBand(QPainter& painter, const CGridModel& store, const CPrintPage& page,
                   int nFirstRow, int nLastRow, int nTop, const QColor& crBack) const;
    void PaintNote(QPainter& painter, const CGridModel& store, const CPrintPage& page,
                   const CPrintNote& note, int nTop, int nHeight) const;
    // The height of a note on a page of nWidth screen pixels.
    static int NoteHeight(const CGridModel& store, const CPrintNote& note, int nWidth);

    std::array<int, 16> m_arrOptions{};
    std::vector<CPrintPage> m_listPages;
    std::vector<CPrintNote> m_listNotes; // by nAfterRow
    // The printed lines in order: a grid row (>= 0) or note n (-1 - n), their
    // heights, and the lines of each page (first, last).
    std::vector<int> m_listSlots;
    std::vector<int> m_listSlotHeights;
    std::vector<std::pair<int, int>> m_listPageSlots;
    QRectF m_rectContent; // device pixels, relative to the painter's origin
    double m_dScale = 1.0;
    int m_nHeadingHeight = 0; // screen pixels of heading rows on each page
};

} // namespace tessaro
