#include "res/cresourcetable.h"
#include "sia451/cnumberformat.h"

#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <gtest/gtest.h>
#include <limits>
#include <optional>
#include <string>
#include <utility>

namespace tessaro {
namespace {

struct CThousandsCase {
    std::string strIn;
    std::string strOut;
};

class FormatThousandsTest : public testing::TestWithParam<CThousandsCase> {};

TEST_P(FormatThousandsTest, InsertsApostrophes) {
    std::string strText = GetParam().strIn;
    FormatThousands(strText);
    EXPECT_EQ(strText, GetParam().strOut);
}

INSTANTIATE_TEST_SUITE_P(Cases, FormatThousandsTest,
                         testing::Values(CThousandsCase{"-1234567.89", "-1'234'567.89"},
                                         CThousandsCase{"123456", "123'456"},
                                         CThousandsCase{"-123.45", "-123.45"},
                                         CThousandsCase{"-123456", "-123'456"},
                                         CThousandsCase{"999.999", "999.999"},
                                         CThousandsCase{"1000.000", "1'000.000"},
                                         CThousandsCase{"1234567.5", "1'234'567.5"},
                                         CThousandsCase{"0.50", "0.50"}, CThousandsCase{"", ""}));

struct CFieldCase {
    std::string strField;
    int nInteger;
    double dNumber;
};

class FieldParseTest : public testing::TestWithParam<CFieldCase> {};

TEST_P(FieldParseTest, ReadsLeniently) {
    EXPECT_EQ(ParseFieldInteger(GetParam().strField), GetParam().nInteger);
    EXPECT_DOUBLE_EQ(ParseFieldNumber(GetParam().strField), GetParam().dNumber);
}

INSTANTIATE_TEST_SUITE_P(Cases, FieldParseTest,
                         testing::Values(CFieldCase{"", 0, 0.0}, CFieldCase{"   ", 0, 0.0},
                                         CFieldCase{"211", 211, 211.0},
                                         CFieldCase{" 42x", 42, 42.0},
                                         CFieldCase{"-000000000001", -1, -1.0},
                                         CFieldCase{"+000000001250", 1250, 1250.0},
                                         CFieldCase{"00000012345678", 12345678, 12345678.0},
                                         CFieldCase{"12.75", 12, 12.75}, CFieldCase{"-.5", 0, -0.5},
                                         CFieldCase{"abc", 0, 0.0}, CFieldCase{"+", 0, 0.0},
                                         // No exponent, no infinity: a field is digits only.
                                         CFieldCase{"1e5", 1, 1.0}, CFieldCase{"inf", 0, 0.0},
                                         CFieldCase{"nan", 0, 0.0}));

// Runs of digits are read on a quick path up to 15 digits: each must give
// exactly the double the decimal reader gives, on both sides of that limit
// and with every sign.
TEST(FieldParse, DigitRunsReadAsTheDecimalReaderReadsThem) {
    for (const std::string strDigits :
         {"0", "000", "7", "0000000000000012", "999999999999999", "1000000000000000",
          "9007199254740993", "123456789012345678", "00000012345678"}) {
        double dExpected = 0.0;
        std::from_chars(strDigits.data(), strDigits.data() + strDigits.size(), dExpected);
        for (const std::string strSign : {"", "+", "-", "  -", " +"}) {
            const bool bNegative = strSign.find('-') != std::string::npos;
            const double dValue = ParseFieldNumber(strSign + strDigits);
            EXPECT_EQ(dValue, bNegative ? -dExpected : dExpected) << strSign << strDigits;
            EXPECT_EQ(std::signbit(dValue), bNegative) << strSign << strDigits;
        }
    }
}

TEST(FieldParse, HugeDigitRunsDoNotOverflow) {
    EXPECT_GT(ParseFieldInteger("99999999999999999999999"), 0);
    EXPECT_GT(ParseFieldNumber("99999999999999999999999"), 1e22);
}

struct CCellCase {
    const char* pszColumn; // "quantity", "price", "amount"
    double dValue;         // for "amount" in cents
    const char* pszKind;
    bool bExcluded;
    const char* pszText;
};

class NumberCellTest : public testing::TestWithParam<CCellCase> {};

TEST_P(NumberCellTest, FormatsAsTheGridShows) {
    CResourceTable::SetLanguage(ELanguage::German);
    const CCellCase& c = GetParam();
    const std::string strColumn = c.pszColumn;
    std::string strText;
    if (strColumn == "quantity")
        strText = FormatQuantityCell(c.dValue, c.pszKind);
    else if (strColumn == "price")
        strText = FormatPriceCell(c.dValue);
    else
        strText = FormatAmountCell(static_cast<long long>(c.dValue), c.pszKind, c.bExcluded);
    EXPECT_EQ(strText, c.pszText);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, NumberCellTest,
    testing::Values(
        CCellCase{"quantity", 0.0, "A", false, ""}, CCellCase{"quantity", 0.0, "W", false, "per"},
        CCellCase{"quantity", 12.5, "W", false, "per"},
        CCellCase{"quantity", 1234567.5, "A", false, "1'234'567.500"},
        CCellCase{"quantity", 1234567.5, "B", false, "(1'234'567.500)"},
        CCellCase{"quantity", 1234567.5, "R", false, "(1'234'567.500)"},
        CCellCase{"quantity", 1234567.5, "C", false, "[1'234'567.500]"},
        CCellCase{"quantity", 1234567.5, "S", false, "[1'234'567.500]"},
        CCellCase{"quantity", 0.0, "B", false, ""},
        CCellCase{"quantity", -2.25, "", false, "-2.250"},
        CCellCase{"price", 1234567.5, "", false, "1'234'567.50"},
        CCellCase{"price", 0.0, "", false, ""}, CCellCase{"price", 0.005, "", false, "0.01"},
        CCellCase{"price", -1234.5, "", false, "-1'234.50"},
        CCellCase{"amount", 571025, "A", false, "5'710.25"},
        CCellCase{"amount", 571025, "Q", false, "(5'710.25)"},
        CCellCase{"amount", 571025, "R", false, "(5'710.25)"},
        CCellCase{"amount", 571025, "S", false, "(5'710.25)"},
        CCellCase{"amount", 571025, "A", true, "(5'710.25)"}, CCellCase{"amount", 0, "Q", true, ""},
        CCellCase{"amount", 9900, "B", false, "99.00"},
        CCellCase{"amount", -5, "A", false, "-0.05"},
        CCellCase{"amount", -123456789, "Q", false, "(-1'234'567.89)"}));

TEST(NumberCell, PerFollowsTheLanguage) {
    for (ELanguage eLanguage : {ELanguage::German, ELanguage::French, ELanguage::Italian}) {
        CResourceTable::SetLanguage(eLanguage);
        EXPECT_EQ(FormatQuantityCell(3.0, "W"), CResourceTable::Text(1004, eLanguage));
    }
    CResourceTable::SetLanguage(ELanguage::German);
}

TEST(NumberCell, ReadsBackWhatItWrote) {
    for (double dValue : {0.0, 1.5, 1234567.5, -1234.75, 999.999})
        for (const char* pszKind : {"A", "B", "C"})
            EXPECT_DOUBLE_EQ(ReadNumberCellText(FormatQuantityCell(dValue, pszKind), true, pszKind),
                             dValue);
    for (long long nCents : {0LL, 150LL, 123456750LL, -123475LL, 99999LL})
        EXPECT_EQ(ReadNumberCellText(FormatAmountCell(nCents, "Q", false), false, "Q"),
                  static_cast<double>(nCents) / 100);
    EXPECT_EQ(ReadNumberCellText("per", true, "W"), 0.0);
    EXPECT_EQ(ReadNumberCellText("12.00", true, "W"), 0.0);
    EXPECT_EQ(ReadNumberCellText("  12.5abc", false, "A"), 12.5);
}

// Prices as they are typed into the grid or given to the command-line tool.
struct CPriceCase {
    std::string strText;
    std::optional<long long> nCents; // nothing: refused
};

// Shown by its text in the test's name, not as the bytes of the object.
void PrintTo(const CPriceCase& c, std::ostream* pOut) {
    *pOut << '"' << c.strText << '"';
}

class PriceParseTest : public testing::TestWithParam<CPriceCase> {};

TEST_P(PriceParseTest, ReadsOneNumberOrNothing) {
    EXPECT_EQ(ParsePriceCents(GetParam().strText), GetParam().nCents)
        << "'" << GetParam().strText << "'";
}

const std::optional<long long> kRefused;

INSTANTIATE_TEST_SUITE_P(
    Accepted, PriceParseTest,
    testing::Values(
        CPriceCase{"12.5", 1250}, CPriceCase{"12,5", 1250}, CPriceCase{",5", 50},
        CPriceCase{".5", 50}, CPriceCase{"12.", 1200}, CPriceCase{"12,", 1200},
        CPriceCase{"7", 700}, CPriceCase{"-7", -700}, CPriceCase{"+7", 700}, CPriceCase{"-,5", -50},
        CPriceCase{"0", 0}, CPriceCase{"-0", 0}, CPriceCase{"007.10", 710},
        // Thousands separators in the integer part, decimals after either
        // decimal separator.
        CPriceCase{"1'250.50", 125050}, CPriceCase{"1 250.50", 125050},
        CPriceCase{"1\xE2\x80\x99"
                   "250.50",
                   125050},
        CPriceCase{"1\xC2\xA0"
                   "250,50",
                   125050},
        CPriceCase{"1\xE2\x80\xAF"
                   "250",
                   125000},
        CPriceCase{"1'250,50", 125050}, CPriceCase{"-12'345'678.9", -1234567890},
        CPriceCase{"999 999", 99999900}, CPriceCase{"1250", 125000},
        // More decimals than cents: half away from zero on the digits.
        CPriceCase{"1.005", 101}, CPriceCase{"0.025", 3}, CPriceCase{"-1.005", -101},
        CPriceCase{"-0.025", -3}, CPriceCase{"1.0049999", 100}, CPriceCase{"2.675", 268},
        CPriceCase{"0.999", 100}, CPriceCase{"-0.004", 0}, CPriceCase{"12,345", 1235},
        // Numbers too large for a price field are still numbers: the caller
        // refuses them as too large, and a huge one is held at the limit.
        CPriceCase{"9999999999.99", 999999999999}, CPriceCase{"9999999999.995", 1000000000000},
        CPriceCase{"10'000'000'000", 1000000000000},
        CPriceCase{"-123456789012345678901234567890", -kMaxCents}));

INSTANTIATE_TEST_SUITE_P(
    Refused, PriceParseTest,
    testing::Values(
        CPriceCase{"", kRefused}, CPriceCase{"-", kRefused}, CPriceCase{".", kRefused},
        CPriceCase{",", kRefused}, CPriceCase{"1e3", kRefused}, CPriceCase{"1E3", kRefused},
        CPriceCase{"1.2.3", kRefused}, CPriceCase{"1,2,3", kRefused}, CPriceCase{"12-3", kRefused},
        CPriceCase{"abc", kRefused}, CPriceCase{"12x", kRefused}, CPriceCase{"--5", kRefused},
        CPriceCase{"+-5", kRefused}, CPriceCase{"1.250,50", kRefused},
        CPriceCase{"1,250.50", kRefused}, CPriceCase{"nan", kRefused}, CPriceCase{"inf", kRefused},
        CPriceCase{"0x10", kRefused},
        // Separators only between whole groups of the integer part.
        CPriceCase{"12 3", kRefused}, CPriceCase{"1'25", kRefused}, CPriceCase{"1'2500", kRefused},
        CPriceCase{"1250'000", kRefused}, CPriceCase{"'125", kRefused},
        CPriceCase{"125'", kRefused}, CPriceCase{"1''250", kRefused}, CPriceCase{"- 5", kRefused},
        CPriceCase{"1'250.500'0", kRefused}, CPriceCase{"0.12 5", kRefused},
        CPriceCase{" 12.5", kRefused}, CPriceCase{"12.5 ", kRefused},
        CPriceCase{"12.5\t", kRefused},
        CPriceCase{"1\xE2\x80\x98"
                   "250",
                   kRefused},
        CPriceCase{std::string("1\0"
                               "5",
                               3),
                   kRefused}));

TEST(PriceParse, OnlyTwelveDigitsOfCentsFitAPriceField) {
    EXPECT_TRUE(FitsPriceField(999'999'999'999));
    EXPECT_TRUE(FitsPriceField(-999'999'999'999));
    EXPECT_FALSE(FitsPriceField(1'000'000'000'000));
    EXPECT_FALSE(FitsPriceField(-1'000'000'000'000));
}

// Under a locale with a decimal comma, printf writes "1234,50". Tender files
// and cells must never follow the process locale.
TEST(NumberFormat, IgnoresACommaLocale) {
#ifdef _WIN32
    GTEST_SKIP() << "the de_DE.UTF-8 C locale is a Linux facility";
#else
    const std::string strOld = std::setlocale(LC_ALL, nullptr);
    ASSERT_NE(std::setlocale(LC_ALL, "de_DE.UTF-8"), nullptr)
        << "the locale de_DE.UTF-8 is missing; scripts/install-deps.sh generates it";
    char szProbe[32];
    std::snprintf(szProbe, sizeof(szProbe), "%.2f", 1.5);
    EXPECT_STREQ(szProbe, "1,50")
        << "the locale does not use a decimal comma, so this test proves nothing";

    EXPECT_EQ(FormatFixed(1234.5, 2), "1234.50");
    EXPECT_EQ(FormatPriceCell(1234.5), "1'234.50");
    EXPECT_EQ(FormatQuantityCell(12.25, "A"), "12.250");
    EXPECT_DOUBLE_EQ(ParseFieldNumber("12.75"), 12.75);
    EXPECT_DOUBLE_EQ(ReadNumberCellText("1'234.50", false, "A"), 1234.5);
    EXPECT_EQ(ParsePriceCents("1'234.50"), 123450);
    EXPECT_EQ(ParsePriceCents("1'234,50"), 123450);
    EXPECT_EQ(FormatCents(-123450), "-1234.50");
    EXPECT_EQ(FormatAmountCell(123450LL, "A", false), "1'234.50");
    std::setlocale(LC_ALL, strOld.c_str());
#endif
}

TEST(NumberFormat, FixedRoundsLikePrintf) {
    for (double dValue : {0.125, 0.375, 2.675, 1.005, 1e15 + 0.3, -0.004, 123456789.015}) {
        for (int nDecimals : {2, 3}) {
            char szExpected[64];
            std::snprintf(szExpected, sizeof(szExpected), "%0.*f", nDecimals, dValue);
            EXPECT_EQ(FormatFixed(dValue, nDecimals), szExpected) << dValue;
        }
    }
}

// A line's amount: quantity × price rounded half away from zero to the
// cent. Quantities have three decimals and prices two, as in the files; the
// doubles of most of them are a little off their decimals, and a product
// of two such doubles may land on either side of a half cent.
struct CAmountCase {
    double dQuantity;
    double dPrice;
    long long nCents;
};

class AmountCentsTest : public testing::TestWithParam<CAmountCase> {};

TEST_P(AmountCentsTest, RoundsHalfAwayFromZero) {
    const CAmountCase& c = GetParam();
    EXPECT_EQ(AmountCents(c.dQuantity, c.dPrice), c.nCents) << c.dQuantity << " x " << c.dPrice;
    // Quantity and price may change places, and the sign is the product's;
    // an overflow has none.
    const long long nNegated = IsOverflowCents(c.nCents) ? kOverflowCents : -c.nCents;
    EXPECT_EQ(AmountCents(-c.dQuantity, c.dPrice), nNegated);
    EXPECT_EQ(AmountCents(c.dQuantity, -c.dPrice), nNegated);
    EXPECT_EQ(AmountCents(-c.dQuantity, -c.dPrice), c.nCents);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AmountCentsTest,
    testing::Values(
        CAmountCase{1.0, 18500.0, 1850000}, CAmountCase{0.0, 12.5, 0}, CAmountCase{12.5, 0.0, 0},
        // Exact half cents, whose double products fall below the half:
        // 1.005 × 1.00 is 1.00499999999999989…, 85.5 × 12.35 is 1055.92499….
        CAmountCase{1.005, 1.0, 101}, CAmountCase{85.5, 12.35, 105593}, CAmountCase{0.125, 0.1, 1},
        CAmountCase{2.675, 1.0, 268}, CAmountCase{1.001, 2.5, 250}, CAmountCase{0.001, 5.0, 1},
        // Next to a half cent, and not near one.
        CAmountCase{0.001, 4.99, 0}, CAmountCase{0.001, 5.01, 1}, CAmountCase{0.35, 0.07, 2},
        CAmountCase{6.5, 95.0, 61750}, CAmountCase{64.169, 70.25, 450787},
        CAmountCase{96.12, 29.38, 282401}, CAmountCase{3.607, 62.45, 22526},
        // Large amounts, beyond the exact integers of a double's product.
        CAmountCase{99999999.999, 99999.99, 999999899990000},
        CAmountCase{1234567.891, 9876.54, 1219325915818},
        // Beyond the ten trillion francs amounts were once held at: exact.
        CAmountCase{99999999999.999, 999.99, 9999899999999900},
        // Next to what 64-bit cents hold, and beyond it, as the largest
        // fields of a file (14 digits of thousandths, 12 of cents) reach:
        // an overflow that says so, never a wrapped or capped number.
        CAmountCase{99999999999.999, 922337.20, 9223371999999907766},
        CAmountCase{99999999999.999, 922337.21, kOverflowCents},
        CAmountCase{99999999999.999, 9999999999.99, kOverflowCents},
        CAmountCase{1e300, 1.0, kOverflowCents}, CAmountCase{1e-300, 1e300, 0},
        CAmountCase{0.0, 1e300, 0}),
    [](const testing::TestParamInfo<CAmountCase>& info) {
        return "Case" + std::to_string(info.index);
    });

TEST(AmountCents, NotANumberIsNoAmount) {
    EXPECT_EQ(AmountCents(std::nan(""), 12.5), 0);
    EXPECT_EQ(AmountCents(3.0, std::nan("")), 0);
    EXPECT_EQ(AmountCents(HUGE_VAL, 1.0), kOverflowCents);
    EXPECT_EQ(AmountCents(HUGE_VAL, -1.0), kOverflowCents);
    EXPECT_EQ(AmountCents(HUGE_VAL, 0.0), 0);
}

TEST(AmountCents, SumsAreExactOrSayTheyOverflow) {
    constexpr long long kMost = std::numeric_limits<long long>::max();
    const struct {
        long long nA, nB, nSum;
    } arrCases[] = {
        {1050, -2075, -1025},
        {kMaxCents, 1, kMaxCents + 1},
        {-kMaxCents, -kMaxCents, -2 * kMaxCents},
        {kMaxCents, -kMaxCents, 0},
        {kMost - 1, 1, kMost},
        {kMost, 1, kOverflowCents},
        {-kMost, -1, kOverflowCents},
        {kMost, -kMost, 0},
        {kOverflowCents, 0, kOverflowCents},
        {-5, kOverflowCents, kOverflowCents},
    };
    for (const auto& c : arrCases)
        EXPECT_EQ(AddCents(c.nA, c.nB), c.nSum) << c.nA << " + " << c.nB;
}

TEST(AmountCents, FormattedWithTwoDecimals) {
    const std::pair<long long, const char*> arrCases[] = {
        {0, "0.00"},
        {5, "0.05"},
        {-5, "-0.05"},
        {-100, "-1.00"},
        {123456, "1234.56"},
        {-123456789, "-1234567.89"},
        {kMaxCents, "9999999999999.99"},
        {-kMaxCents, "-9999999999999.99"},
        {kMaxCents + 1, "10000000000000.00"},
        {std::numeric_limits<long long>::max(), "92233720368547758.07"}};
    for (const auto& [nCents, pszText] : arrCases)
        EXPECT_EQ(FormatCents(nCents), pszText) << nCents;
    // An overflow is never shown as a number.
    EXPECT_EQ(FormatCents(kOverflowCents), CResourceTable::Text(1180));
    EXPECT_EQ(FormatAmountCell(kOverflowCents, "", false), CResourceTable::Text(1180));
    EXPECT_EQ(FormatAmountCell(kOverflowCents, "Q", false), "(" + CResourceTable::Text(1180) + ")");
}

} // namespace
} // namespace tessaro
