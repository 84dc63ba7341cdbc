// The arithmetic of a suggested price: the median of offers, the uplift
// and the rounding to 5 Rappen (all in integer cents, half away from zero),
// a percentage as it is typed, what counts as prices that spread widely,
// and the month an offer is dated.

#include "library/clibraryprices.h"
#include "library/clibrarytender.h"
#include "library/cpricesuggestion.h"
#include "res/cresourcetable.h"

#include <gtest/gtest.h>

namespace tessaro {
namespace {

// The values are taken in order of size, not as listed: 1920, 1790, 1840 gives 1840. With an even
// count the two in the middle are averaged, so 101 and 102 give 101.5 and then 102, and the 5000
// beside them has no pull. No offers at all give 0.
TEST(PriceSuggestion, MedianOfOffers) {
    const struct {
        std::vector<long long> listCents;
        long long nMedian;
    } arrCases[] = {
        {{}, 0},
        {{1840}, 1840},
        {{1920, 1790, 1840}, 1840},
        {{1840, 1920}, 1880},
        // Half a cent goes away from zero.
        {{1840, 1841}, 1841},
        {{-1840, -1841}, -1841},
        {{100, 101, 102, 5000}, 102},
    };
    for (const auto& testCase : arrCases)
        EXPECT_EQ(MedianCents(testCase.listCents), testCase.nMedian)
            << testing::PrintToString(testCase.listCents);
}

TEST(PriceSuggestion, UpliftAndRoundingInCents) {
    const struct {
        long long nCents;
        long long nUplift; // hundredths of a percent
        bool bFive;
        long long nResult;
    } arrCases[] = {
        {1840, 0, false, 1840},
        {1840, 350, false, 1904},
        {1840, 350, true, 1905},
        {1000, 250, false, 1025},
        {1001, 250, false, 1026}, // 1026.025
        {1002, 250, false, 1027}, // 1027.05
        {2000, -1000, false, 1800},
        {1842, 0, true, 1840},
        {1843, 0, true, 1845},
        {1847, 0, true, 1845},
        {1848, 0, true, 1850},
        {-1843, 0, true, -1845},
        {999999999999, 0, true, 1000000000000},
        {1, 5000, false, 2}, // 1.5 cents, away from zero
        {-1, 5000, false, -2},
    };
    for (const auto& testCase : arrCases) {
        // The uplift is brought to whole cents first and only then to five: 1840 with 350 is
        // 1904.4, so 1904, and then 1905. Rows with bFive false check the first step alone.
        long long nCents = WithUplift(testCase.nCents, testCase.nUplift);
        if (testCase.bFive)
            nCents = RoundToFiveRappen(nCents);
        EXPECT_EQ(nCents, testCase.nResult)
            << testCase.nCents << " +" << testCase.nUplift << (testCase.bFive ? " to 5" : "");
    }
}

TEST(PriceSuggestion, APercentageAsItIsTyped) {
    const struct {
        const char* pszText;
        std::optional<long long> nHundredths;
    } arrCases[] = {
        {"3.5", 350},
        {"+3,5", 350},
        {"3.5 %", 350},
        {" 3.5%", 350},
        {"-2", -200},
        {"", 0},
        {"0", 0},
        {"1000", 100000},
        {"1000.01", std::nullopt},
        {"-100", std::nullopt},
        {"-99.99", -9999},
        {"drei", std::nullopt},
        {"3.5.1", std::nullopt},
        {"3,555", 356},
    };
    for (const auto& testCase : arrCases)
        EXPECT_EQ(ParseUpliftHundredths(testCase.pszText), testCase.nHundredths)
            << testCase.pszText;
    // The way back from hundredths to text: a plus sign is written out and zeros at the end are
    // dropped.
    EXPECT_EQ(UpliftText(350), "+3.5 %");
    EXPECT_EQ(UpliftText(-200), "-2 %");
    EXPECT_EQ(UpliftText(1225), "+12.25 %");
}

TEST(PriceSuggestion, PricesThatSpreadWidely) {
    auto prices = [](std::vector<long long> listCents) {
        CLibraryPrices result;
        for (long long nCents : listCents)
            result.listOffers.push_back({1, 0, nCents});
        // The lowest and highest are filled in here from the same cents as the offers. The list
        // must not be empty, since the iterators are dereferenced at once.
        result.nLowestCents = *std::min_element(listCents.begin(), listCents.end());
        result.nHighestCents = *std::max_element(listCents.begin(), listCents.end());
        return result;
    };
    // Wide means the highest is more than twice the lowest: 2000 against 1000 is not, 2001 is.
    // From a lowest of 0 any higher price is wide, but 0 and 0 are not.
    EXPECT_FALSE(SpreadsWidely(prices({1000})));
    EXPECT_FALSE(SpreadsWidely(prices({1000, 2000})));
    EXPECT_TRUE(SpreadsWidely(prices({1000, 2001})));
    EXPECT_TRUE(SpreadsWidely(prices({0, 500})));
    EXPECT_FALSE(SpreadsWidely(prices({0, 0})));
    EXPECT_FALSE(SpreadsWidely(prices({1790, 1840, 1920})));
}

TEST(PriceSuggestion, TheMonthAndDayOfAnOffer) {
    // 2026-05-04 12:00 UTC, and the last second of 1999.
    EXPECT_EQ(MonthText(1777896000), "05.2026");
    // The dates hold in UTC. A zone east of it would put 946684799 on 01.01.2000, and one west of
    // it would put 0 in 12.1969.
    EXPECT_EQ(DayText(1777896000), "04.05.2026");
    EXPECT_EQ(DayText(946684799), "31.12.1999");
    EXPECT_EQ(MonthText(0), "01.1970");
}

TEST(PriceSuggestion, TheTooltipInEachLanguage) {
    CLibraryPrices prices;
    // The median of the three is 1840, shown as 18.40. The first offer is also the newest, and its
    // month is the one in the text.
    prices.listOffers = {{3, 1777896000, 1840}, {2, 1747742400, 1920}, {1, 1710504000, 1790}};
    prices.nLowestCents = 1790;
    prices.nHighestCents = 1920;
    const struct {
        ELanguage eLanguage;
        const char* pszTip;
    } arrCases[] = {
        {ELanguage::German, "Bibliothek: 18.40 — 3 Angebote, zuletzt 05.2026, 17.90–19.20"},
        {ELanguage::French, "Bibliothèque : 18.40 — 3 offres, la dernière 05.2026, 17.90–19.20"},
        {ELanguage::Italian, "Biblioteca: 18.40 — 3 offerte, l'ultima 05.2026, 17.90–19.20"},
    };
    for (const auto& testCase : arrCases) {
        CResourceTable::SetLanguage(testCase.eLanguage);
        EXPECT_EQ(LibraryTipText(prices), testCase.pszTip);
    }
    CResourceTable::SetLanguage(ELanguage::German);
    // The lowest and highest still say 1790 and 1920, so the range has to drop out because one
    // offer is left, not because the two are equal.
    prices.listOffers.resize(1);
    EXPECT_EQ(LibraryTipText(prices), "Bibliothek: 18.40 — 1 Angebot, 05.2026");
}

} // namespace
} // namespace tessaro
