// The synthetic tenders of the benchmarks (bench/ctendergenerator.h): they
// load whole with the counts the generator reports, the records keep the
// column format, and a seed always gives the same bytes.

#include "ctendergenerator.h"
#include "ctestsupport.h"
#include "packing/ctenderloader.h"
#include "res/cresourcetable.h"
#include "sia451/csiareader.h"
#include "totals/ctotals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <stdexcept>

namespace tessaro {
namespace {

using namespace test;
using bench::CGeneratedTender;
using bench::CTenderOptions;

// Cuts the text at each CR LF pair and drops the pair. The last line counts with or without its
// own end, so "a\r\nb" and "a\r\nb\r\n" both give two lines, and an empty text gives none. A lone
// CR or LF stays inside its line, which the format test below relies on to find strays.
std::vector<std::string> SplitLines(const std::string& strBytes) {
    std::vector<std::string> listLines;
    size_t nStart = 0;
    while (nStart < strBytes.size()) {
        size_t nEnd = strBytes.find("\r\n", nStart);
        if (nEnd == std::string::npos)
            nEnd = strBytes.size();
        listLines.push_back(strBytes.substr(nStart, nEnd - nStart));
        // For a last line without CR LF, nEnd is the size of the text, so nStart goes two past the
        // end and the loop stops.
        nStart = nEnd + 2;
    }
    return listLines;
}

// Members are destroyed from the bottom up, so m_env goes while the folder that TMPDIR points to
// is still there. Keep m_dir above it.
class GeneratorTest : public testing::Test {
protected:
    void SetUp() override {
        CResourceTable::SetLanguage(ELanguage::German);
        // The hierarchy file is decompressed into the test's folder.
        std::filesystem::create_directory(m_dir.Path("tmp"));
        m_env.Set("TMPDIR", m_dir.Path("tmp"));
    }

    // Writes the tender and loads it as the program does.
    bool Load(const CGeneratedTender& tender, const std::string& strName) {
        std::string strError;
        // A failed write is reported here but does not end the function. The load is still tried,
        // and the caller's ASSERT_TRUE on the result stops the test.
        EXPECT_TRUE(bench::WriteTender(tender, m_dir.Path(strName), strError)) << strError;
        // WriteTender gets the bare name, the store the name of the first file, "Gen.01S" for
        // "Gen". The other files are not named to the loader; the set test expects all three in
        // m_mapSetFiles all the same.
        m_store.m_strFilePath = m_dir.Path(strName + ".01S");
        return LoadTender(m_store, m_ui).bLoaded;
    }

    // Sums the lines over all loaded positions, to be held against the count that the generator
    // reports on its own.
    size_t QuantityLines() const {
        size_t n = 0;
        for (const auto& [strKey, pPosition] : m_store.m_mapPositions)
            n += pPosition->m_listQuantities.size();
        return n;
    }

