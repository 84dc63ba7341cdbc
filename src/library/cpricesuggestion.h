#pragma once
// Prices suggested from the library for the lines of the open tender: for
// each position, the library's price of the same key and unit, the latest
// offer's or the median of the newest offers, raised by a percentage
// (Teuerung) and rounded to 5 Rappen where asked. The suggestions are made
// as a price import's plan, so that the import's preview shows them and
// taking them over is one step, through SetLinePrices, like any import.

#include "exchange/cpriceimport.h"
#include "library/clibraryprices.h"
#include "sia451/csiastore.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tessaro {

struct CSuggestOptions {
    bool bOnlyUnpriced = false;      // lines that have a price keep it
    int nMedianOf = 0;               // 0: the latest offer's price; n: the median of the newest n
    long long nUpliftHundredths = 0; // hundredths of a percent: 350 is +3.5 %
    bool bRoundToFiveRappen = false; // else to the cent
};

// The keys of the positions that have quantity lines, as the library is
// asked for them.
std::vector<std::string> KeysToPrice(const CSiaStore& store);

// The price suggested from a key's prices; nothing when there is no offer.
std::optional<long long> SuggestedCents(const CLibraryPrices& prices,
                                        const CSuggestOptions& options);
// The offers differ widely: the highest more than twice the lowest (or
// above a lowest of 0 or less).
bool SpreadsWidely(const CLibraryPrices& prices);

// The plan of the suggestions: a price for each line of a position the
// library knows (Price, Change), a position it does not know, or knows
// only with another unit, as Unmatched. Lines whose price would stay as it
// is are left out, as are priced lines with bOnlyUnpriced.
CImportPlan PlanSuggestions(const CSiaStore& store, const CLibraryPriceIndex& index,
                            const CSuggestOptions& options);

// "Bibliothek: 18.40 — 3 Angebote, zuletzt 05.2026, 17.90–19.20": the
// latest offer's price, how many offers, when the latest was made, and the
// range of their prices.
std::string LibraryTipText(const CLibraryPrices& prices);

// Rounding of cents and percentages, half away from zero.
long long RoundToFiveRappen(long long nCents);
long long WithUplift(long long nCents, long long nUpliftHundredths);
// A percentage as typed: "3.5", "+3,5", "-2", "3.5 %"; in hundredths of a
// percent. Nothing for a text that is not one, or outside -99.99 to 1000.
std::optional<long long> ParseUpliftHundredths(std::string_view strText);
// "+3.5 %", "-2 %".
std::string UpliftText(long long nUpliftHundredths);

} // namespace tessaro
