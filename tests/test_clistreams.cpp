// tessaro-cli as one tool of a pipeline and as other programs read it: "-"
// for standard input and standard output, run with real pipes; the JSON of
// every command with its format, money as numbers and the lines of a tender
// named the same way everywhere; and every message of a run in its one
// language.

#include "cprocessrun.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdio>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

const std::string kExamples = TESSARO_EXAMPLES;

// In the example: the first line of 211 111.200 (82.50 an hour) lies in
// file 1 with its price field at byte 3326.
const std::string kKey = "211 111.200";
const std::string kAt = "1:3326";

using tessaro::test::CTempDir;
using tessaro::test::ReadBytes;
using CRun = tessaro::test::CProcessResult;

// A copy of the example tender in a folder of its own, and a scratch folder
// for the tool's private files.
class CWorkspace {
public:
    CWorkspace() {
        fs::create_directories(Work());
        fs::create_directories(m_dir.Path("scratch"));
        fs::create_directories(m_dir.Path("home"));
        for (const char* pszName : {"Muster.01S", "Muster.02S", "Muster.01E"})
            fs::copy_file(fs::path(kExamples) / pszName, Work() / pszName);
    }
    fs::path Work() const { return m_dir.Path("work"); }
    // Writes the bytes into a file of the work folder.
    void Write(const std::string& strName, const std::string& strBytes) const {
        m_dir.Write("work/" + strName, strBytes);
    }

    // tessaro-cli run in the work folder with strIn written to its standard
    // input through a pipe and its standard output read from a pipe, as a
    // shell pipeline runs it; stderr goes to a file. No variable chooses
    // the language, so it is German unless listEnv or --lang says otherwise.
    CRun Run(const std::vector<std::string>& listArgs, const std::string& strIn = std::string(),
             const std::vector<std::string>& listEnv = {}) const {
        tessaro::test::CProcessOptions options;
        options.strCwd = Work().string();
        options.listEnv = {"HOME=" + m_dir.Path("home"), "XDG_DATA_HOME=" + m_dir.Path("home"),
                           "TMPDIR=" + m_dir.Path("scratch")};
        options.listEnv.insert(options.listEnv.end(), listEnv.begin(), listEnv.end());
        options.strIn = strIn;
        options.bPipeOut = true;
        return tessaro::test::RunProcess(tessaro::test::CliArgv(listArgs), options);
    }

    // The files of the work folder and their bytes.
    std::map<std::string, std::string> Files() const {
        std::map<std::string, std::string> mapFiles;
        for (const auto& entry : fs::directory_iterator(Work()))
            mapFiles[entry.path().filename().string()] = ReadBytes(entry.path());
        return mapFiles;
    }

private:
    CTempDir m_dir;
};

json ParseJson(const CRun& run) {
    try {
        return json::parse(run.strOut);
    } catch (const json::exception& error) {
        ADD_FAILURE() << "stdout is not JSON: " << error.what() << "\n"
                      << run.strOut.substr(0, 400) << run.strErr;
        return json();
    }
}

// The price of every quantity line, by key and line, as "list --json" shows
// it.
std::map<std::string, std::vector<double>> Prices(const CWorkspace& workspace) {
    const CRun run = workspace.Run({"--json", "list", "Muster.01S"});
    EXPECT_EQ(run.nStatus, 0) << run.strErr;
    std::map<std::string, std::vector<double>> mapPrices;
    const json listing = ParseJson(run);
    for (const json& position : listing["positions"])
        for (const json& line : position["quantities"])
            mapPrices[position["key"]].push_back(line["price"].get<double>());
    return mapPrices;
}

std::vector<std::string> Lines(const std::string& strText) {
    std::vector<std::string> listLines;
    std::istringstream stream(strText);
    for (std::string strLine; std::getline(stream, strLine);)
        listLines.push_back(strLine);
    return listLines;
}

// ---------------------------------------------------------------------------
// "-" for standard output

