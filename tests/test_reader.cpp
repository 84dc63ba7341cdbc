/*
 * Writes small tender files from record helpers into a temporary folder, loads them and compares
 * what comes out with what went in. A load takes its path from the store, fills that store with
 * positions, catalogues and file names, and returns a result, while messages and file questions go
 * to a scripted interaction that a test reads afterwards. Most cases run the reader directly;
 * those about packed files, pipes and unreadable files go through LoadTender. Store and
 * interaction live as long as one test, so a second load meets the leftovers of the first, and
 * shown messages pile up until they are cleared. The interface language is shared by the whole
 * process and has to be set before a load or an expected text.
 */
#include "ctestsupport.h"
#include "packing/ctenderloader.h"
#include "res/cresourcetable.h"
#include "sia451/cnumberformat.h"
#include "sia451/csiareader.h"
#include "totals/ctotals.h"

#include <fcntl.h>
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace tessaro {
namespace {

using namespace test;

class ReaderTest : public testing::Test {
protected:
    // The expected labels and message texts are German, and CatalogueKindTest switches the
    // language for the whole process, so each test sets it anew instead of relying on the one
    // before.
    void SetUp() override { CResourceTable::SetLanguage(ELanguage::German); }

    // The path travels in the store, not as an argument. The reader is new on each call but the
    // store is kept, so loading twice in one test shows what a load clears. The full result stays
    // in m_result for tests that need more than the success flag.
    bool Load(const std::string& strPath) {
        m_store.m_strFilePath = strPath;
        m_result = CSiaReader(m_store, m_ui).ReadSiaFile();
        return m_result.bLoaded;
    }

    // The texts of the messages the user saw.
    std::vector<std::string> MessagesShown() const {
        // Keeps the order in which the messages appeared. Tests compare this list with the
        // result's listMessages, so both must agree in number, wording and order.
        std::vector<std::string> listTexts;
        for (const auto& message : m_ui.m_listMessages)
            listTexts.push_back(message.strText);
        return listTexts;
    }

    // Throws instead of returning null, so that a test can read fields straight from the
    // reference; GoogleTest reports the exception as a failure. The object belongs to the store,
    // so take the reference anew after another load.
    const CSiaPosition& Position(const std::string& strKey) {
        const CSiaPosition* pPosition = m_store.FindPosition(strKey);
        if (!pPosition)
            throw std::runtime_error("no position " + strKey);
        return *pPosition;
    }

    // Builds the expected text from the resource table in the language set at the time of the
    // call. Tests thus name a message by its number, and a change of its wording does not break
    // them.
    std::string MessageText(int nId, std::vector<std::string> listArgs = {}) {
        return FormatResource(CResourceTable::Text(nId), listArgs);
    }

    CTempDir m_dir;
    CSiaStore m_store;
    // File questions are answered from m_listAnswers in order. When no answer is left, the
    // question counts as cancelled.
    CScriptedInteraction m_ui;
    CSiaLoadResult m_result;
};

// Reads the 13 bytes of a price field back from the file.
double PriceInFile(const std::string& strPath, int nOffset) {
    // Binary mode keeps line ends as they are, so that nOffset counts real bytes on each platform.
    std::ifstream file(strPath, std::ios::binary);
    file.seekg(nOffset);
    // One byte more than the field and zeroed, so a short read leaves zeros behind the bytes that
    // did arrive.
    char szField[14] = {};
    file.read(szField, 13);
    // The field holds hundredths: "+000000004550" reads as 4550 and comes back as 45.50.
    return ParseFieldNumber(std::string(szField, 13)) / 100.0;
}

// A two-file set: catalogue records and chapter 211 in file 1, chapter 214
// in file 2 (which names no catalogue kind, so its labels stay unformatted).
void WriteTwoFileSet(const CTempDir& dir, const std::string& strBase, const std::string& strEnd) {
    // Each pair in a Record is a column, counted from 1, and the text that starts there. \x81 is
    // the ü of the DOS code page, which the reader has to convert. In the variant group, "0" at
    // column 135 and "01" at 136 join to the selected variant "001". EndRecord(1) announces a
    // further file.
    dir.Write(
        strBase + ".01S",
        Lines({HeaderRecord("Neubau Gr\x81tacker"),
               Record({{1, "B"}, {2, "001"}, {36, "BKP"}, {42, "0"}}),
               Record({{1, "B"}, {42, "1"}, {82, "21100"}, {93, "Baumeister-"}, {138, "arbeiten"}}),
               Record({{1, "B"}, {42, "2"}, {18, "10"}, {24, "1"}, {93, "Haus West"}}),
               Record({{1, "B"},
                       {42, "5"},
                       {30, "V01"},
                       {93, "Variantengruppe"},
                       {135, "0"},
                       {136, "01"}}),
               Record({{1, "B"}, {42, "6"}, {30, "V01"}, {33, "001"}, {93, "Variante 1"}}),
               Record({{1, "B"}, {42, "3"}, {87, "C01"}, {93, "Rohbau"}}),
               Record({{1, "B"}, {42, "4"}, {129, "ET1"}, {93, "Etappe 1"}}),
               Record({{1, "G"}, {2, "211"}, {6, "98"}, {42, "1"}, {93, "Baumeisterarbeiten"}}),
               PositionRecord("211 112.300", "Aushub"),
               TextRecord("211 112.300", 0, "Aushub von Hand in"),
               TextRecord("211 112.300", 0, "leichtem Boden"),
               TextRecord("211 112.300", 1, "Zusatz eins"),
               TextRecord("211 112.300", 1, "Zusatz zwei"),
               Record({{1, "G"}, {2, "211"}, {8, "112"}, {11, "300"}, {42, "5"}, {59, "m3"}}),
               QuantityRecord("211 112.300", 'A', 125500, 4550, "21100"),
               QuantityRecord("211 112.300", 'B', 2000, 4800, "21100"),
               PositionRecord("211 112.900", "Reserve"), EndRecord(1)},
              strEnd));
    // EndRecord(-1) closes the set, so no third file is looked for. The kind letter 'C' and the
    // price 123456 differ from those in file 1, which shows whose line a test has in hand.
    dir.Write(strBase + ".02S",
              Lines({HeaderRecord("Neubau Gr\x81tacker"),
                     Record({{1, "G"}, {2, "214"}, {6, "05"}, {42, "1"}, {93, "Holzbau"}}),
                     PositionRecord("214 100.100", "Balken"),
                     QuantityRecord("214 100.100", 'C', 7000, 123456, "21400"), EndRecord(-1)},
                    strEnd));
}

// Follows one set through all the parts of the store: set data, positions with texts and
// quantities, then catalogues. Other tests vary single points of this picture, so a failure here
// alone hints at how the records work together.
TEST_F(ReaderTest, LoadsATwoFileSet) {
    WriteTwoFileSet(m_dir, "set", "\r\n");
    ASSERT_TRUE(Load(m_dir.Path("set.01S")));
    EXPECT_TRUE(m_ui.m_listMessages.empty());

    // Keys stand in the order in which the files name them, file 1 before file 2.
    EXPECT_EQ(m_store.m_listPositionKeys,
              (std::vector<std::string>{"211 112.300", "211 112.900", "214 100.100"}));
    // The map goes from file number to the path without its extension. Both files share one base
    // here; they differ once the user picks a file with another name.
    EXPECT_EQ(m_store.m_mapSetFiles, (std::map<std::string, std::string>{
                                         {"1", m_dir.Path("set")}, {"2", m_dir.Path("set")}}));
    EXPECT_EQ(m_store.m_strProjectTitle, "Neubau Grütacker");
    EXPECT_EQ(m_store.m_strProjectName, "Neubau Grütacker");
    EXPECT_EQ(m_store.m_strProjectId, "12345");
    EXPECT_EQ(m_store.m_strDocumentId, "000001");
    EXPECT_EQ(m_store.m_strSiaVersion, "12");
    EXPECT_EQ(m_store.m_strFileName, "set.01S");
    EXPECT_EQ(m_store.m_bLoaded, 1);
    EXPECT_EQ(m_store.m_bChapterTitlesRead, 1);

    const CSiaPosition& position = Position("211 112.300");
    EXPECT_EQ(position.m_strTitle, "Aushub");
    EXPECT_EQ(position.m_strUnit, "m3");
    // The two text lines stay apart in m_strText, with a count of 2, and are joined by a space
    // into one line in m_strJoinedText. Both forms are kept side by side.
    EXPECT_EQ(position.m_strText, "Aushub von Hand in\nleichtem Boden");
    EXPECT_EQ(position.m_nTextLines, 2);
    EXPECT_EQ(position.m_strJoinedText, "Aushub von Hand in leichtem Boden");
    EXPECT_EQ(position.m_nJoinedLines, 1);
    // Text records numbered 1 form a block of their own and do not run into the main text, which
    // is number 0. Two records with the same number give one block of two lines.
    ASSERT_EQ(position.m_listTextBlocks.size(), 1u);
    EXPECT_EQ(position.m_listTextBlocks[0]->m_nNumber, 1);
    EXPECT_EQ(position.m_listTextBlocks[0]->m_strText, "Zusatz eins\nZusatz zwei");
    EXPECT_EQ(position.m_listTextBlocks[0]->m_nLines, 2);
    ASSERT_EQ(position.m_listQuantities.size(), 2u);
    const CSiaQuantityLine& line = *position.m_listQuantities[0];
    EXPECT_EQ(line.m_nQuantity, 125500);
    EXPECT_EQ(line.m_nPriceCents, 4550);
    EXPECT_EQ(line.m_chKind, 'A');
    EXPECT_EQ(line.m_nFileNo, 1);
    // The record holds "21100"; the point comes from the catalogue kind BKP named earlier in the
    // same file.
    EXPECT_EQ(line.m_strChapter, "211.00");
    EXPECT_EQ(position.m_listQuantities[1]->m_chKind, 'B');
    EXPECT_EQ(Position("211 112.900").m_strMarker, "R");
    EXPECT_EQ(position.m_strMarker, "");

    // File 2 names no catalogue kind: its catalogue numbers stay as they are.
    const CSiaQuantityLine& line2 = *Position("214 100.100").m_listQuantities[0];
    // The file number says in which file of the set the line's price offset counts, so it must be
    // 2 here although the line is the first of its position.
    EXPECT_EQ(line2.m_nFileNo, 2);
    EXPECT_EQ(line2.m_strChapter, "21400");
    EXPECT_EQ(line2.m_nPriceCents, 123456);

    const CSiaCatalogues& catalogues = m_store.m_catalogues;
    EXPECT_EQ(catalogues.m_strCatalogueLabel, ":BKP");
    EXPECT_EQ(catalogues.m_mapChapterTitles.at("211.00"), "Baumeister-\narbeiten");
    // The keys join two columns with an underscore: "10" and "1" give "10_1". A variant group has
    // no variant number, so its key ends in the underscore, "V01_", next to "V01_001" for the
    // variant itself.
    EXPECT_EQ(catalogues.m_mapOglPslTitles.at("10_1"), "Haus West");
    EXPECT_EQ(catalogues.m_mapVargVarTitles.at("V01_"), "Variantengruppe");
    EXPECT_EQ(catalogues.m_mapVargVarTitles.at("V01_001"), "Variante 1");
    EXPECT_EQ(catalogues.m_mapSelectedVariants.at("V01"), "001");
    EXPECT_EQ(catalogues.m_mapEkgTitles.at("C01"), "Rohbau");
    EXPECT_EQ(catalogues.m_mapEtTitles.at("ET1"), "Etappe 1");
    // Two digits in the file become a full year: "98" gives 1998 and "05" gives 2005.
    EXPECT_EQ(catalogues.m_mapChapterYears.at("211"), "1998");
    EXPECT_EQ(catalogues.m_mapChapterYears.at("214"), "2005");
    EXPECT_EQ(catalogues.m_mapChapterTexts.at("214"), "Holzbau");
    // Chapter titles were read, so chapter headers add no title of their own.
    EXPECT_EQ(catalogues.m_mapChapterTitles.count("214"), 0u);
    EXPECT_EQ(catalogues.m_nHierarchyColumns, 7);
}

// Price offsets are true byte offsets in the file, whatever its line ends.
// A price field that holds a digit is a price, even 0.00; one that holds a
// sign and blanks, blanks only, or nothing is no price at all.
TEST_F(ReaderTest, BlankPriceFieldsAreNoPrice) {
    // Each case gives the raw field, whether it counts as a price, and the amount in francs.
    // "+0000012" breaks off early, yet its digits are taken as they stand: 12 hundredths, or 0.12.
    const struct {
        const char* pszName;
        std::string strField; // what the line holds from column 62 on
        bool bPriced;
        double dPrice;
    } arrCases[] = {
        {"plus and blanks", "+            ", false, 0.0},
        {"minus and blanks", "-            ", false, 0.0},
        {"all blanks", "             ", false, 0.0},
        {"line ends before the field", "", false, 0.0},
        {"line ends after the sign", "+", false, 0.0},
        {"typed zero", "+000000000000", true, 0.0},
        {"price", "+000000001250", true, 12.5},
        {"negative price", "-000000001250", true, -12.5},
        {"no sign", "0000000001840", true, 18.4},
        {"line ends inside the digits", "+0000012", true, 0.12},
    };
    for (const auto& c : arrCases) {
        SCOPED_TRACE(c.pszName);
        // The first 61 characters are the line without its price, so the text added next starts
        // exactly at column 62. An empty strField leaves a line that ends before the field.
        std::string strLine = QuantityRecord("211 100.100", 'A', 1000, 0).substr(0, 61);
        strLine += c.strField;
        const std::string strPath = m_dir.Write(
            "preis.01S",
            Lines({HeaderRecord(), PositionRecord("211 100.100", "Eins"), strLine, EndRecord(-1)}));
        ASSERT_TRUE(Load(strPath));
        const CSiaQuantityLine& line = *Position("211 100.100").m_listQuantities.at(0);
        EXPECT_EQ(line.m_bPriced, c.bPriced);
        // Checked for the unpriced cases too: without a price the amount must be 0, so that only
        // m_bPriced tells a blank field from a typed zero.
        EXPECT_EQ(Francs(line.m_nPriceCents), c.dPrice);
    }
}

// The reader stamps each file of the set with its size and modification
// time as it opens it, for the save to see whether someone changed it since.
TEST_F(ReaderTest, EveryFileOfTheSetIsStamped) {
#ifdef _WIN32
    GTEST_SKIP()
        << "times to the nanosecond (utimensat) are a Linux facility; NTFS keeps 100 ns steps";
#else
    const std::string strFile1 = m_dir.Write(
        "stamp.01S", Lines({HeaderRecord(), PositionRecord("211 100.100", "Eins"),
                            QuantityRecord("211 100.100", 'A', 1000, 100), EndRecord(1)}));
    const std::string strFile2 = m_dir.Write(
        "stamp.02S", Lines({HeaderRecord(), PositionRecord("214 100.100", "Zwei"),
                            QuantityRecord("214 100.100", 'A', 1000, 100), EndRecord(-1)}));
    // Times apart from now and from each other, to the nanosecond.
    const struct timespec arrTimes1[2] = {{1000, 0}, {1600000000, 123456789}};
    // The first entry is the access time, the second the modification time; the stamp is checked
    // against the second.
    const struct timespec arrTimes2[2] = {{1000, 0}, {1500000000, 987654321}};
    // The times are set after both files are written and before the load, as a later write would
    // move them again.
    ASSERT_EQ(::utimensat(AT_FDCWD, strFile1.c_str(), arrTimes1, 0), 0);
    ASSERT_EQ(::utimensat(AT_FDCWD, strFile2.c_str(), arrTimes2, 0), 0);
    ASSERT_TRUE(Load(strFile1));
    // A stamp is compared as size in bytes, seconds and nanoseconds. Sizes are taken from the
    // files themselves, so the expectation follows the record helpers.
    const std::map<int, CSiaFileStamp> mapExpected = {
        {1, {static_cast<long long>(ReadBytes(strFile1).size()), 1600000000, 123456789}},
        {2, {static_cast<long long>(ReadBytes(strFile2).size()), 1500000000, 987654321}}};
    EXPECT_EQ(m_store.m_mapFileStamps, mapExpected);
    // A new load forgets the stamps of the last one.
    const std::string strOther = m_dir.Write(
        "other.01S", Lines({HeaderRecord(), PositionRecord("211 100.100", "Eins"),
                            QuantityRecord("211 100.100", 'A', 1000, 100), EndRecord(-1)}));
    ASSERT_TRUE(Load(strOther));
    EXPECT_EQ(m_store.m_mapFileStamps.size(), 1u);
    EXPECT_EQ(m_store.m_mapFileStamps.count(1), 1u);
#endif
}

// With "\r\n" each earlier line pushes the price one byte further than with "\n". Reading the
// price back at the stored offset shows for both that the offset counts those bytes.
TEST_F(ReaderTest, PriceOffsetsPointAtThePriceFields) {
    for (const char* pszEnd : {"\r\n", "\n"}) {
        // A folder of its own for each pass keeps the sets with different line ends apart.
        CTempDir dir;
        WriteTwoFileSet(dir, "set", pszEnd);
        m_store = CSiaStore();
        ASSERT_TRUE(Load(dir.Path("set.01S")));
        int nLines = 0;
        for (const auto& [strKey, pPosition] : m_store.m_mapPositions)
            for (const auto& pLine : pPosition->m_listQuantities) {
                // A price offset means nothing without its file, so the name is built from the
                // line's own file number. The single zero in front fits sets of up to nine files.
                const std::string strFile =
                    dir.Path("set.0" + std::to_string(pLine->m_nFileNo) + "S");
                EXPECT_EQ(PriceInFile(strFile, pLine->m_nPriceOffset), Francs(pLine->m_nPriceCents))
                    << strKey;
                EXPECT_TRUE(pLine->m_bPriceFieldWhole);
                ++nLines;
            }
        // Two lines of 211 112.300 and one of 214 100.100. Without this count the loop would also
        // pass on a store that holds no lines.
        EXPECT_EQ(nLines, 3);
    }
}

// The number in the chosen name does not decide where reading starts. The reader goes back to file
// 1 of the same base, so the first key comes from there and both files are in the set.
TEST_F(ReaderTest, ChoosingALaterFileStartsTheSetAtFileOne) {
    WriteTwoFileSet(m_dir, "set", "\r\n");
    ASSERT_TRUE(Load(m_dir.Path("set.02S")));
    EXPECT_EQ(m_store.m_listPositionKeys.front(), "211 112.300");
    EXPECT_EQ(m_store.m_mapSetFiles.size(), 2u);
}

// The end record says whether a further file follows, not which one: file 2 also carries 1 and
// leads to file 3. Each file has a key of its own, so three keys prove that all three were read.
TEST_F(ReaderTest, ThreeFilesWithContinuationOneOneMinusOne) {
    for (int nFile = 1; nFile <= 3; ++nFile) {
        const std::string strKey = FormatPositionKey(nFile, 100, 100);
        m_dir.Write(
            "drei.0" + std::to_string(nFile) + "S",
            Lines({HeaderRecord(), PositionRecord(strKey, "P"), EndRecord(nFile < 3 ? 1 : -1)}));
    }
    ASSERT_TRUE(Load(m_dir.Path("drei.01S")));
    EXPECT_EQ(m_store.m_mapSetFiles.size(), 3u);
    EXPECT_EQ(m_store.m_mapSetFiles.count("3"), 1u);
    EXPECT_EQ(m_store.m_listPositionKeys.size(), 3u);
}

// The second file is found by its lower-case extension even where the file system tells upper from
// lower case. The name is kept as the user gave it.
TEST_F(ReaderTest, FileNamesOfEveryLetterCase) {
    m_dir.Write("klein.01s",
                Lines({HeaderRecord(), PositionRecord("211 100.100", "Eins"), EndRecord(1)}));
    m_dir.Write("klein.02s",
                Lines({HeaderRecord(), PositionRecord("211 100.200", "Zwei"), EndRecord(-1)}));
    ASSERT_TRUE(Load(m_dir.Path("klein.01s")));
    EXPECT_EQ(m_store.m_listPositionKeys.size(), 2u);
    EXPECT_TRUE(m_ui.m_listMessages.empty());
    EXPECT_EQ(m_store.m_strFileName, "klein.01s");
}

// File 1 announces a second file that is not there. The user is told which one, is asked once and
// picks other.02S. From then on the base is "other", so file 3 is found without a second question.
TEST_F(ReaderTest, MissingFileAsksAndAPickedFileSetsTheBase) {
    m_dir.Write("a.01S",
                Lines({HeaderRecord(), PositionRecord("211 100.100", "Eins"), EndRecord(1)}));
    m_dir.Write("other.02S",
                Lines({HeaderRecord(), PositionRecord("211 100.200", "Zwei"), EndRecord(1)}));
    m_dir.Write("other.03S",
                Lines({HeaderRecord(), PositionRecord("211 100.300", "Drei"), EndRecord(-1)}));
    m_ui.m_listAnswers.push_back(m_dir.Path("other.02S"));
    ASSERT_TRUE(Load(m_dir.Path("a.01S")));

    ASSERT_EQ(m_ui.m_listMessages.size(), 1u);
    EXPECT_EQ(m_ui.m_listMessages[0].strText, MessageText(1032, {m_dir.Path("a.02S")}));
    EXPECT_TRUE(m_ui.m_listMessages[0].bBeep);
    ASSERT_EQ(m_ui.m_listRequests.size(), 1u);
    // The filter follows the number of the file that is sought, while the default extension stays
    // that of file 1.
    EXPECT_EQ(m_ui.m_listRequests[0].strFilter, "SIA-451-Dateien (*.02S)\t*.02S\t\t");
    EXPECT_EQ(m_ui.m_listRequests[0].strInitialFolder, m_dir.Path("a"));
    EXPECT_EQ(m_ui.m_listRequests[0].strDefaultExtension, "01S");
    EXPECT_EQ(m_store.m_listPositionKeys.size(), 3u);
    EXPECT_EQ(m_store.m_mapSetFiles.at("2"), m_dir.Path("other"));
    EXPECT_EQ(m_store.m_mapSetFiles.at("3"), m_dir.Path("other"));
}

// The one scripted answer names a file that does not exist, so a second message names that path
// and the question comes back. With no answer left this is a cancel, and the position already read
// from a.01S is removed as well.
TEST_F(ReaderTest, CancelOnAMissingFileEmptiesTheStore) {
    m_dir.Write("a.01S",
                Lines({HeaderRecord(), PositionRecord("211 100.100", "Eins"), EndRecord(1)}));
    // A wrong answer first: the question is asked again for the same file.
    m_ui.m_listAnswers.push_back(m_dir.Path("nowhere.02S"));
    EXPECT_FALSE(Load(m_dir.Path("a.01S")));
    EXPECT_TRUE(m_result.bCancelled);
    EXPECT_EQ(m_result.listMessages, MessagesShown());
    EXPECT_EQ(m_ui.m_listRequests.size(), 2u);
    EXPECT_EQ(m_ui.m_listMessages.size(), 2u);
    EXPECT_EQ(m_ui.m_listMessages[1].strText, MessageText(1032, {m_dir.Path("nowhere.02S")}));
    EXPECT_TRUE(m_store.m_mapPositions.empty());
    EXPECT_TRUE(m_store.m_listPositionKeys.empty());
    EXPECT_TRUE(m_store.m_mapSetFiles.empty());
}

// The later position record neither replaces the title nor adds a key. Its quantity lines are
// added to the existing position, each with its own file number, because their price offsets
// belong to different files.
TEST_F(ReaderTest, SameKeyInTwoFilesKeepsOnePositionWithBothFilesLines) {
    m_dir.Write("s.01S", Lines({HeaderRecord(), PositionRecord("211 100.100", "Erster Titel"),
                                QuantityRecord("211 100.100", 'A', 1000, 100), EndRecord(1)}));
    m_dir.Write("s.02S", Lines({HeaderRecord(), PositionRecord("211 100.100", "Zweiter Titel"),
                                QuantityRecord("211 100.100", 'A', 2000, 200), EndRecord(-1)}));
    ASSERT_TRUE(Load(m_dir.Path("s.01S")));
    ASSERT_EQ(m_store.m_listPositionKeys.size(), 1u);
    const CSiaPosition& position = Position("211 100.100");
    EXPECT_EQ(position.m_strTitle, "Erster Titel");
    ASSERT_EQ(position.m_listQuantities.size(), 2u);
    EXPECT_EQ(position.m_listQuantities[0]->m_nFileNo, 1);
    EXPECT_EQ(position.m_listQuantities[1]->m_nFileNo, 2);
}

// Quantity and text records need their position to be known already. They are not held back until
// it appears, so the line with 1000 is lost and the one with 3000 after the position record is
// kept.
TEST_F(ReaderTest, RecordsOfAnUnknownPositionAreDropped) {
    m_dir.Write("s.01S", Lines({HeaderRecord(), QuantityRecord("211 100.100", 'A', 1000, 100),
                                TextRecord("211 100.100", 0, "verloren"),
                                PositionRecord("211 100.100", "Titel"),
                                QuantityRecord("211 100.100", 'A', 3000, 300), EndRecord(-1)}));
    ASSERT_TRUE(Load(m_dir.Path("s.01S")));
    const CSiaPosition& position = Position("211 100.100");
    ASSERT_EQ(position.m_listQuantities.size(), 1u);
    EXPECT_EQ(position.m_listQuantities[0]->m_nQuantity, 3000);
    EXPECT_EQ(position.m_strText, "");
}

// With no chapter titles in the file, the chapter headers supply them. The texts at columns 93 and
// 138 become two lines of one title, and "21100" on a quantity line is shortened to "211" to match
// the chapter key.
TEST_F(ReaderTest, ChapterHeadersWithoutCatalogue) {
    m_dir.Write(
        "s.01S",
        Lines(
            {HeaderRecord(),
             Record({{1, "G"}, {2, "211"}, {6, "69"}, {42, "1"}, {93, "Erster"}, {138, "Zweiter"}}),
             Record({{1, "G"}, {2, "211"}, {6, "70"}, {42, "1"}, {93, "Neuer Text"}}),
             PositionRecord("211 100.100", "Titel"),
             QuantityRecord("211 100.100", 'A', 1000, 100, "21100"), EndRecord(-1)}));
    // A label left from before shows that the load really sets a new one.
    m_store.m_catalogues.m_strCatalogueLabel = ":alt";
    ASSERT_TRUE(Load(m_dir.Path("s.01S")));
    const CSiaCatalogues& catalogues = m_store.m_catalogues;
    EXPECT_EQ(catalogues.m_strCatalogueLabel, "NPK");                      // no colon
    EXPECT_EQ(catalogues.m_mapChapterTitles.at("211"), "Erster\nZweiter"); // first wins
    EXPECT_EQ(catalogues.m_mapChapterYears.at("211"), "1970");             // last wins
    EXPECT_EQ(catalogues.m_mapChapterTexts.at("211"), "Neuer Text");
    EXPECT_EQ(Position("211 100.100").m_listQuantities[0]->m_strChapter, "211");
}

// Two-digit years turn over between 69 and 70: 00 to 69 belong to 2000 and later, 70 to 99 to the
// 1900s. The cases stand on both sides of that edge and at both ends.
TEST_F(ReaderTest, CatalogueYearCentury) {
    for (const auto& [pszYear, pszExpected] : {std::pair{"69", "2069"}, std::pair{"70", "1970"},
                                               std::pair{"00", "2000"}, std::pair{"99", "1999"}}) {
        CTempDir dir;
        dir.Write("s.01S",
                  Lines({HeaderRecord(), Record({{1, "G"}, {2, "211"}, {6, pszYear}, {42, "1"}}),
                         EndRecord(-1)}));
        ASSERT_TRUE(Load(dir.Path("s.01S")));
        EXPECT_EQ(m_store.m_catalogues.m_mapChapterYears.at("211"), pszExpected);
    }
}

// Title records without a record that names the kind: title and quantity line both keep the bare
// "21100", so they still match each other. The label is left as it was before the load.
TEST_F(ReaderTest, ChapterTitlesWithoutCatalogueKind) {
    m_dir.Write(
        "s.01S",
        Lines({HeaderRecord(), Record({{1, "B"}, {42, "1"}, {82, "21100"}, {93, "Baumeister"}}),
               PositionRecord("211 100.100", "Titel"),
               QuantityRecord("211 100.100", 'A', 1000, 100, "21100"), EndRecord(-1)}));
    m_store.m_catalogues.m_strCatalogueLabel = ":vorher";
    ASSERT_TRUE(Load(m_dir.Path("s.01S")));
    EXPECT_EQ(m_store.m_catalogues.m_mapChapterTitles.count("21100"), 1u);
    EXPECT_EQ(Position("211 100.100").m_listQuantities[0]->m_strChapter, "21100");
    EXPECT_EQ(m_store.m_catalogues.m_strCatalogueLabel, ":vorher");
}

TEST_F(ReaderTest, TextLines) {
    m_dir.Write("s.01S",
                Lines({HeaderRecord(), PositionRecord("211 100.100", "Titel"),
                       // An empty first line leaves the text empty; the next counts as line 1.
                       TextRecord("211 100.100", 0, ""), TextRecord("211 100.100", 0, "Eins"),
                       TextRecord("211 100.100", 2, "Block zwei"),
                       TextRecord("211 100.100", 1, "Block eins"), TextRecord("211 100.100", 0, ""),
                       TextRecord("211 100.100", 0, "Drei"),
                       TextRecord("211 100.100", 2, "zweite Zeile"), EndRecord(-1)}));
    ASSERT_TRUE(Load(m_dir.Path("s.01S")));
    const CSiaPosition& position = Position("211 100.100");
    EXPECT_EQ(position.m_strText, "Eins\n\nDrei");
    EXPECT_EQ(position.m_nTextLines, 3);
    ASSERT_EQ(position.m_listTextBlocks.size(), 2u);
    EXPECT_EQ(position.m_listTextBlocks[0]->m_nNumber, 2);
    EXPECT_EQ(position.m_listTextBlocks[0]->m_strText, "Block zwei\nzweite Zeile");
    EXPECT_EQ(position.m_listTextBlocks[0]->m_nLines, 2);
    EXPECT_EQ(position.m_listTextBlocks[1]->m_nNumber, 1);
    EXPECT_EQ(position.m_listTextBlocks[1]->m_nLines, 1);
}

// Kind 'M' stops the reading at the header record. What came before it stays in the store and what
// follows is not read. This differs from a cancel, which empties the store and sets bCancelled.
TEST_F(ReaderTest, WrongFileKindStopsWithMessage) {
    m_dir.Write("s.01S",
                Lines({PositionRecord("211 100.100", "vorher"), HeaderRecord("Projekt", 'M'),
                       PositionRecord("211 100.200", "nachher"), EndRecord(-1)}));
    EXPECT_FALSE(Load(m_dir.Path("s.01S")));
    ASSERT_EQ(m_ui.m_listMessages.size(), 1u);
    EXPECT_EQ(m_ui.m_listMessages[0].strText, MessageText(1003));
    EXPECT_TRUE(m_ui.m_listMessages[0].bBeep);
    EXPECT_FALSE(m_result.bCancelled);
    EXPECT_EQ(m_result.listMessages, MessagesShown());
    EXPECT_NE(m_store.FindPosition("211 100.100"), nullptr);
    EXPECT_EQ(m_store.FindPosition("211 100.200"), nullptr);
}

TEST_F(ReaderTest, FileKindLetters) {
    // The kinds A to L are accepted. '@' and 'M' are the direct neighbours of that range in ASCII,
    // and 'a' shows that lower case does not count.
    for (char chKind : std::string("ABCDEFGHIJKLMZa@ ")) {
        CTempDir dir;
        dir.Write("s.01S", Lines({HeaderRecord("P", chKind), EndRecord(-1)}));
        m_ui.m_listMessages.clear();
        EXPECT_EQ(Load(dir.Path("s.01S")), chKind >= 'A' && chKind <= 'L') << chKind;
    }
}

TEST_F(ReaderTest, FailuresSayWhatIsWrong) {
    // 1122 is for an empty file, 1123 for whole lines without a usable end record, and 1127 for
    // content that breaks off or is no text. A continuation of "0.9" is cut to 0, not rounded to
    // 1. The binary case passes its length of 14, since the text would otherwise end at its first
    // zero byte.
    const struct {
        const char* pszName;
        std::string strBytes;
        int nId;
    } arrCases[] = {
        {"no end record", Lines({HeaderRecord(), PositionRecord("211 100.100", "T")}), 1123},
        {"continuation 0", Lines({HeaderRecord(), EndRecord(0)}), 1123},
        {"continuation 0.5 cut to 0", Lines({HeaderRecord(), Record({{1, "Z"}, {62, "0.9"}})}),
         1123},
        {"end record after Ctrl-Z", Lines({HeaderRecord(), "\x1A", EndRecord(-1)}), 1123},
        {"empty file", "", 1122},
        {"binary junk", std::string("\x00\xff\xfe\x1b[0m\r\r\n\x00G\x00\x00", 14), 1127},
        {"cut in the middle of a line",
         Lines({HeaderRecord(), PositionRecord("211 100.100", "T")}) + "G211   100", 1127},
        {"end record without a line end", Lines({HeaderRecord()}) + EndRecord(0), 1123},
    };
    for (const auto& c : arrCases) {
        CTempDir dir;
        dir.Write("s.01S", c.strBytes);
        // Messages of earlier cases would otherwise still be in the list and upset the count of
        // exactly one.
        m_ui.m_listMessages.clear();
        EXPECT_FALSE(Load(dir.Path("s.01S"))) << c.pszName;
        ASSERT_EQ(m_ui.m_listMessages.size(), 1u) << c.pszName;
        EXPECT_EQ(m_ui.m_listMessages[0].strText, MessageText(c.nId, {dir.Path("s.01S")}))
            << c.pszName;
    }
}

// Here the end record comes before Ctrl-Z, so the load succeeds. The position behind the mark must
// not turn up, though its line is well formed.
TEST_F(ReaderTest, CtrlZEndsTheFile) {
    m_dir.Write("s.01S",
                Lines({HeaderRecord(), PositionRecord("211 100.100", "T"), EndRecord(-1)}) +
                    "\x1A" + Lines({PositionRecord("211 100.200", "nach Ctrl-Z")}));
    ASSERT_TRUE(Load(m_dir.Path("s.01S")));
    EXPECT_EQ(m_store.m_listPositionKeys.size(), 1u);
}

TEST_F(ReaderTest, OddLinesAreReadOrSkippedSafely) {
    // The 500 extra characters do not make the record unusable; its position is found all the
    // same.
    std::string strLong = PositionRecord("211 100.200", "Lang") + std::string(500, 'x');
    // Lines too short for their fields must not end the load. "Zahl" begins with the letter of an
    // end record, yet the position after it is still read. The length 12 keeps the two zero bytes
    // in the string.
    m_dir.Write("s.01S", Lines({HeaderRecord(), "", "G", "a lower-case record", "A", strLong,
                                std::string("G211   100\x00\x00", 12), "Zahl",
                                PositionRecord("211 100.100", "T"), EndRecord(-1)}));
    ASSERT_TRUE(Load(m_dir.Path("s.01S")));
    EXPECT_NE(m_store.FindPosition("211 100.200"), nullptr);
    EXPECT_NE(m_store.FindPosition("211 100.100"), nullptr);
    // The short "A" line is a header with kind "A": it replaces the project name.
    EXPECT_EQ(m_store.m_strProjectTitle, "");
}

TEST_F(ReaderTest, PathsThatAreNoTender) {
    // A relative name: the temporary folder's own path may hold a point.
    EXPECT_FALSE(Load("ohnepunkt"));
    ASSERT_EQ(m_ui.m_listMessages.size(), 1u);
    EXPECT_EQ(m_ui.m_listMessages[0].strText, MessageText(1031));
    // A name without a point is turned down without a beep, unlike the missing or damaged files in
    // the other tests.
    EXPECT_FALSE(m_ui.m_listMessages[0].bBeep);

    // A folder where the first file should be.
    std::filesystem::create_directory(m_dir.Path("ordner.01S"));
    m_ui.m_listMessages.clear();
    // The name exists, so the user is not asked for another file as for a missing one; the load
    // ends with a message of its own.
    EXPECT_FALSE(Load(m_dir.Path("ordner.01S")));
    ASSERT_EQ(m_ui.m_listMessages.size(), 1u);
    EXPECT_EQ(m_ui.m_listMessages[0].strText, MessageText(1120, {m_dir.Path("ordner.01S")}));
}

// The base is what stands before the point, even when that point is in a folder name:
// "my.files/tender" gives "my", and my.01S beside the folder is loaded.
TEST_F(ReaderTest, PointOnlyInAFolderName) {
    std::filesystem::create_directory(m_dir.Path("my.files"));
    m_dir.Write("my.01S",
                Lines({HeaderRecord(), PositionRecord("211 100.100", "T"), EndRecord(-1)}));
    ASSERT_TRUE(Load(m_dir.Path("my.files/tender")));
    EXPECT_EQ(m_store.m_mapSetFiles.at("1"), m_dir.Path("my"));
}

// Positions, set files, titles and selected variants start afresh with each load. Chapter years
// and the header fields are overwritten when a record brings new ones, and otherwise stay.
TEST_F(ReaderTest, ASecondLoadLeavesNothingOfTheFirst) {
    WriteTwoFileSet(m_dir, "set", "\r\n");
    ASSERT_TRUE(Load(m_dir.Path("set.01S")));
    // The second tender has no A record and uses only chapter 300.
    m_dir.Write("b.01S",
                Lines({Record({{1, "G"}, {2, "300"}, {6, "10"}, {42, "1"}, {93, "Anderes"}}),
                       PositionRecord("300 100.100", "T"), EndRecord(-1)}));
    ASSERT_TRUE(Load(m_dir.Path("b.01S")));
    const CSiaCatalogues& catalogues = m_store.m_catalogues;
    EXPECT_EQ(m_store.m_listPositionKeys, std::vector<std::string>{"300 100.100"});
    EXPECT_EQ(m_store.m_mapSetFiles.size(), 1u);
    EXPECT_EQ(catalogues.m_mapChapterTitles.size(), 1u); // only "300" from its chapter header
    EXPECT_TRUE(catalogues.m_mapOglPslTitles.empty());
    EXPECT_TRUE(catalogues.m_mapSelectedVariants.empty());
    EXPECT_EQ(catalogues.m_mapChapterYears.at("211"), "1998"); // chapters it does not use stay
    EXPECT_EQ(catalogues.m_mapChapterYears.at("300"), "2010");
    EXPECT_EQ(m_store.m_strProjectId, "12345"); // header fields stay without an A record
    EXPECT_EQ(m_store.m_strProjectTitle, "");   // the title does not
}

TEST_F(ReaderTest, ResultListsTheFilesReadWithTheTextsJoined) {
    WriteTwoFileSet(m_dir, "set", "\r\n");
    ASSERT_TRUE(Load(m_dir.Path("set.01S")));
    EXPECT_EQ(m_result.listFiles,
              (std::vector<std::string>{m_dir.Path("set.01S"), m_dir.Path("set.02S")}));
    EXPECT_TRUE(m_result.listMessages.empty());
    EXPECT_FALSE(m_result.bCancelled);
    EXPECT_FALSE(m_store.FindPosition("211 112.300")->m_strJoinedText.empty());
    // Depth 0 means that each start of the wait display was matched by an end.
    EXPECT_EQ(m_ui.m_nWaitDepth, 0);
    EXPECT_EQ(m_ui.m_nWaitCount, 2); // once per file
}

// Unpacking set.VSIA would write set.01S, which is already there. The only message is the one that
// names that file, although the packed bytes are no valid archive, so the check comes before any
// unpacking. Both the packed file and its content stay as they were.
TEST_F(ReaderTest, PackedFileNeverOverwritesATender) {
    WriteTwoFileSet(m_dir, "set", "\r\n");
    m_dir.Write("set.VSIA", "SIA_BZ...");
    m_store.m_strFilePath = m_dir.Path("set.VSIA");
    const CSiaLoadResult result = LoadTender(m_store, m_ui);
    EXPECT_FALSE(result.bLoaded);
    ASSERT_EQ(m_ui.m_listMessages.size(), 1u);
    EXPECT_EQ(m_ui.m_listMessages[0].strText, MessageText(1035, {m_dir.Path("set.01S")}));
    EXPECT_TRUE(m_ui.m_listMessages[0].bBeep);
    EXPECT_EQ(result.listMessages, MessagesShown());
    EXPECT_EQ(m_store.m_bLoaded, 0);
    EXPECT_EQ(ReadBytes(m_dir.Path("set.VSIA")), "SIA_BZ...");
}

TEST_F(ReaderTest, DamagedPackedFileEndsTheLoadWithTheUnpackersMessageOnly) {
    // The tender that was open before is gone.
    m_dir.Write("old.01S",
                Lines({HeaderRecord(), PositionRecord("211 100.100", "T"), EndRecord(-1)}));
    ASSERT_TRUE(Load(m_dir.Path("old.01S")));
    m_store.m_bLoaded = 0;
    m_dir.Write("p.VSIA", "SIA_BZ...");
    m_store.m_strFilePath = m_dir.Path("p.VSIA");
    const CSiaLoadResult result = LoadTender(m_store, m_ui);
    EXPECT_FALSE(result.bLoaded);
    // One message is all the user gets. After the unpacker has failed, no second one about a
    // missing tender may follow.
    ASSERT_EQ(result.listMessages.size(), 1u);
    EXPECT_EQ(result.listMessages, MessagesShown());
    EXPECT_EQ(m_store.m_bLoaded, 0);
    // The failed load has already let go of the tender opened before, so the store is empty and
    // does not show old positions under the new path.
    EXPECT_TRUE(m_store.m_listPositionKeys.empty());
    EXPECT_TRUE(m_store.m_mapPositions.empty());
}

TEST_F(ReaderTest, HierarchyModeAddsPositionsInKeyOrder) {
    m_dir.Write("s.01S", Lines({HeaderRecord(), PositionRecord("211 100.100", "A"),
                                TextRecord("211 100.100", 1, "Block"),
                                PositionRecord("211 300.100", "C"), EndRecord(-1)}));
    ASSERT_TRUE(Load(m_dir.Path("s.01S")));
    // The hierarchy records are parsed straight from memory into the store that the load has
    // filled. They bring two new positions and, for one already known, a block, a main text, a
    // unit and a quantity.
    std::istringstream hierarchy(Lines(
        {PositionRecord("211 200.100", "B"), PositionRecord("211 400.100", "D"),
         TextRecord("211 100.100", 1, "nicht angehängt"), TextRecord("211 100.100", 0, "Volltext"),
         Record({{1, "G"}, {2, "211"}, {8, "100"}, {11, "100"}, {42, "5"}, {59, "m2"}}),
         QuantityRecord("211 100.100", 'A', 1000, 100), EndRecord(-1)}));
    CSiaReader reader(m_store, m_ui);
    // The return value is the continuation from the end record, -1 for the last file.
    EXPECT_EQ(reader.ParseSiaStream(hierarchy, 1, true), -1);
    // In this mode new keys are sorted in: 211 200.100 goes between 100.100 and 300.100 instead of
    // to the end, as it would in a normal load.
    EXPECT_EQ(m_store.m_listPositionKeys, (std::vector<std::string>{"211 100.100", "211 200.100",
                                                                    "211 300.100", "211 400.100"}));
    const CSiaPosition& position = Position("211 100.100");
    // Block 1 already had text and keeps it, without the new line. The main text was empty, so it
    // is filled.
    EXPECT_EQ(position.m_listTextBlocks[0]->m_strText, "Block");
    EXPECT_EQ(position.m_strText, "Volltext");
    EXPECT_EQ(position.m_strUnit, ""); // line types above 3 are skipped
    EXPECT_TRUE(position.m_listQuantities.empty());
}

// A file names its catalogue kind in the language it was made in. Loaded
// under each interface language, the same file gives the same chapter labels
// on its lines, in its chapter titles and in its totals.
struct CKindCase {
    // Also serves as the name of the test case, so it must be unique in the list and hold only
    // letters and digits.
    const char* pszKind;
    const char* pszLabel; // of catalogue number 21100
};

// Takes the fixture with its folder and interaction from ReaderTest and adds the kind as
// parameter. SetUp runs here too, so each kind starts in German.
class CatalogueKindTest : public ReaderTest, public testing::WithParamInterface<CKindCase> {};

TEST_P(CatalogueKindTest, SameChapterLabelsInEveryLanguage) {
    const std::string strLabel = GetParam().pszLabel;
    const std::string strPath = m_dir.Write(
        "s.01S",
        Lines({HeaderRecord(), Record({{1, "B"}, {2, "001"}, {36, GetParam().pszKind}, {42, "0"}}),
               Record({{1, "B"}, {42, "1"}, {82, "21100"}, {93, "Baumeisterarbeiten"}}),
               PositionRecord("211 100.100", "Aushub"),
               QuantityRecord("211 100.100", 'A', 2500, 4000, "21100"), EndRecord(-1)}));
    for (ELanguage eLanguage : {ELanguage::German, ELanguage::French, ELanguage::Italian}) {
        SCOPED_TRACE("language " + std::to_string(static_cast<int>(eLanguage)));
        CResourceTable::SetLanguage(eLanguage);
        // A fresh store for each language, so that no label made under the previous one can pass
        // for a new one.
        CSiaStore store;
        store.m_strFilePath = strPath;
        ASSERT_TRUE(CSiaReader(store, m_ui).ReadSiaFile().bLoaded);
        const CSiaPosition* pPosition = store.FindPosition("211 100.100");
        ASSERT_NE(pPosition, nullptr);
        ASSERT_EQ(pPosition->m_listQuantities.size(), 1u);
        EXPECT_EQ(pPosition->m_listQuantities[0]->m_strChapter, strLabel);
        // The whole map is compared: one title, under the same label as the quantity line. A
        // second entry under another spelling would fail here.
        EXPECT_EQ(store.m_catalogues.m_mapChapterTitles,
                  (CSiaCatalogues::CStringMap{{strLabel, "Baumeisterarbeiten"}}));
        // The totals look up the designation by the line's chapter. If line and title were
        // labelled differently, the row would lack its title.
        const std::vector<CTotalsEntry> listRows = CTotals::FillTotals(store);
        ASSERT_EQ(listRows.size(), 1u);
        EXPECT_EQ(listRows[0].m_strKey, strLabel);
        EXPECT_EQ(listRows[0].m_strDesignation, "Baumeisterarbeiten");
    }
    // An ASSERT that fails above leaves the test before this line; the SetUp of the next test in
    // this fixture then restores German.
    CResourceTable::SetLanguage(ELanguage::German);
}

// Six kinds put a point into the number, "21100" becoming "211.00". The other three known ones
// leave it bare, and so does "XYZ", which stands for a kind the reader does not know.
INSTANTIATE_TEST_SUITE_P(Kinds, CatalogueKindTest,
                         testing::Values(CKindCase{"BKP", "211.00"}, CKindCase{"CFC", "211.00"},
                                         CKindCase{"CCC", "211.00"}, CKindCase{"SKP", "211.00"},
                                         CKindCase{"CFH", "211.00"}, CKindCase{"CCO", "211.00"},
                                         CKindCase{"NPK", "21100"}, CKindCase{"CAT", "21100"},
                                         CKindCase{"CPN", "21100"}, CKindCase{"XYZ", "21100"}),
                         [](const testing::TestParamInfo<CKindCase>& info) {
                             return std::string(info.param.pszKind);
                         });

} // namespace
} // namespace tessaro

