// The search behind the find bar: how texts are folded, which fields of a
// position are searched, the order of the hits, and the position numbers
// that go-to understands.

#include "docview/cpositionfinder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tessaro {
namespace {

// Each row pairs a text with the exact folded form it must give. An ü stored as one code point and
// a u followed by a combining diaeresis must come out the same, or a hit would depend on how a
// file spells its accents. The letters ß, œ and Æ become two letters each, so a folded text can be
// longer than its source and offsets in one do not fit the other.
TEST(PositionFinderFold, DropsAccentsAndCaseAndJoinsBlanks) {
    const struct {
        const char* pszText;
        const char* pszFolded;
    } arrCases[] = {
        {"Grütacker", "grutacker"},
        {"Aussentüren", "aussenturen"},
        {"Gru\xCC\x88tacker", "grutacker"}, // u and a combining diaeresis
        {"ÄÖÜ äöü", "aou aou"},
        {"Été à Noël", "ete a noel"},
        {"è é ê ë É È", "e e e e e e"},
        {"Façade, crème", "facade, creme"},
        {"Perimeterdämmung", "perimeterdammung"},
        {"Straße", "strasse"},
        {"Main-d'œuvre, Œil", "main-d'oeuvre, oeil"},
        {"Ægide", "aegide"},
        {"  Holz \n  Metall\t", "holz metall"},
        {"211 151.200", "211 151.200"},
        {"C8/10", "c8/10"},
        {"", ""},
        {" \n ", ""},
    };
    for (const auto& c : arrCases)
        EXPECT_EQ(CPositionFinder::Fold(QString::fromUtf8(c.pszText)),
                  QString::fromUtf8(c.pszFolded))
            << c.pszText;
}

// A small tender whose every searchable field holds a word of its own.
class PositionFinderTest : public testing::Test {
protected:
    // Index comes last because the finder answers from what it gathered there; a position added
    // after that call would not be part of these tests. The words are chosen so that most queries
    // below can be met by one field only.
    void SetUp() override {
        CSiaCatalogues& catalogues = m_store.m_catalogues;
        catalogues.AddChapterTitle("211.00", "Baumeisterarbeiten", "Rohbau");
        catalogues.AddChapterTitle("214.00", "Montagebau in Holz", "");
        catalogues.AddOglPslTitle("01", "", "Untergeschoss");
        catalogues.AddOglPslTitle("01", "02", "Treppenhaus");
        catalogues.AddVargVarTitle("V01", "", "Perimeterdämmung Bodenplatte");
        catalogues.AddVargVarTitle("V01", "001", "Variante Schaumglas");
        catalogues.AddEkgTitle("C01", "Wände");
        catalogues.AddEtTitle("ET1", "Etappe 1: Rohbau");

        CSiaPosition& heading = *m_store.AddPosition("211 100.000", false);
        heading.m_strTitle = "Baugrube";

        CSiaPosition& first = *m_store.AddPosition("211 151.100", false);
        first.m_strTitle = "Aushub";
        // The line break falls inside "Baustelle", so the text as it stands holds "Baustel-" while
        // the joined text holds the whole word. JoinText works on the text set just before, so it
        // has to follow that assignment.
        first.m_strText = "Räumen der Baustel-\nle und Zufahrt";
        CSiaStore::JoinText(first);
        first.m_listTextBlocks.push_back(std::make_unique<CSiaTextBlock>());
        first.m_listTextBlocks.back()->m_strText = "Lagerfläche gemäss Plan";
        // The reference is to the quantity line itself and not to the unique_ptr that owns it. It
        // therefore stays valid when later emplace_back calls make the list grow, which the copy
        // into the second line relies on.
        auto& line = *first.m_listQuantities.emplace_back(std::make_unique<CSiaQuantityLine>());
        line.m_strChapter = "211.00";
        line.m_strOgl = "01";
        line.m_strPsl = "02";
        line.m_strVarg = "V01";
        line.m_strVar = "001";
        line.m_strEkg = "C01";
        line.m_strEt = "ET1";
        // A second line with the same codes adds nothing; one with codes
        // the catalogues lack adds nothing either.
        auto& same = *first.m_listQuantities.emplace_back(std::make_unique<CSiaQuantityLine>());
        same = line;
        auto& unknown = *first.m_listQuantities.emplace_back(std::make_unique<CSiaQuantityLine>());
        unknown.m_strOgl = "99";
        unknown.m_strEkg = "X99";

        CSiaPosition& second = *m_store.AddPosition("211 151.200", false);
        second.m_strTitle = "Beton";
        second.m_strText = "Fundament";

        // The wall line has a chapter but no EKG code, so the query "wande" can reach this
        // position by its title alone, while it reaches 211 151.100 by the EKG title.
        CSiaPosition& wall = *m_store.AddPosition("214 112.100", false);
        wall.m_strTitle = "Innenwände";
        wall.m_listQuantities.emplace_back(std::make_unique<CSiaQuantityLine>())->m_strChapter =
            "214.00";

        m_finder.Index(m_store);
    }

    // Turns hits into their keys in the order given, so a comparison checks the order too and a
    // failure prints keys instead of pointers.
    std::vector<std::string> KeysOf(const std::vector<const CSiaPosition*>& listPositions) {
        std::vector<std::string> listKeys;
        for (const CSiaPosition* pPosition : listPositions)
            listKeys.push_back(pPosition->m_strKey);
        return listKeys;
    }

