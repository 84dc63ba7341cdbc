#include "exchange/cpriceimport.h"

#include "exchange/cbillsheet.h"
#include "exchange/cpricelist.h"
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

std::string Trim(std::string_view str) {
    while (!str.empty() && (str.front() == ' ' || str.front() == '\t'))
        str.remove_prefix(1);
    while (!str.empty() && (str.back() == ' ' || str.back() == '\t' || str.back() == '\r'))
        str.remove_suffix(1);
    return std::string(str);
}

std::string Lower(std::string str) {
    for (char& ch : str)
        if (ch >= 'A' && ch <= 'Z')
            ch = static_cast<char>(ch - 'A' + 'a');
    return str;
}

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

// A number cell holds the binary value as its writer printed it, up to 17
// digits ("11.770000000000001"). Excel shows and computes with 15
// significant digits, so the cents are taken from the value cut to those:
// a price the user sees as 1.005 is 1.01, as when typed into the grid.
std::optional<long long> NumberCellCents(const std::string& strText) {
    double dValue = 0.0;
    const char* pEnd = strText.data() + strText.size();
    auto result = std::from_chars(strText.data(), pEnd, dValue);
    if (result.ec != std::errc() || result.ptr != pEnd || !std::isfinite(dValue))
        return std::nullopt;
    char szDigits[64];
    auto printed = std::to_chars(szDigits, szDigits + sizeof(szDigits), dValue,
                                 std::chars_format::scientific, 14);
    // "-1.23450000000000e+03": sign, 15 digits, exponent.
    std::string_view strSci(szDigits, static_cast<size_t>(printed.ptr - szDigits));
    const bool bNegative = strSci.front() == '-';
    if (bNegative)
        strSci.remove_prefix(1);
    const size_t nE = strSci.find('e');
    std::string strDigits =
        std::string(strSci.substr(0, 1)) + std::string(strSci.substr(2, nE - 2));
    int nExponent = 0;
    std::from_chars(strSci.data() + nE + 1 + (strSci[nE + 1] == '+'), strSci.data() + strSci.size(),
                    nExponent);
    // From 1e15 on, the 15 digits are all before the point (and the value is
    // far beyond any price field).
    if (nExponent >= 15)
        return bNegative ? -kMaxCents : kMaxCents;
    // Place the point after digit nExponent + 1.
    std::string strPlain;
    if (nExponent < 0)
        strPlain = "0." + std::string(static_cast<size_t>(-nExponent - 1), '0') + strDigits;
    else
        strPlain = strDigits.substr(0, static_cast<size_t>(nExponent) + 1) + "." +
                   strDigits.substr(static_cast<size_t>(nExponent) + 1);
    std::optional<long long> nCents = ParsePriceCents(strPlain);
    if (nCents && bNegative)
        *nCents = -*nCents;
    return nCents;
}

std::optional<int> IntegerCell(const CSheetCell& cell) {
    const std::string strText = Trim(cell.strText);
    double dValue = 0.0;
    const char* pEnd = strText.data() + strText.size();
    auto result = std::from_chars(strText.data(), pEnd, dValue);
    if (strText.empty() || result.ec != std::errc() || result.ptr != pEnd ||
        dValue != std::floor(dValue) || dValue < 0 || dValue > 2147483647.0)
        return std::nullopt;
    return static_cast<int>(dValue);
}

const CSheetCell* CellAt(const CSheetRow& row, int nColumn) {
    if (nColumn < 0 || static_cast<size_t>(nColumn) >= row.listCells.size())
        return nullptr;
    return &row.listCells[static_cast<size_t>(nColumn)];
}

// The prices the source names for one line of the store; more than one
// differing price is a conflict.
struct CCandidate {
    long long nCents = 0;
    std::string strSource;
    std::string strRounded; // the price as written, when taking it rounds it
};
struct CLinePrices {
    const CSiaPosition* pPosition = nullptr;
    const CSiaQuantityLine* pLine = nullptr;
    std::vector<CCandidate> listCandidates;
};