namespace tessaro {
namespace {

namespace fs = std::filesystem;

// A file that cannot be a tender ends the load with a message that says
// what is wrong with it and names it; none of them blocks the load.
TEST_F(ReaderTest, BadFilesFailWithAMessageThatNamesThem) {
#ifdef _WIN32
    GTEST_SKIP() << "pipes (mkfifo) and unreadable POSIX modes are Linux facilities";
#else
    const std::string strHeader = HeaderRecord() + "\r\n";
    const std::string strPosition = PositionRecord("211 100.100", "Aushub") + "\r\n";
    struct CCase {
        const char* pszName;
        // Makes the file, folder or pipe at the given path. It returns void because ASSERT_EQ,
        // used in one of the makers, returns without a value when it fails.
        std::function<void(const std::string& strPath)> fnMake;
        // The number of the expected message; 0 means that the case cannot be tested on this run
        // and is passed over.
        int nId;
    };
    const CCase arrCases[] = {
        {"d.01S", [](const std::string& strPath) { fs::create_directory(strPath); }, 1120},
        {"p.01S", [](const std::string& strPath) { ASSERT_EQ(::mkfifo(strPath.c_str(), 0600), 0); },
         1120},
        {"e.01S", [](const std::string& strPath) { std::ofstream(strPath).close(); }, 1122},
        {"n.01S",
         [&](const std::string& strPath) { std::ofstream(strPath) << strHeader << strPosition; },
         1123},
        {"t.01S",
         [&](const std::string& strPath) {
             // Thirty characters without a line end: the last line is broken off, which is told
             // apart from whole lines that merely lack an end record.
             std::ofstream(strPath) << strHeader << strPosition.substr(0, 30);
         },
         1127},
        {"u.01S",
         [&](const std::string& strPath) {
             // The content is a complete tender, so the missing right to read is the one thing
             // that can fail. The temporary stream is closed at the end of this statement, before
             // the rights are taken away.
             std::ofstream(strPath) << strHeader << strPosition << EndRecord(-1) << "\r\n";
             fs::permissions(strPath, fs::perms::none);
         },
         ::geteuid() == 0 ? 0 : 1121},
    };
    for (const CCase& test : arrCases) {
        SCOPED_TRACE(test.pszName);
        if (test.nId == 0)
            continue; // an administrator reads any file
        const std::string strPath = m_dir.Path(test.pszName);
        test.fnMake(strPath);
        m_ui.m_listMessages.clear();
        m_store.m_strFilePath = strPath;
        // Goes through LoadTender, as the program's own way in, so that the steps before the
        // reader have to cope with these files too.
        const CSiaLoadResult result = LoadTender(m_store, m_ui);
        EXPECT_FALSE(result.bLoaded);
        ASSERT_EQ(m_ui.m_listMessages.size(), 1u);
        EXPECT_EQ(m_ui.m_listMessages[0].strText, MessageText(test.nId, {strPath}));
        EXPECT_TRUE(m_ui.m_listMessages[0].bBeep);
        EXPECT_EQ(result.listMessages, MessagesShown());
    }
#endif
}

// Pipes named like the hierarchy file or a packed file are passed by
// without waiting for a writer.
TEST_F(ReaderTest, PipesBesideATenderAreNotWaitedFor) {
#ifdef _WIN32
    GTEST_SKIP() << "pipes (mkfifo) are a Linux facility";
#else
    m_dir.Write("s.01S",
                Lines({HeaderRecord(), PositionRecord("211 100.100", "A"), EndRecord(-1)}));
    // Opening a pipe for reading blocks until someone opens it for writing. Nobody does here, so a
    // load that opened it would hang the test instead of failing it.
    ASSERT_EQ(::mkfifo(m_dir.Path("s.01E").c_str(), 0600), 0);
    m_store.m_strFilePath = m_dir.Path("s.01S");
    EXPECT_TRUE(LoadTender(m_store, m_ui).bLoaded);
    EXPECT_EQ(m_store.m_bHierarchyLoaded, 0);

    // There is no q.01S beside it, so the load is not stopped by the check for an existing tender.
    ASSERT_EQ(::mkfifo(m_dir.Path("q.VSIA").c_str(), 0600), 0);
    m_store.m_strFilePath = m_dir.Path("q.VSIA");
    EXPECT_FALSE(LoadTender(m_store, m_ui).bLoaded);
#endif
}

// Of a line longer than any record only its start is kept, and the lines
// after it keep their true offsets in the file.
TEST_F(ReaderTest, EndlessLinesAreCutAndLaterOffsetsStayTrue) {
    const std::string strKey = "211 100.100";
    for (const size_t nLong : {size_t{70'000}, size_t{1'000'000}}) {
        SCOPED_TRACE(nLong);
        std::string strLong = TextRecord(strKey, 0, "Erste Zeile");
        // Padding to 167 characters puts the first x at column 168, behind the text of the record.
        // If the cut or the columns shifted, x's would show up in the position's text.
        strLong.resize(167, ' ');
        strLong += std::string(nLong, 'x');
        const std::string strPath =
            m_dir.Write("l.01S", Lines({HeaderRecord(), PositionRecord(strKey, "Aushub"), strLong,
                                        std::string(nLong, 'G'),
                                        QuantityRecord(strKey, 'A', 2500, 4550), EndRecord(-1)}));
        ASSERT_TRUE(Load(strPath));
        const CSiaPosition& position = Position(strKey);
        EXPECT_EQ(position.m_strText, "Erste Zeile");
        ASSERT_EQ(position.m_listQuantities.size(), 1u);
        // The price lies behind both long lines, so its offset is above 140000 even in the shorter
        // case. It is right only if the bytes that were read but not kept are counted as well.
        EXPECT_EQ(PriceInFile(strPath, position.m_listQuantities[0]->m_nPriceOffset), 45.50);
    }
}

} // namespace
} // namespace tessaro