TEST(CliStandardOutput, TheCsvOfExportIsTheFilesBytesAndNothingElse) {
    for (const std::vector<std::string>& listOptions :
         {std::vector<std::string>{}, std::vector<std::string>{"--long-text"}}) {
        SCOPED_TRACE(testing::PrintToString(listOptions));
        CWorkspace workspace;
        std::vector<std::string> listArgs{"export"};
        listArgs.insert(listArgs.end(), listOptions.begin(), listOptions.end());
        listArgs.push_back("Muster.01S");
        std::vector<std::string> listToFile = listArgs;
        listToFile.push_back("bill.csv");
        ASSERT_EQ(workspace.Run(listToFile).nStatus, 0);
        const std::map<std::string, std::string> mapBefore = workspace.Files();

        listArgs.push_back("-");
        const CRun run = workspace.Run(listArgs);
        ASSERT_EQ(run.nStatus, 0) << run.strErr;
        EXPECT_EQ(run.strErr, "");
        EXPECT_EQ(run.strOut, ReadBytes(workspace.Work() / "bill.csv"));
        EXPECT_EQ(run.strOut.rfind("\xEF\xBB\xBF"
                                   "NPK-Position;",
                                   0),
                  0u);
        // No file named "-", nothing else written.
        EXPECT_EQ(workspace.Files(), mapBefore);
    }
    // A CSV that cannot be written is an error, as every output is.
    if (fs::exists("/dev/full")) {
        CWorkspace workspace;
        tessaro::test::CProcessOptions options;
        options.strCwd = workspace.Work().string();
        options.strOutPath = "/dev/full";
        const CRun run = tessaro::test::RunProcess(
            tessaro::test::CliArgv({"export", "Muster.01S", "-"}), options);
        EXPECT_EQ(run.nStatus, 3) << run.strErr;
    }
}

TEST(CliStandardOutput, TakesNoOtherFormat) {
    const struct {
        std::vector<std::string> listArgs;
        std::string strErr;
    } arrCases[] = {
        {{"--json", "export", "Muster.01S", "-"},
         "tessaro-cli: --json: in die Standardausgabe (-) schreibt export nur CSV\n"
         "Mehr dazu: tessaro-cli export --help\n"},
        {{"export", "--long-text=notes", "Muster.01S", "-"},
         "tessaro-cli: --long-text=notes: in die Standardausgabe (-) schreibt export nur CSV\n"
         "Mehr dazu: tessaro-cli export --help\n"},
        {{"--lang", "fr", "export", "Muster.01S", "-", "--json"},
         "tessaro-cli: --json : export n'écrit que du CSV sur la sortie standard (-)\n"
         "Pour en savoir plus : tessaro-cli export --help\n"},
    };
    for (const auto& c : arrCases) {
        SCOPED_TRACE(testing::PrintToString(c.listArgs));
        CWorkspace workspace;
        const std::map<std::string, std::string> mapBefore = workspace.Files();
        const CRun run = workspace.Run(c.listArgs);
        EXPECT_EQ(run.nStatus, 1);
        EXPECT_EQ(run.strOut, "");
        EXPECT_EQ(run.strErr, c.strErr);
        EXPECT_EQ(workspace.Files(), mapBefore);
    }
}

// ---------------------------------------------------------------------------
// "-" for standard input

// The CSV the export writes, with the price of one line changed as a Swiss
// Excel writes it.
std::string PricedCsv(const CWorkspace& workspace, const std::string& strKey,
                      const std::string& strPrice) {
    const CRun run = workspace.Run({"export", "Muster.01S", "-"});
    EXPECT_EQ(run.nStatus, 0) << run.strErr;
    std::string strCsv;
    for (const std::string& strLine : Lines(run.strOut)) {
        std::string strRow = strLine;
        if (strRow.rfind(strKey + ";", 0) == 0) {
            // The price is the 13th field.
            size_t nStart = 0;
            for (int i = 0; i < 12; ++i)
                nStart = strRow.find(';', nStart) + 1;
            strRow.replace(nStart, strRow.find(';', nStart) - nStart, strPrice);
        }
        strCsv += strRow + "\n";
    }
    return strCsv;
}

