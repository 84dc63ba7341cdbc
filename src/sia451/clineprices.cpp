/*
 * Decides which quantity lines add to the total, and keeps that total and the counts of priced
 * lines in step as prices change. PricingOf builds the state in a full pass; SetLinePrices then
 * adjusts it line by line, so the state handed in must already match the store. Prices are written
 * through the pointers in the list, although the store is const.
 */
#include "sia451/clineprices.h"

#include "res/cresourceids.h"
#include "sia451/cnumberformat.h"

namespace tessaro {

bool LineCounts(const CSiaQuantityLine& line, const CSiaCatalogues& catalogues) {
    switch (line.m_chKind) {
    case 'Q':
    case 'R':
    case 'S':
    case 'W':
        return false;
    default:
        break;
    }
    if (!line.m_strVarg.empty() && !catalogues.IsSelectedVariant(line.m_strVarg, line.m_strVar))
        return false;
    return !line.m_strChapter.empty();
}

long long LineAmountCents(const CSiaQuantityLine& line) {
    return AmountCents(line.m_nQuantity, line.m_nPriceCents);
}

CPricingState PricingOf(const CSiaStore& store) {
    CPricingState state;
    for (const auto& [strKey, pPosition] : store.m_mapPositions) {
        for (const auto& pLine : pPosition->m_listQuantities) {
            ++(pLine->m_bPriced ? state.nPricedLines : state.nUnpricedLines);
            if (LineCounts(*pLine, store.m_catalogues))
                state.nTotalCents = AddCents(state.nTotalCents, LineAmountCents(*pLine));
        }
    }
    return state;
}

CTypedPrice ReadTypedPrice(std::string_view strText) {
    CTypedPrice price;
    const std::optional<long long> nCents = ParsePriceCents(strText);
    // Digits too many for cents still parse, held at kMaxCents, so they are refused as too large:
    // 10000000000 gives 1'000'000'000'000 cents, one above the limit.
    if (!nCents)
        price.nRefusal = kIdNotAPrice;
    else if (!FitsPriceField(*nCents))
        price.nRefusal = kIdPriceTooLarge;
    else
        price.nCents = nCents;
    return price;
}

std::optional<long long> PriceOf(const CSiaQuantityLine& line) {
    return line.m_bPriced ? std::optional<long long>(line.m_nPriceCents) : std::nullopt;
}

std::vector<CLinePrice> SetLinePrices(const CSiaStore& store,
                                      const std::vector<CLinePrice>& listPrices,
                                      CPricingState* pState) {
    std::vector<CLinePrice> listBefore;
    bool bRecount = false;
    for (const CLinePrice& price : listPrices) {
        CSiaQuantityLine& line = *price.pLine;
        const std::optional<long long> nOld = PriceOf(line);
        // No price and a price of 0 differ here, so taking away a 0.00 is a change.
        if (nOld == price.nCents)
            continue;
        const bool bCounts = pState && LineCounts(line, store.m_catalogues);
        // Taken before the new price overwrites the old one.
        const long long nOldAmount = bCounts ? LineAmountCents(line) : 0;
        line.m_bPriced = price.nCents.has_value();
        line.m_nPriceCents = price.nCents.value_or(0);
        listBefore.push_back({&line, nOld, price.pPosition});
        if (!pState)
            continue;
        // Comes before the bCounts test because lines left out of the total are still in these
        // counts.
        if (nOld.has_value() != price.nCents.has_value()) {
            --(nOld ? pState->nPricedLines : pState->nUnpricedLines);
            ++(price.nCents ? pState->nPricedLines : pState->nUnpricedLines);
        }
        if (!bCounts)
            continue;
        const long long nNewAmount = LineAmountCents(line);
        // An amount or a total beyond 64-bit cents cannot be taken off
        // again: the total is then counted anew.
        if (IsOverflowCents(pState->nTotalCents) || IsOverflowCents(nOldAmount) ||
            IsOverflowCents(nNewAmount)) {
            bRecount = true;
            continue;
        }
        // With 2000 thousandths, going from 150 to 175 cents turns a total of 1000 into 700, then
        // 1050.
        pState->nTotalCents = AddCents(AddCents(pState->nTotalCents, -nOldAmount), nNewAmount);
    }
    // Waits until each line has its final price; bRecount implies pState is set.
    if (bRecount)
        pState->nTotalCents = PricingOf(store).nTotalCents;
    return listBefore;
}

bool HasUniformCounting(const CSiaPosition& position, const CSiaCatalogues& catalogues) {
    // An empty list never reaches front().
    for (const auto& pLine : position.m_listQuantities)
        if (LineCounts(*pLine, catalogues) !=
            LineCounts(*position.m_listQuantities.front(), catalogues))
            return false;
    return true;
}

} // namespace tessaro
