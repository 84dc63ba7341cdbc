// tessaro-cli and the offer's conditions, from outside: "conditions FILE"
// as a table and as JSON, "conditions FILE --set NAME=VALUE" saving them,
// and the steps to the offer sum in "totals".

#include "cprocessrun.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

using tessaro::test::CTempDir;
using tessaro::test::ReadBytes;
using CRun = tessaro::test::CProcessResult;

// The tool in German.
CRun RunCli(std::vector<std::string> listArgs) {
    listArgs.insert(listArgs.begin(), {"--lang", "de"});
    return tessaro::test::RunProcess(tessaro::test::CliArgv(listArgs));
}

std::string Record(std::initializer_list<std::pair<int, std::string>> listFields) {
    std::string strLine;
    for (const auto& [nColumn, strText] : listFields) {
        const size_t nStart = static_cast<size_t>(nColumn - 1);
        if (strLine.size() < nStart + strText.size())
            strLine.resize(nStart + strText.size(), ' ');
        strLine.replace(nStart, strText.size(), strText);
    }
    return strLine;
}

// A tender of one line worth 125.00 with the conditions of a real
// planner's tender, and a lump sum.
std::string Tender() {
    const std::vector<std::string> listLines = {
        Record({{1, "A"}, {8, "001"}, {11, "002"}, {44, "A"}, {82, "12345"}, {93, "Offerte"}}),
        Record({{1, "G211"}, {8, "100"}, {11, "100"}, {42, "2"}, {93, "Aushub"}}),
        Record({{1, "G211"},
                {8, "100"},
                {11, "100"},
                {42, "6"},
                {44, "A"},
                {45, "00000000010000"},
                {62, "+000000001250"}}),
        "C000                                     0  +000000000000000",
        "C001501        00                        1 %+000000000000000++000000000000+000000    "
        "       Rabatt",
        "C002502        01                        1 %+000000000000000++000000000000+000000    "
        "       Skonto",
        "C003203        02                        1 %+000000000000000++000000000000+000800    "
        "       Mehrwertsteuer",
        Record({{1, "C004"},
                {42, "1"},
                {44, "P"},
                {62, "+000000000000"},
                {75, "+000000"},
                {93, "Pauschalabzug"}}),
        Record({{1, "Z"}, {62, "-000000000001"}})};
    std::string strBytes;
    for (const std::string& strLine : listLines)
        strBytes += strLine + "\r\n";
    return strBytes;
}

class CliConditionsTest : public testing::Test {
protected:
    void SetUp() override {
        m_strFile = m_dir.Path("t.01S");
        std::ofstream(m_strFile, std::ios::binary) << Tender();
    }
    json Json(std::vector<std::string> listArgs) {
        listArgs.insert(listArgs.begin(), "--json");
        const CRun run = RunCli(listArgs);
        EXPECT_EQ(run.nStatus, 0) << run.strErr;
        return json::parse(run.strOut, nullptr, false);
    }

    CTempDir m_dir;
    std::string m_strFile;
};

TEST_F(CliConditionsTest, ListsTheConditionsAndTheOfferSum) {
    const CRun run = RunCli({"conditions", m_strFile});
    ASSERT_EQ(run.nStatus, 0) << run.strErr;
    for (const char* pszPart :
         {"  1 Rabatt", "  3 Mehrwertsteuer", "8.00 %", "Pauschalabzug", "Total brutto exkl. MWST",
          "Mehrwertsteuer 8.00 %", "Angebotssumme inkl. MWST"})
        EXPECT_NE(run.strOut.find(pszPart), std::string::npos) << pszPart << "\n" << run.strOut;
    EXPECT_NE(run.strOut.find("135.00\n"), std::string::npos) << run.strOut;

    const json jsonOut = Json({"conditions", m_strFile});
    ASSERT_EQ(jsonOut["conditions"].size(), 4u) << jsonOut;
    const json& mwst = jsonOut["conditions"][2];
    EXPECT_EQ(mwst["text"], "Mehrwertsteuer");
    EXPECT_EQ(mwst["role"], "vat");
    EXPECT_EQ(mwst["form"], "percent");
    EXPECT_EQ(mwst["percent"], 8.0);
    EXPECT_EQ(mwst["kindCode"], "203");
    EXPECT_EQ(mwst["subtotalCode"], "02");
    EXPECT_EQ(mwst["appliesTo"], 125.0);
    EXPECT_EQ(mwst["amount"], 10.0);
    EXPECT_EQ(jsonOut["conditions"][3]["form"], "lumpSum");
    EXPECT_EQ(jsonOut["conditions"][3]["role"], "deduction");
    EXPECT_EQ(jsonOut["offer"]["offerSum"], 135.0);
    EXPECT_EQ(jsonOut["offer"]["inclVat"], true);
}

