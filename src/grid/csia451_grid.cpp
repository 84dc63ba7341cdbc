#include "grid/csia451_grid.h"

#include "grid/cresourcetext.h"
#include "res/cresourceids.h"
#include "res/cresourcetable.h"
#include "sia451/cnumberformat.h"
#include "sia451/cpositionvalues.h"

#include <QApplication>
#include <QFontMetrics>
#include <QScreen>

#include <algorithm>
#include <climits>

namespace tessaro {

namespace {

constexpr int kMinimumColumnWidth = 10;
const QColor kGreyInput(200, 200, 200);
const QColor kWhite(255, 255, 255);

QString Q(std::string_view str) {
    return QString::fromUtf8(str.data(), static_cast<qsizetype>(str.size()));
}

// Shows the wait cursor for the lifetime of the object.
class CWaitCursorGuard {
public:
    CWaitCursorGuard() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~CWaitCursorGuard() { QApplication::restoreOverrideCursor(); }
};

} // namespace

CSIA451_Grid::CSIA451_Grid(CTessaroDoc& doc, QWidget* pParent)
    : CGridControl(pParent), m_doc(doc), m_store(doc.Store()) {
    connect(&m_doc, &CTessaroDoc::PricesChanged, this, &CSIA451_Grid::OnPricesChanged);
}

void CSIA451_Grid::OnGridSetup() {
    SetPrintOption(1, 1);
    SetPrintOption(3, 9);
    SetPrintOption(4, 10);
    SetPrintOption(5, 7);
    SetPrintOption(6, 10);
    AllowTextSpill(false);
    ShowCellTips(true);
    ShowScrollTips(true);
    AllowPopupMenu(true);
}

void CSIA451_Grid::OnColumnResizing(int /*nColumn*/, int* pWidth) {
    if (*pWidth < kMinimumColumnWidth)
        *pWidth = kMinimumColumnWidth;
}

int CSIA451_Grid::TextWidth(const QString& strText) const {
    return QFontMetrics(m_pFont).horizontalAdvance(strText);
}

int CSIA451_Grid::LineHeight() const {
    return QFontMetrics(m_pFont).height();
}

int CSIA451_Grid::ScreenDpi() const {
    const QScreen* pScreen = screen() ? screen() : QApplication::primaryScreen();
    return pScreen ? qRound(pScreen->logicalDotsPerInchY()) : 96;
}

int CSIA451_Grid::DefaultFontHeight() const {
    return MulDiv(11, ScreenDpi(), 72);
}

void CSIA451_Grid::LayoutColumns() {
    const CSiaCatalogues& catalogues = m_store.m_catalogues;
    const int nHierarchy = catalogues.m_nHierarchyColumns;

    m_nColMarker = 0;
    m_nColPosition = 1;
    m_nColBlockNo = 2;
    m_nColFirstHierarchy = 3;
    m_nColQuantity = nHierarchy + 3;
    m_nColUnit = nHierarchy + 4;
    m_nColPrice = nHierarchy + 5;
    m_nColAmount = nHierarchy + 6;

    SetPainting(false);
    MoveToRow(0);
    m_listChapterRows.clear();
    for (int nRow = RowCount() - 1; nRow >= 0; --nRow)
        RemoveRow(nRow);
    for (int nColumn = ColumnCount() - 1; nColumn >= 0; --nColumn)
        RemoveColumn(nColumn);
    SetPainting(true);

    LoadViewSettings();
    int nHeight = 0;
    if (m_nFontIndex == -1) {
        nHeight = DefaultFontHeight();
        m_nFontIndex = RegisterFont("Arial", nHeight, 400);
    } else {
        nHeight = FontDescriptionAt(m_nFontIndex).nHeight;
    }
    m_nRowHeight = nHeight + 2;
    SetDefaultFont(m_nFontIndex);
    m_pFont = FontAt(m_nFontIndex);
    m_bHasDefaultFont = true;

    SetColumnCount(nHierarchy + 7, true);
    // Rows are selected with the mouse or Shift for copying them.
    SetMultipleSelection(true);
    AllowMerging(true);
    SetDefaultRowHeight(m_nRowHeight);
    SetHeadingRowCount(2);
    SetHeadingHeight(2 * m_nRowHeight);
    SetHeadingRowHeight(-1, m_nRowHeight);
    SetHeadingRowHeight(-2, m_nRowHeight);
    SetHeadingColumnCount(3);
    SetHeadingWidth(0);

    // Headings of row -2.
    auto heading = [this](int nColumn, const QString& strText, int nAlignment) {
        GridCell cell;
        ReadCell(nColumn, -2, cell);
        cell.strText = strText;
        cell.nAlignment = nAlignment;
        WriteCell(nColumn, -2, cell);
    };
    heading(m_nColMarker, QString(), kAlignRight);
    heading(m_nColPosition, ResourceText(kIdHeadingPosition), kAlignRight);
    heading(m_nColBlockNo, "V", kAlignRight);
    if (nHierarchy > 0) {
        heading(m_nColFirstHierarchy, ResourceText(kIdHeadingDesignation), kAlignLeft);
        Merge(m_nColFirstHierarchy, -2, m_nColFirstHierarchy + nHierarchy - 1, -2);
    }
    heading(m_nColQuantity, ResourceText(kIdHeadingQuantity), kAlignRight);
    heading(m_nColUnit, ResourceText(kIdHeadingUnit), kAlignLeft);
    heading(m_nColPrice, ResourceText(kIdHeadingPrice), kAlignRight);
    heading(m_nColAmount, ResourceText(kIdHeadingAmount), kAlignRight);

    // Hierarchy labels of row -1.
    auto label = [this](int nOffset, const QString& strText) {
        if (nOffset == -1)
            return;
        GridCell cell;
        ReadCell(m_nColFirstHierarchy + nOffset, -1, cell);
        cell.strText = strText;
        cell.nAlignment = kAlignLeft;
        WriteCell(m_nColFirstHierarchy + nOffset, -1, cell);
    };
    label(catalogues.m_nColChapter, Q(catalogues.m_strCatalogueLabel));
    label(catalogues.m_nColOgl, ResourceText(kIdHierarchyOgl));
    label(catalogues.m_nColPsl, ResourceText(kIdHierarchyPsl));
    label(catalogues.m_nColVarg, ResourceText(kIdHierarchyVarg));
    label(catalogues.m_nColVar, ResourceText(kIdHierarchyVar));
    if (catalogues.m_bShowLnr)
        label(catalogues.m_nColLnr, ResourceText(kIdHierarchyLnr));
    label(catalogues.m_nColEkg, ResourceText(kIdHierarchyEkg));
    label(catalogues.m_nColEt, ResourceText(kIdHierarchyEt));

    // Widths, measured in the grid font.
    const int nPadding = TextWidth("xx");
    SetColumnWidth(m_nColMarker, nPadding + TextWidth("R"));
    SetColumnWidth(m_nColPosition, nPadding + TextWidth("x999 999.999x"));
    SetColumnWidth(m_nColBlockNo, nPadding + TextWidth("99"));
    SetColumnWidth(m_nColQuantity, nPadding + TextWidth("x999'999.999x"));
    m_nUnitColumnWidth = nPadding + TextWidth(ResourceText(kIdHeadingUnit));
    SetColumnWidth(m_nColPrice, nPadding + TextWidth("9'999'999.99"));
    SetColumnWidth(m_nColAmount, nPadding + TextWidth("9'999'999.99"));
    ApplyTextAreaWidths(false);

    // Column defaults.
    auto columnDefault = [this](int nColumn, int nAlignment, int nValueType, int nTextStyle) {
        GridCell cell;
        ReadColumnDefault(nColumn, cell);
        cell.nAlignment = nAlignment;
        if (nValueType != -1)
            cell.nValueType = nValueType;
        if (nTextStyle != -1)
            cell.nTextStyle = nTextStyle;
        WriteColumnDefault(nColumn, cell);
    };
    columnDefault(m_nColMarker, kAlignRight, -1, -1);
    columnDefault(m_nColPosition, kAlignRight, -1, -1);
    columnDefault(m_nColBlockNo, kAlignRight, -1, -1);
    if (nHierarchy > 0)
        columnDefault(m_nColFirstHierarchy, kAlignLeft, -1, -1);
    columnDefault(m_nColQuantity, kAlignRight, kValueNumber, -1);
    columnDefault(m_nColUnit, kAlignLeft, -1, -1);
    columnDefault(m_nColPrice, kAlignRight, kValueNumber, kTextOneLine);
    columnDefault(m_nColAmount, kAlignRight, kValueNumber, -1);

    SetWideTextArea(m_b60CharText != 0);
    ApplyUnitColumnWidth();
}

void CSIA451_Grid::SetWideTextArea(bool bWide) {
    if (!m_bHasDefaultFont)
        return;
    ApplyTextAreaWidths(bWide);
    m_b60CharText = bWide ? 1 : 0;
}

void CSIA451_Grid::ApplyTextAreaWidths(bool bWide) {
    int nWidthA = TextWidth(QString(29, 'X'));
    if (bWide)
        nWidthA *= 2;
    int nWidthB = TextWidth(":XXXXXXXX");
    const int nHierarchy = m_store.m_catalogues.m_nHierarchyColumns;
    if (nHierarchy > 0) {
        if (nHierarchy * nWidthB < nWidthA)
            nWidthB = nWidthA / nHierarchy;
        for (int i = 0; i < nHierarchy; ++i)
            SetColumnWidth(m_nColFirstHierarchy + i, nWidthB);
    }
}

void CSIA451_Grid::ApplyUnitColumnWidth() {
    SetColumnWidth(m_nColUnit, m_bShowUnitColumn ? m_nUnitColumnWidth : 0);
    RepaintAll();
}

void CSIA451_Grid::RebuildGrid() {
    CWaitCursorGuard wait;
    LayoutColumns();
    SetPainting(false);
    // Every listed position is in the map once; counted there, without a
    // look-up per key.
    size_t nRows = 0;
    for (const auto& [strKey, pPosition] : m_store.m_mapPositions)
        if (pPosition)
            nRows += pPosition->m_listTextBlocks.size() + pPosition->m_listQuantities.size() + 2;
    ReserveRows(static_cast<int>(std::min<size_t>(nRows, INT_MAX)));
    const size_t nPositions = m_store.m_listPositionKeys.size();
    const CSiaCatalogues::CStringMap& mapChapters = m_store.m_catalogues.m_mapChapterTexts;
    std::string strChapter;
    for (size_t i = 0; i < nPositions; ++i) {
        ReportProgress(i, nPositions);
        CSiaPosition* pPosition = m_store.FindPosition(m_store.m_listPositionKeys[i]);
        if (!pPosition)
            continue;
        // A chapter whose title the tender gives starts with a heading row.
        const std::string strThis = pPosition->m_strKey.substr(0, 3);
        if (strThis != strChapter) {
            strChapter = strThis;
            auto it = mapChapters.find(strChapter);
            if (it != mapChapters.end() && !it->second.empty())
                m_listChapterRows.push_back(AddRow());
        }
        AllocateRows(*pPosition);
        FillPositionRows(*pPosition);
    }
    FillChapterRows();
    SetPainting(true);
}

void CSIA451_Grid::FillChapterRows() {
    const CSiaCatalogues& catalogues = m_store.m_catalogues;
    const int nText = m_nColFirstHierarchy;
    const int nHierarchy = catalogues.m_nHierarchyColumns;
    const CGridFont font = FontDescriptionAt(m_nFontIndex);
    const int nBold = RegisterFont(font.strFace, font.nHeight, 700);
    for (int nRow : m_listChapterRows) {
        // The chapter number is the first three digits of the next row's key.
        const std::string strKey = GetText(m_nColPosition, nRow + 1).toStdString();
        const std::string strChapter = strKey.substr(0, 3);
        auto it = catalogues.m_mapChapterTexts.find(strChapter);
        const QString strTitle =
            it == catalogues.m_mapChapterTexts.end() ? QString() : Q(it->second);
        // Hidden with the hierarchy, as the headings without quantities are.
        SetRowHeight(nRow, m_bShowHierarchy ? m_nRowHeight : 0);
        for (int nColumn : {m_nColPosition, nText}) {
            GridCell cell;
            ReadCell(nColumn, nRow, cell);
            cell.strText = nColumn == m_nColPosition ? Q(strChapter) : strTitle;
            cell.nFont = nBold;
            WriteCell(nColumn, nRow, cell);
        }
        Merge(nText, nRow, nText + nHierarchy - 1, nRow);
    }
}

void CSIA451_Grid::RefreshRows() {
    CWaitCursorGuard wait;
    // Rows appear and vanish and change their heights: the cursor stays with
    // its position and line, and in view.
    const CPlace place = CurrentPlace();
    SetPainting(false);
    const size_t nPositions = m_store.m_listPositionKeys.size();
    for (size_t i = 0; i < nPositions; ++i) {
        ReportProgress(i, nPositions);
        if (CSiaPosition* pPosition = m_store.FindPosition(m_store.m_listPositionKeys[i]))
            FillPositionRows(*pPosition);
    }
    FillChapterRows();
    SetPainting(true);
    RestorePlace(place);
}

void CSIA451_Grid::ReportProgress(size_t nDone, size_t nTotal) const {
    // A block of positions takes a few milliseconds to fill.
    constexpr size_t kBlock = 512;
    if (m_fnProgress && nDone % kBlock == 0)
        m_fnProgress(static_cast<long long>(nDone), static_cast<long long>(nTotal));
}

void CSIA451_Grid::AllocateRows(CSiaPosition& position) {
    position.m_nFirstRow = RowCount();
    for (size_t i = 0; i <= position.m_listTextBlocks.size(); ++i)
        AddRow();
    position.m_nFirstQuantityRow = -1;
    if (!position.m_listQuantities.empty()) {
        position.m_nFirstQuantityRow = RowCount();
        for (size_t i = 0; i < position.m_listQuantities.size(); ++i)
            AddRow();
    }
    position.m_nLastRow = RowCount() - 1;
    AddRow(); // the separator row
}

void CSIA451_Grid::Merge(int nColumn1, int nRow1, int nColumn2, int nRow2) {
    // A layout without hierarchy columns has no text area to merge.
    if (nColumn2 < nColumn1 || nRow2 < nRow1)
        return;
    if (nColumn1 == nColumn2 && nRow1 == nRow2)
        return;
    MergeCells(nColumn1, nRow1, nColumn2, nRow2);
}

void CSIA451_Grid::FillPositionRows(CSiaPosition& position) {
    const CSiaCatalogues& catalogues = m_store.m_catalogues;
    const int nFirst = position.m_nFirstRow;
    const int nLast = position.m_nLastRow;
    const int nRowHeight = m_nRowHeight;
    const int nText = m_nColFirstHierarchy;
    const int nHierarchy = catalogues.m_nHierarchyColumns;
    const int nBlocks = static_cast<int>(position.m_listTextBlocks.size());
    const int nLines = static_cast<int>(position.m_listQuantities.size());
    const QColor crInput = m_bGreyInputColumn ? kGreyInput : kWhite;

    // Lines shown as one row must look alike, also in whether they count.
    const bool bSplit = m_bShowQuantityLines || !HasUniformPrice(position) ||
                        !HasUniformKind(position) ||
                        !HasUniformCounting(position, m_store.m_catalogues);

    if (m_bShowQuantityLines) {
        SetHeadingRowHeight(-1, nRowHeight);
        SetHeadingHeight(2 * nRowHeight);
    } else {
        SetHeadingRowHeight(-1, 0);
        SetHeadingHeight(nRowHeight);
    }

    if (m_bShowHierarchy) {
        SetRowHeight(nLast + 1, nRowHeight);
    } else if (nLines == 0) {
        // A heading position without quantities is hidden with the hierarchy.
        SetRowHeight(nFirst, 0);
        for (int k = 1; k <= nBlocks; ++k)
            SetRowHeight(nFirst + k, 0);
        SetRowHeight(nLast + 1, 0);
        return;
    }

    // Header row.
    PutTextStyle(nText, nFirst, kTextWordWrap);
    const bool bWide = m_b60CharText != 0;
    int nDisplayLines = DisplayLineCount(position, m_nTextArt, bWide);
    QString strText = Q(DisplayText(position, m_nTextArt, bWide));
    // The full text describes the work; the title above it names it, as the
    // short views and the totals do.
    if (m_nTextArt == 1 && nDisplayLines > 0 && !position.m_strTitle.empty()) {
        strText = Q(position.m_strTitle) + '\n' + strText;
        ++nDisplayLines;
    }
    const int nLineHeight = LineHeight();
    SetRowHeight(nFirst,
                 nDisplayLines > 1 ? nDisplayLines * nLineHeight + nLineHeight / 2 : nRowHeight);
    PutText(-3, nFirst,
            bSplit || nLines == 0 ? QString()
                                  : QString(QChar(position.m_listQuantities[0]->m_chKind)));
    PutText(m_nColMarker, nFirst, Q(position.m_strMarker));
    PutText(m_nColPosition, nFirst, Q(position.m_strKey));
    PutText(nText, nFirst, strText);
    PutBackColour(m_nColPrice, nFirst, crInput);
    if (bSplit) {
        PutQuantityCell(nFirst, 0);
        PutText(m_nColUnit, nFirst, QString());
        PutText(m_nColPrice, nFirst, QString());
        PutTextStyle(m_nColPrice, nFirst, kTextOneLine); // the lines below carry the marks
        PutAmountCell(nFirst, 0, true);
    } else {
        if (nDisplayLines > 1) {
            PutAlignment(m_nColQuantity, nFirst, kAlignRight | kAlignBottom);
            PutAlignment(m_nColPrice, nFirst, kAlignRight | kAlignBottom);
            PutAlignment(m_nColAmount, nFirst, kAlignRight | kAlignBottom);
            PutAlignment(m_nColUnit, nFirst, kAlignLeft | kAlignBottom);
        }
        PutQuantityCell(nFirst, TotalQuantity(position));
        PutText(m_nColUnit, nFirst, Q(position.m_strUnit));
        // A heading position has no lines and no price.
        PutPriceCell(nFirst, nLines > 0 ? PriceOf(*position.m_listQuantities.front())
                                        : std::optional<long long>());
        PutAmountCell(nFirst, TotalAmountCents(position),
                      nLines == 0 || LineCounts(*position.m_listQuantities.front(), catalogues));
    }

    // Text block rows.
    for (int k = 1; k <= nBlocks; ++k) {
        const CSiaTextBlock& block = *position.m_listTextBlocks[static_cast<size_t>(k - 1)];
        const int nRow = nFirst + k;
        if (m_nTextArt == 3) {
            SetRowHeight(nRow, 0);
        } else if (block.m_nLines <= 1) {
            SetRowHeight(nRow, nRowHeight);
        } else {
            SetRowHeight(nRow, block.m_nLines * nLineHeight + nLineHeight / 2);
            PutTextStyle(nText, nRow, kTextWordWrap);
        }
        PutText(m_nColBlockNo, nRow, QString::asprintf("%02d", block.m_nNumber));
        PutText(nText, nRow, Q(block.m_strText));
        Merge(nText, nRow, nText + nHierarchy - 1, nRow);
        PutBackColour(m_nColPrice, nRow, crInput);
    }

    // Quantity rows.
    for (int j = 0; j < nLines; ++j) {
        const CSiaQuantityLine& line = *position.m_listQuantities[static_cast<size_t>(j)];
        const int nRow = position.m_nFirstQuantityRow + j;
        PutText(-2, nRow, QString::asprintf("%05d", line.m_nPriceOffset));
        if (bSplit) {
            PutText(-3, nRow, QString(QChar(line.m_chKind)));
            SetRowHeight(nRow, nRowHeight);
            const std::pair<int, std::string_view> arrLevels[] = {
                {catalogues.m_nColChapter, line.m_strChapter},
                {catalogues.m_nColOgl, line.m_strOgl},
                {catalogues.m_nColPsl, line.m_strPsl},
                {catalogues.m_nColVarg, line.m_strVarg},
                {catalogues.m_nColVar, line.m_strVar},
                {catalogues.m_nColLnr, line.m_strLnr},
                {catalogues.m_nColEkg, line.m_strEkg},
                {catalogues.m_nColEt, line.m_strEt}};
            for (const auto& [nOffset, strCode] : arrLevels)
                if (nOffset != -1 && !strCode.empty())
                    PutText(nText + nOffset, nRow, ":" + Q(strCode));
            PutQuantityCell(nRow, line.m_nQuantity);
            PutText(m_nColUnit, nRow, Q(position.m_strUnit));
            PutPriceCell(nRow, PriceOf(line));
            PutAmountCell(nRow, LineAmountCents(line), LineCounts(line, catalogues));
        } else {
            PutText(-3, nRow, QString());
            SetRowHeight(nRow, 0);
        }
        PutBackColour(m_nColPrice, nRow, crInput);
    }

    // Merges.
    if (nLines > 0) {
        Merge(m_nColMarker, nLast + 1, m_nColAmount, nLast + 1);
        Merge(m_nColMarker, nFirst, m_nColMarker, nLast);
        Merge(m_nColPosition, nFirst, m_nColPosition, nLast);
        Merge(nText, nFirst, nText + nHierarchy - 1, nFirst);
    } else {
        for (int nColumn :
             {m_nColMarker, m_nColPosition, m_nColQuantity, m_nColUnit, m_nColPrice, m_nColAmount})
            Merge(nColumn, nFirst, nColumn, nLast + 1);
    }
    if (nBlocks > 0) {
        if (nLines > 0) {
            Merge(m_nColBlockNo, nFirst + nBlocks + 1, m_nColBlockNo, nLast);
        } else {
            Merge(nText, nFirst, nText + nHierarchy - 1, nFirst);
            Merge(nText, nFirst + nBlocks, nText + nHierarchy - 1, nLast + 1);
            Merge(m_nColBlockNo, nFirst + nBlocks, m_nColBlockNo, nLast + 1);
        }
    } else if (nLines > 0) {
        Merge(m_nColBlockNo, nFirst, m_nColBlockNo, nLast);
        Merge(nText, nFirst, nText + nHierarchy - 1, nFirst);
    } else {
        Merge(m_nColBlockNo, nFirst, m_nColBlockNo, nLast + 1);
        Merge(nText, nFirst, nText + nHierarchy - 1, nLast + 1);
    }
}

void CSIA451_Grid::PutQuantityCell(int nRow, long long nThousandths) {
    PutText(m_nColQuantity, nRow,
            Q(QuantityCellText(nThousandths, GetText(-3, nRow).toStdString())));
}

void CSIA451_Grid::PutPriceCell(int nRow, std::optional<long long> nCents) {
    // The price cell otherwise leaves a zero empty, as the other number
    // cells do.
    PutText(m_nColPrice, nRow,
            !nCents ? QString() : Q(*nCents == 0 ? FormatCents(0) : PriceCellText(*nCents)));
    // A row of quantity lines without a price is marked on screen.
    PutTextStyle(m_nColPrice, nRow,
                 !nCents && !GetText(-3, nRow).isEmpty() ? kTextUnpriced : kTextOneLine);
}

bool CSIA451_Grid::IsUnpricedRow(int nRow) const {
    if (nRow < 0 || nRow >= RowCount() || GetRowHeight(nRow) <= 0 || !IsEditableRow(nRow))
        return false;
    GridCell cell;
    ReadCell(m_nColPrice, nRow, cell);
    return cell.nTextStyle == kTextUnpriced;
}

int CSIA451_Grid::FindUnpricedRow(int nFrom, bool bForward) const {
    const int nRows = RowCount();
    if (nRows == 0)
        return -1;
    // From the row after (or before) nFrom round to nFrom itself.
    for (int i = 1; i <= nRows; ++i) {
        const int nRow = ((nFrom + (bForward ? i : -i)) % nRows + nRows) % nRows;
        if (IsUnpricedRow(nRow))
            return nRow;
    }
    return -1;
}

void CSIA451_Grid::PutAmountCell(int nRow, long long nCents, bool bCounts) {
    PutText(m_nColAmount, nRow,
            Q(FormatAmountCell(nCents, GetText(-3, nRow).toStdString(), !bCounts)));
}

double CSIA451_Grid::ReadNumberCell(int nColumn, int nRow) const {
    return ReadNumberCellText(GetText(nColumn, nRow).toStdString(), nColumn == m_nColQuantity,
                              GetText(-3, nRow).toStdString());
}

} // namespace tessaro
