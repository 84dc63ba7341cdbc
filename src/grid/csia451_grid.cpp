/*
 * Sets up the columns, headings, fonts and widths of the bill's grid and connects it to a row
 * source that supplies the cells. A rebuild lays out the columns first, because the row source is
 * then built from the column numbers, row height and fonts found there. A refresh keeps the
 * columns and only lays the rows out again with the current view flags. After either, the grid is
 * told that its row source has changed. The rest finds rows without a price and reads numbers back
 * from cell texts.
 */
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

// The length is passed along, so the view need not end in a null character.
QString Q(std::string_view str) {
    return QString::fromUtf8(str.data(), static_cast<qsizetype>(str.size()));
}

// Shows the wait cursor for the lifetime of the object.
class CWaitCursorGuard {
public:
    // Qt keeps override cursors on a stack, so each set needs its own restore; the destructor also
    // does this when a progress callback throws.
    CWaitCursorGuard() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~CWaitCursorGuard() { QApplication::restoreOverrideCursor(); }
};

} // namespace

CSIA451_Grid::CSIA451_Grid(CTessaroDoc& doc, QWidget* pParent)
    : CGridControl(pParent), m_doc(doc), m_store(doc.Store()), m_rows(doc.Store()) {
    SetRowSource(&m_rows);
    connect(&m_doc, &CTessaroDoc::PricesChanged, this, &CSIA451_Grid::OnPricesChanged);
}

void CSIA451_Grid::OnGridSetup() {
    // In CGridPrinter's numbering this repeats the headings on each page and sets margins of 9 mm
    // left, 10 top, 7 right and 10 bottom.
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

// The width is corrected in place through the pointer: 4 becomes 10, while 10 and more stay as
// they are.
void CSIA451_Grid::OnColumnResizing(int /*nColumn*/, int* pWidth) {
    if (*pWidth < kMinimumColumnWidth)
        *pWidth = kMinimumColumnWidth;
}

// Needs m_pFont, which LayoutColumns sets before it measures any column.
int CSIA451_Grid::TextWidth(const QString& strText) const {
    return QFontMetrics(m_pFont).horizontalAdvance(strText);
}

int CSIA451_Grid::LineHeight() const {
    return QFontMetrics(m_pFont).height();
}

// Falls back from the widget's own screen to the primary one, and to 96 when there is no screen at
// all.
int CSIA451_Grid::ScreenDpi() const {
    const QScreen* pScreen = screen() ? screen() : QApplication::primaryScreen();
    return pScreen ? qRound(pScreen->logicalDotsPerInchY()) : 96;
}

// Converts 11 points to pixels, 72 points to the inch: at 96 dpi, 11 * 96 / 72 is about 14.7.
int CSIA451_Grid::DefaultFontHeight() const {
    return MulDiv(11, ScreenDpi(), 72);
}

// Rebuilds the columns from nothing. The column numbers follow from the count of hierarchy
// columns: with 8 of them, quantity is 11, unit 12, price 13 and amount 14, which makes 15 columns
// in all. Ends with painting switched on, so a caller that wants it off must switch it off again.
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

    // The rows go first, so that the row source holds none laid out for the old column numbers
    // while the columns are removed.
    ForgetRows();
    SetPainting(false);
    // Counting down keeps the numbers of the columns still to be removed valid.
    for (int nColumn = ColumnCount() - 1; nColumn >= 0; --nColumn)
        RemoveColumn(nColumn);
    SetPainting(true);

    LoadViewSettings();
    int nHeight = 0;
    // An index of -1 after loading the settings means no font is chosen yet, so the default is
    // registered; otherwise the height comes from the chosen font.
    if (m_nFontIndex == -1) {
        nHeight = DefaultFontHeight();
        m_nFontIndex = RegisterFont("Arial", nHeight, 400);
    } else {
        nHeight = FontDescriptionAt(m_nFontIndex).nHeight;
    }
    // Two pixels more than the font: height 15 gives rows of 17 and a heading of 34 for its two
    // rows.
    m_nRowHeight = nHeight + 2;
    SetDefaultFont(m_nFontIndex);
    m_pFont = FontAt(m_nFontIndex);
    m_bHasDefaultFont = true;
    const CGridFont font = FontDescriptionAt(m_nFontIndex);
    m_nBoldFont = RegisterFont(font.strFace, font.nHeight, 700);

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
    // The three heading columns take no width but still hold hidden values of each row;
    // ReadNumberCell reads column -3.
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
    // Without hierarchy columns m_nColFirstHierarchy and m_nColQuantity are both 3, so this text
    // would land in the quantity column.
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
    // Only remembered here; ApplyUnitColumnWidth sets it or 0, so the column can be hidden and
    // shown without measuring again.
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

    // Goes last because it needs the font and the column numbers; it replaces the narrow widths
    // set above when the wide text area is on.
    SetWideTextArea(m_b60CharText != 0);
    ApplyUnitColumnWidth();
}

// Does nothing before the first layout, when there is no font to measure with; the flag then stays
// unchanged too.
void CSIA451_Grid::SetWideTextArea(bool bWide) {
    if (!m_bHasDefaultFont)
        return;
    ApplyTextAreaWidths(bWide);
    m_b60CharText = bWide ? 1 : 0;
}

