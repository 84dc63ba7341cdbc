// Inputs on which a fuzz target once failed. Each is kept as the target's
// own input under tests/data/fuzz, so that it can also be replayed with the
// target (build-fuzz/fuzz/<target> FILE); the tests here check the fault
// itself with the core alone.

#include "ctestsupport.h"
#include "res/cresourcetable.h"
#include "sia451/cnumberformat.h"
#include "sia451/csiareader.h"
#include "sia451/csiastore.h"
#include "sia451/csiawriter.h"
#include "totals/ctotals.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <string_view>

namespace tessaro {
namespace {

std::string ReadFixture(const std::string& strName) {
    std::ifstream file(std::string(TESSARO_TEST_DATA) + "/fuzz/" + strName, std::ios::binary);
    EXPECT_TRUE(file.good()) << strName;
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// fuzz_numberformat: 8 bytes of a double, a kind byte, then the field. The
// field is a 1 with 320 zeros, more than a double holds; it read as 0, so a
// price typed that long was saved as no price at all.
TEST(FuzzRegressions, NumberBeyondTheRangeOfDoubleIsInfiniteNotZero) {
    const std::string strInput = ReadFixture("numberformat-field-beyond-double");
    ASSERT_GT(strInput.size(), 9u + 309u);
    const std::string strField = strInput.substr(9);

    EXPECT_EQ(ParseFieldNumber(strField), HUGE_VAL);
    EXPECT_EQ(ParseFieldNumber("-" + strField), -HUGE_VAL);
    EXPECT_EQ(ParseFieldNumber("  +" + strField + ".25"), HUGE_VAL);
    EXPECT_EQ(ReadNumberCellText("(1'" + strField + ")", false, ""), HUGE_VAL);
    // The writer refuses it instead of writing zero.
    EXPECT_EQ(FormatPriceField(ParseFieldNumber(strField)), "");

    // Just below the limit it is still a number, and as many leading zeros
    // or fraction digits change nothing.
    EXPECT_EQ(ParseFieldNumber(strField.substr(0, 309)), 1e308);
    EXPECT_EQ(ParseFieldNumber(std::string(400, '0') + "12.5"), 12.5);
    EXPECT_EQ(ParseFieldNumber("0." + std::string(400, '0') + "5"), 0.0);
    EXPECT_EQ(ParseFieldNumber("-." + std::string(330, '0') + "5"), -0.0);
    EXPECT_EQ(ParseFieldNumber("2." + std::string(400, '9')), 3.0);
}

// fuzz_load_tender: a tender under the BKP catalogue whose catalogue number
// has a "ä" (0x84 in the file) as its third character. The point of the
// chapter label went after the third byte, into the middle of the
// character, and the label was no longer UTF-8: "21\xC3.\xA400".
TEST(FuzzRegressions, ChapterLabelPointNeverSplitsACharacter) {
    CResourceTable::SetLanguage(ELanguage::German);
    std::istringstream stream(ReadFixture("load_tender-chapter-label-split-character"));
    CSiaStore store;
    test::CScriptedInteraction ui;
    CSiaReader(store, ui).ParseSiaStream(stream, 1, false);
    EXPECT_TRUE(ui.m_listMessages.empty());

    const std::string strLabel = "21\xC3\xA4.00";
    EXPECT_EQ(store.m_catalogues.m_mapChapterTitles.count(strLabel), 1u);
    CSiaPosition* pPosition = store.FindPosition("211 111.200");
    ASSERT_NE(pPosition, nullptr);
    ASSERT_EQ(pPosition->m_listQuantities.size(), 2u);
    for (const auto& pLine : pPosition->m_listQuantities)
        EXPECT_EQ(pLine->m_strChapter, strLabel);
    const std::vector<CTotalsEntry> listRows = CTotals::FillTotals(store);
    ASSERT_EQ(listRows.size(), 1u);
    EXPECT_EQ(listRows[0].m_strKey, strLabel);
    EXPECT_EQ(listRows[0].m_strDesignation, "Baumeisterarbeiten");

    // Characters are counted, not bytes, wherever the wide one stands.
    EXPECT_EQ(FormatChapterLabel("\xC3\xA4"
                                 "1100",
                                 "BKP"),
              "\xC3\xA4"
              "11.00");
    EXPECT_EQ(FormatChapterLabel("211\xC3\xA4", "SKP"), "211.\xC3\xA4");
    EXPECT_EQ(FormatChapterLabel("21\xC3\xA4", "BKP"), "21\xC3\xA4");
    EXPECT_EQ(FormatChapterLabel("21100", "BKP"), "211.00");
    EXPECT_EQ(FormatChapterLabel("211", "BKP"), "211");
    EXPECT_EQ(FormatChapterLabel("21\xC3\xA4"
                                 "00",
                                 "NPK"),
              "21\xC3\xA4"
              "00");
}

} // namespace
} // namespace tessaro