TEST(CliStandardInput, PricesComeThroughByteForByte) {
    // A price list with a byte-order mark, CR LF, a typographic apostrophe
    // and a decimal comma: every byte counts.
    const std::string strList = "\xEF\xBB\xBF" + kKey +
                                "\t1\xE2\x80\x99"
                                "250,5\r\n\r\n211 800.900\t3\r\n";
    const struct {
        const char* pszName;
        std::vector<std::string> listArgs;
        bool bCsv; // standard input is the export's CSV with 211 111.200 priced anew
        std::vector<std::string> listReport;
    } arrCases[] = {
        {"price --from -",
         {"price", "Muster.01S", "--from", "-"},
         false,
         {kKey + "@" + kAt + " 82.50 -> 1250.50", "211 800.900@1:13057 0.00 -> 3.00"}},
        {"import-prices of a price list",
         {"import-prices", "Muster.01S", "-"},
         false,
         {"~ " + kKey + "@" + kAt + "  82.50 -> 1'250.50  (Zeile 1)",
          "+ 211 800.900@1:13057  3.00  (Zeile 3)",
          "1 neue Preise, 1 geänderte Preise, 0 ohne Treffer, 0 Konflikte"}},
        {"import-prices of the export's CSV",
         {"import-prices", "Muster.01S", "-"},
         true,
         {"~ " + kKey + "@" + kAt + "  82.50 -> 1'250.50  (Zeile 2)",
          "0 neue Preise, 1 geänderte Preise, 0 ohne Treffer, 0 Konflikte"}},
    };
    for (const auto& c : arrCases) {
        SCOPED_TRACE(c.pszName);
        CWorkspace workspace;
        std::map<std::string, std::vector<double>> mapExpected = Prices(workspace);
        mapExpected[kKey][0] = 1250.5;
        if (!c.bCsv)
            mapExpected["211 800.900"][0] = 3.0;
        const std::string strIn = c.bCsv ? PricedCsv(workspace, kKey, "1'250.50") : strList;
        const CRun run = workspace.Run(c.listArgs, strIn);
        ASSERT_EQ(run.nStatus, 0) << run.strErr;
        EXPECT_EQ(Lines(run.strOut), c.listReport);
        // The report is all of stdout; what the save says is on stderr.
        EXPECT_EQ(run.strErr, "Speichern beendet.\n");
        EXPECT_EQ(Prices(workspace), mapExpected);
    }
}

TEST(CliStandardInput, InputAtFaultIsNamedAndChangesNothing) {
    const struct {
        std::vector<std::string> listArgs;
        std::string strIn;
        std::string strErr;
    } arrCases[] = {
        {{"price", "Muster.01S", "--from", "-"},
         kKey + "\tabc\n",
         "Standardeingabe, Zeile 1: \"abc\" ist kein Preis. Es wurde nichts übernommen.\n"},
        {{"import-prices", "Muster.01S", "-"},
         kKey + "\t1\n" + kKey + "\n",
         "Standardeingabe, Zeile 2: erwartet wird KEY<TAB>PRICE oder "
         "KEY<TAB>[FILE:]OFFSET<TAB>PRICE\n"},
        {{"--lang", "it", "import-prices", "Muster.01S", "-"},
         kKey + "\tx:1\t5\n",
         "input standard, riga 1: x:1 non è la posizione di un campo del prezzo (OFFSET o "
         "FILE:OFFSET)\n"},
        {{"price", "Muster.01S", "--from", "-"},
         "",
         "tessaro-cli: es fehlt --set / --from\nMehr dazu: tessaro-cli price --help\n"},
    };
    for (const auto& c : arrCases) {
        SCOPED_TRACE(testing::PrintToString(c.listArgs));
        CWorkspace workspace;
        const std::map<std::string, std::string> mapBefore = workspace.Files();
        const CRun run = workspace.Run(c.listArgs, c.strIn);
        EXPECT_EQ(run.nStatus, 1);
        EXPECT_EQ(run.strOut, "");
        EXPECT_EQ(run.strErr, c.strErr);
        EXPECT_EQ(workspace.Files(), mapBefore);
    }
}