TEST_F(CliConditionsTest, SetSavesIntoTheRecordsAndTheOfferFile) {
    const std::string strBefore = ReadBytes(m_strFile);
    const CRun run = RunCli({"conditions", m_strFile, "--set", "rabatt=2.5", "--set", "3=8.1 %",
                             "--set", "Pauschalabzug=-1"});
    ASSERT_EQ(run.nStatus, 0) << run.strErr;
    EXPECT_NE(run.strOut.find("Rabatt: 0.00 % -> 2.50 %\n"), std::string::npos) << run.strOut;
    EXPECT_NE(run.strOut.find("Mehrwertsteuer: 8.00 % -> 8.10 %\n"), std::string::npos);
    EXPECT_NE(run.strOut.find("Pauschalabzug: 0.00 -> -1.00\n"), std::string::npos);

    // Columns 75-81 of two records and the file kind: nothing else.
    std::string strExpected = strBefore;
    strExpected[43] = 'C';
    const size_t nRabatt = strBefore.find("\nC001") + 1;
    const size_t nMwst = strBefore.find("\nC003") + 1;
    strExpected.replace(nRabatt + 74, 7, "+000250");
    strExpected.replace(nMwst + 74, 7, "+000810");
    EXPECT_EQ(ReadBytes(m_strFile), strExpected);
    EXPECT_TRUE(fs::exists(m_dir.Path("t.tessaro-offer.json")));

    // 125.00 - 3.13 = 121.87 - 1.00 = 120.87 + 9.79 = 130.66 -> 130.65.
    const json jsonOut = Json({"conditions", m_strFile});
    EXPECT_EQ(jsonOut["conditions"][0]["percent"], 2.5);
    EXPECT_EQ(jsonOut["conditions"][3]["lumpSum"], -1.0);
    EXPECT_EQ(jsonOut["offer"]["offerSum"], 130.65);
    EXPECT_EQ(jsonOut["offer"]["rounding"], -0.01);
}

TEST_F(CliConditionsTest, BadChangesWriteNothing) {
    const std::string strBefore = ReadBytes(m_strFile);
    for (const char* pszSet :
         {"Unbekannt=1", "Rabatt=abc", "9=1", "Pauschalabzug=1%", "=5", "Rabatt"}) {
        const CRun run = RunCli({"conditions", m_strFile, "--set", pszSet});
        EXPECT_EQ(run.nStatus, 1) << "--set " << pszSet;
        EXPECT_NE(run.strErr, "") << "--set " << pszSet;
    }
    // A price list is no condition, and a condition is no price.
    EXPECT_EQ(RunCli({"conditions", m_strFile, "--from", "x.tsv"}).nStatus, 1);
    EXPECT_EQ(RunCli({"price", m_strFile, "--set", "Rabatt=2"}).nStatus, 1);
    EXPECT_EQ(ReadBytes(m_strFile), strBefore);
    EXPECT_FALSE(fs::exists(m_dir.Path("t.tessaro-offer.json")));
}

// What is wrong with a change is said in the run's language (the last
// --lang given counts).
TEST_F(CliConditionsTest, BadChangesAreNamedInTheLanguageOfTheRun) {
    const struct {
        const char* pszSet;
        const char* pszGerman; // stderr in German
    } arrCases[] = {
        {"Rabatt", "--set Rabatt: erwartet wird NAME=VALUE (Text oder Nummer einer Kondition)\n"},
        {"Unbekannt=1", "--set Unbekannt=1: keine solche Kondition in dieser Ausschreibung\n"},
        {"Rabatt=abc", "--set Rabatt=abc: kein Prozentsatz\n"},
        {"Pauschalabzug=1%", "--set Pauschalabzug=1%: kein Betrag\n"},
    };
    for (const auto& c : arrCases) {
        SCOPED_TRACE(c.pszSet);
        std::set<std::string> setMessages;
        for (const char* pszLang : {"de", "fr", "it"}) {
            const CRun run =
                RunCli({"--lang", pszLang, "conditions", m_strFile, "--set", c.pszSet});
            EXPECT_EQ(run.nStatus, 1);
            if (std::string(pszLang) == "de") {
                EXPECT_EQ(run.strErr, c.pszGerman);
            }
            setMessages.insert(run.strErr);
        }
        EXPECT_EQ(setMessages.size(), 3u) << "a message is the same in two languages";
    }
}

TEST_F(CliConditionsTest, TotalsEndWithTheStepsToTheOfferSum) {
    ASSERT_EQ(RunCli({"conditions", m_strFile, "--set", "Rabatt=10", "--set", "Skonto=2"}).nStatus,
              0);
    const CRun run = RunCli({"totals", m_strFile});
    ASSERT_EQ(run.nStatus, 0) << run.strErr;
    // 125.00 - 12.50 = 112.50 - 2.25 = 110.25 + 8.82 = 119.07 -> 119.05.
    for (const char* pszPart :
         {"Total   ", "Rabatt 10.00 %", "-12.50", "Zwischentotal", "112.50", "Skonto 2.00 %",
          "-2.25", "Total netto exkl. MWST", "110.25", "8.82", "Rundung auf 5 Rappen", "-0.02",
          "Angebotssumme inkl. MWST", "119.05"})
        EXPECT_NE(run.strOut.find(pszPart), std::string::npos) << pszPart << "\n" << run.strOut;

    const json jsonOut = Json({"totals", m_strFile});
    EXPECT_EQ(jsonOut["total"], 125.0);
    ASSERT_TRUE(jsonOut.contains("offer")) << jsonOut;
    const json& offer = jsonOut["offer"];
    EXPECT_EQ(offer["offerSum"], 119.05);
    EXPECT_EQ(offer["net"], 110.25);
    EXPECT_EQ(offer["vat"], 8.82);
    std::vector<std::string> listSteps;
    for (const json& step : offer["steps"])
        listSteps.push_back(step["step"]);
    const std::vector<std::string> listExpected = {
        "gross",     "condition", "subtotal",  "condition", "beforeSkonto",
        "condition", "net",       "condition", "rounding",  "offerSum"};
    EXPECT_EQ(listSteps, listExpected);
    EXPECT_EQ(offer["steps"][1]["amount"], -12.5);
    EXPECT_EQ(offer["steps"][1]["appliesTo"], 125.0);
}

} // namespace
