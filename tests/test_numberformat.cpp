#include "res/cresourcetable.h"
#include "sia451/cnumberformat.h"

#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <gtest/gtest.h>
#include <string>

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
                                         CFieldCase{"211", 211, 211.0}, CFieldCase{" 42x", 42, 42.0},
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
    for (const std::string strDigits : {"0", "000", "7", "0000000000000012", "999999999999999", "1000000000000000",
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
    double dValue;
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
        strText = FormatAmountCell(c.dValue, c.pszKind, c.bExcluded);
    EXPECT_EQ(strText, c.pszText);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, NumberCellTest,
    testing::Values(CCellCase{"quantity", 0.0, "A", false, ""}, CCellCase{"quantity", 0.0, "W", false, "per"},
                    CCellCase{"quantity", 12.5, "W", false, "per"},
                    CCellCase{"quantity", 1234567.5, "A", false, "1'234'567.500"},
                    CCellCase{"quantity", 1234567.5, "B", false, "(1'234'567.500)"},
                    CCellCase{"quantity", 1234567.5, "R", false, "(1'234'567.500)"},
                    CCellCase{"quantity", 1234567.5, "C", false, "[1'234'567.500]"},
                    CCellCase{"quantity", 1234567.5, "S", false, "[1'234'567.500]"},
                    CCellCase{"quantity", 0.0, "B", false, ""}, CCellCase{"quantity", -2.25, "", false, "-2.250"},
                    CCellCase{"price", 1234567.5, "", false, "1'234'567.50"}, CCellCase{"price", 0.0, "", false, ""},
                    CCellCase{"price", 0.005, "", false, "0.01"}, CCellCase{"price", -1234.5, "", false, "-1'234.50"},
                    CCellCase{"amount", 5710.25, "A", false, "5'710.25"},
                    CCellCase{"amount", 5710.25, "Q", false, "(5'710.25)"},
                    CCellCase{"amount", 5710.25, "R", false, "(5'710.25)"},
                    CCellCase{"amount", 5710.25, "S", false, "(5'710.25)"},
                    CCellCase{"amount", 5710.25, "A", true, "(5'710.25)"},
                    CCellCase{"amount", 0.0, "Q", true, ""}, CCellCase{"amount", 99.0, "B", false, "99.00"}));

TEST(NumberCell, PerFollowsTheLanguage) {
    for (ELanguage eLanguage : {ELanguage::German, ELanguage::French, ELanguage::Italian}) {
        CResourceTable::SetLanguage(eLanguage);
        EXPECT_EQ(FormatQuantityCell(3.0, "W"), CResourceTable::Text(1004, eLanguage));
    }
    CResourceTable::SetLanguage(ELanguage::German);
}

TEST(NumberCell, ReadsBackWhatItWrote) {
    for (double dValue : {0.0, 1.5, 1234567.5, -1234.75, 999.999}) {
        for (const char* pszKind : {"A", "B", "C"})
            EXPECT_DOUBLE_EQ(ReadNumberCellText(FormatQuantityCell(dValue, pszKind), true, pszKind), dValue);
        EXPECT_DOUBLE_EQ(ReadNumberCellText(FormatAmountCell(dValue, "Q", false), false, "Q"),
                         std::round(dValue * 100) / 100);
    }
    EXPECT_EQ(ReadNumberCellText("per", true, "W"), 0.0);
    EXPECT_EQ(ReadNumberCellText("12.00", true, "W"), 0.0);
    EXPECT_EQ(ReadNumberCellText("  12.5abc", false, "A"), 12.5);
}

// Under a locale with a decimal comma, printf writes "1234,50". Tender files
// and cells must never follow the process locale.
TEST(NumberFormat, IgnoresACommaLocale) {
    const std::string strOld = std::setlocale(LC_ALL, nullptr);
    ASSERT_NE(std::setlocale(LC_ALL, "de_DE.UTF-8"), nullptr)
        << "the locale de_DE.UTF-8 is missing; scripts/install-deps.sh generates it";
    char szProbe[32];
    std::snprintf(szProbe, sizeof(szProbe), "%.2f", 1.5);
    EXPECT_STREQ(szProbe, "1,50") << "the locale does not use a decimal comma, so this test proves nothing";

    EXPECT_EQ(FormatFixed(1234.5, 2), "1234.50");
    EXPECT_EQ(FormatPriceCell(1234.5), "1'234.50");
    EXPECT_EQ(FormatQuantityCell(12.25, "A"), "12.250");
    EXPECT_DOUBLE_EQ(ParseFieldNumber("12.75"), 12.75);
    EXPECT_DOUBLE_EQ(ReadNumberCellText("1'234.50", false, "A"), 1234.5);
    std::setlocale(LC_ALL, strOld.c_str());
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

} // namespace
} // namespace tessaro
