#include "exchange/cspreadsheetexport.h"

#include "exchange/cbillsheet.h"
#include "packing/ctempfolder.h"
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
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

namespace tessaro {

namespace {

// The rows above the bill: three lines of the project header, a blank line,
// then the column headings; the data begin below them.
constexpr int kHeadingRow = 4;
constexpr int kFirstDataRow = 5;
// Excel's limit for the text of a cell and of a note.
constexpr size_t kMaxCellText = 32767;
// The rows a sheet holds (Excel's limit, and the library's).
constexpr size_t kMaxSheetRows = LXW_ROW_MAX;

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

std::string ExportFailed(const std::string& strOut, const std::string& strReason) {
    return FormatResource(CResourceTable::Text(kIdExportFailed), {strOut, strReason});
}

// Keeps the text of the message a routine of the core shows, so that it
// becomes the export's own error.
class CMessageCatcher : public CUserInteraction {
public:
    void Message(const std::string& strText, bool) override { m_strText = strText; }
    std::optional<std::string> AskForFile(const CFileRequest&) override { return std::nullopt; }
    std::string m_strText;
};

// The scratch file next to strOut, created exclusively (never an existing
// file, never through a link) with the permissions a new file of the
// user's gets. Everything is written through the descriptor it was created
// with and never through its name again: a link put at that name meanwhile
// leads nowhere. It takes the target's place once it is complete, so that
// a failed export leaves no half-written file.
bool CreateScratch(CScratchFile& scratch, const std::string& strOut, std::string& strError) {
    if (scratch.Create(strOut, 0666))
        return true;
    strError = ExportFailed(strOut, std::strerror(errno));
    return false;
}

bool Finish(CScratchFile& scratch, const std::string& strOut, const CExportOptions& options,
            std::string& strError) {
    if (!scratch.Stream()) {
        strError = ExportFailed(strOut, std::strerror(errno ? errno : EIO));
        scratch.Discard();
        return false;
    }
    if (options.bReplaceReadOnly && ExportTargetIsReadOnly(strOut) && !AllowReplacing(strOut)) {
        strError = ExportFailed(strOut, std::strerror(errno));
        scratch.Discard();
        return false;
    }
    if (scratch.Commit(true))
        return true;
    strError = ExportFailed(strOut, std::strerror(errno));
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

bool IsNumberColumn(EBillColumn eColumn) {
    switch (eColumn) {
    case EBillColumn::Quantity:
    case EBillColumn::Price:
    case EBillColumn::Amount:
    case EBillColumn::Counts:
    case EBillColumn::File:
    case EBillColumn::Offset:
        return true;
    default:
        return false;
    }
}

// The text of a number column; empty for a row without a quantity line.
std::string NumberText(const CBillRow& row, EBillColumn eColumn, const CSiaCatalogues& catalogues) {
    const CSiaQuantityLine* pLine = row.pLine;
    if (!pLine)
        return std::string();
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
        return std::string();
    }
}

bool WriteCsv(const CSiaStore& store, const std::string& strOut, const CExportOptions& options,
              std::string& strError) {
    const std::vector<CBillColumn> listColumns = BillColumns(store, options.bLongTextColumn);
    CScratchFile scratch;
    if (!CreateScratch(scratch, strOut, strError))
        return false;
    // Written in chunks: the stream hands every write straight to the file.
    constexpr size_t kChunk = 1 << 16;
    std::string strBuffer = "\xEF\xBB\xBF";
    auto writeLine = [&](const std::vector<std::string>& listFields) {
        for (size_t i = 0; i < listFields.size(); ++i) {
            if (i)
                strBuffer += ';';
            strBuffer += CsvField(listFields[i]);
        }
        strBuffer += "\r\n";
        if (strBuffer.size() >= kChunk) {
            scratch.Stream().write(strBuffer.data(),
                                   static_cast<std::streamsize>(strBuffer.size()));
            strBuffer.clear();
        }
    };
    // Texts (the headings too: a catalogue's name heads the chapter column)
    // are guarded so that no spreadsheet reads one as a formula; the numbers
    // stay numbers.
    std::vector<std::string> listFields;
    for (const CBillColumn& column : listColumns)
        listFields.push_back(TextOnlyCell(column.strHeading));
    writeLine(listFields);
    for (const CBillRow& row : BillRows(store)) {
        listFields.clear();
        for (const CBillColumn& column : listColumns)
            listFields.push_back(IsNumberColumn(column.eColumn)
                                     ? NumberText(row, column.eColumn, store.m_catalogues)
                                     : TextOnlyCell(BillCellText(row, column.eColumn)));
        writeLine(listFields);
    }
    scratch.Stream().write(strBuffer.data(), static_cast<std::streamsize>(strBuffer.size()));
    return Finish(scratch, strOut, options, strError);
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

// The first error of the library's calls on a workbook.
struct CLxwResult {
    lxw_error eFirst = LXW_NO_ERROR;
    void Keep(lxw_error eError) {
        if (eFirst == LXW_NO_ERROR)
            eFirst = eError;
    }
    bool Ok() const { return eFirst == LXW_NO_ERROR; }
};

struct CFormats {
    lxw_format* pBold = nullptr;
    lxw_format* pHeading = nullptr;
    lxw_format* pQuantity = nullptr;
    lxw_format* pMoney = nullptr;
    lxw_format* pMoneyBold = nullptr;
    lxw_format* pWrap = nullptr;
};

void WriteProjectHeader(lxw_worksheet* pSheet, const CSiaStore& store, const CFormats& formats,
                        CLxwResult& result) {
    const std::pair<int, const std::string*> arrHeader[] = {
        {kIdLabelProjectId, &store.m_strProjectId},
        {kIdLabelProjectName, &store.m_strProjectName},
        {kIdLabelDocumentId, &store.m_strDocumentId}};
    lxw_row_t nRow = 0;
    for (const auto& [nId, pValue] : arrHeader) {
        result.Keep(worksheet_write_string(pSheet, nRow, 0, CResourceTable::Text(nId).c_str(),
                                           formats.pBold));
        result.Keep(worksheet_write_string(pSheet, nRow, 1, CellText(*pValue).c_str(), nullptr));
        ++nRow;
    }
}

// Writes the bill sheet; returns the columns as placed, for the totals.
void WriteBillSheet(lxw_worksheet* pSheet, const CSiaStore& store,
                    const std::vector<CBillColumn>& listColumns,
                    const std::vector<CBillRow>& listRows, const CExportOptions& options,
                    const CFormats& formats, CLxwResult& result) {
    WriteProjectHeader(pSheet, store, formats, result);
    std::vector<size_t> listWidths(listColumns.size(), 0);
    int nQuantityColumn = 0, nPriceColumn = 0;
    for (size_t i = 0; i < listColumns.size(); ++i) {
        result.Keep(worksheet_write_string(pSheet, kHeadingRow, static_cast<lxw_col_t>(i),
                                           listColumns[i].strHeading.c_str(), formats.pHeading));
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
                    result.Keep(worksheet_write_number(pSheet, nRow, nCol, pLine->m_dQuantity,
                                                       formats.pQuantity));
                break;
            case EBillColumn::Price:
                // An unpriced line has an empty price cell, not 0.
                if (pLine && pLine->m_bPriced)
                    result.Keep(worksheet_write_number(pSheet, nRow, nCol, pLine->m_dPrice,
                                                       formats.pMoney));
                else if (pLine)
                    result.Keep(worksheet_write_blank(pSheet, nRow, nCol, formats.pMoney));
                break;
            case EBillColumn::Amount:
                if (pLine) {
                    // The tender keeps the price to the cent: a price pasted
                    // with more decimals is rounded by the import, so the
                    // sheet rounds it too before it multiplies.
                    const std::string strFormula = "=ROUND(" + ColumnName(nQuantityColumn) +
                                                   strRow + "*ROUND(" + ColumnName(nPriceColumn) +
                                                   strRow + ",2),2)";
                    const long long nCents = AmountCents(pLine->m_dQuantity, pLine->m_dPrice);
                    result.Keep(worksheet_write_formula_num(pSheet, nRow, nCol, strFormula.c_str(),
                                                            formats.pMoney,
                                                            static_cast<double>(nCents) / 100.0));
                }
                break;
            case EBillColumn::Counts:
                if (pLine)
                    result.Keep(worksheet_write_number(
                        pSheet, nRow, nCol, CTotals::Counts(*pLine, store.m_catalogues) ? 1 : 0,
                        nullptr));
                break;
            case EBillColumn::File:
                if (pLine)
                    result.Keep(
                        worksheet_write_number(pSheet, nRow, nCol, pLine->m_nFileNo, nullptr));
                break;
            case EBillColumn::Offset:
                if (pLine)
                    result.Keep(
                        worksheet_write_number(pSheet, nRow, nCol, pLine->m_nPriceOffset, nullptr));
                break;
            default: {
                const std::string strText = CellText(BillCellText(row, eColumn));
                if (strText.empty())
                    break;
                lxw_format* pFormat = eColumn == EBillColumn::LongText ? formats.pWrap
                                      : pLine                          ? nullptr
                                                                       : formats.pBold;
                result.Keep(worksheet_write_string(pSheet, nRow, nCol, strText.c_str(), pFormat));
                if (eColumn != EBillColumn::LongText)
                    listWidths[i] = std::max(listWidths[i], DisplayLength(strText));
                break;
            }
            }
        }
        // Without a text column the long text is a note on the title.
        if (!options.bLongTextColumn && row.bFirstOfPosition && !row.pPosition->m_strText.empty())
            result.Keep(worksheet_write_comment(pSheet, nRow, 1,
                                                CellText(row.pPosition->m_strText).c_str()));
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
        result.Keep(worksheet_set_column_opt(
            pSheet, nCol, nCol, dWidth,
            listColumns[i].eColumn == EBillColumn::LongText ? formats.pWrap : nullptr,
            listColumns[i].bHidden ? &hidden : nullptr));
    }
    worksheet_freeze_panes(pSheet, kFirstDataRow, 0);
    result.Keep(worksheet_autofilter(pSheet, kHeadingRow, 0,
                                     std::max<lxw_row_t>(kHeadingRow, nRow - 1),
                                     static_cast<lxw_col_t>(listColumns.size() - 1)));
}

// The chapter totals as formulas over the bill sheet: the amounts of the
// lines of the chapter that count. SUMPRODUCT with "=" compares the labels
// as text; SUMIF would read "211.1" and "211.10" as the same number.
void WriteTotalsSheet(lxw_worksheet* pSheet, const CSiaStore& store,
                      const std::string& strBillSheet, const std::vector<CBillColumn>& listColumns,
                      size_t nRows, const CFormats& formats, CLxwResult& result) {
    WriteProjectHeader(pSheet, store, formats, result);
    result.Keep(worksheet_write_string(pSheet, kHeadingRow, 0, listColumns[2].strHeading.c_str(),
                                       formats.pHeading));
    result.Keep(worksheet_write_string(pSheet, kHeadingRow, 1,
                                       CResourceTable::Text(kIdHeadingDesignation).c_str(),
                                       formats.pHeading));
    result.Keep(worksheet_write_string(
        pSheet, kHeadingRow, 2, CResourceTable::Text(kIdHeadingAmount).c_str(), formats.pHeading));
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
        result.Keep(worksheet_write_string(pSheet, nRow, 0, entry.m_strKey.c_str(), nullptr));
        result.Keep(worksheet_write_string(pSheet, nRow, 1,
                                           CellText(entry.m_strDesignation).c_str(), nullptr));
        nWidth = std::max(nWidth, DisplayLength(entry.m_strDesignation));
        const std::string strFormula = "=SUMPRODUCT((" + strChapters + "=A" + strRow + ")*(" +
                                       strCounts + "=1)*" + strAmounts + ")";
        result.Keep(worksheet_write_formula_num(pSheet, nRow, 2, strFormula.c_str(), formats.pMoney,
                                                static_cast<double>(entry.m_nAmountCents) / 100.0));
        ++nRow;
    }
    const long long nTotal = CTotals::Pricing(store).nTotalCents;
    result.Keep(worksheet_write_string(pSheet, nRow, 1, CResourceTable::Text(kIdGrandTotal).c_str(),
                                       formats.pBold));
    const std::string strTotal = listTotals.empty() ? std::string("=0")
                                                    : "=SUM(C" + std::to_string(kFirstDataRow + 1) +
                                                          ":C" + std::to_string(nRow) + ")";
    result.Keep(worksheet_write_formula_num(pSheet, nRow, 2, strTotal.c_str(), formats.pMoneyBold,
                                            static_cast<double>(nTotal) / 100.0));
    result.Keep(worksheet_set_column(pSheet, 0, 0, 14, nullptr));
    result.Keep(worksheet_set_column(
        pSheet, 1, 1, static_cast<double>(std::min<size_t>(nWidth + 2, 60)), nullptr));
    result.Keep(worksheet_set_column(pSheet, 2, 2, 18, nullptr));
    worksheet_freeze_panes(pSheet, kFirstDataRow, 0);
}