// ---------------------------------------------------------------------------
// The JSON

// The number at pointer of the JSON, as a reader takes it and as the text
// shows it: money is a number with two decimals.
void ExpectMoney(const json& jsonOut, const std::string& strText, const std::string& strPointer,
                 double dValue, const std::string& strWritten) {
    SCOPED_TRACE(strPointer);
    const json::json_pointer pointer(strPointer);
    ASSERT_TRUE(jsonOut.contains(pointer)) << jsonOut.dump();
    ASSERT_TRUE(jsonOut.at(pointer).is_number()) << jsonOut.at(pointer);
    EXPECT_DOUBLE_EQ(jsonOut.at(pointer).get<double>(), dValue);
    const std::string strKey = strPointer.substr(strPointer.rfind('/') + 1);
    const std::string strPair = "\"" + strKey + "\": " + strWritten;
    EXPECT_TRUE(strText.find(strPair + ",\n") != std::string::npos ||
                strText.find(strPair + "\n") != std::string::npos)
        << strKey << " is not written as " << strWritten;
}

TEST(CliJson, EveryCommandWritesItsFormatAndMoneyAsNumbers) {
    const std::string strLibrary = "sqlite:library.sqlite";
    const struct {
        const char* pszName;
        std::vector<std::vector<std::string>> listBefore; // commands run first
        std::vector<std::string> listArgs;
        std::string strIn;
        // JSON pointer, value, as written
        std::vector<std::tuple<std::string, double, std::string>> listMoney;
    } arrCases[] = {
        {"info", {}, {"--json", "info", "Muster.01S"}, "", {}},
        {"list",
         {},
         {"--json", "list", "Muster.01S"},
         "",
         {{"/positions/0/quantities/0/price", 82.5, "82.50"}}},
        {"totals", {}, {"--json", "totals", "Muster.01S"}, "", {{"/total", 206065.9, "206065.90"}}},
        {"conditions", {}, {"--json", "conditions", "Muster.01S"}, "", {}},
        {"price",
         {},
         {"--json", "price", "Muster.01S", "--set", kKey + "=90"},
         "",
         {{"/lines/0/old", 82.5, "82.50"}, {"/lines/0/new", 90.0, "90.00"}}},
        {"import-prices",
         {},
         {"--json", "import-prices", "--dry-run", "Muster.01S", "-"},
         kKey + "\t12.5\n",
         {{"/lines/0/old", 82.5, "82.50"}, {"/lines/0/new", 12.5, "12.50"}}},
        {"library add",
         {},
         {"--json", "library", "--library", strLibrary, "add", "Muster.01S"},
         "",
         {}},
        {"library show",
         {{"library", "--library", strLibrary, "add", "Muster.01S"}},
         {"--json", "library", "--library", strLibrary, "show", "211 151.100"},
         "",
         {{"/entries/0/price", 18.4, "18.40"}, {"/units/m3/latest", 18.4, "18.40"}}},
        {"library stats",
         {{"library", "--library", strLibrary, "add", "Muster.01S"}},
         {"--json", "library", "--library", strLibrary, "stats"},
         "",
         {}},
        {"library suggest",
         {{"library", "--library", strLibrary, "add", "Muster.01S"}},
         {"--json", "library", "--library", strLibrary, "suggest", "--dry-run", "Muster.01S"},
         "",
         {}},
    };
    for (const auto& c : arrCases) {
        SCOPED_TRACE(c.pszName);
        CWorkspace workspace;
        for (const std::vector<std::string>& listBefore : c.listBefore)
            ASSERT_EQ(workspace.Run(listBefore).nStatus, 0);
        const CRun run = workspace.Run(c.listArgs, c.strIn);
        ASSERT_EQ(run.nStatus, 0) << run.strErr;
        const json jsonOut = ParseJson(run);
        ASSERT_TRUE(jsonOut.is_object());
        ASSERT_TRUE(jsonOut.contains("format")) << run.strOut.substr(0, 200);
        EXPECT_TRUE(jsonOut["format"].is_number_integer());
        EXPECT_EQ(jsonOut["format"], 1);
        for (const auto& [strPointer, dValue, strWritten] : c.listMoney)
            ExpectMoney(jsonOut, run.strOut, strPointer, dValue, strWritten);
    }
}