    CTempDir m_dir;
    CScriptedInteraction m_ui;
    CSiaStore m_store;
    CScopedEnvironment m_env;
};

TEST_F(GeneratorTest, ASetWithHierarchyLoadsWithTheCountsItReports) {
    CTenderOptions options;
    options.nPositions = 2000;
    options.nFiles = 3;
    options.bHierarchy = true;
    options.bPrices = true;
    options.nSeed = 7;
    const CGeneratedTender tender = bench::GenerateTender(options);
    ASSERT_EQ(tender.listFiles.size(), 3u);
    EXPECT_EQ(tender.counts.nPositions, 2000);
    EXPECT_GT(tender.counts.nHierarchyPositions, 0);
    EXPECT_FALSE(tender.strHierarchy.empty());

    ASSERT_TRUE(Load(tender, "Gen"));
    EXPECT_TRUE(m_ui.m_listMessages.empty());
    EXPECT_EQ(m_store.m_mapSetFiles.size(), 3u);
    EXPECT_EQ(m_store.m_bHierarchyLoaded, 1);
    // The generator counts the positions of the hierarchy file apart from the 2000 asked for,
    // while the store holds both kinds in one list, so the two counts are added.
    EXPECT_EQ(static_cast<long>(m_store.m_listPositionKeys.size()),
              tender.counts.nPositions + tender.counts.nHierarchyPositions);
    EXPECT_EQ(static_cast<long>(QuantityLines()), tender.counts.nQuantityLines);
    EXPECT_EQ(static_cast<int>(m_store.m_catalogues.m_mapChapterTitles.size()),
              tender.counts.nChapters);
    // Titles of every hierarchy level, those of the hierarchy file included.
    EXPECT_EQ(m_store.m_catalogues.m_strCatalogueLabel, ":BKP");
    EXPECT_EQ(m_store.m_catalogues.m_mapOglPslTitles.count("50_50.1"), 1u);
    EXPECT_EQ(m_store.m_catalogues.m_mapEkgTitles.count("C03"), 1u);
    EXPECT_EQ(m_store.m_catalogues.m_mapEtTitles.count("ET5"), 1u);
    EXPECT_FALSE(m_store.m_catalogues.m_mapVargVarTitles.empty());
    EXPECT_FALSE(m_store.m_catalogues.m_mapSelectedVariants.empty());
    // The display order is the key order: the files are written in it and
    // the hierarchy file's positions are put in their place.
    EXPECT_TRUE(
        std::is_sorted(m_store.m_listPositionKeys.begin(), m_store.m_listPositionKeys.end()));

    // Gathered over all positions and compared as a whole set further down, so a kind that is
    // missing fails the test just as an unexpected one does.
    std::set<char> setKinds;
    long nWithLines = 0;
    bool bUmlaut = false;
    for (const auto& [strKey, pPosition] : m_store.m_mapPositions) {
        if (!pPosition->m_listQuantities.empty())
            ++nWithLines;
        for (const auto& pLine : pPosition->m_listQuantities) {
            setKinds.insert(pLine->m_chKind);
            EXPECT_EQ(pLine->m_strChapter.size(), 6u) << strKey; // "211.00"
        }
        // The search is for the UTF-8 form of the letter. The file holds it as the single byte
        // 0x84, so a hit shows that the load converted the text.
        bUmlaut = bUmlaut || pPosition->m_strText.find("\xC3\xA4") != std::string::npos; // ä
    }
    EXPECT_EQ(nWithLines, tender.counts.nPositionsWithLines);
    EXPECT_EQ(setKinds, (std::set<char>{'A', 'B', 'C', 'J', 'K', 'L', 'Q', 'R', 'S', 'W'}));
    EXPECT_TRUE(bUmlaut);
    EXPECT_FALSE(CTotals::FillTotals(m_store).empty());
}

// bPrices stays at its default here. The prices to enter are in listNewPrices, one for each
// position with quantity lines, and the loaded tender must still have price 0 on those lines and
// room to write one.
TEST_F(GeneratorTest, EveryPositionOfThePriceListIsPricedBySaving) {
    CTenderOptions options;
    options.nPositions = 300;
    options.nFiles = 2;
    const CGeneratedTender tender = bench::GenerateTender(options);
    EXPECT_EQ(static_cast<long>(tender.listNewPrices.size()), tender.counts.nPositionsWithLines);
    ASSERT_TRUE(Load(tender, "Priced"));
    for (const auto& [strKey, nCents] : tender.listNewPrices) {
        const CSiaPosition* pPosition = m_store.FindPosition(strKey);
        ASSERT_NE(pPosition, nullptr) << strKey;
        EXPECT_FALSE(pPosition->m_listQuantities.empty()) << strKey;
        EXPECT_GT(nCents, 0) << strKey;
        for (const auto& pLine : pPosition->m_listQuantities) {
            EXPECT_TRUE(pLine->m_bPriceFieldWhole) << strKey; // the writer can put a price there
            EXPECT_EQ(pLine->m_nPriceCents, 0) << strKey;     // no prices asked for
        }
    }
    // The list has one line per price and no heading line, so the line ends alone give the number
    // of entries.
    const std::string strTsv = bench::PriceListTsv(tender);
    EXPECT_EQ(static_cast<size_t>(std::count(strTsv.begin(), strTsv.end(), '\n')),
              tender.listNewPrices.size());
}

TEST(GeneratorFormat, RecordsKeepTheColumnFormatInCodePage850) {
    CTenderOptions options;
    options.nPositions = 1500;
    options.nFiles = 2;
    options.bHierarchy = true;
    options.bPrices = true;
    const CGeneratedTender tender = bench::GenerateTender(options);
    // The hierarchy file is added to the tender files because it has to keep the same record
    // rules.
    std::vector<std::string> listAll = tender.listFiles;
    listAll.push_back(tender.strHierarchy);
    for (const std::string& strBytes : listAll) {
        ASSERT_GE(strBytes.size(), 2u);
        EXPECT_EQ(strBytes.substr(strBytes.size() - 2), "\r\n");
        // No UTF-8 lead byte of an umlaut (0xC3) is left: the texts are in
        // code page 850, where "ä" is 0x84.
        EXPECT_EQ(strBytes.find('\xC3'), std::string::npos);
        EXPECT_NE(strBytes.find('\x84'), std::string::npos);
        const std::vector<std::string> listLines = SplitLines(strBytes);
        ASSERT_FALSE(listLines.empty());
        EXPECT_EQ(listLines.front()[0], 'A');
        EXPECT_EQ(listLines.back()[0], 'Z');
        for (const std::string& strLine : listLines) {
            ASSERT_FALSE(strLine.empty());
            EXPECT_LE(strLine.size(), 167u) << strLine;
            EXPECT_NE(std::string("ABGZ").find(strLine[0]), std::string::npos) << strLine;
            // SplitLines cuts at whole CR LF pairs, so a single CR or LF left in a record would
            // show up here.
            EXPECT_EQ(strLine.find_first_of("\r\n"), std::string::npos);
            EXPECT_NE(strLine.back(), ' ') << strLine;
            // Quantity lines reach the catalogue number, so a price can be
            // written into each of them.
            if (strLine[0] == 'G' && strLine.size() > 41 && strLine[41] == '6') {
                EXPECT_GE(strLine.size(), 86u) << strLine;
            }
        }
    }
    // The last file ends the set, the others announce a next one.
    EXPECT_NE(tender.listFiles[0].find("Z" + std::string(60, ' ') + "0000000000001\r\n"),
              std::string::npos);
    // Both patterns are 13 characters long and start at offset 61, after the Z and 60 blanks. A
    // minus in the first of them tells the last file from the ones before it.
    EXPECT_NE(tender.listFiles[1].find("Z" + std::string(60, ' ') + "-000000000001\r\n"),
              std::string::npos);
}

TEST(GeneratorFormat, TextsHaveTwoToEightLinesOfAtMostThirtyCharacters) {
    CTenderOptions options;
    options.nPositions = 1000;
    const CGeneratedTender tender = bench::GenerateTender(options);
    std::map<std::string, int> mapFullTextLines;
    bool bHyphenated = false;
    for (const std::string& strLine : SplitLines(tender.listFiles[0])) {
        // The length is tested before offset 41 is read, and a line must be longer than 92 so that
        // the text taken below has at least one character for back().
        if (strLine[0] != 'G' || strLine.size() <= 92 || strLine[41] != '3')
            continue;
        const std::string strText = strLine.substr(92);
        EXPECT_LE(strText.size(), 30u) << strText;
        // Lines with "00" at offset 13 are counted under the 12 characters before it. The others
        // are checked for width and hyphen but left out of the count, or a position could seem to
        // have more than 8 lines.
        if (strLine.substr(13, 2) == "00")
            ++mapFullTextLines[strLine.substr(1, 12)];
        bHyphenated = bHyphenated || strText.back() == '-';
    }
    EXPECT_TRUE(bHyphenated);
    // Without this check, a position with no such line would be missing from the map and the loop
    // below would pass over it.
    ASSERT_EQ(static_cast<long>(mapFullTextLines.size()), tender.counts.nPositions);
    for (const auto& [strKey, nLines] : mapFullTextLines) {
        EXPECT_GE(nLines, 2) << strKey;
        EXPECT_LE(nLines, 8) << strKey;
    }
}

TEST(GeneratorDeterminism, TheSameSeedGivesTheSameBytes) {
    CTenderOptions options;
    options.nPositions = 1200;
    options.nFiles = 2;
    options.bHierarchy = true;
    options.bPrices = true;
    options.nSeed = 12345;
    const CGeneratedTender first = bench::GenerateTender(options);
    const CGeneratedTender second = bench::GenerateTender(options);
    EXPECT_EQ(first.listFiles, second.listFiles);
    EXPECT_EQ(first.strHierarchy, second.strHierarchy);
    EXPECT_EQ(first.listNewPrices, second.listNewPrices);

    // A seed one higher must change the bytes but not the number of positions, which comes from
    // the options alone.
    options.nSeed = 12346;
    const CGeneratedTender other = bench::GenerateTender(options);
    EXPECT_NE(first.listFiles, other.listFiles);
    EXPECT_EQ(other.counts.nPositions, 1200);
}

TEST(GeneratorDeterminism, PricesAndHierarchyLeaveTheRestAlone) {
    CTenderOptions options;
    options.nPositions = 800;
    options.nSeed = 99;
    const CGeneratedTender plain = bench::GenerateTender(options);
    options.bPrices = true;
    options.bHierarchy = true;
    const CGeneratedTender full = bench::GenerateTender(options);
    const std::vector<std::string> listPlain = SplitLines(plain.listFiles[0]);
    const std::vector<std::string> listFull = SplitLines(full.listFiles[0]);
    ASSERT_EQ(listPlain.size(), listFull.size());
    int nPriced = 0;
    for (size_t i = 0; i < listPlain.size(); ++i) {
        // A price fills a field that is otherwise blank, so it must not change the length of a
        // record. The fixed offsets below depend on that.
        ASSERT_EQ(listPlain[i].size(), listFull[i].size()) << listPlain[i];
        std::string strA = listPlain[i];
        std::string strB = listFull[i];
        if (strA[0] == 'G' && strA[41] == '6') {
            // The comparison gives 0 or 1, so this counts the records whose price field differs.
            // It has to come before both fields are blanked, after which the two lines must be
            // equal in all other columns.
            nPriced += strA.substr(61, 13) != strB.substr(61, 13);
            strA.replace(61, 13, 13, ' ');
            strB.replace(61, 13, 13, ' ');
        }
        EXPECT_EQ(strA, strB);
    }
    // Guards against a run in which bPrices had no effect, where the lines would be equal anyway.
    EXPECT_GT(nPriced, 0);
    EXPECT_EQ(plain.listNewPrices, full.listNewPrices);
}

TEST(GeneratorOptions, OutOfRangeIsRefused) {
    CTenderOptions options;
    options.nPositions = 0;
    EXPECT_THROW(bench::GenerateTender(options), std::invalid_argument);
    options.nPositions = 10;
    // Ten positions are refused for ten files, while one position in one file is accepted at the
    // end. The number of positions is thus checked against the number of files and not just
    // against zero.
    options.nFiles = 10;
    EXPECT_THROW(bench::GenerateTender(options), std::invalid_argument);
    options.nFiles = 1;
    options.nPositions = 1;
    EXPECT_EQ(bench::GenerateTender(options).counts.nPositions, 1);
}

} // namespace
} // namespace tessaro
