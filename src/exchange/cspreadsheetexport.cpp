#include "exchange/cspreadsheetexport.h"

#include "exchange/cbillsheet.h"
#include "exchange/cxlsxbook.h"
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

// The rows a sheet holds (Excel's limit, and the library's).
constexpr size_t kMaxSheetRows = LXW_ROW_MAX;

std::string Lower(std::string str) {
    for (char& ch : str)
        if (ch >= 'A' && ch <= 'Z')
            ch = static_cast<char>(ch - 'A' + 'a');
    return str;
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
// CSV: what a spreadsheet opens correctly by double-click in any locale —
// UTF-8 with a byte-order mark, semicolons, numbers without separators.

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

// A number that every locale's spreadsheet reads as the same number. A
// decimal point is a thousands separator to an Italian or German reader
// ("85.500" becomes 85500) and no number at all to a French one, and a
// decimal comma the same the other way round; digits alone mean the same
// everywhere. So a number with decimals is written as digits over a power
// of ten, a formula of numbers only that Excel and LibreOffice compute:
// 85.500 -> "=855/10", -2.25 -> "=-225/100", 18500.00 -> "18500".
std::string LocaleFreeNumber(std::string strFixed) {
    const size_t nPoint = strFixed.find('.');
    if (nPoint == std::string::npos)
        return strFixed;
    while (strFixed.back() == '0')
        strFixed.pop_back();
    if (strFixed.back() == '.') {
        strFixed.pop_back();
        return strFixed == "-0" ? "0" : strFixed;
    }
    const size_t nDecimals = strFixed.size() - nPoint - 1;
    std::string strDigits = strFixed.substr(0, nPoint) + strFixed.substr(nPoint + 1);
    const bool bNegative = !strDigits.empty() && strDigits[0] == '-';
    const size_t nFirst = strDigits.find_first_not_of("-0");
    strDigits = (bNegative ? "-" : "") +
                (nFirst == std::string::npos ? std::string("0") : strDigits.substr(nFirst));
    return "=" + strDigits + "/1" + std::string(nDecimals, '0');
}

// The text of a number column; empty for a row without a quantity line.
std::string NumberText(const CBillRow& row, EBillColumn eColumn, const CSiaCatalogues& catalogues) {
    const CSiaQuantityLine* pLine = row.pLine;
    if (!pLine)
        return std::string();
    switch (eColumn) {
    case EBillColumn::Quantity:
        return LocaleFreeNumber(FormatThousandths(pLine->m_nQuantity));
    case EBillColumn::Price:
        return pLine->m_bPriced ? LocaleFreeNumber(FormatCents(pLine->m_nPriceCents))
                                : std::string();
    case EBillColumn::Amount:
        return LocaleFreeNumber(FormatCents(LineAmountCents(*pLine)));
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

} // namespace

bool WriteBillCsv(const CSiaStore& store, const CExportOptions& options, std::ostream& out) {
    const std::vector<CBillColumn> listColumns = BillColumns(
        store, options.eLongText == ELongText::Column ? ELongText::Column : ELongText::Notes);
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
            out.write(strBuffer.data(), static_cast<std::streamsize>(strBuffer.size()));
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
    out.write(strBuffer.data(), static_cast<std::streamsize>(strBuffer.size()));
    return static_cast<bool>(out);
}

namespace {

bool WriteCsv(const CSiaStore& store, const std::string& strOut, const CExportOptions& options,
              std::string& strError) {
    CScratchFile scratch;
    if (!CreateScratch(scratch, strOut, strError))
        return false;
    WriteBillCsv(store, options, scratch.Stream());
    return Finish(scratch, strOut, options, strError);
}

// ---------------------------------------------------------------------------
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
    // The rows above the bill, the bill, and the sums below it.
    const size_t nNeeded = listRows.size() + kXlsxFirstDataRow + kXlsxRowsAfterBill +
                           CTotals::FillTotals(store).size();
    if (nNeeded > kMaxSheetRows) {
        std::string strRows = std::to_string(nNeeded);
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
    std::string strReason;
    if (!WriteXlsxBook(store, listRows, book.TempPath(), options, strReason)) {
        strError = ExportFailed(strOut, strReason);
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