// The lines of a tender are "FILE:OFFSET" in the text and the JSON of both
// commands that change prices; where an imported price came from is a row
// number or a file name, never a sentence in the run's language.
TEST(CliJson, LinesAndSourcesAreNamedTheSameWayByPriceAndImport) {
    CWorkspace workspace;
    const std::string strEarlier = (workspace.Work() / "Muster.01S").string();
    const struct {
        const char* pszName;
        std::vector<std::string> listArgs;
        std::string strIn;
        json jsonSource; // the keys that say where the first line came from
    } arrCases[] = {
        {"price", {"price", "Muster.01S", "--set", kKey + "@" + kAt + "=7"}, "", json::object()},
        {"price from a list",
         {"price", "Muster.01S", "--from", "-"},
         "\n" + kKey + "\t" + kAt + "\t7\n",
         json::object()},
        {"import of a price list",
         {"import-prices", "--dry-run", "Muster.01S", "-"},
         "\n" + kKey + "\t7\n",
         {{"row", 2}}},
        {"import of a sheet",
         {"import-prices", "--dry-run", "Muster.01S", "-"},
         PricedCsv(workspace, kKey, "7"),
         {{"row", 2}}},
    };
    for (const auto& c : arrCases) {
        SCOPED_TRACE(c.pszName);
        for (const char* pszLang : {"de", "it"}) {
            SCOPED_TRACE(pszLang);
            CWorkspace run;
            std::vector<std::string> listArgs{"--lang", pszLang, "--json"};
            listArgs.insert(listArgs.end(), c.listArgs.begin(), c.listArgs.end());
            const CRun jsonRun = run.Run(listArgs, c.strIn);
            ASSERT_EQ(jsonRun.nStatus, 0) << jsonRun.strErr;
            const json jsonOut = ParseJson(jsonRun);
            ASSERT_EQ(jsonOut["lines"].size(), 1u) << jsonOut.dump(2);
            const json& line = jsonOut["lines"][0];
            EXPECT_EQ(line["key"], kKey);
            EXPECT_EQ(line["at"], kAt);
            EXPECT_EQ(line["file"], 1);
            EXPECT_EQ(line["offset"], 3326);
            EXPECT_EQ(line["oldPriced"], true);
            EXPECT_FALSE(line.contains("source")) << line;
            for (const auto& [strKey, value] : c.jsonSource.items())
                EXPECT_EQ(line[strKey], value) << strKey;
        }
        // The text names the line the same way.
        CWorkspace text;
        const CRun run = text.Run(c.listArgs, c.strIn);
        ASSERT_EQ(run.nStatus, 0) << run.strErr;
        EXPECT_NE(run.strOut.find(kKey + "@" + kAt + " "), std::string::npos) << run.strOut;
    }

    // Prices of an earlier tender name its file, and a row of a list that
    // matches nothing its row.
    CWorkspace earlier;
    ASSERT_EQ(earlier.Run({"price", "Muster.01S", "--set", kKey + "=7"}).nStatus, 0);
    CRun run = workspace.Run({"--json", "import-prices", "--dry-run", "Muster.01S",
                              (earlier.Work() / "Muster.01S").string()});
    ASSERT_EQ(run.nStatus, 0) << run.strErr;
    json jsonOut = ParseJson(run);
    size_t nChanges = 0;
    for (const json& line : jsonOut["lines"]) {
        SCOPED_TRACE(line.dump());
        // Every line of the plan comes from that tender, a change or a
        // conflict of its prices.
        EXPECT_EQ(line["sourceFile"], "Muster.01S");
        EXPECT_FALSE(line.contains("row"));
        EXPECT_FALSE(line.contains("source"));
        if (line["action"] == "change") {
            EXPECT_EQ(line["at"], kAt);
            ++nChanges;
        }
    }
    EXPECT_EQ(nChanges, 1u) << jsonOut.dump(2);
    run = workspace.Run({"--json", "import-prices", "--dry-run", "Muster.01S", "-"},
                        "211 111.200\t1\n999 999.999\t5\n");
    ASSERT_EQ(run.nStatus, 0) << run.strErr;
    jsonOut = ParseJson(run);
    ASSERT_EQ(jsonOut["lines"].size(), 2u) << jsonOut.dump(2);
    for (const json& line : jsonOut["lines"]) {
        EXPECT_EQ(line["row"], line["action"] == "unmatched" ? 2 : 1) << line;
        EXPECT_FALSE(line.contains("source")) << line;
    }
}

