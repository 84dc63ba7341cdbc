#include "ctestsupport.h"
#include "packing/cbzip2stream.h"
#include "packing/chierarchyreader.h"
#include "packing/ctenderloader.h"
#include "platform/cplatformfolder.h"
#include "res/cresourcetable.h"
#include "sia451/csiareader.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <sstream>
#include <unistd.h>

namespace tessaro {
namespace {

using namespace test;

std::string Bzip2(const std::string& strBytes) {
    std::istringstream in(strBytes);
    std::ostringstream out;
    EXPECT_TRUE(CompressStream(in, out));
    return out.str();
}

class HierarchyReaderTest : public testing::Test {
protected:
    void SetUp() override {
        CResourceTable::SetLanguage(ELanguage::German);
        // The private temporary folder goes below a folder of this test.
        m_env.Set("TMPDIR", m_tmp.Path(""));

        m_strTender = m_dir.Write(
            "t.01S",
            Lines({HeaderRecord("Tender"),
                   Record({{1, "G"}, {2, "111"}, {6, "98"}, {42, "1"}, {93, "Kapitel"}}),
                   PositionRecord("111 100.000", "Eins"), TextRecord("111 100.000", 0, "Text eins"),
                   TextRecord("111 100.000", 1, "Block eins"),
                   QuantityRecord("111 100.000", 'A', 1000, 100, "11100"),
                   PositionRecord("111 300.000", "Drei"), EndRecord(-1)}));
    }
    std::string HierarchyText(char chKind = 'A') {
        return Lines(
            {HeaderRecord("Hierarchie", chKind),
             Record({{1, "B"}, {2, "001"}, {36, "BKP"}, {42, "0"}}),
             Record({{1, "B"}, {42, "1"}, {82, "11100"}, {93, "Kapiteltitel"}}),
             Record({{1, "B"}, {42, "2"}, {18, "10"}, {93, "Haus"}}),
             Record({{1, "G"}, {2, "111"}, {6, "12"}, {42, "1"}, {93, "Anderer Text"}}),
             PositionRecord("111 200.000", "Zwei"), TextRecord("111 200.000", 0, "Neue Position"),
             QuantityRecord("111 200.000", 'A', 1000, 100),
             Record({{1, "G"}, {2, "111"}, {8, "200"}, {42, "5"}, {59, "m2"}}),
             TextRecord("111 100.000", 0, "Text eins"), TextRecord("111 100.000", 1, "verworfen"),
             TextRecord("111 100.000", 2, "neuer Block"),
             TextRecord("111 100.000", 2, "nur eine Zeile"), EndRecord(-1)});
    }

    bool Load(const std::string& strPath) {
        m_store.m_strFilePath = strPath;
        return LoadTender(m_store, m_ui).bLoaded;
    }

