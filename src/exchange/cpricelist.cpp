/*
 * Turns rows split at tabs into price entries checked one by one, and finds the quantity lines an
 * entry means. Both readers, from a path and from bytes, only fill a sheet table and hand it with
 * the reader's error to one shared routine, so a file and standard input obey the same rules. That
 * routine returns either every entry or a single fault with its row, field and key, which
 * PriceListErrorText later turns into a message. LinesNamed works apart from the reading: it takes
 * the file and offset that ParseLineOffset produced, or numbers from a sheet's columns.
 */
#include "exchange/cpricelist.h"

#include "exchange/csheetreader.h"
#include "res/cresourceids.h"
#include "res/cresourcetable.h"
#include "sia451/cnumberformat.h"

#include <charconv>
#include <utility>

namespace tessaro {

namespace {

// Only blanks and carriage returns go, at both ends; other white space stays and makes a field
// count as not empty.
std::string Trim(std::string_view str) {
    while (!str.empty() && (str.front() == ' ' || str.front() == '\r'))
        str.remove_prefix(1);
    while (!str.empty() && (str.back() == ' ' || str.back() == '\r'))
        str.remove_suffix(1);
    return std::string(str);
}

// Accepts nothing but a whole number from 0 up to the largest int: from_chars skips no blanks,
// takes no plus sign and reports overflow, and the end check refuses "12a". That text still leaves
// 12 in nValue, so the value counts only when the result is true.
bool Number(std::string_view str, int& nValue) {
    const auto result = std::from_chars(str.data(), str.data() + str.size(), nValue);
    return !str.empty() && result.ec == std::errc() && result.ptr == str.data() + str.size() &&
           nValue >= 0;
}

CPriceList Fault(EPriceListError eError, int nRow = 0, const std::string& strField = {},
                 const std::string& strKey = {}) {
    CPriceList list;
    list.eError = eError;
    list.nErrorRow = nRow;
    list.strField = strField;
    list.strKey = strKey;
    return list;
}

} // namespace

// "2:40" gives file 2 and offset 40, "40" leaves nFile empty, and "0:40" or "1:2:3" is refused. On
// false nFile may already be set, as for "2:x", so test the result before using either value.
bool ParseLineOffset(std::string_view strText, std::optional<int>& nFile, int& nOffset) {
    const size_t nColon = strText.find(':');
    nFile.reset();
    if (nColon != std::string_view::npos) {
        int nNumber = 0;
        if (!Number(strText.substr(0, nColon), nNumber) || nNumber < 1)
            return false;
        nFile = nNumber;
        strText.remove_prefix(nColon + 1);
    }
    return Number(strText, nOffset);
}

namespace {

// Each fault returns a fresh list, which drops the entries gathered so far: a caller never gets
// half a price list.
CPriceList PriceListOf(ESheetError eError, const CSheetTable& table) {
    if (eError == ESheetError::TooLarge)
        return Fault(EPriceListError::TooLarge);
    if (eError != ESheetError::None)
        return Fault(EPriceListError::Unreadable);
    CPriceList list;
    for (const CSheetRow& row : table.listRows) {
        // Only a single blank cell makes a row blank; a row with a tab in it has two fields and
        // must pass the checks below.
        if (row.listCells.size() == 1 && Trim(row.listCells[0].strText).empty())
            continue;
        if (row.listCells.size() != 2 && row.listCells.size() != 3)
            return Fault(EPriceListError::Fields, row.nRow);
        CPriceListEntry entry;
        entry.nRow = row.nRow;
        entry.strKey = Trim(row.listCells[0].strText);
        // The price is the last field in both forms, the second of two or the third of three.
        entry.strPrice = Trim(row.listCells.back().strText);
        if (row.listCells.size() == 3) {
            const std::string strOffset = Trim(row.listCells[1].strText);
            int nOffset = 0;
            // An empty offset is refused rather than read as absent, since an entry without an
            // offset means every line of the position.
            if (strOffset.empty())
                return Fault(EPriceListError::NoOffset, row.nRow, strOffset, entry.strKey);
            if (!ParseLineOffset(strOffset, entry.nFile, nOffset))
                return Fault(EPriceListError::BadOffset, row.nRow, strOffset, entry.strKey);
            entry.nOffset = nOffset;
        }
        // The same rule as a price typed into the grid; a price the file
        // cannot hold is refused here, before anything is changed.
        const std::optional<long long> nCents = ParsePriceCents(entry.strPrice);
        if (!nCents)
            return Fault(EPriceListError::NotAPrice, row.nRow, entry.strPrice, entry.strKey);
        if (!FitsPriceField(*nCents))
            return Fault(EPriceListError::PriceTooLarge, row.nRow, entry.strPrice, entry.strKey);
        entry.nCents = *nCents;
        list.listEntries.push_back(std::move(entry));
    }
    return list;
}

} // namespace

CPriceList ReadPriceList(const std::string& strPath) {
    CSheetTable table;
    std::string strDetail;
    const ESheetError eError = ReadTsvTable(strPath, table, strDetail);
    return PriceListOf(eError, table);
}

CPriceList ReadPriceListText(std::string strBytes) {
    CSheetTable table;
    std::string strDetail;
    const ESheetError eError = ReadTsvText(std::move(strBytes), table, strDetail);
    return PriceListOf(eError, table);
}

std::string PriceListErrorText(const CPriceList& list, const std::string& strName) {
    // Used only for errors that belong to a row; for the others nErrorRow is still 0 and the text
    // is dropped.
    const std::string strWhere =
        strName + ", " +
        FormatResource(CResourceTable::Text(kIdImportRow), {std::to_string(list.nErrorRow)});
    switch (list.eError) {
    case EPriceListError::None:
    case EPriceListError::Unreadable:
    case EPriceListError::TooLarge:
        break;
    case EPriceListError::Fields:
        return FormatResource(CResourceTable::Text(kIdPriceListFields), {strWhere});
    case EPriceListError::NoOffset:
        return FormatResource(CResourceTable::Text(kIdPriceListNoOffset), {strWhere});
    case EPriceListError::BadOffset:
        return FormatResource(CResourceTable::Text(kIdPriceListBadOffset),
                              {strWhere, list.strField});
    case EPriceListError::NotAPrice:
        return FormatResource(CResourceTable::Text(kIdImportNotAPrice), {strWhere, list.strField});
    case EPriceListError::PriceTooLarge:
        return strWhere + ": " +
               FormatResource(CResourceTable::Text(kIdPriceTooLarge), {list.strField, list.strKey});
    }
    return std::string();
}

// The pointers belong to the position and last only as long as its lines. A file without an offset
// filters nothing. No match gives an empty list, which the caller has to check before taking the
// first line.
CNamedLines LinesNamed(const CSiaPosition& position, std::optional<int> nFile,
                       std::optional<int> nOffset) {
    CNamedLines named;
    for (const auto& pLine : position.m_listQuantities) {
        if (nOffset && (pLine->m_nPriceOffset != *nOffset || (nFile && pLine->m_nFileNo != *nFile)))
            continue;
        named.listLines.push_back(pLine.get());
    }
    // An offset is a place in one file: the same position may have a line
    // at the same place in another file of the set.
    named.bAmbiguous = nOffset && !nFile && named.listLines.size() > 1;
    return named;
}

} // namespace tessaro
