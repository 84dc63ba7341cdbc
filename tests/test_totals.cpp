#include "ctestsupport.h"
#include "res/cresourcetable.h"
#include "sia451/cnumberformat.h"
#include "sia451/csiareader.h"
#include "totals/ctotals.h"

#include <cmath>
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
        pLine->m_nQuantity = FieldUnits(line.dQuantity, 1000.0);
        pLine->m_nPriceCents = FieldUnits(line.dPrice, 100.0);
        pLine->m_strVarg = line.pszVarg;
        pLine->m_strVar = line.pszVar;
        pPosition->m_listQuantities.push_back(std::move(pLine));
    }
    std::vector<CRow> listRows;
    for (const CTotalsEntry& entry : CTotals::FillTotals(store))
        listRows.push_back(
            {entry.m_strKey, entry.m_strDesignation, CTotals::AmountText(entry.m_nAmountCents)});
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
                    {{"211", 'A', 10, 12.5},
                     {"211", 'B', 2, 100},
                     {"214.00", 'C', 1, 1234567.891},
                     {"300", 'A', 1, 1}},
                    {{"211", "Baumeisterarbeiten", "325.00"},
                     {"214.00", "Montagebau\nin Holz", "1'234'567.89"},
                     {"300", "", "1.00"}}},
        CTotalsCase{"NotCountedKinds",
                    {{"211", 'Q', 1000, 1000},
                     {"211", 'R', 1, 1},
                     {"211", 'S', 1, 1},
                     {"211", 'W', 1, 1},
                     {"212", 'J', 1000, 1000},
                     {"212", 'K', 1, 1},
                     {"212", 'L', 1, 1},
                     {"212", 'X', 1, 1}},
                    {{"212", "", "1'000'003.00"}}},
        CTotalsCase{"ZeroSumStillARow",
                    {{"211", 'A', 1, 10}, {"211", 'A', 1, -10}, {"212", 'A', 0, 5}},
                    {{"211", "Baumeisterarbeiten", ""}, {"212", "", ""}}},
        CTotalsCase{"NegativeAmounts",
                    {{"211", 'A', 1, -1234.5}, {"212", 'A', 1, -123.45}},
                    {{"211", "Baumeisterarbeiten", "-1'234.50"}, {"212", "", "-123.45"}}},
        CTotalsCase{
            "SortForms",
            {{"2111.234", 'A', 1, 1}, {"211.1", 'A', 1, 1}, {"211", 'A', 1, 1}, {"21", 'A', 1, 1}},
            {{"21", "", "1.00"},
             {"211", "Baumeisterarbeiten", "1.00"},
             {"211.1", "", "1.00"},
             {"2111.234", "", "1.00"}}},
        // Labels of equal sort form come in the order of their bytes,
        // whatever the order of the lines.
        CTotalsCase{"EqualSortFormsByBytes",
                    {{"2110", 'A', 1, 2}, {"211.0", 'A', 1, 1}, {"21100", 'A', 1, 3}},
                    {{"211.0", "", "1.00"}, {"2110", "", "2.00"}, {"21100", "", "3.00"}}},
        CTotalsCase{
            "EqualSortFormsByBytesInAnyLineOrder",
            {{"21100", 'A', 1, 3}, {"211", 'A', 1, 1}, {"211.0", 'A', 1, 2}},
            {{"211", "Baumeisterarbeiten", "1.00"}, {"211.0", "", "2.00"}, {"21100", "", "3.00"}}},
        // Each line's amount is rounded to the cent before it is added: three
        // half cents up (1.005 × 1.00 each is 1.01) make 3.03, where rounding
        // the sum of the products, 3.015, gives 3.02 at most. Negative ones
        // round away from zero as well: -1.01 and -0.01, not -1.01 in all.
        CTotalsCase{"EachLineRoundedBeforeTheSum",
                    {{"211", 'A', 1.005, 1},
                     {"211", 'A', 1.005, 1},
                     {"211", 'A', 1.005, 1},
                     {"212", 'A', 1.005, -1},
                     {"212", 'A', 0.001, -5}},
                    {{"211", "Baumeisterarbeiten", "3.03"}, {"212", "", "-1.02"}}},
        CTotalsCase{"Variants",
                    {{"211", 'A', 1, 1, "V01", "001"},
                     {"211", 'A', 1, 10, "V01", "002"},
                     {"211", 'A', 1, 100, "V01", ""},
                     {"211", 'A', 1, 1000, "V02", ""},
                     {"211", 'A', 1, 10000, "V02", "001"},
                     {"211", 'A', 1, 100000, "", "002"}},
                    {{"211", "Baumeisterarbeiten", "101'001.00"}}},
        CTotalsCase{"EmptyLabelNotCounted", {{"", 'A', 1, 1}}, {}}),
    [](const testing::TestParamInfo<CTotalsCase>& info) {
        return std::string(info.param.pszName);
    });

