#include "exchange/cspreadsheetexport.h"

#include "exchange/cbillsheet.h"
#include "platform/cplatformfile.h"
#include "platform/cplatformpath.h"
#include "platform/cplatformreplace.h"
#include "res/cresourceids.h"
#include "res/cresourcetable.h"
#include "sia451/cnumberformat.h"
#include "totals/ctotals.h"

#include <xlsxwriter.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <random>
#include <unistd.h>

namespace tessaro {

namespace {

// The rows above the bill: three lines of the project header, a blank line,
// then the column headings; the data begin below them.
constexpr int kHeadingRow = 4;
constexpr int kFirstDataRow = 5;
// Excel's limit for the text of a cell and of a note.
constexpr size_t kMaxCellText = 32767;

std::string Lower(std::string str) {
    for (char& ch : str)
        if (ch >= 'A' && ch <= 'Z')
            ch = static_cast<char>(ch - 'A' + 'a');
    return str;
}

// "A" for column 0, "Z" for 25, "AA" for 26.
std::string ColumnName(int nColumn) {
    std::string strName;
    for (int n = nColumn + 1; n > 0; n = (n - 1) / 26)
        strName.insert(strName.begin(), static_cast<char>('A' + (n - 1) % 26));
    return strName;
}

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

// A scratch file next to strOut, made with the permissions a new file of
// the user's gets; the caller puts it in place once it is complete, so that
// a failed export leaves no half-written file. Empty when none can be made.
std::string ScratchPath(const std::string& strOut) {
    static constexpr char kLetters[] =
        "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::random_device random;
    for (int nTry = 0; nTry < 100; ++nTry) {
        std::string strPath = strOut + ".tessaro-";
        for (int i = 0; i < 6; ++i)
            strPath += kLetters[random() % (sizeof(kLetters) - 1)];
        const int nFd = CreateNewFile(strPath, 0666);
        if (nFd >= 0) {
            ::close(nFd);
            return strPath;
        }
        if (errno != EEXIST)
            return std::string();
    }
    return std::string();
}

bool Finish(const std::string& strScratch, const std::string& strOut, std::string& strError) {
    if (ReplaceFileAtomically(strScratch, strOut))
        return true;
    strError =
        FormatResource(CResourceTable::Text(kIdExportFailed), {strOut, std::strerror(errno)});
    RemoveFile(strScratch);
    return false;
}

// ---------------------------------------------------------------------------
// CSV: what a Swiss Excel opens correctly by double-click — UTF-8 with a
// byte-order mark, semicolons, a decimal point, numbers without separators.

std::string CsvField(const std::string& str) {
    if (str.find_first_of(";\"\r\n") == std::string::npos)
        return str;
    std::string strQuoted = "\"";
    for (char ch : str) {
        if (ch == '"')
            strQuoted += '"';
        strQuoted += ch;
    }
    return strQuoted + '"';
}

std::string NumberText(const CBillRow& row, EBillColumn eColumn, const CSiaCatalogues& catalogues) {
    const CSiaQuantityLine* pLine = row.pLine;
    switch (eColumn) {
    case EBillColumn::Quantity:
    case EBillColumn::Price:
    case EBillColumn::Amount:
    case EBillColumn::Counts:
    case EBillColumn::File:
    case EBillColumn::Offset:
        if (!pLine)
            return std::string();
        break;
    default:
        return BillCellText(row, eColumn);
    }
    switch (eColumn) {
    case EBillColumn::Quantity:
        return FormatFixed(pLine->m_dQuantity, 3);
    case EBillColumn::Price:
        return pLine->m_bPriced ? FormatFixed(pLine->m_dPrice, 2) : std::string();
    case EBillColumn::Amount:
        return FormatCents(AmountCents(pLine->m_dQuantity, pLine->m_dPrice));
    case EBillColumn::Counts:
        return CTotals::Counts(*pLine, catalogues) ? "1" : "0";
    case EBillColumn::File:
        return std::to_string(pLine->m_nFileNo);
    case EBillColumn::Offset:
        return std::to_string(pLine->m_nPriceOffset);
    default:
        return BillCellText(row, eColumn);
    }
}

bool WriteCsv(const CSiaStore& store, const std::string& strOut, const CExportOptions& options,
              std::string& strError) {
    const std::vector<CBillColumn> listColumns = BillColumns(store, options.bLongTextColumn);
    const std::string strScratch = ScratchPath(strOut);
    if (strScratch.empty()) {
        strError =
            FormatResource(CResourceTable::Text(kIdExportFailed), {strOut, std::strerror(errno)});
        return false;
    }
    std::ofstream file(PathOf(strScratch), std::ios::binary | std::ios::trunc);
    file << "\xEF\xBB\xBF";
    auto writeLine = [&file](const std::vector<std::string>& listFields) {
        for (size_t i = 0; i < listFields.size(); ++i)
            file << (i ? ";" : "") << CsvField(listFields[i]);
        file << "\r\n";
    };
    std::vector<std::string> listFields;
    for (const CBillColumn& column : listColumns)
        listFields.push_back(column.strHeading);
    writeLine(listFields);
    for (const CBillRow& row : BillRows(store)) {
        listFields.clear();
        for (const CBillColumn& column : listColumns)
            listFields.push_back(NumberText(row, column.eColumn, store.m_catalogues));
        writeLine(listFields);
    }
    file.close();
    if (!file) {
        strError = FormatResource(CResourceTable::Text(kIdExportFailed), {strOut, "write"});
        RemoveFile(strScratch);
        return false;
    }
    return Finish(strScratch, strOut, strError);
}

// ---------------------------------------------------------------------------
// XLSX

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

struct CFormats {
    lxw_format* pBold = nullptr;
    lxw_format* pHeading = nullptr;
    lxw_format* pQuantity = nullptr;
    lxw_format* pMoney = nullptr;
    lxw_format* pMoneyBold = nullptr;
    lxw_format* pWrap = nullptr;
};

void WriteProjectHeader(lxw_worksheet* pSheet, const CSiaStore& store, const CFormats& formats) {
    const std::pair<int, const std::string*> arrHeader[] = {
        {kIdLabelProjectId, &store.m_strProjectId},
        {kIdLabelProjectName, &store.m_strProjectName},
        {kIdLabelDocumentId, &store.m_strDocumentId}};
    lxw_row_t nRow = 0;
    for (const auto& [nId, pValue] : arrHeader) {
        worksheet_write_string(pSheet, nRow, 0, CResourceTable::Text(nId).c_str(), formats.pBold);
        worksheet_write_string(pSheet, nRow, 1, CellText(*pValue).c_str(), nullptr);
        ++nRow;
    }
}

// Writes the bill sheet; returns the columns as placed, for the totals.
void WriteBillSheet(lxw_worksheet* pSheet, const CSiaStore& store,
                    const std::vector<CBillColumn>& listColumns,
                    const std::vector<CBillRow>& listRows, const CExportOptions& options,
                    const CFormats& formats) {
    WriteProjectHeader(pSheet, store, formats);
    std::vector<size_t> listWidths(listColumns.size(), 0);
    int nQuantityColumn = 0, nPriceColumn = 0;
    for (size_t i = 0; i < listColumns.size(); ++i) {
        worksheet_write_string(pSheet, kHeadingRow, static_cast<lxw_col_t>(i),
                               listColumns[i].strHeading.c_str(), formats.pHeading);
        listWidths[i] = DisplayLength(listColumns[i].strHeading);
        if (listColumns[i].eColumn == EBillColumn::Quantity)
            nQuantityColumn = static_cast<int>(i);
        if (listColumns[i].eColumn == EBillColumn::Price)
            nPriceColumn = static_cast<int>(i);
    }
    lxw_row_t nRow = kFirstDataRow;
    for (const CBillRow& row : listRows) {
        const CSiaQuantityLine* pLine = row.pLine;
        const std::string strRow = std::to_string(nRow + 1);
        for (size_t i = 0; i < listColumns.size(); ++i) {
            const lxw_col_t nCol = static_cast<lxw_col_t>(i);
            const EBillColumn eColumn = listColumns[i].eColumn;
            switch (eColumn) {
            case EBillColumn::Quantity:
                if (pLine)
                    worksheet_write_number(pSheet, nRow, nCol, pLine->m_dQuantity,
                                           formats.pQuantity);
                break;
            case EBillColumn::Price:
                // An unpriced line has an empty price cell, not 0.
                if (pLine && pLine->m_bPriced)
                    worksheet_write_number(pSheet, nRow, nCol, pLine->m_dPrice, formats.pMoney);
                else if (pLine)
                    worksheet_write_blank(pSheet, nRow, nCol, formats.pMoney);
                break;
            case EBillColumn::Amount:
                if (pLine) {
                    const std::string strFormula = "=ROUND(" + ColumnName(nQuantityColumn) +
                                                   strRow + "*" + ColumnName(nPriceColumn) +
                                                   strRow + ",2)";
                    const long long nCents = AmountCents(pLine->m_dQuantity, pLine->m_dPrice);
                    worksheet_write_formula_num(pSheet, nRow, nCol, strFormula.c_str(),
                                                formats.pMoney,
                                                static_cast<double>(nCents) / 100.0);
                }
                break;
            case EBillColumn::Counts:
                if (pLine)
                    worksheet_write_number(pSheet, nRow, nCol,
                                           CTotals::Counts(*pLine, store.m_catalogues) ? 1 : 0,
                                           nullptr);
                break;
            case EBillColumn::File:
                if (pLine)
                    worksheet_write_number(pSheet, nRow, nCol, pLine->m_nFileNo, nullptr);
                break;
            case EBillColumn::Offset:
                if (pLine)
                    worksheet_write_number(pSheet, nRow, nCol, pLine->m_nPriceOffset, nullptr);
                break;
            default: {
                const std::string strText = CellText(BillCellText(row, eColumn));
                if (strText.empty())
                    break;
                lxw_format* pFormat = eColumn == EBillColumn::LongText ? formats.pWrap
                                      : pLine                          ? nullptr
                                                                       : formats.pBold;
                worksheet_write_string(pSheet, nRow, nCol, strText.c_str(), pFormat);
                if (eColumn != EBillColumn::LongText)
                    listWidths[i] = std::max(listWidths[i], DisplayLength(strText));
                break;
            }
            }
        }
        // Without a text column the long text is a note on the title.
        if (!options.bLongTextColumn && row.bFirstOfPosition && !row.pPosition->m_strText.empty())
            worksheet_write_comment(pSheet, nRow, 1, CellText(row.pPosition->m_strText).c_str());
        ++nRow;
    }

    for (size_t i = 0; i < listColumns.size(); ++i) {
        const lxw_col_t nCol = static_cast<lxw_col_t>(i);
        double dWidth = static_cast<double>(std::clamp<size_t>(listWidths[i] + 2, 6, 60));
        switch (listColumns[i].eColumn) {
        case EBillColumn::Quantity:
        case EBillColumn::Price:
        case EBillColumn::Amount:
            dWidth = 15;
            break;
        case EBillColumn::LongText:
            dWidth = 60;
            break;
        default:
            break;
        }
        lxw_row_col_options hidden = {1, 0, 0};
        worksheet_set_column_opt(pSheet, nCol, nCol, dWidth,
                                 listColumns[i].eColumn == EBillColumn::LongText ? formats.pWrap
                                                                                 : nullptr,
                                 listColumns[i].bHidden ? &hidden : nullptr);
    }
    worksheet_freeze_panes(pSheet, kFirstDataRow, 0);
    worksheet_autofilter(pSheet, kHeadingRow, 0, std::max<lxw_row_t>(kHeadingRow, nRow - 1),
                         static_cast<lxw_col_t>(listColumns.size() - 1));
}

// The chapter totals as formulas over the bill sheet: the amounts of the
// lines of the chapter that count. SUMPRODUCT with "=" compares the labels
// as text; SUMIF would read "211.1" and "211.10" as the same number.
void WriteTotalsSheet(lxw_worksheet* pSheet, const CSiaStore& store,
                      const std::string& strBillSheet, const std::vector<CBillColumn>& listColumns,
                      size_t nRows, const CFormats& formats) {
    WriteProjectHeader(pSheet, store, formats);
    worksheet_write_string(pSheet, kHeadingRow, 0, listColumns[2].strHeading.c_str(),
                           formats.pHeading);
    worksheet_write_string(pSheet, kHeadingRow, 1,
                           CResourceTable::Text(kIdHeadingDesignation).c_str(), formats.pHeading);
    worksheet_write_string(pSheet, kHeadingRow, 2, CResourceTable::Text(kIdHeadingAmount).c_str(),
                           formats.pHeading);
    auto range = [&](EBillColumn eColumn) {
        int nColumn = 0;
        for (size_t i = 0; i < listColumns.size(); ++i)
            if (listColumns[i].eColumn == eColumn)
                nColumn = static_cast<int>(i);
        const std::string strColumn = "$" + ColumnName(nColumn) + "$";
        return SheetReference(strBillSheet) + strColumn + std::to_string(kFirstDataRow + 1) + ":" +
               strColumn + std::to_string(kFirstDataRow + std::max<size_t>(nRows, 1));
    };
    const std::string strChapters = range(EBillColumn::Chapter);
    const std::string strCounts = range(EBillColumn::Counts);
    const std::string strAmounts = range(EBillColumn::Amount);

    const std::vector<CTotalsEntry> listTotals = CTotals::FillTotals(store);
    lxw_row_t nRow = kFirstDataRow;
    size_t nWidth = 20;
    for (const CTotalsEntry& entry : listTotals) {
        const std::string strRow = std::to_string(nRow + 1);
        worksheet_write_string(pSheet, nRow, 0, entry.m_strKey.c_str(), nullptr);
        worksheet_write_string(pSheet, nRow, 1, CellText(entry.m_strDesignation).c_str(), nullptr);
        nWidth = std::max(nWidth, DisplayLength(entry.m_strDesignation));
        const std::string strFormula = "=SUMPRODUCT((" + strChapters + "=A" + strRow + ")*(" +
                                       strCounts + "=1)*" + strAmounts + ")";
        worksheet_write_formula_num(pSheet, nRow, 2, strFormula.c_str(), formats.pMoney,
                                    static_cast<double>(entry.m_nAmountCents) / 100.0);
        ++nRow;
    }
    const long long nTotal = CTotals::Pricing(store).nTotalCents;
    worksheet_write_string(pSheet, nRow, 1, CResourceTable::Text(kIdGrandTotal).c_str(),
                           formats.pBold);
    const std::string strTotal = listTotals.empty() ? std::string("=0")
                                                    : "=SUM(C" + std::to_string(kFirstDataRow + 1) +
                                                          ":C" + std::to_string(nRow) + ")";
    worksheet_write_formula_num(pSheet, nRow, 2, strTotal.c_str(), formats.pMoneyBold,
                                static_cast<double>(nTotal) / 100.0);
    worksheet_set_column(pSheet, 0, 0, 14, nullptr);
    worksheet_set_column(pSheet, 1, 1, static_cast<double>(std::min<size_t>(nWidth + 2, 60)),
                         nullptr);
    worksheet_set_column(pSheet, 2, 2, 18, nullptr);
    worksheet_freeze_panes(pSheet, kFirstDataRow, 0);
}

bool WriteXlsx(const CSiaStore& store, const std::string& strOut, const CExportOptions& options,
               std::string& strError) {
    const std::string strScratch = ScratchPath(strOut);
    if (strScratch.empty()) {
        strError =
            FormatResource(CResourceTable::Text(kIdExportFailed), {strOut, std::strerror(errno)});
        return false;
    }
    lxw_workbook* pBook = workbook_new(strScratch.c_str());
    if (!pBook) {
        strError = FormatResource(CResourceTable::Text(kIdExportFailed), {strOut, "xlsx"});
        RemoveFile(strScratch);
        return false;
    }
    // "#,##0.00" is Excel's number format with the grouping of the reader's
    // locale: a Swiss Excel shows 1'234.50. A literal apostrophe in the
    // format would stand at a fixed place instead of grouping thousands.
    CFormats formats;
    formats.pBold = workbook_add_format(pBook);
    format_set_bold(formats.pBold);
    formats.pHeading = workbook_add_format(pBook);
    format_set_bold(formats.pHeading);
    format_set_bottom(formats.pHeading, LXW_BORDER_THIN);
    formats.pQuantity = workbook_add_format(pBook);
    format_set_num_format(formats.pQuantity, "#,##0.000");
    formats.pMoney = workbook_add_format(pBook);
    format_set_num_format(formats.pMoney, "#,##0.00");
    formats.pMoneyBold = workbook_add_format(pBook);
    format_set_num_format(formats.pMoneyBold, "#,##0.00");
    format_set_bold(formats.pMoneyBold);
    formats.pWrap = workbook_add_format(pBook);
    format_set_text_wrap(formats.pWrap);
    format_set_align(formats.pWrap, LXW_ALIGN_VERTICAL_TOP);

    const std::string strBillSheet = CResourceTable::Text(kIdSheetBill);
    const std::vector<CBillColumn> listColumns = BillColumns(store, options.bLongTextColumn);
    const std::vector<CBillRow> listRows = BillRows(store);
    lxw_worksheet* pBill = workbook_add_worksheet(pBook, strBillSheet.c_str());
    lxw_worksheet* pTotals =
        workbook_add_worksheet(pBook, CResourceTable::Text(kIdTotalsTitle).c_str());
    WriteBillSheet(pBill, store, listColumns, listRows, options, formats);
    WriteTotalsSheet(pTotals, store, strBillSheet, listColumns, listRows.size(), formats);
    const lxw_error eError = workbook_close(pBook);
    if (eError != LXW_NO_ERROR) {
        strError =
            FormatResource(CResourceTable::Text(kIdExportFailed), {strOut, lxw_strerror(eError)});
        RemoveFile(strScratch);
        return false;
    }
    return Finish(strScratch, strOut, strError);
}

} // namespace

bool ExportBill(const CSiaStore& store, const std::string& strOut, const CExportOptions& options,
                std::string& strError) {
    const std::string strLower = Lower(strOut);
    auto endsWith = [&strLower](const std::string& strEnd) {
        return strLower.size() > strEnd.size() &&
               strLower.compare(strLower.size() - strEnd.size(), strEnd.size(), strEnd) == 0;
    };
    if (endsWith(".xlsx"))
        return WriteXlsx(store, strOut, options, strError);
    if (endsWith(".csv"))
        return WriteCsv(store, strOut, options, strError);
    strError = FormatResource(CResourceTable::Text(kIdExportExtension), {strOut});
    return false;
}

} // namespace tessaro