    CTempDir m_dir;
    CTempDir m_tmp;
    CScopedEnvironment m_env;
    std::string m_strTender;
    CSiaStore m_store;
    CScriptedInteraction m_ui;
};

TEST_F(HierarchyReaderTest, MergedAfterEveryLoad) {
    m_dir.Write("t.01E", Bzip2(HierarchyText()));
    ASSERT_TRUE(Load(m_strTender));
    EXPECT_TRUE(m_ui.m_listMessages.empty());
    EXPECT_EQ(m_store.m_bHierarchyLoaded, 1);
    EXPECT_EQ(m_store.m_bChapterTitlesRead, 1);
    EXPECT_FALSE(m_store.m_strHierarchyTemp.empty());

    // The new position sits between its neighbours, without units or lines.
    EXPECT_EQ(m_store.m_listPositionKeys,
              (std::vector<std::string>{"111 100.000", "111 200.000", "111 300.000"}));
    const CSiaPosition* pNew = m_store.FindPosition("111 200.000");
    ASSERT_NE(pNew, nullptr);
    EXPECT_TRUE(pNew->m_listQuantities.empty());
    EXPECT_EQ(pNew->m_strUnit, "");
    EXPECT_EQ(pNew->m_strJoinedText, "Neue Position");

    // A text in both files appears twice; a block with text keeps it, a new
    // block takes only its first line.
    const CSiaPosition* pOld = m_store.FindPosition("111 100.000");
    EXPECT_EQ(pOld->m_strText, "Text eins\nText eins");
    ASSERT_EQ(pOld->m_listTextBlocks.size(), 2u);
    EXPECT_EQ(pOld->m_listTextBlocks[0]->m_strText, "Block eins");
    EXPECT_EQ(pOld->m_listTextBlocks[1]->m_strText, "neuer Block");

    const CSiaCatalogues& catalogues = m_store.m_catalogues;
    EXPECT_EQ(catalogues.m_mapChapterYears.at("111"), "2012");
    EXPECT_EQ(catalogues.m_mapChapterTexts.at("111"), "Anderer Text");
    EXPECT_EQ(catalogues.m_mapChapterTitles.at("111"),
              "Kapitel"); // from the tender's chapter header
    EXPECT_EQ(catalogues.m_mapChapterTitles.at("111.00"), "Kapiteltitel");
    EXPECT_NE(catalogues.m_nColOgl, -1); // only the hierarchy file has OGL titles
    // The tender's lines keep the labels they were read with.
    EXPECT_EQ(pOld->m_listQuantities[0]->m_strChapter, "111");
    // Its header record is read like any other: the header fields and the
    // designation take the hierarchy file's values.
    EXPECT_EQ(m_store.m_strProjectName, "Hierarchie");
    EXPECT_EQ(m_store.m_strProjectTitle, "Hierarchie");
}

TEST_F(HierarchyReaderTest, FoundInAnyLetterCase) {
    m_dir.Write("t.01e", Bzip2(HierarchyText()));
    ASSERT_TRUE(Load(m_strTender));
    EXPECT_EQ(m_store.m_bHierarchyLoaded, 1);
    EXPECT_NE(m_store.FindPosition("111 200.000"), nullptr);
}

TEST_F(HierarchyReaderTest, WithoutHierarchyFileNothingHappens) {
    m_store.m_strHierarchyTemp = "/earlier/TMP.01E";
    ASSERT_TRUE(Load(m_strTender));
    EXPECT_TRUE(m_ui.m_listMessages.empty());
    EXPECT_EQ(m_store.m_bHierarchyLoaded, 0);
    // The copy of the tender loaded before is forgotten with it.
    EXPECT_EQ(m_store.m_strHierarchyTemp, "");
    EXPECT_EQ(m_store.m_listPositionKeys.size(), 2u);
}

TEST_F(HierarchyReaderTest, DamagedFileIsNotMergedHalfWay) {
    const std::string strGood = Bzip2(HierarchyText());
    for (const std::string& strBad :
         {strGood.substr(0, strGood.size() / 2), std::string("BZh9 garbage"),
          std::string("plain text, not compressed")}) {
        m_dir.Write("t.01E", strBad);
        m_ui.m_listMessages.clear();
        m_store = CSiaStore();
        ASSERT_TRUE(Load(m_strTender));
        EXPECT_EQ(m_store.m_bHierarchyLoaded, 0);
        EXPECT_EQ(m_store.m_listPositionKeys.size(), 2u);
        ASSERT_EQ(m_ui.m_listMessages.size(), 1u);
        EXPECT_EQ(m_ui.m_listMessages[0].strText,
                  FormatResource(CResourceTable::Text(1105), {m_dir.Path("t.01E")}));
    }
}

TEST_F(HierarchyReaderTest, WrongFileKindKeepsWhatWasMerged) {
    // The wrong header comes after the first position of the hierarchy file.
    const std::string strText =
        Lines({HeaderRecord("H"), PositionRecord("111 200.000", "Zwei"), HeaderRecord("H", 'X'),
               PositionRecord("111 250.000", "nie"), EndRecord(-1)});
    m_dir.Write("t.01E", Bzip2(strText));
    ASSERT_TRUE(Load(m_strTender));
    ASSERT_EQ(m_ui.m_listMessages.size(), 1u);
    EXPECT_EQ(m_ui.m_listMessages[0].strText, CResourceTable::Text(1003));
    EXPECT_EQ(m_store.m_listPositionKeys,
              (std::vector<std::string>{"111 100.000", "111 200.000", "111 300.000"}));
}

TEST_F(HierarchyReaderTest, MenuCommandAsksThenJoins) {
    ASSERT_TRUE(Load(m_strTender));
    // Cancel: nothing changes.
    EXPECT_FALSE(CHierarchyReader(m_store, m_ui, false).ReadHierarchyFile(""));
    ASSERT_EQ(m_ui.m_listRequests.size(), 1u);
    EXPECT_EQ(m_ui.m_listRequests[0].strFilter, "SIA-451-Dateien (*.01E)\t*.01E\t\t");
    EXPECT_EQ(m_ui.m_listRequests[0].strDefaultExtension, "01E");

    m_dir.Write("anders.01E", Bzip2(HierarchyText()));
    m_ui.m_listAnswers.push_back(m_dir.Path("anders.01E"));
    EXPECT_TRUE(CHierarchyReader(m_store, m_ui, false).ReadHierarchyFile(""));
    EXPECT_EQ(m_store.m_bHierarchyLoaded, 1);
    EXPECT_EQ(m_store.FindPosition("111 200.000")->m_strJoinedText, "Neue Position");
}

TEST_F(HierarchyReaderTest, KeepsAnUncompressedCopyWhenAsked) {
    const std::string strText = HierarchyText();
    m_dir.Write("t.01E", Bzip2(strText));
    m_store.m_strFilePath = m_strTender;
    CLoadOptions options;
    options.bKeepUncompressedHierarchy = true;
    ASSERT_TRUE(LoadTender(m_store, m_ui, options).bLoaded);
    std::ifstream copy(m_dir.Path("t.01EE"), std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(copy), std::istreambuf_iterator<char>()),
              strText);
}

} // namespace
} // namespace tessaro

