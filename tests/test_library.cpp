// The price library on both of its back ends, SQLite in a scratch folder
// and a real PostgreSQL server: its schema made from an empty database,
// tenders recorded and recorded again, the prices asked for a tender, and
// a library that is damaged or cannot be reached.

#include "clibrarytestsupport.h"
#include "ctestsupport.h"
#include "library/clibrarylocation.h"
#include "library/cpricelibrary.h"
#include "library/cpricesuggestion.h"
#include "packing/ctenderloader.h"
#include "platform/cplatformpath.h"
#include "res/cresourcetable.h"
#include "sia451/clineprices.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

namespace tessaro {
namespace {

using test::CTestLibrary;
using test::EBackEnd;

// Seconds since 1970 of a day (UTC noon).
long long Day(int nYear, unsigned nMonth, unsigned nDay) {
    using namespace std::chrono;
    const sys_days day = year(nYear) / month(nMonth) / std::chrono::day(nDay);
    return duration_cast<seconds>(day.time_since_epoch()).count() + 12 * 3600;
}

CLibraryLine Line(const std::string& strKey, const std::string& strUnit, long long nCents,
                  const std::string& strTitle = "Titel") {
    CLibraryLine line;
    line.strKey = strKey;
    line.strUnit = strUnit;
    line.strKind = "A";
    line.strTitle = strTitle;
    line.nQuantity = 1000;
    line.nPriceCents = nCents;
    return line;
}

CLibraryTender Tender(const std::string& strFile, long long nDate,
                      std::vector<CLibraryLine> listLines) {
    CLibraryTender tender;
    tender.id = {"24031", "000001", strFile};
    tender.strProjectName = "Projekt " + strFile;
    tender.nDate = nDate;
    tender.listLines = std::move(listLines);
    return tender;
}

class LibraryTest : public testing::TestWithParam<EBackEnd> {
protected:
    void SetUp() override {
        CResourceTable::SetLanguage(ELanguage::German);
        m_pLibrary = std::make_unique<CTestLibrary>(GetParam());
        TESSARO_REQUIRE_BACK_END(*m_pLibrary);
    }
    // The example tender, loaded from a copy of its files.
    void LoadExample(CSiaStore& store) {
        test::CopyExample(m_dir.Path(""));
        test::CScriptedInteraction ui;
        store.m_strFilePath = m_dir.Path("Muster.01S");
        ASSERT_TRUE(LoadTender(store, ui).bLoaded);
    }
    CPriceLibrary& Library() {
        if (!m_pOpen)
            m_pOpen = m_pLibrary->Open();
        return *m_pOpen;
    }

