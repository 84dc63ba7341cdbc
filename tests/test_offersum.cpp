// The offer sum: the roles of conditions by their texts, and the steps from
// the total of the counted lines to the offer sum in integer cents.

#include "res/cresourcetable.h"
#include "sia451/cnumberformat.h"
#include "totals/coffersum.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace tessaro {
namespace {

// Checks how a list of conditions turns a gross total in integer cents into an offer sum. Two
// small builders make percent and lump-sum conditions, and these feed three levels of checks: the
// role read from a condition's text, the arithmetic of percent and rounding, and the full run of
// Compute. A table of cases compares the steps of Compute in order along with the final sum, and
// the last tests read the same results as German step labels and as status bar text. Percents are
// in hundredths, so 250 means 2.5 %.
CSiaCondition Percent(const std::string& strText, long long nPercent) {
    CSiaCondition condition;
    condition.m_strText = strText;
    // The form is left at its default, which Compute treats as a percentage; LumpSum has to set it
    // explicitly.
    condition.m_nPercent = nPercent;
    return condition;
}

CSiaCondition LumpSum(const std::string& strText, long long nCents) {
    CSiaCondition condition;
    condition.m_strText = strText;
    condition.m_eForm = EConditionForm::LumpSum;
    // The sign is kept as given: as a further condition, -50000 takes 500.00 off.
    condition.m_nAmountCents = nCents;
    return condition;
}

// The role rests on the text alone, whatever its upper or lower case. Discount words also match
// inside a longer word, as in "Mengenrabatt", while the VAT word must stand by itself. A text that
// matches nothing, the empty one included, falls back to Deduction.
TEST(ConditionRole, ByTheTextInEachLanguage) {
    const std::pair<const char*, EConditionRole> arrCases[] = {
        {"Rabatt", EConditionRole::Discount},
        {"Mengenrabatt", EConditionRole::Discount},
        {"RABAIS", EConditionRole::Discount},
        {"Ribasso", EConditionRole::Discount},
        {"Skonto", EConditionRole::CashDiscount},
        {"Skontoabzug bei Zahlung in 30 Tagen", EConditionRole::CashDiscount},
        {"Escompte", EConditionRole::CashDiscount},
        {"Sconto", EConditionRole::CashDiscount},
        {"Mehrwertsteuer", EConditionRole::Vat},
        {"MwSt. 8.1%", EConditionRole::Vat},
        {"TVA", EConditionRole::Vat},
        {"IVA", EConditionRole::Vat},
        {"Baureinigung", EConditionRole::Deduction},
        {"Bauwasser", EConditionRole::Deduction},
        // "iva" inside a word is no VAT.
        {"Offerta definitiva", EConditionRole::Deduction},
        {"", EConditionRole::Deduction},
    };
    // The text is streamed into the message because all cases share one assertion, and a failure
    // would otherwise not show which text it was.
    for (const auto& [pszText, eRole] : arrCases)
        EXPECT_EQ(RoleOfCondition(pszText), eRole) << pszText;
}

TEST(OfferSum, PercentAndRoundingAreHalfAwayFromZero) {
    EXPECT_EQ(COfferCalculator::PercentOf(1, 5000), 1);   // 0.5 cents
    EXPECT_EQ(COfferCalculator::PercentOf(-1, 5000), -1); // -0.5 cents
    // 97500 * 810 / 10000 is 7897.5, a tie that goes up to 7898. The next case gives 1.47 and goes
    // down to 1, so rounding is to the nearest cent and not simply upwards.
    EXPECT_EQ(COfferCalculator::PercentOf(97500, 810), 7898);
    EXPECT_EQ(COfferCalculator::PercentOf(3, 4900), 1);
    // The overflow marker passes through unchanged; scaling it like an ordinary amount would yield
    // a plausible but meaningless number.
    EXPECT_EQ(COfferCalculator::PercentOf(kOverflowCents, 810), kOverflowCents);
    // The pairs sit on both sides of the midpoint between multiples of five: 1002 falls to 1000
    // and 1003 rises to 1005. The negative pairs mirror this, so -1003 goes to -1005.
    const std::pair<long long, long long> arrRounded[] = {
        {1000, 1000},   {1001, 1000},   {1002, 1000}, {1003, 1005}, {1004, 1005},
        {-1002, -1000}, {-1003, -1005}, {0, 0},       {7, 5},       {8, 10}};
    for (const auto& [nCents, nRounded] : arrRounded)
        EXPECT_EQ(COfferCalculator::RoundTo5Rappen(nCents), nRounded) << nCents;
}

struct COfferCase {
    // Also serves as the suffix of the generated test name, so it must be unique in the table and
    // hold only characters GoogleTest accepts there, such as letters and digits.
    const char* pszName;
    long long nGross;
    std::vector<CSiaCondition> listConditions;
    // Whether the final sum is rounded to five cents; the VAT amount itself is still rounded to
    // whole cents when this is false.
    bool bRound;
    // The steps: kind and amount, in order.
    std::vector<std::pair<EOfferStepKind, long long>> listSteps;
    long long nOffer;
    // True as soon as a VAT condition is present, even one of 0 %.
    bool bHasVat;
};

// GoogleTest finds this overload through the namespace of COfferCase and prints the case name;
// without it, the parameter would be shown as raw bytes.
void PrintTo(const COfferCase& c, std::ostream* pOut) {
    *pOut << c.pszName;
}

class OfferSumCases : public testing::TestWithParam<COfferCase> {};

TEST_P(OfferSumCases, StepsAndSum) {
    const COfferCase& c = GetParam();
    const COfferSum sum = COfferCalculator::Compute(c.nGross, c.listConditions, c.bRound);
    std::vector<std::pair<EOfferStepKind, long long>> listSteps;
    // Reduces each step to kind and amount, so that the whole list can be compared with the table
    // at once.
    for (const COfferStep& step : sum.listSteps)
        listSteps.emplace_back(step.eKind, step.nAmountCents);
    // Comparing whole vectors also catches a missing, extra or misplaced step, which a check of
    // the sum alone could let through.
    EXPECT_EQ(listSteps, c.listSteps);
    EXPECT_EQ(sum.nOfferCents, c.nOffer);
    EXPECT_EQ(sum.bHasVat, c.bHasVat);
    // The gross amount must come back as it was passed in, for negative and overflowing totals
    // too.
    EXPECT_EQ(sum.nGrossCents, c.nGross);
}

using K = EOfferStepKind;

// The cases also fix when a step appears. Subtotal follows a discount and BeforeSkonto follows
// further deductions, so a Skonto alone leads straight to Net. A 0 % VAT still gets its own step
// with amount 0. Rounding is left out when it would change nothing, as with 19400, or when it is
// switched off.
INSTANTIATE_TEST_SUITE_P(
    Table, OfferSumCases,
    testing::Values(
        COfferCase{"NoConditionsRoundedDown",
                   123456,
                   {},
                   true,
                   {{K::Gross, 123456}, {K::Net, 123456}, {K::Rounding, -1}, {K::OfferSum, 123455}},
                   123455,
                   false},
        COfferCase{"NoConditionsWithoutRounding",
                   123456,
                   {},
                   false,
                   {{K::Gross, 123456}, {K::Net, 123456}, {K::OfferSum, 123456}},
                   123456,
                   false},
        // 1000.00 - 2.5 % = 975.00; 8.1 % of it is 78.975, half up to 78.98;
        // 1053.98 rounds up to 1054.00.
        COfferCase{"DiscountVatRoundedUp",
                   100000,
                   {Percent("Rabatt", 250), Percent("Mehrwertsteuer", 810)},
                   true,
                   {{K::Gross, 100000},
                    {K::Condition, -2500},
                    {K::Subtotal, 97500},
                    {K::Net, 97500},
                    {K::Condition, 7898},
                    {K::Rounding, 2},
                    {K::OfferSum, 105400}},
                   105400,
                   true},
        // Each further deduction on the amount before it, a lump sum as it
        // is; the conditions in any order of the list take their places.
        COfferCase{"PercentAndLumpSumDeductionsAndSkonto",
                   100000000,
                   {Percent("MWST", 810), Percent("Skonto", 200), Percent("Baureinigung", -50),
                    Percent("Rabatt", 500), Percent("Bauwasser", -30),
                    LumpSum("Pauschalabzug", -50000)},
                   true,
                   {{K::Gross, 100000000},
                    {K::Condition, -5000000},
                    {K::Subtotal, 95000000},
                    {K::Condition, -475000},
                    {K::Condition, -283575},
                    {K::Condition, -50000},
                    {K::BeforeSkonto, 94191425},
                    {K::Condition, -1883829},
                    {K::Net, 92307596},
                    {K::Condition, 7476915},
                    {K::Rounding, -1},
                    {K::OfferSum, 99784510}},
                   99784510,
                   true},
        COfferCase{"SkontoAndZeroVat",
                   20000,
                   {Percent("Skonto", 300), Percent("MWST", 0)},
                   true,
                   {{K::Gross, 20000},
                    {K::Condition, -600},
                    {K::Net, 19400},
                    {K::Condition, 0},
                    {K::OfferSum, 19400}},
                   19400,
                   true},
        // A credit: the VAT of a negative net is negative, and the sum
        // rounds away from zero.
        COfferCase{"NegativeAmounts",
                   -100003,
                   {Percent("MWST", 810)},
                   true,
                   {{K::Gross, -100003},
                    {K::Net, -100003},
                    {K::Condition, -8100},
                    {K::Rounding, -2},
                    {K::OfferSum, -108105}},
                   -108105,
                   true},
        // A discount always takes off, also when the planner wrote it with a
        // minus; a further condition with a plus is a surcharge.
        COfferCase{"SignsOfDiscountAndSurcharge",
                   10000,
                   {Percent("Rabatt", -250), Percent("Teuerung", 100), LumpSum("Skonto", 1000)},
                   false,
                   {{K::Gross, 10000},
                    {K::Condition, -250},
                    {K::Subtotal, 9750},
                    {K::Condition, 98},
                    {K::BeforeSkonto, 9848},
                    {K::Condition, -1000},
                    {K::Net, 8848},
                    {K::OfferSum, 8848}},
                   8848,
                   false},
        COfferCase{"OverflowStaysOverflow",
                   kOverflowCents,
                   {Percent("Rabatt", 250)},
                   true,
                   {{K::Gross, kOverflowCents},
                    {K::Condition, kOverflowCents},
                    {K::Subtotal, kOverflowCents},
                    {K::Net, kOverflowCents},
                    {K::Rounding, kOverflowCents},
                    {K::OfferSum, kOverflowCents}},
                   kOverflowCents,
                   false}),
    [](const testing::TestParamInfo<COfferCase>& info) { return std::string(info.param.pszName); });

TEST(OfferSum, StepTextsNameConditionsAndTotals) {
    // The expected labels below are German, so the language is set before any text is built.
    CResourceTable::SetLanguage(ELanguage::German);
    const std::vector<CSiaCondition> listConditions = {Percent("Rabatt", 250), LumpSum("", -10000),
                                                       Percent("MWST", 810)};
    // The amounts are chosen so that a Rounding step arises: 97500 - 10000 = 87500, VAT is 7087.5
    // and becomes 7088, and 94588 rounds to 94590. Without that difference, the rounding label
    // would be missing from the list.
    const COfferSum sum = COfferCalculator::Compute(100000, listConditions, true);
    std::vector<std::string> listTexts;
    for (const COfferStep& step : sum.listSteps)
        listTexts.push_back(COfferCalculator::StepText(step, listConditions, sum));
    // The lump sum has no text of its own and is labelled "Abzug". "Total vor Skonto" appears
    // although the list holds no Skonto, because a further deduction is there.
    const std::vector<std::string> listExpected = {"Total brutto exkl. MWST",
                                                   "Rabatt 2.50 %",
                                                   "Zwischentotal",
                                                   "Abzug",
                                                   "Total vor Skonto",
                                                   "Total netto exkl. MWST",
                                                   "MWST 8.10 %",
                                                   "Rundung auf 5 Rappen",
                                                   "Angebotssumme inkl. MWST"};
    EXPECT_EQ(listTexts, listExpected);
}

TEST(OfferSum, StatusTextOnlyWithConditions) {
    CResourceTable::SetLanguage(ELanguage::German);
    CSiaStore store;
    // With no conditions the offer equals the plain total, so both texts stay empty, even for a
    // large amount.
    EXPECT_EQ(COfferCalculator::StatusText(store, 123456000), "");
    EXPECT_EQ(COfferCalculator::StatusSuffix(store, 123456000), "");
    store.m_listConditions = {Percent("Rabatt", 1000)};
    // A total of zero still gives a text once a condition exists: the list of conditions decides,
    // not the amount. Without a VAT condition the label says "exkl.".
    EXPECT_EQ(COfferCalculator::StatusText(store, 0), "Angebot exkl. MWST 0.00");
    store.m_listConditions.push_back(Percent("MWST", 810));
    // 1'234'560.00 - 10 % = 1'111'104.00, + 8.1 % = 1'201'103.42 -> .40
    EXPECT_EQ(COfferCalculator::StatusText(store, 123456000), "Angebot inkl. MWST 1'201'103.40");
    // The suffix is the status text with a separator in front, ready to be appended to other text;
    // it is empty whenever the text is.
    EXPECT_EQ(COfferCalculator::StatusSuffix(store, 123456000),
              " \u00B7 Angebot inkl. MWST 1'201'103.40");
    // The store's own flag controls the rounding, and it was on until here; switching it off
    // brings back the exact cents, .42 instead of .40.
    store.m_bRoundTo5Rappen = false;
    EXPECT_EQ(COfferCalculator::StatusText(store, 123456000), "Angebot inkl. MWST 1'201'103.42");
}

} // namespace
} // namespace tessaro
