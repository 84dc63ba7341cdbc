#include "exchange/cxlsxbook.h"

#include "res/cresourceids.h"
#include "res/cresourcetable.h"
#include "sia451/cnumberformat.h"
#include "totals/coffersum.h"
#include "totals/ctotals.h"

#include <xlsxwriter.h>

#include <algorithm>

namespace tessaro {

namespace {

// Excel's limit for the text of a cell and of a note.
constexpr size_t kMaxCellText = 32767;
// The height of a line of text in points, in the workbook's default font.
constexpr double kLineHeight = 15.0;
// A4, as the paper of the sheets.
constexpr uint8_t kPaperA4 = 9;
// The width of the long text column: its lines are joined to some 60
// characters.
constexpr double kLongTextWidth = 66.0;

// The text cut to what a cell holds, at a character boundary.
std::string CellText(std::string str) {
    if (str.size() <= kMaxCellText)
        return str;
    size_t nEnd = kMaxCellText;
    while (nEnd > 0 && (static_cast<unsigned char>(str[nEnd]) & 0xC0) == 0x80)
        --nEnd;
    str.resize(nEnd);
    return str;
}

// Characters, not bytes, for the column widths.
size_t DisplayLength(const std::string& str) {
    size_t nLength = 0;
    for (char ch : str)
        if ((static_cast<unsigned char>(ch) & 0xC0) != 0x80)
            ++nLength;
    return nLength;
}

// A title of two lines on one.
std::string OneLine(std::string str) {
    std::replace(str.begin(), str.end(), '\n', ' ');
    return str;
}

// A sheet name in a formula, quoted.
std::string SheetReference(const std::string& strName) {
    std::string strQuoted = "'";
    for (char ch : strName) {
        if (ch == '\'')
            strQuoted += '\'';
        strQuoted += ch;
    }
    return strQuoted + "'!";
}

// A text as a literal of a number format.
std::string FormatLiteral(const std::string& strText) {
    std::string strLiteral = "\"";
    for (char ch : strText)
        if (ch != '"')
            strLiteral += ch;
    return strLiteral + "\"";
}

double Money(long long nCents) {
    return static_cast<double>(nCents) / 100.0;
}

// The first error of the library's calls on a workbook.
struct CLxwResult {
    lxw_error eFirst = LXW_NO_ERROR;
    void Keep(lxw_error eError) {
        if (eFirst == LXW_NO_ERROR)
            eFirst = eError;
    }
    bool Ok() const { return eFirst == LXW_NO_ERROR; }
};

// Writes one workbook; every call of the library is checked, and the first
// that fails spoils it, so that no part of a bill passes for the whole.
class CXlsxBook {
public:
    CXlsxBook(const CSiaStore& store, const CExportOptions& options, lxw_workbook* pBook)
        : m_store(store), m_options(options), m_pBook(pBook) {}

    bool AddFormats();
    void WriteBill(lxw_worksheet* pSheet, const std::vector<CBillColumn>& listColumns,
                   const std::vector<CBillRow>& listRows);
    void WriteTotals(lxw_worksheet* pSheet, const std::string& strBillSheet,
                     const std::vector<CBillColumn>& listColumns, size_t nRows);

    CLxwResult m_result;

private:
    void WriteProjectHeader(lxw_worksheet* pSheet);
    static void Protect(lxw_worksheet* pSheet);
    void SetUpPages(lxw_worksheet* pSheet, bool bLandscape);
    static size_t HeaderLabelWidth();
    static std::string HeaderText(const std::string& strText);
    void WriteBillRow(lxw_worksheet* pSheet, lxw_row_t nRow, const CBillRow& row,
                      const std::vector<CBillColumn>& listColumns, std::vector<size_t>& listWidths);
    void WriteBillSums(lxw_worksheet* pSheet, lxw_row_t nRow, size_t nRows,
                       const std::vector<CBillColumn>& listColumns);
    lxw_row_t WriteTotalsChapters(lxw_worksheet* pSheet, const std::string& strBillSheet,
                                  const std::vector<CBillColumn>& listColumns, size_t nRows);
    void WriteOfferSteps(lxw_worksheet* pSheet, lxw_row_t nTotalRow);
    // The bill's column of that kind, as placed; -1 when there is none.
    static int ColumnOf(const std::vector<CBillColumn>& listColumns, EBillColumn eColumn);
    // "$C$6:$C$40": the column's cells of the bill's rows (one at least).
    static std::string DataRange(int nColumn, size_t nRows);

