/*
 * Plans how prices from a workbook, a price list or an earlier tender would change a store, and
 * carries the plan out. PlanPriceImport picks a reader from the file's first bytes and its name,
 * PlanPriceImportText does this for bytes in memory, and the price list and tender planners pass
 * their matches through CPriceCollector. Planning takes the store as const; ApplyPriceImport
 * changes it by way of ImportedPrices, which finds the lines again by key, file number and offset.
 * A plan without bRead yields no prices, and DescribeImport then shows its error text.
 */
#include "exchange/cpriceimport.h"

#include "exchange/cbillsheet.h"
#include "exchange/cpricecollector.h"
#include "exchange/cpricelist.h"
#include "exchange/csheetimport.h"
#include "exchange/csheetreader.h"
#include "packing/chierarchyfile.h"
#include "packing/cpackedfile.h"
#include "packing/ctempfolder.h"
#include "packing/ctenderloader.h"
#include "res/cresourceids.h"
#include "res/cresourcetable.h"
#include "sia451/cnumberformat.h"
#include "sia451/csiafiles.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <tuple>

namespace tessaro {

namespace {

std::string Text(int nId, const std::vector<std::string>& listArgs = {}) {
    return FormatResource(CResourceTable::Text(nId), listArgs);
}

// Only A to Z change, whatever the locale; the bytes of other UTF-8 letters pass through
// untouched.
std::string Lower(std::string str) {
    for (char& ch : str)
        if (ch >= 'A' && ch <= 'Z')
            ch = static_cast<char>(ch - 'A' + 'a');
    return str;
}

// Gives the part after the last dot in lower case and without the dot: "Offer.XLSX" gives "xlsx".
// A name without a dot gives an empty string.
std::string Extension(const std::string& strPath) {
    const std::string strName = FileNameOf(strPath);
    const size_t nDot = strName.rfind('.');
    return nDot == std::string::npos ? std::string() : Lower(strName.substr(nDot + 1));
}

std::string PriceText(long long nCents) {
    std::string strText = FormatCents(nCents);
    FormatThousands(strText);
    return strText;
}

// The kind of workbook a file of a spreadsheet holds.
enum class EWorkbook { Xlsx, Ods, Csv };

// Reads the file as the given kind of workbook and hands the table to PlanFromSheetTable; a
// reader's error becomes a failed plan with a text of its own. What strDetail means depends on the
// error: for OtherFormat it names the format found, for Damaged and TooLarge it is quoted in the
// message.
CImportPlan PlanFromSpreadsheet(const CSiaStore& store, const std::string& strSource,
                                EWorkbook eWorkbook, const CImportOptions& options) {
    CSheetTable table;
    std::string strDetail;
    // Of a workbook's sheets, the bill is the one with its heading row,
    // wherever the user moved it.
    ESheetError eError = ESheetError::None;
    switch (eWorkbook) {
    case EWorkbook::Xlsx:
        eError = ReadXlsxTable(strSource, table, strDetail, HasBillHeading);
        break;
    case EWorkbook::Ods:
        eError = ReadOdsTable(strSource, table, strDetail, HasBillHeading);
        break;
    case EWorkbook::Csv:
        eError = ReadCsvTable(strSource, table, strDetail);
        break;
    }
    switch (eError) {
    case ESheetError::None:
        return PlanFromSheetTable(store, table, strSource, options);
    case ESheetError::Unreadable:
        return FailedPlan(Text(kIdImportUnreadable, {strSource}));
    case ESheetError::Protected:
        return FailedPlan(Text(kIdImportProtected, {strSource}));
    case ESheetError::Damaged:
        return FailedPlan(Text(kIdImportDamaged, {strSource, strDetail}));
    case ESheetError::TooLarge:
        // A detail selects the message that quotes it; without one the message names just the
        // file.
        if (!strDetail.empty())
            return FailedPlan(Text(kIdImportSheetTooLarge, {strSource, strDetail}));
        return FailedPlan(Text(kIdImportTooLarge, {strSource}));
    case ESheetError::OtherFormat: {
        const std::string strFormat =
            strDetail == "xls" ? "Excel 97–2003 (.xls)" : "OpenDocument Flat XML (.fods)";
        // Named as a workbook it is not, the file is not what its name says.
        if (eWorkbook == EWorkbook::Xlsx && Extension(strSource) == "xlsx")
            return FailedPlan(Text(kIdImportNotXlsx, {strSource, strFormat}));
        return FailedPlan(Text(kIdImportNotSupported, {strSource, strFormat}));
    }
    }
    return FailedPlan(Text(kIdImportUnreadable, {strSource}));
}

// ---------------------------------------------------------------------------
// A TSV file as "tessaro-cli price --from" reads it: key<TAB>price or
// key<TAB>offset<TAB>price, the offset also as file:offset.

CImportPlan PlanFromPriceList(const CSiaStore& store, const CPriceList& list,
                              const std::string& strSource, const CImportOptions& options) {
    const std::string strName = FileNameOf(strSource);
    switch (list.eError) {
    case EPriceListError::None:
        break;
    case EPriceListError::Unreadable:
        return FailedPlan(Text(kIdImportUnreadable, {strSource}));
    case EPriceListError::TooLarge:
        return FailedPlan(Text(kIdImportTooLarge, {strSource}));
    default:
        return FailedPlan(PriceListErrorText(list, strName));
    }
    // Unmatched rows go into the plan at once, while prices wait in the collector until Finish,
    // because a later row may name the same line again. In the finished plan the unmatched rows
    // therefore come first, whatever their place in the list.
    CImportPlan plan;
    CPriceCollector collector;
    for (const CPriceListEntry& entry : list.listEntries) {
        const std::string strRow = Text(kIdImportRow, {std::to_string(entry.nRow)});
        const CSiaPosition* pPosition = FindPositionByNumber(store, entry.strKey);
        if (!pPosition) {
            plan.listLines.push_back(
                UnmatchedLine(entry.strKey, strRow, Text(kIdReasonNoPosition)));
            // UnmatchedLine takes no row number, so it is set on the line just pushed.
            plan.listLines.back().nSourceRow = entry.nRow;
            continue;
        }
        const CNamedLines named = LinesNamed(*pPosition, entry.nFile, entry.nOffset);
        // As "price --from": an offset that two files of the set have for
        // the position prices neither.
        if (named.bAmbiguous)
            return FailedPlan(
                Text(kIdImportAmbiguous,
                     {strName + ", " + strRow, pPosition->m_strKey, std::to_string(*entry.nOffset),
                      std::to_string(named.listLines[0]->m_nFileNo),
                      std::to_string(named.listLines[1]->m_nFileNo)}));
        // The written text is kept only when taking it rounds to the cent. DescribeImport mentions
        // a rounding wherever this string is not empty.
        const std::string strRounded =
            IsRoundedPrice(entry.strPrice, false) ? entry.strPrice : std::string();
        for (const CSiaQuantityLine* pLine : named.listLines)
            collector.Add(*pPosition, *pLine, entry.nCents, strRow, strRounded, entry.nRow);
        // The position exists but the row names none of its lines. The plan shows the position's
        // own key here, not the key as written in the list.
        if (named.listLines.empty()) {
            plan.listLines.push_back(
                UnmatchedLine(pPosition->m_strKey, strRow, Text(kIdReasonNoLine)));
            plan.listLines.back().nSourceRow = entry.nRow;
        }
    }
    collector.Finish(options, plan);
    // Set only after all entries are handled and the collector is finished; ImportedPrices returns
    // nothing for a plan without it.
    plan.bRead = true;
    return plan;
}

// ---------------------------------------------------------------------------
// Another tender, priced earlier

// Passes every call on, with the paths of the earlier tender's private copy
// in the messages replaced by the path the user gave: the copy is ours, and
// its name in the private folder tells the user nothing.
class CSourceNaming : public CForwardingInteraction {
public:
    CSourceNaming(CUserInteraction& inner, std::vector<std::string> listCopies,
                  std::string strSource)
        : CForwardingInteraction(inner), m_listCopies(std::move(listCopies)),
          m_strSource(std::move(strSource)) {}
    // With no copies the text passes unchanged. The search resumes behind the inserted path, so a
    // source path that itself contains a copy's path is not replaced again without end. A copy's
    // path must not be empty, since an empty string is found everywhere.
    void Message(const std::string& strText, bool bBeep) override {
        std::string strNamed = strText;
        for (const std::string& strCopy : m_listCopies)
            for (size_t nAt = 0; (nAt = strNamed.find(strCopy, nAt)) != std::string::npos;
                 nAt += m_strSource.size())
                strNamed.replace(nAt, strCopy.size(), m_strSource);
        m_inner.Message(strNamed, bBeep);
    }

private:
    std::vector<std::string> m_listCopies;
    std::string m_strSource;
};

// Loads the earlier tender into its own store. A packed file is unpacked
// where it lies when it is opened, and then deleted; the earlier offer is
// the estimator's own, so a copy in the private folder is unpacked instead.
// Its header is checked first, so that a file padded far beyond what it
// declares is never copied.
bool LoadSourceTender(CSiaStore& source, const std::string& strSource, CUserInteraction& ui,
                      std::string& strError, std::string& strScratchFolder) {
    std::vector<std::string> listMessages;
    CMessageLog log(ui, listMessages);
    // Takes the last message recorded as the error, and the fallback only when nothing was
    // recorded.
    auto failed = [&](const std::string& strFallback) {
        strError = listMessages.empty() ? strFallback : listMessages.back();
        return false;
    };
    std::string strPath = strSource;
    std::vector<std::string> listCopies;
    if (IsPackedFile(strSource)) {
        if (!CheckPackedFile(strSource, log))
            return failed(Text(kIdImportUnreadable, {strSource}));
        // The folder is asked for through ui and not through log, so what is reported there does
        // not reach listMessages; the error is set directly instead of by failed().
        std::optional<std::string> strPrivate = PrivateTempFolder(ui);
        if (!strPrivate) {
            strError = Text(kIdImportUnreadable, {strSource});
            return false;
        }
        std::random_device random;
        // The caller gets the name before the folder is made, so PlanFromTender removes it even
        // when the copying fails halfway. The random suffix makes it unlikely that two imports
        // share a folder.
        strScratchFolder = *strPrivate + "/import-" + std::to_string(random());
        std::error_code ec;
        std::filesystem::create_directory(strScratchFolder, ec);
        strPath = strScratchFolder + "/" + FileNameOf(strSource);
        // ec may still hold the error of create_directory and is tested first, so no copy is tried
        // into a folder that could not be made.
        if (ec || !std::filesystem::copy_file(strSource, strPath, ec))
            return failed(Text(kIdCannotOpen, {strSource}));
        // The files the unpacking makes of the copy, as its messages name them.
        const std::string strBase = SiaBaseName(strPath).value_or(strPath);
        listCopies = {strPath, strBase + ".01S", strBase + ".01E"};
    }
    // Messages reach naming first and log second, so the log, and an error taken from it, names
    // the user's path and not the copy's.
    CSourceNaming naming(log, listCopies, strSource);
    source.m_strFilePath = strPath;
    const bool bLoaded = LoadTender(source, naming).bLoaded;
    // Runs before the result is tested, so the temporary hierarchy copy is dealt with after a
    // failed load as well.
    RemoveHierarchyCopy(source.m_strHierarchyTemp);
    if (!bLoaded)
        return failed(Text(kIdLoadFailed, {strSource}));
    return true;
}

CImportPlan PlanFromTender(const CSiaStore& store, const std::string& strSource,
                           const CImportOptions& options, CUserInteraction& ui) {
    CSiaStore source;
    std::string strError, strScratchFolder;
    const bool bLoaded = LoadSourceTender(source, strSource, ui, strError, strScratchFolder);
    // Loading is over, so the private copy goes whether it worked or not. With the error code, a
    // file that cannot be deleted does not throw, and the plan is made all the same.
    if (!strScratchFolder.empty()) {
        std::error_code ec;
        std::filesystem::remove_all(strScratchFolder, ec);
    }
    if (!bLoaded)
        return FailedPlan(strError);

    const std::string strName = FileNameOf(strSource);
    CImportPlan plan;
    CPriceCollector collector;
    // Walks this tender's positions in their own order. A position without quantity lines is
    // skipped because it has nowhere to put a price.
    for (const std::string& strKey : store.m_listPositionKeys) {
        const CSiaPosition* pPosition = store.FindPosition(strKey);
        const CSiaPosition* pEarlier = source.FindPosition(strKey);
        if (!pPosition || !pEarlier || pPosition->m_listQuantities.empty())
            continue;
        // The earlier position's price: that of its priced lines when they
        // agree.
        std::vector<long long> listPrices;
        // Collects the distinct prices of the priced lines. Lines at 12.50, 12.50 and unpriced
        // give {1250}, which then goes to all lines of the position here; 12.50 and 13.00 give two
        // entries and end as a conflict.
        for (const auto& pLine : pEarlier->m_listQuantities) {
            const long long nCents = pLine->m_nPriceCents;
            if (pLine->m_bPriced &&
                std::find(listPrices.begin(), listPrices.end(), nCents) == listPrices.end())
                listPrices.push_back(nCents);
        }
        // An earlier position without any price is passed over; it does not clear the price this
        // tender has.
        if (listPrices.empty())
            continue;
        const std::string strFrom = Text(kIdImportSourceTender, {strKey, strName});
        // An earlier file may hold a price of more digits than a price
        // field of ours takes: refused here rather than by the save.
        for (long long nCents : listPrices)
            if (!FitsPriceField(nCents))
                return FailedPlan(strFrom + ": " +
                                  Text(kIdPriceTooLarge, {PriceText(nCents), strKey}));
        // A price for one unit says nothing about another, so the position is reported as
        // unmatched although its key was found. The test comes before the one for differing
        // prices, so a position with both problems is reported for its unit only.
        if (pEarlier->m_strUnit != pPosition->m_strUnit) {
            plan.listLines.push_back(UnmatchedLine(
                strKey, strFrom,
                Text(kIdReasonUnit, {pEarlier->m_strUnit.Str(), pPosition->m_strUnit.Str()})));
            continue;
        }
        if (listPrices.size() > 1) {
            std::string strPrices;
            for (long long nCents : listPrices)
                strPrices += (strPrices.empty() ? "" : ", ") + PriceText(nCents);
            // The conflict concerns the position and not one of its lines, so no file number or
            // offset is set. It goes into the plan directly, since no single price can be given to
            // the collector.
            CImportLine conflict =
                UnmatchedLine(strKey, strFrom, Text(kIdReasonPrices, {strPrices}));
            conflict.eAction = EImportAction::Conflict;
            plan.listLines.push_back(conflict);
            continue;
        }
        // All lines of the position get the same price, so the collector meets no conflict here;
        // it decides between a price, a change and no entry.
        for (const auto& pLine : pPosition->m_listQuantities)
            collector.Add(*pPosition, *pLine, listPrices.front(), strFrom);
    }
    collector.Finish(options, plan);
    // Priced positions of the earlier tender that this one does not have.
    for (const std::string& strKey : source.m_listPositionKeys) {
        const CSiaPosition* pEarlier = source.FindPosition(strKey);
        if (!pEarlier || store.FindPosition(strKey))
            continue;
        // The first priced line is enough: the break keeps a position with several of them to one
        // entry. Positions without a priced line are not reported.
        for (const auto& pLine : pEarlier->m_listQuantities)
            if (pLine->m_bPriced) {
                plan.listLines.push_back(
                    UnmatchedLine(strKey, Text(kIdImportSourceTender, {strKey, strName}),
                                  Text(kIdReasonNoPosition)));
                break;
            }
    }
    // Runs after Finish and the last push, so the lines added by the collector carry the file name
    // too.
    for (CImportLine& line : plan.listLines)
        line.strSourceFile = strName;
    plan.bRead = true;
    return plan;
}

bool IsTenderFile(const std::string& strPath) {
    if (IsPackedFile(strPath))
        return true;
    // ".01S", ".02S" …: the files of a set.
    const std::string strExtension = Extension(strPath);
    // Digits followed by one closing s: "01s" passes, as its first non-digit is at index 2, the
    // last one. "xls" fails because that index is 0, and "1s" is too short.
    return strExtension.size() >= 3 && strExtension.back() == 's' &&
           strExtension.find_first_not_of("0123456789", 0) == strExtension.size() - 1;
}

} // namespace

CImportPlan PlanPriceImport(const CSiaStore& store, const std::string& strSource,
                            const CImportOptions& options, CUserInteraction& ui) {
    CWaitCursor wait(ui);
    std::error_code ec;
    // Missing files and folders both end here; with the error code the test gives false and does
    // not throw.
    if (!std::filesystem::is_regular_file(strSource, ec))
        return FailedPlan(Text(kIdCannotOpen, {strSource}));
    // The kind of source by its first bytes, then by its name: an
    // OpenDocument package names its kind uncompressed at its start.
    const std::string strStart = FileStart(strSource, 128);
    const std::string strExtension = Extension(strSource);
    // rfind with position 0 looks at the start only, so it works as a starts-with test, and a file
    // shorter than the pattern fails it.
    const bool bZip = strStart.rfind(std::string("PK\x03\x04", 4), 0) == 0;
    const bool bCompound =
        strStart.rfind(std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8), 0) == 0;
    // A zip file counts as OpenDocument by its contents alone: one named .ods without the type in
    // its first 128 bytes goes on to the Xlsx branch. A file that is no zip but is named .ods goes
    // to the Ods reader, which has to judge it.
    if ((bZip &&
         strStart.find("application/vnd.oasis.opendocument.spreadsheet") != std::string::npos) ||
        (!bZip && strExtension == "ods"))
        return PlanFromSpreadsheet(store, strSource, EWorkbook::Ods, options);
    // Compound files come here whatever their name. If the reader answers OtherFormat,
    // PlanFromSpreadsheet names the format in its message.
    if (bZip || bCompound || strExtension == "xlsx")
        return PlanFromSpreadsheet(store, strSource, EWorkbook::Xlsx, options);
    // A flat OpenDocument file is one XML document of the whole workbook.
    if (strExtension == "fods" ||
        (strStart.rfind("<?xml", 0) == 0 &&
         FileStart(strSource, 4096).find("opendocument.spreadsheet") != std::string::npos))
        return FailedPlan(
            Text(kIdImportNotSupported, {strSource, "OpenDocument Flat XML (.fods)"}));
    if (IsTenderFile(strSource))
        return PlanFromTender(store, strSource, options, ui);
    if (strExtension == "tsv")
        return PlanFromPriceList(store, ReadPriceList(strSource), strSource, options);
    return PlanFromSpreadsheet(store, strSource, EWorkbook::Csv, options);
}