// Shares the text area out evenly, but no column gets narrower than its sample text. With 2
// columns, a sample of 70 and an area of 232, 2 * 70 is too little, so each gets 116; with 8
// columns, 560 is enough and each keeps 70.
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

// The source is emptied before the grid is notified, so the grid finds no rows when it looks
// again.
void CSIA451_Grid::ForgetRows() {
    m_rows.Clear();
    RowSourceChanged();
}

void CSIA451_Grid::Merge(int nColumn1, int nRow1, int nColumn2, int nRow2) {
    // A layout without hierarchy columns has no text area to merge.
    if (nColumn2 < nColumn1 || nRow2 < nRow1)
        return;
    // A single cell needs no merge, as happens with just one hierarchy column.
    if (nColumn1 == nColumn2 && nRow1 == nRow2)
        return;
    MergeCells(nColumn1, nRow1, nColumn2, nRow2);
}

CBillColumns CSIA451_Grid::BillColumns() const {
    CBillColumns columns;
    columns.nMarker = m_nColMarker;
    columns.nPosition = m_nColPosition;
    columns.nBlockNo = m_nColBlockNo;
    columns.nFirstHierarchy = m_nColFirstHierarchy;
    columns.nHierarchy = m_store.m_catalogues.m_nHierarchyColumns;
    columns.nQuantity = m_nColQuantity;
    columns.nUnit = m_nColUnit;
    columns.nPrice = m_nColPrice;
    columns.nAmount = m_nColAmount;
    return columns;
}

// A copy of the view flags and measures at this moment; a later change of a flag reaches the rows
// only through another Build or Relayout.
CBillLook CSIA451_Grid::BillLook() const {
    CBillLook look;
    look.nRowHeight = m_nRowHeight;
    look.nLineHeight = LineHeight();
    look.nTextArt = m_nTextArt;
    look.bShowQuantityLines = m_bShowQuantityLines != 0;
    look.bShowHierarchy = m_bShowHierarchy != 0;
    look.bWideText = m_b60CharText != 0;
    look.crInput = m_bGreyInputColumn ? kGreyInput : kWhite;
    look.nBoldFont = m_nBoldFont;
    return look;
}

// Row -1 is hidden by height 0, and the heading shrinks with it: at row height 17 from 34 to 17.
void CSIA451_Grid::ApplyHeadingRows() {
    // The labels of the hierarchy codes head the quantity lines' rows.
    if (m_bShowQuantityLines) {
        SetHeadingRowHeight(-1, m_nRowHeight);
        SetHeadingHeight(2 * m_nRowHeight);
    } else {
        SetHeadingRowHeight(-1, 0);
        SetHeadingHeight(m_nRowHeight);
    }
}

void CSIA451_Grid::RebuildGrid() {
    CWaitCursorGuard wait;
    LayoutColumns();
    // LayoutColumns has switched painting on again, so it is switched off anew while the rows are
    // built.
    SetPainting(false);
    m_rows.Build(BillColumns(), BillLook(), [this](size_t nDone, size_t nTotal) {
        if (m_fnProgress)
            m_fnProgress(static_cast<long long>(nDone), static_cast<long long>(nTotal));
    });
    ApplyHeadingRows();
    RowSourceChanged();
    SetPainting(true);
}

void CSIA451_Grid::RefreshRows() {
    CWaitCursorGuard wait;
    // Rows appear and vanish and change their heights: the cursor stays with
    // its position and line, and in view.
    const CPlace place = CurrentPlace();
    SetPainting(false);
    if (m_fnProgress)
        m_fnProgress(0, static_cast<long long>(m_store.m_listPositionKeys.size()));
    m_rows.Relayout(BillLook());
    ApplyHeadingRows();
    RowSourceChanged();
    SetPainting(true);
    RestorePlace(place);
}

// The range is tested first, so the later calls see valid rows only. Hidden rows, rows that can't
// be edited and rows without quantity lines don't count; otherwise the row's first line decides.
bool CSIA451_Grid::IsUnpricedRow(int nRow) const {
    if (nRow < 0 || nRow >= RowCount() || GetRowHeight(nRow) <= 0 || !IsEditableRow(nRow))
        return false;
    const std::vector<CSiaQuantityLine*> listLines = m_rows.LinesOfRow(nRow);
    return !listLines.empty() && !listLines.front()->m_bPriced;
}

int CSIA451_Grid::FindUnpricedRow(int nFrom, bool bForward) const {
    const int nRows = RowCount();
    if (nRows == 0)
        return -1;
    // From the row after (or before) nFrom round to nFrom itself.
    for (int i = 1; i <= nRows; ++i) {
        // Adding nRows before the second remainder lifts negative values into range. With 5 rows,
        // forward from 4 gives 5 % 5 = 0, and backward from 0 gives -1 + 5 = 4.
        const int nRow = ((nFrom + (bForward ? i : -i)) % nRows + nRows) % nRows;
        if (IsUnpricedRow(nRow))
            return nRow;
    }
    return -1;
}

// The parser gets the displayed text, whether it is a quantity, and the row's hidden value from
// heading column -3.
double CSIA451_Grid::ReadNumberCell(int nColumn, int nRow) const {
    return ReadNumberCellText(GetText(nColumn, nRow).toStdString(), nColumn == m_nColQuantity,
                              GetText(-3, nRow).toStdString());
}

} // namespace tessaro