// The printed amounts of a chapter add up to its printed total: every line's
// amount as the list prints it, parsed back and added, gives the total the
// totals print, though the sum of the unrounded products rounds otherwise.
// The lines are taken in display order, and sums are exact, so neither the
// order of storing nor the position map's buckets change a cent.
TEST(TotalsOrder, PrintedLineAmountsAddUpToThePrintedTotal) {
    CSiaStore store;
    // Position number, quantity, price: 85.5 × 12.35 = 1,055.925 and
    // 1.001 × 2.50 = 2.5025 and so on, every one near a half cent.
    const struct {
        int nPosition;
        double dQuantity;
        double dPrice;
    } arrLines[] = {{12, 85.5, 12.35}, {1, 1.001, 2.5},    {10, 1.005, 1.0},
                    {7, 2.675, 1.0},   {3, 64.169, 70.25}, {5, 0.001, 5.0}};
    for (const auto& l : arrLines) {
        CSiaPosition* pPosition = store.AddPosition(FormatPositionKey(1, l.nPosition, 0), false);
        auto pLine = std::make_unique<CSiaQuantityLine>();
        pLine->m_strChapter = "211";
        pLine->m_nQuantity = FieldUnits(l.dQuantity, 1000.0);
        pLine->m_nPriceCents = FieldUnits(l.dPrice, 100.0);
        pPosition->m_listQuantities.push_back(std::move(pLine));
    }
    long long nPrintedSum = 0;
    double dProducts = 0.0;
    for (const auto& l : arrLines) {
        const std::string strPrinted =
            FormatAmountCell(AmountCents(l.dQuantity, l.dPrice), "A", false);
        nPrintedSum += std::llround(ReadNumberCellText(strPrinted, false, "A") * 100);
        dProducts += l.dQuantity * l.dPrice;
    }
    EXPECT_EQ(nPrintedSum, 557000); // 1,055.93 + 2.50 + 1.01 + 2.68 + 4,507.87 + 0.01
    // The products add up to 5,569.98475: rounding their sum would be off.
    EXPECT_EQ(FormatFixed(dProducts, 2), "5569.98");

    for (size_t nBuckets : {0, 1, 2, 17, 1000}) {
        store.m_mapPositions.rehash(nBuckets);
        const std::vector<CTotalsEntry> listRows = CTotals::FillTotals(store);
        ASSERT_EQ(listRows.size(), 1u);
        EXPECT_EQ(listRows[0].m_nAmountCents, nPrintedSum) << nBuckets << " buckets";
        EXPECT_EQ(CTotals::AmountText(listRows[0].m_nAmountCents), "5'570.00");
    }
}