// ---------------------------------------------------------------------------
// One language per run

// Words of English that are none of German, French or Italian, as they
// stood in the tool's messages and labels.
bool HasEnglish(const std::string& strText, std::string& strFound) {
    static const std::set<std::string> setEnglish{
        "the",      "is",      "not",       "has",        "no",       "of",       "or",
        "expected", "missing", "ambiguous", "offset",     "line",     "lines",    "price",
        "write",    "cannot",  "names",     "needs",      "holds",    "packed",   "this",
        "tender",   "such",    "another",   "name",       "settings", "database", "broken",
        "after",    "address", "number",    "percentage", "amount",   "without",  "titles",
        "blocks",   "years",   "texts",     "variants",   "selected", "label",    "columns",
        "chapter",  "priced",  "unpriced",  "quantity",   "text",     "read"};
    // A word is a run of letters; only words of ASCII lower case are
    // compared, since the syntax of the usage (KEY, FILE) is the same in
    // every language and a word with an accent is none of English.
    std::string strWord;
    bool bCompared = true;
    for (size_t i = 0; i <= strText.size(); ++i) {
        const unsigned char ch = i < strText.size() ? static_cast<unsigned char>(strText[i]) : ' ';
        if (ch >= 'a' && ch <= 'z') {
            strWord += static_cast<char>(ch);
            continue;
        }
        if ((ch >= 'A' && ch <= 'Z') || ch >= 0x80) {
            strWord += static_cast<char>(ch);
            bCompared = false;
            continue;
        }
        if (bCompared && setEnglish.count(strWord)) {
            strFound = strWord;
            return true;
        }
        strWord.clear();
        bCompared = true;
    }
    return false;
}