// Collects the prices per line in the order the lines were first named.
class CPriceCollector {
public:
    void Add(const CSiaPosition& position, const CSiaQuantityLine& line, long long nCents,
             const std::string& strSource, const std::string& strRounded = std::string()) {
        auto [it, bNew] = m_mapIndex.try_emplace(&line, m_listLines.size());
        if (bNew)
            m_listLines.push_back({&position, &line, {}});
        m_listLines[it->second].listCandidates.push_back({nCents, strSource, strRounded});
    }

    // Adds the plan's lines: a price for each line named, a conflict for a
    // line named with different prices.
    void Finish(const CImportOptions& options, CImportPlan& plan) const {
        for (const CLinePrices& prices : m_listLines) {
            const CSiaQuantityLine& line = *prices.pLine;
            CImportLine importLine;
            importLine.strKey = prices.pPosition->m_strKey;
            importLine.nFileNo = line.m_nFileNo;
            importLine.nPriceOffset = line.m_nPriceOffset;
            importLine.bOldPriced = line.m_bPriced;
            importLine.nOldCents = line.m_nPriceCents;
            importLine.strSource = prices.listCandidates.front().strSource;
            importLine.nNewCents = prices.listCandidates.front().nCents;
            importLine.strRounded = prices.listCandidates.front().strRounded;
            std::string strPrices;
            bool bConflict = false;
            for (const CCandidate& candidate : prices.listCandidates) {
                bConflict = bConflict || candidate.nCents != importLine.nNewCents;
                strPrices += (strPrices.empty() ? "" : ", ") + PriceText(candidate.nCents) + " (" +
                             candidate.strSource + ")";
            }
            if (bConflict) {
                importLine.eAction = EImportAction::Conflict;
                importLine.strReason = Text(kIdReasonPrices, {strPrices});
                plan.listLines.push_back(importLine);
                continue;
            }
            if (line.m_bPriced &&
                (options.bOnlyUnpriced || importLine.nOldCents == importLine.nNewCents))
                continue;
            importLine.eAction = line.m_bPriced ? EImportAction::Change : EImportAction::Price;
            plan.listLines.push_back(importLine);
        }
    }

private:
    std::vector<CLinePrices> m_listLines;
    std::map<const CSiaQuantityLine*, size_t> m_mapIndex;
};

CImportLine Unmatched(const std::string& strKey, const std::string& strSource,
                      const std::string& strReason) {
    CImportLine line;
    line.eAction = EImportAction::Unmatched;
    line.strKey = strKey;
    line.strSource = strSource;
    line.strReason = strReason;
    return line;
}

CImportPlan Failed(const std::string& strError) {
    CImportPlan plan;
    plan.strError = strError;
    return plan;
}

// A price as a cell or a TSV field holds it; the error names where it is.
std::optional<long long> ReadPrice(const std::string& strText, bool bNumber,
                                   const std::string& strKey, const std::string& strWhere,
                                   std::string& strError) {
    std::optional<long long> nCents = bNumber ? NumberCellCents(strText) : ParsePriceCents(strText);
    if (!nCents) {
        strError = Text(kIdImportNotAPrice, {strWhere, strText});
        return std::nullopt;
    }
    if (!FitsPriceField(*nCents)) {
        strError = strWhere + ": " + Text(kIdPriceTooLarge, {strText, strKey});
        return std::nullopt;
    }
    return nCents;
}

// ---------------------------------------------------------------------------
// Our own export, edited in a spreadsheet