TEST(TotalsSortForm, PointsRemovedAndPaddedToSix) {
    EXPECT_EQ(CTotals::SortForm("211"), "211000");
    EXPECT_EQ(CTotals::SortForm("211.1"), "211100");
    EXPECT_EQ(CTotals::SortForm("21"), "210000");
    EXPECT_EQ(CTotals::SortForm("2111.234"), "2111234");
    EXPECT_EQ(CTotals::SortForm("211.00"), "21100"
                                           "0");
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
        listRows.emplace_back(entry.m_strKey, CTotals::AmountText(entry.m_nAmountCents));
    EXPECT_EQ(listRows,
              (std::vector<std::pair<std::string, std::string>>{
                  {"211.00", "83'476.90"}, {"214.00", "73'489.00"}, {"221.00", "49'100.00"}}));
}

// Chapter sums and the offer total of lines at the largest fields a file
// holds (14 digits of thousandths, 12 of cents): exact beyond the ten
// trillion francs they were once capped at, and where 64-bit cents do not
// hold them, the text 1180 instead of a number.
TEST(TotalsLarge, ExactBeyondTheOldCapOrSayTheyOverflow) {
    const std::string strOverflow = "overflow";
    const struct {
        const char* pszName;
        std::vector<CLine> listLines;
        std::vector<std::pair<std::string, std::string>> listRows; // label, amount text
        std::string strTotal;
    } arrCases[] = {
        {"sums beyond ten trillion francs",
         {{"211", 'A', 99999999999.999, 999.99},
          {"212", 'A', 99999999999.999, 999.99},
          {"212", 'A', 99999999999.999, 999.99},
          {"212", 'A', 99999999999.999, 999.99}},
         {{"211", "99'998'999'999'999.00"}, {"212", "299'996'999'999'997.00"}},
         "399'995'999'999'996.00"},
        {"a line beyond 64-bit cents",
         {{"211", 'A', 99999999999.999, 9999999999.99}, {"212", 'A', 1, 1}},
         {{"211", strOverflow}, {"212", "1.00"}},
         strOverflow},
        {"lines that fit, whose sum does not",
         {{"211", 'A', 99999999999.999, 922337.20}, {"212", 'A', 99999999999.999, 922337.20}},
         {{"211", "92'233'719'999'999'077.66"}, {"212", "92'233'719'999'999'077.66"}},
         strOverflow},
        {"a chapter whose sum does not fit",
         {{"211", 'A', 99999999999.999, 922337.20}, {"211", 'A', 99999999999.999, 922337.20}},
         {{"211", strOverflow}},
         strOverflow},
    };
    for (const auto& c : arrCases) {
        SCOPED_TRACE(c.pszName);
        CSiaStore store;
        int nPosition = 0;
        for (const CLine& line : c.listLines) {
            CSiaPosition* pPosition =
                store.AddPosition(FormatPositionKey(1, ++nPosition, 0), false);
            auto pLine = std::make_unique<CSiaQuantityLine>();
            pLine->m_strChapter = line.pszChapter;
            pLine->m_chKind = line.chKind;
            pLine->m_nQuantity = FieldUnits(line.dQuantity, 1000.0);
            pLine->m_nPriceCents = FieldUnits(line.dPrice, 100.0);
            pPosition->m_listQuantities.push_back(std::move(pLine));
        }
        auto text = [&](const std::string& str) {
            return str == strOverflow ? CResourceTable::Text(1180) : str;
        };
        const std::vector<CTotalsEntry> listEntries = CTotals::FillTotals(store);
        ASSERT_EQ(listEntries.size(), c.listRows.size());
        for (size_t i = 0; i < listEntries.size(); ++i) {
            EXPECT_EQ(listEntries[i].m_strKey, c.listRows[i].first);
            EXPECT_EQ(CTotals::AmountText(listEntries[i].m_nAmountCents),
                      text(c.listRows[i].second));
        }
        EXPECT_EQ(CTotals::GrandTotalText(CTotals::Pricing(store).nTotalCents), text(c.strTotal));
    }
}

} // namespace
} // namespace tessaro
