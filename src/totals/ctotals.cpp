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

    // First the amounts of the lines that count, position by position in the
    // order of storing, which is the order they lie in memory in; the
    // additions follow in their own order below, over these few megabytes
    // instead of the whole store.
    struct CAmount {
        CTotalsEntry* pEntry;
        double dAmount;
    };
    const std::vector<const CSiaPosition*> listStored = store.PositionsInStoringOrder();
    const size_t nPositions = listStored.size();
    std::vector<CAmount> listAmounts;
    std::vector<size_t> listFirstAmount(nPositions + 1);
    std::vector<unsigned char> listBuckets(nPositions);
    for (size_t i = 0; i < nPositions; ++i) {
        const CSiaPosition& position = *listStored[i];
        listBuckets[i] = static_cast<unsigned char>(CSiaStore::SummingBucket(position.m_strKey));
        listFirstAmount[i] = listAmounts.size();
        for (const auto& pLine : position.m_listQuantities) {
            if (!Counts(*pLine, catalogues)) continue;
            auto [it, bNew] = mapEntries.try_emplace(pLine->m_strChapter.Str());
            if (bNew) {
                it->second.m_strKey = it->first;
                auto itTitle = catalogues.m_mapChapterTitles.find(pLine->m_strChapter);
                if (itTitle != catalogues.m_mapChapterTitles.end()) it->second.m_strDesignation = itTitle->second;
            }
            listAmounts.push_back({&it->second, pLine->m_dPrice * pLine->m_dQuantity});
        }
    }
    listFirstAmount[nPositions] = listAmounts.size();

    // The additions: bucket by bucket, in a bucket the position stored last
    // first, and a position's lines in their order.
    for (unsigned nBucket = 0; nBucket < CSiaStore::kSummingBuckets; ++nBucket)
        for (size_t i = nPositions; i-- > 0;)
            if (listBuckets[i] == nBucket)
                for (size_t j = listFirstAmount[i]; j < listFirstAmount[i + 1]; ++j)
                    listAmounts[j].pEntry->m_dAmount += listAmounts[j].dAmount;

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