    test::CTempDir m_dir;
    std::unique_ptr<CTestLibrary> m_pLibrary;
    std::unique_ptr<CPriceLibrary> m_pOpen;
};

TEST_P(LibraryTest, AnEmptyDatabaseGetsTheSchemaWhichASecondOpeningKeeps) {
    EXPECT_EQ(Library().SchemaVersion(), CPriceLibrary::kSchemaVersion);
    const CLibraryStats stats = Library().Stats();
    EXPECT_EQ(stats.nTenders, 0);
    EXPECT_EQ(stats.nLines, 0);
    EXPECT_EQ(stats.nSchemaVersion, CPriceLibrary::kSchemaVersion);
    Library().Record(Tender("A.01S", Day(2026, 5, 4), {Line("211 151.100", "m3", 1840)}));
    // Opened again, nothing is made a second time and nothing is lost.
    std::unique_ptr<CPriceLibrary> pAgain = m_pLibrary->Open();
    EXPECT_EQ(pAgain->SchemaVersion(), CPriceLibrary::kSchemaVersion);
    EXPECT_EQ(pAgain->Stats().nLines, 1);
}

TEST_P(LibraryTest, ALibraryOfANewerSchemaIsRefusedAndLeftAsItIs) {
    Library().Record(Tender("A.01S", Day(2026, 5, 4), {Line("211 151.100", "m3", 1840)}));
    Library().Database().Run("UPDATE library_schema SET version = $1",
                             {CPriceLibrary::kSchemaVersion + 1});
    try {
        m_pLibrary->Open();
        FAIL() << "a newer schema was taken";
    } catch (const CLibraryError& error) {
        EXPECT_NE(std::string(error.what()).find("ist neuer, als dieses Tessaro kennt"),
                  std::string::npos)
            << error.what();
    }
    long long nLines = 0;
    Library().Database().Run("SELECT COUNT(*) FROM price_lines", {},
                             [&nLines](const CSqlRow& row) { nLines = row.Integer(0); });
    EXPECT_EQ(nLines, 1);
}

TEST_P(LibraryTest, TheExampleIsRecordedWithEachPricedLine) {
    CSiaStore store;
    LoadExample(store);
    EXPECT_EQ(Library().Record(TenderOf(store)), 29u);
    const CLibraryStats stats = Library().Stats();
    EXPECT_EQ(stats.nTenders, 1);
    EXPECT_EQ(stats.nLines, 29);
    const std::vector<CLibraryEntry> listEntries = Library().Entries("211 151.100", std::nullopt);
    ASSERT_EQ(listEntries.size(), 1u);
    const CLibraryEntry& entry = listEntries[0];
    EXPECT_EQ(entry.line.nPriceCents, 1840);
    EXPECT_EQ(entry.line.nQuantity, 85500);
    EXPECT_EQ(entry.line.strUnit, "m3");
    EXPECT_EQ(entry.line.strKind, "A");
    EXPECT_EQ(entry.line.strTitle, "Humusabtrag");
    EXPECT_EQ(entry.line.nCatalogueYear, 2017);
    EXPECT_EQ(entry.tender.strFileName, "Muster.01S");
    EXPECT_EQ(entry.tender.strProjectNo, "24031");
    EXPECT_EQ(entry.tender.strProjectName, "ZFH Im Grütacker, 8610 Uster");
    EXPECT_EQ(entry.tender.nDate, store.m_mapFileStamps.at(1).nModifiedSeconds);
    // The unpriced line of the example is not in the library.
    EXPECT_TRUE(Library().Entries("221 321.100", std::nullopt).empty());
}

TEST_P(LibraryTest, ATenderRecordedAgainReplacesItsOwnEntries) {
    CSiaStore store;
    LoadExample(store);
    Library().Record(TenderOf(store));
    CSiaPosition* pPosition = store.FindPosition("211 151.100");
    ASSERT_NE(pPosition, nullptr);
    SetLinePrices(store, {{pPosition->m_listQuantities[0].get(), 1990, pPosition}});
    for (int i = 0; i < 3; ++i)
        Library().Record(TenderOf(store));
    EXPECT_EQ(Library().Stats().nTenders, 1);
    EXPECT_EQ(Library().Stats().nLines, 29);
    const std::vector<CLibraryEntry> listEntries = Library().Entries("211 151.100", std::nullopt);
    ASSERT_EQ(listEntries.size(), 1u);
    EXPECT_EQ(listEntries[0].line.nPriceCents, 1990);

    // Another file is another offer.
    CLibraryTender other = TenderOf(store);
    other.id.strFileName = "Muster-Variante.01S";
    Library().Record(other);
    EXPECT_EQ(Library().Stats().nTenders, 2);
    EXPECT_EQ(Library().Stats().nLines, 58);

    // A tender whose prices were all taken away leaves no entry.
    CLibraryTender empty = other;
    empty.listLines.clear();
    EXPECT_EQ(Library().Record(empty), 0u);
    EXPECT_EQ(Library().Stats().nTenders, 1);
    EXPECT_EQ(Library().Stats().nLines, 29);
}

// A tender of five positions to be priced from three earlier offers.
class SuggestionTest : public LibraryTest {
protected:
    void SetUp() override {
        LibraryTest::SetUp();
        if (IsSkipped())
            return;
        Add("211 151.100", "m3", {std::nullopt});
        Add("211 151.200", "m3", {2480});
        Add("211 151.300", "m3", {std::nullopt, std::nullopt});
        Add("214 411.100", "St", {std::nullopt});
        Add("999 100.100", "m2", {std::nullopt});
        Library().Record(Tender("Alt-2024.01S", Day(2024, 3, 15),
                                {Line("211 151.100", "m3", 1790), Line("211 151.200", "m3", 1000),
                                 Line("214 411.100", "h", 9500)}));
        Library().Record(
            Tender("Alt-2025.01S", Day(2025, 5, 20), {Line("211 151.100", "m3", 1920)}));
        Library().Record(
            Tender("Alt-2026.01S", Day(2026, 5, 4),
                   {Line("211 151.100", "m3", 1840), Line("211 151.200", "m3", 2400),
                    Line("211 151.300", "m3", 3000), Line("211 151.300", "m3", 3100)}));
    }
    void Add(const std::string& strKey, const char* pszUnit,
             const std::vector<std::optional<long long>>& listPrices) {
        CSiaPosition* pPosition = m_store.AddPosition(strKey, false);
        pPosition->m_strUnit = pszUnit;
        int nOffset = 61 + 200 * static_cast<int>(m_store.m_listPositionKeys.size());
        for (const std::optional<long long>& nCents : listPrices) {
            auto pLine = std::make_unique<CSiaQuantityLine>();
            pLine->m_nQuantity = 10000;
            pLine->m_nFileNo = 1;
            pLine->m_nPriceOffset = nOffset++;
            pLine->m_bPriced = nCents.has_value();
            pLine->m_nPriceCents = nCents.value_or(0);
            pPosition->m_listQuantities.push_back(std::move(pLine));
        }
    }
    CImportPlan Plan(const CSuggestOptions& options) {
        return PlanSuggestions(m_store, Library().PricesFor(KeysToPrice(m_store)), options);
    }