// The line of a row whose identity columns were removed: of the lines of
// its position that no other row names, the first of the row's quantity
// kind and quantity (which survive sorting), else the first in the file's
// order; null when every line is named already.
const CSiaQuantityLine* LineByContent(const CSiaPosition& position, const CSheetCell* pKind,
                                      const CSheetCell* pQuantity,
                                      std::set<const CSiaQuantityLine*>& setTaken) {
    const std::string strKind =
        pKind ? Trim(WithoutTextGuard(Trim(pKind->strText))) : std::string();
    std::optional<double> dQuantity;
    if (pQuantity && !Trim(pQuantity->strText).empty()) {
        const std::string strQuantity = Trim(pQuantity->strText);
        double dValue = 0.0;
        auto result =
            std::from_chars(strQuantity.data(), strQuantity.data() + strQuantity.size(), dValue);
        if (result.ec == std::errc())
            dQuantity = dValue;
    }
    const CSiaQuantityLine* pFound = nullptr;
    for (const auto& pLine : position.m_listQuantities) {
        if (setTaken.count(pLine.get()))
            continue;
        if (!pFound)
            pFound = pLine.get();
        if (strKind == std::string(1, pLine->m_chKind) && dQuantity &&
            FieldUnits(*dQuantity, 1000.0) == pLine->m_nQuantity) {
            pFound = pLine.get();
            break;
        }
    }
    if (pFound)
        setTaken.insert(pFound);
    return pFound;
}

// The columns of the sheet, by the heading row.
struct CTableColumns {
    int nKey = -1, nPrice = -1, nFile = -1, nOffset = -1, nKind = -1, nQuantity = -1;
};

// The columns of a heading row as the export writes them: the key is the
// first column so headed, every other the last. The export writes the
// chapter column, whose heading the tender's catalogue names, between the
// key and all the others, and an older export headed it "Preis" when the
// catalogue was so called: the price is never taken from it.
CTableColumns ColumnsOf(const CSheetRow& row) {
    CTableColumns columns;
    for (size_t i = 0; i < row.listCells.size(); ++i) {
        const std::string& strCell = row.listCells[i].strText;
        const int nColumn = static_cast<int>(i);
        if (columns.nKey < 0 && IsBillHeading(strCell, EBillColumn::Key))
            columns.nKey = nColumn;
        else if (IsBillHeading(strCell, EBillColumn::Price))
            columns.nPrice = nColumn;
        else if (IsBillHeading(strCell, EBillColumn::File))
            columns.nFile = nColumn;
        else if (IsBillHeading(strCell, EBillColumn::Offset))
            columns.nOffset = nColumn;
        else if (IsBillHeading(strCell, EBillColumn::Kind))
            columns.nKind = nColumn;
        else if (IsBillHeading(strCell, EBillColumn::Quantity))
            columns.nQuantity = nColumn;
    }
    return columns;
}

