/*
 * Adds up the counted quantity lines per chapter label and returns one row per label in reading
 * order, with helpers that turn cents into text. FillTotals first gathers the sums in a map by
 * label, then sorts the rows by SortForm, so two labels with the same sort form stay separate
 * rows. The store is only read.
 */
#include "totals/ctotals.h"

#include "sia451/cnumberformat.h"

#include <algorithm>
#include <map>
#include <utility>

namespace tessaro {

// "211.1" becomes "2111" and then "211100"; a label with six or more characters after its points
// are removed is not padded or cut.
std::string CTotals::SortForm(const std::string& strLabel) {
    std::string strForm;
    for (char ch : strLabel)
        if (ch != '.')
            strForm += ch;
    if (strForm.size() <= 5)
        strForm.resize(6, '0');
    return strForm;
}

std::string CTotals::AmountText(long long nCents) {
    if (nCents == 0)
        return std::string();
    return GrandTotalText(nCents);
}

std::string CTotals::GrandTotalText(long long nCents) {
    // A sum beyond 64-bit cents says so (text 1180) rather than show a
    // number that is not the sum.
    std::string strText = FormatCents(nCents);
    // Separators belong in a number only; the overflow text is left as it is.
    if (!IsOverflowCents(nCents))
        FormatThousands(strText);
    return strText;
}

std::vector<CTotalsEntry> CTotals::FillTotals(const CSiaStore& store) {
    const CSiaCatalogues& catalogues = store.m_catalogues;
    std::map<std::string, CTotalsEntry> mapEntries; // by label
    for (const std::string& strKey : store.m_listPositionKeys) {
        const CSiaPosition* pPosition = store.FindPosition(strKey);
        if (!pPosition)
            continue;
        for (const auto& pLine : pPosition->m_listQuantities) {
            if (!Counts(*pLine, catalogues))
                continue;
            // Only the first line of a label creates the entry and looks up its title; later lines
            // just add to it.
            auto [it, bNew] = mapEntries.try_emplace(pLine->m_strChapter.Str());
            CTotalsEntry& entry = it->second;
            if (bNew) {
                entry.m_strKey = it->first;
                auto itTitle = catalogues.m_mapChapterTitles.find(pLine->m_strChapter);
                if (itTitle != catalogues.m_mapChapterTitles.end())
                    entry.m_strDesignation = itTitle->second;
            }
            entry.m_nAmountCents = AddCents(entry.m_nAmountCents, LineAmountCents(*pLine));
        }
    }

    // The map yields the labels in byte order; the stable sort keeps that
    // order among labels of the same sort form.
    std::vector<std::pair<std::string, CTotalsEntry>> listSorted;
    listSorted.reserve(mapEntries.size());
    // The sort form is worked out once per label here, not again in each comparison.
    for (auto& [strLabel, entry] : mapEntries)
        listSorted.emplace_back(SortForm(strLabel), std::move(entry));
    std::stable_sort(listSorted.begin(), listSorted.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<CTotalsEntry> listRows;
    listRows.reserve(listSorted.size());
    for (auto& [strForm, entry] : listSorted)
        listRows.push_back(std::move(entry));
    return listRows;
}

} // namespace tessaro