// Every refusal of the tool and of the core it passes on, in German, French
// and Italian: each says it in the run's language, none in English.
TEST(CliLanguage, EveryMessageOfARunIsInItsLanguage) {
    const std::string strBadCsv = "NPK-Position;Preis\r\n\"211 111.200;5\r\n";
    const struct {
        std::vector<std::string> listArgs;
        std::string strIn;
    } arrCases[] = {
        {{"price", "Muster.01S", "--set", kKey}, ""},
        {{"price", "Muster.01S", "--set", kKey + "@=1"}, ""},
        {{"price", "Muster.01S", "--set", kKey + "@x=1"}, ""},
        {{"price", "Muster.01S", "--set", kKey + "=abc"}, ""},
        {{"price", "Muster.01S", "--set", "999 999.999=1"}, ""},
        {{"price", "Muster.01S", "--set", "211 151.250=1"}, ""},
        {{"price", "Muster.01S", "--set", kKey + "@1=1"}, ""},
        {{"price", "Muster.01S", "--from", "-"}, kKey + "\n"},
        {{"price", "Muster.01S", "--from", "-"}, kKey + "\t\t1\n"},
        {{"price", "Muster.01S", "--from", "weg.tsv"}, ""},
        {{"import-prices", "Muster.01S", "-"}, kKey + "\t1\t2\t3\n"},
        {{"import-prices", "Muster.01S", "bad.csv"}, ""},
        {{"import-prices", "Muster.01S", "weg.csv"}, ""},
        {{"conditions", "Muster.01S", "--set", "Rabatt"}, ""},
        {{"conditions", "Muster.01S", "--set", "Unbekannt=1"}, ""},
        {{"pack", "Muster.01S", "out.VSIA"}, ""},
        {{"unpack", "Muster.01S"}, ""},
        {{"export", "Muster.01S", "out.txt"}, ""},
        {{"--json", "export", "Muster.01S", "-"}, ""},
        {{"list", "--jsn", "Muster.01S"}, ""},
        {{"list"}, ""},
        {{"info", "gone.01S"}, ""},
        {{"library", "--library", "mysql://server/preise", "stats"}, ""},
        {{"library", "--library", "postgresql://kalk:geheim@server/preise", "stats"}, ""},
        {{"library", "--library", "postgresql://server/preise?sslmode=require", "stats"}, ""},
        {{"library", "--library", "postgresql://server:x/preise", "stats"}, ""},
        {{"library", "--library", "postgresql://server", "stats"}, ""},
        {{"library", "--library", "sqlite:", "stats"}, ""},
    };
    for (const auto& c : arrCases) {
        SCOPED_TRACE(testing::PrintToString(c.listArgs));
        std::map<std::string, std::string> mapErr;
        for (const char* pszLang : {"de", "fr", "it"}) {
            CWorkspace workspace;
            workspace.Write("bad.csv", strBadCsv);
            std::vector<std::string> listArgs{"--lang", pszLang};
            listArgs.insert(listArgs.end(), c.listArgs.begin(), c.listArgs.end());
            const CRun run = workspace.Run(listArgs, c.strIn);
            EXPECT_NE(run.nStatus, 0) << pszLang;
            EXPECT_NE(run.strErr, "") << pszLang;
            std::string strWord;
            EXPECT_FALSE(HasEnglish(run.strErr, strWord))
                << pszLang << ": \"" << strWord << "\" in " << run.strErr;
            mapErr[pszLang] = run.strErr;
        }
        // A message left in one language reads the same in all three.
        EXPECT_NE(mapErr["de"], mapErr["fr"]);
        EXPECT_NE(mapErr["de"], mapErr["it"]);
        EXPECT_NE(mapErr["fr"], mapErr["it"]);
    }

    // What the tool prints of a tender: labels, columns, the total.
    for (const char* pszCommand : {"info", "totals", "list"})
        for (const char* pszLang : {"de", "fr", "it"}) {
            SCOPED_TRACE(std::string(pszCommand) + " " + pszLang);
            CWorkspace workspace;
            const CRun run = workspace.Run({"--lang", pszLang, pszCommand, "Muster.01S"});
            ASSERT_EQ(run.nStatus, 0) << run.strErr;
            std::string strWord;
            EXPECT_FALSE(HasEnglish(run.strOut, strWord)) << "\"" << strWord << "\" in\n"
                                                          << run.strOut;
            if (std::string(pszCommand) != "info")
                continue;
            // Every value of "info" stands in the 25th column, whatever
            // the label's language.
            for (const std::string& strLine : Lines(run.strOut)) {
                std::u32string strChars;
                for (const char ch : strLine)
                    if ((static_cast<unsigned char>(ch) & 0xC0) != 0x80)
                        strChars += static_cast<char32_t>(static_cast<unsigned char>(ch));
                ASSERT_GT(strChars.size(), 24u) << strLine;
                EXPECT_TRUE(strChars[23] == U' ' && strChars[24] != U' ') << strLine;
            }
        }
}

} // namespace