// Copies the finished workbook into the scratch file, through its descriptor.
bool CopyInto(const std::string& strFrom, CScratchFile& scratch) {
    const std::unique_ptr<CFdStream> pFrom = OpenFileForReading(strFrom, false);
    if (!pFrom)
        return false;
    std::vector<char> vecChunk(1 << 16);
    while (pFrom->read(vecChunk.data(), static_cast<std::streamsize>(vecChunk.size())) ||
           pFrom->gcount() > 0) {
        if (!scratch.Stream().write(vecChunk.data(), pFrom->gcount()))
            return false;
    }
    return !pFrom->bad();
}

bool WriteXlsx(const CSiaStore& store, const std::string& strOut, const CExportOptions& options,
               std::string& strError) {
    const std::vector<CBillRow> listRows = BillRows(store);
    if (listRows.size() > kMaxSheetRows - kFirstDataRow) {
        std::string strRows = std::to_string(listRows.size() + kFirstDataRow);
        std::string strMax = std::to_string(kMaxSheetRows);
        FormatThousands(strRows);
        FormatThousands(strMax);
        strError =
            FormatResource(CResourceTable::Text(kIdExportTooManyRows), {strOut, strRows, strMax});
        return false;
    }
    CScratchFile scratch;
    if (!CreateScratch(scratch, strOut, strError))
        return false;
    // The library writes a workbook only by name. It writes it in the
    // user's private folder, where nobody else can put a link, and the
    // bytes go from there into the scratch file.
    CMessageCatcher catcher;
    const std::optional<std::string> strFolder = PrivateTempFolder(catcher);
    if (!strFolder) {
        strError = ExportFailed(strOut, catcher.m_strText);
        return false;
    }
    CScratchFile book;
    if (!book.Create(Utf8Of(PathOf(*strFolder) / "export.xlsx"), 0600)) {
        strError = ExportFailed(strOut, std::strerror(errno));
        return false;
    }
    book.Stream().Close();
    lxw_workbook* pBook = workbook_new(book.TempPath().c_str());
    if (!pBook) {
        strError = ExportFailed(strOut, "xlsx");
        return false;
    }
    // "#,##0.00" is Excel's number format with the grouping of the reader's
    // locale: a Swiss Excel shows 1'234.50. A literal apostrophe in the
    // format would stand at a fixed place instead of grouping thousands.
    CFormats formats;
    for (lxw_format** ppFormat : {&formats.pBold, &formats.pHeading, &formats.pQuantity,
                                  &formats.pMoney, &formats.pMoneyBold, &formats.pWrap})
        *ppFormat = workbook_add_format(pBook);
    CLxwResult result;
    if (!formats.pBold || !formats.pHeading || !formats.pQuantity || !formats.pMoney ||
        !formats.pMoneyBold || !formats.pWrap) {
        workbook_close(pBook);
        strError = ExportFailed(strOut, lxw_strerror(LXW_ERROR_MEMORY_MALLOC_FAILED));
        return false;
    }
    format_set_bold(formats.pBold);
    format_set_bold(formats.pHeading);
    format_set_bottom(formats.pHeading, LXW_BORDER_THIN);
    format_set_num_format(formats.pQuantity, "#,##0.000");
    format_set_num_format(formats.pMoney, "#,##0.00");
    format_set_num_format(formats.pMoneyBold, "#,##0.00");
    format_set_bold(formats.pMoneyBold);
    format_set_text_wrap(formats.pWrap);
    format_set_align(formats.pWrap, LXW_ALIGN_VERTICAL_TOP);

    const std::string strBillSheet = CResourceTable::Text(kIdSheetBill);
    const std::vector<CBillColumn> listColumns = BillColumns(store, options.bLongTextColumn);
    lxw_worksheet* pBill = workbook_add_worksheet(pBook, strBillSheet.c_str());
    lxw_worksheet* pTotals =
        workbook_add_worksheet(pBook, CResourceTable::Text(kIdTotalsTitle).c_str());
    // Every write of the library is checked: the first that fails spoils
    // the workbook, so that no part of a bill passes for the whole.
    if (!pBill || !pTotals)
        result.Keep(LXW_ERROR_MEMORY_MALLOC_FAILED);
    if (result.Ok())
        WriteBillSheet(pBill, store, listColumns, listRows, options, formats, result);
    if (result.Ok())
        WriteTotalsSheet(pTotals, store, strBillSheet, listColumns, listRows.size(), formats,
                         result);
    result.Keep(workbook_close(pBook));
    if (!result.Ok()) {
        strError = ExportFailed(strOut, lxw_strerror(result.eFirst));
        return false;
    }
    if (!CopyInto(book.TempPath(), scratch)) {
        strError = ExportFailed(strOut, std::strerror(errno ? errno : EIO));
        return false;
    }
    return Finish(scratch, strOut, options, strError);
}

} // namespace

