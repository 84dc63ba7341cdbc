// The bundled example tender is what the run command opens: it must load
// whole, with every feature it was written to show, and with its hierarchy
// file merged as the program merges it. The packed example must unpack and
// load the same way.

#include "ctestsupport.h"
#include "packing/ctenderloader.h"
#include "res/cresourcetable.h"
#include "sia451/cnumberformat.h"
#include "sia451/csiareader.h"
#include "totals/ctotals.h"

#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>
#include <set>

namespace tessaro {
namespace {

// Loads the bundled example tenders through the program's own loader and compares the filled store
// with known contents. The fixture reads Muster.01S into a fresh store for each of its tests, so
// no test sees what another left behind. The checks go from counts over the price bytes on disk to
// the merged hierarchy file, whose effect is also measured against a second store read by
// CSiaReader alone. The packed example does without the fixture, as it needs a copy that may be
// consumed. The expected values follow the example files, so editing an example means adjusting
// the numbers here.
const std::string kExamples = TESSARO_EXAMPLES;

// Loads as the program does: unpacking and the hierarchy file included.
bool LoadWithHooks(CSiaStore& store, CUserInteraction& ui, const std::string& strPath) {
    // LoadTender takes no path of its own; it reads the one in the store, so this has to be set
    // first.
    store.m_strFilePath = strPath;
    return LoadTender(store, ui).bLoaded;
}

class ExampleTest : public testing::Test {
protected:
    // A failed ASSERT in SetUp keeps the test body from running, so the tests may rely on a loaded
    // store.
    void SetUp() override {
        // The language is set by a static call and is not tied to the fixture, so it is set before
        // anything is loaded.
        CResourceTable::SetLanguage(ELanguage::German);
        ASSERT_TRUE(LoadWithHooks(m_store, m_ui, kExamples + "/Muster.01S"));
        // A load that succeeds but reports something to the user counts as a failure too.
        ASSERT_TRUE(m_ui.m_listMessages.empty());
    }

    // Index of the key in the display order; the size of it when missing.
    size_t IndexOf(const std::string& strKey) const {
        const auto& listKeys = m_store.m_listPositionKeys;
        return static_cast<size_t>(std::find(listKeys.begin(), listKeys.end(), strKey) -
                                   listKeys.begin());
    }

