/*
 * Condenses raw price lines into one median price per tender for each position key and unit, and
 * answers lookups from the result. AddTender and AddLine collect, Finish sorts the lines and makes
 * the offers, and Find and UnitsOf read those offers. The order matters: AddLine takes its date
 * from a tender already added, and until Finish has run no unit has an offer to be found.
 */
#include "library/clibraryprices.h"

#include <algorithm>

namespace tessaro {

// The pointer leads into the index, so it must not outlive it or be kept across another Finish. A
// unit without offers counts as unknown, so a result that is not null has at least one offer.
const CLibraryPrices* CLibraryPriceIndex::Find(const std::string& strKey,
                                               const std::string& strUnit) const {
    auto it = m_mapKeys.find(strKey);
    if (it == m_mapKeys.end())
        return nullptr;
    for (const CUnitPrices& unit : it->second)
        if (unit.strUnit == strUnit && !unit.prices.listOffers.empty())
            return &unit.prices;
    return nullptr;
}

std::vector<std::string> CLibraryPriceIndex::UnitsOf(const std::string& strKey) const {
    std::vector<std::string> listUnits;
    auto it = m_mapKeys.find(strKey);
    if (it != m_mapKeys.end())
        for (const CUnitPrices& unit : it->second)
            if (!unit.prices.listOffers.empty())
                listUnits.push_back(unit.strUnit);
    std::sort(listUnits.begin(), listUnits.end());
    return listUnits;
}

const CLibraryTenderInfo* CLibraryPriceIndex::Tender(long long nTenderId) const {
    auto it = m_mapTenders.find(nTenderId);
    return it == m_mapTenders.end() ? nullptr : &it->second;
}

void CLibraryPriceIndex::AddTender(long long nTenderId, CLibraryTenderInfo info) {
    m_mapTenders[nTenderId] = std::move(info);
}

void CLibraryPriceIndex::AddLine(std::string_view strKey, std::string_view strUnit,
                                 long long nTenderId, long long nCents) {
    // m_pLastUnits saves a hash lookup while the key stays the same; an unordered_map keeps its
    // elements in place when it grows, so the pointer survives later insertions.
    if (!m_pLastUnits || strKey != m_strLastKey) {
        m_strLastKey = std::string(strKey);
        m_pLastUnits = &m_mapKeys[m_strLastKey];
    }
    std::vector<CUnitPrices>& listUnits = *m_pLastUnits;
    auto it = std::find_if(listUnits.begin(), listUnits.end(),
                           [strUnit](const CUnitPrices& unit) { return unit.strUnit == strUnit; });
    if (it == listUnits.end()) {
        listUnits.push_back({std::string(strUnit), {}, {}});
        it = listUnits.end() - 1;
    }
    const CLibraryTenderInfo* pTender = Tender(nTenderId);
    it->listLines.push_back({pTender ? pTender->nDate : 0, nTenderId, nCents});
}

void CLibraryPriceIndex::Finish() {
    // A copy of the index would otherwise carry a pointer into the map of the one it came from.
    m_pLastUnits = nullptr;
    for (auto& [strKey, listUnits] : m_mapKeys) {
        for (CUnitPrices& unit : listUnits) {
            // The lines of one tender together, the newest tender first (of
            // two of the same date, the one recorded later).
            std::sort(unit.listLines.begin(), unit.listLines.end(),
                      [](const CUnitPrices::CLine& a, const CUnitPrices::CLine& b) {
                          if (a.nDate != b.nDate)
                              return a.nDate > b.nDate;
                          return a.nTenderId > b.nTenderId;
                      });
            CLibraryPrices& prices = unit.prices;
            prices.listOffers.clear();
            std::vector<long long> listCents;
            // The sort has put a tender's lines side by side, so the inner loop takes one whole
            // run and leaves i at the next tender. Lines of 500, 500 and 700 cents become one
            // offer of 500.
            for (size_t i = 0; i < unit.listLines.size();) {
                const CUnitPrices::CLine& first = unit.listLines[i];
                listCents.clear();
                for (; i < unit.listLines.size() && unit.listLines[i].nTenderId == first.nTenderId;
                     ++i)
                    listCents.push_back(unit.listLines[i].nCents);
                prices.listOffers.push_back({first.nTenderId, first.nDate, MedianCents(listCents)});
            }
            // The offers replace the lines; a second Finish would find no lines and leave no
            // offers.
            unit.listLines.clear();
            unit.listLines.shrink_to_fit();
            if (prices.listOffers.empty())
                continue;
            const auto [itLow, itHigh] = std::minmax_element(
                prices.listOffers.begin(), prices.listOffers.end(),
                [](const CLibraryOffer& a, const CLibraryOffer& b) { return a.nCents < b.nCents; });
            prices.nLowestCents = itLow->nCents;
            prices.nHighestCents = itHigh->nCents;
        }
    }
}

long long MedianCents(std::vector<long long> listCents) {
    if (listCents.empty())
        return 0;
    std::sort(listCents.begin(), listCents.end());
    const size_t nMiddle = listCents.size() / 2;
    if (listCents.size() % 2 == 1)
        return listCents[nMiddle];
    // Half of the sum, a half cent away from zero: both are prices of a
    // price field, so the sum cannot overflow.
    const long long nSum = listCents[nMiddle - 1] + listCents[nMiddle];
    // 100 and 101 sum to 201, and 202 / 2 gives 101; -100 and -101 give -101. An even sum stays
    // exact: 200 becomes 201 / 2, which truncates to 100.
    return nSum >= 0 ? (nSum + 1) / 2 : -((-nSum + 1) / 2);
}

} // namespace tessaro
