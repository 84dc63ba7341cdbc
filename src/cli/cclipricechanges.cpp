/*
 * Collects price changes from KEY=PRICE arguments or from a price list and sets them on the
 * quantity lines of a store. Both kinds of input end in one list, where each change keeps a text
 * saying where it came from, for messages that come up later. Applying takes two passes: the first
 * finds the position and lines of every change and stops at the first that does not fit, the
 * second writes the prices. The second also records old and new prices, from which the report is
 * made.
 */
#include "cli/cclipricechanges.h"

#include "cli/ccliprinter.h"
#include "exchange/cpricelist.h"
#include "exchange/csheetreader.h"
#include "platform/cplatformconsole.h"
#include "platform/cplatformpath.h"
#include "res/cresourceids.h"
#include "res/cresourcetable.h"
#include "sia451/clineprices.h"
#include "sia451/cnumberformat.h"
#include "sia451/csiafiles.h"

#include <string_view>

namespace tessaro {

namespace {

std::string Text(int nId, const std::vector<std::string>& listArgs) {
    return FormatResource(CResourceTable::Text(nId), listArgs);
}

} // namespace

// The change joins the list only after offset and price were both accepted, so a refused argument
// leaves the list as it was.
bool CCliPriceChanges::Add(const std::string& strKey, const std::string& strOffset,
                           const std::string& strPrice, const std::string& strWhere,
                           std::string& strError) {
    CChange change;
    change.strKey = strKey;
    change.strWhere = strWhere;
    // Without an offset both optionals stay empty, which stands for all lines of the position.
    if (!strOffset.empty()) {
        // "OFFSET", or "FILE:OFFSET" for the file of the set the line is in.
        int nOffset = 0;
        if (!ParseLineOffset(strOffset, change.nFile, nOffset)) {
            strError = Text(kIdPriceListBadOffset, {strWhere, strOffset});
            return false;
        }
        change.nOffset = nOffset;
    }
    // The same rule as a price typed into the grid, and a price the file
    // cannot hold is refused here, before anything is changed or saved.
    const CTypedPrice price = ReadTypedPrice(strPrice);
    if (price.nRefusal) {
        strError = strWhere + ": " + Text(price.nRefusal, {strPrice, strKey});
        return false;
    }
    // The cents are read only once no refusal is set.
    change.nCents = *price.nCents;
    m_listChanges.push_back(change);
    return true;
}

bool CCliPriceChanges::AddSetArgument(const std::string& strArgument, std::string& strError) {
    const std::string strWhere = "--set " + strArgument;
    // "211151200@2:40=12.50" is cut at the last '=' into "211151200@2:40" and "12.50", then at the
    // '@' into the key "211151200" and the offset "2:40".
    size_t nEquals = strArgument.rfind('=');
    if (nEquals == std::string::npos) {
        strError = Text(kIdCliSetForm, {strWhere});
        return false;
    }
    std::string strKey = strArgument.substr(0, nEquals);
    std::string strOffset;
    if (size_t nAt = strKey.find('@'); nAt != std::string::npos) {
        strOffset = strKey.substr(nAt + 1);
        strKey.erase(nAt);
        // An '@' with nothing behind it must be refused here: Add takes an empty offset as none
        // given, and "211151200@=5" would then price every line of the position.
        if (strOffset.empty()) {
            strError = Text(kIdPriceListNoOffset, {strWhere});
            return false;
        }
    }
    return Add(strKey, strOffset, strArgument.substr(nEquals + 1), strWhere, strError);
}

bool CCliPriceChanges::AddFromTsv(const std::string& strPath, std::string& strError) {
    // Read as the price import reads a price list, so that a file means the
    // same to both commands; "-" is standard input, as for the import.
    CPriceList list;
    // Messages about a row use the name without its folder; those about a file that cannot be read
    // or is too large give the whole path.
    std::string strName = FileNameOf(strPath);
    if (strPath == "-") {
        strName = CResourceTable::Text(kIdCliStandardInput);
        std::string strBytes;
        if (!ReadStandardInput(strBytes, kMaxSheetBytes)) {
            strError = Text(kIdCliCannotRead, {strName});
            return false;
        }
        // Too much input gets a message of its own, apart from input that cannot be read.
        if (strBytes.size() > kMaxSheetBytes) {
            strError = Text(kIdImportTooLarge, {strName});
            return false;
        }
        list = ReadPriceListText(std::move(strBytes));
    } else {
        list = ReadPriceList(strPath);
    }
    switch (list.eError) {
    case EPriceListError::None:
        break;
    case EPriceListError::Unreadable:
        strError = Text(kIdCliCannotRead, {strPath == "-" ? strName : strPath});
        return false;
    case EPriceListError::TooLarge:
        strError = Text(kIdImportTooLarge, {strPath == "-" ? strName : strPath});
        return false;
    default:
        strError = PriceListErrorText(list, strName);
        return false;
    }
    // Reached only when the whole list was read without error, so a bad list adds no changes. Its
    // prices are already in cents and do not go through Add.
    for (const CPriceListEntry& entry : list.listEntries) {
        CChange change;
        change.strKey = entry.strKey;
        change.nFile = entry.nFile;
        change.nOffset = entry.nOffset;
        change.nCents = entry.nCents;
        change.strWhere = strName + ", " + Text(kIdImportRow, {std::to_string(entry.nRow)});
        m_listChanges.push_back(change);
    }
    return true;
}

// Needs nOffset to be set. File 2 and offset 40 give "2:40", without a file just "40": the forms
// in which the user may have given it.
std::string CCliPriceChanges::OffsetText(const CChange& change) {
    return (change.nFile ? std::to_string(*change.nFile) + ":" : std::string()) +
           std::to_string(*change.nOffset);
}

bool CCliPriceChanges::Apply(CSiaStore& store, std::vector<CChanged>& listChanged,
                             std::string& strError) const {
    // The positions named, found as the price import finds them ("211151200"
    // too), all checked before any price is changed.
    std::vector<CSiaPosition*> listPositions;
    // Each change adds one entry to listPositions, even when two name the same position, so that
    // the second pass can pair both lists by index.
    for (const CChange& change : m_listChanges) {
        CSiaPosition* pPosition = FindPositionByNumber(store, change.strKey);
        if (!pPosition) {
            strError = change.strWhere + ": " + Text(kIdCliNoPosition, {change.strKey});
            return false;
        }
        if (pPosition->m_listQuantities.empty()) {
            strError = change.strWhere + ": " + Text(kIdCliNoQuantities, {change.strKey});
            return false;
        }
        const CNamedLines named = LinesNamed(*pPosition, change.nFile, change.nOffset);
        if (named.listLines.empty()) {
            strError =
                change.strWhere + ": " + Text(kIdCliNoLineAt, {change.strKey, OffsetText(change)});
            return false;
        }
        // The same offset can occur in several files of the set. The message names the first two
        // files found, so that the user can repeat the change as FILE:OFFSET.
        if (named.bAmbiguous) {
            strError = Text(kIdImportAmbiguous,
                            {change.strWhere, pPosition->m_strKey, std::to_string(*change.nOffset),
                             std::to_string(named.listLines[0]->m_nFileNo),
                             std::to_string(named.listLines[1]->m_nFileNo)});
            return false;
        }
        listPositions.push_back(pPosition);
    }
    for (size_t i = 0; i < m_listChanges.size(); ++i) {
        const CChange& change = m_listChanges[i];
        CSiaPosition& position = *listPositions[i];
        // The loop may run over a member of the returned temporary, since binding the range to
        // that member keeps the whole object alive until the loop ends.
        for (const CSiaQuantityLine* pNamed :
             LinesNamed(position, change.nFile, change.nOffset).listLines) {
            // pNamed points to a const line, so the line is searched by its address among the
            // position's own, where it can be written.
            for (auto& pLine : position.m_listQuantities) {
                if (pLine.get() != pNamed)
                    continue;
                // A price set on an unpriced line prices it, also at 0.
                CChanged changed;
                // The old values must be taken before SetLinePrices overwrites them. When two
                // changes name the same line, the second has the price set by the first as its old
                // one.
                changed.strKey = position.m_strKey;
                changed.nFile = pLine->m_nFileNo;
                changed.nOffset = pLine->m_nPriceOffset;
                changed.bOldPriced = pLine->m_bPriced;
                changed.nOldCents = pLine->m_nPriceCents;
                changed.nNewCents = change.nCents;
                // An empty result means that nothing changed, for instance when the line already
                // had this price, so the line stays out of the report.
                if (SetLinePrices(store, {{pLine.get(), change.nCents}}).empty())
                    continue;
                listChanged.push_back(changed);
            }
        }
    }
    return true;
}

// With the key "211151200", file 2, offset 40, 1200 and 1250 cents the line is "211151200@2:40
// 12.00 -> 12.50". Lines come in the order in which they were changed.
std::vector<std::string> CCliPriceChanges::Report(const std::vector<CChanged>& listChanged) {
    std::vector<std::string> listReport;
    for (const CChanged& changed : listChanged)
        listReport.push_back(changed.strKey + "@" + LineAt(changed.nFile, changed.nOffset) + " " +
                             FormatCents(changed.nOldCents) + " -> " +
                             FormatCents(changed.nNewCents));
    return listReport;
}

} // namespace tessaro