    CSiaStore m_store;
    test::CScriptedInteraction m_ui;
};

TEST_F(ExampleTest, LoadsBothFiles) {
    EXPECT_EQ(m_store.m_mapSetFiles.size(), 2u);
    // 14 positions in each file and one from the hierarchy file.
    EXPECT_EQ(m_store.m_listPositionKeys.size(), 29u);
    // The order list and the lookup map must agree: a key listed twice would make the list longer
    // than the map.
    EXPECT_EQ(m_store.m_mapPositions.size(), 29u);
    EXPECT_EQ(m_store.m_strProjectTitle, "ZFH Im Grütacker, 8610 Uster");
    std::set<int> setFiles;
    std::set<char> setKinds;
    std::set<std::string> setChapters;
    for (const auto& [strKey, pPosition] : m_store.m_mapPositions)
        for (const auto& pLine : pPosition->m_listQuantities) {
            // The sets drop repeats, so what remains is which files, kinds and chapters occur at
            // all, however many lines carry them.
            setFiles.insert(pLine->m_nFileNo);
            setKinds.insert(pLine->m_chKind);
            setChapters.insert(pLine->m_strChapter.Str());
        }
    EXPECT_EQ(setFiles, (std::set<int>{1, 2}));
    EXPECT_EQ(setKinds.size(), 10u);
    EXPECT_EQ(setChapters, (std::set<std::string>{"211.00", "214.00", "221.00"}));
}

TEST_F(ExampleTest, EveryPriceOffsetHoldsItsPrice) {
    for (const auto& [strKey, pPosition] : m_store.m_mapPositions)
        for (const auto& pLine : pPosition->m_listQuantities) {
            // The map holds each file's path without its extension, under the file number as text;
            // number 1 gives the ending ".01S", number 2 ".02S".
            std::ifstream file(m_store.m_mapSetFiles.at(std::to_string(pLine->m_nFileNo)) + ".0" +
                                   std::to_string(pLine->m_nFileNo) + "S",
                               std::ios::binary);
            // The stored offset points at the price field, not at the start of its record, so the
            // distance of the field within the record is taken off.
            file.seekg(pLine->m_nPriceOffset - kPriceFieldOffset);
            // Reaches from the start of the record to the end of the price field; bytes that a
            // short read does not fill stay blank.
            std::string strLine(kPriceFieldOffset + kPriceFieldWidth, ' ');
            file.read(strLine.data(), static_cast<std::streamsize>(strLine.size()));
            // The "G" shows that the step back landed on the start of a record; a wrong offset
            // would be noticed here before the price is compared.
            EXPECT_EQ(strLine.substr(0, 1), "G") << strKey;
            EXPECT_EQ(ParseFieldNumber(strLine.substr(kPriceFieldOffset)), pLine->m_nPriceCents)
                << strKey;
        }
}

TEST_F(ExampleTest, ShowsWhatItWasWrittenFor) {
    const CSiaPosition* pReserve = m_store.FindPosition("211 800.900");
    ASSERT_NE(pReserve, nullptr);
    EXPECT_EQ(pReserve->m_strMarker, "R");

    const CSiaPosition* pRule = m_store.FindPosition("211 241.200");
    ASSERT_NE(pRule, nullptr);
    // Looks for 51 and 3, so 54 dashes in a row, with a line break on each side: the rule must
    // fill a line of its own in the joined text.
    EXPECT_NE(pRule->m_strJoinedText.find("\n" + std::string(51, '-') + "---\n"),
              std::string::npos);

    const CSiaPosition* pTwoPrices = m_store.FindPosition("211 151.300");
    ASSERT_NE(pTwoPrices, nullptr);
    ASSERT_EQ(pTwoPrices->m_listQuantities.size(), 2u);
    EXPECT_NE(pTwoPrices->m_listQuantities[0]->m_nPriceCents,
              pTwoPrices->m_listQuantities[1]->m_nPriceCents);
    EXPECT_FALSE(pTwoPrices->m_listTextBlocks.empty());

    // at() throws when the key is absent, which the test framework reports as a failure of this
    // test.
    EXPECT_EQ(m_store.m_catalogues.m_mapSelectedVariants.at("V01"), "001");
    EXPECT_EQ(m_store.m_catalogues.m_strCatalogueLabel, ":BKP");
    EXPECT_EQ(m_store.m_catalogues.m_nHierarchyColumns, 7);
}

TEST_F(ExampleTest, MergesItsHierarchyFile) {
    EXPECT_EQ(m_store.m_bHierarchyLoaded, 1);

    // The new position stands between its neighbours, with its texts and
    // without unit or quantity lines.
    const size_t nNew = IndexOf("211 151.250");
    // Both neighbours are read below, so the index may be neither first nor last. A key that is
    // not found gives 29, and 30 < 29 fails here instead of reading past the list.
    ASSERT_GT(nNew, 0u);
    ASSERT_LT(nNew + 1, m_store.m_listPositionKeys.size());
    EXPECT_EQ(m_store.m_listPositionKeys[nNew - 1], "211 151.200");
    EXPECT_EQ(m_store.m_listPositionKeys[nNew + 1], "211 151.300");
    const CSiaPosition* pNew = m_store.FindPosition("211 151.250");
    ASSERT_NE(pNew, nullptr);
    EXPECT_EQ(pNew->m_strTitle, "Aushub zwischenlagern");
    EXPECT_EQ(pNew->m_strMarker, "");
    EXPECT_EQ(pNew->m_strUnit, "");
    EXPECT_TRUE(pNew->m_listQuantities.empty());
    // Three text lines are joined by two line breaks in m_strText.
    EXPECT_EQ(pNew->m_nTextLines, 3);
    EXPECT_EQ(pNew->m_strText, "Aushubmaterial für die Hin-\nterfüllung auf dem Grundstück\n"
                               "zwischenlagern und abdecken.");
    ASSERT_EQ(pNew->m_listTextBlocks.size(), 1u);
    EXPECT_EQ(pNew->m_listTextBlocks[0]->m_nNumber, 1);
    EXPECT_EQ(pNew->m_listTextBlocks[0]->m_strText, "Lagerfläche gemäss Plan 101.");

    // A text line for a known position follows the tender's text; its
    // repeated header leaves the title alone.
    const CSiaPosition* pAppended = m_store.FindPosition("211 151.200");
    ASSERT_NE(pAppended, nullptr);
    EXPECT_EQ(pAppended->m_strTitle, "Aushub Baugrube maschinell");
    // Three lines come from the tender and one from the hierarchy file.
    EXPECT_EQ(pAppended->m_nTextLines, 4);
    EXPECT_EQ(pAppended->m_strText, "Aushub maschinell, Boden-\nklasse 3 bis 4, inkl. Ab-\n"
                                    "transport und Deponiegebühren.\nSohle vom Geologen abnehmen.");
    EXPECT_NE(pAppended->m_strJoinedText.find("Sohle vom Geologen abnehmen."), std::string::npos);

    // A line for a numbered block that has text already is dropped.
    const CSiaPosition* pKeptBlock = m_store.FindPosition("211 151.300");
    ASSERT_NE(pKeptBlock, nullptr);
    // The dropped line must neither start a second block nor lengthen the first, hence the checks
    // of block count, text and line count.
    ASSERT_EQ(pKeptBlock->m_listTextBlocks.size(), 1u);
    EXPECT_EQ(pKeptBlock->m_listTextBlocks[0]->m_strText,
              "Haus West: erschwert wegen\nHanglage, eigener Preis.");
    EXPECT_EQ(pKeptBlock->m_listTextBlocks[0]->m_nLines, 2);

    // The chapter headers' catalogue years replace the tender's ("12" for 211).
    EXPECT_EQ(m_store.m_catalogues.m_mapChapterYears,
              (CSiaCatalogues::CStringMap{{"211", "2017"}, {"214", "1998"}, {"221", "2005"}}));
}

TEST_F(ExampleTest, HierarchyTitlesAreAddedButNeverReplaceTheTenders) {
    const CSiaCatalogues& catalogues = m_store.m_catalogues;
    const struct {
        const char* pszCatalogue;
        // A reference, so the table looks into the store's own maps and copies none of them.
        const CSiaCatalogues::CStringMap& mapTitles;
        const char* pszKey;
        const char* pszTitle;
    } arrCases[] = {
        // only in the hierarchy file
        {"EKG", catalogues.m_mapEkgTitles, "C03", "Stützen, Unterzüge"},
        {"ET", catalogues.m_mapEtTitles, "ET3", "Etappe 3: Umgebung"},
        {"OGL/PSL", catalogues.m_mapOglPslTitles, "30_30.1", "Zufahrt und Vorplatz"},
        {"OGL/PSL", catalogues.m_mapOglPslTitles, "30_30.2", "Gartenanlage"},
        // in both files with other texts: the tender's stays
        {"ET", catalogues.m_mapEtTitles, "ET1", "Etappe 1: Rohbau"},
        {"chapter", catalogues.m_mapChapterTitles, "211.00", "Baumeisterarbeiten"},
        // only in the tender
        {"OGL/PSL", catalogues.m_mapOglPslTitles, "30_", "Gemeinsame Bauteile, Umgebung"},
    };
    for (const auto& c : arrCases) {
        SCOPED_TRACE(std::string(c.pszCatalogue) + " " + c.pszKey);
        auto it = c.mapTitles.find(c.pszKey);
        // Ends the test at the first title not found, since the iterator is read on the next line.
        ASSERT_NE(it, c.mapTitles.end());
        EXPECT_EQ(it->second, c.pszTitle);
    }
    // The sizes catch titles that the table above does not name, such as one added under a wrong
    // key.
    EXPECT_EQ(catalogues.m_mapEkgTitles.size(), 5u);
    EXPECT_EQ(catalogues.m_mapEtTitles.size(), 3u);
    EXPECT_EQ(catalogues.m_mapOglPslTitles.size(), 9u);
    EXPECT_EQ(catalogues.m_mapChapterTitles.size(), 3u);
}

// Against the tender read alone, the hierarchy file adds the one position
// and nothing that is priced.
TEST_F(ExampleTest, HierarchyFileAddsNoQuantities) {
    CSiaStore alone;
    test::CScriptedInteraction ui;
    alone.m_strFilePath = kExamples + "/Muster.01S";
    // Calls the reader directly and not LoadTender, which is what leaves the hierarchy file out.
    ASSERT_TRUE(CSiaReader(alone, ui).ReadSiaFile().bLoaded);
    EXPECT_EQ(alone.m_bHierarchyLoaded, 0);
    // The tender's own year for 211; after the merge the same entry reads 2017.
    EXPECT_EQ(alone.m_catalogues.m_mapChapterYears.at("211"), "2012");

    std::vector<std::string> listMerged = m_store.m_listPositionKeys;
    // Guards the erase below: for a key that is not found, IndexOf gives the end of the list, and
    // erasing there is undefined.
    ASSERT_LT(IndexOf("211 151.250"), listMerged.size());
    listMerged.erase(listMerged.begin() + static_cast<std::ptrdiff_t>(IndexOf("211 151.250")));
    // Compares the order as well as the keys: without the one new key, the merged list must be the
    // tender's list unchanged.
    EXPECT_EQ(listMerged, alone.m_listPositionKeys);
    for (const std::string& strKey : alone.m_listPositionKeys)
        EXPECT_EQ(m_store.FindPosition(strKey)->m_listQuantities.size(),
                  alone.FindPosition(strKey)->m_listQuantities.size())
            << strKey;

    // Key and amount are copied into pairs, which can be compared as whole lists.
    std::vector<std::pair<std::string, long long>> listMergedTotals, listAloneTotals;
    for (const CTotalsEntry& entry : CTotals::FillTotals(m_store))
        listMergedTotals.emplace_back(entry.m_strKey, entry.m_nAmountCents);
    for (const CTotalsEntry& entry : CTotals::FillTotals(alone))
        listAloneTotals.emplace_back(entry.m_strKey, entry.m_nAmountCents);
    EXPECT_EQ(listMergedTotals, listAloneTotals);
    // Three totals, one for each chapter seen above, rule out that the lists agree only because
    // both are empty.
    ASSERT_EQ(listMergedTotals.size(), 3u);
}

// The packed example unpacks next to itself (which deletes it), so a copy is
// opened.
TEST(PackedExample, UnpacksAndLoadsWithItsHierarchyFile) {
    CResourceTable::SetLanguage(ELanguage::German);
    test::CTempDir dir;
    const std::string strPacked = dir.Path("Garage.VSIA");
    std::filesystem::copy_file(kExamples + "/packed/Garage.VSIA", strPacked);

    CSiaStore store;
    test::CScriptedInteraction ui;
    ASSERT_TRUE(LoadWithHooks(store, ui, strPacked));
    EXPECT_TRUE(ui.m_listMessages.empty());
    EXPECT_FALSE(std::filesystem::exists(strPacked));
    EXPECT_TRUE(std::filesystem::is_regular_file(dir.Path("Garage.01S")));
    EXPECT_TRUE(std::filesystem::is_regular_file(dir.Path("Garage.01E")));

    EXPECT_EQ(store.m_strProjectId, "24058");
    EXPECT_EQ(store.m_strProjectName, "Doppelgarage Rebhaldenweg 9");
    // One entry only: the hierarchy file Garage.01E is merged but does not count as a file of the
    // tender.
    EXPECT_EQ(store.m_mapSetFiles, (std::map<std::string, std::string>{{"1", dir.Path("Garage")}}));
    // Pairs each key with its number of quantity lines, in display order. The heading 212 100.000
    // has none.
    std::vector<std::pair<std::string, size_t>> listPositions;
    for (const std::string& strKey : store.m_listPositionKeys)
        listPositions.emplace_back(strKey, store.FindPosition(strKey)->m_listQuantities.size());
    EXPECT_EQ(listPositions, (std::vector<std::pair<std::string, size_t>>{{"212 100.000", 0},
                                                                          {"212 111.100", 1},
                                                                          {"212 121.100", 1},
                                                                          {"212 131.100", 1},
                                                                          {"212 141.100", 1},
                                                                          {"212 151.100", 1}}));

    // The titles come from the hierarchy file, the chapter title from the tender.
    EXPECT_EQ(store.m_bHierarchyLoaded, 1);
    const CSiaCatalogues& catalogues = store.m_catalogues;
    EXPECT_EQ(
        catalogues.m_mapChapterTitles,
        (CSiaCatalogues::CStringMap{{"212.00", "Montagebau in Beton\nVorfabrizierte Elemente"}}));
    EXPECT_EQ(catalogues.m_mapOglPslTitles, (CSiaCatalogues::CStringMap{{"10_", "Garage"}}));
    EXPECT_EQ(catalogues.m_mapEkgTitles,
              (CSiaCatalogues::CStringMap{
                  {"C01", "Fundament"}, {"C02", "Tragkonstruktion"}, {"E01", "Tore"}}));
    EXPECT_EQ(catalogues.m_mapEtTitles, (CSiaCatalogues::CStringMap{{"ET1", "Etappe 1: Garage"}}));
    // chapter, OGL, EKG and ET
    EXPECT_EQ(catalogues.m_nHierarchyColumns, 4);

    const std::vector<CTotalsEntry> listTotals = CTotals::FillTotals(store);
    // The first element is read below, so the size must stop the test when it is wrong.
    ASSERT_EQ(listTotals.size(), 1u);
    EXPECT_EQ(listTotals[0].m_strKey, "212.00");
    // The amount is held as 3566200 cents; the text groups thousands with an apostrophe.
    EXPECT_EQ(CTotals::AmountText(listTotals[0].m_nAmountCents), "35'662.00");
}

} // namespace
} // namespace tessaro
