// "tessaro-cli library" from outside, as a script uses it, on both back
// ends of the price library: old offers (the example tender and generated
// ones) recorded, a new tender priced from them and saved, the listings,
// two programs recording at once, and a library that cannot be reached.

#include "clibrarytestsupport.h"
#include "cprocessrun.h"
#include "ctendergenerator.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <map>
#include <memory>

namespace tessaro {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using test::CTestLibrary;
using test::EBackEnd;

using CRun = test::CProcessResult;

// tessaro-cli started in a folder, in German, with the data folder given and
// no password of the user's; Finish waits for it.
class CCli : public test::CProcessRun {
public:
    CCli(const std::vector<std::string>& listArgs, const std::string& strFolder,
         const std::string& strDataFolder)
        : CProcessRun(test::CliArgv(listArgs), Options(strFolder, strDataFolder)) {}

private:
    static test::CProcessOptions Options(const std::string& strFolder,
                                         const std::string& strDataFolder) {
        std::string strData = strDataFolder;
        while (strData.size() > 1 && strData.back() == '/')
            strData.pop_back();
        test::CProcessOptions options;
        options.strCwd = strFolder;
        options.listEnv = {"XDG_DATA_HOME=" + strData};
        options.listUnset = {"PGPASSFILE", "PGPASSWORD"};
        return options;
    }
};

json Json(const CRun& run) {
    try {
        return json::parse(run.strOut);
    } catch (const json::exception& error) {
        ADD_FAILURE() << "no JSON: " << error.what() << "\n" << run.strOut << run.strErr;
        return json();
    }
}

// The prices of a tender by key, as "list --json" shows them.
std::map<std::string, std::vector<std::optional<std::string>>> Prices(const json& listing) {
    std::map<std::string, std::vector<std::optional<std::string>>> mapPrices;
    for (const json& position : listing["positions"])
        for (const json& line : position["quantities"]) {
            char szPrice[32];
            std::snprintf(szPrice, sizeof(szPrice), "%.2f", line["price"].get<double>());
            mapPrices[position["key"]].push_back(
                line["priced"].get<bool>() ? std::optional<std::string>(szPrice) : std::nullopt);
        }
    return mapPrices;
}

class CliLibraryTest : public testing::TestWithParam<EBackEnd> {
protected:
    void SetUp() override {
        m_pLibrary = std::make_unique<CTestLibrary>(GetParam());
        TESSARO_REQUIRE_BACK_END(*m_pLibrary);
        test::CopyExample(m_work.Path(""));
    }
    // Runs tessaro-cli library with --library naming the test's library.
    CRun Library(std::vector<std::string> listArgs) {
        listArgs.insert(listArgs.begin(), {"library", "--library", m_pLibrary->LocationText()});
        return Cli(listArgs);
    }
    CRun Cli(const std::vector<std::string>& listArgs) {
        return CCli(listArgs, m_work.Path(""), m_data.Path("")).Finish();
    }
    // A generated tender of its positions as an old, priced offer
    // ("Alt.01S") and the same tender without prices ("Neu.01S").
    void WriteGenerated() {
        bench::CTenderOptions options;
        options.nPositions = 300;
        options.nSeed = 7;
        std::string strError;
        ASSERT_TRUE(
            bench::WriteTender(bench::GenerateTender(options), m_work.Path("Neu"), strError))
            << strError;
        options.bPrices = true;
        ASSERT_TRUE(
            bench::WriteTender(bench::GenerateTender(options), m_work.Path("Alt"), strError))
            << strError;
    }