CImportPlan PlanFromTable(const CSiaStore& store, const CSheetTable& table,
                          const std::string& strSource, const CImportOptions& options) {
    const std::string strName = FileNameOf(strSource);
    // The heading row: the first with the key and the price column.
    CTableColumns columns;
    size_t nHeading = 0;
    for (; nHeading < table.listRows.size(); ++nHeading) {
        columns = ColumnsOf(table.listRows[nHeading]);
        if (columns.nKey >= 0 && columns.nPrice >= 0)
            break;
    }
    if (nHeading == table.listRows.size())
        return Failed(Text(kIdImportNoHeading, {strName, CResourceTable::Text(kIdHeadingPosition),
                                                CResourceTable::Text(kIdHeadingPrice)}));

    // Every row that names a price ends as matched, unmatched or in a
    // conflict. Rows whose hidden columns name their line are matched
    // first, so that a row without them never takes a line another row
    // names; those take the lines left, in the order of the sheet.
    struct CPriceRow {
        const CSheetRow* pRow = nullptr;
        const CSiaPosition* pPosition = nullptr;
        long long nCents = 0;
        std::string strRow;
        std::string strRounded;
    };
    std::vector<CPriceRow> listByContent;
    std::vector<std::pair<int, CImportLine>> listUnmatched; // by row number
    std::set<const CSiaQuantityLine*> setTaken;
    std::vector<std::tuple<const CSiaPosition*, const CSiaQuantityLine*, long long, std::string,
                           std::string>>
        listNamed;
    CImportPlan plan;
    for (size_t i = nHeading + 1; i < table.listRows.size(); ++i) {
        const CSheetRow& row = table.listRows[i];
        const CSheetCell* pKey = CellAt(row, columns.nKey);
        const CSheetCell* pPrice = CellAt(row, columns.nPrice);
        // The export guarded texts that a spreadsheet would take for a formula.
        const std::string strKey =
            pKey ? Trim(WithoutTextGuard(Trim(pKey->strText))) : std::string();
        const std::string strPrice = pPrice ? Trim(pPrice->strText) : std::string();
        // Blank rows, and rows whose price is empty, name no price.
        if (strKey.empty() || strPrice.empty())
            continue;
        const std::string strWhere =
            strName + ", " + Text(kIdImportRow, {std::to_string(row.nRow)});
        // A truth value or a date in the price column would read as a
        // number (1, 0, a count of days): refused as a text is that is no
        // price.
        if (pPrice->eKind == ESheetCellKind::Boolean)
            return Failed(Text(kIdImportBooleanCell, {strWhere}));
        if (pPrice->eKind == ESheetCellKind::Date)
            return Failed(Text(kIdImportDateCell, {strWhere}));
        const std::optional<long long> nCents =
            ReadPrice(strPrice, pPrice->bNumber, strKey, strWhere, plan.strError);
        if (!nCents)
            return Failed(plan.strError);
        const std::string strRow = Text(kIdImportRow, {std::to_string(row.nRow)});
        const std::string strRounded =
            IsRoundedPrice(strPrice, pPrice->bNumber) ? strPrice : std::string();
        const CSiaPosition* pPosition = FindPositionByNumber(store, strKey);
        if (!pPosition) {
            listUnmatched.push_back(
                {row.nRow, Unmatched(strKey, strRow, Text(kIdReasonNoPosition))});
            continue;
        }
        // The hidden columns name the line; where they were removed or
        // emptied, the row is matched by its content below.
        const CSheetCell* pFile = CellAt(row, columns.nFile);
        const CSheetCell* pOffset = CellAt(row, columns.nOffset);
        std::optional<int> nFileNo = pFile ? IntegerCell(*pFile) : std::nullopt;
        std::optional<int> nPriceOffset = pOffset ? IntegerCell(*pOffset) : std::nullopt;
        if (!nFileNo || !nPriceOffset) {
            listByContent.push_back({&row, pPosition, *nCents, strRow, strRounded});
            continue;
        }
        const CNamedLines named = LinesNamed(*pPosition, nFileNo, nPriceOffset);
        if (named.listLines.empty()) {
            listUnmatched.push_back(
                {row.nRow, Unmatched(pPosition->m_strKey, strRow, Text(kIdReasonNoLine))});
            continue;
        }
        setTaken.insert(named.listLines.front());
        listNamed.emplace_back(pPosition, named.listLines.front(), *nCents, strRow, strRounded);
    }
    CPriceCollector collector;
    for (const auto& [pPosition, pLine, nCents, strRow, strRounded] : listNamed)
        collector.Add(*pPosition, *pLine, nCents, strRow, strRounded);
    for (const CPriceRow& priceRow : listByContent) {
        const CSiaQuantityLine* pFound =
            LineByContent(*priceRow.pPosition, CellAt(*priceRow.pRow, columns.nKind),
                          CellAt(*priceRow.pRow, columns.nQuantity), setTaken);
        if (!pFound) {
            listUnmatched.push_back(
                {priceRow.pRow->nRow, Unmatched(priceRow.pPosition->m_strKey, priceRow.strRow,
                                                Text(kIdReasonLinesTaken))});
            continue;
        }
        collector.Add(*priceRow.pPosition, *pFound, priceRow.nCents, priceRow.strRow,
                      priceRow.strRounded);
    }
    std::stable_sort(listUnmatched.begin(), listUnmatched.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (auto& [nRow, line] : listUnmatched)
        plan.listLines.push_back(std::move(line));
    collector.Finish(options, plan);
    plan.bRead = true;
    return plan;
}

CImportPlan PlanFromSpreadsheet(const CSiaStore& store, const std::string& strSource, bool bXlsx,
                                const CImportOptions& options) {
    CSheetTable table;
    std::string strDetail;
    const ESheetError eError = bXlsx ? ReadXlsxTable(strSource, table, strDetail)
                                     : ReadCsvTable(strSource, table, strDetail);
    switch (eError) {
    case ESheetError::None:
        return PlanFromTable(store, table, strSource, options);
    case ESheetError::Unreadable:
        return Failed(Text(kIdImportUnreadable, {strSource}));
    case ESheetError::Protected:
        return Failed(Text(kIdImportProtected, {strSource}));
    case ESheetError::Damaged:
        return Failed(Text(kIdImportDamaged, {strSource, strDetail}));
    case ESheetError::TooLarge:
        if (!strDetail.empty())
            return Failed(Text(kIdImportSheetTooLarge, {strSource, strDetail}));
        return Failed(Text(kIdImportTooLarge, {strSource}));
    }
    return Failed(Text(kIdImportUnreadable, {strSource}));
}

// ---------------------------------------------------------------------------
// A TSV file as "tessaro-cli price --from" reads it: key<TAB>price or
// key<TAB>offset<TAB>price, the offset also as file:offset.

CImportPlan PlanFromTsv(const CSiaStore& store, const std::string& strSource,
                        const CImportOptions& options) {
    const CPriceList list = ReadPriceList(strSource);
    const std::string strName = FileNameOf(strSource);
    const std::string strWhere =
        strName + ", " + Text(kIdImportRow, {std::to_string(list.nErrorRow)});
    switch (list.eError) {
    case EPriceListError::None:
        break;
    case EPriceListError::Unreadable:
        return Failed(Text(kIdImportUnreadable, {strSource}));
    case EPriceListError::TooLarge:
        return Failed(Text(kIdImportTooLarge, {strSource}));
    case EPriceListError::Fields:
        return Failed(strWhere + ": key<TAB>price, key<TAB>offset<TAB>price");
    case EPriceListError::NoOffset:
    case EPriceListError::BadOffset:
        return Failed(strWhere + ": " + list.strField);
    case EPriceListError::NotAPrice:
        return Failed(Text(kIdImportNotAPrice, {strWhere, list.strField}));
    case EPriceListError::PriceTooLarge:
        return Failed(strWhere + ": " + Text(kIdPriceTooLarge, {list.strField, list.strKey}));
    }
    CImportPlan plan;
    CPriceCollector collector;
    for (const CPriceListEntry& entry : list.listEntries) {
        const std::string strRow = Text(kIdImportRow, {std::to_string(entry.nRow)});
        const CSiaPosition* pPosition = FindPositionByNumber(store, entry.strKey);
        if (!pPosition) {
            plan.listLines.push_back(Unmatched(entry.strKey, strRow, Text(kIdReasonNoPosition)));
            continue;
        }
        const CNamedLines named = LinesNamed(*pPosition, entry.nFile, entry.nOffset);
        // As "price --from": an offset that two files of the set have for
        // the position prices neither.
        if (named.bAmbiguous)
            return Failed(
                Text(kIdImportAmbiguous,
                     {strName + ", " + strRow, pPosition->m_strKey, std::to_string(*entry.nOffset),
                      std::to_string(named.listLines[0]->m_nFileNo),
                      std::to_string(named.listLines[1]->m_nFileNo)}));
        const std::string strRounded =
            IsRoundedPrice(entry.strPrice, false) ? entry.strPrice : std::string();
        for (const CSiaQuantityLine* pLine : named.listLines)
            collector.Add(*pPosition, *pLine, entry.nCents, strRow, strRounded);
        if (named.listLines.empty())
            plan.listLines.push_back(Unmatched(pPosition->m_strKey, strRow, Text(kIdReasonNoLine)));
    }
    collector.Finish(options, plan);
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
    auto failed = [&](const std::string& strFallback) {
        strError = listMessages.empty() ? strFallback : listMessages.back();
        return false;
    };
    std::string strPath = strSource;
    std::vector<std::string> listCopies;
    if (IsPackedFile(strSource)) {
        if (!CheckPackedFile(strSource, log))
            return failed(Text(kIdImportUnreadable, {strSource}));
        std::optional<std::string> strPrivate = PrivateTempFolder(ui);
        if (!strPrivate) {
            strError = Text(kIdImportUnreadable, {strSource});
            return false;
        }
        std::random_device random;
        strScratchFolder = *strPrivate + "/import-" + std::to_string(random());
        std::error_code ec;
        std::filesystem::create_directory(strScratchFolder, ec);
        strPath = strScratchFolder + "/" + FileNameOf(strSource);
        if (ec || !std::filesystem::copy_file(strSource, strPath, ec))
            return failed(Text(kIdCannotOpen, {strSource}));
        // The files the unpacking makes of the copy, as its messages name them.
        const std::string strBase = SiaBaseName(strPath).value_or(strPath);
        listCopies = {strPath, strBase + ".01S", strBase + ".01E"};
    }
    CSourceNaming naming(log, listCopies, strSource);
    source.m_strFilePath = strPath;
    const bool bLoaded = LoadTender(source, naming).bLoaded;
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
    if (!strScratchFolder.empty()) {
        std::error_code ec;
        std::filesystem::remove_all(strScratchFolder, ec);
    }
    if (!bLoaded)
        return Failed(strError);

    const std::string strName = FileNameOf(strSource);
    CImportPlan plan;
    CPriceCollector collector;
    for (const std::string& strKey : store.m_listPositionKeys) {
        const CSiaPosition* pPosition = store.FindPosition(strKey);
        const CSiaPosition* pEarlier = source.FindPosition(strKey);
        if (!pPosition || !pEarlier || pPosition->m_listQuantities.empty())
            continue;
        // The earlier position's price: that of its priced lines when they
        // agree.
        std::vector<long long> listPrices;
        for (const auto& pLine : pEarlier->m_listQuantities) {
            const long long nCents = pLine->m_nPriceCents;
            if (pLine->m_bPriced &&
                std::find(listPrices.begin(), listPrices.end(), nCents) == listPrices.end())
                listPrices.push_back(nCents);
        }
        if (listPrices.empty())
            continue;
        const std::string strFrom = Text(kIdImportSourceTender, {strKey, strName});
        // An earlier file may hold a price of more digits than a price
        // field of ours takes: refused here rather than by the save.
        for (long long nCents : listPrices)
            if (!FitsPriceField(nCents))
                return Failed(strFrom + ": " + Text(kIdPriceTooLarge, {PriceText(nCents), strKey}));
        if (pEarlier->m_strUnit != pPosition->m_strUnit) {
            plan.listLines.push_back(Unmatched(
                strKey, strFrom,
                Text(kIdReasonUnit, {pEarlier->m_strUnit.Str(), pPosition->m_strUnit.Str()})));
            continue;
        }
        if (listPrices.size() > 1) {
            std::string strPrices;
            for (long long nCents : listPrices)
                strPrices += (strPrices.empty() ? "" : ", ") + PriceText(nCents);
            CImportLine conflict = Unmatched(strKey, strFrom, Text(kIdReasonPrices, {strPrices}));
            conflict.eAction = EImportAction::Conflict;
            plan.listLines.push_back(conflict);
            continue;
        }
        for (const auto& pLine : pPosition->m_listQuantities)
            collector.Add(*pPosition, *pLine, listPrices.front(), strFrom);
    }
    collector.Finish(options, plan);
    // Priced positions of the earlier tender that this one does not have.
    for (const std::string& strKey : source.m_listPositionKeys) {
        const CSiaPosition* pEarlier = source.FindPosition(strKey);
        if (!pEarlier || store.FindPosition(strKey))
            continue;
        for (const auto& pLine : pEarlier->m_listQuantities)
            if (pLine->m_bPriced) {
                plan.listLines.push_back(Unmatched(strKey,
                                                   Text(kIdImportSourceTender, {strKey, strName}),
                                                   Text(kIdReasonNoPosition)));
                break;
            }
    }
    plan.bRead = true;
    return plan;
}

bool IsTenderFile(const std::string& strPath) {
    if (IsPackedFile(strPath))
        return true;
    // ".01S", ".02S" …: the files of a set.
    const std::string strExtension = Extension(strPath);
    return strExtension.size() >= 3 && strExtension.back() == 's' &&
           strExtension.find_first_not_of("0123456789", 0) == strExtension.size() - 1;
}

} // namespace