bool ExportTargetIsReadOnly(const std::string& strOut) {
    // Only a regular file is probed: opening a pipe for writing would wait
    // for a reader.
    const std::optional<CFileInfo> info = InfoOf(strOut, true);
    if (!info || info->eKind != EFileKind::Regular)
        return false;
    return (info->nMode & 0222) == 0 || !CanOpenForWriting(strOut);
}

bool ExportBill(const CSiaStore& store, const std::string& strOut, const CExportOptions& options,
                std::string& strError) {
    const std::string strLower = Lower(strOut);
    auto endsWith = [&strLower](const std::string& strEnd) {
        return strLower.size() > strEnd.size() &&
               strLower.compare(strLower.size() - strEnd.size(), strEnd.size(), strEnd) == 0;
    };
    const bool bKnown = endsWith(".xlsx") || endsWith(".csv");
    // A rename replaces a file whatever its permissions: a read-only one is
    // kept unless the user chose to replace it.
    if (bKnown && !options.bReplaceReadOnly && ExportTargetIsReadOnly(strOut)) {
        strError = FormatResource(CResourceTable::Text(kIdExportReadOnly), {strOut});
        return false;
    }
    if (endsWith(".xlsx"))
        return WriteXlsx(store, strOut, options, strError);
    if (endsWith(".csv"))
        return WriteCsv(store, strOut, options, strError);
    strError = FormatResource(CResourceTable::Text(kIdExportExtension), {strOut});
    return false;
}

} // namespace tessaro