    test::CTempDir m_work;
    test::CTempDir m_data;
    std::unique_ptr<CTestLibrary> m_pLibrary;
};

TEST_P(CliLibraryTest, AddRecordsEachTenderOnceHoweverOftenItIsAdded) {
    CRun run = Library({"add", "Muster.01S"});
    ASSERT_EQ(run.nStatus, 0) << run.strErr;
    EXPECT_EQ(run.strOut, "Muster.01S: 29 Zeilen in die Preisbibliothek übernommen\n");
    run = Library({"add", "Muster.01S", "Muster.01S"});
    ASSERT_EQ(run.nStatus, 0) << run.strErr;
    json stats = Json(Library({"stats", "--json"}));
    EXPECT_EQ(stats["tenders"], 1);
    EXPECT_EQ(stats["lines"], 29);
    EXPECT_EQ(stats["schemaVersion"], 1);

    // A file that is no tender is named and the others are still recorded.
    test::CTempDir other;
    fs::copy_file(m_work.Path("Muster.01S"), m_work.Path("Zweit.01S"));
    fs::copy_file(m_work.Path("Muster.02S"), m_work.Path("Zweit.02S"));
    m_work.Write("Kaputt.01S", "keine Ausschreibung\n");
    run = Library({"add", "Kaputt.01S", "Zweit.01S"});
    EXPECT_EQ(run.nStatus, 2);
    EXPECT_NE(run.strErr.find("Kaputt.01S"), std::string::npos) << run.strErr;
    EXPECT_NE(run.strOut.find("Zweit.01S: 29 Zeilen"), std::string::npos) << run.strOut;
    stats = Json(Library({"stats", "--json"}));
    EXPECT_EQ(stats["tenders"], 2);
    EXPECT_EQ(stats["lines"], 58);
}

TEST_P(CliLibraryTest, SuggestPricesAGeneratedTenderFromTheOldOffersAndSavesIt) {
    WriteGenerated();
    CRun run = Library({"add", "Alt.01S", "Muster.01S"});
    ASSERT_EQ(run.nStatus, 0) << run.strErr;
    const auto mapOld = Prices(Json(Cli({"list", "--json", "Alt.01S"})));
    const auto mapBefore = Prices(Json(Cli({"list", "--json", "Neu.01S"})));
    const std::string strBytesBefore = test::ReadBytes(m_work.Path("Neu.01S"));

    // A dry run saves nothing and says what would change.
    run = Library({"suggest", "--dry-run", "--json", "Neu.01S"});
    ASSERT_EQ(run.nStatus, 0) << run.strErr;
    const json plan = Json(run);
    EXPECT_EQ(plan["saved"], false);
    EXPECT_GT(plan["counts"]["price"].get<int>(), 100);
    EXPECT_EQ(test::ReadBytes(m_work.Path("Neu.01S")), strBytesBefore);

    run = Library({"suggest", "Neu.01S"});
    ASSERT_EQ(run.nStatus, 0) << run.strErr;
    const auto mapAfter = Prices(Json(Cli({"list", "--json", "Neu.01S"})));
    ASSERT_EQ(mapAfter.size(), mapBefore.size());
    size_t nPriced = 0;
    for (const auto& [strKey, listOld] : mapOld) {
        SCOPED_TRACE(strKey);
        // The old offer's price of a position, when its lines agree on one.
        std::set<std::optional<std::string>> setOld(listOld.begin(), listOld.end());
        setOld.erase(std::nullopt);
        const auto& listNew = mapAfter.at(strKey);
        if (setOld.size() == 1) {
            for (const auto& strNew : listNew)
                EXPECT_EQ(strNew, *setOld.begin());
            nPriced += listNew.size();
        } else if (setOld.empty()) {
            EXPECT_EQ(listNew, mapBefore.at(strKey));
        }
    }
    EXPECT_GT(nPriced, 100u);
}

TEST_P(CliLibraryTest, SuggestTakesTheMedianTheUpliftAndTheRoundingItIsGiven) {
    ASSERT_EQ(Library({"add", "Muster.01S"}).nStatus, 0);
    fs::copy_file(m_work.Path("Muster.01S"), m_work.Path("Neu.01S"));
    fs::copy_file(m_work.Path("Muster.02S"), m_work.Path("Neu.02S"));
    ASSERT_EQ(Cli({"price", "Neu.01S", "--set", "211 151.100=1"}).nStatus, 0);
    CRun run = Library({"suggest", "--dry-run", "--median", "3", "--uplift", "3.5", "--round", "5",
                        "--only-unpriced", "Neu.01S"});
    ASSERT_EQ(run.nStatus, 0) << run.strErr;
    // Only the example's one unpriced line is a candidate; the library
    // knows it in no offer.
    EXPECT_EQ(run.strOut.find("211 151.100"), std::string::npos) << run.strOut;
    run = Library({"suggest", "--dry-run", "--uplift", "3.5", "--round", "5", "Neu.01S"});
    ASSERT_EQ(run.nStatus, 0) << run.strErr;
    // 18.40 + 3.5 % = 19.044, to 5 Rappen 19.05.
    EXPECT_NE(run.strOut.find("~ 211 151.100@1:5938  1.00 -> 19.05  (Bibliothek: Angebot "),
              std::string::npos)
        << run.strOut;
    EXPECT_NE(run.strOut.find("Teuerung +3.5 %)"), std::string::npos) << run.strOut;
}

TEST_P(CliLibraryTest, ShowAndStatsListWhatTheLibraryHolds) {
    ASSERT_EQ(Library({"add", "Muster.01S"}).nStatus, 0);
    CRun run = Library({"show", "211151100"});
    ASSERT_EQ(run.nStatus, 0) << run.strErr;
    const std::vector<std::string> listLines = [&] {
        std::vector<std::string> list;
        std::istringstream stream(run.strOut);
        for (std::string strLine; std::getline(stream, strLine);)
            list.push_back(strLine);
        return list;
    }();
    ASSERT_EQ(listLines.size(), 2u) << run.strOut;
    EXPECT_EQ(listLines[0].rfind("211 151.100 m3  Bibliothek: 18.40 — 1 Angebot, ", 0), 0u);
    EXPECT_NE(listLines[1].find("A 85.500 m3  18.40  Muster.01S  24031 ZFH Im Grütacker"),
              std::string::npos)
        << listLines[1];
    const json shown = Json(Library({"show", "211 151.100", "--unit", "m3", "--json"}));
    ASSERT_EQ(shown["entries"].size(), 1u);
    EXPECT_EQ(shown["entries"][0]["price"], 18.4);
    EXPECT_EQ(shown["entries"][0]["catalogueYear"], 2017);
    EXPECT_EQ(shown["units"]["m3"]["offers"], 1);
    EXPECT_EQ(Json(Library({"show", "211 151.100", "--unit", "m2", "--json"}))["entries"].size(),
              0u);
    run = Library({"show", "999 999.999"});
    EXPECT_EQ(run.strOut, "Keine Einträge für 999 999.999 in der Preisbibliothek.\n");
    run = Library({"stats"});
    ASSERT_EQ(run.nStatus, 0) << run.strErr;
    EXPECT_NE(run.strOut.find("Angebote:               1\n"), std::string::npos) << run.strOut;
    EXPECT_NE(run.strOut.find("Zeilen:                 29\n"), std::string::npos) << run.strOut;
    EXPECT_NE(run.strOut.find("Preisbibliothek:        " + m_pLibrary->LocationText() + "\n"),
              std::string::npos)
        << run.strOut;
}

// Two programs recording at once, from a library that neither has opened
// yet: its schema is made once, and each tender ends recorded once.
TEST_P(CliLibraryTest, TwoWritersAtOnceLeaveEachTenderRecordedOnce) {
    fs::copy_file(m_work.Path("Muster.01S"), m_work.Path("Zweit.01S"));
    fs::copy_file(m_work.Path("Muster.02S"), m_work.Path("Zweit.02S"));
    constexpr int kRuns = 8;
    for (int nRun = 0; nRun < kRuns; ++nRun) {
        SCOPED_TRACE("run " + std::to_string(nRun));
        CTestLibrary fresh(GetParam());
        auto args = [&](const char* pszFile) {
            return std::vector<std::string>{"library", "--library", fresh.LocationText(),
                                            "add",     pszFile,     "Zweit.01S"};
        };
        CCli first(args("Muster.01S"), m_work.Path(""), m_data.Path(""));
        CCli second(args("Muster.01S"), m_work.Path(""), m_data.Path(""));
        const CRun runFirst = first.Finish();
        const CRun runSecond = second.Finish();
        ASSERT_EQ(runFirst.nStatus, 0) << runFirst.strErr;
        ASSERT_EQ(runSecond.nStatus, 0) << runSecond.strErr;
        const CLibraryStats stats = fresh.Open()->Stats();
        ASSERT_EQ(stats.nTenders, 2);
        ASSERT_EQ(stats.nLines, 58);
    }
}

INSTANTIATE_TEST_SUITE_P(BothBackEnds, CliLibraryTest,
                         testing::Values(EBackEnd::Sqlite, EBackEnd::Postgres),
                         [](const testing::TestParamInfo<EBackEnd>& info) {
                             return std::string(test::BackEndName(info.param));
                         });

class CliLibraryFaults : public testing::Test {
protected:
    void SetUp() override { test::CopyExample(m_work.Path("")); }
    CRun Cli(const std::vector<std::string>& listArgs) {
        return CCli(listArgs, m_work.Path(""), m_data.Path("")).Finish();
    }
    test::CTempDir m_work;
    test::CTempDir m_data;
};

TEST_F(CliLibraryFaults, ALibraryThatIsDownOrDamagedEndsWith4AndTheTenderStaysAsItWas) {
    const std::string strDamaged = m_work.Write("kaputt.sqlite", std::string(8192, 'x'));
    const std::string strBefore = test::ReadBytes(m_work.Path("Muster.01S"));
    for (const std::string& strLibrary :
         {std::string("postgresql://tessaro@127.0.0.1:1/preise"), "sqlite:" + strDamaged}) {
        for (const std::vector<std::string>& listCommand :
             {std::vector<std::string>{"suggest", "Muster.01S"},
              {"add", "Muster.01S"},
              {"stats"},
              {"show", "211 151.100"}}) {
            std::vector<std::string> listArgs{"library", "--library", strLibrary};
            listArgs.insert(listArgs.end(), listCommand.begin(), listCommand.end());
            const CRun run = Cli(listArgs);
            SCOPED_TRACE(strLibrary + " " + listCommand[0]);
            EXPECT_EQ(run.nStatus, 4);
            EXPECT_EQ(run.strErr.rfind("Preisbibliothek nicht erreichbar: ", 0), 0u) << run.strErr;
            EXPECT_EQ(std::count(run.strErr.begin(), run.strErr.end(), '\n'), 1) << run.strErr;
        }
    }
    EXPECT_EQ(test::ReadBytes(m_work.Path("Muster.01S")), strBefore);
    EXPECT_EQ(test::ReadBytes(strDamaged), std::string(8192, 'x'));
}

TEST_F(CliLibraryFaults, WithoutALibraryNamedTheDesksOwnIsUsed) {
    ASSERT_EQ(Cli({"library", "add", "Muster.01S"}).nStatus, 0);
    EXPECT_TRUE(fs::exists(m_data.Path("Tessaro/preisbibliothek.sqlite")));
    const CRun run = Cli({"--json", "library", "stats"});
    ASSERT_EQ(run.nStatus, 0) << run.strErr;
    EXPECT_EQ(Json(run)["lines"], 29);
    EXPECT_EQ(Json(run)["library"], "sqlite:" + m_data.Path("Tessaro/preisbibliothek.sqlite"));
}

TEST_F(CliLibraryFaults, WrongOptionsAreUsageErrors) {
    const struct {
        std::vector<std::string> listArgs;
        const char* pszMessage; // in stderr; empty: the usage
    } arrCases[] = {
        {{"library"}, ""},
        {{"library", "show"}, ""},
        {{"library", "stats", "extra"}, ""},
        {{"library", "--median", "0", "suggest", "Muster.01S"}, ""},
        {{"library", "--unit", "m3", "stats"}, ""},
        {{"library", "--median", "3", "add", "Muster.01S"}, ""},
        {{"library", "--round", "10", "suggest", "Muster.01S"}, ""},
        {{"library", "--uplift", "drei", "suggest", "Muster.01S"},
         "drei ist keine Teuerung in Prozent"},
        {{"library", "--library", "postgresql://kalk:geheim@server/preise", "stats"},
         "Tessaro nimmt kein Passwort an"},
        {{"library", "--library", "mysql://server/preise", "stats"}, "keine Preisbibliothek"},
    };
    for (const auto& testCase : arrCases) {
        SCOPED_TRACE(testing::PrintToString(testCase.listArgs));
        const CRun run = Cli(testCase.listArgs);
        EXPECT_EQ(run.nStatus, 1);
        EXPECT_NE(run.strErr.find(*testCase.pszMessage ? testCase.pszMessage : "library"),
                  std::string::npos)
            << run.strErr;
    }
    EXPECT_FALSE(fs::exists(m_data.Path("Tessaro")));
}

} // namespace
} // namespace tessaro