CImportPlan PlanPriceImport(const CSiaStore& store, const std::string& strSource,
                            const CImportOptions& options, CUserInteraction& ui) {
    CWaitCursor wait(ui);
    std::error_code ec;
    if (!std::filesystem::is_regular_file(strSource, ec))
        return Failed(Text(kIdCannotOpen, {strSource}));
    const std::string strStart = FileStart(strSource, 4);
    const std::string strExtension = Extension(strSource);
    if (strStart == std::string("PK\x03\x04", 4) || strExtension == "xlsx")
        return PlanFromSpreadsheet(store, strSource, true, options);
    if (IsTenderFile(strSource))
        return PlanFromTender(store, strSource, options, ui);
    if (strExtension == "tsv")
        return PlanFromTsv(store, strSource, options);
    return PlanFromSpreadsheet(store, strSource, false, options);
}

bool IsRoundedPrice(const std::string& strText, bool bNumberCell) {
    if (bNumberCell) {
        double dValue = 0.0;
        const auto result =
            std::from_chars(strText.data(), strText.data() + strText.size(), dValue);
        if (result.ec != std::errc() || !std::isfinite(dValue))
            return false;
        const double dCents = std::fabs(dValue) * 100.0;
        return std::fabs(dCents - std::round(dCents)) > 1e-3 && dCents < 1e15;
    }
    const size_t nPoint = strText.find_last_of(".,");
    if (nPoint == std::string::npos)
        return false;
    size_t nEnd = nPoint + 1;
    while (nEnd < strText.size() && strText[nEnd] >= '0' && strText[nEnd] <= '9')
        ++nEnd;
    for (size_t i = nPoint + 3; i < nEnd; ++i)
        if (strText[i] != '0')
            return true;
    return false;
}