    CSiaStore m_store;
};

TEST_P(SuggestionTest, EachLineGetsTheLibrarysPriceOfItsKeyAndUnit) {
    CSuggestOptions latest;
    CSuggestOptions median3;
    median3.nMedianOf = 3;
    CSuggestOptions median2 = median3;
    median2.nMedianOf = 2;
    CSuggestOptions uplift;
    uplift.nUpliftHundredths = 350;
    CSuggestOptions upliftRounded = uplift;
    upliftRounded.bRoundToFiveRappen = true;
    CSuggestOptions onlyUnpriced;
    onlyUnpriced.bOnlyUnpriced = true;
    const struct {
        const char* pszName;
        CSuggestOptions options;
        const char* pszKey;
        long long nCents; // of the first line of the key in the plan; -1 for none
    } arrCases[] = {
        {"the latest offer", latest, "211 151.100", 1840},
        {"the median of three offers", median3, "211 151.100", 1840},
        {"the median of the newest two", median2, "211 151.100", 1880},
        {"a tender's own lines as one offer at their median", latest, "211 151.300", 3050},
        {"+3.5 % to the cent: 18.40 -> 19.044", uplift, "211 151.100", 1904},
        {"+3.5 % to 5 Rappen", upliftRounded, "211 151.100", 1905},
        {"a priced line changes", latest, "211 151.200", 2400},
        {"a priced line keeps its price when asked", onlyUnpriced, "211 151.200", -1},
    };
    for (const auto& testCase : arrCases) {
        SCOPED_TRACE(testCase.pszName);
        const CImportPlan plan = Plan(testCase.options);
        ASSERT_TRUE(plan.bRead);
        const CImportLine* pFound = nullptr;
        for (const CImportLine& line : plan.listLines)
            if (line.strKey == testCase.pszKey && !pFound)
                pFound = &line;
        if (testCase.nCents < 0) {
            EXPECT_EQ(pFound, nullptr);
            continue;
        }
        ASSERT_NE(pFound, nullptr);
        EXPECT_EQ(pFound->nNewCents, testCase.nCents);
    }
}

TEST_P(SuggestionTest, ThePlanSaysWhatHappensAndWhyNot) {
    const CImportPlan plan = Plan(CSuggestOptions());
    std::vector<std::string> listSeen;
    for (const CImportLine& line : plan.listLines) {
        std::string strSeen = line.strKey + " ";
        switch (line.eAction) {
        case EImportAction::Price:
            strSeen += "price " + std::to_string(line.nNewCents);
            break;
        case EImportAction::Change:
            strSeen +=
                "change " + std::to_string(line.nOldCents) + "->" + std::to_string(line.nNewCents);
            break;
        default:
            strSeen += "unmatched: " + line.strReason;
            break;
        }
        if (!line.strNote.empty())
            strSeen += " [" + line.strNote + "]";
        listSeen.push_back(strSeen);
    }
    const std::vector<std::string> listExpected = {
        "211 151.100 price 1840",
        "211 151.200 change 2480->2400 [Preise streuen stark: 10.00–24.00]",
        "211 151.300 price 3050",
        "211 151.300 price 3050",
        "214 411.100 unmatched: in der Bibliothek nur mit Einheit h statt St",
        "999 100.100 unmatched: keine Angabe in der Bibliothek",
    };
    EXPECT_EQ(listSeen, listExpected);
    EXPECT_EQ(plan.listLines[0].strSource, "Bibliothek: Angebot 05.2026 (Alt-2026.01S)");
    CSuggestOptions median;
    median.nMedianOf = 5;
    median.nUpliftHundredths = 350;
    EXPECT_EQ(Plan(median).listLines[0].strSource,
              "Bibliothek: Median von 3 Angeboten, zuletzt 05.2026; Teuerung +3.5 %");
}

TEST_P(SuggestionTest, TheTooltipNamesTheLatestPriceTheOffersAndTheirRange) {
    const CLibraryPriceIndex index = Library().PricesFor(KeysToPrice(m_store));
    const CLibraryPrices* pPrices = index.Find("211 151.100", "m3");
    ASSERT_NE(pPrices, nullptr);
    EXPECT_EQ(LibraryTipText(*pPrices), "Bibliothek: 18.40 — 3 Angebote, zuletzt 05.2026, "
                                        "17.90–19.20");
    const CLibraryPrices* pOne = index.Find("211 151.300", "m3");
    ASSERT_NE(pOne, nullptr);
    EXPECT_EQ(LibraryTipText(*pOne), "Bibliothek: 30.50 — 1 Angebot, 05.2026");
    EXPECT_EQ(index.Find("214 411.100", "St"), nullptr);
    EXPECT_EQ(index.UnitsOf("214 411.100"), std::vector<std::string>{"h"});
}

TEST_P(SuggestionTest, TheTenderBeingPricedIsLeftOutOfItsOwnSuggestions) {
    // The open tender saved with a price of its own: its entry is the
    // newest, and must not be suggested back to it.
    const CLibraryTender own =
        Tender("Neu.01S", Day(2026, 6, 1), {Line("211 151.100", "m3", 5000)});
    Library().Record(own);
    const CLibraryPriceIndex all = Library().PricesFor({"211 151.100"});
    ASSERT_NE(all.Find("211 151.100", "m3"), nullptr);
    EXPECT_EQ(all.Find("211 151.100", "m3")->listOffers.front().nCents, 5000);
    const CLibraryPriceIndex others = Library().PricesFor({"211 151.100"}, &own.id);
    ASSERT_NE(others.Find("211 151.100", "m3"), nullptr);
    EXPECT_EQ(others.Find("211 151.100", "m3")->listOffers.front().nCents, 1840);
    EXPECT_EQ(others.Find("211 151.100", "m3")->listOffers.size(), 3u);
}

TEST_P(LibraryTest, TextsThatLookLikeSqlAreKeptAsTheyAre) {
    const std::string strKey = "211'); DROP TABLE tenders; --";
    const std::string strTitle = "Titel \"mit\" 'Zeichen' \\ und ; -- und $1";
    CLibraryTender tender = Tender("x'; DELETE FROM price_lines; --.01S", Day(2026, 1, 2),
                                   {Line(strKey, "m'3", 1234, strTitle)});
    tender.strProjectName = "Robert'); DROP TABLE price_lines;--";
    Library().Record(tender);
    const std::vector<CLibraryEntry> listEntries = Library().Entries(strKey, std::string("m'3"));
    ASSERT_EQ(listEntries.size(), 1u);
    EXPECT_EQ(listEntries[0].line.strTitle, strTitle);
    EXPECT_EQ(listEntries[0].tender.strProjectName, tender.strProjectName);
    EXPECT_EQ(listEntries[0].tender.strFileName, tender.id.strFileName);
    const CLibraryPriceIndex index = Library().PricesFor({strKey, "\"], [\"x"});
    ASSERT_NE(index.Find(strKey, "m'3"), nullptr);
    EXPECT_EQ(Library().Stats().nTenders, 1);
}

TEST_P(LibraryTest, ShowListsTheEntriesOfAKeyNewestFirstAndByUnit) {
    Library().Record(Tender("Alt.01S", Day(2024, 3, 15),
                            {Line("211 151.100", "m3", 1790), Line("211 151.100", "m2", 500)}));
    Library().Record(Tender("Neu.01S", Day(2026, 5, 4), {Line("211 151.100", "m3", 1840)}));
    const std::vector<CLibraryEntry> listAll = Library().Entries("211 151.100", std::nullopt);
    ASSERT_EQ(listAll.size(), 3u);
    EXPECT_EQ(listAll[0].tender.strFileName, "Neu.01S");
    const std::vector<CLibraryEntry> listM2 = Library().Entries("211 151.100", std::string("m2"));
    ASSERT_EQ(listM2.size(), 1u);
    EXPECT_EQ(listM2[0].line.nPriceCents, 500);
    const CLibraryStats stats = Library().Stats();
    EXPECT_EQ(stats.nTenders, 2);
    EXPECT_EQ(stats.nLines, 3);
    EXPECT_EQ(stats.nPositions, 1);
    EXPECT_EQ(stats.nOldestDate, Day(2024, 3, 15));
    EXPECT_EQ(stats.nNewestDate, Day(2026, 5, 4));
}

INSTANTIATE_TEST_SUITE_P(BothBackEnds, LibraryTest,
                         testing::Values(EBackEnd::Sqlite, EBackEnd::Postgres),
                         [](const testing::TestParamInfo<EBackEnd>& info) {
                             return std::string(test::BackEndName(info.param));
                         });
INSTANTIATE_TEST_SUITE_P(BothBackEnds, SuggestionTest,
                         testing::Values(EBackEnd::Sqlite, EBackEnd::Postgres),
                         [](const testing::TestParamInfo<EBackEnd>& info) {
                             return std::string(test::BackEndName(info.param));
                         });

TEST(LibrarySqlite, AFileThatIsNoDatabaseIsReportedAndLeftAsItIs) {
    test::CTempDir dir;
    const std::string strBytes = "Dies ist keine Datenbank, sondern ein Brief.\n";
    const std::string strPath = dir.Write("bibliothek.sqlite", strBytes + std::string(4096, 'x'));
    CLibraryLocation location;
    location.strPath = strPath;
    try {
        CPriceLibrary library(OpenLibraryDatabase(location));
        FAIL() << "a damaged library was opened";
    } catch (const CLibraryError& error) {
        EXPECT_NE(std::string(error.what()).find("not a database"), std::string::npos)
            << error.what();
    }
    EXPECT_EQ(test::ReadBytes(strPath), strBytes + std::string(4096, 'x'));
}

TEST(LibrarySqlite, IsKeptInWalMode) {
    test::CTempDir dir;
    CLibraryLocation location;
    location.strPath = dir.Path("bibliothek.sqlite");
    CPriceLibrary library(OpenLibraryDatabase(location));
    std::string strMode;
    library.Database().Run("PRAGMA journal_mode", {},
                           [&strMode](const CSqlRow& row) { strMode = row.Text(0); });
    EXPECT_EQ(strMode, "wal");
}

// The user's data folder may hold letters that are not ASCII (a user name
// such as "Jürg" on Windows): SQLite is given the path as UTF-8, and the
// file must come to lie under that very name.
TEST(LibrarySqlite, TheDesksOwnLibraryLiesInTheUsersDataFolder) {
    test::CTempDir dir;
    const std::filesystem::path data = PathOf(dir.Path("")) / PathOf("Daten von Jürg");
    const std::filesystem::path file = data / "Tessaro" / "preisbibliothek.sqlite";
    test::CScopedEnvironment environment;
#ifdef _WIN32
    environment.Set("APPDATA", Utf8Of(data));
#else
    environment.Set("XDG_DATA_HOME", Utf8Of(data));
#endif
    EXPECT_EQ(DeskLibraryPath(), Utf8Of(file));
    {
        CPriceLibrary library(OpenLibraryDatabase(CLibraryLocation()));
        library.Record(Tender("A.01S", Day(2026, 5, 4), {Line("211 151.100", "m3", 1840)}));
    }
    EXPECT_TRUE(std::filesystem::is_regular_file(file));
    EXPECT_EQ(test::Listing(Utf8Of(data)), std::set<std::string>{"Tessaro"});
    CPriceLibrary again(OpenLibraryDatabase(CLibraryLocation()));
    EXPECT_EQ(again.Stats().nLines, 1);
}

TEST(LibrarySqlite, AFileTheUserNamesMayHaveLettersThatAreNotAscii) {
    test::CTempDir dir;
    const std::filesystem::path folder = PathOf(dir.Path("")) / PathOf("Preise Grütacker");
    std::filesystem::create_directory(folder);
    const std::string strPath = Utf8Of(folder / PathOf("Bibliothek Müller & Söhne.sqlite"));
    std::string strError;
    const std::optional<CLibraryLocation> location =
        CLibraryLocation::Parse("sqlite:" + strPath, strError);
    ASSERT_TRUE(location) << strError;
    {
        CPriceLibrary library(OpenLibraryDatabase(*location));
        library.Record(Tender("Grütacker.01S", Day(2026, 5, 4), {Line("211 151.100", "m3", 1840)}));
    }
    // No second file under a name the ANSI code page made of it.
    const std::set<std::string> setNames = test::Listing(Utf8Of(folder));
    EXPECT_EQ(setNames.count("Bibliothek Müller & Söhne.sqlite"), 1u) << setNames.size();
    for (const std::string& strName : setNames)
        EXPECT_EQ(strName.rfind("Bibliothek Müller & Söhne.sqlite", 0), 0u) << strName;
    CPriceLibrary again(OpenLibraryDatabase(*location));
    const std::vector<CLibraryEntry> listEntries = again.Entries("211 151.100", std::nullopt);
    ASSERT_EQ(listEntries.size(), 1u);
    EXPECT_EQ(listEntries[0].tender.strFileName, "Grütacker.01S");
}

TEST(LibraryPostgres, AServerThatCannotBeReachedIsReported) {
    CLibraryLocation location;
    location.eKind = CLibraryLocation::EKind::Postgres;
    // Nothing listens on port 1.
    location.postgres = {"127.0.0.1", "1", "preise", "tessaro"};
    try {
        OpenLibraryDatabase(location);
        FAIL() << "a server that is not there was reached";
    } catch (const CLibraryError& error) {
        const std::string strError = error.what();
        EXPECT_EQ(strError.rfind("postgresql://tessaro@127.0.0.1:1/preise: ", 0), 0u) << strError;
    }
}

// A build without libpq (the one for Windows) names the library and says
// that it cannot open it, in the user's language, instead of pretending to
// try.
TEST(LibraryPostgres, ABuildWithoutItsClientSaysSoInTheUsersLanguage) {
    if (HasPostgresClient())
        GTEST_SKIP() << "this build opens PostgreSQL libraries";
    CLibraryLocation location;
    location.eKind = CLibraryLocation::EKind::Postgres;
    location.postgres = {"db.example.ch", "", "preise", "kalk"};
    const struct {
        ELanguage eLanguage;
        const char* pszReason;
    } arrCases[] = {
        {ELanguage::French, "Cette édition ne peut ouvrir aucune bibliothèque PostgreSQL"},
        {ELanguage::Italian, "Questa edizione non può aprire una biblioteca PostgreSQL"},
        {ELanguage::German, "Diese Ausgabe kann keine PostgreSQL-Bibliothek öffnen"},
    };
    for (const auto& testCase : arrCases) {
        CResourceTable::SetLanguage(testCase.eLanguage);
        try {
            OpenLibraryDatabase(location);
            ADD_FAILURE() << "a PostgreSQL library was opened";
        } catch (const CLibraryError& error) {
            EXPECT_EQ(std::string(error.what()),
                      std::string("postgresql://kalk@db.example.ch/preise: ") + testCase.pszReason);
        }
    }
    // The cases on a server skip with the same reason.
    std::string strSkipReason;
    EXPECT_FALSE(test::CTestLibrary(EBackEnd::Postgres).Available(strSkipReason));
    EXPECT_EQ(strSkipReason, arrCases[2].pszReason);
}

TEST(LibraryPostgres, TheConnectionsPartsAreNeverReadAsSettings) {
    if (const std::optional<std::string> strReason = test::PostgresSkipReason())
        GTEST_SKIP() << *strReason;
    const std::optional<CLibraryLocation> server = test::TestServer();
    ASSERT_TRUE(server);
    // A database "name" that would point libpq elsewhere if it were read
    // as a connection string.
    CLibraryLocation location = *server;
    location.postgres.strDatabase = "postgres host=192.0.2.1 port=1";
    try {
        OpenLibraryDatabase(location);
        FAIL() << "connected to a database that does not exist";
    } catch (const CLibraryError& error) {
        EXPECT_NE(
            std::string(error.what()).find("\"postgres host=192.0.2.1 port=1\" does not exist"),
            std::string::npos)
            << error.what();
    }
}

TEST(LibraryPostgres, ThePasswordComesFromLibpqsPasswordFileOnly) {
    if (const std::optional<std::string> strReason = test::PostgresSkipReason())
        GTEST_SKIP() << *strReason;
    const char* pszUser = std::getenv("TESSARO_TEST_PGPASSWORD_USER");
    const char* pszFile = std::getenv("TESSARO_TEST_PGPASSFILE");
    if (!pszUser || !pszFile)
        GTEST_SKIP() << "no user with a password on the test run's PostgreSQL server";
    test::CTestLibrary owned(EBackEnd::Postgres);
    owned.Admin()->Run("ALTER DATABASE " + owned.DatabaseName() + " OWNER TO " + pszUser, {});
    CLibraryLocation location = owned.Location();
    location.postgres.strUser = pszUser;
    test::CScopedEnvironment environment;
    environment.Unset("PGPASSWORD");
    environment.Set("PGPASSFILE", owned.Dir().Path("keine-passwortdatei"));
    try {
        CPriceLibrary library(OpenLibraryDatabase(location));
        FAIL() << "connected without a password";
    } catch (const CLibraryError& error) {
        EXPECT_NE(std::string(error.what()).find("password"), std::string::npos) << error.what();
    }
    environment.Set("PGPASSFILE", pszFile);
    CPriceLibrary library(OpenLibraryDatabase(location));
    library.Record(Tender("A.01S", Day(2026, 5, 4), {Line("211 151.100", "m3", 1840)}));
    EXPECT_EQ(library.Stats().nLines, 1);
}

TEST(LibraryLocation, TheCommandLinesNamesOfALibrary) {
    const struct {
        const char* pszText;
        bool bValid;
        CLibraryLocation::EKind eKind;
        const char* pszPath;
        CPostgresTarget target;
    } arrCases[] = {
        {"sqlite:/srv/preise.sqlite",
         true,
         CLibraryLocation::EKind::Sqlite,
         "/srv/preise.sqlite",
         {}},
        {"sqlite:", false, CLibraryLocation::EKind::Sqlite, "", {}},
        {"postgresql://server/preise",
         true,
         CLibraryLocation::EKind::Postgres,
         "",
         {"server", "", "preise", ""}},
        {"postgres://kalk@db.example.ch:6543/preise",
         true,
         CLibraryLocation::EKind::Postgres,
         "",
         {"db.example.ch", "6543", "preise", "kalk"}},
        {"postgresql://kalk@[::1]:5433/preis%20liste",
         true,
         CLibraryLocation::EKind::Postgres,
         "",
         {"::1", "5433", "preis liste", "kalk"}},
        {"postgresql://kalk:geheim@server/preise",
         false,
         CLibraryLocation::EKind::Postgres,
         "",
         {}},
        {"postgresql://server/preise?password=geheim",
         false,
         CLibraryLocation::EKind::Postgres,
         "",
         {}},
        {"postgresql://server:abc/preise", false, CLibraryLocation::EKind::Postgres, "", {}},
        {"postgresql://server/", false, CLibraryLocation::EKind::Postgres, "", {}},
        {"postgresql://server/preis%2", false, CLibraryLocation::EKind::Postgres, "", {}},
        {"mysql://server/preise", false, CLibraryLocation::EKind::Sqlite, "", {}},
        {"/srv/preise.sqlite", false, CLibraryLocation::EKind::Sqlite, "", {}},
    };
    for (const auto& testCase : arrCases) {
        SCOPED_TRACE(testCase.pszText);
        std::string strError;
        const std::optional<CLibraryLocation> location =
            CLibraryLocation::Parse(testCase.pszText, strError);
        ASSERT_EQ(location.has_value(), testCase.bValid) << strError;
        if (!location) {
            EXPECT_NE(strError.find(testCase.pszText), std::string::npos) << strError;
            EXPECT_EQ(strError.find("geheim", strError.find(testCase.pszText) +
                                                  std::string(testCase.pszText).size()),
                      std::string::npos);
            continue;
        }
        EXPECT_EQ(location->eKind, testCase.eKind);
        EXPECT_EQ(location->strPath, testCase.pszPath);
        EXPECT_EQ(location->postgres, testCase.target);
        // What Describe writes reads back as the same library.
        std::string strAgain;
        EXPECT_EQ(CLibraryLocation::Parse(location->Describe(), strAgain), location)
            << location->Describe();
    }
}

} // namespace
} // namespace tessaro
