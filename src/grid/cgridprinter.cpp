/*
 * Lays out a range of the grid for paper and paints it page by page. Prepare() fixes the content
 * area, the scale and the list of printed lines, or slots, which are grid rows and the notes
 * between them, and has ComputePageBreaks() split that list into pages. PrintPage() replays one
 * page from its slots: the heading, runs of rows through PaintBand(), notes through PaintNote().
 * Layout and painting count in screen pixels; the painter's scale turns them into device dots.
 * Slots hold row numbers and note indices, so grid and notes must stay unchanged from Prepare() to
 * the last PrintPage().
 */
#include "grid/cgridprinter.h"

#include "grid/cgriddelegate.h"
#include "grid/cgridmodel.h"

#include <QFontMetrics>
#include <QPagedPaintDevice>
#include <QPainter>

#include <algorithm>
#include <climits>

namespace tessaro {

// ---------------------------------------------------------------------------
// Page breaks

std::vector<std::pair<int, int>>
CGridControl::ComputePageBreaks(const std::vector<int>& listRowHeights,
                                const std::vector<std::pair<int, int>>& listRowSpans,
                                int nPageHeight, int nHeadingHeight) {
    // Fills each page with as many rows as fit, then moves the break up where it would cut a
    // merge. The pairs are inclusive and follow one another without gaps, since each page starts
    // where the last one ended. With room for 60, four rows of 20 and a span over rows 2 to 3, the
    // first pass takes rows 0 to 2; the break before row 3 then moves up to row 2, giving pages
    // (0, 1) and (2, 3).
    std::vector<std::pair<int, int>> listPages;
    const int nRows = static_cast<int>(listRowHeights.size());
    if (nRows == 0)
        return listPages;
    // A heading as tall as the page or taller leaves a room of 1, so rows higher than that get a
    // page each.
    const long long nRoom = std::max(1, nPageHeight - nHeadingHeight);
    auto height = [&](int nRow) { return std::max(0, listRowHeights[static_cast<size_t>(nRow)]); };
    // Running sums: listBefore[b] - listBefore[a] is the height of rows a to b - 1. Heights 20, 0,
    // 30 give 0, 20, 20, 50. The sums are 64-bit because many int heights can add up past the
    // range of int.
    std::vector<long long> listBefore(static_cast<size_t>(nRows) + 1,
                                      0); // heights of the rows before
    for (int nRow = 0; nRow < nRows; ++nRow)
        listBefore[static_cast<size_t>(nRow) + 1] =
            listBefore[static_cast<size_t>(nRow)] + height(nRow);

    // listKeepFrom[r]: a page must not break just before row r; it breaks
    // before the returned row instead, the first shown row of a merge that
    // covers r - 1 and r and fits on a page.
    std::vector<int> listKeepFrom(static_cast<size_t>(nRows), INT_MAX);
    for (auto [nFirst, nLast] : listRowSpans) {
        nFirst = std::max(0, nFirst);
        nLast = std::min(nRows - 1, nLast);
        // Hidden rows at the top of a span are skipped, so a break moved up always lands before a
        // row that is shown. What is left may be a single row, which no break can cut.
        while (nFirst < nLast && height(nFirst) == 0)
            ++nFirst;
        if (nFirst >= nLast)
            continue;
        // A merge higher than the room is cut wherever the page ends, so it puts no limit on the
        // breaks.
        if (listBefore[static_cast<size_t>(nLast) + 1] - listBefore[static_cast<size_t>(nFirst)] >
            nRoom)
            continue;
        // Where several merges cover the same break, the topmost start wins, which keeps all of
        // them whole in one move.
        for (int nRow = nFirst + 1; nRow <= nLast; ++nRow)
            listKeepFrom[static_cast<size_t>(nRow)] =
                std::min(listKeepFrom[static_cast<size_t>(nRow)], nFirst);
    }

    int nStart = 0;
    while (nStart < nRows) {
        long long nUsed = 0;
        int nNext = nStart;
        while (nNext < nRows) {
            const int nHeight = height(nNext);
            // Rows of height 0 always fit, even on a full page.
            if (nHeight == 0 || nUsed + nHeight <= nRoom) {
                nUsed += nHeight;
                ++nNext;
            } else {
                // Taking the row although it is too high is what moves the loop forward; otherwise
                // nStart would stay put and the outer loop would not end. Hidden rows before it
                // leave nUsed at 0 and share its page.
                if (nUsed == 0)
                    ++nNext; // taller than a page: a page of its own
                break;
            }
        }
        // Move the break up before a merge it would cut, as long as the page
        // keeps a row that is shown.
        while (nNext < nRows) {
            // The new break may itself lie inside another merge, so the look-up repeats. Each move
            // goes strictly upwards, which ends the loop.
            const int nKeep = listKeepFrom[static_cast<size_t>(nNext)];
            if (nKeep == INT_MAX || nKeep <= nStart || nKeep >= nNext)
                break;
            if (listBefore[static_cast<size_t>(nKeep)] - listBefore[static_cast<size_t>(nStart)] ==
                0)
                break;
            nNext = nKeep;
        }
        // Rows of height 0 stay with the page before them.
        while (nNext < nRows && height(nNext) == 0)
            ++nNext;
        listPages.emplace_back(nStart, nNext - 1);
        nStart = nNext;
    }
    return listPages;
}

// ---------------------------------------------------------------------------
// The grid's printing operations

void CGridControl::SetPrintOption(int nOption, int nValue) {
    m_pPrinter->SetOption(nOption, nValue);
}

int CGridControl::PrintOption(int nOption) const {
    return m_pPrinter->Option(nOption);
}

int CGridControl::PreparePrint(QPagedPaintDevice* pDevice, int nColumn1, int nRow1, int nColumn2,
                               int nRow2) {
    // The control's own DPI goes along because column widths and row heights are in its pixels;
    // Prepare() needs it to work out the scale.
    return m_pPrinter->Prepare(pDevice, *m_pModel, logicalDpiY(), nColumn1, nRow1, nColumn2, nRow2);
}

void CGridControl::PrintOnePage(QPainter& painter, int nPage) {
    m_pPrinter->PrintPage(painter, *m_pModel, nPage);
}

const std::vector<CPrintPage>& CGridControl::PrintPages() const {
    return m_pPrinter->Pages();
}

void CGridControl::SetPrintNotes(std::vector<CPrintNote> listNotes) {
    m_pPrinter->SetNotes(std::move(listNotes));
}

// ---------------------------------------------------------------------------
// Layout

CGridPrinter::CGridPrinter() {
    // The heading is printed by default. Options 3 to 6 are the left, top, right and bottom
    // margins in millimetres.
    m_arrOptions[1] = 1;
    for (int nOption = 3; nOption <= 6; ++nOption)
        m_arrOptions[static_cast<size_t>(nOption)] = 25;
}

void CGridPrinter::SetOption(int nOption, int nValue) {
    if (nOption >= 0 && nOption < static_cast<int>(m_arrOptions.size()))
        m_arrOptions[static_cast<size_t>(nOption)] = nValue;
}

int CGridPrinter::Option(int nOption) const {
    if (nOption < 0 || nOption >= static_cast<int>(m_arrOptions.size()))
        return 0;
    return m_arrOptions[static_cast<size_t>(nOption)];
}

// Prepare() merges the notes into the rows in one forward pass and so relies on this order. The
// sort is stable, so notes after the same row print in the order they were given. Slots refer to
// notes by index in this list, so Prepare() has to run again after a change.
void CGridPrinter::SetNotes(std::vector<CPrintNote> listNotes) {
    m_listNotes = std::move(listNotes);
    std::stable_sort(
        m_listNotes.begin(), m_listNotes.end(),
        [](const CPrintNote& a, const CPrintNote& b) { return a.nAfterRow < b.nAfterRow; });
}

// Measures the wrapped text in the font PaintNote() uses. The 4 pixels taken from the width and
// added to the height are the 2-pixel margins it leaves on each side. With a default row height of
// 20, a text 30 high gives 34 and one 14 high gives 20.
int CGridPrinter::NoteHeight(const CGridModel& store, const CPrintNote& note, int nWidth) {
    QFont font = store.Font(-1);
    font.setBold(note.bTotal);
    const QFontMetrics metrics(font);
    const int nText = metrics
                          .boundingRect(QRect(0, 0, std::max(1, nWidth - 4), 100000),
                                        Qt::TextWordWrap, note.strText)
                          .height();
    return std::max(store.DefaultRowHeight(), nText + 4);
}

// Returns the number of pages. The page list is emptied first, so after a return of 0 PrintPage()
// paints nothing for any number. The cell range is clipped to the grid: a range without columns
// gives no page, one without rows still gives a page.
int CGridPrinter::Prepare(QPagedPaintDevice* pDevice, const CGridModel& store, int nScreenDpi,
                          int nColumn1, int nRow1, int nColumn2, int nRow2) {
    m_listPages.clear();
    if (!pDevice)
        return 0;
    nColumn1 = std::max(0, nColumn1);
    nColumn2 = std::min(store.Columns() - 1, nColumn2);
    nRow1 = std::max(0, nRow1);
    nRow2 = std::min(store.Rows() - 1, nRow2);
    if (nColumn1 > nColumn2)
        return 0;

    // Margins go from millimetres to device dots: 25 mm at 300 dpi is 25 * 300 / 25.4, about 295
    // dots.
    const double dDpiX = pDevice->logicalDpiX();
    const double dDpiY = pDevice->logicalDpiY();
    const double dLeft = Option(3) * dDpiX / 25.4;
    const double dTop = Option(4) * dDpiY / 25.4;
    const double dRight = Option(5) * dDpiX / 25.4;
    const double dBottom = Option(6) * dDpiY / 25.4;
    m_rectContent =
        QRectF(dLeft, dTop, pDevice->width() - dLeft - dRight, pDevice->height() - dTop - dBottom);
    if (m_rectContent.width() < 1 || m_rectContent.height() < 1)
        return 0;

    // Device dots per screen pixel: a 600 dpi device and a 96 dpi screen give 6.25. Columns 1000
    // pixels wide would then need 6250 dots; if the content is 4500 wide, the scale drops to 4.5.
    // Narrow grids are not enlarged.
    m_dScale = dDpiY / std::max(1, nScreenDpi);
    long long nWidth = 0;
    for (int nColumn = nColumn1; nColumn <= nColumn2; ++nColumn)
        nWidth += store.ColumnWidth(nColumn);
    if (nWidth > 0 && nWidth * m_dScale > m_rectContent.width())
        m_dScale = m_rectContent.width() / nWidth;
    m_nHeadingHeight = Option(1) ? store.HeadingHeight() : 0;
    // Needs the final scale: a grid shrunk to fit the width gets more rows on a page.
    const int nPageHeight = static_cast<int>(m_rectContent.height() / m_dScale);

    // The printed lines: the rows with the notes after the row they follow.
    m_listSlots.clear();
    m_listSlotHeights.clear();
    m_listPageSlots.clear();
    std::vector<int> listSlotOfRow; // by row - nRow1
    size_t nNote = 0;
    auto addNotesUpTo = [&](int nRow) {
        for (; nNote < m_listNotes.size() && m_listNotes[nNote].nAfterRow <= nRow; ++nNote) {
            // Notes are stored as negative numbers to tell them from rows: note 0 is -1, note 2 is
            // -3. The same formula, -1 - n, gives the index back.
            m_listSlots.push_back(-1 - static_cast<int>(nNote));
            m_listSlotHeights.push_back(
                NoteHeight(store, m_listNotes[nNote], static_cast<int>(nWidth)));
        }
    };
    addNotesUpTo(nRow1 - 1);
    for (int nRow = nRow1; nRow <= nRow2; ++nRow) {
        listSlotOfRow.push_back(static_cast<int>(m_listSlots.size()));
        m_listSlots.push_back(nRow);
        m_listSlotHeights.push_back(store.RowHeight(nRow));
        // The last printed row also takes the notes meant for later rows, so these follow at the
        // end.
        addNotesUpTo(nRow == nRow2 ? INT_MAX : nRow);
    }
    std::vector<std::pair<int, int>> listSpans;
    for (const CGridMerge& merge : store.RowSpanningMerges(nRow1, nRow2)) {
        if (merge.nRight < nColumn1 || merge.nLeft > nColumn2 || merge.nBottom < nRow1 ||
            merge.nTop > nRow2)
            continue;
        // Merges are clipped to the printed rows and turned from rows into slots. Notes between a
        // merge's rows thus count towards the height that has to fit on a page.
        const int nTop = std::max(merge.nTop, nRow1) - nRow1;
        const int nBottom = std::min(merge.nBottom, nRow2) - nRow1;
        listSpans.emplace_back(listSlotOfRow[static_cast<size_t>(nTop)],
                               listSlotOfRow[static_cast<size_t>(nBottom)]);
    }
    const auto listBreaks = CGridControl::ComputePageBreaks(m_listSlotHeights, listSpans,
                                                            nPageHeight, m_nHeadingHeight);
    for (const auto& [nFirst, nLast] : listBreaks) {
        // The rows of the page; a page of notes alone shows none.
        CPrintPage page{INT_MAX, INT_MIN, nColumn1, nColumn2};
        int nNext = nRow1;
        for (int nSlot = nFirst; nSlot <= nLast; ++nSlot) {
            const int nRow = m_listSlots[static_cast<size_t>(nSlot)];
            if (nRow >= 0) {
                page.nFirstRow = std::min(page.nFirstRow, nRow);
                page.nLastRow = std::max(page.nLastRow, nRow);
            }
        }
        // Finds the last row printed before this page, for a page that has only notes. If that was
        // row 9, the page gets the empty range 10 to 9.
        for (int nSlot = nFirst - 1; nSlot >= 0 && nNext == nRow1; --nSlot)
            if (m_listSlots[static_cast<size_t>(nSlot)] >= 0)
                nNext = m_listSlots[static_cast<size_t>(nSlot)] + 1;
        if (page.nFirstRow == INT_MAX) {
            page.nFirstRow = nNext;
            page.nLastRow = nNext - 1;
        }
        m_listPages.push_back(page);
        m_listPageSlots.emplace_back(nFirst, nLast);
    }
    // Nothing to print below the heading still makes one page, with an empty slot range.
    if (m_listPages.empty()) {
        m_listPages.push_back(CPrintPage{nRow1, nRow1 - 1, nColumn1, nColumn2});
        m_listPageSlots.emplace_back(0, -1);
    }
    return static_cast<int>(m_listPages.size());
}

// ---------------------------------------------------------------------------
// Painting

void CGridPrinter::PrintPage(QPainter& painter, const CGridModel& store, int nPage) const {
    // Pages count from 1.
    if (nPage < 1 || nPage > static_cast<int>(m_listPages.size()))
        return;
    const CPrintPage& page = m_listPages[static_cast<size_t>(nPage) - 1];
    painter.save();
    // The move comes before the scaling because the content area is in device dots; everything
    // painted after it is in screen pixels.
    painter.translate(m_rectContent.topLeft());
    painter.scale(m_dScale, m_dScale);
    if (m_nHeadingHeight > 0)
        PaintBand(painter, store, page, -store.HeadingRows(), -1, 0, QColor(230, 230, 230));
    // Runs of rows are painted as bands, the notes between them one by one.
    const auto [nFirstSlot, nLastSlot] = m_listPageSlots[static_cast<size_t>(nPage) - 1];
    int nTop = m_nHeadingHeight;
    int nSlot = nFirstSlot;
    while (nSlot <= nLastSlot) {
        const int nLine = m_listSlots[static_cast<size_t>(nSlot)];
        if (nLine < 0) {
            const int nHeight = m_listSlotHeights[static_cast<size_t>(nSlot)];
            PaintNote(painter, store, page, m_listNotes[static_cast<size_t>(-1 - nLine)], nTop,
                      nHeight);
            nTop += nHeight;
            ++nSlot;
            continue;
        }
        // Slots that follow one another without a note are consecutive rows, so the first and last
        // of the run describe the whole band.
        int nEnd = nSlot;
        int nBandHeight = 0;
        while (nEnd <= nLastSlot && m_listSlots[static_cast<size_t>(nEnd)] >= 0)
            nBandHeight += m_listSlotHeights[static_cast<size_t>(nEnd++)];
        PaintBand(painter, store, page, nLine, m_listSlots[static_cast<size_t>(nEnd) - 1], nTop,
                  Qt::white);
        nTop += nBandHeight;
        nSlot = nEnd;
    }
    painter.restore();
}

void CGridPrinter::PaintNote(QPainter& painter, const CGridModel& store, const CPrintPage& page,
                             const CPrintNote& note, int nTop, int nHeight) const {
    int nWidth = 0;
    // Stays -1 when the amount's column is not among the page's columns; the amount is then left
    // out and the text gets the full width.
    int nAmountLeft = -1;
    int nAmountWidth = 0;
    for (int nColumn = page.nFirstColumn; nColumn <= page.nLastColumn; ++nColumn) {
        if (nColumn == note.nAmountColumn) {
            nAmountLeft = nWidth;
            nAmountWidth = store.ColumnWidth(nColumn);
        }
        nWidth += store.ColumnWidth(nColumn);
    }
    if (nWidth <= 0 || nHeight <= 0)
        return;
    painter.save();
    QFont font = store.Font(-1);
    font.setBold(note.bTotal);
    painter.setFont(font);
    painter.setPen(Qt::black);
    const QRect rect(0, nTop, nWidth, nHeight);
    if (note.bTotal) {
        QPen penRule(Qt::black);
        penRule.setWidthF(0.5);
        painter.setPen(penRule);
        painter.drawLine(rect.topLeft(), rect.topRight());
        painter.setPen(Qt::black);
    }
    // The text keeps clear of the amount's column.
    const int nTextRight = nAmountLeft >= 0 && !note.strAmount.isEmpty() ? nAmountLeft : nWidth;
    painter.drawText(QRect(2, nTop + 2, std::max(1, nTextRight - 4), nHeight - 4),
                     Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap, note.strText);
    if (nAmountLeft >= 0 && !note.strAmount.isEmpty())
        painter.drawText(QRect(nAmountLeft + 2, nTop, nAmountWidth - 4, nHeight),
                         Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine, note.strAmount);
    painter.restore();
}

// Paints rows nFirstRow to nLastRow from nTop down (screen pixels). A merge
// is painted once, whole, from its origin; the band clips what lies outside.
void CGridPrinter::PaintBand(QPainter& painter, const CGridModel& store, const CPrintPage& page,
                             int nFirstRow, int nLastRow, int nTop, const QColor& crBack) const {
    // Also covers a grid without heading rows, where the heading's range is 0 to -1.
    if (nLastRow < nFirstRow)
        return;
    // Works to the left of the page too: with first column 2 and column 1 being 64 wide,
    // columnX(1) is -64. Merges that begin outside the page get their true rectangle this way, and
    // rowY() does the same for rows above the band.
    auto columnX = [&](int nColumn) { // left edge, from the page's first column
        int nX = 0;
        for (int c = page.nFirstColumn; c < nColumn; ++c)
            nX += store.ColumnWidth(c);
        for (int c = nColumn; c < page.nFirstColumn; ++c)
            nX -= store.ColumnWidth(c);
        return nX;
    };
    auto rowY = [&](int nRow) { // top edge, from the band's first row
        int nY = nTop;
        for (int r = nFirstRow; r < nRow; ++r)
            nY += store.RowHeight(r);
        for (int r = nRow; r < nFirstRow; ++r)
            nY -= store.RowHeight(r);
        return nY;
    };
    // Column edges, one more than there are columns: widths 64 and 100 give 0, 64, 164.
    std::vector<int> listX;
    for (int nColumn = page.nFirstColumn; nColumn <= page.nLastColumn + 1; ++nColumn)
        listX.push_back(listX.empty() ? 0 : listX.back() + store.ColumnWidth(nColumn - 1));
    int nBottom = nTop;
    for (int nRow = nFirstRow; nRow <= nLastRow; ++nRow)
        nBottom += store.RowHeight(nRow);

    painter.save();
    // One pixel more on the right and at the bottom keeps the closing grid lines inside the clip.
    painter.setClipRect(QRect(0, nTop, listX.back() + 1, nBottom - nTop + 1));
    QPen penLine(QColor(128, 128, 128));
    penLine.setWidthF(0.5);
    std::vector<std::pair<int, int>> listDrawn; // merges by their origins
    int nY = nTop;
    // nY advances in the loop header, before nRow does, so it adds the height of the row just
    // handled even after a continue.
    for (int nRow = nFirstRow; nRow <= nLastRow; nY += store.RowHeight(nRow), ++nRow) {
        const int nHeight = store.RowHeight(nRow);
        if (nHeight <= 0)
            continue;
        for (int nColumn = page.nFirstColumn; nColumn <= page.nLastColumn; ++nColumn) {
            const size_t nAt = static_cast<size_t>(nColumn - page.nFirstColumn);
            const int nWidth = listX[nAt + 1] - listX[nAt];
            if (nWidth <= 0)
                continue;
            QRect rect(listX[nAt], nY, nWidth, nHeight);
            int nOriginColumn = nColumn;
            int nOriginRow = nRow;
            // The first shown cell of a merge paints all of it, so a merge appears even if its
            // origin is hidden or outside the band. The list of drawn merges starts empty for each
            // band, so one cut by a page break or a note is painted again in the next band, which
            // shows its own part.
            if (const std::optional<CGridMerge> pMerge = store.MergeAt(nColumn, nRow)) {
                const std::pair<int, int> origin(pMerge->nLeft, pMerge->nTop);
                if (std::find(listDrawn.begin(), listDrawn.end(), origin) != listDrawn.end())
                    continue;
                listDrawn.push_back(origin);
                nOriginColumn = pMerge->nLeft;
                nOriginRow = pMerge->nTop;
                // QRect takes its bottom right corner as inclusive, hence the edge of the next
                // column or row minus 1.
                rect =
                    QRect(QPoint(columnX(pMerge->nLeft), rowY(pMerge->nTop)),
                          QPoint(columnX(pMerge->nRight + 1) - 1, rowY(pMerge->nBottom + 1) - 1));
            }
            const GridCell cell = store.Cell(nOriginColumn, nOriginRow);
            CGridDelegate::PaintCell(painter, rect, cell, store.CellFont(cell), crBack);
            painter.setPen(penLine);
            painter.setBrush(Qt::NoBrush);
            painter.drawRect(QRectF(rect.x(), rect.y(), rect.width(), rect.height()));
        }
    }
    painter.restore();
}

} // namespace tessaro
