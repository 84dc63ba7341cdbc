#pragma once
// The rules of a quantity line's price that every part of the program
// shares: whether the line counts in the offer's totals, its amount, what a
// typed price may be, and the one way a price is set or taken away. The
// grid (typing, Delete, paste, undo), the price import and the command-line
// tool all change prices through SetLinePrices, so that what they write is
// checked and counted alike.

#include "sia451/csiastore.h"

#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

namespace tessaro {

// Whether a quantity line is added to the totals: not for kinds Q, R, S and
// W, not for a variant that is not the selected one, and not without a
// chapter label. The grid's brackets, the totals, the printed bill, the
// command-line tool and the export all ask this.
bool LineCounts(const CSiaQuantityLine& line, const CSiaCatalogues& catalogues);

// The line's amount: quantity times unit price, rounded to the cent
// (AmountCents of the integers the file holds).
long long LineAmountCents(const CSiaQuantityLine& line);

// How far the pricing of a tender is: every quantity line is to be priced
// (a line of a kind or variant that the totals leave out too, since the
// offer names its price); the total is that of the counted lines, the sum
// of the totals rows.
struct CPricingState {
    size_t nPricedLines = 0;
    size_t nUnpricedLines = 0;
    long long nTotalCents = 0;
    bool operator==(const CPricingState&) const = default;
};
// The state of the whole store, in one pass.
CPricingState PricingOf(const CSiaStore& store);

// A price typed or read for a line: its cents, or the text that refuses it
// (kIdNotAPrice when the text is not one number as ParsePriceCents reads
// it, kIdPriceTooLarge when the price field of a file cannot hold it).
struct CTypedPrice {
    std::optional<long long> nCents;
    int nRefusal = 0;
};
CTypedPrice ReadTypedPrice(std::string_view strText);

// One line and the price it is to have; no cents take its price away (the
// line is written back as an unpriced one, not as 0.00).
struct CLinePrice {
    CSiaQuantityLine* pLine = nullptr;
    std::optional<long long> nCents;
    // The line's position, for the views that show the change; the price
    // is set without it.
    CSiaPosition* pPosition = nullptr;
};
// The price a line has now, in that form.
std::optional<long long> PriceOf(const CSiaQuantityLine& line);

// Gives every listed line its price and returns, for the lines whose price
// changed, the price each had before, in the order they were changed: set
// in reverse order, they undo the change (a line listed twice ends with its
// last price). With pState, its counts and total follow the change: each changed
// line's old amount is taken off and its new one added, with no pass over
// the store (a total that overflowed is counted again from the store).
std::vector<CLinePrice> SetLinePrices(const CSiaStore& store,
                                      const std::vector<CLinePrice>& listPrices,
                                      CPricingState* pState = nullptr);

// Whether every line of the position counts in the totals, or none does
// (true without lines): a position shown as one row needs one of the two.
bool HasUniformCounting(const CSiaPosition& position, const CSiaCatalogues& catalogues);

} // namespace tessaro
