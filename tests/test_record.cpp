/*
 * Builds fixed-column SIA 451 lines from pairs of column and text, parses them, and compares the
 * members of CSiaRecord with the expected values. Two cuts are exercised: ParseRecord fills the
 * fields of the whole line, while ParseStoredFields converts only what the line type in column 42
 * calls for. Columns count from 1, and a column that the pairs leave out is blank as far as the
 * line reaches. Several tests parse a second line into the same record on purpose, so that a value
 * left over from the first one would show.
 */
#include "ctestsupport.h"
#include "sia451/csiarecord.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include <string>
#include <utility>

namespace tessaro {
namespace {

using test::Record;

// Neighbouring fields hold different values, so a cut shifted by one column would pull in a
// foreign character or lose one of its own. Trailing blanks go, as "PSL01 " becomes "PSL01", and
// leading zeros do not count, as "07" becomes 7.
TEST(Record, CutsEveryFieldAtItsColumns) {
    const std::string strLine = Record({{1, "G"},
                                        {2, "211"},
                                        {6, "98"},
                                        {8, "112"},
                                        {11, "300"},
                                        {14, "07"},
                                        {16, "05"},
                                        {18, "OGL001"},
                                        {24, "PSL01 "},
                                        {30, "V01"},
                                        {33, "B  "},
                                        {36, "BKP"},
                                        {42, "6"},
                                        {44, "C"},
                                        {45, "00000000125500"},
                                        {59, "m2"},
                                        {62, "+000000004550"},
                                        {75, "LNR0001"},
                                        {82, "21100"},
                                        {87, "EKG001"},
                                        {93, "Text der Zeile"},
                                        {129, "ET0001"},
                                        {135, "A"},
                                        {136, "b "},
                                        {138, "Zweiter Text"}});
    CSiaRecord record;
    record.ParseRecord(strLine);
    EXPECT_EQ(record.m_chRecordKind, 'G');
    EXPECT_EQ(record.m_nChapter, 211);
    EXPECT_EQ(record.m_nCatalogueYear, 98);
    EXPECT_EQ(record.m_nPosition, 112);
    EXPECT_EQ(record.m_nSubPosition, 300);
    EXPECT_EQ(record.m_nTextBlock, 7);
    EXPECT_EQ(record.m_nColumn16, 5);
    EXPECT_EQ(record.m_strOgl, "OGL001");
    EXPECT_EQ(record.m_strPsl, "PSL01");
    EXPECT_EQ(record.m_strVarg, "V01");
    EXPECT_EQ(record.m_strVar, "B");
    EXPECT_EQ(record.m_strCatalogueKind, "BKP");
    EXPECT_EQ(record.m_nLineType, 6);
    EXPECT_EQ(record.m_chKind, 'C');
    // The quantity has three implied decimals: 00000000125500 is 125500, and divided by 1000 that
    // is 125.5.
    EXPECT_DOUBLE_EQ(record.m_dQuantity, 125.5);
    EXPECT_EQ(record.m_strUnit, "m2");
    // The price has a sign column in front and two implied decimals: +000000004550 is 4550, and
    // divided by 100 that is 45.5.
    EXPECT_DOUBLE_EQ(record.m_dPrice, 45.5);
    EXPECT_EQ(record.m_strLnr, "LNR0001");
    EXPECT_EQ(record.m_strCatalogueNo, "21100");
    EXPECT_EQ(record.m_strEkg, "EKG001");
    EXPECT_EQ(record.m_strText, "Text der Zeile");
    EXPECT_EQ(record.m_strEt, "ET0001");
    // One string covers columns 135 to 137, so "A" and "b " are joined; trimming it like the other
    // strings would fail here.
    EXPECT_EQ(record.m_strVariant, "Ab "); // blanks kept
    EXPECT_EQ(record.m_strSecondText, "Zweiter Text");
    EXPECT_TRUE(record.m_bPriceFieldWhole);
}

// The same digits are parsed under two record kinds, so only column 1 can cause the difference:
// "G" gets the implied decimals, "Z" takes the digits as whole numbers.
TEST(Record, ScalesExceptInTheEndRecord) {
    CSiaRecord record;
    record.ParseRecord(Record({{1, "G"}, {45, "00000012345678"}, {62, "0000000123456"}}));
    EXPECT_DOUBLE_EQ(record.m_dQuantity, 12345.678);
    EXPECT_DOUBLE_EQ(record.m_dPrice, 1234.56);
    record.ParseRecord(Record({{1, "Z"}, {45, "00000012345678"}, {62, "0000000123456"}}));
    EXPECT_DOUBLE_EQ(record.m_dQuantity, 12345678.0);
    EXPECT_DOUBLE_EQ(record.m_dPrice, 123456.0);
}

// Scaling must give the double nearest to the decimal in the file, so that
// the price typed by the planner is the price in memory.
TEST(Record, ScaledValuesAreTheNearestDoubles) {
    CSiaRecord record;
    record.ParseRecord(Record({{1, "G"}, {45, "00000000000003"}, {62, "0000000000007"}}));
    // EXPECT_EQ demands the identical double, where EXPECT_DOUBLE_EQ would accept a value up to
    // four units in the last place away.
    EXPECT_EQ(record.m_dQuantity, 0.003);
    EXPECT_EQ(record.m_dPrice, 0.07);
    // 4005 and 115 are exact as doubles, and a single IEEE division by 1000 or 100 rounds to the
    // doubles nearest 4.005 and 1.15. Multiplying by 0.001 would start from an inexact factor and
    // could land beside them.
    record.ParseRecord(Record({{1, "G"}, {45, "00000000004005"}, {62, "0000000000115"}}));
    EXPECT_EQ(record.m_dQuantity, 4.005);
    EXPECT_EQ(record.m_dPrice, 1.15);
}

TEST(Record, ShortLineLeavesLaterFieldsEmpty) {
    // A quantity line cut off after column 60.
    std::string strLine =
        Record({{1, "G"}, {2, "211"}, {42, "6"}, {44, "B"}, {45, "00000000002000"}, {59, "m2"}});
    // The unit has two characters from column 59, so the line ends at column 60. Padding behind
    // the last field would bring the later columns back, and the cut-off case would no longer be
    // tested.
    ASSERT_EQ(strLine.size(), 60u);
    CSiaRecord record;
    record.ParseRecord(strLine);
    EXPECT_EQ(record.m_chKind, 'B');
    EXPECT_DOUBLE_EQ(record.m_dQuantity, 2.0);
    EXPECT_EQ(record.m_dPrice, 0.0);
    // The price is 0 here because its columns are missing, and the flag records that.
    EXPECT_FALSE(record.m_bPriceFieldWhole);
    EXPECT_EQ(record.m_strLnr, "");
    EXPECT_EQ(record.m_strEt, "");

    // A field cut by the line end holds what is there.
    record.ParseRecord(Record({{1, "G"}, {93, "Kurz"}}));
    EXPECT_EQ(record.m_strText, "Kurz");
    // Without column 44 the kind letter is "A".
    record.ParseRecord(Record({{1, "G"}, {42, "6"}}));
    // The line ends at column 42, so column 44 is missing rather than blank. In a longer line a
    // blank there is read as ' ', as the text line test below shows.
    EXPECT_EQ(record.m_chKind, 'A');
    // A price field that ends before column 74 is not whole.
    record.ParseRecord(Record({{1, "G"}, {62, "000000000450"}}));
    // Twelve characters from column 62 end at column 73, one short of the full field.
    EXPECT_FALSE(record.m_bPriceFieldWhole);
}

TEST(Record, ColumnsBeyond167AreIgnored) {
    // Thirty characters from column 138 end exactly at 167, so the "yyyy" directly behind them
    // would show if the cut went one column too far.
    std::string strLine = Record({{1, "B"}, {138, std::string(30, 'x')}, {168, "yyyy"}});
    CSiaRecord record;
    record.ParseRecord(strLine);
    EXPECT_EQ(record.m_strSecondText, std::string(30, 'x'));
}

TEST(Record, ConvertsCodePage850AfterCutting) {
    // 0x81 is "ü", 0x84 "ä", 0x94 "ö", 0xE1 "ß" in code page 850. Each is one
    // byte in the file, so the fields after them keep their columns.
    std::string strText = "Gr\x81tacker \x84\x94\xE1";
    CSiaRecord record;
    record.ParseRecord(Record({{1, "G"}, {93, strText}, {129, "ET1"}}));
    EXPECT_EQ(record.m_strText, "Grütacker äöß");
    // The text takes 13 bytes in the line but 17 as UTF-8. Converting the line before cutting it
    // would push this field four bytes to the right, and column 129 would no longer start with
    // "ET1".
    EXPECT_EQ(record.m_strEt, "ET1");
}

TEST(Record, ClearResetsEveryField) {
    CSiaRecord record;
    record.ParseRecord(Record({{1, "G"}, {2, "211"}, {44, "Q"}, {93, "Text"}}));
    // An empty line has to clear the old values too; an early return would leave chapter 211 and
    // kind 'Q' in place. The kind letter goes back to its default 'A', not to 0.
    record.ParseRecord("");
    EXPECT_EQ(record.m_chRecordKind, 0);
    EXPECT_EQ(record.m_nChapter, 0);
    EXPECT_EQ(record.m_chKind, 'A');
    EXPECT_EQ(record.m_strText, "");
}

// Integer fields of digits only are read on the spot; blanks, signs and
// other bytes go the general way. Both give what the general way gives.
TEST(Record, IntegerFieldsWithAndWithoutBlanksAndSigns) {
    // A number ends at the first byte that cannot continue it: "1x2" gives 1, "x12" gives 0, and
    // "- 1" gives 0 because a blank follows the sign. Blanks and tabs in front are passed over.
    const std::pair<const char*, int> arrCases[] = {
        {"211", 211}, {"007", 7}, {"000", 0}, {" 21", 21}, {"21 ", 21},  {"  5", 5}, {"+05", 5},
        {"-07", -7},  {"   ", 0}, {"x12", 0}, {"1x2", 1},  {"\t12", 12}, {"- 1", 0},
    };
    CSiaRecord record;
    for (const auto& [pszField, nExpected] : arrCases) {
        SCOPED_TRACE(std::string("\"") + pszField + "\"");
        // The case fills columns 2 to 4 and 8 to 10, both three wide, and column 42 keeps the line
        // from ending inside either.
        record.ParseRecord(Record({{1, "G"}, {2, pszField}, {8, pszField}, {42, "6"}}));
        EXPECT_EQ(record.m_nChapter, nExpected);
        EXPECT_EQ(record.m_nPosition, nExpected);
        EXPECT_EQ(record.m_nLineType, 6);
        record.ParseStoredFields(Record({{1, "G"}, {11, pszField}, {42, "3"}}));
        EXPECT_EQ(record.m_nSubPosition, nExpected);
        // The chapter columns are blank in this second line, so the 0 also shows that the chapter
        // of the line before is gone.
        EXPECT_EQ(record.m_nChapter, 0);
    }
    // A line that ends inside a field reads what is there.
    record.ParseRecord("G21");
    EXPECT_EQ(record.m_nChapter, 21);
    EXPECT_EQ(record.m_nPosition, 0);
}

// The text cut of a line after a full cut of another leaves nothing of the
// other behind: every number and string but its own text is reset.
TEST(Record, ATextLineAfterAFullLineKeepsNothingOfIt) {
    CSiaRecord record;
    record.ParseRecord(Record({{1, "G"},
                               {2, "211"},
                               {14, "03"},
                               {18, "OGL001"},
                               {24, "PSL01"},
                               {30, "V01"},
                               {33, "B"},
                               {36, "BKP"},
                               {42, "6"},
                               {44, "C"},
                               {45, "00000000125500"},
                               {59, "m2"},
                               {62, "+000000004550"},
                               {75, "LNR0001"},
                               {82, "21100"},
                               {87, "EKG001"},
                               {93, "Alter Text"},
                               {129, "ET0001"},
                               {135, "Ab"},
                               {138, "Zweiter Text"}}));
    // Line type 3 stores its text only, so the other strings have to be emptied although this cut
    // does not convert them. The chapter is still read and goes from 211 to 311, while the blank
    // text block goes from 3 to 0.
    record.ParseStoredFields(Record({{1, "G"}, {2, "311"}, {42, "3"}, {93, "Neuer Text"}}));
    EXPECT_EQ(record.m_nChapter, 311);
    EXPECT_EQ(record.m_nTextBlock, 0);
    EXPECT_EQ(record.m_nLineType, 3);
    EXPECT_EQ(record.m_chKind, ' '); // column 44 of the text line
    EXPECT_EQ(record.m_dQuantity, 0.0);
    EXPECT_EQ(record.m_dPrice, 0.0);
    EXPECT_FALSE(record.m_bPriceFieldWhole);
    EXPECT_EQ(record.m_strText, "Neuer Text");
    // A string member added to CSiaRecord has to be listed here as well to be covered.
    for (const std::string* pField :
         {&record.m_strOgl, &record.m_strPsl, &record.m_strVarg, &record.m_strVar,
          &record.m_strCatalogueKind, &record.m_strUnit, &record.m_strLnr, &record.m_strCatalogueNo,
          &record.m_strEkg, &record.m_strEt, &record.m_strVariant, &record.m_strSecondText})
        EXPECT_EQ(*pField, "");
}

// The reader's cut converts only what it stores of each line type; what it
// converts is what the full cut gives, and the rest is empty.
TEST(Record, TheReadersCutTakesTheFieldsItsLineTypeStores) {
    // One line type with the string fields expected from ParseStoredFields; a field not in
    // listStored must come out empty. bQuantities tells whether quantity and price are filled too.
    struct CCase {
        const char* pszLineType;
        std::vector<ESiaField> listStored;
        bool bQuantities;
    };
    const CCase arrCases[] = {
        {"1", {ESiaField::Text, ESiaField::SecondText}, false},
        {"2", {ESiaField::Text}, false},
        {"3", {ESiaField::Text}, false},
        {"5", {ESiaField::Unit}, false},
        {"6",
         {ESiaField::Ogl, ESiaField::Psl, ESiaField::Varg, ESiaField::Var, ESiaField::Lnr,
          ESiaField::CatalogueNo, ESiaField::Ekg, ESiaField::Et},
         true},
        {"7", {}, false},
    };
    for (const CCase& test : arrCases) {
        SCOPED_TRACE(std::string("line type ") + test.pszLineType);
        const std::string strLine = Record({{1, "G"},
                                            {2, "211"},
                                            {18, "OGL001"},
                                            {24, "PSL01"},
                                            {30, "V01"},
                                            {33, "B"},
                                            {36, "BKP"},
                                            {42, test.pszLineType},
                                            {44, "C"},
                                            {45, "00000000125500"},
                                            {59, "m2"},
                                            {62, "+000000004550"},
                                            {75, "LNR0001"},
                                            {82, "21100"},
                                            {87, "EKG001"},
                                            {93, "Text \x81"},
                                            {129, "ET0001"},
                                            {135, "Ab"},
                                            {138, "Zweiter Text"}});
        CSiaRecord full, stored;
        full.ParseRecord(strLine);
        // Texts put in beforehand make a cut that merely skips a field, instead of emptying it,
        // fail with "vorher".
        stored.ParseRecord(Record({{1, "G"}, {93, "vorher"}, {138, "vorher"}}));
        stored.ParseStoredFields(strLine);
        // Walks the enumerators by value, which relies on their being consecutive from 0 with
        // SecondText as the last; one declared after it would go unchecked.
        for (unsigned i = 0; i <= static_cast<unsigned>(ESiaField::SecondText); ++i) {
            const ESiaField field = static_cast<ESiaField>(i);
            const bool bStored = std::find(test.listStored.begin(), test.listStored.end(), field) !=
                                 test.listStored.end();
            SCOPED_TRACE("field " + std::to_string(i));
            EXPECT_EQ(stored.FieldText(field), bStored ? full.FieldText(field) : "");
            // Shows that the line fills the field at all; otherwise an empty stored field would
            // prove nothing.
            EXPECT_FALSE(full.FieldText(field).empty());
        }
        EXPECT_EQ(stored.m_nChapter, 211);
        EXPECT_EQ(stored.m_dQuantity, test.bQuantities ? 125.5 : 0.0);
        EXPECT_EQ(stored.m_dPrice, test.bQuantities ? 45.50 : 0.0);
    }
}

// Counts the bytes that are not UTF-8 continuation bytes, whose top two bits are 10. "ü" is C3 BC:
// C3 & C0 is C0 and counts, BC & C0 is 80 and does not, so the result is 1.
size_t CountCharacters(const std::string& strUtf8) {
    size_t nCount = 0;
    for (char ch : strUtf8)
        if ((static_cast<unsigned char>(ch) & 0xC0) != 0x80)
            ++nCount;
    return nCount;
}

// Binary junk, NUL bytes included, is cut like any other line: no field
// grows beyond its columns, whatever the bytes are.
TEST(Record, BinaryJunkStaysInsideItsColumns) {
    std::string strJunk;
    // 37 is odd, so the expression runs through all 256 byte values before it repeats, and 400
    // bytes reach well past column 167.
    for (int i = 0; i < 400; ++i)
        strJunk += static_cast<char>((i * 37 + 11) & 0xFF);
    strJunk[5] = '\0';
    CSiaRecord record;
    // Steps of 7 give the lengths 0, 7, 14 up to 399, so lines end at many different places inside
    // and between fields.
    for (size_t nLength = 0; nLength <= strJunk.size(); nLength += 7) {
        record.ParseRecord(strJunk.substr(0, nLength));
        // The limits are in characters because a byte above 0x7F takes at least two bytes in
        // UTF-8, so size() may rightly exceed the number of columns.
        EXPECT_LE(CountCharacters(record.m_strText), 30u);
        EXPECT_LE(CountCharacters(record.m_strSecondText), 30u);
        EXPECT_LE(CountCharacters(record.m_strVariant), 3u);
        EXPECT_LE(CountCharacters(record.m_strUnit), 2u);
    }
}

} // namespace
} // namespace tessaro