std::vector<CLinePrice> ImportedPrices(CSiaStore& store, const CImportPlan& plan) {
    std::vector<CLinePrice> listPrices;
    if (!plan.bRead)
        return listPrices;
    for (const CImportLine& line : plan.listLines) {
        if (line.eAction != EImportAction::Price && line.eAction != EImportAction::Change)
            continue;
        CSiaPosition* pPosition = store.FindPosition(line.strKey);
        if (!pPosition)
            continue;
        for (auto& pLine : pPosition->m_listQuantities)
            if (pLine->m_nFileNo == line.nFileNo && pLine->m_nPriceOffset == line.nPriceOffset)
                listPrices.push_back({pLine.get(), line.nNewCents, pPosition});
    }
    return listPrices;
}

void ApplyPriceImport(CSiaStore& store, const CImportPlan& plan) {
    SetLinePrices(store, ImportedPrices(store, plan));
}

std::vector<std::string> DescribeImport(const CImportPlan& plan) {
    std::vector<std::string> listText;
    if (!plan.bRead) {
        listText.push_back(plan.strError);
        return listText;
    }
    size_t arrCounts[4] = {0, 0, 0, 0};
    for (const CImportLine& line : plan.listLines) {
        ++arrCounts[static_cast<int>(line.eAction)];
        const std::string strLine = line.strKey + "@" + std::to_string(line.nFileNo) + ":" +
                                    std::to_string(line.nPriceOffset);
        // Where the import rounded the written price to the cent, it says so.
        std::string strRounded =
            line.strRounded.empty()
                ? std::string()
                : "; " + FormatResource(CResourceTable::Text(kIdOutcomeRounded),
                                        {line.strRounded, PriceText(line.nNewCents)});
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
            listText.push_back("! " + (line.nPriceOffset ? strLine : line.strKey) + "  (" +
                               line.strSource + "): " + line.strReason);
            break;
        }
    }
    listText.push_back(
        Text(kIdImportCounts, {std::to_string(arrCounts[0]), std::to_string(arrCounts[1]),
                               std::to_string(arrCounts[2]), std::to_string(arrCounts[3])}));
    return listText;
}

} // namespace tessaro
