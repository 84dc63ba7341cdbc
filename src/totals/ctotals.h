#pragma once
// The amounts per chapter label of the bill of quantities: the sum of the
// line amounts (AmountCents, each rounded to the cent) over every quantity
// line that counts, one row per label, sorted as contractors read them. The
// totals dialog shows these rows; the command-line tool prints them.

#include "sia451/clineprices.h"
#include "sia451/csiastore.h"

#include <string>
#include <vector>

namespace tessaro {

struct CTotalsEntry {
    std::string m_strKey;         // the chapter label as the lines carry it
    std::string m_strDesignation; // its chapter title, empty when there is none
    long long m_nAmountCents = 0; // the sum of its lines' amounts
};

class CTotals {
public:
    // Whether a quantity line is added to the totals (LineCounts).
    static bool Counts(const CSiaQuantityLine& line, const CSiaCatalogues& catalogues) {
        return LineCounts(line, catalogues);
    }

    // The rows, sorted by the sort form of their labels; labels of the same
    // sort form ("211.0" and "2110") by their bytes, as std::string compares
    // them. The lines are taken position by position in display order.
    static std::vector<CTotalsEntry> FillTotals(const CSiaStore& store);

    // The lines priced and to be priced, and the grand total, in one pass
    // (PricingOf).
    static CPricingState Pricing(const CSiaStore& store) { return PricingOf(store); }

    // The label with its points removed and, when at most five characters
    // are left, "0" appended up to six: "211.1" and "21110" sort alike.
    static std::string SortForm(const std::string& strLabel);

    // The cents with two decimals and thousands separators; empty for 0;
    // the text 1180 for kOverflowCents (a sum beyond 64-bit cents).
    static std::string AmountText(long long nCents);
    // The same for the grand total, which shows 0.00 too.
    static std::string GrandTotalText(long long nCents);
};

} // namespace tessaro
