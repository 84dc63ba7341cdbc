/*
 * Turns library prices into a plan of price changes for the open tender. KeysToPrice gives the
 * keys to ask the library for, and PlanSuggestions then looks up each position by key and unit in
 * the resulting index. SuggestedCents picks the latest price or a median, then applies WithUplift
 * and RoundToFiveRappen. Nothing in the store is changed here: the result is only a plan whose
 * lines carry the old price, the new price and where it came from. Offers are taken to be ordered
 * newest first throughout.
 */
#include "library/cpricesuggestion.h"

#include "library/clibrarytender.h"
#include "res/cresourceids.h"
#include "res/cresourcetable.h"
#include "sia451/clineprices.h"
#include "sia451/cnumberformat.h"

#include <algorithm>

namespace tessaro {

namespace {

std::string Text(int nId, const std::vector<std::string>& listArgs = {}) {
    return FormatResource(CResourceTable::Text(nId), listArgs);
}

std::string PriceText(long long nCents) {
    std::string strText = FormatCents(nCents);
    FormatThousands(strText);
    return strText;
}

// Where a suggestion comes from, as the preview names it.
std::string SourceText(const CLibraryPrices& prices, const CLibraryPriceIndex& index,
                       const CSuggestOptions& options) {
    // The prices must hold at least one offer, since the first is read unchecked.
    const CLibraryOffer& latest = prices.listOffers.front();
    // Counts the offers really used, not those asked for: a median of 5 over 3 offers is named as
    // one of 3, and over a single offer as the latest price.
    const size_t nUsed = options.nMedianOf > 0 ? std::min(prices.listOffers.size(),
                                                          static_cast<size_t>(options.nMedianOf))
                                               : 1;
    std::string strSource;
    if (nUsed > 1) {
        strSource = Text(kIdLibrarySourceMedian, {std::to_string(nUsed), MonthText(latest.nDate)});
    } else {
        const CLibraryTenderInfo* pTender = index.Tender(latest.nTenderId);
        // The tender may be missing from the index; the source then shows the month with an empty
        // file name.
        strSource = Text(kIdLibrarySourceLatest,
                         {MonthText(latest.nDate), pTender ? pTender->strFileName : ""});
    }
    if (options.nUpliftHundredths != 0)
        strSource += "; " + Text(kIdLibraryUplift, {UpliftText(options.nUpliftHundredths)});
    return strSource;
}

// Stands for a whole position, so it names no file, offset or price, unlike the priced lines of
// PlanSuggestions.
CImportLine Unmatched(const std::string& strKey, const std::string& strReason) {
    CImportLine line;
    line.eAction = EImportAction::Unmatched;
    line.strKey = strKey;
    line.strSource = Text(kIdLibrarySourceName);
    line.strReason = strReason;
    return line;
}

} // namespace

std::vector<std::string> KeysToPrice(const CSiaStore& store) {
    std::vector<std::string> listKeys;
    listKeys.reserve(store.m_listPositionKeys.size());
    for (const std::string& strKey : store.m_listPositionKeys) {
        const CSiaPosition* pPosition = store.FindPosition(strKey);
        // PlanSuggestions skips the same positions, so each key it looks up is among these.
        if (pPosition && !pPosition->m_listQuantities.empty())
            listKeys.push_back(strKey);
    }
    return listKeys;
}

std::optional<long long> SuggestedCents(const CLibraryPrices& prices,
                                        const CSuggestOptions& options) {
    if (prices.listOffers.empty())
        return std::nullopt;
    long long nCents = prices.listOffers.front().nCents;
    // 0 and 1 both keep the latest price set above.
    if (options.nMedianOf > 1) {
        std::vector<long long> listCents;
        for (const CLibraryOffer& offer : prices.listOffers) {
            if (listCents.size() >= static_cast<size_t>(options.nMedianOf))
                break;
            listCents.push_back(offer.nCents);
        }
        nCents = MedianCents(std::move(listCents));
    }
    // The uplift comes before the rounding, or the result would not end on 5 Rappen: 1840 with 350
    // gives 1904, then 1905. Rounded first, it would stay at 1904.
    nCents = WithUplift(nCents, options.nUpliftHundredths);
    if (options.bRoundToFiveRappen)
        nCents = RoundToFiveRappen(nCents);
    return nCents;
}

bool SpreadsWidely(const CLibraryPrices& prices) {
    if (prices.listOffers.size() < 2)
        return false;
    // Doubling a negative lowest price makes it smaller, so the test below would report even two
    // equal prices of -500. Here the highest must be above zero: -500 and 300 spread widely, -500
    // and -300 do not.
    if (prices.nLowestCents <= 0)
        return prices.nHighestCents > prices.nLowestCents && prices.nHighestCents > 0;
    // Exactly double is not yet wide: 1000 and 2000 pass, 1000 and 2001 are reported.
    return prices.nHighestCents > 2 * prices.nLowestCents;
}

CImportPlan PlanSuggestions(const CSiaStore& store, const CLibraryPriceIndex& index,
                            const CSuggestOptions& options) {
    CImportPlan plan;
    plan.bRead = true;
    for (const std::string& strKey : store.m_listPositionKeys) {
        const CSiaPosition* pPosition = store.FindPosition(strKey);
        if (!pPosition)
            continue;
        // The lines the suggestion may give a price.
        std::vector<const CSiaQuantityLine*> listLines;
        for (const auto& pLine : pPosition->m_listQuantities)
            if (!(options.bOnlyUnpriced && pLine->m_bPriced))
                listLines.push_back(pLine.get());
        // Tested before the lookup, so that a position with nothing left to price gives no
        // Unmatched line either.
        if (listLines.empty())
            continue;
        const std::string strUnit = pPosition->m_strUnit.Str();
        const CLibraryPrices* pPrices = index.Find(strKey, strUnit);
        if (!pPrices) {
            std::string strUnits;
            // Tells a key the library lacks from one it knows only in other units; the reason
            // shown differs.
            for (const std::string& strOther : index.UnitsOf(strKey))
                strUnits += (strUnits.empty() ? "" : ", ") + strOther;
            plan.listLines.push_back(Unmatched(
                strKey, strUnits.empty() ? Text(kIdLibraryNoEntry)
                                         : Text(kIdLibraryOtherUnit, {strUnits, strUnit})));
            continue;
        }
        const long long nCents = *SuggestedCents(*pPrices, options);
        // Tested on the final amount, as an uplift can push a price that fitted beyond the field.
        if (!FitsPriceField(nCents)) {
            plan.listLines.push_back(
                Unmatched(strKey, Text(kIdLibraryTooLarge, {PriceText(nCents)})));
            continue;
        }
        const std::string strSource = SourceText(*pPrices, index, options);
        // The range covers all offers of the key and unit, even when the price is a median of only
        // the newest few.
        const std::string strNote =
            SpreadsWidely(*pPrices) ? Text(kIdLibrarySpread, {PriceText(pPrices->nLowestCents),
                                                              PriceText(pPrices->nHighestCents)})
                                    : std::string();
        for (const CSiaQuantityLine* pLine : listLines) {
            // An unpriced line is planned even if its stored cents happen to equal the suggestion.
            if (pLine->m_bPriced && pLine->m_nPriceCents == nCents)
                continue;
            CImportLine line;
            line.eAction = pLine->m_bPriced ? EImportAction::Change : EImportAction::Price;
            line.strKey = strKey;
            line.nFileNo = pLine->m_nFileNo;
            line.nPriceOffset = pLine->m_nPriceOffset;
            line.bOldPriced = pLine->m_bPriced;
            line.nOldCents = pLine->m_nPriceCents;
            line.nNewCents = nCents;
            line.strSource = strSource;
            line.strNote = strNote;
            plan.listLines.push_back(std::move(line));
        }
    }
    return plan;
}

std::string LibraryTipText(const CLibraryPrices& prices) {
    if (prices.listOffers.empty())
        return {};
    const CLibraryOffer& latest = prices.listOffers.front();
    // A single offer has no range to show.
    if (prices.listOffers.size() == 1)
        return Text(kIdLibraryTipOne, {PriceText(latest.nCents), MonthText(latest.nDate)});
    return Text(kIdLibraryTipMany,
                {PriceText(latest.nCents), std::to_string(prices.listOffers.size()),
                 MonthText(latest.nDate), PriceText(prices.nLowestCents),
                 PriceText(prices.nHighestCents)});
}

long long RoundToFiveRappen(long long nCents) {
    // A multiple of 5 is never exactly half way between two cents' values
    // away, so "half away from zero" only says which way the sign goes.
    if (nCents >= 0)
        return (nCents + 2) / 5 * 5;
    // Integer division cuts towards zero, so the amount is rounded as positive and the sign put
    // back: -1843 becomes 1845 / 5 * 5, thus -1845.
    return -((-nCents + 2) / 5 * 5);
}

long long WithUplift(long long nCents, long long nUpliftHundredths) {
    if (nUpliftHundredths == 0)
        return nCents;
    // Exact in 64 bits: a price field holds at most 10^12 cents and the
    // factor is at most 110,000.
    const long long nProduct = nCents * (10000 + nUpliftHundredths);
    // Adding 5000, half the divisor, rounds to the nearest cent: 1840 with 350 is 19044000, plus
    // 5000 and divided gives 1904.
    return nProduct >= 0 ? (nProduct + 5000) / 10000 : -((-nProduct + 5000) / 10000);
}

std::optional<long long> ParseUpliftHundredths(std::string_view strText) {
    // Blanks around the number and one "%" after it are no part of it.
    auto trim = [&strText] {
        while (!strText.empty() && strText.front() == ' ')
            strText.remove_prefix(1);
        while (!strText.empty() && strText.back() == ' ')
            strText.remove_suffix(1);
    };
    trim();
    if (!strText.empty() && strText.back() == '%') {
        strText.remove_suffix(1);
        trim();
    }
    // An empty entry, or a lone "%", means no uplift, which differs from the nullopt of an
    // unreadable one.
    if (strText.empty())
        return 0;
    // A percentage with up to two decimals reads as a price does: its
    // hundredths are the cents.
    const std::optional<long long> nHundredths = ParsePriceCents(strText);
    // At -10000 the factor in WithUplift would be 0 and below it the price would change sign;
    // 100000 itself is still accepted.
    if (!nHundredths || *nHundredths <= -10000 || *nHundredths > 100000)
        return std::nullopt;
    return nHundredths;
}

std::string UpliftText(long long nUpliftHundredths) {
    // Formatted without its sign, which is put in front at the end; zero gets a plus.
    std::string strNumber =
        FormatCents(nUpliftHundredths < 0 ? -nUpliftHundredths : nUpliftHundredths);
    // "3.50" is shown as 3.5, "2.00" as 2.
    while (strNumber.back() == '0')
        strNumber.pop_back();
    // The point ends the loop above, so zeros before it survive: "10.00" becomes "10." and then
    // "10".
    if (strNumber.back() == '.')
        strNumber.pop_back();
    return (nUpliftHundredths < 0 ? "-" : "+") + strNumber + " %";
}

} // namespace tessaro
