#include "cli/cclipricechanges.h"

#include "platform/cplatformpath.h"
#include "res/cresourceids.h"
#include "res/cresourcetable.h"
#include "sia451/cnumberformat.h"

#include <charconv>
#include <fstream>
#include <string_view>

namespace tessaro {

namespace {

std::vector<std::string> SplitTabs(const std::string& strLine) {
    std::vector<std::string> listFields;
    size_t nStart = 0;
    while (true) {
        size_t nTab = strLine.find('\t', nStart);
        listFields.push_back(strLine.substr(nStart, nTab - nStart));
        if (nTab == std::string::npos)
            return listFields;
        nStart = nTab + 1;
    }
}

} // namespace

bool CCliPriceChanges::Add(const std::string& strKey, const std::string& strOffset,
                           const std::string& strPrice, const std::string& strWhere,
                           std::string& strError) {
    CChange change;
    change.strKey = strKey;
    if (!strOffset.empty()) {
        // "OFFSET", or "FILE:OFFSET" for the file of the set the line is in.
        auto number = [](std::string_view str, int& nValue) {
            auto result = std::from_chars(str.data(), str.data() + str.size(), nValue);
            return !str.empty() && result.ec == std::errc() &&
                   result.ptr == str.data() + str.size();
        };
        const size_t nColon = strOffset.find(':');
        int nOffset = 0, nFile = 0;
        const bool bFile = nColon != std::string::npos;
        if (!number(std::string_view(strOffset).substr(bFile ? nColon + 1 : 0), nOffset) ||
            (bFile &&
             (!number(std::string_view(strOffset).substr(0, nColon), nFile) || nFile < 1))) {
            strError = strWhere + ": not a price offset: " + strOffset;
            return false;
        }
        change.nOffset = nOffset;
        if (bFile)
            change.nFile = nFile;
    }
    // The same rule as a price typed into the grid, and a price the file
    // cannot hold is refused here, before anything is changed or saved.
    const std::optional<long long> nCents = ParsePriceCents(strPrice);
    if (!nCents) {
        strError = strWhere + ": not a price: " + strPrice;
        return false;
    }
    if (!FitsPriceField(*nCents)) {
        strError = strWhere + ": " +
                   FormatResource(CResourceTable::Text(kIdPriceTooLarge), {strPrice, strKey});
        return false;
    }
    change.dPrice = static_cast<double>(*nCents) / 100.0;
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
    std::ifstream file(PathOf(strPath), std::ios::binary);
    if (!file) {
        strError = strPath + ": cannot be read";
        return false;
    }
    std::string strLine;
    for (int nLine = 1; std::getline(file, strLine); ++nLine) {
        // Spreadsheets write a byte-order mark in front of a UTF-8 export.
        if (nLine == 1 && strLine.rfind("\xEF\xBB\xBF", 0) == 0)
            strLine.erase(0, 3);
        if (!strLine.empty() && strLine.back() == '\r')
            strLine.pop_back();
        if (strLine.empty())
            continue;
        const std::string strWhere = strPath + ":" + std::to_string(nLine);
        std::vector<std::string> listFields = SplitTabs(strLine);
        if (listFields.size() == 2) {
            if (!Add(listFields[0], "", listFields[1], strWhere, strError))
                return false;
        } else if (listFields.size() == 3) {
            if (listFields[1].empty()) {
                strError = strWhere + ": the offset is missing";
                return false;
            }
            if (!Add(listFields[0], listFields[1], listFields[2], strWhere, strError))
                return false;
        } else {
            strError = strWhere + ": expected key<TAB>price or key<TAB>offset<TAB>price";
            return false;
        }
    }
    return true;
}

bool CCliPriceChanges::Matches(const CChange& change, const CSiaQuantityLine& line) {
    return line.m_nPriceOffset == *change.nOffset &&
           (!change.nFile || line.m_nFileNo == *change.nFile);
}

std::string CCliPriceChanges::OffsetText(const CChange& change) {
    return (change.nFile ? std::to_string(*change.nFile) + ":" : std::string()) +
           std::to_string(*change.nOffset);
}

bool CCliPriceChanges::Apply(CSiaStore& store, std::vector<std::string>& listReport,
                             std::string& strError) const {
    for (const CChange& change : m_listChanges) {
        const CSiaPosition* pPosition = store.FindPosition(change.strKey);
        if (!pPosition) {
            strError = "no position " + change.strKey;
            return false;
        }
        if (pPosition->m_listQuantities.empty()) {
            strError = "position " + change.strKey + " has no quantity lines";
            return false;
        }
        if (change.nOffset) {
            // An offset names a place in one file: the same key may have a
            // line at the same offset in another file of the set.
            std::vector<int> listFiles;
            for (const auto& pLine : pPosition->m_listQuantities)
                if (Matches(change, *pLine))
                    listFiles.push_back(pLine->m_nFileNo);
            if (listFiles.empty()) {
                strError =
                    "position " + change.strKey + " has no line at offset " + OffsetText(change);
                return false;
            }
            if (listFiles.size() > 1) {
                strError = change.strKey + "@" + OffsetText(change) +
                           " is ambiguous: the position has a line at that offset in files " +
                           std::to_string(listFiles[0]) + " and " + std::to_string(listFiles[1]) +
                           "; write " + change.strKey + "@FILE:" + std::to_string(*change.nOffset);
                return false;
            }
        }
    }
    for (const CChange& change : m_listChanges)
        for (auto& pLine : store.FindPosition(change.strKey)->m_listQuantities) {
            if (change.nOffset && !Matches(change, *pLine))
                continue;
            // A price set on an unpriced line prices it, also at 0.
            if (pLine->m_bPriced && pLine->m_dPrice == change.dPrice)
                continue;
            const std::string strFile =
                change.nFile ? std::to_string(pLine->m_nFileNo) + ":" : std::string();
            listReport.push_back(
                change.strKey + "@" + strFile + std::to_string(pLine->m_nPriceOffset) + " " +
                FormatFixed(pLine->m_dPrice, 2) + " -> " + FormatFixed(change.dPrice, 2));
            pLine->m_dPrice = change.dPrice;
            pLine->m_bPriced = true;
        }
    return true;
}

} // namespace tessaro