namespace tessaro {
namespace {

// Two tenders open at once (two windows, or a window and a command-line run)
// each keep the hierarchy of their own: loading one never changes the
// other's, and a tender's copy goes when another tender takes its place.
TEST_F(HierarchyReaderTest, EachLoadKeepsItsOwnHierarchyCopy) {
    const std::string strFirst = HierarchyText();
    m_dir.Write("t.01E", Bzip2(strFirst));
    const std::string strOther = Lines({HeaderRecord("Anderes Projekt"), EndRecord(-1)});
    const std::string strOtherTender =
        m_dir.Write("o.01S", Lines({HeaderRecord("Andere"), EndRecord(-1)}));
    m_dir.Write("o.01E", Bzip2(strOther));

    ASSERT_TRUE(Load(m_strTender));
    const std::string strCopy = m_store.m_strHierarchyTemp;
    ASSERT_TRUE(ReadBytes(strCopy) == strFirst);

    CSiaStore other;
    other.m_strFilePath = strOtherTender;
    ASSERT_TRUE(LoadTender(other, m_ui).bLoaded);
    EXPECT_NE(other.m_strHierarchyTemp, strCopy);
    EXPECT_TRUE(ReadBytes(other.m_strHierarchyTemp) == strOther);
    EXPECT_TRUE(ReadBytes(m_store.m_strHierarchyTemp) == strFirst);

    // The first window opens the other tender: its old copy is removed.
    ASSERT_TRUE(Load(strOtherTender));
    EXPECT_FALSE(std::filesystem::exists(strCopy));
    EXPECT_TRUE(ReadBytes(m_store.m_strHierarchyTemp) == strOther);
    EXPECT_TRUE(ReadBytes(other.m_strHierarchyTemp) == strOther);
}

} // namespace
} // namespace tessaro

namespace tessaro {
namespace {

// A hierarchy file that cannot be merged because the private folder cannot
// be used is reported; the tender loads without it.
TEST_F(HierarchyReaderTest, AnUnusablePrivateFolderIsReported) {
    m_dir.Write("t.01E", Bzip2(HierarchyText()));
    // A file where the private folder should be.
    const std::string strPrivate = m_tmp.Path(PrivateFolderName());
    std::ofstream(strPrivate) << "not a folder";
    ASSERT_TRUE(Load(m_strTender));
    EXPECT_EQ(m_store.m_bHierarchyLoaded, 0);
    ASSERT_EQ(m_ui.m_listMessages.size(), 1u);
    EXPECT_EQ(m_ui.m_listMessages[0].strText,
              FormatResource(CResourceTable::Text(1039), {strPrivate}));
}

} // namespace
} // namespace tessaro
