/*
 * Turns the positions of the bill into a flat list of grid rows and answers what each row shows,
 * how high it is and which cells are merged. Build creates the rows and, per position, a record of
 * its row range, found again through a map keyed by the position's address. Relayout and
 * RelayoutPosition then change heights only: a row that is not shown keeps its number and gets
 * height 0. Cell texts and merges are not stored but worked out from the positions on each
 * request. The rows refer to text blocks and quantity lines by index, so Build has to run again
 * when their number changes.
 */
#include "grid/cbillrows.h"

#include "sia451/clineprices.h"
#include "sia451/cnumberformat.h"
#include "sia451/cpositionvalues.h"

#include <algorithm>
#include <climits>

namespace tessaro {

namespace {

QString Q(std::string_view str) {
    return QString::fromUtf8(str.data(), static_cast<qsizetype>(str.size()));
}

// A merge of the cells (nLeft, nTop)-(nRight, nBottom); none of a single
// cell or of an empty range (a layout without hierarchy columns has no
// text area). A merge replaces those it overlaps.
void AddMerge(std::vector<CGridMerge>& listMerges, int nLeft, int nTop, int nRight, int nBottom) {
    if (nRight < nLeft || nBottom < nTop || (nLeft == nRight && nTop == nBottom))
        return;
    // Both ranges include their ends, so they overlap when each starts no later than the other
    // stops. Columns 2-4 of row 5 and column 4 of rows 5-8 share the cell (4, 5), so the older
    // merge goes. The order of the calls in MergesOf therefore matters.
    std::erase_if(listMerges, [&](const CGridMerge& merge) {
        return merge.nRight >= nLeft && merge.nLeft <= nRight && merge.nBottom >= nTop &&
               merge.nTop <= nBottom;
    });
    listMerges.push_back({nLeft, nTop, nRight, nBottom, true});
}

// The height of a text of nLines lines in a row.
int TextHeight(int nLines, const CBillLook& look) {
    // Several lines get half a line of extra space: 3 lines of height 16 take 3 * 16 + 8 = 56. No
    // line or a single one takes the plain row height.
    return nLines > 1 ? nLines * look.nLineHeight + look.nLineHeight / 2 : look.nRowHeight;
}

} // namespace

void CBillRows::Clear() {
    m_listRows.clear();
    m_listPositions.clear();
    m_mapPositions.clear();
}

void CBillRows::Build(const CBillColumns& columns, const CBillLook& look,
                      const std::function<void(size_t nDone, size_t nTotal)>& fnProgress) {
    Clear();
    m_columns = columns;
    m_look = look;
    const std::vector<std::string>& listKeys = m_store.m_listPositionKeys;
    const CSiaCatalogues::CStringMap& mapChapters = m_store.m_catalogues.m_mapChapterTexts;
    m_listPositions.reserve(listKeys.size());
    m_mapPositions.reserve(listKeys.size());
    std::string strChapter;
    for (size_t i = 0; i < listKeys.size(); ++i) {
        // A block of positions takes a few milliseconds.
        if (fnProgress && i % 512 == 0)
            fnProgress(i, listKeys.size());
        CSiaPosition* pPosition = m_store.FindPosition(listKeys[i]);
        if (!pPosition)
            continue;
        // Counted from the positions taken so far, not from i: a key without a position is skipped
        // and must leave no gap, because the rows use this number as index into m_listPositions.
        const std::int32_t nIndex = static_cast<std::int32_t>(m_listPositions.size());
        // A chapter whose title the tender gives starts with a heading row.
        const std::string strThis = pPosition->m_strKey.substr(0, 3);
        // Only a change from the previous position is noticed, so the keys must come grouped by
        // chapter for a heading to appear once. The chapter is the first three characters of the
        // key.
        if (strThis != strChapter) {
            strChapter = strThis;
            auto it = mapChapters.find(strChapter);
            if (it != mapChapters.end() && !it->second.empty())
                m_listRows.push_back({nIndex, 0, 0, ERow::Chapter});
        }
        // Taken after the chapter row was added, so the first row is the header and a chapter row
        // lies just before the position's range. A position without lines keeps -1 as its first
        // quantity row.
        CPositionRows rows{pPosition, Rows(), -1, -1, false};
        m_listRows.push_back({nIndex, 0, 0, ERow::Header});
        const size_t nBlocks = pPosition->m_listTextBlocks.size();
        for (size_t k = 0; k < nBlocks; ++k)
            m_listRows.push_back({nIndex, 0, static_cast<std::uint32_t>(k), ERow::Block});
        const size_t nLines = pPosition->m_listQuantities.size();
        if (nLines > 0)
            rows.nFirstQuantityRow = Rows();
        for (size_t j = 0; j < nLines; ++j)
            m_listRows.push_back({nIndex, 0, static_cast<std::uint32_t>(j), ERow::Line});
        // Set before the separator is added: nLastRow is the last row of content, and the
        // separator is found at nLastRow + 1 throughout.
        rows.nLastRow = Rows() - 1;
        m_listRows.push_back({nIndex, 0, 0, ERow::Separator});
        m_mapPositions.emplace(pPosition, nIndex);
        m_listPositions.push_back(rows);
    }
    // All rows were added with height 0; they get their heights and the positions their bSplit
    // here.
    Relayout(look);
}

// Row numbers stay as Build made them, so a change of the look needs no new rows.
void CBillRows::Relayout(const CBillLook& look) {
    m_look = look;
    const int nChapterHeight = look.bShowHierarchy ? look.nRowHeight : 0;
    for (CPositionRows& rows : m_listPositions) {
        LayoutPosition(rows);
        // LayoutPosition does not reach the chapter row, as it lies before the position's first
        // row. The row before is either this chapter row or the separator of the previous
        // position, and a position that starts in row 0 has none.
        if (rows.nFirstRow > 0 &&
            m_listRows[static_cast<size_t>(rows.nFirstRow - 1)].eKind == ERow::Chapter)
            m_listRows[static_cast<size_t>(rows.nFirstRow - 1)].nHeight = nChapterHeight;
    }
}

// FillHeader takes kind, price and counting of an unsplit position from its first line alone. That
// holds for the whole position only if its lines agree, so the lines get rows of their own when
// one of the three checks fails, even with the quantity lines switched off.
bool CBillRows::SplitFor(const CSiaPosition& position) const {
    // Lines shown as one row must look alike, also in whether they count.
    return m_look.bShowQuantityLines || !HasUniformPrice(position) || !HasUniformKind(position) ||
           !HasUniformCounting(position, m_store.m_catalogues);
}

// The condition for the title line must match the one in FillHeader, or the row height no longer
// fits the text. A full text of 4 lines under a title makes 5.
int CBillRows::HeaderLines(const CSiaPosition& position) const {
    int nLines = DisplayLineCount(position, m_look.nTextArt, m_look.bWideText);
    // The full text describes the work; the title above it names it, as the
    // short views and the totals do.
    if (m_look.nTextArt == 1 && nLines > 0 && !position.m_strTitle.empty())
        ++nLines;
    return nLines;
}

// Sets bSplit first, since the heights of the line rows depend on it, then goes through the rows
// from the header to the separator.
void CBillRows::LayoutPosition(CPositionRows& rows) {
    const CSiaPosition& position = *rows.pPosition;
    rows.bSplit = SplitFor(position);
    const bool bLines = !position.m_listQuantities.empty();
    // A heading position without quantities is hidden with the hierarchy.
    const bool bHidden = !m_look.bShowHierarchy && !bLines;
    for (int nRow = rows.nFirstRow; nRow <= rows.nLastRow + 1; ++nRow) {
        CRow& row = m_listRows[static_cast<size_t>(nRow)];
        int nHeight = m_look.nRowHeight;
        switch (row.eKind) {
        case ERow::Header:
            nHeight = TextHeight(HeaderLines(position), m_look);
            break;
        case ERow::Block:
            nHeight = m_look.nTextArt == 3
                          ? 0
                          : TextHeight(position.m_listTextBlocks[row.nItem]->m_nLines, m_look);
            break;
        case ERow::Line:
            // Unsplit lines keep their rows at height 0, so a position can switch between one row
            // and several without moving the rows below it.
            nHeight = rows.bSplit ? m_look.nRowHeight : 0;
            break;
        case ERow::Chapter:
        case ERow::Separator:
            break;
        }
        // Hiding overrides the height found above and takes the separator along, so no blank strip
        // remains of a hidden position.
        row.nHeight = bHidden ? 0 : nHeight;
    }
}

// Returns the first and last row laid out, the separator included. For an unknown position the
// range {0, -1} is empty, so a loop over it does nothing. The lookup goes by address: a copy of a
// position is not found.
std::pair<int, int> CBillRows::RelayoutPosition(const CSiaPosition& position) {
    auto it = m_mapPositions.find(&position);
    if (it == m_mapPositions.end())
        return {0, -1};
    CPositionRows& rows = m_listPositions[static_cast<size_t>(it->second)];
    LayoutPosition(rows);
    return {rows.nFirstRow, rows.nLastRow + 1};
}

const CBillRows::CPositionRows* CBillRows::RowsOf(const CSiaPosition& position) const {
    auto it = m_mapPositions.find(&position);
    return it == m_mapPositions.end() ? nullptr : &m_listPositions[static_cast<size_t>(it->second)];
}

CSiaPosition* CBillRows::PositionOfRow(int nRow) const {
    if (nRow < 0 || nRow >= Rows())
        return nullptr;
    const CRow& row = m_listRows[static_cast<size_t>(nRow)];
    // A chapter row carries the index of the position below it, but only to find the chapter's
    // key; it does not belong to that position. A separator does belong to its position.
    if (row.eKind == ERow::Chapter)
        return nullptr;
    return m_listPositions[static_cast<size_t>(row.nPosition)].pPosition;
}

// A row outside the list counts as a separator, which lets LineOfRow do without a range check of
// its own.
CBillRows::ERow CBillRows::KindOfRow(int nRow) const {
    return nRow >= 0 && nRow < Rows() ? m_listRows[static_cast<size_t>(nRow)].eKind
                                      : ERow::Separator;
}

CSiaQuantityLine* CBillRows::LineOfRow(int nRow) const {
    if (KindOfRow(nRow) != ERow::Line)
        return nullptr;
    const CRow& row = m_listRows[static_cast<size_t>(nRow)];
    return m_listPositions[static_cast<size_t>(row.nPosition)]
        .pPosition->m_listQuantities[row.nItem]
        .get();
}

// A price stands either in the header or in the line rows, never in both. With 3 unsplit lines
// only the header shows one; once split, the 3 line rows do and the header does not.
bool CBillRows::ShowsPrice(int nRow) const {
    if (nRow < 0 || nRow >= Rows())
        return false;
    const CRow& row = m_listRows[static_cast<size_t>(nRow)];
    const CPositionRows& rows = m_listPositions[static_cast<size_t>(row.nPosition)];
    switch (row.eKind) {
    case ERow::Header:
        return !rows.bSplit && !rows.pPosition->m_listQuantities.empty();
    case ERow::Line:
        return rows.bSplit;
    default:
        return false;
    }
}

// The quantity lines that the price shown in this row stands for: one for a line row, all lines of
// the position for an unsplit header, none for other rows.
std::vector<CSiaQuantityLine*> CBillRows::LinesOfRow(int nRow) const {
    std::vector<CSiaQuantityLine*> listLines;
    if (!ShowsPrice(nRow))
        return listLines;
    if (CSiaQuantityLine* pLine = LineOfRow(nRow)) {
        listLines.push_back(pLine);
        return listLines;
    }
    // Only a header row gets this far, because ShowsPrice has ruled out the rest; PositionOfRow
    // therefore returns a position here.
    for (auto& pLine : PositionOfRow(nRow)->m_listQuantities)
        listLines.push_back(pLine.get());
    return listLines;
}

bool CBillRows::IsSplit(const CSiaPosition& position) const {
    const CPositionRows* pRows = RowsOf(position);
    // A position that has no rows counts as not split.
    return pRows && pRows->bSplit;
}

int CBillRows::FirstRow(const CSiaPosition& position) const {
    const CPositionRows* pRows = RowsOf(position);
    return pRows ? pRows->nFirstRow : -1;
}

int CBillRows::FirstQuantityRow(const CSiaPosition& position) const {
    const CPositionRows* pRows = RowsOf(position);
    return pRows ? pRows->nFirstQuantityRow : -1;
}

// The last row of content; the separator follows it.
int CBillRows::LastRow(const CSiaPosition& position) const {
    const CPositionRows* pRows = RowsOf(position);
    return pRows ? pRows->nLastRow : -1;
}

int CBillRows::LineRow(const CSiaPosition& position, size_t nLine) const {
    const CPositionRows* pRows = RowsOf(position);
    if (!pRows || pRows->nFirstQuantityRow < 0 || nLine >= position.m_listQuantities.size())
        return -1;
    return pRows->nFirstQuantityRow + static_cast<int>(nLine);
}

int CBillRows::RowHeight(int nRow) const {
    return nRow >= 0 && nRow < Rows() ? m_listRows[static_cast<size_t>(nRow)].nHeight : 0;
}

// ---------------------------------------------------------------------------
// Cells

void CBillRows::FillCell(int nColumn, int nRow, GridCell& cell) const {
    // The row is not checked here, so nRow must lie between 0 and Rows() - 1. Cells that have
    // nothing to show are left as the caller passed them in.
    const CRow& row = m_listRows[static_cast<size_t>(nRow)];
    const CPositionRows& rows = m_listPositions[static_cast<size_t>(row.nPosition)];
    const CSiaPosition& position = *rows.pPosition;
    const CBillColumns& c = m_columns;
    // The price column of a position's rows has the input colour.
    if (nColumn == c.nPrice && row.eKind != ERow::Chapter && row.eKind != ERow::Separator)
        cell.crBackColour = m_look.crInput;
    switch (row.eKind) {
    case ERow::Chapter:
        if (nColumn == c.nPosition || nColumn == c.nFirstHierarchy) {
            const std::string strChapter = position.m_strKey.substr(0, 3);
            if (nColumn == c.nPosition) {
                cell.strText = Q(strChapter);
            } else {
                auto it = m_store.m_catalogues.m_mapChapterTexts.find(strChapter);
                if (it != m_store.m_catalogues.m_mapChapterTexts.end())
                    cell.strText = Q(it->second);
            }
            cell.nFont = m_look.nBoldFont;
        }
        return;
    case ERow::Header:
        FillHeader(nColumn, rows, cell);
        return;
    case ERow::Block: {
        const CSiaTextBlock& block = *position.m_listTextBlocks[row.nItem];
        if (nColumn == c.nBlockNo) {
            // Padded to two digits: block 7 shows as "07".
            cell.strText = QString::asprintf("%02d", block.m_nNumber);
        } else if (nColumn == c.nFirstHierarchy) {
            cell.strText = Q(block.m_strText);
            // Wrapping goes with the taller row that TextHeight gives a block of several lines; a
            // single line keeps the plain height and must not wrap.
            if (m_look.nTextArt != 3 && block.m_nLines > 1)
                cell.nTextStyle = kTextWordWrap;
        }
        return;
    }
    case ERow::Line:
        FillLine(nColumn, rows, row.nItem, cell);
        return;
    case ERow::Separator:
        return;
    }
}

// The header carries the text in any case, but the numbers only while the position is unsplit.
// Kind, price and counting are then read from the first line, while quantity and amount are totals
// over the position.
void CBillRows::FillHeader(int nColumn, const CPositionRows& rows, GridCell& cell) const {
    const CSiaPosition& position = *rows.pPosition;
    const CBillColumns& c = m_columns;
    const bool bLines = !position.m_listQuantities.empty();
    // The kind letter of a position shown as one row; empty otherwise.
    const std::string strKind = rows.bSplit || !bLines
                                    ? std::string()
                                    : std::string(1, position.m_listQuantities[0]->m_chKind);
    // Column -3 asks for the kind letter, here as in FillLine; exactly one of the two answers for
    // a position with lines, depending on bSplit.
    if (nColumn == -3) {
        cell.strText = Q(strKind);
    } else if (nColumn == c.nMarker) {
        cell.strText = Q(position.m_strMarker);
    } else if (nColumn == c.nPosition) {
        cell.strText = Q(position.m_strKey);
    } else if (nColumn == c.nFirstHierarchy) {
        cell.nTextStyle = kTextWordWrap;
        cell.strText = Q(DisplayText(position, m_look.nTextArt, m_look.bWideText));
        // Must stay the same condition as in HeaderLines, which adds one line of height for this
        // title.
        if (m_look.nTextArt == 1 && DisplayLineCount(position, 1, m_look.bWideText) > 0 &&
            !position.m_strTitle.empty())
            cell.strText = Q(position.m_strTitle) + '\n' + cell.strText;
    }
    if (rows.bSplit) {
        // The lines below carry the numbers and the marks.
        if (nColumn == c.nPrice)
            cell.nTextStyle = kTextOneLine;
        return;
    }
    const bool bNumbers =
        nColumn == c.nQuantity || nColumn == c.nUnit || nColumn == c.nPrice || nColumn == c.nAmount;
    if (!bNumbers)
        return;
    // Below a text of several lines the numbers stand on its last line.
    if (HeaderLines(position) > 1)
        cell.nAlignment = (nColumn == c.nUnit ? kAlignLeft : kAlignRight) | kAlignBottom;
    if (nColumn == c.nQuantity) {
        cell.strText = Q(QuantityCellText(TotalQuantity(position), strKind));
    } else if (nColumn == c.nUnit) {
        cell.strText = Q(position.m_strUnit);
    } else if (nColumn == c.nPrice) {
        // A heading position has no lines and no price.
        const std::optional<long long> nCents =
            bLines ? PriceOf(*position.m_listQuantities.front()) : std::nullopt;
        // A price of 0 and a missing price differ: 0 is written out as an amount, a missing one
        // leaves the cell empty.
        cell.strText =
            !nCents ? QString() : Q(*nCents == 0 ? FormatCents(0) : PriceCellText(*nCents));
        // The mark for a missing price needs a quantity line; a heading position has nothing to
        // price and stays unmarked.
        cell.nTextStyle = !nCents && bLines ? kTextUnpriced : kTextOneLine;
    } else {
        // A position without lines is treated as counting, so its amount cell does not get the
        // form for uncounted amounts. The test also keeps front() away from an empty list.
        const bool bCounts =
            !bLines || LineCounts(*position.m_listQuantities.front(), m_store.m_catalogues);
        cell.strText = Q(FormatAmountCell(TotalAmountCents(position), strKind, !bCounts));
    }
}

void CBillRows::FillLine(int nColumn, const CPositionRows& rows, size_t nLine,
                         GridCell& cell) const {
    const CSiaPosition& position = *rows.pPosition;
    const CSiaQuantityLine& line = *position.m_listQuantities[nLine];
    const CBillColumns& c = m_columns;
    // Answered before the test of bSplit, so the offset can be read from a line row of height 0
    // too. An offset of 42 gives "00042".
    if (nColumn == -2) {
        cell.strText = QString::asprintf("%05d", line.m_nPriceOffset);
        return;
    }
    if (!rows.bSplit)
        return; // hidden behind the position's row
    const std::string strKind(1, line.m_chKind);
    if (nColumn == -3) {
        cell.strText = Q(strKind);
    } else if (nColumn == c.nQuantity) {
        cell.strText = Q(QuantityCellText(line.m_nQuantity, strKind));
    } else if (nColumn == c.nUnit) {
        cell.strText = Q(position.m_strUnit);
    } else if (nColumn == c.nPrice) {
        const std::optional<long long> nCents = PriceOf(line);
        // As in the header, a price of 0 is written out and only a missing one leaves the cell
        // empty.
        cell.strText =
            !nCents ? QString() : Q(*nCents == 0 ? FormatCents(0) : PriceCellText(*nCents));
        // A line without a price is marked on screen.
        cell.nTextStyle = nCents ? kTextOneLine : kTextUnpriced;
    } else if (nColumn == c.nAmount) {
        cell.strText = Q(FormatAmountCell(LineAmountCents(line), strKind,
                                          !LineCounts(line, m_store.m_catalogues)));
    } else if (nColumn >= c.nFirstHierarchy && nColumn < c.nFirstHierarchy + c.nHierarchy) {
        // The catalogues say at which offset in the hierarchy columns each level stands. With the
        // first hierarchy column at 3, column 5 has offset 2 and shows the code of the level
        // placed at 2, after a colon.
        const CSiaCatalogues& catalogues = m_store.m_catalogues;
        const int nOffset = nColumn - c.nFirstHierarchy;
        const std::pair<int, std::string_view> arrLevels[] = {
            {catalogues.m_nColChapter, line.m_strChapter}, {catalogues.m_nColOgl, line.m_strOgl},
            {catalogues.m_nColPsl, line.m_strPsl},         {catalogues.m_nColVarg, line.m_strVarg},
            {catalogues.m_nColVar, line.m_strVar},         {catalogues.m_nColLnr, line.m_strLnr},
            {catalogues.m_nColEkg, line.m_strEkg},         {catalogues.m_nColEt, line.m_strEt}};
        // The loop does not stop at a match: if two levels share an offset, the later one with a
        // code is shown. Empty codes are passed over and cannot clear an earlier one.
        for (const auto& [nLevel, strCode] : arrLevels)
            if (nLevel == nOffset && !strCode.empty())
                cell.strText = ":" + Q(strCode);
    }
}

// ---------------------------------------------------------------------------
// Merges

std::vector<CGridMerge> CBillRows::MergesOf(const CPositionRows& rows) const {
    // All merges lie between the header and the separator of this position, which is why MergeAt
    // needs to look at one position only. With the header in row 10, 2 blocks and 3 lines, marker
    // and number span rows 10-15, and the block number column is merged over the line rows 13-15.
    const CBillColumns& c = m_columns;
    const int nFirst = rows.nFirstRow;
    const int nLast = rows.nLastRow;
    const int nText = c.nFirstHierarchy;
    const int nTextEnd = nText + c.nHierarchy - 1;
    const int nBlocks = static_cast<int>(rows.pPosition->m_listTextBlocks.size());
    const bool bLines = !rows.pPosition->m_listQuantities.empty();
    std::vector<CGridMerge> listMerges;
    // Every text block over the text area.
    for (int k = 1; k <= nBlocks; ++k)
        AddMerge(listMerges, nText, nFirst + k, nTextEnd, nFirst + k);
    if (bLines) {
        // The separator across the bill; the marker and the number over the
        // position's rows.
        AddMerge(listMerges, c.nMarker, nLast + 1, c.nAmount, nLast + 1);
        AddMerge(listMerges, c.nMarker, nFirst, c.nMarker, nLast);
        AddMerge(listMerges, c.nPosition, nFirst, c.nPosition, nLast);
        AddMerge(listMerges, nText, nFirst, nTextEnd, nFirst);
    } else {
        // Without quantity lines there is no separator merge across the bill; each of these
        // columns runs down through the separator row instead.
        for (int nColumn : {c.nMarker, c.nPosition, c.nQuantity, c.nUnit, c.nPrice, c.nAmount})
            AddMerge(listMerges, nColumn, nFirst, nColumn, nLast + 1);
    }
    if (nBlocks > 0) {
        if (bLines) {
            AddMerge(listMerges, c.nBlockNo, nFirst + nBlocks + 1, c.nBlockNo, nLast);
        } else {
            AddMerge(listMerges, nText, nFirst, nTextEnd, nFirst);
            // The text of the last block extends into the separator row. With the header in row 10
            // and 2 blocks this is rows 12-13, and AddMerge drops the one-row merge of row 12 made
            // in the loop above.
            AddMerge(listMerges, nText, nFirst + nBlocks, nTextEnd, nLast + 1);
            AddMerge(listMerges, c.nBlockNo, nFirst + nBlocks, c.nBlockNo, nLast + 1);
        }
    } else if (bLines) {
        AddMerge(listMerges, c.nBlockNo, nFirst, c.nBlockNo, nLast);
        AddMerge(listMerges, nText, nFirst, nTextEnd, nFirst);
    } else {
        // With neither blocks nor lines the position is just header and separator, so both merges
        // span these two rows.
        AddMerge(listMerges, c.nBlockNo, nFirst, c.nBlockNo, nLast + 1);
        AddMerge(listMerges, nText, nFirst, nTextEnd, nLast + 1);
    }
    return listMerges;
}

bool CBillRows::MergeAt(int nColumn, int nRow, CGridMerge& merge) const {
    if (nRow < 0 || nRow >= Rows())
        return false;
    const CRow& row = m_listRows[static_cast<size_t>(nRow)];
    // A chapter row lies outside every position's merges, so its title is spread over the text
    // area here. With fewer than two hierarchy columns there is nothing to merge.
    if (row.eKind == ERow::Chapter) {
        const int nText = m_columns.nFirstHierarchy;
        const int nTextEnd = nText + m_columns.nHierarchy - 1;
        if (nTextEnd <= nText || nColumn < nText || nColumn > nTextEnd)
            return false;
        merge = {nText, nRow, nTextEnd, nRow, true};
        return true;
    }
    // merge is written only on success; when the result is false, the caller's value is unchanged.
    for (const CGridMerge& found : MergesOf(m_listPositions[static_cast<size_t>(row.nPosition)]))
        if (found.Contains(nColumn, nRow)) {
            merge = found;
            return true;
        }
    return false;
}

// Merges over several rows that touch the rows nRow1 to nRow2, also those that begin above or end
// below. For a position in rows 10-16 with 3 lines, the range 14-20 finds the marker merge of rows
// 10-15, but not the separator merge, which is one row high.
std::vector<CGridMerge> CBillRows::RowSpanningMerges(int nRow1, int nRow2) const {
    std::vector<CGridMerge> listMerges;
    if (m_listPositions.empty() || nRow2 < nRow1)
        return listMerges;
    // The first position whose rows reach nRow1.
    auto it = std::partition_point(
        m_listPositions.begin(), m_listPositions.end(),
        [nRow1](const CPositionRows& rows) { return rows.nLastRow + 1 < nRow1; });
    for (; it != m_listPositions.end() && it->nFirstRow <= nRow2; ++it)
        for (const CGridMerge& merge : MergesOf(*it))
            if (merge.nTop != merge.nBottom && merge.nBottom >= nRow1 && merge.nTop <= nRow2)
                listMerges.push_back(merge);
    return listMerges;
}

} // namespace tessaro
