#include "sia451/ctextjoiner.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace tessaro {
namespace {

// The rule the joiner draws in front of a dash line with its default dash
// count of 50.
const std::string kRule(51, '-');

// 30 characters but 32 bytes: umlauts count once.
const std::string kUmlautLine30 = "Überzug für Fundamente, Mauern";
// 31 characters, one too many for an SIA 451 text line.
const std::string kLine31 = "Aushub von Hand in leichtem Bo-";
const std::string kUmlautLine31 = "Überzug für Fundamente, Mauern.";

struct JoinCase {
    const char* szName;
    std::string strSource;
    std::string strExpected;
};

void PrintTo(const JoinCase& jc, std::ostream* pOut) {
    *pOut << jc.szName;
}

class TextJoinerTest : public ::testing::TestWithParam<JoinCase> {};

TEST_P(TextJoinerTest, JoinsAsExpected) {
    const JoinCase& jc = GetParam();
    EXPECT_EQ(CTextJoiner(jc.strSource).Result(), jc.strExpected);
}

// Simple cases: pairs of lines, separators and blanks.
const JoinCase kPairCases[] = {
    {"EmptySource", "", ""},
    {"SingleLine", "Aushub", "Aushub"},
    {"TrailingNewlineDropped", "Aushub von Hand\n", "Aushub von Hand"},
    {"TwoLinesJoinedWithBlank", "Aushub von Hand in\nleichtem Boden",
     "Aushub von Hand in leichtem Boden"},
    {"JoinedPairTrailingNewlineDropped", "Aushub von Hand in\nleichtem Boden\n",
     "Aushub von Hand in leichtem Boden"},
    {"ThreeLinesFirstTwoJoined", "Aushub von Hand in\nleichtem Boden\ninkl. Abtransport",
     "Aushub von Hand in leichtem Boden\ninkl. Abtransport"},
    {"FourLinesTwoPairs", "Mauerwerk aus\nBacksteinen\nin Zementmörtel\ngemauert",
     "Mauerwerk aus Backsteinen\nin Zementmörtel gemauert"},
    {"ColonKeepsBreakThenPairJoins",
     "Lieferung und Einbau von:\nRohren aus PVC\nDurchmesser 110 mm",
     "Lieferung und Einbau von:\nRohren aus PVC Durchmesser 110 mm"},
    {"PeriodKeepsBreak", "Inkl. Abtransport.\nMasse nach Plan",
     "Inkl. Abtransport.\nMasse nach Plan"},
    {"PeriodBeforeTrailingBlanksKeepsBreak", "Inkl. Abtransport.   \nMasse nach Plan",
     "Inkl. Abtransport.\nMasse nach Plan"},
    {"NextLineStartingWithDashKeepsBreak", "Inbegriffen sind\n- Aushub\n- Abtransport",
     "Inbegriffen sind\n- Aushub\n- Abtransport"},
    {"NextLineStartingWithPeriodKeepsBreak", "Überdeckung mindestens\n.05 m",
     "Überdeckung mindestens\n.05 m"},
    {"LeadingBlanksOfJoinedLineSkipped", "Aushub von Hand in\n   leichtem Boden",
     "Aushub von Hand in leichtem Boden"},
    {"TrailingBlanksRemovedBeforeJoin", "Aushub von Hand in   \nleichtem Boden   ",
     "Aushub von Hand in leichtem Boden"},
    // The blank-only first line leaves an empty output, so no blank is put
    // in front of the line joined to it.
    {"BlankFirstLineJoinsWithoutBlank", "   \nAushub", "Aushub"},
    // The blank line copies nothing, so the period of the first line is
    // still the last character and the break after the blank line is kept.
    {"BlankLineKeepsLastCharacter", "Inkl. Abtransport.\n   \nMasse nach Plan",
     "Inkl. Abtransport.\n\nMasse nach Plan"},
    // The empty line is joined to the first one: the inserted blank is not
    // part of any copied line, so it stays; the pair is then closed.
    {"EmptyLineJoinedToPrevious", "Aushub\n\nBoden", "Aushub \nBoden"},
};
INSTANTIATE_TEST_SUITE_P(Pairs, TextJoinerTest, ::testing::ValuesIn(kPairCases),
                         [](const auto& info) { return std::string(info.param.szName); });

// Hyphenated line ends: closed up, or kept with a blank after them.
const JoinCase kHyphenCases[] = {
    {"HyphenClosedUp", "Schalung für Funda-\nmente", "Schalung für Fundamente"},
    {"HyphenBeforeUndStays", "Schalung für Funda-\nund Wände", "Schalung für Funda- und Wände"},
    {"HyphenBeforeRespStays", "Wand-\nresp. Deckenschalung", "Wand- resp. Deckenschalung"},
    {"HyphenBeforeBzwStays", "Boden-\nbzw. Wandplatten", "Boden- bzw. Wandplatten"},
    {"HyphenBeforeOderStays", "Innen-\noder Aussenputz", "Innen- oder Aussenputz"},
    // Only the whole word "und" keeps the hyphen, not a word starting with it.
    {"HyphenBeforeWordStartingWithUndClosedUp", "Beton wasser-\nundurchlässig",
     "Beton wasserundurchlässig"},
    {"HyphenBeforeUpperCaseStays", "Beton-\nStahl", "Beton- Stahl"},
    // "ü" is outside a-z.
    {"HyphenBeforeUmlautStays", "Gelände-\nübergang", "Gelände- übergang"},
    // A digit makes the text numeric but is no lower-case letter.
    {"HyphenBeforeDigitStays", "Körnung 0-\n32 mm", "Körnung 0- 32 mm"},
    // "8" makes the text numeric, the blank in front of "12" keeps it so,
    // and a blank while numeric closes up the hyphen.
    {"HyphenBeforeBlankWhileNumericClosedUp", "Durchmesser:\n8-\n 12 mm", "Durchmesser:\n812 mm"},
    // Same, but the first word after the blank is "oder".
    {"HyphenBeforeBlankWhileNumericAndOderStays", "Durchmesser:\n8-\n oder 12 mm",
     "Durchmesser:\n8- oder 12 mm"},
    // "ca." starts with a letter: not numeric, so the blank does not close up.
    {"HyphenBeforeBlankNotNumericStays", "Durchmesser:\nca. 8-\n 12 mm",
     "Durchmesser:\nca. 8- 12 mm"},
    // "8" sets numeric; the lines " 10-", " 12-" and " 14" start with a blank
    // and keep it set, so " 12-" is closed up with "14". Line " 12-" follows
    // a joined pair and keeps its leading blank.
    {"NumericCarriedOverBlankLines", "Mass:\n8\n 10-\n 12-\n 14", "Mass:\n8 10-\n 1214"},
    // Same lines after a word: numeric never becomes set.
    {"BlankLinesAfterWordNotNumeric", "Mass:\nx\n 10-\n 12-\n 14", "Mass:\nx 10-\n 12- 14"},
};
INSTANTIATE_TEST_SUITE_P(Hyphens, TextJoinerTest, ::testing::ValuesIn(kHyphenCases),
                         [](const auto& info) { return std::string(info.param.szName); });

// Dash lines get a rule in front and a line of their own.
const JoinCase kDashCases[] = {
    {"DashLineGetsRuleAndOwnLine", "Zusatzleistungen:\n---\nnach Aufwand\nverrechnet",
     "Zusatzleistungen:\n" + kRule + "---\nnach Aufwand verrechnet"},
    {"DashLineAfterPlainLine", "Zusatzleistungen\n---\nnach Aufwand",
     "Zusatzleistungen\n" + kRule + "---\nnach Aufwand"},
    {"LongerDashLine", "Zusatzleistungen:\n-----", "Zusatzleistungen:\n" + kRule + "-----"},
    {"TwoDashesAreNoRule", "Text:\n--\nEnde", "Text:\n-- Ende"},
    // The blank in front of the dashes is a separator, so the first word is
    // "---"; the line does not start with "-", so it is joined first and the
    // rule follows the blank on the same output line.
    {"DashWordAfterLeadingBlank", "Text\n ---", "Text " + kRule + "---"},
    // The first line has no line before it, so nothing writes a rule for it.
    {"DashLineFirstGetsNoRule", "---\nText", "--- Text"},
};
INSTANTIATE_TEST_SUITE_P(Dashes, TextJoinerTest, ::testing::ValuesIn(kDashCases),
                         [](const auto& info) { return std::string(info.param.szName); });

// Line lengths: counted in characters, without trailing blanks.
const JoinCase kLengthCases[] = {
    {"Line31FirstLeavesSourceUnchanged", kLine31 + "\nmente\nLetzte Zeile",
     kLine31 + "\nmente\nLetzte Zeile"},
    {"Line31MiddleLeavesSourceUnchanged", "Erste Zeile\n" + kLine31 + "\nmente",
     "Erste Zeile\n" + kLine31 + "\nmente"},
    {"Line31LastLeavesSourceUnchanged", "Erste Zeile\nzweite Zeile\n" + kLine31 + "\n",
     "Erste Zeile\nzweite Zeile\n" + kLine31 + "\n"},
    {"UmlautLine31LeavesSourceUnchanged", "Erste Zeile\n" + kUmlautLine31,
     "Erste Zeile\n" + kUmlautLine31},
    {"UmlautLine30Joins", kUmlautLine30 + "\nund Wände", kUmlautLine30 + " und Wände"},
    {"TrailingBlanksNotCounted", kUmlautLine30 + "   \nund Wände", kUmlautLine30 + " und Wände"},
};
INSTANTIATE_TEST_SUITE_P(Lengths, TextJoinerTest, ::testing::ValuesIn(kLengthCases),
                         [](const auto& info) { return std::string(info.param.szName); });

// Carriage returns: dropped inside a joined pair, kept at kept breaks.
const JoinCase kCrCases[] = {
    {"CrLfBreakKept", "Inkl. Abtransport.\r\nMasse nach Plan",
     "Inkl. Abtransport.\r\nMasse nach Plan"},
    {"CrLfInsidePairDropped", "Aushub von Hand in\r\nleichtem Boden\r\ninkl. Abtransport",
     "Aushub von Hand in leichtem Boden\r\ninkl. Abtransport"},
    {"CrLfHyphenClosedUp", "Schalung für Funda-\r\nmente", "Schalung für Fundamente"},
    {"CrLfAtEndDropped", "Aushub\r\n", "Aushub"},
};
INSTANTIATE_TEST_SUITE_P(CarriageReturns, TextJoinerTest, ::testing::ValuesIn(kCrCases),
                         [](const auto& info) { return std::string(info.param.szName); });

TEST(TextJoinerDashCount, RuleHasOneDashMoreThanTheCount) {
    EXPECT_EQ(CTextJoiner("Text:\n---", 3).Result(), "Text:\n-------");
    EXPECT_EQ(CTextJoiner("Text:\n---", 0).Result(), "Text:\n----");
}

// Every line of "." keeps its break, so the text comes back unchanged. The
// first word after each line is searched to the end of the text; the
// benchmarks watch that this stays linear.
TEST(TextJoinerLongText, SeparatorOnlyLinesStayLinear) {
    std::string strSource;
    for (int i = 0; i < 40000; ++i)
        strSource += ".\n";
    strSource += ".";

    EXPECT_EQ(CTextJoiner(strSource).Result(), strSource);
}

TEST(TextJoinerLongText, ManyPairsJoined) {
    std::string strSource;
    std::string strExpected;
    for (int i = 0; i < 50000; ++i) {
        strSource += "Aushub von Hand in\nleichtem Boden\n";
        if (i > 0)
            strExpected += "\n";
        strExpected += "Aushub von Hand in leichtem Boden";
    }
    EXPECT_EQ(CTextJoiner(strSource).Result(), strExpected);
}

} // namespace
} // namespace tessaro
