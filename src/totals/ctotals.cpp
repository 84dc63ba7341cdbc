#include "totals/ctotals.h"

#include "sia451/cnumberformat.h"

#include <algorithm>
#include <cstdint>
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
    // An entry with its place in the order the additions reach the labels:
    // the order in which the predecessor's entry map was filled.
    struct CEntry {
        CTotalsEntry entry;
        size_t nCreated = SIZE_MAX;
    };
    std::map<std::string, CEntry> mapEntries;

    // First the amounts of the lines that count, position by position in the
    // order of storing, which is the order they lie in memory in; the
    // additions follow in their own order below, over these few megabytes
    // instead of the whole store.
    struct CAmount {
        CEntry* pEntry;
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
                CTotalsEntry& entry = it->second.entry;
                entry.m_strKey = it->first;
                auto itTitle = catalogues.m_mapChapterTitles.find(pLine->m_strChapter);
                if (itTitle != catalogues.m_mapChapterTitles.end()) entry.m_strDesignation = itTitle->second;
            }
            listAmounts.push_back({&it->second, pLine->m_dPrice * pLine->m_dQuantity});
        }
    }
    listFirstAmount[nPositions] = listAmounts.size();

    // The additions: bucket by bucket, in a bucket the position stored last
    // first, and a position's lines in their order.
    size_t nCreated = 0;
    for (unsigned nBucket = 0; nBucket < CSiaStore::kSummingBuckets; ++nBucket)
        for (size_t i = nPositions; i-- > 0;)
            if (listBuckets[i] == nBucket)
                for (size_t j = listFirstAmount[i]; j < listFirstAmount[i + 1]; ++j) {
                    CEntry& entry = *listAmounts[j].pEntry;
                    if (entry.nCreated == SIZE_MAX) entry.nCreated = nCreated++;
                    entry.entry.m_dAmount += listAmounts[j].dAmount;
                }

    // The labels as the predecessor's entry map (a 17-bucket map of the same
    // kind as the position map) yields them: by bucket of the label, in a
    // bucket the one made last first.
    struct CYield {
        unsigned nBucket;
        size_t nCreated;
        CEntry* pEntry;
    };
    std::vector<CYield> listYield;
    listYield.reserve(mapEntries.size());
    for (auto& [strLabel, entry] : mapEntries)
        listYield.push_back({CSiaStore::SummingBucket(strLabel), entry.nCreated, &entry});
    std::sort(listYield.begin(), listYield.end(), [](const CYield& a, const CYield& b) {
        return a.nBucket != b.nBucket ? a.nBucket < b.nBucket : a.nCreated > b.nCreated;
    });

    // Insertion before the first label whose sort form is greater: equal
    // sort forms keep the order in which the map yields them. std::string
    // compares bytes as unsigned characters.
    std::vector<std::pair<std::string, CTotalsEntry*>> listSorted;
    for (const CYield& yield : listYield) {
        std::string strForm = SortForm(yield.pEntry->entry.m_strKey);
        auto itPlace = listSorted.begin();
        while (itPlace != listSorted.end() && itPlace->first <= strForm) ++itPlace;
        listSorted.insert(itPlace, {std::move(strForm), &yield.pEntry->entry});
    }
    std::vector<CTotalsEntry> listRows;
    listRows.reserve(listSorted.size());
    for (auto& [strForm, pEntry] : listSorted) listRows.push_back(std::move(*pEntry));
    return listRows;
}

} // namespace tessaro