// Tries the bytes as a table first and takes them as a bill only if there is a heading row.
// Otherwise the same bytes are read as a price list, and an error of the first attempt is dropped
// in favour of the second's result. The move therefore belongs in the last step.
CImportPlan PlanPriceImportText(const CSiaStore& store, std::string strBytes,
                                const std::string& strName, const CImportOptions& options) {
    if (strBytes.size() > kMaxSheetBytes)
        return FailedPlan(Text(kIdImportTooLarge, {strName}));
    CSheetTable table;
    std::string strDetail;
    if (ReadCsvText(strBytes, table, strDetail) == ESheetError::None && HasBillHeading(table))
        return PlanFromSheetTable(store, table, strName, options);
    return PlanFromPriceList(store, ReadPriceListText(std::move(strBytes)), strName, options);
}

// Tells whether a written price has a fraction of a cent. The text of a number cell is parsed as a
// double; other text is checked digit by digit after its last point or comma. Text that does not
// parse, or has no separator, counts as not rounded.
bool IsRoundedPrice(const std::string& strText, bool bNumberCell) {
    if (bNumberCell) {
        double dValue = 0.0;
        const auto result =
            std::from_chars(strText.data(), strText.data() + strText.size(), dValue);
        if (result.ec != std::errc() || !std::isfinite(dValue))
            return false;
        // Cents held in a double are seldom exact, so a thousandth of a cent is tolerated: 12.345
        // gives 1234.5, half a cent off, and counts as rounded, while 12.34 gives about 1234 and
        // does not. fabs treats negative prices alike. From 1e15 cents on the answer is false.
        const double dCents = std::fabs(dValue) * 100.0;
        return std::fabs(dCents - std::round(dCents)) > 1e-3 && dCents < 1e15;
    }
    const size_t nPoint = strText.find_last_of(".,");
    if (nPoint == std::string::npos)
        return false;
    size_t nEnd = nPoint + 1;
    while (nEnd < strText.size() && strText[nEnd] >= '0' && strText[nEnd] <= '9')
        ++nEnd;
    // Starts at the third decimal. In "12.345" the point is at 2, so i starts at 5 and finds the
    // 5: rounded. "12.3400" has only zeros there, and "12.5" does not enter the loop.
    for (size_t i = nPoint + 3; i < nEnd; ++i)
        if (strText[i] != '0')
            return true;
    return false;
}

