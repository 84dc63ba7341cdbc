#include "cli/cclipricechanges.h"

#include "exchange/cpricelist.h"
#include "platform/cplatformpath.h"
#include "res/cresourceids.h"
#include "res/cresourcetable.h"
#include "sia451/clineprices.h"
#include "sia451/cnumberformat.h"

#include <charconv>
#include <fstream>
#include <string_view>

namespace tessaro {

bool CCliPriceChanges::Add(const std::string& strKey, const std::string& strOffset,
                           const std::string& strPrice, const std::string& strWhere,
                           std::string& strError) {
    CChange change;
    change.strKey = strKey;
    if (!strOffset.empty()) {
        // "OFFSET", or "FILE:OFFSET" for the file of the set the line is in.
        int nOffset = 0;
        if (!ParseLineOffset(strOffset, change.nFile, nOffset)) {
            strError = strWhere + ": not a price offset: " + strOffset;
            return false;
        }
        change.nOffset = nOffset;
    }
    // The same rule as a price typed into the grid, and a price the file
    // cannot hold is refused here, before anything is changed or saved.
    const CTypedPrice price = ReadTypedPrice(strPrice);
    if (price.nRefusal == kIdNotAPrice) {
        strError = strWhere + ": not a price: " + strPrice;
        return false;
    }
    if (price.nRefusal) {
        strError = strWhere + ": " +
                   FormatResource(CResourceTable::Text(price.nRefusal), {strPrice, strKey});
        return false;
    }
    change.nCents = *price.nCents;
    m_listChanges.push_back(change);
    return true;
}

bool CCliPriceChanges::AddSetArgument(const std::string& strArgument, std::string& strError) {
    size_t nEquals = strArgument.rfind('=');
    if (nEquals == std::string::npos) {
        strError = "--set " + strArgument +
                   ": expected KEY=PRICE, KEY@OFFSET=PRICE or KEY@FILE:OFFSET=PRICE";
        return false;
    }
    std::string strKey = strArgument.substr(0, nEquals);
    std::string strOffset;
    if (size_t nAt = strKey.find('@'); nAt != std::string::npos) {
        strOffset = strKey.substr(nAt + 1);
        strKey.erase(nAt);
        if (strOffset.empty()) {
            strError = "--set " + strArgument + ": the offset is missing";
            return false;
        }
    }
    return Add(strKey, strOffset, strArgument.substr(nEquals + 1), "--set " + strArgument,
               strError);
}

bool CCliPriceChanges::AddFromTsv(const std::string& strPath, std::string& strError) {
    // Read as the price import reads a price list, so that a file means the
    // same to both commands.
    const CPriceList list = ReadPriceList(strPath);
    const std::string strWhere = strPath + ":" + std::to_string(list.nErrorRow) + ": ";
    switch (list.eError) {
    case EPriceListError::None:
        break;
    case EPriceListError::Unreadable:
        strError = FormatResource(CResourceTable::Text(kIdCliCannotRead), {strPath});
        return false;
    case EPriceListError::TooLarge:
        strError = FormatResource(CResourceTable::Text(kIdImportTooLarge), {strPath});
        return false;
    case EPriceListError::Fields:
        strError = strWhere + "expected key<TAB>price or key<TAB>offset<TAB>price";
        return false;
    case EPriceListError::NoOffset:
        strError = strWhere + "the offset is missing";
        return false;
    case EPriceListError::BadOffset:
        strError = strWhere + "not a price offset: " + list.strField;
        return false;
    case EPriceListError::NotAPrice:
        strError = strWhere + "not a price: " + list.strField;
        return false;
    case EPriceListError::PriceTooLarge:
        strError = strWhere + FormatResource(CResourceTable::Text(kIdPriceTooLarge),
                                             {list.strField, list.strKey});
        return false;
    }
    for (const CPriceListEntry& entry : list.listEntries) {
        CChange change;
        change.strKey = entry.strKey;
        change.nFile = entry.nFile;
        change.nOffset = entry.nOffset;
        change.nCents = entry.nCents;
        m_listChanges.push_back(change);
    }
    return true;
}

std::string CCliPriceChanges::OffsetText(const CChange& change) {
    return (change.nFile ? std::to_string(*change.nFile) + ":" : std::string()) +
           std::to_string(*change.nOffset);
}

bool CCliPriceChanges::Apply(CSiaStore& store, std::vector<std::string>& listReport,
                             std::string& strError) const {
    // The positions named, found as the price import finds them ("211151200"
    // too), all checked before any price is changed.
    std::vector<CSiaPosition*> listPositions;
    for (const CChange& change : m_listChanges) {
        CSiaPosition* pPosition = FindPositionByNumber(store, change.strKey);
        if (!pPosition) {
            strError = "no position " + change.strKey;
            return false;
        }
        if (pPosition->m_listQuantities.empty()) {
            strError = "position " + change.strKey + " has no quantity lines";
            return false;
        }
        const CNamedLines named = LinesNamed(*pPosition, change.nFile, change.nOffset);
        if (named.listLines.empty()) {
            strError = "position " + change.strKey + " has no line at offset " + OffsetText(change);
            return false;
        }
        if (named.bAmbiguous) {
            strError = change.strKey + "@" + OffsetText(change) +
                       " is ambiguous: the position has a line at that offset in files " +
                       std::to_string(named.listLines[0]->m_nFileNo) + " and " +
                       std::to_string(named.listLines[1]->m_nFileNo) + "; write " + change.strKey +
                       "@FILE:" + std::to_string(*change.nOffset);
            return false;
        }
        listPositions.push_back(pPosition);
    }
    for (size_t i = 0; i < m_listChanges.size(); ++i) {
        const CChange& change = m_listChanges[i];
        CSiaPosition& position = *listPositions[i];
        for (const CSiaQuantityLine* pNamed :
             LinesNamed(position, change.nFile, change.nOffset).listLines) {
            for (auto& pLine : position.m_listQuantities) {
                if (pLine.get() != pNamed)
                    continue;
                // A price set on an unpriced line prices it, also at 0.
                const std::string strOld = FormatCents(pLine->m_nPriceCents);
                if (SetLinePrices(store, {{pLine.get(), change.nCents}}).empty())
                    continue;
                const std::string strFile =
                    change.nFile ? std::to_string(pLine->m_nFileNo) + ":" : std::string();
                listReport.push_back(position.m_strKey + "@" + strFile +
                                     std::to_string(pLine->m_nPriceOffset) + " " + strOld + " -> " +
                                     FormatCents(change.nCents));
            }
        }
    }
    return true;
}

} // namespace tessaro
