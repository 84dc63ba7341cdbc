#include "ctestsupport.h"
#include "sia451/csiareader.h"
#include "totals/ctotals.h"

#include <gtest/gtest.h>

namespace tessaro {
namespace {

// One quantity line of a totals case.
struct CLine {
    const char* pszChapter;
    char chKind;
    double dQuantity;
    double dPrice;
    const char* pszVarg = "";
    const char* pszVar = "";
};

struct CRow {
    std::string strKey;
    std::string strDesignation;
    std::string strAmountText;
};

struct CTotalsCase {
    const char* pszName;
    std::vector<CLine> listLines;
    std::vector<CRow> listRows;
};

class TotalsTest : public testing::TestWithParam<CTotalsCase> {};

TEST_P(TotalsTest, RowsSortedWithAmounts) {
    CSiaStore store;
    store.m_catalogues.AddChapterTitle("211", "Baumeisterarbeiten", "");
    store.m_catalogues.AddChapterTitle("214.00", "Montagebau", "in Holz");
    store.m_catalogues.SetSelectedVariant("V01", "001");
    // Each line on a position of its own.
    int nPosition = 0;
    for (const CLine& line : GetParam().listLines) {
        CSiaPosition* pPosition = store.AddPosition(FormatPositionKey(1, ++nPosition, 0), false);
        auto pLine = std::make_unique<CSiaQuantityLine>();
        pLine->m_strChapter = line.pszChapter;
        pLine->m_chKind = line.chKind;
        pLine->m_dQuantity = line.dQuantity;
        pLine->m_dPrice = line.dPrice;
        pLine->m_strVarg = line.pszVarg;
        pLine->m_strVar = line.pszVar;
        pPosition->m_listQuantities.push_back(std::move(pLine));
    }
    std::vector<CRow> listRows;
    for (const CTotalsEntry& entry : CTotals::FillTotals(store))
        listRows.push_back({entry.m_strKey, entry.m_strDesignation, CTotals::AmountText(entry.m_dAmount)});
    ASSERT_EQ(listRows.size(), GetParam().listRows.size());
    for (size_t i = 0; i < listRows.size(); ++i) {
        EXPECT_EQ(listRows[i].strKey, GetParam().listRows[i].strKey) << i;
        EXPECT_EQ(listRows[i].strDesignation, GetParam().listRows[i].strDesignation) << i;
        EXPECT_EQ(listRows[i].strAmountText, GetParam().listRows[i].strAmountText) << i;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TotalsTest,
    testing::Values(
        CTotalsCase{"Empty", {}, {}},
        CTotalsCase{"SumAndTitles",
                    {{"211", 'A', 10, 12.5}, {"211", 'B', 2, 100}, {"214.00", 'C', 1, 1234567.891}, {"300", 'A', 1, 1}},
                    {{"211", "Baumeisterarbeiten", "325.00"},
                     {"214.00", "Montagebau\nin Holz", "1'234'567.89"},
                     {"300", "", "1.00"}}},
        CTotalsCase{"NotCountedKinds",
                    {{"211", 'Q', 1000, 1000}, {"211", 'R', 1, 1}, {"211", 'S', 1, 1}, {"211", 'W', 1, 1},
                     {"212", 'J', 1000, 1000}, {"212", 'K', 1, 1}, {"212", 'L', 1, 1}, {"212", 'X', 1, 1}},
                    {{"212", "", "1'000'003.00"}}},
        CTotalsCase{"ZeroSumStillARow", {{"211", 'A', 1, 10}, {"211", 'A', 1, -10}, {"212", 'A', 0, 5}},
                    {{"211", "Baumeisterarbeiten", ""}, {"212", "", ""}}},
        CTotalsCase{"NegativeAmounts", {{"211", 'A', 1, -1234.5}, {"212", 'A', 1, -123.45}},
                    {{"211", "Baumeisterarbeiten", "-1'234.50"}, {"212", "", "-123.45"}}},
        CTotalsCase{"SortForms",
                    {{"2111.234", 'A', 1, 1}, {"211.1", 'A', 1, 1}, {"211", 'A', 1, 1}, {"21", 'A', 1, 1}},
                    {{"21", "", "1.00"}, {"211", "Baumeisterarbeiten", "1.00"}, {"211.1", "", "1.00"},
                     {"2111.234", "", "1.00"}}},
        // Equal sort forms keep the order of the entry map: by bucket of the
        // label (hash h = 33 × h + byte, modulo 17: 211.0 in 1, 2110 in 15,
        // 2310 in 0, 231.0 in 16), in a bucket the label met last in the
        // additions first (211 and 21100 share bucket 16; the position of
        // 211 is added before that of 21100). Not byte order.
        CTotalsCase{"EqualSortFormsKeepMapOrder", {{"2110", 'A', 1, 2}, {"211.0", 'A', 1, 1}},
                    {{"211.0", "", "1.00"}, {"2110", "", "2.00"}}},
        CTotalsCase{"EqualSortFormsByBucketNotBytes", {{"231.0", 'A', 1, 1}, {"2310", 'A', 1, 2}},
                    {{"2310", "", "2.00"}, {"231.0", "", "1.00"}}},
        CTotalsCase{"EqualSortFormsInABucketLastMetFirst", {{"211", 'A', 1, 1}, {"21100", 'A', 1, 2}},
                    {{"21100", "", "2.00"}, {"211", "Baumeisterarbeiten", "1.00"}}},
        CTotalsCase{"Variants",
                    {{"211", 'A', 1, 1, "V01", "001"}, {"211", 'A', 1, 10, "V01", "002"},
                     {"211", 'A', 1, 100, "V01", ""}, {"211", 'A', 1, 1000, "V02", ""},
                     {"211", 'A', 1, 10000, "V02", "001"}, {"211", 'A', 1, 100000, "", "002"}},
                    {{"211", "Baumeisterarbeiten", "101'001.00"}}},
        CTotalsCase{"EmptyLabelNotCounted", {{"", 'A', 1, 1}}, {}}),
    [](const testing::TestParamInfo<CTotalsCase>& info) { return std::string(info.param.pszName); });

// The amounts are summed in double precision; 64.169 × 70.25, 96.12 × 29.38
// and 3.607 × 62.45 add up to 7,557.135 in decimal, and their double sum
// rounds to .13 or .14 depending on the order of the additions. The order is
// by bucket (hash h = 33 × h + byte of the key, modulo 17), in a bucket the
// position stored last first: "001 010.000" is alone in bucket 0,
// "001 001.000" and "001 012.000" share bucket 2. So the lines are added as
// C, A, B, which gives .14; the order of storing (C, B, A), its reverse, key
// order and oldest first in a bucket all give .13. The container holding the
// positions must not matter: the same result for any number of buckets.
TEST(TotalsOrder, HalfCentSumFollowsKeysAndStoringOrderNotTheContainer) {
    CSiaStore store;
    auto add = [&store](int nPosition, double dQuantity, double dPrice) {
        CSiaPosition* pPosition = store.AddPosition(FormatPositionKey(1, nPosition, 0), false);
        auto pLine = std::make_unique<CSiaQuantityLine>();
        pLine->m_strChapter = "211";
        pLine->m_dQuantity = dQuantity;
        pLine->m_dPrice = dPrice;
        pPosition->m_listQuantities.push_back(std::move(pLine));
    };
    add(10, 3.607, 62.45);  // C
    add(1, 96.12, 29.38);   // B
    add(12, 64.169, 70.25); // A
    EXPECT_EQ(CSiaStore::SummingBucket("001 010.000"), 0u);
    EXPECT_EQ(CSiaStore::SummingBucket("001 001.000"), 2u);
    EXPECT_EQ(CSiaStore::SummingBucket("001 012.000"), 2u);
    for (size_t nBuckets : {0, 1, 2, 3, 5, 7, 64, 1000}) {
        store.m_mapPositions.rehash(nBuckets);
        const std::vector<CTotalsEntry> listRows = CTotals::FillTotals(store);
        ASSERT_EQ(listRows.size(), 1u);
        EXPECT_EQ(CTotals::AmountText(listRows[0].m_dAmount), "7'557.14") << nBuckets << " buckets";
    }
}

TEST(TotalsSortForm, PointsRemovedAndPaddedToSix) {
    EXPECT_EQ(CTotals::SortForm("211"), "211000");
    EXPECT_EQ(CTotals::SortForm("211.1"), "211100");
    EXPECT_EQ(CTotals::SortForm("21"), "210000");
    EXPECT_EQ(CTotals::SortForm("2111.234"), "2111234");
    EXPECT_EQ(CTotals::SortForm("211.00"), "21100" "0");
    EXPECT_EQ(CTotals::SortForm(""), "000000");
}

// The example tender, checked by hand in examples/README.md.
TEST(TotalsExample, ChapterAmountsOfTheExample) {
    CSiaStore store;
    store.m_strFilePath = std::string(TESSARO_EXAMPLES) + "/Muster.01S";
    test::CScriptedInteraction ui;
    ASSERT_TRUE(CSiaReader(store, ui).ReadSiaFile().bLoaded);
    std::vector<std::pair<std::string, std::string>> listRows;
    for (const CTotalsEntry& entry : CTotals::FillTotals(store))
        listRows.emplace_back(entry.m_strKey, CTotals::AmountText(entry.m_dAmount));
    EXPECT_EQ(listRows, (std::vector<std::pair<std::string, std::string>>{
                            {"211.00", "83'476.90"}, {"214.00", "73'489.00"}, {"221.00", "49'100.00"}}));
}

} // namespace
} // namespace tessaro