// Turns the plan's price, change and clear lines into prices for lines of this store; the other
// actions are left out, and so is a line whose position is not found. The result points into the
// store, so it must be used while those lines exist.
std::vector<CLinePrice> ImportedPrices(CSiaStore& store, const CImportPlan& plan) {
    std::vector<CLinePrice> listPrices;
    if (!plan.bRead)
        return listPrices;
    for (const CImportLine& line : plan.listLines) {
        // A clear is handed on as an empty optional. Its nNewCents is 0 from the collector and
        // would otherwise set a price of zero.
        const bool bClear = line.eAction == EImportAction::Clear;
        if (line.eAction != EImportAction::Price && line.eAction != EImportAction::Change &&
            !bClear)
            continue;
        CSiaPosition* pPosition = store.FindPosition(line.strKey);
        if (!pPosition)
            continue;
        // File number and offset are needed together, because two files of a set can have the same
        // offset for a position.
        for (auto& pLine : pPosition->m_listQuantities)
            if (pLine->m_nFileNo == line.nFileNo && pLine->m_nPriceOffset == line.nPriceOffset)
                listPrices.push_back(
                    {pLine.get(), bClear ? std::nullopt : std::optional<long long>(line.nNewCents),
                     pPosition});
    }
    return listPrices;
}

