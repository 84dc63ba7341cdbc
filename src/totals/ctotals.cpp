#include "totals/ctotals.h"

#include "sia451/cnumberformat.h"

#include <map>

namespace tessaro {

bool CTotals::Counts(const CSiaQuantityLine& line, const CSiaCatalogues& catalogues) {
    switch (line.m_chKind) {
    case 'Q':
    case 'R':
    case 'S':
    case 'W':
        return false;
    default:
        break;
    }
    if (!line.m_strVarg.empty() && !catalogues.IsSelectedVariant(line.m_strVarg, line.m_strVar)) return false;
    return !line.m_strChapter.empty();
}

std::string CTotals::SortForm(const std::string& strLabel) {
    std::string strForm;
    for (char ch : strLabel)
        if (ch != '.') strForm += ch;
    if (strForm.size() <= 5) strForm.resize(6, '0');
    return strForm;
}

std::string CTotals::AmountText(double dAmount) {
    if (dAmount == 0.0) return std::string();
    std::string strText = FormatFixed(dAmount, 2);
    FormatThousands(strText);
    return strText;
}

std::vector<CTotalsEntry> CTotals::FillTotals(const CSiaStore& store) {
    const CSiaCatalogues& catalogues = store.m_catalogues;
    // Ordered by label, so that labels of equal sort form always come out in
    // the same order.
    std::map<std::string, CTotalsEntry> mapEntries;
    for (const CSiaPosition* pPosition : store.PositionsInSummingOrder())
        for (const auto& pLine : pPosition->m_listQuantities) {
            if (!Counts(*pLine, catalogues)) continue;
            auto [it, bNew] = mapEntries.try_emplace(pLine->m_strChapter.Str());
            if (bNew) {
                it->second.m_strKey = it->first;
                auto itTitle = catalogues.m_mapChapterTitles.find(pLine->m_strChapter);
                if (itTitle != catalogues.m_mapChapterTitles.end()) it->second.m_strDesignation = itTitle->second;
            }
            it->second.m_dAmount += pLine->m_dPrice * pLine->m_dQuantity;
        }

    // Insertion before the first label whose sort form is greater: equal
    // sort forms keep the order in which the map yields them. std::string
    // compares bytes as unsigned characters.
    std::vector<std::pair<std::string, CTotalsEntry*>> listSorted;
    for (auto& [strLabel, entry] : mapEntries) {
        std::string strForm = SortForm(strLabel);
        auto itPlace = listSorted.begin();
        while (itPlace != listSorted.end() && itPlace->first <= strForm) ++itPlace;
        listSorted.insert(itPlace, {std::move(strForm), &entry});
    }
    std::vector<CTotalsEntry> listRows;
    listRows.reserve(listSorted.size());
    for (auto& [strForm, pEntry] : listSorted) listRows.push_back(std::move(*pEntry));
    return listRows;
}

} // namespace tessaro