    // The store is declared before the finder and so is destroyed after it; the finder hands out
    // pointers to positions.
    CSiaStore m_store;
    CPositionFinder m_finder;
};

TEST_F(PositionFinderTest, SearchesEveryFieldAndGivesTheHitsInDisplayOrder) {
    using Keys = std::vector<std::string>;
    // Queries are folded like the texts, so "lagerflache" finds "Lagerfläche". "rohbau" stands in
    // two fields of 211 151.100, yet the position is listed once. The query "b" meets Baugrube,
    // Aushub, Beton and the chapter title Montagebau, which gives four hits in key order. OGL and
    // PSL titles of one position do not join into one phrase, and a blank query finds nothing
    // instead of everything.
    const struct {
        const char* pszQuery;
        Keys listKeys;
    } arrCases[] = {
        {"aushub", {"211 151.100"}},                 // title
        {"ZUFAHRT", {"211 151.100"}},                // full text
        {"baustel-", {"211 151.100"}},               // the text as it is
        {"baustelle", {"211 151.100"}},              // the joined text
        {"lagerflache", {"211 151.100"}},            // text block
        {"fundament", {"211 151.200"}},              // full text
        {"baumeisterarbeiten", {"211 151.100"}},     // chapter title
        {"untergeschoss", {"211 151.100"}},          // OGL
        {"treppenhaus", {"211 151.100"}},            // PSL
        {"perimeterdammung", {"211 151.100"}},       // VARG
        {"schaumglas", {"211 151.100"}},             // VAR
        {"etappe 1", {"211 151.100"}},               // ET
        {"wande", {"211 151.100", "214 112.100"}},   // EKG and a title
        {"rohbau", {"211 151.100"}},                 // chapter's second text, ET
        {"montagebau", {"214 112.100"}},             // chapter title
        {"211 151", {"211 151.100", "211 151.200"}}, // key
        {"baugrube", {"211 100.000"}},               // heading
        {"b", {"211 100.000", "211 151.100", "211 151.200", "214 112.100"}},
        {"  fundament  ", {"211 151.200"}}, // blanks around
        {"untergeschoss treppenhaus", {}},  // never across two fields
        {"schalung", {}},
        {"", {}},
        {"   ", {}},
    };
    for (const auto& c : arrCases)
        EXPECT_EQ(KeysOf(m_finder.Find(QString::fromUtf8(c.pszQuery))), c.listKeys)
            << '"' << c.pszQuery << '"';
}

// Two lines of this position carry the same codes, and each title must still occur once. The count
// looks for capitals and umlauts, so SearchText gives the text before folding.
TEST_F(PositionFinderTest, TitlesOfALineAreSearchedOnce) {
    const QString strText =
        CPositionFinder::SearchText(m_store, *m_store.FindPosition("211 151.100"));
    EXPECT_EQ(strText.count("Untergeschoss"), 1);
    EXPECT_EQ(strText.count("Wände"), 1);
}

TEST_F(PositionFinderTest, ClearForgetsThePositionsUntilTheNextIndex) {
    m_finder.Clear();
    EXPECT_FALSE(m_finder.IsIndexed());
    EXPECT_TRUE(m_finder.Find("aushub").empty());
    // The title changes while the finder is empty, so the second hit below proves that Index reads
    // the store afresh.
    m_store.FindPosition("211 151.200")->m_strTitle = "Aushub Nord";
    m_finder.Index(m_store);
    EXPECT_TRUE(m_finder.IsIndexed());
    EXPECT_EQ(KeysOf(m_finder.Find("aushub")),
              (std::vector<std::string>{"211 151.100", "211 151.200"}));
}

TEST_F(PositionFinderTest, PositionNumbersInEveryTypedForm) {
    using Keys = std::vector<std::string>;
    // Blanks and points do not matter: "211.151.200" and "211151200" both come down to the same
    // nine digits. Fewer digits act as a prefix, so "211 151.2" takes 211 151.200 and leaves 211
    // 151.100. A letter voids the whole input; if it were merely dropped, "211 151.x" would find
    // two positions. Input without a digit finds nothing, although an empty prefix would fit each
    // key.
    const struct {
        const char* pszTyped;
        Keys listKeys;
    } arrCases[] = {
        {"211 151.200", {"211 151.200"}},
        {"211151200", {"211 151.200"}},
        {" 211 151.200 ", {"211 151.200"}},
        {"211.151.200", {"211 151.200"}},
        {"211 151", {"211 151.100", "211 151.200"}},
        {"211151", {"211 151.100", "211 151.200"}},
        {"211 151.2", {"211 151.200"}},
        {"211", {"211 100.000", "211 151.100", "211 151.200"}},
        {"214", {"214 112.100"}},
        {"211 151.300", {}},
        {"999", {}},
        {"2111512000", {}}, // ten digits
        {"211 151.x", {}},
        {"Aushub", {}},
        {"", {}},
        {" . ", {}},
    };
    for (const auto& c : arrCases)
        EXPECT_EQ(KeysOf(CPositionFinder::PositionsWithNumber(m_store, c.pszTyped)), c.listKeys)
            << '"' << c.pszTyped << '"';
}

} // namespace
} // namespace tessaro