// A plan that was not read gives an empty list, so SetLinePrices gets nothing to set.
void ApplyPriceImport(CSiaStore& store, const CImportPlan& plan) {
    SetLinePrices(store, ImportedPrices(store, plan));
}

// These words are fixed and do not come from the resource table, so they stay the same in every
// language. A value outside the enum gives an empty string.
const char* ImportActionName(EImportAction eAction) {
    switch (eAction) {
    case EImportAction::Price:
        return "price";
    case EImportAction::Change:
        return "change";
    case EImportAction::Unmatched:
        return "unmatched";
    case EImportAction::Conflict:
        return "conflict";
    case EImportAction::Clear:
        return "clear";
    case EImportAction::Note:
        return "note";
    }
    return "";
}

std::vector<std::string> DescribeImport(const CImportPlan& plan) {
    std::vector<std::string> listText;
    if (!plan.bRead) {
        listText.push_back(plan.strError);
        return listText;
    }
    // Indexed by the value of the action, so EImportAction must stay within 0 to 5, with Clear at
    // 4 and Note at 5 to fit the texts below. A further action needs a larger array as well as a
    // case in the switch.
    size_t arrCounts[6] = {0, 0, 0, 0, 0, 0};
    for (const CImportLine& line : plan.listLines) {
        ++arrCounts[static_cast<int>(line.eAction)];
        // A line is written as key, file number and offset: key K in file 1 at offset 2048 becomes
        // "K@1:2048".
        const std::string strLine = line.strKey + "@" + std::to_string(line.nFileNo) + ":" +
                                    std::to_string(line.nPriceOffset);
        // Where the import rounded the written price to the cent, it says so.
        std::string strRounded =
            line.strRounded.empty()
                ? std::string()
                : "; " + FormatResource(CResourceTable::Text(kIdOutcomeRounded),
                                        {line.strRounded, PriceText(line.nNewCents)});
        // The note joins the rounding text, which only the Price and Change cases print; a note on
        // another action does not show.
        if (!line.strNote.empty())
            strRounded += "; " + line.strNote;
        switch (line.eAction) {
        case EImportAction::Price:
            listText.push_back("+ " + strLine + "  " + PriceText(line.nNewCents) + "  (" +
                               line.strSource + strRounded + ")");
            break;
        case EImportAction::Change:
            listText.push_back("~ " + strLine + "  " + PriceText(line.nOldCents) + " -> " +
                               PriceText(line.nNewCents) + "  (" + line.strSource + strRounded +
                               ")");
            break;
        case EImportAction::Unmatched:
            listText.push_back("? " + line.strKey + "  (" + line.strSource +
                               "): " + line.strReason);
            break;
        case EImportAction::Conflict:
            // An offset of zero marks a conflict of a whole position, as PlanFromTender adds it,
            // and shows the key alone. A conflict found by the collector shows its line.
            listText.push_back("! " + (line.nPriceOffset ? strLine : line.strKey) + "  (" +
                               line.strSource + "): " + line.strReason);
            break;
        case EImportAction::Clear:
            listText.push_back("- " + strLine + "  " + PriceText(line.nOldCents) + " -> " +
                               CResourceTable::Text(kIdImportWithoutPrice) + "  (" +
                               line.strSource + ")");
            break;
        case EImportAction::Note:
            listText.push_back("# " + strLine + "  (" + line.strSource + "): " + line.strReason);
            break;
        }
    }
    // The counts form the last entry. These four appear even when they are zero.
    std::string strCounts =
        Text(kIdImportCounts, {std::to_string(arrCounts[0]), std::to_string(arrCounts[1]),
                               std::to_string(arrCounts[2]), std::to_string(arrCounts[3])});
    // Prices taken away and notes are counted where there are any.
    if (arrCounts[4])
        strCounts += ", " + Text(arrCounts[4] == 1 ? kIdCountClearOne : kIdCountClearMany,
                                 {std::to_string(arrCounts[4])});
    if (arrCounts[5])
        strCounts += ", " + Text(arrCounts[5] == 1 ? kIdCountNoteOne : kIdCountNoteMany,
                                 {std::to_string(arrCounts[5])});
    listText.push_back(strCounts);
    return listText;
}

} // namespace tessaro
