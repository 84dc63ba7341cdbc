// The one way a price is set: SetLinePrices keeps the count of priced lines
// and the total as a count over the store would give them, and what it
// returns undoes the change.

#include "ctestsupport.h"
#include "res/cresourceids.h"
#include "sia451/clineprices.h"
#include "sia451/cnumberformat.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace tessaro {
namespace {

class LinePricesTest : public testing::Test {
protected:
    void SetUp() override {
        m_store.m_catalogues.SetSelectedVariant("V01", "001");
        Add('A', 2000, 1250, true, "211", "", "");       // 0: counts
        Add('A', 1500, 0, false, "211", "", "");         // 1: unpriced, counts
        Add('R', 3000, 700, true, "211", "", "");        // 2: a reserve, left out
        Add('A', 1000, 4000, true, "211", "V01", "002"); // 3: a variant not chosen
        Add('A', 1000, 4000, true, "211", "V01", "001"); // 4: the chosen variant
        Add('A', 1000, 900, true, "", "", "");           // 5: no chapter label
        m_state = PricingOf(m_store);
    }
    void Add(char chKind, long long nQuantity, long long nCents, bool bPriced,
             const char* pszChapter, const char* pszVarg, const char* pszVar) {
        CSiaPosition* pPosition = m_store.AddPosition(
            FormatPositionKey(211, 100 + static_cast<int>(m_listLines.size()), 100), false);
        auto pLine = std::make_unique<CSiaQuantityLine>();
        pLine->m_chKind = chKind;
        pLine->m_nQuantity = nQuantity;
        pLine->m_nPriceCents = nCents;
        pLine->m_bPriced = bPriced;
        pLine->m_strChapter = pszChapter;
        pLine->m_strVarg = pszVarg;
        pLine->m_strVar = pszVar;
        m_listLines.push_back(pLine.get());
        pPosition->m_listQuantities.push_back(std::move(pLine));
    }
    std::vector<std::optional<long long>> Prices() const {
        std::vector<std::optional<long long>> listPrices;
        for (const CSiaQuantityLine* pLine : m_listLines)
            listPrices.push_back(PriceOf(*pLine));
        return listPrices;
    }

    CSiaStore m_store;
    std::vector<CSiaQuantityLine*> m_listLines;
    CPricingState m_state;
};

TEST_F(LinePricesTest, OnlyLinesThatCountMakeTheTotal) {
    EXPECT_EQ(m_state.nPricedLines, 5u);
    EXPECT_EQ(m_state.nUnpricedLines, 1u);
    // 2 x 12.50 and 1 x 40.00; the reserve, the other variant and the line
    // without a chapter are left out.
    EXPECT_EQ(m_state.nTotalCents, 2500 + 4000);
    const bool arrCounts[] = {true, true, false, false, true, false};
    for (size_t i = 0; i < m_listLines.size(); ++i)
        EXPECT_EQ(LineCounts(*m_listLines[i], m_store.m_catalogues), arrCounts[i]) << i;
}

// Each change keeps the running figures equal to a count over the store,
// and setting what it returned, in reverse order, undoes it.
TEST_F(LinePricesTest, TheRunningFiguresFollowEveryChangeAndTheResultUndoesIt) {
    const struct {
        const char* pszName;
        std::vector<std::pair<size_t, std::optional<long long>>> listChanges;
        size_t nChanged;
    } arrCases[] = {
        {"a new price", {{0, 1300}}, 1},
        {"the same price is no change", {{0, 1250}}, 0},
        {"an unpriced line priced at 0", {{1, 0}}, 1},
        {"a price taken away", {{0, std::nullopt}}, 1},
        {"a line that does not count", {{2, 800}, {3, 100}, {5, 5}}, 3},
        {"a line listed twice ends with its last price", {{0, 1}, {4, 2}, {0, 3}}, 3},
        {"a negative price", {{4, -4000}}, 1},
    };
    for (const auto& c : arrCases) {
        SCOPED_TRACE(c.pszName);
        const std::vector<std::optional<long long>> listBefore = Prices();
        const CPricingState before = m_state;
        std::vector<CLinePrice> listPrices;
        for (const auto& [nLine, nCents] : c.listChanges)
            listPrices.push_back({m_listLines[nLine], nCents});
        std::vector<CLinePrice> listOld = SetLinePrices(m_store, listPrices, &m_state);
        EXPECT_EQ(listOld.size(), c.nChanged);
        EXPECT_EQ(m_state, PricingOf(m_store));
        EXPECT_EQ(PriceOf(*m_listLines[c.listChanges.back().first]), c.listChanges.back().second);

        std::reverse(listOld.begin(), listOld.end());
        SetLinePrices(m_store, listOld, &m_state);
        EXPECT_EQ(Prices(), listBefore);
        EXPECT_EQ(m_state, before);
    }
}

// A total beyond 64-bit cents says so, and a change that brings it back
// counts it again rather than subtracting from the overflow.
TEST_F(LinePricesTest, AnOverflowedTotalIsCountedAgain) {
    m_listLines[0]->m_nQuantity = 99'999'999'999'999; // 99'999'999'999.999
    m_state = PricingOf(m_store);
    SetLinePrices(m_store, {{m_listLines[4], kMaxPriceCents}}, &m_state);
    SetLinePrices(m_store, {{m_listLines[0], kMaxPriceCents}}, &m_state);
    EXPECT_TRUE(IsOverflowCents(m_state.nTotalCents));
    SetLinePrices(m_store, {{m_listLines[0], 1}}, &m_state);
    EXPECT_FALSE(IsOverflowCents(m_state.nTotalCents));
    EXPECT_EQ(m_state, PricingOf(m_store));
}

TEST(TypedPrice, OneRuleForTypingPastingAndTheCommandLine) {
    const struct {
        const char* pszText;
        std::optional<long long> nCents;
        int nRefusal;
    } arrCases[] = {{"12,5", 1250, 0},
                    {"1'250.50", 125050, 0},
                    {"-0.004", 0, 0},
                    {"9'999'999'999.99", 999'999'999'999, 0},
                    {"10000000000", std::nullopt, kIdPriceTooLarge},
                    {"1e3", std::nullopt, kIdNotAPrice},
                    {"", std::nullopt, kIdNotAPrice},
                    {"12 3", std::nullopt, kIdNotAPrice}};
    for (const auto& c : arrCases) {
        const CTypedPrice price = ReadTypedPrice(c.pszText);
        EXPECT_EQ(price.nCents, c.nCents) << c.pszText;
        EXPECT_EQ(price.nRefusal, c.nRefusal) << c.pszText;
    }
}

} // namespace
} // namespace tessaro