    const CSiaStore& m_store;
    const CExportOptions& m_options;
    lxw_workbook* m_pBook;
    lxw_format* m_pBold = nullptr;
    lxw_format* m_pHeading = nullptr;
    lxw_format* m_pQuantity = nullptr;
    lxw_format* m_pMoney = nullptr;
    lxw_format* m_pPriceInput = nullptr; // the one column the user types into
    lxw_format* m_pMoneyBold = nullptr;
    lxw_format* m_pTop = nullptr; // on a row of two lines, at the first
    lxw_format* m_pMoneyTop = nullptr;
    lxw_format* m_pWrap = nullptr;
    lxw_format* m_pUnit = nullptr;    // set off from the quantity on its left
    lxw_format* m_pPercent = nullptr; // a condition's percentage: "2.50 %"
    // A line that does not count: its amount in brackets and grey, and the
    // column that says so ("ja" / "nein" for 1 / 0).
    lxw_format* m_pMoneyNotCounted = nullptr;
    lxw_format* m_pCounted = nullptr;
    lxw_format* m_pNotCounted = nullptr;
};

bool CXlsxBook::AddFormats() {
    for (lxw_format** ppFormat : {&m_pBold, &m_pHeading, &m_pQuantity, &m_pMoney, &m_pPriceInput,
                                  &m_pMoneyBold, &m_pWrap, &m_pUnit, &m_pPercent, &m_pTop,
                                  &m_pMoneyTop, &m_pMoneyNotCounted, &m_pCounted, &m_pNotCounted}) {
        *ppFormat = workbook_add_format(m_pBook);
        if (!*ppFormat)
            return false;
    }
    format_set_bold(m_pBold);
    format_set_bold(m_pHeading);
    format_set_bottom(m_pHeading, LXW_BORDER_THIN);
    // "#,##0.00" is Excel's number format with the grouping of the reader's
    // locale: a Swiss Excel shows 1'234.50. A literal apostrophe in the
    // format would stand at a fixed place instead of grouping thousands.
    format_set_num_format(m_pQuantity, "#,##0.000");
    format_set_num_format(m_pMoney, "#,##0.00");
    format_set_num_format(m_pPriceInput, "#,##0.00");
    format_set_unlocked(m_pPriceInput);
    format_set_num_format(m_pMoneyBold, "#,##0.00");
    format_set_bold(m_pMoneyBold);
    format_set_text_wrap(m_pWrap);
    format_set_align(m_pWrap, LXW_ALIGN_VERTICAL_TOP);
    format_set_indent(m_pUnit, 1);
    format_set_num_format(m_pPercent, "0.00\" %\"");
    format_set_align(m_pTop, LXW_ALIGN_VERTICAL_TOP);
    format_set_num_format(m_pMoneyTop, "#,##0.00");
    format_set_align(m_pMoneyTop, LXW_ALIGN_VERTICAL_TOP);
    // As the grid shows the amount of a line that does not count.
    format_set_num_format(m_pMoneyNotCounted, "(#,##0.00);(-#,##0.00);(0.00)");
    format_set_font_color(m_pMoneyNotCounted, LXW_COLOR_GRAY);
    const std::string strYes = FormatLiteral(CResourceTable::Text(kIdSheetCountsYes));
    const std::string strNo = FormatLiteral(CResourceTable::Text(kIdSheetCountsNo));
    const std::string strCounts = strYes + ";" + strYes + ";" + strNo;
    for (lxw_format* pFormat : {m_pCounted, m_pNotCounted}) {
        format_set_num_format(pFormat, strCounts.c_str());
        format_set_align(pFormat, LXW_ALIGN_CENTER);
    }
    format_set_font_color(m_pNotCounted, LXW_COLOR_GRAY);
    return true;
}

int CXlsxBook::ColumnOf(const std::vector<CBillColumn>& listColumns, EBillColumn eColumn) {
    for (size_t i = 0; i < listColumns.size(); ++i)
        if (listColumns[i].eColumn == eColumn)
            return static_cast<int>(i);
    return -1;
}

std::string CXlsxBook::DataRange(int nColumn, size_t nRows) {
    const std::string strColumn = "$" + XlsxColumnName(nColumn) + "$";
    return strColumn + std::to_string(kXlsxFirstDataRow + 1) + ":" + strColumn +
           std::to_string(kXlsxFirstDataRow + std::max<size_t>(nRows, 1));
}

void CXlsxBook::WriteProjectHeader(lxw_worksheet* pSheet) {
    const std::pair<int, const std::string*> arrHeader[] = {
        {kIdLabelProjectId, &m_store.m_strProjectId},
        {kIdLabelProjectName, &m_store.m_strProjectName},
        {kIdLabelDocumentId, &m_store.m_strDocumentId}};
    lxw_row_t nRow = 0;
    for (const auto& [nId, pValue] : arrHeader) {
        m_result.Keep(
            worksheet_write_string(pSheet, nRow, 0, CResourceTable::Text(nId).c_str(), m_pBold));
        m_result.Keep(worksheet_write_string(pSheet, nRow, 1, CellText(*pValue).c_str(), nullptr));
        ++nRow;
    }
}

void CXlsxBook::WriteBillRow(lxw_worksheet* pSheet, lxw_row_t nRow, const CBillRow& row,
                             const std::vector<CBillColumn>& listColumns,
                             std::vector<size_t>& listWidths) {
    const CSiaQuantityLine* pLine = row.pLine;
    const std::string strRow = std::to_string(nRow + 1);
    const std::string strQuantity =
        XlsxColumnName(ColumnOf(listColumns, EBillColumn::Quantity)) + strRow;
    const std::string strPrice = XlsxColumnName(ColumnOf(listColumns, EBillColumn::Price)) + strRow;
    for (size_t i = 0; i < listColumns.size(); ++i) {
        const lxw_col_t nCol = static_cast<lxw_col_t>(i);
        const EBillColumn eColumn = listColumns[i].eColumn;
        switch (eColumn) {
        case EBillColumn::Quantity:
            if (pLine)
                m_result.Keep(worksheet_write_number(
                    pSheet, nRow, nCol, static_cast<double>(pLine->m_nQuantity) / 1000.0,
                    m_pQuantity));
            break;
        case EBillColumn::Price:
            // An unpriced line has an empty price cell, not 0.
            if (pLine && pLine->m_bPriced)
                m_result.Keep(worksheet_write_number(
                    pSheet, nRow, nCol, static_cast<double>(pLine->m_nPriceCents) / 100.0,
                    m_pPriceInput));
            else if (pLine)
                m_result.Keep(worksheet_write_blank(pSheet, nRow, nCol, m_pPriceInput));
            break;
        case EBillColumn::Amount:
            if (pLine) {
                // The tender keeps the price to the cent: a price pasted
                // with more decimals is rounded by the import, so the
                // sheet rounds it too before it multiplies.
                const std::string strFormula =
                    "=ROUND(" + strQuantity + "*ROUND(" + strPrice + ",2),2)";
                const long long nCents = LineAmountCents(*pLine);
                m_result.Keep(worksheet_write_formula_num(
                    pSheet, nRow, nCol, strFormula.c_str(),
                    row.bCounts ? m_pMoney : m_pMoneyNotCounted, Money(nCents)));
            }
            break;
        case EBillColumn::Counted:
            if (pLine)
                m_result.Keep(worksheet_write_number(pSheet, nRow, nCol, row.bCounts ? 1 : 0,
                                                     row.bCounts ? m_pCounted : m_pNotCounted));
            break;
        case EBillColumn::Counts:
            if (pLine)
                m_result.Keep(
                    worksheet_write_number(pSheet, nRow, nCol, row.bCounts ? 1 : 0, nullptr));
            break;
        case EBillColumn::File:
            if (pLine)
                m_result.Keep(
                    worksheet_write_number(pSheet, nRow, nCol, pLine->m_nFileNo, nullptr));
            break;
        case EBillColumn::Offset:
            if (pLine)
                m_result.Keep(
                    worksheet_write_number(pSheet, nRow, nCol, pLine->m_nPriceOffset, nullptr));
            break;
        default: {
            const std::string strText = CellText(BillCellText(row, eColumn));
            if (strText.empty())
                break;
            lxw_format* pFormat = eColumn == EBillColumn::LongText ? m_pWrap
                                  : !pLine                         ? m_pBold
                                  : eColumn == EBillColumn::Unit   ? m_pUnit
                                                                   : nullptr;
            m_result.Keep(worksheet_write_string(pSheet, nRow, nCol, strText.c_str(), pFormat));
            if (eColumn != EBillColumn::LongText)
                listWidths[i] = std::max(listWidths[i], DisplayLength(strText));
            break;
        }
        }
    }
    // A text column shown: the row as high as the text's lines, so that
    // they neither overlap the next row nor are cut.
    if (m_options.eLongText == ELongText::Column && row.bFirstOfPosition &&
        !row.pPosition->m_strText.empty()) {
        const std::string strText = BillCellText(row, EBillColumn::LongText);
        const int nLines = 1 + static_cast<int>(std::count(strText.begin(), strText.end(), '\n'));
        if (nLines > 1)
            m_result.Keep(worksheet_set_row(pSheet, nRow, kLineHeight * nLines + 2, nullptr));
    }
    // Without a text column the long text is a note on the title.
    if (m_options.eLongText == ELongText::Notes && row.bFirstOfPosition &&
        !row.pPosition->m_strText.empty())
        m_result.Keep(
            worksheet_write_comment(pSheet, nRow, 1, CellText(row.pPosition->m_strText).c_str()));
}

// Below the bill: a sum per chapter label of the lines that count, the
// total, and the total of the counted lines a filter shows (SUBTOTAL sums
// only the rows it leaves visible). The sums compare the labels as text
// and find the lines by the visible columns, so that they stay right when
// the rows are sorted and when the hidden columns are deleted.
void CXlsxBook::WriteBillSums(lxw_worksheet* pSheet, lxw_row_t nRow, size_t nRows,
                              const std::vector<CBillColumn>& listColumns) {
    const int nChapter = ColumnOf(listColumns, EBillColumn::Chapter);
    const int nTitle = ColumnOf(listColumns, EBillColumn::Title);
    const int nAmount = ColumnOf(listColumns, EBillColumn::Amount);
    const std::string strChapters = DataRange(nChapter, nRows);
    const std::string strCounted = DataRange(ColumnOf(listColumns, EBillColumn::Counted), nRows);
    const std::string strAmounts = DataRange(nAmount, nRows);
    const lxw_row_t nFirstSum = nRow;
    for (const CTotalsEntry& entry : CTotals::FillTotals(m_store)) {
        const std::string strLabelCell = XlsxColumnName(nChapter) + std::to_string(nRow + 1);
        m_result.Keep(worksheet_write_string(pSheet, nRow, static_cast<lxw_col_t>(nChapter),
                                             entry.m_strKey.c_str(), m_pBold));
        std::string strText = FormatResource(CResourceTable::Text(kIdPrintChapterTotal),
                                             {entry.m_strKey, OneLine(entry.m_strDesignation)});
        while (!strText.empty() && strText.back() == ' ')
            strText.pop_back();
        m_result.Keep(worksheet_write_string(pSheet, nRow, static_cast<lxw_col_t>(nTitle),
                                             CellText(strText).c_str(), m_pBold));
        const std::string strFormula = "=SUMPRODUCT((" + strChapters + "=" + strLabelCell + ")*(" +
                                       strCounted + "=1)*" + strAmounts + ")";
        m_result.Keep(worksheet_write_formula_num(pSheet, nRow, static_cast<lxw_col_t>(nAmount),
                                                  strFormula.c_str(), m_pMoneyBold,
                                                  Money(entry.m_nAmountCents)));
        ++nRow;
    }
    const double dTotal = Money(CTotals::Pricing(m_store).nTotalCents);
    const std::string strAmountColumn = XlsxColumnName(nAmount);
    const std::string strTotal = nRow == nFirstSum
                                     ? std::string("=0")
                                     : "=SUM(" + strAmountColumn + std::to_string(nFirstSum + 1) +
                                           ":" + strAmountColumn + std::to_string(nRow) + ")";
    m_result.Keep(worksheet_write_string(pSheet, nRow, static_cast<lxw_col_t>(nTitle),
                                         CResourceTable::Text(kIdGrandTotal).c_str(), m_pBold));
    m_result.Keep(worksheet_write_formula_num(pSheet, nRow, static_cast<lxw_col_t>(nAmount),
                                              strTotal.c_str(), m_pMoneyBold, dTotal));
    ++nRow;
    const std::string strFirst =
        "$" + strAmountColumn + "$" + std::to_string(kXlsxFirstDataRow + 1);
    const std::string strShown = "=SUMPRODUCT(SUBTOTAL(9,OFFSET(" + strFirst + ",ROW(" +
                                 strAmounts + ")-ROW(" + strFirst + "),0)),(" + strCounted +
                                 "=1)*1)";
    m_result.Keep(worksheet_write_string(pSheet, nRow, static_cast<lxw_col_t>(nTitle),
                                         CResourceTable::Text(kIdSheetShownTotal).c_str(),
                                         m_pBold));
    m_result.Keep(worksheet_write_formula_num(pSheet, nRow, static_cast<lxw_col_t>(nAmount),
                                              strShown.c_str(), m_pMoneyBold, dTotal));
}

void CXlsxBook::WriteBill(lxw_worksheet* pSheet, const std::vector<CBillColumn>& listColumns,
                          const std::vector<CBillRow>& listRows) {
    WriteProjectHeader(pSheet);
    std::vector<size_t> listWidths(listColumns.size(), 0);
    for (size_t i = 0; i < listColumns.size(); ++i) {
        m_result.Keep(worksheet_write_string(pSheet, kXlsxHeadingRow, static_cast<lxw_col_t>(i),
                                             listColumns[i].strHeading.c_str(), m_pHeading));
        listWidths[i] = DisplayLength(listColumns[i].strHeading);
    }
    // The first column holds the labels of the project header too.
    listWidths[0] = std::max(listWidths[0], HeaderLabelWidth());
    lxw_row_t nRow = kXlsxFirstDataRow;
    for (const CBillRow& row : listRows)
        WriteBillRow(pSheet, nRow++, row, listColumns, listWidths);
    WriteBillSums(pSheet, nRow + 1, listRows.size(), listColumns);

    for (size_t i = 0; i < listColumns.size(); ++i) {
        const lxw_col_t nCol = static_cast<lxw_col_t>(i);
        // Bold headings and labels take a little more than their letters.
        double dWidth = static_cast<double>(std::clamp<size_t>(listWidths[i] + 3, 6, 60));
        switch (listColumns[i].eColumn) {
        case EBillColumn::Quantity:
        case EBillColumn::Price:
        case EBillColumn::Amount:
            dWidth = 15;
            break;
        case EBillColumn::LongText:
            dWidth = kLongTextWidth;
            break;
        default:
            break;
        }
        lxw_row_col_options hidden = {1, 0, 0};
        m_result.Keep(worksheet_set_column_opt(
            pSheet, nCol, nCol, dWidth,
            listColumns[i].eColumn == EBillColumn::LongText ? m_pWrap : nullptr,
            listColumns[i].bHidden ? &hidden : nullptr));
    }
    worksheet_freeze_panes(pSheet, kXlsxFirstDataRow, 0);
    Protect(pSheet);
    SetUpPages(pSheet, true);
    // The filter covers the bill's rows, not the sums below them.
    m_result.Keep(worksheet_autofilter(
        pSheet, kXlsxHeadingRow, 0,
        std::max<lxw_row_t>(kXlsxHeadingRow, kXlsxFirstDataRow + listRows.size() - 1),
        static_cast<lxw_col_t>(listColumns.size() - 1)));
}

// The chapter totals as formulas over the bill sheet: the amounts of the
// lines of the chapter that count. SUMPRODUCT with "=" compares the labels
// as text; SUMIF would read "211.1" and "211.10" as the same number. They
// read the visible columns only, so that deleting the hidden ones breaks
// nothing. Returns the row after the last chapter: rows that add to the
// chapters (the offer's total and what it is made of) follow there.
lxw_row_t CXlsxBook::WriteTotalsChapters(lxw_worksheet* pSheet, const std::string& strBillSheet,
                                         const std::vector<CBillColumn>& listColumns,
                                         size_t nRows) {
    auto range = [&](EBillColumn eColumn) {
        return SheetReference(strBillSheet) + DataRange(ColumnOf(listColumns, eColumn), nRows);
    };
    const std::string strChapters = range(EBillColumn::Chapter);
    const std::string strCounts = range(EBillColumn::Counted);
    const std::string strAmounts = range(EBillColumn::Amount);
    lxw_row_t nRow = kXlsxFirstDataRow;
    for (const CTotalsEntry& entry : CTotals::FillTotals(m_store)) {
        const std::string strRow = std::to_string(nRow + 1);
        m_result.Keep(worksheet_write_string(pSheet, nRow, 0, entry.m_strKey.c_str(), m_pTop));
        // A title of two lines keeps its break, on a row as high as both.
        const int nLines = 1 + static_cast<int>(std::count(entry.m_strDesignation.begin(),
                                                           entry.m_strDesignation.end(), '\n'));
        m_result.Keep(worksheet_write_string(pSheet, nRow, 1,
                                             CellText(entry.m_strDesignation).c_str(), m_pWrap));
        if (nLines > 1)
            m_result.Keep(worksheet_set_row(pSheet, nRow, kLineHeight * nLines + 2, nullptr));
        const std::string strFormula = "=SUMPRODUCT((" + strChapters + "=A" + strRow + ")*(" +
                                       strCounts + "=1)*" + strAmounts + ")";
        m_result.Keep(worksheet_write_formula_num(pSheet, nRow, 2, strFormula.c_str(), m_pMoneyTop,
                                                  Money(entry.m_nAmountCents)));
        ++nRow;
    }
    return nRow;
}

// Below the total, after a row of space, the steps from it to the offer
// sum, as the totals dialog shows them: each condition with its percentage
// in the first column and its amount as a formula over the amounts above
// it, and the subtotals. So a price changed on the bill changes the offer
// sum as the program computes it.
//
// Each step rounds to the cent as the program does: ROUND goes half away
// from zero in Excel and Calc alike, and both round the decimal number a
// cell shows, not its binary neighbour. The rounding has its row whenever
// the tender rounds to 5 Rappen, since a changed price can make it other
// than 0. A lump sum is a number: the sheet cannot change it.
void CXlsxBook::WriteOfferSteps(lxw_worksheet* pSheet, lxw_row_t nTotalRow) {
    const std::vector<CSiaCondition>& listConditions = m_store.m_listConditions;
    if (listConditions.empty())
        return;
    const COfferSum sum = COfferCalculator::OfStore(m_store);
    std::vector<COfferStep> listSteps;
    for (const COfferStep& step : sum.listSteps) {
        if (step.eKind == EOfferStepKind::Gross || step.eKind == EOfferStepKind::Rounding)
            continue;
        if (step.eKind == EOfferStepKind::OfferSum && m_store.m_bRoundTo5Rappen)
            listSteps.push_back(
                {EOfferStepKind::Rounding, -1, EConditionRole::Deduction, 0, sum.nRoundingCents});
        listSteps.push_back(step);
    }
    auto cell = [](lxw_row_t nRow, char chColumn) {
        return std::string(1, chColumn) + std::to_string(nRow + 1);
    };
    // The last row that holds a total: what follows it up to the row above
    // the current one adds to the amount before the current step.
    lxw_row_t nFrom = nTotalRow;
    lxw_row_t nRow = nTotalRow + 2;
    for (const COfferStep& step : listSteps) {
        const std::string strBefore = "SUM(" + cell(nFrom, 'C') + ":" + cell(nRow - 1, 'C') + ")";
        if (step.eKind == EOfferStepKind::Condition) {
            const CSiaCondition& condition = listConditions[static_cast<size_t>(step.nCondition)];
            m_result.Keep(worksheet_write_string(
                pSheet, nRow, 1,
                CellText(condition.m_strText.empty() ? COfferCalculator::RoleText(step.eRole)
                                                     : condition.m_strText)
                    .c_str(),
                nullptr));
            if (condition.IsPercent()) {
                m_result.Keep(worksheet_write_number(
                    pSheet, nRow, 0, static_cast<double>(condition.m_nPercent) / 100.0,
                    m_pPercent));
                // Discount and cash discount take off, VAT adds, whatever
                // the sign written; a further condition goes by its sign.
                const std::string strPercent = cell(nRow, 'A');
                const bool bSigned = step.eRole == EConditionRole::Deduction;
                const bool bTakesOff = step.eRole == EConditionRole::Discount ||
                                       step.eRole == EConditionRole::CashDiscount;
                const std::string strFormula =
                    std::string(bTakesOff ? "=-" : "=") + "ROUND(" + strBefore + "*" +
                    (bSigned ? strPercent : "ABS(" + strPercent + ")") + "/100,2)";
                m_result.Keep(worksheet_write_formula_num(pSheet, nRow, 2, strFormula.c_str(),
                                                          m_pMoney, Money(step.nAmountCents)));
            } else {
                m_result.Keep(
                    worksheet_write_number(pSheet, nRow, 2, Money(step.nAmountCents), m_pMoney));
            }
        } else {
            m_result.Keep(worksheet_write_string(
                pSheet, nRow, 1, COfferCalculator::StepText(step, listConditions, sum).c_str(),
                step.eKind == EOfferStepKind::Rounding ? nullptr : m_pBold));
            std::string strFormula;
            if (step.eKind == EOfferStepKind::Rounding) {
                strFormula = "=ROUND(ROUND(" + strBefore + "*20,0)/20-" + strBefore + ",2)";
            } else {
                strFormula = "=ROUND(" + strBefore + ",2)";
                nFrom = nRow;
            }
            m_result.Keep(worksheet_write_formula_num(
                pSheet, nRow, 2, strFormula.c_str(),
                step.eKind == EOfferStepKind::Rounding ? m_pMoney : m_pMoneyBold,
                Money(step.nAmountCents)));
        }
        ++nRow;
    }
}

void CXlsxBook::WriteTotals(lxw_worksheet* pSheet, const std::string& strBillSheet,
                            const std::vector<CBillColumn>& listColumns, size_t nRows) {
    WriteProjectHeader(pSheet);
    m_result.Keep(worksheet_write_string(pSheet, kXlsxHeadingRow, 0,
                                         listColumns[2].strHeading.c_str(), m_pHeading));
    m_result.Keep(worksheet_write_string(pSheet, kXlsxHeadingRow, 1,
                                         CResourceTable::Text(kIdHeadingDesignation).c_str(),
                                         m_pHeading));
    m_result.Keep(worksheet_write_string(
        pSheet, kXlsxHeadingRow, 2, CResourceTable::Text(kIdHeadingAmount).c_str(), m_pHeading));
    const lxw_row_t nRow = WriteTotalsChapters(pSheet, strBillSheet, listColumns, nRows);
    // As wide as the longest line of a title.
    size_t nWidth = 20;
    for (const CTotalsEntry& entry : CTotals::FillTotals(m_store)) {
        std::string_view strRest = entry.m_strDesignation;
        for (size_t nBreak; (nBreak = strRest.find('\n')) != std::string_view::npos;) {
            nWidth = std::max(nWidth, DisplayLength(std::string(strRest.substr(0, nBreak))));
            strRest.remove_prefix(nBreak + 1);
        }
        nWidth = std::max(nWidth, DisplayLength(std::string(strRest)));
    }
    const long long nTotal = CTotals::Pricing(m_store).nTotalCents;
    m_result.Keep(worksheet_write_string(pSheet, nRow, 1,
                                         CResourceTable::Text(kIdGrandTotal).c_str(), m_pBold));
    const std::string strTotal =
        nRow == kXlsxFirstDataRow
            ? std::string("=0")
            : "=SUM(C" + std::to_string(kXlsxFirstDataRow + 1) + ":C" + std::to_string(nRow) + ")";
    m_result.Keep(worksheet_write_formula_num(pSheet, nRow, 2, strTotal.c_str(), m_pMoneyBold,
                                              Money(nTotal)));
    WriteOfferSteps(pSheet, nRow);
    m_result.Keep(worksheet_set_column(
        pSheet, 0, 0, static_cast<double>(std::max<size_t>(14, HeaderLabelWidth() + 3)), nullptr));
    m_result.Keep(worksheet_set_column(
        pSheet, 1, 1, static_cast<double>(std::min<size_t>(nWidth + 3, 60)), nullptr));
    m_result.Keep(worksheet_set_column(pSheet, 2, 2, 18, nullptr));
    worksheet_freeze_panes(pSheet, kXlsxFirstDataRow, 0);
    Protect(pSheet);
    SetUpPages(pSheet, false);
}

size_t CXlsxBook::HeaderLabelWidth() {
    size_t nWidth = 0;
    for (int nId : {kIdLabelProjectId, kIdLabelProjectName, kIdLabelDocumentId})
        nWidth = std::max(nWidth, DisplayLength(CResourceTable::Text(nId)));
    return nWidth;
}

// A header and footer character "&" written as itself.
std::string CXlsxBook::HeaderText(const std::string& strText) {
    std::string strOut;
    for (const char ch : strText) {
        if (ch == '&')
            strOut += '&';
        strOut += ch;
    }
    return strOut;
}

// Printed as the program prints the bill: A4, as wide as the page, the
// headings on every page, the project in the header, the date and "Seite n
// von m" in the footer.
void CXlsxBook::SetUpPages(lxw_worksheet* pSheet, bool bLandscape) {
    worksheet_set_paper(pSheet, kPaperA4);
    if (bLandscape)
        worksheet_set_landscape(pSheet);
    worksheet_fit_to_pages(pSheet, 1, 0);
    m_result.Keep(worksheet_repeat_rows(pSheet, kXlsxHeadingRow, kXlsxHeadingRow));
    // A header or footer holds 255 characters.
    std::string strProject = m_store.m_strProjectName;
    if (DisplayLength(strProject) > 120)
        strProject = strProject.substr(0, 120);
    while (!strProject.empty() && (static_cast<unsigned char>(strProject.back()) & 0xC0) == 0x80)
        strProject.pop_back();
    m_result.Keep(worksheet_set_header(
        pSheet,
        ("&L" + HeaderText(strProject) + "&R" + HeaderText(m_store.m_strProjectId)).c_str()));
    const std::string strPage = FormatResource(CResourceTable::Text(kIdPrintPageOf), {"&P", "&N"});
    m_result.Keep(worksheet_set_footer(pSheet, ("&L&D&R" + strPage).c_str()));
}

// Only the prices are the contractor's: the sheet is protected without a
// password, so that a spreadsheet says so before a quantity is typed over
// (and lifts it with one command where the user wants to). Filtering and
// the widths and heights of columns and rows stay free; sorting is allowed
// too, though Excel and Calc sort locked cells only once it is lifted.
void CXlsxBook::Protect(lxw_worksheet* pSheet) {
    lxw_protection protection = {};
    protection.format_columns = 1;
    protection.format_rows = 1;
    protection.sort = 1;
    protection.autofilter = 1;
    worksheet_protect(pSheet, nullptr, &protection);
}

} // namespace

std::string XlsxColumnName(int nColumn) {
    std::string strName;
    for (int n = nColumn + 1; n > 0; n = (n - 1) / 26)
        strName.insert(strName.begin(), static_cast<char>('A' + (n - 1) % 26));
    return strName;
}

bool WriteXlsxBook(const CSiaStore& store, const std::vector<CBillRow>& listRows,
                   const std::string& strPath, const CExportOptions& options,
                   std::string& strReason) {
    lxw_workbook* pBook = workbook_new(strPath.c_str());
    if (!pBook) {
        strReason = "xlsx";
        return false;
    }
    // The document's title and author: the project and the program.
    const std::string strAuthor = CResourceTable::Text(kIdApplicationTitle);
    lxw_doc_properties properties = {};
    properties.title = const_cast<char*>(store.m_strProjectName.c_str());
    properties.subject = const_cast<char*>(store.m_strProjectId.c_str());
    properties.author = const_cast<char*>(strAuthor.c_str());
    CXlsxBook book(store, options, pBook);
    book.m_result.Keep(workbook_set_properties(pBook, &properties));
    if (!book.AddFormats()) {
        workbook_close(pBook);
        strReason = lxw_strerror(LXW_ERROR_MEMORY_MALLOC_FAILED);
        return false;
    }
    const std::string strBillSheet = CResourceTable::Text(kIdSheetBill);
    const std::vector<CBillColumn> listColumns = BillColumns(store, options.eLongText);
    lxw_worksheet* pBill = workbook_add_worksheet(pBook, strBillSheet.c_str());
    lxw_worksheet* pTotals =
        workbook_add_worksheet(pBook, CResourceTable::Text(kIdTotalsTitle).c_str());
    if (!pBill || !pTotals)
        book.m_result.Keep(LXW_ERROR_MEMORY_MALLOC_FAILED);
    if (book.m_result.Ok())
        book.WriteBill(pBill, listColumns, listRows);
    if (book.m_result.Ok())
        book.WriteTotals(pTotals, strBillSheet, listColumns, listRows.size());
    book.m_result.Keep(workbook_close(pBook));
    if (!book.m_result.Ok()) {
        strReason = lxw_strerror(book.m_result.eFirst);
        return false;
    }
    return true;
}

} // namespace tessaro
