// tessaro-cli tested from outside, as a contractor's script uses it: the
// binary is started with arguments, and its exit status, stdout and stderr
// are checked. Small tenders are written by the tests into a temporary folder,
// record by record at their columns, so each test shows its input.

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// ---------------------------------------------------------------------------
// Temporary folders and running the tool

class CTempDir {
public:
    CTempDir() {
        static int s_nCounter = 0;
        std::random_device random;
        m_path = fs::temp_directory_path() /
                 ("tessaro_cli_test_" + std::to_string(::getpid()) + "_" +
                  std::to_string(++s_nCounter) + "_" + std::to_string(random()));
        fs::create_directories(m_path);
    }
    ~CTempDir() {
        std::error_code ec;
        fs::remove_all(m_path, ec);
    }
    CTempDir(const CTempDir&) = delete;
    CTempDir& operator=(const CTempDir&) = delete;

    const fs::path& Path() const { return m_path; }

private:
    fs::path m_path;
};

std::string ReadBytes(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

struct CRunResult {
    int nStatus = -1; // exit status, 128 + signal number when killed
    std::string strOut;
    std::string strErr;
};

bool IsLocaleVariable(const std::string& strEntry) {
    for (const char* pszName : {"LANGUAGE=", "LC_ALL=", "LC_MESSAGES=", "LANG=", "HOME="})
        if (strEntry.rfind(pszName, 0) == 0)
            return true;
    return false;
}

// Runs tessaro-cli in the folder cwd. The child gets this process's
// environment without the variables that choose the language (so German is
// the default unless listEnv sets one) and with HOME in a throwaway folder.
CRunResult RunCli(const std::vector<std::string>& listArgs, const fs::path& cwd,
                  const std::vector<std::string>& listEnv = {}) {
    CRunResult result;
    CTempDir capture;
    const fs::path pathOut = capture.Path() / "stdout";
    const fs::path pathErr = capture.Path() / "stderr";
    const fs::path pathHome = capture.Path() / "home";
    fs::create_directories(pathHome);

    std::vector<std::string> listArgv{TESSARO_CLI};
    listArgv.insert(listArgv.end(), listArgs.begin(), listArgs.end());
    std::vector<char*> vecArgv;
    for (std::string& strArg : listArgv)
        vecArgv.push_back(strArg.data());
    vecArgv.push_back(nullptr);

    std::vector<std::string> listEnvironment;
    for (char** ppEntry = environ; *ppEntry; ++ppEntry)
        if (!IsLocaleVariable(*ppEntry))
            listEnvironment.emplace_back(*ppEntry);
    listEnvironment.push_back("HOME=" + pathHome.string());
    listEnvironment.insert(listEnvironment.end(), listEnv.begin(), listEnv.end());
    std::vector<char*> vecEnv;
    for (std::string& strEntry : listEnvironment)
        vecEnv.push_back(strEntry.data());
    vecEnv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, pathOut.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, pathErr.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addchdir_np(&actions, cwd.c_str());
    pid_t pid = 0;
    const int nSpawn =
        posix_spawn(&pid, TESSARO_CLI, &actions, nullptr, vecArgv.data(), vecEnv.data());
    posix_spawn_file_actions_destroy(&actions);
    if (nSpawn != 0) {
        ADD_FAILURE() << "cannot start " << TESSARO_CLI << ": error " << nSpawn;
        return result;
    }
    int nWait = 0;
    while (::waitpid(pid, &nWait, 0) < 0) {
        if (errno != EINTR) {
            ADD_FAILURE() << "waitpid failed";
            return result;
        }
    }
    result.nStatus = WIFEXITED(nWait) ? WEXITSTATUS(nWait) : 128 + WTERMSIG(nWait);
    result.strOut = ReadBytes(pathOut);
    result.strErr = ReadBytes(pathErr);
    return result;
}

json ParseJson(const std::string& strText) {
    try {
        return json::parse(strText);
    } catch (const json::exception& e) {
        ADD_FAILURE() << "stdout is not JSON: " << e.what() << "\n" << strText.substr(0, 400);
        return json();
    }
}

std::set<std::string> KeysOf(const json& object) {
    std::set<std::string> setKeys;
    if (object.is_object())
        for (const auto& item : object.items())
            setKeys.insert(item.key());
    return setKeys;
}

std::vector<std::string> SplitLines(const std::string& strText) {
    std::vector<std::string> listLines;
    std::istringstream stream(strText);
    for (std::string strLine; std::getline(stream, strLine);)
        listLines.push_back(strLine);
    return listLines;
}

std::vector<std::string> Tokens(const std::string& strLine) {
    std::vector<std::string> listTokens;
    std::istringstream stream(strLine);
    for (std::string strToken; stream >> strToken;)
        listTokens.push_back(strToken);
    return listTokens;
}

// ---------------------------------------------------------------------------
// Building tender files

// Columns (1-based) of the record fields the fixtures use.
constexpr int kColKind = 1;
constexpr int kColChapter = 2;
constexpr int kColPosition = 8;     // in A: first SIA version number
constexpr int kColSubPosition = 11; // in A: second SIA version number
constexpr int kColTextBlock = 14;
constexpr int kColLineType = 42;
constexpr int kColFileKind = 44;     // A record
constexpr int kColQuantityKind = 44; // G record, line type 6
constexpr int kColQuantity = 45;     // 14 digits, three implied decimals
constexpr int kColUnit = 59;
constexpr int kColPrice = 62;       // 13 characters, two implied decimals; in Z: continuation
constexpr int kColCatalogueNo = 82; // in A: project id
constexpr int kColText = 93;

struct CField {
    int nColumn;
    std::string strText;
};

// One record line: each text placed at its 1-based column, blanks between.
// Fields must come in column order and must not overlap.
std::string Record(const std::vector<CField>& listFields) {
    std::string strLine;
    for (const CField& field : listFields) {
        const size_t nStart = static_cast<size_t>(field.nColumn - 1);
        if (strLine.size() > nStart)
            ADD_FAILURE() << "field at column " << field.nColumn << " overlaps: " << strLine;
        strLine.resize(nStart, ' ');
        strLine += field.strText;
    }
    return strLine;
}

std::string HeaderRecord(const std::string& strFileKind, const std::string& strProjectId,
                         const std::string& strName) {
    return Record({{kColKind, "A"},
                   {kColPosition, "001"},
                   {kColSubPosition, "002"},
                   {kColFileKind, strFileKind},
                   {kColCatalogueNo, strProjectId},
                   {kColText, strName}});
}

std::string EndRecord(int nContinuation) {
    char szField[16];
    std::snprintf(szField, sizeof(szField), "%+013d", nContinuation);
    return Record({{kColKind, "Z"}, {kColPrice, szField}});
}

// Field texts exactly as the file holds them.
struct CQuantityRecord {
    std::string strKind;
    std::string strQuantity; // 14 characters
    std::string strPrice;    // 13 characters
};

struct CPositionRecords {
    std::string strChapter, strPosition, strSubPosition;
    std::string strTitle, strText, strUnit; // texts in code page 850
    std::vector<CQuantityRecord> listQuantities;
};

std::vector<std::string> PositionRecords(const CPositionRecords& p) {
    // A G record of this position with the further fields.
    auto key = [&p](std::initializer_list<CField> listRest) {
        std::vector<CField> listFields{{kColKind, "G"},
                                       {kColChapter, p.strChapter},
                                       {kColPosition, p.strPosition},
                                       {kColSubPosition, p.strSubPosition}};
        listFields.insert(listFields.end(), listRest.begin(), listRest.end());
        return Record(listFields);
    };
    std::vector<std::string> listLines{
        key({{kColLineType, "2"}, {kColText, p.strTitle}}),
        key({{kColTextBlock, "00"}, {kColLineType, "3"}, {kColText, p.strText}}),
        key({{kColLineType, "5"}, {kColUnit, p.strUnit}}),
    };
    for (const CQuantityRecord& q : p.listQuantities)
        listLines.push_back(key({{kColLineType, "6"},
                                 {kColQuantityKind, q.strKind},
                                 {kColQuantity, q.strQuantity},
                                 {kColPrice, q.strPrice}}));
    return listLines;
}

// A tender file: header, positions, and the end record unless nContinuation
// is empty.
std::vector<std::string> TenderLines(const std::string& strFileKind,
                                     const std::vector<CPositionRecords>& listPositions,
                                     std::optional<int> nContinuation) {
    std::vector<std::string> listLines{HeaderRecord(strFileKind, "31337", "Kleines Muster")};
    for (const CPositionRecords& position : listPositions) {
        std::vector<std::string> listRecords = PositionRecords(position);
        listLines.insert(listLines.end(), listRecords.begin(), listRecords.end());
    }
    if (nContinuation)
        listLines.push_back(EndRecord(*nContinuation));
    return listLines;
}

void WriteLines(const fs::path& path, const std::vector<std::string>& listLines,
                const std::string& strEol) {
    std::ofstream file(path, std::ios::binary);
    for (const std::string& strLine : listLines)
        file << strLine << strEol;
    ASSERT_TRUE(file.good()) << path;
}

// Two positions of chapter 311: one quantity line, then two (a price written
// without sign, and a blank price). "\x81" is the ü of code page 850.
// clang-format off
const std::vector<CPositionRecords> kWallPositions{
    {"311", "111", "100", "St" "\x81" "tzmauer", "Beton C25/30", "m3",
     {{"A", "00000000012500", "+000000014550"}}},
    {"311", "112", "100", "Schalung", "Typ 2", "m2",
     {{"A", "00000000040000", "0000000003250"},
      {"B", "00000000001000", "             "}}},
};
// One position of chapter 312; "\x84" is the ä of code page 850.
const std::vector<CPositionRecords> kRoofPositions{
    {"312", "121", "100", "W" "\x84" "nde", "Holz", "st",
     {{"C", "00000000003000", "+000000120000"}}},
};
// clang-format on

// ---------------------------------------------------------------------------
// Checking price offsets against the file bytes

std::string Field(const std::string& strLine, int nColumn, int nWidth) {
    const size_t nStart = static_cast<size_t>(nColumn - 1);
    return nStart < strLine.size() ? strLine.substr(nStart, static_cast<size_t>(nWidth))
                                   : std::string();
}

double FieldNumber(const std::string& strField) {
    return std::strtod(strField.c_str(), nullptr);
}

// Every quantity line carries the byte offset of its price field in the file
// it came from, where the prices are written back in place. Checks each
// offset against the bytes of that file: 61 bytes before it starts a G
// record of line type 6 of the same position, and that record's fields hold
// the line's kind, quantity and price (the 13 bytes at the offset).
void ExpectOffsetsPointAtPriceFields(const json& jsonList,
                                     const std::function<fs::path(int)>& fnFileOf) {
    std::map<int, std::string> mapBytes;
    int nChecked = 0;
    for (const json& position : jsonList.at("positions")) {
        const std::string strKey = position.at("key");
        for (const json& q : position.at("quantities")) {
            const int nFile = q.at("fileNo");
            auto it = mapBytes.find(nFile);
            if (it == mapBytes.end())
                it = mapBytes.emplace(nFile, ReadBytes(fnFileOf(nFile))).first;
            const std::string& strBytes = it->second;
            const long long nOffset = q.at("priceOffset");
            SCOPED_TRACE(strKey + ", file " + std::to_string(nFile) + ", offset " +
                         std::to_string(nOffset));
            ++nChecked;

            const long long nLineStart = nOffset - 61;
            ASSERT_GE(nLineStart, 0);
            ASSERT_LT(nOffset, static_cast<long long>(strBytes.size()));
            EXPECT_TRUE(nLineStart == 0 || strBytes[static_cast<size_t>(nLineStart - 1)] == '\n')
                << "no line starts 61 bytes before the offset";
            const size_t nStart = static_cast<size_t>(nLineStart);
            const std::string strLine =
                strBytes.substr(nStart, strBytes.find_first_of("\r\n", nStart) - nStart);
            EXPECT_EQ(Field(strLine, 1, 1), "G") << strLine;
            EXPECT_EQ(Field(strLine, kColLineType, 1), "6") << strLine;
            EXPECT_EQ(std::atoi(Field(strLine, kColChapter, 3).c_str()),
                      std::stoi(strKey.substr(0, 3)))
                << strLine;
            EXPECT_EQ(std::atoi(Field(strLine, kColPosition, 3).c_str()),
                      std::stoi(strKey.substr(4, 3)))
                << strLine;
            EXPECT_EQ(std::atoi(Field(strLine, kColSubPosition, 3).c_str()),
                      std::stoi(strKey.substr(8, 3)))
                << strLine;
            EXPECT_EQ(Field(strLine, kColQuantityKind, 1), q.at("kind").get<std::string>())
                << strLine;
            EXPECT_DOUBLE_EQ(FieldNumber(Field(strLine, kColQuantity, 14)) / 1000.0,
                             q.at("quantity").get<double>());
            const std::string strPriceField = strBytes.substr(static_cast<size_t>(nOffset), 13);
            EXPECT_EQ(strPriceField.substr(0, strPriceField.find_first_of("\r\n")),
                      Field(strLine, kColPrice, 13));
            EXPECT_DOUBLE_EQ(FieldNumber(Field(strLine, kColPrice, 13)) / 100.0,
                             q.at("price").get<double>());
        }
    }
    EXPECT_GT(nChecked, 0) << "no quantity lines to check";
}

// ---------------------------------------------------------------------------
// The example tender as JSON

const std::string kExamples = TESSARO_EXAMPLES;
const std::string kMuster = kExamples + "/Muster.01S";

class ExampleJsonTest : public testing::Test {
protected:
    static void SetUpTestSuite() {
        CRunResult run = RunCli({"--json", "list", kMuster}, fs::current_path());
        s_nStatus = run.nStatus;
        s_strErr = run.strErr;
        s_json = ParseJson(run.strOut);
    }
    void SetUp() override {
        ASSERT_EQ(s_nStatus, 0) << s_strErr;
        ASSERT_TRUE(s_json.is_object());
    }
    static json* FindPosition(const std::string& strKey) {
        for (json& position : s_json["positions"])
            if (position.at("key") == strKey)
                return &position;
        return nullptr;
    }

    static inline int s_nStatus = -1;
    static inline std::string s_strErr;
    static inline json s_json;
};

TEST_F(ExampleJsonTest, HasExactlyTheDocumentedKeys) {
    EXPECT_EQ(KeysOf(s_json),
              (std::set<std::string>{"header", "files", "catalogueLabel", "hierarchyColumns",
                                     "catalogues", "counts", "positions"}));
    EXPECT_EQ(KeysOf(s_json["header"]),
              (std::set<std::string>{"projectId", "projectName", "projectTitle", "documentId",
                                     "siaVersion"}));
    EXPECT_EQ(KeysOf(s_json["files"]), (std::set<std::string>{"1", "2"}));
    EXPECT_EQ(KeysOf(s_json["hierarchyColumns"]),
              (std::set<std::string>{"count", "chapter", "ogl", "psl", "varg", "var", "lnr", "ekg",
                                     "et"}));
    EXPECT_EQ(
        KeysOf(s_json["catalogues"]),
        (std::set<std::string>{"chapterTitles", "oglPslTitles", "vargVarTitles", "ekgTitles",
                               "etTitles", "chapterYears", "chapterTexts", "selectedVariants"}));
    EXPECT_EQ(KeysOf(s_json["counts"]),
              (std::set<std::string>{"positions", "quantityLines", "textBlocks"}));

    const std::set<std::string> setPositionKeys{"key",    "marker",    "unit",       "title",
                                                "text",   "textLines", "joinedText", "joinedLines",
                                                "blocks", "quantities"};
    const std::set<std::string> setBlockKeys{"number", "text", "lines"};
    const std::set<std::string> setQuantityKeys{
        "kind", "quantity", "price", "amount", "fileNo", "priceOffset", "chapter",
        "ogl",  "psl",      "varg",  "var",    "lnr",    "ekg",         "et"};
    ASSERT_TRUE(s_json["positions"].is_array());
    for (json& position : s_json["positions"]) {
        SCOPED_TRACE(position["key"].dump());
        EXPECT_EQ(KeysOf(position), setPositionKeys);
        for (const char* pszText : {"key", "marker", "unit", "title", "text", "joinedText"})
            EXPECT_TRUE(position[pszText].is_string()) << pszText;
        EXPECT_TRUE(position["textLines"].is_number_integer());
        EXPECT_TRUE(position["joinedLines"].is_number_integer());
        for (json& block : position["blocks"]) {
            EXPECT_EQ(KeysOf(block), setBlockKeys);
            EXPECT_TRUE(block["number"].is_number_integer() && block["lines"].is_number_integer());
            EXPECT_TRUE(block["text"].is_string());
        }
        for (json& q : position["quantities"]) {
            EXPECT_EQ(KeysOf(q), setQuantityKeys);
            EXPECT_TRUE(q["kind"].is_string() && q["kind"].get<std::string>().size() == 1)
                << q["kind"];
            for (const char* pszNumber : {"quantity", "price", "amount"})
                EXPECT_TRUE(q[pszNumber].is_number()) << pszNumber;
            EXPECT_TRUE(q["fileNo"].is_number_integer() && q["priceOffset"].is_number_integer());
            for (const char* pszCode : {"chapter", "ogl", "psl", "varg", "var", "lnr", "ekg", "et"})
                EXPECT_TRUE(q[pszCode].is_string()) << pszCode;
        }
    }
}

TEST_F(ExampleJsonTest, HeaderCataloguesAndHierarchyColumns) {
    EXPECT_EQ(s_json["header"], (json{{"projectId", "24031"},
                                      {"projectName", "ZFH Im Grütacker, 8610 Uster"},
                                      {"projectTitle", "ZFH Im Grütacker, 8610 Uster"},
                                      {"documentId", "000001"},
                                      {"siaVersion", "12"}}));
    EXPECT_EQ(s_json["files"], (json{{"1", kExamples + "/Muster"}, {"2", kExamples + "/Muster"}}));
    EXPECT_EQ(s_json["catalogueLabel"], ":BKP");
    // The LNR column is never shown.
    EXPECT_EQ(s_json["hierarchyColumns"], (json{{"count", 7},
                                                {"chapter", 0},
                                                {"ogl", 1},
                                                {"psl", 2},
                                                {"varg", 3},
                                                {"var", 4},
                                                {"lnr", -1},
                                                {"ekg", 5},
                                                {"et", 6}}));
    json& catalogues = s_json["catalogues"];
    EXPECT_EQ(catalogues["chapterTitles"],
              (json{{"211.00", "Baumeisterarbeiten"},
                    {"214.00", "Montagebau in Holz\nElementbau, Dach und Wände"},
                    {"221.00", "Fenster, Aussentüren, Tore\naus Holz und Holz-Metall"}}));
    EXPECT_EQ(catalogues["selectedVariants"], (json{{"V01", "001"}}));
    // Muster.01E adds ET3 and keeps the tender's text of ET1; it brings
    // one EKG and two OGL/PSL titles, and a newer catalogue year for 211.
    EXPECT_EQ(catalogues["etTitles"], (json{{"ET1", "Etappe 1: Rohbau"},
                                            {"ET2", "Etappe 2: Gebäudehülle"},
                                            {"ET3", "Etappe 3: Umgebung"}}));
    EXPECT_EQ(catalogues["ekgTitles"], (json{{"C01", "Bodenplatte, Fundament"},
                                             {"C02", "Wandkonstruktion"},
                                             {"C03", "Stützen, Unterzüge"},
                                             {"C04", "Decke, Dachkonstruktion"},
                                             {"E03", "Einbauten in Aussenwand"}}));
    EXPECT_EQ(catalogues["oglPslTitles"].size(), 9u);
    EXPECT_EQ(catalogues["vargVarTitles"].size(), 3u);
    EXPECT_EQ(catalogues["chapterYears"],
              (json{{"211", "2017"}, {"214", "1998"}, {"221", "2005"}}));
}

TEST_F(ExampleJsonTest, HoldsTheWholeSetOfBothFiles) {
    // 28 positions of the tender and 211 151.250 of the hierarchy file.
    json& positions = s_json["positions"];
    EXPECT_EQ(positions.size(), 29u);
    std::set<int> setFiles;
    std::set<std::string> setChapters;
    size_t nLines = 0, nBlocks = 0;
    std::vector<std::string> listReserve;
    for (json& position : positions) {
        setChapters.insert(position["key"].get<std::string>().substr(0, 3));
        nBlocks += position["blocks"].size();
        if (position["marker"] != "")
            listReserve.push_back(position["key"].get<std::string>() + " " +
                                  position["marker"].get<std::string>());
        for (json& q : position["quantities"]) {
            ++nLines;
            setFiles.insert(q["fileNo"].get<int>());
            EXPECT_DOUBLE_EQ(q["amount"].get<double>(),
                             q["price"].get<double>() * q["quantity"].get<double>())
                << position["key"];
        }
    }
    EXPECT_EQ(setFiles, (std::set<int>{1, 2}));
    EXPECT_EQ(setChapters, (std::set<std::string>{"211", "214", "221"}));
    EXPECT_EQ(nLines, 30u);
    EXPECT_EQ(nBlocks, 6u);
    EXPECT_EQ(s_json["counts"],
              (json{{"positions", 29}, {"quantityLines", 30}, {"textBlocks", 6}}));
    // Only the reserve position has a key with a 9 in it.
    EXPECT_EQ(listReserve, std::vector<std::string>{"211 800.900 R"});

    // The hierarchy file's position is listed in key order, without quantities.
    std::vector<std::string> listKeys;
    for (json& position : positions)
        listKeys.push_back(position["key"]);
    EXPECT_TRUE(std::is_sorted(listKeys.begin(), listKeys.end()));
    json* pAdded = FindPosition("211 151.250");
    ASSERT_NE(pAdded, nullptr);
    EXPECT_EQ((*pAdded)["quantities"], json::array());
    EXPECT_EQ((*pAdded)["unit"], "");
}

TEST_F(ExampleJsonTest, QuantityLinesCarryTheirFields) {
    const struct {
        const char* pszKey;
        size_t nLine;
        const char* pszKind;
        double dQuantity, dPrice;
        int nFile;
        const char *pszChapter, *pszOgl, *pszPsl, *pszVarg, *pszVar, *pszLnr, *pszEkg, *pszEt;
    } arrCases[] = {
        {"211 111.200", 0, "W", 0.0, 82.5, 1, "211.00", "", "", "", "", "", "", "ET1"},
        {"211 113.100", 0, "A", 1.0, 18500.0, 1, "211.00", "30", "", "", "", "1001", "", "ET1"},
        {"211 245.100", 1, "A", 156.0, 72.0, 1, "211.00", "", "", "V01", "002", "", "C01", "ET1"},
        {"211 412.100", 1, "A", 98.75, 98.0, 1, "211.00", "20", "20.1", "", "", "", "C02", "ET1"},
        {"211 800.900", 0, "A", 1.0, 0.0, 1, "211.00", "", "", "", "", "", "", ""},
        {"214 411.100", 0, "L", 8.0, 185.0, 2, "214.00", "", "", "", "", "2001", "", "ET2"},
        {"221 600.100", 0, "S", 4.0, 320.0, 2, "221.00", "30", "", "", "", "", "", "ET2"},
    };
    for (const auto& c : arrCases) {
        SCOPED_TRACE(std::string(c.pszKey) + " line " + std::to_string(c.nLine));
        json* pPosition = FindPosition(c.pszKey);
        ASSERT_NE(pPosition, nullptr);
        ASSERT_LT(c.nLine, (*pPosition)["quantities"].size());
        json& q = (*pPosition)["quantities"][c.nLine];
        EXPECT_EQ(q["kind"], c.pszKind);
        EXPECT_DOUBLE_EQ(q["quantity"].get<double>(), c.dQuantity);
        EXPECT_DOUBLE_EQ(q["price"].get<double>(), c.dPrice);
        EXPECT_EQ(q["fileNo"], c.nFile);
        EXPECT_EQ(q["chapter"], c.pszChapter);
        EXPECT_EQ(q["ogl"], c.pszOgl);
        EXPECT_EQ(q["psl"], c.pszPsl);
        EXPECT_EQ(q["varg"], c.pszVarg);
        EXPECT_EQ(q["var"], c.pszVar);
        EXPECT_EQ(q["lnr"], c.pszLnr);
        EXPECT_EQ(q["ekg"], c.pszEkg);
        EXPECT_EQ(q["et"], c.pszEt);
    }
}

TEST_F(ExampleJsonTest, TextsAreUtf8) {
    json* pPosition = FindPosition("211 113.000");
    ASSERT_NE(pPosition, nullptr);
    EXPECT_EQ((*pPosition)["text"],
              "Installationsplatz auf dem\nGrundstück, Zufahrt nur über\nden Grütackerweg.");
    EXPECT_EQ((*pPosition)["textLines"], 3);
    pPosition = FindPosition("211 245.100");
    ASSERT_NE(pPosition, nullptr);
    EXPECT_EQ((*pPosition)["title"], "Perimeterdämmung Bodenplatte");
    EXPECT_EQ(
        (*pPosition)["blocks"],
        (json::array({{{"number", 1},
                       {"text", "Variante 001: XPS-Platten,\nDruckfestigkeit 300 kPa."},
                       {"lines", 2}},
                      {{"number", 2}, {"text", "Variante 002: Schaumglas."}, {"lines", 1}}})));
}

// The example files end their lines in CR LF.
TEST_F(ExampleJsonTest, PriceOffsetsPointAtThePriceFieldsInTheFiles) {
    ASSERT_NE(ReadBytes(kMuster).find("\r\n"), std::string::npos);
    ExpectOffsetsPointAtPriceFields(s_json, [](int nFile) {
        return fs::path(kExamples) / ("Muster.0" + std::to_string(nFile) + "S");
    });
}

TEST_F(ExampleJsonTest, InfoIsListWithoutPositions) {
    CRunResult run = RunCli({"info", "--json", kMuster}, fs::current_path());
    ASSERT_EQ(run.nStatus, 0) << run.strErr;
    json jsonExpected = s_json;
    jsonExpected.erase("positions");
    EXPECT_EQ(ParseJson(run.strOut), jsonExpected);
}

// ---------------------------------------------------------------------------
// A small tender of our own, with CR LF and with LF line ends

class LineEndTest : public testing::TestWithParam<const char*> {};

TEST_P(LineEndTest, OffsetsAndValuesOfASmallTender) {
    CTempDir dir;
    WriteLines(dir.Path() / "tiny.01S", TenderLines("A", kWallPositions, -1), GetParam());
    CRunResult run = RunCli({"--json", "list", "tiny.01S"}, dir.Path());
    ASSERT_EQ(run.nStatus, 0) << run.strErr;
    EXPECT_EQ(run.strErr, "");
    json jsonList = ParseJson(run.strOut);
    ASSERT_TRUE(jsonList.is_object());
    EXPECT_EQ(jsonList["header"]["projectId"], "31337");
    EXPECT_EQ(jsonList["header"]["siaVersion"], "12");
    EXPECT_EQ(jsonList["files"], (json{{"1", "tiny"}}));

    json& positions = jsonList["positions"];
    ASSERT_EQ(positions.size(), 2u);
    EXPECT_EQ(positions[0]["key"], "311 111.100");
    EXPECT_EQ(positions[0]["title"], "Stützmauer");
    EXPECT_EQ(positions[0]["unit"], "m3");
    EXPECT_EQ(positions[1]["key"], "311 112.100");
    EXPECT_EQ(positions[1]["text"], "Typ 2");
    const struct {
        size_t nPosition, nLine;
        const char* pszKind;
        double dQuantity, dPrice;
    } arrLines[] = {{0, 0, "A", 12.5, 145.5}, {1, 0, "A", 40.0, 32.5}, {1, 1, "B", 1.0, 0.0}};
    for (const auto& l : arrLines) {
        ASSERT_LT(l.nLine, positions[l.nPosition]["quantities"].size());
        json& q = positions[l.nPosition]["quantities"][l.nLine];
        EXPECT_EQ(q["kind"], l.pszKind);
        EXPECT_DOUBLE_EQ(q["quantity"].get<double>(), l.dQuantity);
        EXPECT_DOUBLE_EQ(q["price"].get<double>(), l.dPrice);
        EXPECT_EQ(q["fileNo"], 1);
    }
    ExpectOffsetsPointAtPriceFields(jsonList, [&dir](int) { return dir.Path() / "tiny.01S"; });
}

INSTANTIATE_TEST_SUITE_P(Eol, LineEndTest, testing::Values("\r\n", "\n"),
                         [](const testing::TestParamInfo<const char*>& info) {
                             return std::string(info.param) == "\n" ? "LF" : "CRLF";
                         });

// ---------------------------------------------------------------------------
// The table of "list": numbers as the grid shows them

TEST(CliList, NumberCellsAsTheGridShowsThem) {
    // Expected: the leading tokens of the quantity line — kind, quantity,
    // unit, price, amount; an empty cell leaves no token, so the chapter
    // label follows when the amount (or price) is empty. In French and
    // Italian the catalogue kind "BKP" is not the language's own, so the
    // chapter label stays the bare catalogue number.
    const struct {
        const char* pszLang;
        const char* pszKey;
        size_t nLine;
        std::vector<std::string> listTokens;
    } arrCases[] = {
        {"de", "211 113.100", 0, {"A", "1.000", "gl", "18'500.00", "18'500.00"}},
        {"de", "211 111.200", 0, {"W", "per", "h", "82.50", "211.00"}},
        {"fr", "211 111.200", 0, {"W", "par", "h", "82.50", "21100"}},
        {"it", "211 111.200", 0, {"W", "per", "h", "82.50", "21100"}},
        {"de", "211 241.100", 0, {"B", "(156.000)", "m2", "14.20", "2'215.20"}},
        {"de", "211 311.100", 0, {"C", "[4'850.000]", "kg", "2.35", "11'397.50"}},
        {"de", "214 512.100", 0, {"R", "(20.000)", "m2", "48.00", "(960.00)"}},
        {"de", "221 500.100", 0, {"Q", "22.000", "st", "145.00", "(3'190.00)"}},
        {"de", "221 600.100", 0, {"S", "[4.000]", "st", "320.00", "(1'280.00)"}},
        {"de", "211 245.100", 0, {"A", "156.000", "m2", "38.50", "6'006.00"}},
        {"de", "211 245.100", 1, {"A", "156.000", "m2", "72.00", "(11'232.00)"}},
        {"de", "221 311.100", 0, {"A", "2.000", "st", "221.00"}},
        {"de", "211 800.900", 0, {"A", "1.000", "gl", "211.00"}},
        {"fr", "214 311.100", 0, {"K", "3.600", "m3", "1'450.00", "5'220.00"}},
        {"it", "221 121.100", 0, {"B", "(2.000)", "st", "6'850.00", "13'700.00"}},
    };
    std::map<std::string, std::vector<std::string>> mapOutput;
    for (const char* pszLang : {"de", "fr", "it"}) {
        CRunResult run = RunCli({"--lang", pszLang, "list", kMuster}, fs::current_path());
        ASSERT_EQ(run.nStatus, 0) << pszLang << ": " << run.strErr;
        mapOutput[pszLang] = SplitLines(run.strOut);
    }
    for (const auto& c : arrCases) {
        SCOPED_TRACE(std::string(c.pszLang) + " " + c.pszKey + " line " + std::to_string(c.nLine));
        const std::vector<std::string>& listLines = mapOutput[c.pszLang];
        // The position's own line has the key after the marker; its quantity
        // lines follow, indented by four, until the next position.
        std::vector<std::string> listQuantityLines;
        bool bInPosition = false;
        for (const std::string& strLine : listLines) {
            const bool bPositionLine = strLine.rfind("    ", 0) != 0;
            if (bPositionLine)
                bInPosition = strLine.find(c.pszKey) <= 2;
            else if (bInPosition && strLine.size() > 5 && strLine[4] != ' ' && strLine[4] != '[')
                listQuantityLines.push_back(strLine);
        }
        ASSERT_LT(c.nLine, listQuantityLines.size());
        std::vector<std::string> listTokens = Tokens(listQuantityLines[c.nLine]);
        listTokens.resize(std::min(listTokens.size(), c.listTokens.size()));
        EXPECT_EQ(listTokens, c.listTokens) << listQuantityLines[c.nLine];
    }
}

// ---------------------------------------------------------------------------
// The header of "info" in each language

// Number of characters (not bytes) of a UTF-8 text.
size_t CharacterCount(const std::string& strText) {
    size_t nCount = 0;
    for (char ch : strText)
        if ((static_cast<unsigned char>(ch) & 0xC0) != 0x80)
            ++nCount;
    return nCount;
}

TEST(CliInfo, HeaderLabelsInEachLanguage) {
    const struct {
        const char* pszName;
        std::vector<std::string> listArgs, listEnv;
        std::vector<std::string> listLabels; // project id, name, document id, SIA version
    } arrCases[] = {
        {"default German", {}, {}, {"Prj-ID:", "Prj-Bezeichnung:", "Dok-ID:", "SIA Version:"}},
        {"--lang fr",
         {"--lang", "fr"},
         {},
         {"ID proj.:", "Désignation proj.:", "ID doc.:", "Version SIA:"}},
        {"--lang it",
         {"--lang", "it"},
         {},
         {"ID prog.:", "Denominazione prog.:", "ID doc.:", "Versione SIA:"}},
        {"LANG=fr_CH",
         {},
         {"LANG=fr_CH.UTF-8"},
         {"ID proj.:", "Désignation proj.:", "ID doc.:", "Version SIA:"}},
        {"--lang de over LANG=it_CH",
         {"--lang", "de"},
         {"LANG=it_CH.UTF-8"},
         {"Prj-ID:", "Prj-Bezeichnung:", "Dok-ID:", "SIA Version:"}},
    };
    const std::vector<std::string> listValues{"24031", "ZFH Im Grütacker, 8610 Uster", "000001",
                                              "12"};
    for (const auto& c : arrCases) {
        SCOPED_TRACE(c.pszName);
        std::vector<std::string> listArgs = c.listArgs;
        listArgs.insert(listArgs.end(), {"info", kMuster});
        CRunResult run = RunCli(listArgs, fs::current_path(), c.listEnv);
        ASSERT_EQ(run.nStatus, 0) << run.strErr;
        const std::vector<std::string> listLines = SplitLines(run.strOut);
        ASSERT_GE(listLines.size(), 4u) << run.strOut;
        std::set<size_t> setValueColumns;
        for (size_t i = 0; i < 4; ++i) {
            const std::string& strLine = listLines[i];
            const std::string& strLabel = c.listLabels[i];
            ASSERT_EQ(strLine.rfind(strLabel, 0), 0u) << "line " << i << ": " << strLine;
            const std::string strRest = strLine.substr(strLabel.size());
            EXPECT_TRUE(!strRest.empty() && strRest[0] == ' ')
                << "no blank after the label: " << strLine;
            const size_t nValue = strRest.find_first_not_of(' ');
            EXPECT_EQ(nValue == std::string::npos ? "" : strRest.substr(nValue), listValues[i])
                << strLine;
            setValueColumns.insert(CharacterCount(strLine) - CharacterCount(listValues[i]));
        }
        EXPECT_EQ(setValueColumns.size(), 1u) << "the values do not line up:\n" << run.strOut;
        // The counts follow the header; their labels are the same in every language.
        bool bCountFound = false;
        for (const std::string& strLine : listLines)
            bCountFound =
                bCountFound || Tokens(strLine) == std::vector<std::string>{"Positions:", "29"};
        EXPECT_TRUE(bCountFound) << run.strOut;
    }
}

// ---------------------------------------------------------------------------
// Exit status and messages

const std::string kMessageFileMissing = "Die Datei %s konnt nicht gefunden weden.\n(Falls Sie von "
                                        "Disketten laden legen Sie bitte\ndie nächste "
                                        "Diskette ein).";
const std::string kMessageNotSiaFile = "Das gewählte File ist kein SIA-File (IfA 92).\nEin "
                                       "SIA-File muss mit \".0xS\" enden (wobei x eine Zahl sein "
                                       "muss).";
const std::string kMessageWrongFileKind =
    "Die SIA- 451 Datei ist vom falschen Typ.\nEinlesen Abgebrochen";
const std::string kMessageLoadFailed = "Die Ausschreibung %s konnte nicht geladen werden.";

std::string WithName(const std::string& strMessage, const std::string& strName) {
    std::string strText = strMessage;
    strText.replace(strText.find("%s"), 2, strName);
    return strText;
}

using FnSetUp = std::function<void(const fs::path&)>;

// A case's setup that writes the small tender into the working folder.
FnSetUp WriteTender(const std::string& strName, const std::string& strFileKind,
                    std::optional<int> nContinuation) {
    return [=](const fs::path& dir) {
        WriteLines(dir / strName, TenderLines(strFileKind, kWallPositions, nContinuation), "\r\n");
    };
}

TEST(CliExit, StatusAndMessage) {
    const FnSetUp nothing = [](const fs::path&) {};
    const FnSetUp directory = [](const fs::path& dir) { fs::create_directory(dir / "x.01S"); };
    const std::string strUsage = "Verwendung:\n";
    const struct {
        const char* pszName;
        FnSetUp fnSetUp;
        std::vector<std::string> listArgs;
        int nStatus;
        std::string strErr; // stderr exactly, or its start when bPrefix
        bool bPrefix;
    } arrCases[] = {
        // clang-format off
        {"no arguments", nothing, {}, 1, strUsage, true},
        {"unknown command", nothing, {"print", kMuster}, 1, strUsage, true},
        {"command without file", nothing, {"list"}, 1, strUsage, true},
        {"two files", nothing, {"info", kMuster, kMuster}, 1, strUsage, true},
        {"unknown option", nothing, {"--xml", "info", kMuster}, 1, strUsage, true},
        {"unknown language", nothing, {"--lang", "xx", "info", kMuster}, 1, strUsage, true},
        {"--lang without value", nothing, {"info", kMuster, "--lang"}, 1, strUsage, true},
        {"loads", nothing, {"info", kMuster}, 0, "", false},
        {"first file missing", nothing, {"info", "gone.01S"}, 2,
         WithName(kMessageFileMissing, "gone.01S") + "\n", false},
        {"any extension starts the set at file 1", nothing, {"info", "gone.txt"}, 2,
         WithName(kMessageFileMissing, "gone.01S") + "\n", false},
        {"path without a point", WriteTender("tender", "A", -1), {"info", "tender"}, 2,
         kMessageNotSiaFile + "\n", false},
        {"file kind M", WriteTender("kind.01S", "M", -1), {"list", "kind.01S"}, 2,
         kMessageWrongFileKind + "\n", false},
        {"no end record", WriteTender("noend.01S", "A", std::nullopt), {"list", "noend.01S"}, 2,
         WithName(kMessageLoadFailed, "noend.01S") + "\n", false},
        {"continuation 0", WriteTender("zero.01S", "A", 0), {"list", "zero.01S"}, 2,
         WithName(kMessageLoadFailed, "zero.01S") + "\n", false},
        {"directory named like a tender", directory, {"info", "x.01S"}, 2,
         WithName(kMessageLoadFailed, "x.01S") + "\n", false},
        {"second file of the set missing", WriteTender("cont.01S", "A", 1), {"--json", "list", "cont.01S"}, 2,
         WithName(kMessageFileMissing, "cont.02S") + "\n", false},
        // clang-format on
    };
    for (const auto& c : arrCases) {
        SCOPED_TRACE(c.pszName);
        CTempDir dir;
        c.fnSetUp(dir.Path());
        CRunResult run = RunCli(c.listArgs, dir.Path());
        EXPECT_EQ(run.nStatus, c.nStatus) << run.strErr;
        if (c.bPrefix) {
            EXPECT_EQ(run.strErr.substr(0, c.strErr.size()), c.strErr);
        } else {
            EXPECT_EQ(run.strErr, c.strErr);
        }
        if (c.nStatus != 0) {
            EXPECT_EQ(run.strOut, "");
        }
    }
}

// ---------------------------------------------------------------------------
// File names in any letter case

TEST(CliFileNames, ExtensionInAnyLetterCase) {
    const struct {
        const char* pszFirst;
        const char* pszSecond;
    } arrCases[] = {
        {"sample.01s", "sample.02s"}, {"sample.01S", "sample.02s"}, {"sample.01s", "sample.02S"}};
    for (const auto& c : arrCases) {
        SCOPED_TRACE(std::string(c.pszFirst) + " + " + c.pszSecond);
        CTempDir dir;
        WriteLines(dir.Path() / c.pszFirst, TenderLines("A", kWallPositions, 1), "\r\n");
        WriteLines(dir.Path() / c.pszSecond, TenderLines("A", kRoofPositions, -1), "\r\n");
        CRunResult run = RunCli({"--json", "list", c.pszFirst}, dir.Path());
        ASSERT_EQ(run.nStatus, 0) << run.strErr;
        json jsonList = ParseJson(run.strOut);
        ASSERT_TRUE(jsonList.is_object());
        EXPECT_EQ(jsonList["files"], (json{{"1", "sample"}, {"2", "sample"}}));
        std::vector<std::string> listKeys;
        for (json& position : jsonList["positions"])
            listKeys.push_back(position["key"]);
        EXPECT_EQ(listKeys,
                  (std::vector<std::string>{"311 111.100", "311 112.100", "312 121.100"}));
        ASSERT_EQ(jsonList["positions"].size(), 3u);
        EXPECT_EQ(jsonList["positions"][2]["title"], "Wände");
        EXPECT_EQ(jsonList["positions"][2]["quantities"][0]["fileNo"], 2);
        ExpectOffsetsPointAtPriceFields(jsonList, [&dir, &c](int nFile) {
            return dir.Path() / (nFile == 1 ? c.pszFirst : c.pszSecond);
        });
    }
}

} // namespace
