// tessaro-cli tested from outside, as a contractor's script uses it: the
// binary is started with arguments, and its exit status, stdout and stderr
// are checked. Small tenders are written by the tests into a temporary folder,
// record by record at their columns, so each test shows its input.

#include "cprocessrun.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// ---------------------------------------------------------------------------
// Temporary folders and running the tool

using tessaro::test::CProcessRun;
using tessaro::test::CTempDir;
using tessaro::test::ReadBytes;
using CRunResult = tessaro::test::CProcessResult;

// tessaro-cli in the folder cwd. The child gets this process's environment
// without the variables that choose the language (so German is the default
// unless listEnv sets one), with HOME in a throwaway folder and listEnv.
tessaro::test::CProcessOptions CliOptions(const fs::path& cwd,
                                          const std::vector<std::string>& listEnv) {
    tessaro::test::CProcessOptions options;
    options.strCwd = cwd.string();
    options.listEnv = listEnv;
    options.bScratchHome = true;
    return options;
}

// Runs tessaro-cli in the folder cwd and waits for it.
CRunResult RunCli(const std::vector<std::string>& listArgs, const fs::path& cwd,
                  const std::vector<std::string>& listEnv = {}) {
    // CWorkspace::Start builds its child from the same CliArgv and CliOptions, so a run that is
    // waited for here and one that goes on in the background differ only in the waiting. A change
    // to the environment or the arguments belongs in those two helpers, or the two kinds of run
    // drift apart.
    return tessaro::test::RunProcess(tessaro::test::CliArgv(listArgs), CliOptions(cwd, listEnv));
}

// Turns the tool's stdout into JSON without letting a parse error leave the test as an exception.
// Bad text is recorded as a failure and a null value comes back, which a caller can tell from a
// real answer with is_object().
json ParseJson(const std::string& strText) {
    try {
        return json::parse(strText);
    } catch (const json::exception& e) {
        // ADD_FAILURE is used because the function returns a value, and the fatal ASSERT macros
        // compile only in functions returning void. Only the first 400 bytes of the text are
        // shown, so that a wrong listing does not flood the log.
        ADD_FAILURE() << "stdout is not JSON: " << e.what() << "\n" << strText.substr(0, 400);
        return json();
    }
}

// A value that is no object gives the empty set instead of an exception. A comparison with the
// expected keys then fails with a readable message, for a null member as well as for an array.
std::set<std::string> KeysOf(const json& object) {
    std::set<std::string> setKeys;
    if (object.is_object())
        for (const auto& item : object.items())
            setKeys.insert(item.key());
    return setKeys;
}

// Splits at LF only: a CR before it stays at the end of the line. A final line break adds no empty
// last line, so "a\nb\n" gives two lines, while an empty line in the middle is kept. An empty text
// gives no lines at all, which the size checks of the callers rely on.
std::vector<std::string> SplitLines(const std::string& strText) {
    std::vector<std::string> listLines;
    std::istringstream stream(strText);
    for (std::string strLine; std::getline(stream, strLine);)
        listLines.push_back(strLine);
    return listLines;
}

// Splits at runs of blanks, so the width of a table column does not matter to the comparison. An
// empty cell leaves no token, and the cell after it moves up one place: the expected token lists
// have to be written with that in mind.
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
// Three digits in columns 2 to 4; the fixtures leave columns 5 to 7 blank.
// ExpectOffsetsPointAtPriceFields reads the chapter back with the same width and compares it with
// the first three characters of the key.
constexpr int kColChapter = 2;
// Position and sub-position are three digits each, in columns 8 to 10 and 11 to 13, and touch each
// other and the text block at 14 without a blank. A fourth digit in a fixture would be reported by
// Record as an overlap.
constexpr int kColPosition = 8;     // in A: first SIA version number
constexpr int kColSubPosition = 11; // in A: second SIA version number
constexpr int kColTextBlock = 14;
constexpr int kColLineType = 42;
// The first record starts the file, so this column is byte 43 of the file counted from 0. That is
// the byte ExpectOnlyPriceFieldsChanged lets a save change and expects to hold "C" afterwards.
constexpr int kColFileKind = 44;     // A record
constexpr int kColQuantityKind = 44; // G record, line type 6
// The 14 characters end at column 58, right before the unit. With three implied decimals
// "00000000012500" is 12.5, and a minus sign takes the place of the first digit, as in
// "-0000000002500" for -2.5.
constexpr int kColQuantity = 45;     // 14 digits, three implied decimals
// Only three columns are left before the price at 62, so a unit is at most three characters long.
// PositionRecords writes it in the line of type 5 and leaves these columns blank in the quantity
// lines.
constexpr int kColUnit = 59;
// Column 62 is 61 bytes after the start of its line. This is the 61 that the offset check
// subtracts from a price offset to get back to the "G" of the record. The field runs to column 74.
constexpr int kColPrice = 62;       // 13 characters, two implied decimals; in Z: continuation
// The text starts at column 93, so a project id has 11 columns here. Record reports a longer one
// as an overlap of the name that follows.
constexpr int kColCatalogueNo = 82; // in A: project id
constexpr int kColText = 93;

// One piece of a record line. The text is counted in bytes, one per column, so umlauts must be
// given as their single byte in code page 850; a two-byte UTF-8 letter would push the rest of its
// field one column to the right.
struct CField {
    int nColumn;
    std::string strText;
};

// One record line: each text placed at its 1-based column, blanks between.
// Fields must come in column order and must not overlap.
std::string Record(const std::vector<CField>& listFields) {
    std::string strLine;
    for (const CField& field : listFields) {
        // Columns count from 1 and string indexes from 0. A field may start exactly where the last
        // one ended: after the position "111" at column 8 the line has 10 characters, and the
        // sub-position at column 11 starts at index 10.
        const size_t nStart = static_cast<size_t>(field.nColumn - 1);
        if (strLine.size() > nStart)
            ADD_FAILURE() << "field at column " << field.nColumn << " overlaps: " << strLine;
        // resize both pads and cuts. Normally it fills the gap up to the column with blanks; after
        // an overlap it cuts the earlier field back so that this one still stands at its column,
        // and the test is already marked as failed by then.
        strLine.resize(nStart, ' ');
        strLine += field.strText;
    }
    return strLine;
}

// The two version numbers "001" and "002" are what the tool reports as siaVersion "12", which the
// small tender's test checks. The line ends after the name, with no padding to a fixed record
// length, so the offsets of later records depend on the length of the name.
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
    // Gives a sign and twelve digits, 13 characters in all, the width of the field: -1 becomes
    // "-000000000001" and 1 becomes "+000000000001". The fixtures use -1 for the last file of a
    // set and a positive number when another file follows; 0 is expected to be refused as no valid
    // end record.
    std::snprintf(szField, sizeof(szField), "%+013d", nContinuation);
    return Record({{kColKind, "Z"}, {kColPrice, szField}});
}

// Field texts exactly as the file holds them.
struct CQuantityRecord {
    // The three members go into the record unconverted, so that a case can write forms a number
    // could not express: a price without a sign, a blank price, a negative quantity. Nothing
    // checks the lengths except the overlap check in Record, and that only when a further field
    // follows.
    std::string strKind;
    std::string strQuantity; // 14 characters
    // An empty string is allowed too and is not the same as 13 blanks: the record then ends at
    // column 61, with no price field in the line. The tests of simultaneous saves start from such
    // lines.
    std::string strPrice;    // 13 characters
};

// Becomes several G records that repeat the same key: the title in line type 2, the text in line
// type 3 under text block "00", the unit in line type 5, then one record of line type 6 per
// quantity. Without quantities the position has only the first three.
struct CPositionRecords {
    std::string strChapter, strPosition, strSubPosition;
    std::string strTitle, strText, strUnit; // texts in code page 850
    std::vector<CQuantityRecord> listQuantities;
};

std::vector<std::string> PositionRecords(const CPositionRecords& p) {
    // A G record of this position with the further fields.
    auto key = [&p](std::initializer_list<CField> listRest) {
        // The four fields of the key end at column 13, so whatever a caller adds has to start at
        // column 14 or later and come in column order. Record checks both when the finished list
        // reaches it.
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
    // The quantity ends at column 58 and the price starts at 62, so Record leaves three blanks
    // where the unit would stand. The order of listQuantities is the order in the file, and the
    // tests use it as the index of a line within its position.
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
    // Project id and name are the same for every small tender. Tests look for "31337" in the JSON
    // header and in the description inside a packed file, so a change here has to be made there
    // too.
    std::vector<std::string> listLines{HeaderRecord(strFileKind, "31337", "Kleines Muster")};
    for (const CPositionRecords& position : listPositions) {
        std::vector<std::string> listRecords = PositionRecords(position);
        listLines.insert(listLines.end(), listRecords.begin(), listRecords.end());
    }
    // No value means no end record at all, which is a different case from a record with
    // continuation 0. The tests of the exit status cover both and expect the same message.
    if (nContinuation)
        listLines.push_back(EndRecord(*nContinuation));
    return listLines;
}

// The line end follows each record, including the last. The ASSERT returns from this function
// only: the calling test goes on after a failed write, though it is already marked as failed.
void WriteLines(const fs::path& path, const std::vector<std::string>& listLines,
                const std::string& strEol) {
    // Binary mode keeps "\n" and "\r\n" as they were given. The price offsets count bytes, so a
    // translated line end would move every record after the first.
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
    // A column beyond the end of the line gives an empty string, and a field that starts inside
    // but is cut off gives what is there. In a line of 70 characters the price field at column 62
    // comes back as 9 characters, so comparisons fail without an exception.
    const size_t nStart = static_cast<size_t>(nColumn - 1);
    return nStart < strLine.size() ? strLine.substr(nStart, static_cast<size_t>(nWidth))
                                   : std::string();
}

double FieldNumber(const std::string& strField) {
    // strtod skips leading blanks, takes a sign and gives 0 when it finds no number. A blank price
    // field thus reads as 0, the same value that the JSON holds for a line without a price. The
    // implied decimals are not applied here; the caller divides.
    return std::strtod(strField.c_str(), nullptr);
}

// Every quantity line carries the byte offset of its price field in the file
// it came from, where the prices are written back in place. Checks each
// offset against the bytes of that file: 61 bytes before it starts a G
// record of line type 6 of the same position, and that record's fields hold
// the line's kind, quantity and price (the 13 bytes at the offset).
void ExpectOffsetsPointAtPriceFields(const json& jsonList,
                                     const std::function<fs::path(int)>& fnFileOf) {
    // The bytes of each file are read once and kept by file number, since the lines of a set
    // alternate between files in key order and most of them share a file.
    std::map<int, std::string> mapBytes;
    int nChecked = 0;
    for (const json& position : jsonList.at("positions")) {
        // A key has fixed places: "211 151.300" holds the chapter at index 0, the position at 4
        // and the sub-position at 8, three digits each. The cuts further down depend on that form.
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
            // These two checks come before the casts to size_t: a negative start would turn into a
            // huge index. Being fatal, they end the whole check at the first offset outside the
            // file.
            ASSERT_GE(nLineStart, 0);
            ASSERT_LT(nOffset, static_cast<long long>(strBytes.size()));
            EXPECT_TRUE(nLineStart == 0 || strBytes[static_cast<size_t>(nLineStart - 1)] == '\n')
                << "no line starts 61 bytes before the offset";
            // The line is cut at the first CR or LF, so the same code serves both line ends. In a
            // last line without a line end find_first_of gives npos, and substr then takes
            // everything up to the end of the file.
            const size_t nStart = static_cast<size_t>(nLineStart);
            const std::string strLine =
                strBytes.substr(nStart, strBytes.find_first_of("\r\n", nStart) - nStart);
            EXPECT_EQ(Field(strLine, 1, 1), "G") << strLine;
            EXPECT_EQ(Field(strLine, kColLineType, 1), "6") << strLine;
            // Key parts are compared as numbers, so that a field padded differently from the key
            // still matches. atoi turns a blank field into 0, which then differs from the key,
            // whereas stoi would throw on one.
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
            // The field has three implied decimals: "00000000012500" is read as 12500 and divided
            // to 12.5. Comparing the numbers leaves the JSON free to write 12.5 or 12.500.
            EXPECT_DOUBLE_EQ(FieldNumber(Field(strLine, kColQuantity, 14)) / 1000.0,
                             q.at("quantity").get<double>());
            // The bytes are taken at the offset itself, not by way of the line, to show that the
            // offset names the price field. When the line is shorter than the field, the 13 bytes
            // run into the line end and the next record, so they are cut there before the
            // comparison.
            const std::string strPriceField = strBytes.substr(static_cast<size_t>(nOffset), 13);
            EXPECT_EQ(strPriceField.substr(0, strPriceField.find_first_of("\r\n")),
                      Field(strLine, kColPrice, 13));
            // Two implied decimals: "+000000014550" is read as 14550 and divided to 145.50. A
            // blank field gives 0 here and 0 in the JSON.
            EXPECT_DOUBLE_EQ(FieldNumber(Field(strLine, kColPrice, 13)) / 100.0,
                             q.at("price").get<double>());
        }
    }
    // With no positions, or positions without quantity lines, the loops above would check nothing
    // and pass. This count turns an empty listing into a failure.
    EXPECT_GT(nChecked, 0) << "no quantity lines to check";
}

// ---------------------------------------------------------------------------
// The example tender as JSON

const std::string kExamples = TESSARO_EXAMPLES;
// Built from kExamples and therefore defined after it: within one source file such objects are
// initialised in the order of their definitions. Several tests hand the path to a child that runs
// in a temporary folder, so it has to be valid from any folder.
const std::string kMuster = kExamples + "/Muster.01S";

// Runs "list" on the example once for the whole suite and lets the tests read the shared result. A
// test that wants to change the document must copy it first, as InfoIsListWithoutPositions does,
// or the tests after it see the change.
class ExampleJsonTest : public testing::Test {
protected:
    static void SetUpTestSuite() {
        CRunResult run = RunCli({"--json", "list", kMuster}, fs::current_path());
        s_nStatus = run.nStatus;
        s_strErr = run.strErr;
        s_json = ParseJson(run.strOut);
    }
    // The suite's setup only stores what it got. The result is judged here, before each test, so
    // that a failed run fails every test with the tool's own stderr; an ASSERT in SetUp keeps the
    // test body from running.
    void SetUp() override {
        ASSERT_EQ(s_nStatus, 0) << s_strErr;
        ASSERT_TRUE(s_json.is_object());
    }
    // Returns a pointer into the shared document, or null when no position has the key; callers
    // assert on it before they follow it. A key is expected once, and the first match is taken.
    static json* FindPosition(const std::string& strKey) {
        for (json& position : s_json["positions"])
            if (position.at("key") == strKey)
                return &position;
        return nullptr;
    }

    // Starts at -1 so that a status left unset cannot pass for the success that SetUp asks for.
    static inline int s_nStatus = -1;
    static inline std::string s_strErr;
    static inline json s_json;
};

TEST_F(ExampleJsonTest, HasExactlyTheDocumentedKeys) {
    // The key sets are compared before the members are looked at, because operator[] of a
    // non-const nlohmann object adds a missing key with a null value. KeysOf then tells a renamed,
    // a dropped and an added key alike; a new key in the output has to be entered here.
    EXPECT_EQ(KeysOf(s_json),
              (std::set<std::string>{"format", "header", "files", "paths", "catalogueLabel",
                                     "hierarchyColumns", "catalogues", "counts", "positions"}));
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
              (std::set<std::string>{"positions", "quantityLines", "textBlocks", "pricedLines",
                                     "unpricedLines"}));

    const std::set<std::string> setPositionKeys{"key",    "marker",    "unit",       "title",
                                                "text",   "textLines", "joinedText", "joinedLines",
                                                "blocks", "quantities"};
    // The three sets are compared whole for every position, block and quantity line, so a key that
    // the tool writes only sometimes fails too: an unpriced line still has "price" and an added
    // position still has "quantities".
    const std::set<std::string> setBlockKeys{"number", "text", "lines"};
    const std::set<std::string> setQuantityKeys{
        "kind", "quantity", "price", "priced", "amount", "fileNo", "priceOffset", "chapter",
        "ogl",  "psl",      "varg",  "var",    "lnr",    "ekg",    "et"};
    // Fatal, because a range loop over a null value runs zero times and the checks inside it would
    // pass without having seen a position.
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
            // A line without a price counts as 0.
            EXPECT_TRUE(q["priced"].is_boolean());
            if (!q["priced"].get<bool>()) {
                EXPECT_EQ(q["price"], 0.0);
            }
            for (const char* pszCode : {"chapter", "ogl", "psl", "varg", "var", "lnr", "ekg", "et"})
                EXPECT_TRUE(q[pszCode].is_string()) << pszCode;
        }
    }
}

TEST_F(ExampleJsonTest, HeaderCataloguesAndHierarchyColumns) {
    // The umlauts show that header texts are converted from the code page of the file to UTF-8.
    // The expected value is compared as a whole object, and key order does not matter to that
    // comparison.
    EXPECT_EQ(s_json["header"], (json{{"projectId", "24031"},
                                      {"projectName", "ZFH Im Grütacker, 8610 Uster"},
                                      {"projectTitle", "ZFH Im Grütacker, 8610 Uster"},
                                      {"documentId", "000001"},
                                      {"siaVersion", "12"}}));
    EXPECT_EQ(s_json["files"], (json{{"1", kExamples + "/Muster"}, {"2", kExamples + "/Muster"}}));
    // The files themselves, with their extension as found on the disk.
    EXPECT_EQ(s_json["paths"],
              (json{{"1", kExamples + "/Muster.01S"}, {"2", kExamples + "/Muster.02S"}}));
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
    // A short name for the member of the shared document, not a copy. The titles under these keys
    // keep the line breaks of the file as "\n", where the tables print one line.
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
    // The expected numbers belong together: 28 positions of the tender and one added make 29, and
    // the 30 quantity lines split into 29 priced and 1 unpriced. Editing the example files means
    // working out these numbers again, here and in the tests of "price" and "list".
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
            // The product rounded to the cent: a number of two decimals at
            // most half a cent from it.
            const double dAmount = q["amount"].get<double>();
            // The first check asks for a whole number of cents, the second for the nearest one.
            // For 98.75 at 98.00 the amount is 9677.50. The extra 1e-9 in the bound allows for the
            // binary representation when the product lies right at half a cent.
            EXPECT_EQ(dAmount, std::round(dAmount * 100) / 100) << position["key"];
            EXPECT_LE(std::abs(dAmount - q["price"].get<double>() * q["quantity"].get<double>()),
                      0.005 + 1e-9)
                << position["key"];
        }
    }
    // Both numbers have to turn up among the quantity lines, which shows that the second file of
    // the set was read and that its lines are marked with the file they came from.
    EXPECT_EQ(setFiles, (std::set<int>{1, 2}));
    EXPECT_EQ(setChapters, (std::set<std::string>{"211", "214", "221"}));
    EXPECT_EQ(nLines, 30u);
    EXPECT_EQ(nBlocks, 6u);
    EXPECT_EQ(s_json["counts"], (json{{"positions", 29},
                                      {"quantityLines", 30},
                                      {"textBlocks", 6},
                                      {"pricedLines", 29},
                                      {"unpricedLines", 1}}));
    // Only the reserve position has a key with a 9 in it.
    EXPECT_EQ(listReserve, std::vector<std::string>{"211 800.900 R"});

    // The hierarchy file's position is listed in key order, without quantities.
    std::vector<std::string> listKeys;
    for (json& position : positions)
        listKeys.push_back(position["key"]);
    // Sorting the keys as text is enough, since their parts have a fixed width. The order mixes
    // the sources: the position from the hierarchy file stands among those of the tender, not
    // behind them.
    EXPECT_TRUE(std::is_sorted(listKeys.begin(), listKeys.end()));
    json* pAdded = FindPosition("211 151.250");
    ASSERT_NE(pAdded, nullptr);
    EXPECT_EQ((*pAdded)["quantities"], json::array());
    EXPECT_EQ((*pAdded)["unit"], "");
}

TEST_F(ExampleJsonTest, QuantityLinesCarryTheirFields) {
    const struct {
        // A row names a line by its key and its index within the position, then gives what the
        // line must hold. An empty string means that the line has no code in that column. The rows
        // are chosen to cover both files, several kinds, a quantity of 0 and the line without a
        // price.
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
        // Checked before the index is used: operator[] on a non-const nlohmann array fills it up
        // with nulls when the index lies beyond the end, which would alter the document the other
        // tests share.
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
    // The text's lines are joined with "\n" and carry no padding, and textLines counts them: two
    // line breaks, three lines. The place names and the noun hold umlauts, so a wrong code page
    // shows here.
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
    // Makes sure of the fixture first. If the example were saved with LF line ends, the offsets
    // would still be checked, but nothing would cover CR LF in the real files any more.
    ASSERT_NE(ReadBytes(kMuster).find("\r\n"), std::string::npos);
    ExpectOffsetsPointAtPriceFields(s_json, [](int nFile) {
        return fs::path(kExamples) / ("Muster.0" + std::to_string(nFile) + "S");
    });
}

TEST_F(ExampleJsonTest, InfoIsListWithoutPositions) {
    CRunResult run = RunCli({"info", "--json", kMuster}, fs::current_path());
    ASSERT_EQ(run.nStatus, 0) << run.strErr;
    // A copy, because erase would otherwise take the positions out of the document that the whole
    // suite shares. Everything else, the counts included, must be equal in "info" and "list". The
    // option also stands after the command here and before it in the suite's run, and both places
    // are accepted.
    json jsonExpected = s_json;
    jsonExpected.erase("positions");
    EXPECT_EQ(ParseJson(run.strOut), jsonExpected);
}

// ---------------------------------------------------------------------------
// A small tender of our own, with CR LF and with LF line ends

class LineEndTest : public testing::TestWithParam<const char*> {};

TEST_P(LineEndTest, OffsetsAndValuesOfASmallTender) {
    CTempDir dir;
    // The continuation of -1 makes this one file the whole set. GetParam() is the line end, so the
    // same records lie at different offsets in the two runs while the values stay equal.
    WriteLines(dir.Path("tiny.01S"), TenderLines("A", kWallPositions, -1), GetParam());
    CRunResult run = RunCli({"--json", "list", "tiny.01S"}, dir.Path(""));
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
    // The values are those of kWallPositions after scaling: "00000000012500" is 12.5 and
    // "+000000014550" is 145.50. The price without a sign, "0000000003250", reads as 32.50, and
    // the blank one as 0.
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
    // The function ignores the file number because the set has one file. Passing it as a function
    // keeps the check free of how a test names its files.
    ExpectOffsetsPointAtPriceFields(jsonList, [&dir](int) { return dir.Path("tiny.01S"); });
}

// The third argument names the two instances. GoogleTest allows only letters, digits and
// underscores in such names, so the line end itself cannot serve as one.
INSTANTIATE_TEST_SUITE_P(Eol, LineEndTest, testing::Values("\r\n", "\n"),
                         [](const testing::TestParamInfo<const char*>& info) {
                             // The parameter is a char pointer; wrapping it in a std::string
                             // compares the characters and not the addresses.
                             return std::string(info.param) == "\n" ? "LF" : "CRLF";
                         });

// ---------------------------------------------------------------------------
// The table of "list": numbers as the grid shows them

TEST(CliList, NumberCellsAsTheGridShowsThem) {
    // Expected: the leading tokens of the quantity line — kind, quantity,
    // unit, price, amount; an empty cell leaves no token, so the chapter
    // label follows when the amount (or price) is empty. The chapter label
    // does not follow the language: "BKP" gives 211.00 in French and Italian
    // too.
    const struct {
        // Parentheses round an amount mark a line that the totals leave out: setting three other
        // lines of chapter 221 to zero empties that chapter's total, although 221 500.100 still
        // shows (3'190.00). 221 311.100 has an empty price cell and still counts as priced, unlike
        // 211 800.900, the one line that "list --unpriced" finds.
        const char* pszLang;
        const char* pszKey;
        size_t nLine;
        std::vector<std::string> listTokens;
    } arrCases[] = {
        {"de", "211 113.100", 0, {"A", "1.000", "gl", "18'500.00", "18'500.00"}},
        {"de", "211 111.200", 0, {"W", "per", "h", "82.50", "211.00"}},
        {"fr", "211 111.200", 0, {"W", "par", "h", "82.50", "211.00"}},
        {"it", "211 111.200", 0, {"W", "per", "h", "82.50", "211.00"}},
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
    // The tool runs once per language and the split output is kept, so the cases below share three
    // runs instead of starting one each.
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
        // A small state machine over the table: a line that is not indented by four blanks starts
        // a position and decides whether the lines after it belong to the key wanted. Only one
        // position is collected per case.
        bool bInPosition = false;
        for (const std::string& strLine : listLines) {
            // rfind with start 0 can match only at the beginning of the line, so it tests the
            // prefix without searching the rest.
            const bool bPositionLine = strLine.rfind("    ", 0) != 0;
            // The marker before the key takes at most two characters, so the key is found at index
            // 2 or less. When it is absent, find gives npos, a very large number, and the
            // comparison is false. Among the indented lines those with a blank or "[" at index 4
            // are passed over.
            if (bPositionLine)
                bInPosition = strLine.find(c.pszKey) <= 2;
            else if (bInPosition && strLine.size() > 5 && strLine[4] != ' ' && strLine[4] != '[')
                listQuantityLines.push_back(strLine);
        }
        ASSERT_LT(c.nLine, listQuantityLines.size());
        std::vector<std::string> listTokens = Tokens(listQuantityLines[c.nLine]);
        // Cuts the line down to the expected number of tokens, so that the hierarchy codes behind
        // the amount do not have to be listed. It does not lengthen a short line: with fewer
        // tokens than expected the lists differ and the check fails.
        listTokens.resize(std::min(listTokens.size(), c.listTokens.size()));
        EXPECT_EQ(listTokens, c.listTokens) << listQuantityLines[c.nLine];
    }
}

// ---------------------------------------------------------------------------
// The header of "info" in each language

// Number of characters (not bytes) of a UTF-8 text.
size_t CharacterCount(const std::string& strText) {
    // Counts the bytes that start a character and leaves out the continuation bytes, which have
    // the bits 10 in front. "ü" is C3 BC in UTF-8: C3 is counted, BC is not. Widths worked out
    // from size() would be wrong for lines with umlauts or accents.
    size_t nCount = 0;
    for (char ch : strText)
        if ((static_cast<unsigned char>(ch) & 0xC0) != 0x80)
            ++nCount;
    return nCount;
}

TEST(CliInfo, HeaderLabelsInEachLanguage) {
    // The cases set the language by option, by environment and by both at once, where the option
    // wins. French puts a blank before the colon, which makes three tokens out of "Positions : 29"
    // and two out of the German and Italian lines.
    const struct {
        const char* pszName;
        std::vector<std::string> listArgs, listEnv;
        std::vector<std::string> listLabels; // project id, name, document id, SIA version
        std::vector<std::string> listCount;  // the count of positions, in words
    } arrCases[] = {
        {"default German",
         {},
         {},
         {"Prj-ID:", "Prj-Bezeichnung:", "Dok-ID:", "SIA Version:"},
         {"Positionen:", "29"}},
        {"--lang fr",
         {"--lang", "fr"},
         {},
         {"ID proj.:", "Désignation proj.:", "ID doc.:", "Version SIA:"},
         {"Positions", ":", "29"}},
        {"--lang it",
         {"--lang", "it"},
         {},
         {"ID prog.:", "Denominazione prog.:", "ID doc.:", "Versione SIA:"},
         {"Posizioni:", "29"}},
        {"LANG=fr_CH",
         {},
         {"LANG=fr_CH.UTF-8"},
         {"ID proj.:", "Désignation proj.:", "ID doc.:", "Version SIA:"},
         {"Positions", ":", "29"}},
        {"--lang de over LANG=it_CH",
         {"--lang", "de"},
         {"LANG=it_CH.UTF-8"},
         {"Prj-ID:", "Prj-Bezeichnung:", "Dok-ID:", "SIA Version:"},
         {"Positionen:", "29"}},
    };
    // The values do not depend on the language, so one list serves all cases. Its order is that of
    // the labels in listLabels and of the first four lines of the output.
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
        // Collects the column at which each of the four values starts. One element at the end
        // means that they line up, whatever the width of the labels in the language tried.
        std::set<size_t> setValueColumns;
        for (size_t i = 0; i < 4; ++i) {
            const std::string& strLine = listLines[i];
            const std::string& strLabel = c.listLabels[i];
            ASSERT_EQ(strLine.rfind(strLabel, 0), 0u) << "line " << i << ": " << strLine;
            const std::string strRest = strLine.substr(strLabel.size());
            EXPECT_TRUE(!strRest.empty() && strRest[0] == ' ')
                << "no blank after the label: " << strLine;
            const size_t nValue = strRest.find_first_not_of(' ');
            // The guard is needed because substr with npos as its start throws. A line with
            // nothing after its label compares as an empty value and is reported as a mismatch.
            EXPECT_EQ(nValue == std::string::npos ? "" : strRest.substr(nValue), listValues[i])
                << strLine;
            // The value ends the line, so the characters of the line less those of the value give
            // its column. Counting bytes would put the French line with "Désignation" one place
            // off.
            setValueColumns.insert(CharacterCount(strLine) - CharacterCount(listValues[i]));
        }
        EXPECT_EQ(setValueColumns.size(), 1u) << "the values do not line up:\n" << run.strOut;
        // The counts follow the header, in the same language.
        bool bCountFound = false;
        for (const std::string& strLine : listLines)
            bCountFound = bCountFound || Tokens(strLine) == c.listCount;
        EXPECT_TRUE(bCountFound) << run.strOut;
    }
}

// ---------------------------------------------------------------------------
// Exit status and messages

// A tool without dialogs asks for no diskette.
const std::string kMessageFileMissing = "Die Datei %s konnte nicht gefunden werden.";
// Expected messages are held in German, the tool's language when no variable or option chooses
// another. RunCli removes the variables that could, so these texts do not depend on the machine
// the tests run on.
const std::string kMessageNotSiaFile = "Das gewählte File ist kein SIA-File (IfA 92).\nEin "
                                       "SIA-File muss mit \".0xS\" enden (wobei x eine Zahl sein "
                                       "muss).";
const std::string kMessageWrongFileKind =
    "Die SIA-451-Datei ist vom falschen Typ.\nEinlesen abgebrochen";
// An end record with continuation 0 gets this message too, so it stands for a record that is
// absent and for one that is there but not valid.
const std::string kMessageNoEndRecord =
    "Die Datei %s ist unvollständig: ihr fehlt ein gültiger Schlusssatz (Z).";
const std::string kMessageNotAFile =
    "%s ist keine Datei, sondern ein Ordner oder ein Gerät, und wurde nicht eingelesen.";

// Puts the name in the place of the first "%s". The message must contain one: without it find
// gives npos and replace throws std::out_of_range. Only one place is filled.
std::string WithName(const std::string& strMessage, const std::string& strName) {
    std::string strText = strMessage;
    strText.replace(strText.find("%s"), 2, strName);
    return strText;
}

using FnSetUp = std::function<void(const fs::path&)>;

// A case's setup that writes the small tender into the working folder.
FnSetUp WriteTender(const std::string& strName, const std::string& strFileKind,
                    std::optional<int> nContinuation) {
    // The capture copies name, kind and continuation. They have to be copies, since the function
    // runs later, in the loop over the cases, when the arguments of WriteTender are long gone.
    return [=](const fs::path& dir) {
        WriteLines(dir / strName, TenderLines(strFileKind, kWallPositions, nContinuation), "\r\n");
    };
}

// As tools people know: help and version on standard output with status 0,
// each command's own help, options with "=" and "--" before a file, and a
// failed write of the output an error.
TEST(CliConventions, HelpVersionOptionsAndTheOutput) {
    const std::string strMuster = kMuster;
    // An empty strOutHas is found at index 0 of any text, so such a case checks only how the
    // output starts. Options appear before the command, after it and after the file, to show that
    // each place is accepted.
    const struct {
        const char* pszName;
        std::vector<std::string> listArgs;
        int nStatus;
        std::string strOutStart; // stdout begins so
        std::string strOutHas;   // and holds this
    } arrCases[] = {
        {"help", {"--help"}, 0, "Verwendung:\n", "tessaro-cli [OPTIONS] import-prices"},
        {"-h in French", {"-h", "--lang=fr"}, 0, "Utilisation :\n", "--version"},
        {"one command's help",
         {"price", "--help"},
         0,
         "Verwendung:\n  tessaro-cli [OPTIONS] price",
         "KEY@[FILE:]OFFSET"},
        {"version", {"--version"}, 0, "tessaro-cli 1.0\n", ""},
        {"--lang=it", {"--lang=it", "info", strMuster}, 0, "ID prog.:", "Posizioni:"},
        {"-- before the file", {"info", "--", strMuster}, 0, "Prj-ID:", ""},
        {"options after the file",
         {"list", strMuster, "--json", "--unpriced"},
         0,
         "{",
         "\"positions\""},
    };
    for (const auto& c : arrCases) {
        SCOPED_TRACE(c.pszName);
        const CRunResult run = RunCli(c.listArgs, fs::current_path());
        EXPECT_EQ(run.nStatus, c.nStatus) << run.strErr;
        EXPECT_EQ(run.strErr, "");
        EXPECT_EQ(run.strOut.substr(0, c.strOutStart.size()), c.strOutStart) << run.strOut;
        EXPECT_NE(run.strOut.find(c.strOutHas), std::string::npos) << run.strOut;
    }
    // The usage names only the command asked for.
    const CRunResult price = RunCli({"price", "--help"}, fs::current_path());
    // The complement of the check for the general help above, which does name "import-prices":
    // help on one command must not list the others.
    EXPECT_EQ(price.strOut.find("import-prices"), std::string::npos) << price.strOut;

    // Output that cannot be written: a full disk takes every byte away.
    if (fs::exists("/dev/full")) {
        // Writes to /dev/full fail with "no space left", which stands in for a full disk. The
        // options are built here by hand because stdout has to go to that device; as only the exit
        // status is compared, the language of the message does not matter.
        for (const char* pszCommand : {"list", "info", "totals", "--help"}) {
            SCOPED_TRACE(pszCommand);
            std::vector<std::string> listArgs{pszCommand};
            if (std::string(pszCommand) != "--help")
                listArgs.push_back(strMuster);
            tessaro::test::CProcessOptions options;
            options.strOutPath = "/dev/full";
            const CRunResult run =
                tessaro::test::RunProcess(tessaro::test::CliArgv(listArgs), options);
            // The same status that the tests expect when a file cannot be saved, packed or
            // unpacked. A help text that cannot be printed counts as a failure of this kind as
            // well.
            EXPECT_EQ(run.nStatus, 3) << run.strErr;
        }
    }
}

TEST(CliExit, StatusAndMessage) {
    // Setups for the cases that need no tender, or need a folder bearing a tender's name. The
    // other cases use WriteTender, so the input of a case can be read from its row.
    const FnSetUp nothing = [](const fs::path&) {};
    const FnSetUp directory = [](const fs::path& dir) { fs::create_directory(dir / "x.01S"); };
    const std::string strUsage = "Verwendung:\n";
    // The rows fall into groups by status: 1 when the command line is not accepted, 2 when the
    // tender cannot be read, 0 when it loads. "gone.txt" is reported as gone.01S, because the name
    // is turned into that of the set's first file before it is looked for.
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
        {"unknown command", nothing, {"print", kMuster}, 1,
         "tessaro-cli: unbekannter Befehl print\nMehr dazu: tessaro-cli --help\n", false},
        {"command without file", nothing, {"list"}, 1,
         "tessaro-cli: es fehlt FILE\nMehr dazu: tessaro-cli list --help\n", false},
        {"two files", nothing, {"info", kMuster, kMuster}, 1,
         "tessaro-cli: unerwartetes Argument " + std::string(kMuster) + "\n", true},
        {"unknown option", nothing, {"--xml", "info", kMuster}, 1,
         "tessaro-cli: unbekannte Option --xml\nMehr dazu: tessaro-cli info --help\n", false},
        {"unknown option after the command", nothing, {"list", "--jsn", kMuster}, 1,
         "tessaro-cli: unbekannte Option --jsn\n", true},
        {"unknown language", nothing, {"--lang", "xx", "info", kMuster}, 1,
         "tessaro-cli: xx ist kein Wert für --lang\n", true},
        {"--unpriced for info", nothing, {"--unpriced", "info", kMuster}, 1,
         "tessaro-cli: unbekannte Option --unpriced\n", true},
        {"--lang without value", nothing, {"info", kMuster, "--lang"}, 1, "tessaro-cli: ", true},
        {"a wrong export extension", nothing, {"export", kMuster, "out.txt"}, 1,
         "tessaro-cli: out.txt: die Endung muss .xlsx oder .csv sein\n", true},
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
         WithName(kMessageNoEndRecord, "noend.01S") + "\n", false},
        {"continuation 0", WriteTender("zero.01S", "A", 0), {"list", "zero.01S"}, 2,
         WithName(kMessageNoEndRecord, "zero.01S") + "\n", false},
        {"directory named like a tender", directory, {"info", "x.01S"}, 2,
         WithName(kMessageNotAFile, "x.01S") + "\n", false},
        {"second file of the set missing", WriteTender("cont.01S", "A", 1), {"--json", "list", "cont.01S"}, 2,
         WithName(kMessageFileMissing, "cont.02S") + "\n", false},
        // clang-format on
    };
    for (const auto& c : arrCases) {
        SCOPED_TRACE(c.pszName);
        // A new folder per case, so that a file written for one case cannot make the next one
        // load. Names are given relative to it, and the messages have to repeat them in that form.
        CTempDir dir;
        c.fnSetUp(dir.Path(""));
        CRunResult run = RunCli(c.listArgs, dir.Path(""));
        EXPECT_EQ(run.nStatus, c.nStatus) << run.strErr;
        // For a prefix case the output is cut to the expected length. An output that is too short
        // is not an error for substr; it simply compares unequal.
        if (c.bPrefix) {
            EXPECT_EQ(run.strErr.substr(0, c.strErr.size()), c.strErr);
        } else {
            EXPECT_EQ(run.strErr, c.strErr);
        }
        // A failed command prints nothing on stdout, so a script that reads it cannot take half a
        // listing for a result. The successful case is left out, as it does print there.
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
        // The first file carries continuation 1 and so asks for a second, which the tool has to
        // find although its extension is written in another case than the first. The second closes
        // the set with -1.
        WriteLines(dir.Path(c.pszFirst), TenderLines("A", kWallPositions, 1), "\r\n");
        WriteLines(dir.Path(c.pszSecond), TenderLines("A", kRoofPositions, -1), "\r\n");
        CRunResult run = RunCli({"--json", "list", c.pszFirst}, dir.Path(""));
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
        // The title is stored with the single byte 0x84 and must come out as "ä" in UTF-8, here in
        // a file found by another spelling of its extension.
        EXPECT_EQ(jsonList["positions"][2]["title"], "Wände");
        EXPECT_EQ(jsonList["positions"][2]["quantities"][0]["fileNo"], 2);
        // The files keep the names the test gave them, so the number is mapped back to the name
        // with its own letter case. Both line sets are checked, as the listing covers the two
        // files.
        ExpectOffsetsPointAtPriceFields(jsonList, [&dir, &c](int nFile) {
            return dir.Path(nFile == 1 ? c.pszFirst : c.pszSecond);
        });
    }
}

// ---------------------------------------------------------------------------
// Commands that write files. Each test works on copies in a folder of its
// own; the program's private temporary folder goes to a scratch folder
// beside it (TMPDIR), never to the system's.

class CWorkspace {
public:
    // Both folders have to be there before the first command: Work is the current folder of the
    // runs and Scratch is handed to them as TMPDIR.
    CWorkspace() {
        fs::create_directories(Work());
        fs::create_directories(Scratch());
    }

    // The folder the tender copies are in, and the folder the commands run in.
    fs::path Work() const { return m_dir.Path("work"); }
    // A sibling of Work, not a folder inside it. Snapshots of the work folder therefore show only
    // what a command does to the user's files, and a test can look at the private files on their
    // own.
    fs::path Scratch() const { return m_dir.Path("scratch"); }
    // A further folder of the test, created on first use.
    fs::path Folder(const std::string& strName) const {
        // create_directories accepts a folder that is already there, so the method may be called
        // again for the same name, as tests do when they need a path a second time.
        fs::create_directories(m_dir.Path(strName));
        return m_dir.Path(strName);
    }

    // The overload runs in the work folder; the other takes the folder as an argument. Tests
    // should start the tool through these two, not through RunCli, so that TMPDIR is set.
    CRunResult Run(const std::vector<std::string>& listArgs) const { return Run(listArgs, Work()); }
    CRunResult Run(const std::vector<std::string>& listArgs, const fs::path& cwd) const {
        return RunCli(listArgs, cwd, {"TMPDIR=" + Scratch().string()});
    }
    // Starts the tool in the work folder without waiting for it.
    std::unique_ptr<CProcessRun> Start(const std::vector<std::string>& listArgs) const {
        // The caller owns the process object and collects the result with Finish(). The workspace
        // has to live until then, since the child works in its folders.
        return std::make_unique<CProcessRun>(tessaro::test::CliArgv(listArgs),
                                             CliOptions(Work(), {"TMPDIR=" + Scratch().string()}));
    }

private:
    // Work, Scratch and the folders made by Folder() all lie below this one, so two workspaces
    // never share a file and a test may use the same names in each.
    CTempDir m_dir;
};

// The set consists of two tender files and a compressed hierarchy file. The numbers expected in
// many tests come from these three, and their order here has no meaning.
const char* const kExampleFiles[] = {"Muster.01S", "Muster.02S", "Muster.01E"};
// A set with one tender file and its hierarchy file, as a packed file holds just one tender file.
// Unpacking it leaves Garage.01S and Garage.01E.
const std::string kPackedExample = kExamples + "/packed/Garage.VSIA";

// copy_file throws when the target exists, so the folder must not hold the example yet. The
// signature also fits FnSetUp, which lets the unpack cases use the function directly as their
// setup.
void CopyExample(const fs::path& dir) {
    for (const char* pszName : kExampleFiles)
        fs::copy_file(fs::path(kExamples) / pszName, dir / pszName);
}

// Opening truncates, so an existing file is replaced; tests use that to rewrite prices.tsv between
// two runs. As in WriteLines, a failed write returns from here only, not from the test.
void WriteBytes(const fs::path& path, const std::string& strBytes) {
    std::ofstream file(path, std::ios::binary);
    file << strBytes;
    ASSERT_TRUE(file.good()) << path;
}

// The regular files of a folder (not of its subfolders): name -> bytes.
std::map<std::string, std::string> FolderBytes(const fs::path& dir) {
    // The snapshot that the tests take before and after a command. Comparing two of them finds a
    // changed byte, a new file and a deleted one in a single check, and the map removes the
    // arbitrary order of the directory listing.
    std::map<std::string, std::string> mapFiles;
    for (const fs::directory_entry& entry : fs::directory_iterator(dir))
        if (entry.is_regular_file())
            mapFiles[entry.path().filename().string()] = ReadBytes(entry.path());
    return mapFiles;
}

std::set<std::string> NamesOf(const std::map<std::string, std::string>& mapFiles) {
    std::set<std::string> setNames;
    for (const auto& [strName, strBytes] : mapFiles)
        setNames.insert(strName);
    return setNames;
}

// Wraps a path in single quotes for sh. A quote inside closes the string, adds an escaped quote
// and opens it again: it's becomes 'it'\''s'. Inside single quotes sh leaves every other character
// alone.
std::string ShellQuoted(const fs::path& path) {
    std::string strQuoted = "'";
    for (char ch : path.string())
        strQuoted += ch == '\'' ? std::string("'\\''") : std::string(1, ch);
    return strQuoted + "'";
}

// Runs a command line of sh; its exit status, -1 when it did not end normally.
int Shell(const std::string& strCommand) {
    // system returns -1 when no child could be started and otherwise a wait status, not the exit
    // code, which has to be taken out with the macros. Callers compare with 0, and a command that
    // sh cannot find gives 127, so it counts as failed.
    const int nStatus = std::system(strCommand.c_str());
    return nStatus != -1 && WIFEXITED(nStatus) ? WEXITSTATUS(nStatus) : -1;
}

// The bzip2 tool on a file: compress, decompress (nothing on failure) and test.
void Bzip2Compress(const fs::path& source, const fs::path& target) {
    // With -c the tool writes to stdout and leaves the source where it is. The redirection also
    // lets the target have any name, such as tiny.01E, where bzip2 alone would add its own
    // extension.
    ASSERT_EQ(Shell("bzip2 -c " + ShellQuoted(source) + " > " + ShellQuoted(target)), 0) << source;
}

std::optional<std::string> Bzip2Decompress(const fs::path& path) {
    CTempDir dir;
    const fs::path out = dir.Path("out");
    // The exit status decides, not the output file: the shell creates that file before bzip2
    // starts, so it exists after a failure too, empty or cut off. stderr is dropped because a file
    // that does not decompress is an answer here, not an error.
    if (Shell("bzip2 -dc " + ShellQuoted(path) + " > " + ShellQuoted(out) + " 2>/dev/null") != 0)
        return std::nullopt;
    return ReadBytes(out);
}

bool Bzip2Accepts(const fs::path& path) {
    return Shell("bzip2 -t " + ShellQuoted(path) + " 2>/dev/null") == 0;
}

// A quantity line as "list --json" shows it.
struct CPriceLine {
    // File number and offset together identify a line. The offset alone does not: two files of a
    // set can hold a price field at the same place, and the tests with two.01S build exactly that.
    std::string strKey;
    size_t nLine = 0; // index among the quantity lines of its position
    int nFile = 0;
    long long nOffset = 0;
    double dPrice = 0.0;
};

std::vector<CPriceLine> PriceLines(const json& jsonList) {
    std::vector<CPriceLine> listLines;
    // A parse error has already been recorded by ParseJson. Returning an empty list keeps this
    // function from throwing on the null value, and ListPriceLines reports the empty list once
    // more with the file name.
    if (!jsonList.is_object() || !jsonList.contains("positions"))
        return listLines;
    for (const json& position : jsonList["positions"]) {
        // The index starts again at 0 for each position, and matches the N of a "{KEY#N}"
        // reference. The list itself follows the listing, so two lists of the same tender can be
        // compared element by element.
        size_t nLine = 0;
        for (const json& q : position["quantities"])
            listLines.push_back(
                {position["key"], nLine++, q["fileNo"], q["priceOffset"], q["price"]});
    }
    return listLines;
}

std::vector<CPriceLine> ListPriceLines(const CWorkspace& workspace, const std::string& strFile) {
    // Runs the tool itself to learn the offsets, so the expected values follow the example files
    // when these are edited. The checks are EXPECT because the function returns a value, and the
    // caller has to assert on sizes it depends on.
    CRunResult run = workspace.Run({"--json", "list", strFile});
    EXPECT_EQ(run.nStatus, 0) << run.strErr;
    std::vector<CPriceLine> listLines = PriceLines(ParseJson(run.strOut));
    EXPECT_FALSE(listLines.empty()) << "no quantity lines in " << strFile;
    return listLines;
}

const CPriceLine* FindLine(const std::vector<CPriceLine>& listLines, const std::string& strKey,
                           size_t nLine) {
    // The result points into the list passed in and is valid only while that list lives unchanged.
    // Null means that no line has the key and index; a key alone can have several lines.
    for (const CPriceLine& line : listLines)
        if (line.strKey == strKey && line.nLine == nLine)
            return &line;
    return nullptr;
}

// Replaces every "{KEY#N}" by the price offset of quantity line N of KEY, so
// that a case names a line without knowing the file's layout.
std::string ExpandOffsets(std::string strText, const std::vector<CPriceLine>& listLines) {
    // Takes the first "{" in each round. What replaces it consists of digits, so the loop ends
    // once the last reference is gone, and a text without braces comes back as it was. "211
    // 151.300@{211 151.300#1}=-12.5" becomes the key, the offset of the second line and the price.
    for (size_t nOpen; (nOpen = strText.find('{')) != std::string::npos;) {
        const size_t nClose = strText.find('}', nOpen);
        const size_t nHash = strText.find('#', nOpen);
        // A missing "#" gives npos, which is greater than any index, so this one comparison also
        // catches a reference without a line number. The text is returned half expanded, which is
        // harmless as the failure is already recorded.
        if (nClose == std::string::npos || nHash > nClose) {
            ADD_FAILURE() << "bad line reference in " << strText;
            return strText;
        }
        const std::string strKey = strText.substr(nOpen + 1, nHash - nOpen - 1);
        const size_t nLine = std::stoul(strText.substr(nHash + 1, nClose - nHash - 1));
        const CPriceLine* pLine = FindLine(listLines, strKey, nLine);
        if (!pLine) {
            ADD_FAILURE() << "no quantity line " << nLine << " of " << strKey;
            return strText;
        }
        // Only the braces and what they enclose are replaced. A character written after them joins
        // the number: with an offset of 4593 "{...}1" becomes 45931, which a case of the refusals
        // uses to get a number that is not the line's offset.
        strText.replace(nOpen, nClose - nOpen + 1, std::to_string(pLine->nOffset));
    }
    return strText;
}

// Writes a price as the report of "price" does, with two decimals and no thousands separators:
// 145.5 becomes 145.50. The tables of "list" and "totals" use apostrophes instead and must not be
// compared with this.
std::string Fixed2(double dValue) {
    char szText[64];
    std::snprintf(szText, sizeof(szText), "%.2f", dValue);
    return szText;
}

// ---------------------------------------------------------------------------
// totals

struct CTotalsRow {
    // One row as both forms of the output show it. The designation holds the line breaks of the
    // JSON form, and the table check replaces them by blanks. An empty amount text stands for the
    // empty cell of a chapter whose sum is zero.
    std::string strLabel, strAmountText, strDesignation;
    double dAmount;
};

// The three amounts add up to the 206'065.90 used as the total: 83'476.90 + 73'489.00 + 49'100.00.
// Other tests start from these rows and replace the amounts, so a change of the example's prices
// has to be carried through all of them.
const std::vector<CTotalsRow> kExampleTotals{
    {"211.00", "83'476.90", "Baumeisterarbeiten", 83476.90},
    {"214.00", "73'489.00", "Montagebau in Holz\nElementbau, Dach und Wände", 73489.00},
    {"221.00", "49'100.00", "Fenster, Aussentüren, Tore\naus Holz und Holz-Metall", 49100.00},
};

// Checks the table of "totals": one line per row (label, amount, designation
// on one line) and the total last.
void ExpectTotalsTable(const std::string& strOut, const std::vector<CTotalsRow>& listRows,
                       const std::string& strTotal) {
    const std::vector<std::string> listLines = SplitLines(strOut);
    ASSERT_EQ(listLines.size(), listRows.size() + 1) << strOut;
    for (size_t i = 0; i < listRows.size(); ++i) {
        const CTotalsRow& row = listRows[i];
        std::string strDesignation = row.strDesignation;
        // The table keeps a row on one line, so a title of several lines is printed with blanks in
        // place of the breaks.
        std::replace(strDesignation.begin(), strDesignation.end(), '\n', ' ');
        std::vector<std::string> listExpected =
            Tokens(row.strLabel + " " + row.strAmountText + " " + strDesignation);
        EXPECT_EQ(Tokens(listLines[i]), listExpected) << listLines[i];
        // The token comparison ignores how many blanks stand between words. This looks for the
        // designation as one piece, so extra blanks or a break inside the title do not slip
        // through.
        EXPECT_NE(listLines[i].find(strDesignation), std::string::npos) << listLines[i];
    }
    EXPECT_EQ(Tokens(listLines.back()), (std::vector<std::string>{"Total", strTotal}));
}

void ExpectTotalsJson(const json& jsonTotals, const std::vector<CTotalsRow>& listRows,
                      double dTotal) {
    // The shape is asserted step by step, because indexing or converting a value of the wrong type
    // would throw and hide which part was wrong.
    ASSERT_TRUE(jsonTotals.is_object()) << jsonTotals;
    EXPECT_EQ(KeysOf(jsonTotals), (std::set<std::string>{"format", "rows", "total"}));
    ASSERT_TRUE(jsonTotals["rows"].is_array());
    ASSERT_EQ(jsonTotals["rows"].size(), listRows.size()) << jsonTotals;
    for (size_t i = 0; i < listRows.size(); ++i) {
        const json& row = jsonTotals["rows"][i];
        SCOPED_TRACE(listRows[i].strLabel);
        EXPECT_EQ(KeysOf(row),
                  (std::set<std::string>{"label", "designation", "amount", "amountText"}));
        EXPECT_EQ(row["label"], listRows[i].strLabel);
        EXPECT_EQ(row["designation"], listRows[i].strDesignation);
        EXPECT_EQ(row["amountText"], listRows[i].strAmountText);
        ASSERT_TRUE(row["amount"].is_number()) << row;
        // The tolerance is far below a cent. It allows for the binary form of a sum of cents but
        // not for a rounding error that could reach the printed amount.
        EXPECT_NEAR(row["amount"].get<double>(), listRows[i].dAmount, 1e-6);
    }
    ASSERT_TRUE(jsonTotals["total"].is_number()) << jsonTotals;
    EXPECT_NEAR(jsonTotals["total"].get<double>(), dTotal, 1e-6);
}

// The same rows are checked as table and as JSON. The copy in a workspace is used although nothing
// is written to the tender, so that the private files of the run land in the scratch folder.
TEST(CliTotals, ExampleChapterTotalsAsTableAndJson) {
    CWorkspace workspace;
    CopyExample(workspace.Work());
    CRunResult run = workspace.Run({"totals", "Muster.01S"});
    ASSERT_EQ(run.nStatus, 0) << run.strErr;
    EXPECT_EQ(run.strErr, "");
    ExpectTotalsTable(run.strOut, kExampleTotals, "206'065.90");

    run = workspace.Run({"totals", "--json", "Muster.01S"});
    ASSERT_EQ(run.nStatus, 0) << run.strErr;
    ExpectTotalsJson(ParseJson(run.strOut), kExampleTotals, 206065.90);
}

// Totals read the prices that "price" wrote. A chapter whose amounts add up
// to exactly zero keeps its row with an empty amount.
TEST(CliTotals, FollowThePricesWritten) {
    // The first case can be followed by hand: 6.5 x 95.00 + 4.25 x 108.00 = 1'076.50 becomes 6.5 x
    // 10.00 + 4.25 x 10.00 = 107.50. The chapter and the total both fall by 969.00, to 82'507.90
    // and 205'096.90.
    const struct {
        const char* pszName;
        std::vector<std::string> listSet;
        std::vector<std::string> listAmountTexts; // 211.00, 214.00, 221.00
        std::vector<double> listAmounts;
        std::string strTotal;
        double dTotal;
    } arrCases[] = {
        // 211 151.300: 6.5 m3 at 95.00 and 4.25 m3 at 108.00 become 10.00 each.
        {"one position of 211",
         {"211 151.300=10"},
         {"82'507.90", "73'489.00", "49'100.00"},
         {82507.90, 73489.0, 49100.0},
         "205'096.90",
         205096.90},
        {"every counted line of 221 at zero",
         {"221 111.100=0", "221 111.200=0", "221 121.100=0"},
         {"83'476.90", "73'489.00", ""},
         {83476.90, 73489.0, 0.0},
         "156'965.90",
         156965.90},
    };
    for (const auto& c : arrCases) {
        SCOPED_TRACE(c.pszName);
        CWorkspace workspace;
        CopyExample(workspace.Work());
        std::vector<std::string> listArgs{"price", "Muster.01S"};
        for (const std::string& strSet : c.listSet)
            listArgs.insert(listArgs.end(), {"--set", strSet});
        CRunResult run = workspace.Run(listArgs);
        ASSERT_EQ(run.nStatus, 0) << run.strErr;

        // Labels and designations are taken from the unchanged example; only the amounts of the
        // case replace its own. The three chapters must keep their rows even when one of them has
        // nothing left to show.
        std::vector<CTotalsRow> listRows = kExampleTotals;
        for (size_t i = 0; i < listRows.size(); ++i) {
            listRows[i].strAmountText = c.listAmountTexts[i];
            listRows[i].dAmount = c.listAmounts[i];
        }
        run = workspace.Run({"--json", "totals", "Muster.01S"});
        ASSERT_EQ(run.nStatus, 0) << run.strErr;
        ExpectTotalsJson(ParseJson(run.strOut), listRows, c.dTotal);
        run = workspace.Run({"totals", "Muster.01S"});
        ASSERT_EQ(run.nStatus, 0) << run.strErr;
        ExpectTotalsTable(run.strOut, listRows, c.strTotal);
    }
}

// What is left to price: info counts the lines with and without a price,
// list --unpriced shows only the positions with a line still to price.
TEST(CliList, WhatIsLeftToPrice) {
    // One workspace for both cases, on purpose: the first looks at the example as copied, and the
    // second writes a price into the same files. The order of the cases therefore matters, and a
    // case added later starts from what the earlier ones wrote.
    CWorkspace workspace;
    CopyExample(workspace.Work());
    auto keysOf = [](const json& listing) {
        std::vector<std::string> listKeys;
        for (const json& position : listing.at("positions"))
            listKeys.push_back(position.at("key"));
        return listKeys;
    };
    const struct {
        // Setting a price of 0 is enough to move 211 800.900 to the priced lines: what counts is
        // that a price was written, not its value. The listing is empty afterwards, while the
        // counts go from 29 and 1 to 30 and 0.
        const char* pszName;
        std::vector<std::string> listSet; // prices written before the listing
        std::vector<std::string> listUnpriced;
        int nPriced;
        int nUnpriced;
    } arrCases[] = {
        {"as the planner sent it", {}, {"211 800.900"}, 29, 1},
        {"the reserve priced", {"211 800.900=0"}, {}, 30, 0},
    };
    for (const auto& c : arrCases) {
        SCOPED_TRACE(c.pszName);
        for (const std::string& strSet : c.listSet)
            ASSERT_EQ(workspace.Run({"price", "Muster.01S", "--set", strSet}).nStatus, 0);
        CRunResult run = workspace.Run({"--json", "list", "--unpriced", "Muster.01S"});
        ASSERT_EQ(run.nStatus, 0) << run.strErr;
        const json listing = ParseJson(run.strOut);
        EXPECT_EQ(keysOf(listing), c.listUnpriced);
        // The option filters the positions shown but not the counts: the two numbers add up to the
        // 30 lines of the whole tender in both cases, even when no position is listed.
        EXPECT_EQ(listing.at("counts").at("pricedLines"), c.nPriced);
        EXPECT_EQ(listing.at("counts").at("unpricedLines"), c.nUnpriced);

        run = workspace.Run({"list", "--unpriced", "Muster.01S"});
        ASSERT_EQ(run.nStatus, 0) << run.strErr;
        // The table must name the reserve position exactly when the JSON listing does. 211 151.100
        // has its prices in both cases, so its absence shows that the filter works at all.
        EXPECT_EQ(run.strOut.find("211 800.900") != std::string::npos, !c.listUnpriced.empty());
        EXPECT_EQ(run.strOut.find("211 151.100"), std::string::npos);
        // The expected text includes the blanks that line up the two counts and the line break
        // after the number, so that 3 could not be mistaken for the beginning of 30.
        run = workspace.Run({"info", "Muster.01S"});
        EXPECT_NE(run.strOut.find("Zeilen mit Preis:       " + std::to_string(c.nPriced) + "\n"),
                  std::string::npos)
            << run.strOut;
        EXPECT_NE(run.strOut.find("Zeilen ohne Preis:      " + std::to_string(c.nUnpriced) + "\n"),
                  std::string::npos)
            << run.strOut;
    }
    // Without the option every position is listed.
    const CRunResult all = workspace.Run({"--json", "list", "Muster.01S"});
    EXPECT_EQ(keysOf(ParseJson(all.strOut)).size(), 29u);
}

// A tender names its catalogue kind in the language it was written in, and
// the chapter labels do not follow the language the tool runs in: the
// example under each name of its catalogue kind lists and totals the same
// in German, French and Italian.
TEST(CliTotals, ChapterLabelsOfEveryCatalogueKindInEveryLanguage) {
    const std::vector<std::string> listPointed{"211.00", "214.00", "221.00"};
    const std::vector<std::string> listPlain{"21100", "21400", "22100"};
    const struct {
        // The kinds fall into two groups by the form of the label: six write 211.00 and three
        // write 21100. The rows refer to the two lists above and do not copy them.
        const char* pszKind;
        const std::vector<std::string>& listLabels;
    } arrCases[] = {{"BKP", listPointed}, {"CFC", listPointed}, {"CCC", listPointed},
                    {"SKP", listPointed}, {"CFH", listPointed}, {"CCO", listPointed},
                    {"NPK", listPlain},   {"CAT", listPlain},   {"CPN", listPlain}};
    for (const auto& c : arrCases) {
        SCOPED_TRACE(c.pszKind);
        // The two tender files with the kind of their catalogue record
        // (columns 36 to 41) renamed; no hierarchy file.
        CTempDir dir;
        for (const char* pszName : {"Muster.01S", "Muster.02S"}) {
            std::string strBytes = ReadBytes(fs::path(kExamples) / pszName);
            // nRecord is the index of the line break before the record, so adding a 1-based column
            // number to it gives that column: nRecord + 36 is column 36 of the B record.
            const size_t nRecord = strBytes.find("\nB001");
            ASSERT_NE(nRecord, std::string::npos) << pszName;
            // Confirms that the field holds what the replacement expects. Without it, a change in
            // the example's layout would overwrite other bytes and the test would fail far from
            // the cause.
            ASSERT_EQ(strBytes.compare(nRecord + 36, 6, "BKP   "), 0) << pszName;
            // Three characters replace three, so the record keeps its length and all later records
            // stay at their places. The blanks that fill the six columns remain.
            strBytes.replace(nRecord + 36, 3, c.pszKind);
            WriteBytes(dir.Path(pszName), strBytes);
        }
        std::map<std::string, std::vector<std::string>> mapOutputs;
        for (const char* pszLang : {"de", "fr", "it"}) {
            // The order of these runs fixes the indexes used further down: 0 is the JSON listing,
            // 1 the totals as JSON and 2 the totals as a table. A new run belongs at the end.
            for (const std::vector<std::string>& listArgs :
                 {std::vector<std::string>{"--json", "list"}, {"--json", "totals"}, {"totals"}}) {
                std::vector<std::string> listRun{"--lang", pszLang};
                listRun.insert(listRun.end(), listArgs.begin(), listArgs.end());
                listRun.push_back("Muster.01S");
                const CRunResult run = RunCli(listRun, dir.Path(""));
                ASSERT_EQ(run.nStatus, 0) << pszLang << ": " << run.strErr;
                // The table's last line is the total, its word in the
                // language of the run.
                std::vector<std::string> listLines = SplitLines(run.strOut);
                // Only the plain "totals" has a single argument, so the size tells the table from
                // the JSON runs. Its last line is removed before the outputs of the languages are
                // compared.
                if (listArgs.size() == 1 && !listLines.empty())
                    listLines.pop_back();
                std::string strOut;
                for (const std::string& strLine : listLines)
                    strOut += strLine + "\n";
                mapOutputs[pszLang].push_back(strOut);
            }
        }
        // Comparing the full outputs covers more than labels: amounts, titles and texts may not
        // follow the language either. The checks after this need to look at the German run alone.
        EXPECT_EQ(mapOutputs["fr"], mapOutputs["de"]);
        EXPECT_EQ(mapOutputs["it"], mapOutputs["de"]);

        const json jsonTotals = ParseJson(mapOutputs["de"][1]);
        std::vector<std::string> listLabels;
        for (const json& row : jsonTotals["rows"])
            listLabels.push_back(row["label"].get<std::string>());
        EXPECT_EQ(listLabels, c.listLabels);
        const json jsonList = ParseJson(mapOutputs["de"][0]);
        std::set<std::string> setChapters;
        for (const json& position : jsonList["positions"])
            for (const json& q : position["quantities"])
                setChapters.insert(q["chapter"].get<std::string>());
        // The labels must agree in three places: the rows of the totals, the chapter code of the
        // quantity lines and the keys of the chapter titles. A label formed differently in one of
        // them would leave a chapter without its title.
        EXPECT_EQ(setChapters, std::set<std::string>(c.listLabels.begin(), c.listLabels.end()));
        EXPECT_EQ(KeysOf(jsonList["catalogues"]["chapterTitles"]),
                  std::set<std::string>(c.listLabels.begin(), c.listLabels.end()));
    }
}

// ---------------------------------------------------------------------------
// price

// Only the file kind at byte 43 and the price fields of the file's quantity
// lines may differ between the bytes before and after a save; the length
// stays.
void ExpectOnlyPriceFieldsChanged(const std::string& strBefore, const std::string& strAfter,
                                  const std::vector<CPriceLine>& listLines, int nFile) {
    // Fatal, since the loop below walks both texts with one index. An equal length also means that
    // the prices were written in place and that the offsets of the listing still hold.
    ASSERT_EQ(strAfter.size(), strBefore.size()) << "file " << nFile;
    std::vector<bool> vecMayChange(strBefore.size(), false);
    // Byte 43 is column 44 of the first record, the file kind. It changes whenever the set is
    // saved, so it is permitted in each file.
    vecMayChange[43] = true;
    // The 13 bytes of every quantity line of this file are permitted, not just those of the lines
    // priced: this function looks for bytes outside the fields. Whether the right lines got the
    // right price is checked by the caller.
    for (const CPriceLine& line : listLines)
        if (line.nFile == nFile)
            for (size_t i = 0; i < 13; ++i)
                vecMayChange.at(static_cast<size_t>(line.nOffset) + i) = true;
    // At most five differing bytes are reported per file. The counter stands last in the
    // condition, so it goes up only for a byte that differs and may not; a shifted file would
    // otherwise give thousands of messages.
    int nReported = 0;
    for (size_t i = 0; i < strBefore.size(); ++i)
        if (strBefore[i] != strAfter[i] && !vecMayChange[i] && nReported++ < 5)
            ADD_FAILURE() << "file " << nFile << ": byte " << i << " changed from '" << strBefore[i]
                          << "' to '" << strAfter[i] << "'";
    // Expected in both files of the example even when the price given belongs to only one of them:
    // a save marks the whole set.
    EXPECT_EQ(strAfter[43], 'C') << "file " << nFile << " not marked as priced";
}

TEST(CliPrice, WritesThePricesGivenAndNothingElse) {
    // A line that the command must change, with the number the listing shows afterwards and the
    // bytes the file holds. One argument can lead to several entries, as a price for a key goes to
    // each line of the position.
    struct CChanged {
        std::string strKey;
        size_t nLine;
        double dPrice;
        // A sign and twelve digits in cents: 12.5 becomes "+000000001250". The largest price,
        // 9999999999.99, fills all twelve digits. A price of zero is written with digits and a
        // plus, which sets it apart from the blank field of an unpriced line.
        std::string strField; // the 13 characters written
    };
    const struct {
        // More decimals than cents are rounded half away from zero: 1 234,505 gives 1234.51 and
        // -1.005 gives -1.01. Some literals are split after a hex escape, because the escape would
        // otherwise take the digits or letters that follow as part of its number.
        const char* pszName;
        std::vector<std::string> listArgs; // after "price Muster.01S"
        std::string strTsv;                // written to prices.tsv when not empty
        std::vector<CChanged> listChanged; // in the order they are reported
    } arrCases[] = {
        {"--set KEY=PRICE sets every line of the position",
         {"--set", "211 151.300=12.5"},
         "",
         {{"211 151.300", 0, 12.5, "+000000001250"}, {"211 151.300", 1, 12.5, "+000000001250"}}},
        {"--set KEY@OFFSET=PRICE sets one line",
         {"--set", "211 151.300@{211 151.300#1}=-12.5"},
         "",
         {{"211 151.300", 1, -12.5, "-000000001250"}}},
        {"several --set in both files: zero, apostrophes, the largest price",
         {"--set", "211 241.200@{211 241.200#0}=0", "--set", "221 111.100=1'234.50", "--set",
          "214 112.100=9999999999.99"},
         "",
         {{"211 241.200", 0, 0.0, "+000000000000"},
          {"221 111.100", 0, 1234.5, "+000000123450"},
          {"214 112.100", 0, 9999999999.99, "+999999999999"}}},
        {"decimal commas, thousands blanks and more decimals than cents",
         {"--set", "211 151.300@{211 151.300#0}=12,5", "--set", "221 111.100=1 234,505", "--set",
          "214 112.100=-1.005"},
         "",
         {{"211 151.300", 0, 12.5, "+000000001250"},
          {"221 111.100", 0, 1234.51, "+000000123451"},
          {"214 112.100", 0, -1.01, "-000000000101"}}},
        {"--from with a decimal comma and a typographic apostrophe",
         {"--from", "prices.tsv"},
         "211 111.200\t90,25\r\n211 800.900\t1\xE2\x80\x99"
         "250,5\r\n",
         {{"211 111.200", 0, 90.25, "+000000009025"}, {"211 800.900", 0, 1250.5, "+000000125050"}}},
        {"--from with both line forms, CR LF and an empty line",
         {"--from", "prices.tsv"},
         "211 111.200\t90\r\n\r\n214 111.100\t{214 111.100#1}\t170.25\r\n211 800.900\t1250\n",
         {{"211 111.200", 0, 90.0, "+000000009000"},
          {"214 111.100", 1, 170.25, "+000000017025"},
          {"211 800.900", 0, 1250.0, "+000000125000"}}},
        {"a price of 0 set on an unpriced line prices it",
         {"--set", "211 800.900=0"},
         "",
         {{"211 800.900", 0, 0.0, "+000000000000"}}},
        {"--from a spreadsheet export with a byte-order mark",
         {"--from", "prices.tsv"},
         "\xEF\xBB\xBF"
         "211 111.200\t90\r\n",
         {{"211 111.200", 0, 90.0, "+000000009000"}}},
    };
    for (const auto& c : arrCases) {
        SCOPED_TRACE(c.pszName);
        CWorkspace workspace;
        CopyExample(workspace.Work());
        // Read before anything is written. The list provides the offsets for the arguments and the
        // old prices for the report, and is the state that lines not named must still have.
        const std::vector<CPriceLine> listBefore = ListPriceLines(workspace, "Muster.01S");
        ASSERT_EQ(listBefore.size(), 30u);
        // Taken before prices.tsv is written, so the snapshot holds the set alone. The list of
        // prices is taken out of the later snapshot for the same reason.
        const std::map<std::string, std::string> mapBefore = FolderBytes(workspace.Work());
        if (!c.strTsv.empty())
            WriteBytes(workspace.Work() / "prices.tsv", ExpandOffsets(c.strTsv, listBefore));
        std::vector<std::string> listArgs{"price", "Muster.01S"};
        for (const std::string& strArg : c.listArgs)
            listArgs.push_back(ExpandOffsets(strArg, listBefore));

        CRunResult run = workspace.Run(listArgs);
        ASSERT_EQ(run.nStatus, 0) << run.strErr;
        // The message about the save goes to stderr, and stdout holds nothing but the report,
        // which the exact comparison below depends on.
        EXPECT_NE(run.strErr.find("Speichern beendet."), std::string::npos) << run.strErr;
        // The report: "KEY@FILE:OFFSET old -> new" per line changed, the line
        // named as the import names it.
        std::vector<std::string> listReport;
        // Goes through the changes in the order of the arguments, and for a key with several lines
        // in the order of the lines. The reported lines must come in that order.
        for (const CChanged& changed : c.listChanged) {
            const CPriceLine* pLine = FindLine(listBefore, changed.strKey, changed.nLine);
            ASSERT_NE(pLine, nullptr) << changed.strKey;
            listReport.push_back(changed.strKey + "@" + std::to_string(pLine->nFile) + ":" +
                                 std::to_string(pLine->nOffset) + " " + Fixed2(pLine->dPrice) +
                                 " -> " + Fixed2(changed.dPrice));
        }
        EXPECT_EQ(SplitLines(run.strOut), listReport);

        // Reloaded, the lines named have their new prices, all others the old.
        const std::vector<CPriceLine> listAfter = ListPriceLines(workspace, "Muster.01S");
        ASSERT_EQ(listAfter.size(), listBefore.size());
        for (size_t i = 0; i < listBefore.size(); ++i) {
            const CPriceLine& before = listBefore[i];
            SCOPED_TRACE(before.strKey + " line " + std::to_string(before.nLine));
            // Lines not named keep the price they had. For a named line the loop takes the last
            // matching entry, so a case should list a line once.
            double dExpected = before.dPrice;
            for (const CChanged& changed : c.listChanged)
                if (changed.strKey == before.strKey && changed.nLine == before.nLine)
                    dExpected = changed.dPrice;
            EXPECT_EQ(listAfter[i].strKey, before.strKey);
            EXPECT_EQ(listAfter[i].nOffset, before.nOffset);
            EXPECT_DOUBLE_EQ(listAfter[i].dPrice, dExpected);
        }

        // The files: the same names, the hierarchy file untouched, and in the
        // tender files only what a save may change.
        std::map<std::string, std::string> mapAfter = FolderBytes(workspace.Work());
        mapAfter.erase("prices.tsv");
        ASSERT_EQ(NamesOf(mapAfter), NamesOf(mapBefore));
        // The hierarchy file is compressed, so even packing the same text again could change its
        // bytes. Requiring equality shows that a save does not write it at all.
        EXPECT_EQ(mapAfter["Muster.01E"], mapBefore.at("Muster.01E"));
        ExpectOnlyPriceFieldsChanged(mapBefore.at("Muster.01S"), mapAfter["Muster.01S"], listBefore,
                                     1);
        ExpectOnlyPriceFieldsChanged(mapBefore.at("Muster.02S"), mapAfter["Muster.02S"], listBefore,
                                     2);
        for (const CChanged& changed : c.listChanged) {
            const CPriceLine* pLine = FindLine(listBefore, changed.strKey, changed.nLine);
            ASSERT_NE(pLine, nullptr);
            const std::string& strBytes = mapAfter[pLine->nFile == 1 ? "Muster.01S" : "Muster.02S"];
            // Looks at the raw bytes, as the listing would show the same price for a field without
            // a sign or with other padding.
            EXPECT_EQ(strBytes.substr(static_cast<size_t>(pLine->nOffset), 13), changed.strField)
                << changed.strKey << " line " << changed.nLine;
        }
    }
}

// Every refusal leaves every file as it was, prints nothing on stdout and
// says why on stderr.
TEST(CliPrice, RefusalsLeaveTheFilesAlone) {
    using FnPrepare = std::function<void(const fs::path&)>;
    // For cases that need no change to the folder. It is captured in the list of cases like the
    // others, so the loop can call the setup without asking whether there is one.
    const FnPrepare nothing = [](const fs::path&) {};
    auto readOnly = [](const char* pszName) -> FnPrepare {
        return [pszName](const fs::path& dir) {
            // Replaces the permissions as a whole, which takes away the owner's right to write.
            // The snapshot is taken afterwards and still works, as reading stays allowed.
            fs::permissions(dir / pszName,
                            fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
        };
    };
    const std::string strNotSaved = "Es wurde nichts gespeichert.";
    struct CCase {
        // Arguments, the price list and the expected message may each hold "{KEY#N}" references;
        // the loop expands all three with the same offsets. strErr is a part of the output, so it
        // can name the spot without repeating the hints around it.
        std::string strName;
        std::vector<std::string> listArgs; // the whole command line
        std::string strTsv;                // written to prices.tsv when not empty
        FnPrepare fnPrepare;
        int nStatus;
        std::string strErr; // a part of stderr
    };
    // Status 1 stands for an instruction that cannot be carried out and 3 for a file that cannot
    // be written. The second file being read-only refuses a price for the first as well: the set
    // is saved whole or not at all. The list is a vector because a case per malformed price is
    // added to it below.
    std::vector<CCase> listCases{
        // clang-format off
        {"unknown key", {"price", "Muster.01S", "--set", "999 999.999=1"}, "", nothing, 1,
         "--set 999 999.999=1: keine Position 999 999.999 in dieser Ausschreibung"},
        {"a good change before an unknown key",
         {"price", "Muster.01S", "--set", "211 151.300=1", "--set", "999 999.999=1"}, "", nothing, 1,
         "keine Position 999 999.999"},
        {"position without quantity lines", {"price", "Muster.01S", "--set", "211 151.250=1"}, "",
         nothing, 1, "die Position 211 151.250 hat keine Mengenzeilen"},
        {"offset of another position",
         {"price", "Muster.01S", "--set", "211 151.300@{211 151.200#0}=1"}, "", nothing, 1,
         "die Position 211 151.300 hat keine Mengenzeile beim Preisfeld {211 151.200#0}"},
        {"offset inside the right line",
         {"price", "Muster.01S", "--set", "211 151.300@{211 151.300#0}1=1"}, "", nothing, 1,
         "die Position 211 151.300 hat keine Mengenzeile beim Preisfeld"},
        {"offset not a number", {"price", "Muster.01S", "--set", "211 151.300@x=1"}, "", nothing, 1,
         "--set 211 151.300@x=1: x ist keine Stelle eines Preisfelds (OFFSET oder FILE:OFFSET)"},
        {"offset missing", {"price", "Muster.01S", "--set", "211 151.300@=1"}, "", nothing, 1,
         "--set 211 151.300@=1: die Stelle des Preisfelds fehlt"},
        {"--set without =", {"price", "Muster.01S", "--set", "211 151.300"}, "", nothing, 1,
         "--set 211 151.300: erwartet wird KEY=PRICE oder KEY@[FILE:]OFFSET=PRICE"},
        {"price too large", {"price", "Muster.01S", "--set", "211 151.300=10000000000"}, "", nothing,
         1, "--set 211 151.300=10000000000: Der Preis 10000000000 der Position 211 151.300 passt "
            "nicht in das Preisfeld"},
        {"negative price too large",
         {"price", "Muster.01S", "--set", "214 112.100=-10000000000"}, "", nothing, 1, strNotSaved},
        {"price that rounds up to too large",
         {"price", "Muster.01S", "--set", "214 112.100=9'999'999'999.995"}, "", nothing, 1,
         "Der Preis 9'999'999'999.995 der Position 214 112.100 passt nicht"},
        {"TSV line with a price too large", {"price", "Muster.01S", "--from", "prices.tsv"},
         "211 151.300\t1\n211 151.200\t12 000 000 000\n", nothing, 1,
         "prices.tsv, Zeile 2: Der Preis 12 000 000 000 der Position 211 151.200 passt nicht"},
        {"TSV line with one field", {"price", "Muster.01S", "--from", "prices.tsv"},
         "211 151.300\t1\n211 151.300\n", nothing, 1,
         "prices.tsv, Zeile 2: erwartet wird KEY<TAB>PRICE oder KEY<TAB>[FILE:]OFFSET<TAB>PRICE"},
        {"TSV line with four fields", {"price", "Muster.01S", "--from", "prices.tsv"},
         "211 151.300\t{211 151.300#0}\t1\t2\r\n", nothing, 1,
         "prices.tsv, Zeile 1: erwartet wird KEY<TAB>PRICE oder KEY<TAB>[FILE:]OFFSET<TAB>PRICE"},
        {"TSV line with an empty offset", {"price", "Muster.01S", "--from", "prices.tsv"},
         "211 151.300\t\t1\n", nothing, 1, "prices.tsv, Zeile 1: die Stelle des Preisfelds fehlt"},
        {"TSV line with a separator mix", {"price", "Muster.01S", "--from", "prices.tsv"},
         "211 151.300\t1\r\n211 151.200\t1.250,50\r\n", nothing, 1,
         "prices.tsv, Zeile 2: \"1.250,50\" ist kein Preis."},
        {"TSV line with an unknown key", {"price", "Muster.01S", "--from", "prices.tsv"},
         "211 151.300\t1\n999 999.999\t1\n", nothing, 1,
         "prices.tsv, Zeile 2: keine Position 999 999.999 in dieser Ausschreibung"},
        {"missing TSV file", {"price", "Muster.01S", "--from", "missing.tsv"}, "", nothing, 1,
         "missing.tsv: kann nicht gelesen werden"},
        {"read-only first file", {"price", "Muster.01S", "--set", "211 151.300=1"}, "",
         readOnly("Muster.01S"), 3, "Die Datei Muster.01S konnte nicht gespeichert werden: die Datei ist schreibgeschützt."},
        {"read-only second file", {"price", "Muster.01S", "--set", "211 151.300=1"}, "",
         readOnly("Muster.02S"), 3, "Die Datei Muster.02S konnte nicht gespeichert werden: die Datei ist schreibgeschützt."},
        {"price without --set or --from", {"price", "Muster.01S"}, "", nothing, 1,
         "es fehlt --set / --from"},
        {"--set without its argument", {"price", "Muster.01S", "--set"}, "", nothing, 1,
         "tessaro-cli: "},
        {"--set with list", {"list", "Muster.01S", "--set", "211 151.300=1"}, "", nothing, 1,
         "unbekannte Option --set"},
        // clang-format on
    };
    // A price is one number: no exponent, no words, one decimal separator,
    // thousands separators only between groups of the integer part.
    for (const char* pszPrice : {"1.250,50", "abc", "1e5", "", "1.2.3", "1,2,3", "12-3", "--5",
                                 "12 3", "nan", "+", ".", "12.5 ", "0x10"})
        listCases.push_back(
            {std::string("price \"") + pszPrice + "\"",
             {"price", "Muster.01S", "--set", std::string("211 151.300=") + pszPrice},
             "",
             nothing,
             1,
             std::string("--set 211 151.300=") + pszPrice + ": Der Preis " + pszPrice +
                 " der Position 211 151.300 ist keine Zahl."});

    // The offsets are the same in every copy of the example.
    std::vector<CPriceLine> listLines;
    {
        // A workspace used only to read the offsets. It saves each of the many cases a run of
        // "list", and the block around it ends its life before the cases begin.
        CWorkspace workspace;
        CopyExample(workspace.Work());
        listLines = ListPriceLines(workspace, "Muster.01S");
    }
    for (const CCase& c : listCases) {
        SCOPED_TRACE(c.strName);
        CWorkspace workspace;
        CopyExample(workspace.Work());
        if (!c.strTsv.empty())
            WriteBytes(workspace.Work() / "prices.tsv", ExpandOffsets(c.strTsv, listLines));
        c.fnPrepare(workspace.Work());
        // Taken after the setup, so that prices.tsv and the changed permissions are part of the
        // starting state. What the command itself does is then the only possible difference.
        const std::map<std::string, std::string> mapBefore = FolderBytes(workspace.Work());
        std::vector<std::string> listArgs;
        for (const std::string& strArg : c.listArgs)
            listArgs.push_back(ExpandOffsets(strArg, listLines));

        CRunResult run = workspace.Run(listArgs);
        EXPECT_EQ(run.nStatus, c.nStatus) << run.strErr;
        EXPECT_NE(run.strErr.find(ExpandOffsets(c.strErr, listLines)), std::string::npos)
            << run.strErr;
        EXPECT_EQ(run.strOut, "");
        // Equality of the maps also rules out leftovers, such as a half-written new file next to
        // the tender. This matters most for the cases where a good change comes before the bad
        // one.
        EXPECT_EQ(FolderBytes(workspace.Work()), mapBefore) << "a file was changed or left behind";
    }
}

// ---------------------------------------------------------------------------
// pack and unpack

// A hierarchy file's text for the small tender: a title and a text for a
// position the tender does not have.
std::vector<std::string> HierarchyLines() {
    auto key = [](std::initializer_list<CField> listRest) {
        std::vector<CField> listFields{
            {kColKind, "G"}, {kColChapter, "311"}, {kColPosition, "113"}, {kColSubPosition, "100"}};
        listFields.insert(listFields.end(), listRest.begin(), listRest.end());
        return Record(listFields);
    };
    // The header repeats the project id and name of the small tender. The records describe
    // position 311 113.100, which has no quantity line here, so it appears in a listing with its
    // title but without anything to price.
    return {HeaderRecord("A", "31337", "Kleines Muster"),
            key({{kColLineType, "2"}, {kColText, "Abdichtung"}}),
            key({{kColTextBlock, "00"}, {kColLineType, "3"}, {kColText, "Bitumenbahn"}}),
            EndRecord(-1)};
}

// Reads a 32-bit number whose lowest byte comes first: 03 00 00 00 is 3. The cast to unsigned char
// is needed, since a byte from 0x80 up would otherwise be extended with ones and spoil the higher
// bytes. at() throws when the text is too short.
uint32_t U32At(const std::string& strBytes, size_t nOffset) {
    uint32_t nValue = 0;
    for (size_t i = 0; i < 4; ++i)
        nValue |= static_cast<uint32_t>(static_cast<unsigned char>(strBytes.at(nOffset + i)))
                  << (8 * i);
    return nValue;
}

class CliPackRoundTrip : public testing::TestWithParam<bool> {};

// Follows a tender through pack and unpack and compares the bytes at both ends, once without and
// once with a hierarchy file. In between it takes the packed file apart with the bzip2 tool, so
// that an error made alike by packing and unpacking would still show.
TEST_P(CliPackRoundTrip, UnpacksToTheSameFiles) {
    const bool bHierarchy = GetParam();
    CWorkspace workspace;
    const fs::path source = workspace.Work();
    WriteLines(source / "tiny.01S", TenderLines("A", kWallPositions, -1), "\r\n");
    const std::string strTender = ReadBytes(source / "tiny.01S");
    std::string strHierarchy;
    if (bHierarchy) {
        // The plain text lies in a folder of its own, so that the source folder holds just the
        // tender and the compressed hierarchy, as a user's folder would.
        const fs::path text = workspace.Folder("text") / "hierarchy.txt";
        WriteLines(text, HierarchyLines(), "\r\n");
        strHierarchy = ReadBytes(text);
        Bzip2Compress(text, source / "tiny.01E");
    }
    const std::map<std::string, std::string> mapSource = FolderBytes(source);

    CRunResult run = workspace.Run({"pack", "tiny.01S", "tiny.VSIA"});
    ASSERT_EQ(run.nStatus, 0) << run.strErr;
    EXPECT_EQ(run.strErr, "");
    // The sources stay; nothing but the packed file is added.
    std::map<std::string, std::string> mapPacked = FolderBytes(source);
    // If the packed file was not made, operator[] adds an empty entry and the size check below
    // reports it; the erase then takes the entry away again in either case.
    const std::string strPacked = mapPacked["tiny.VSIA"];
    mapPacked.erase("tiny.VSIA");
    EXPECT_EQ(mapPacked, mapSource);

    // The header: magic, version 1, the count, the lengths of the files as
    // they were (the hierarchy file uncompressed), a description of four
    // lines; then one bzip2 stream of both files to the end.
    ASSERT_GE(strPacked.size(), 26u);
    EXPECT_EQ(strPacked.substr(0, 6), "SIA_BZ");
    EXPECT_EQ(U32At(strPacked, 6), 1u);
    // The count is one more than the number of files, because the description has an entry among
    // the lengths too: its length stands at byte 14, the tender's at 18 and the hierarchy's, if
    // there is one, at 22.
    ASSERT_EQ(U32At(strPacked, 10), bHierarchy ? 3u : 2u);
    const uint32_t nDescription = U32At(strPacked, 14);
    EXPECT_EQ(U32At(strPacked, 18), strTender.size());
    if (bHierarchy) {
        EXPECT_EQ(U32At(strPacked, 22), strHierarchy.size());
    }
    // Six bytes of magic and four for each number: version, count and two or three lengths. That
    // is 22 bytes without a hierarchy file and 26 with one.
    const size_t nDescriptionStart = bHierarchy ? 26 : 22;
    // Fatal, because substr throws when its start lies beyond the end, which a wrong length read
    // from the header would cause.
    ASSERT_LE(nDescriptionStart + nDescription, strPacked.size());
    const std::string strDescription = strPacked.substr(nDescriptionStart, nDescription);
    const std::vector<std::string> listDescription = SplitLines(strDescription);
    ASSERT_EQ(listDescription.size(), 4u) << strDescription;
    EXPECT_EQ(listDescription[0], "Prj-ID:\t31337");
    // The rest of the file is handed to the bzip2 tool as a file of its own. It has to be one
    // complete stream that gives the tender followed directly by the hierarchy text; the lengths
    // in the header are what separates the two again.
    const fs::path stream = workspace.Folder("check") / "stream.bz2";
    WriteBytes(stream, strPacked.substr(nDescriptionStart + nDescription));
    EXPECT_TRUE(Bzip2Accepts(stream));
    EXPECT_EQ(Bzip2Decompress(stream), std::optional<std::string>(strTender + strHierarchy));

    // Unpacked in another folder: the same tender file, the hierarchy file
    // compressed again, and the packed file gone.
    const fs::path target = workspace.Folder("target");
    WriteBytes(target / "tiny.VSIA", strPacked);
    run = workspace.Run({"unpack", "tiny.VSIA"}, target);
    ASSERT_EQ(run.nStatus, 0) << run.strErr;
    // The command prints the name of the tender it made, ready to be used by the next command. The
    // hierarchy file is not mentioned, also when there is one.
    EXPECT_EQ(run.strOut, "tiny.01S\n");
    const std::map<std::string, std::string> mapUnpacked = FolderBytes(target);
    EXPECT_EQ(NamesOf(mapUnpacked), bHierarchy ? (std::set<std::string>{"tiny.01S", "tiny.01E"})
                                               : (std::set<std::string>{"tiny.01S"}));
    // at() throws on a missing name, so the count is asked first. A tender that was not unpacked
    // then shows up as a difference from its text.
    EXPECT_EQ(mapUnpacked.count("tiny.01S") ? mapUnpacked.at("tiny.01S") : "", strTender);
    if (bHierarchy) {
        EXPECT_TRUE(Bzip2Accepts(target / "tiny.01E"));
        // Compared after decompressing, because the compressed bytes may differ between one bzip2
        // writer and another while the text is the same.
        EXPECT_EQ(Bzip2Decompress(target / "tiny.01E"), std::optional<std::string>(strHierarchy));
    }

    // And it loads, with the position the hierarchy file adds.
    run = workspace.Run({"--json", "list", "tiny.01S"}, target);
    ASSERT_EQ(run.nStatus, 0) << run.strErr;
    const json jsonList = ParseJson(run.strOut);
    std::vector<std::string> listKeys;
    for (const json& position : jsonList["positions"])
        listKeys.push_back(position["key"]);
    // The place of the inserted key does not matter, as the list is sorted before the comparison.
    // The listing itself is not sorted, so its order is checked.
    std::vector<std::string> listExpected{"311 111.100", "311 112.100"};
    if (bHierarchy)
        listExpected.insert(listExpected.begin() + 1, "311 113.100");
    std::sort(listExpected.begin(), listExpected.end());
    EXPECT_EQ(listKeys, listExpected);
}

INSTANTIATE_TEST_SUITE_P(Cli, CliPackRoundTrip, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "WithHierarchy" : "TenderOnly");
                         });

TEST(CliPack, TwoFileSetIsRefused) {
    CWorkspace workspace;
    CopyExample(workspace.Work());
    const std::map<std::string, std::string> mapBefore = FolderBytes(workspace.Work());
    // Refused with the status for output that could not be made, not with that for a wrong command
    // line: the arguments are fine, but the set has one file too many for the format.
    CRunResult run = workspace.Run({"pack", "Muster.01S", "Muster.VSIA"});
    EXPECT_EQ(run.nStatus, 3);
    EXPECT_EQ(run.strErr, "eine gepackte Datei hält eine einzige Ausschreibungsdatei; diese "
                          "Ausschreibung hat 2 Dateien\n");
    EXPECT_EQ(run.strOut, "");
    EXPECT_EQ(FolderBytes(workspace.Work()), mapBefore);
}

// A set whose two files hold the same position at the same places: an
// offset alone names two lines and is refused; with the file it names one.
TEST(CliPrice, AnOffsetInTwoFilesNeedsItsFile) {
    CWorkspace workspace;
    // The two files have the same records but for the continuation in the last one. All records
    // before the price have equal lengths, so the price field lies at the same byte in each, and
    // the assertion below confirms it.
    const std::vector<CPositionRecords> listPositions{
        {"311", "111", "100", "Mauer", "Beton", "m3", {{"A", "00000000012500", "+000000014550"}}}};
    WriteLines(workspace.Work() / "two.01S", TenderLines("A", listPositions, 1), "\r\n");
    WriteLines(workspace.Work() / "two.02S", TenderLines("A", listPositions, -1), "\r\n");
    const std::vector<CPriceLine> listLines = ListPriceLines(workspace, "two.01S");
    ASSERT_EQ(listLines.size(), 2u);
    ASSERT_EQ(listLines[0].nOffset, listLines[1].nOffset);
    const std::string strOffset = std::to_string(listLines[0].nOffset);
    const std::map<std::string, std::string> mapBefore = FolderBytes(workspace.Work());

    CRunResult run =
        workspace.Run({"price", "two.01S", "--set", "311 111.100@" + strOffset + "=5"});
    EXPECT_EQ(run.nStatus, 1);
    EXPECT_EQ(run.strErr, "--set 311 111.100@" + strOffset +
                              "=5: Die Position 311 111.100 hat beim Preisfeld " + strOffset +
                              " eine Mengenzeile in Datei 1 und in Datei 2; bitte die Datei mit "
                              "angeben (Datei:Stelle).\n");
    EXPECT_EQ(FolderBytes(workspace.Work()), mapBefore);

    // The form FILE:OFFSET names one line. The report repeats it, so that a line of the output can
    // be used as an argument for a later run.
    run = workspace.Run({"price", "two.01S", "--set", "311 111.100@2:" + strOffset + "=5"});
    ASSERT_EQ(run.nStatus, 0) << run.strErr;
    EXPECT_EQ(run.strOut, "311 111.100@2:" + strOffset + " 145.50 -> 5.00\n");
    const std::map<std::string, std::string> mapAfter = FolderBytes(workspace.Work());
    const size_t nField = static_cast<size_t>(listLines[0].nOffset);
    // The unnamed file keeps its 145.50 although it has a line with the same key at the same
    // place, and the named one holds 5.00 as 500 cents.
    EXPECT_EQ(mapAfter.at("two.01S").substr(nField, 13), "+000000014550");
    EXPECT_EQ(mapAfter.at("two.02S").substr(nField, 13), "+000000000500");

    // A file number has to be a number, from 1 up to the files of the set: 0, a letter, nothing at
    // all and 3 in a set of two are refused.
    for (const char* pszBad : {"@0:", "@x:", "@:", "@3:"}) {
        SCOPED_TRACE(pszBad);
        run = workspace.Run(
            {"price", "two.01S", "--set", "311 111.100" + std::string(pszBad) + strOffset + "=5"});
        EXPECT_EQ(run.nStatus, 1);
    }
}

// The packed file never takes the place of the tender or its hierarchy
// file, and a file of the user's named like the packing's scratch file
// stays as it was.
TEST(CliPack, NeverReplacesTheTenderOrAFileOfTheUsers) {
    CWorkspace workspace;
    const fs::path source = workspace.Work();
    WriteLines(source / "tiny.01S", TenderLines("A", kWallPositions, -1), "\r\n");
    const fs::path text = workspace.Folder("text") / "hierarchy.txt";
    WriteLines(text, HierarchyLines(), "\r\n");
    Bzip2Compress(text, source / "tiny.01E");
    // The unnamed stream is destroyed at the end of the statement, which closes the file, so the
    // text is on the disk before the snapshot is taken.
    std::ofstream(source / "tiny.VSIA.work") << "the user's own notes";
    const std::map<std::string, std::string> mapBefore = FolderBytes(source);

    // "./tiny.01S" is another spelling of the tender's own name. It must be recognised as the same
    // file, so a comparison of the names as text would not do. The message repeats the argument as
    // it was typed.
    for (const char* pszOut : {"tiny.01S", "tiny.01E", "./tiny.01S"}) {
        SCOPED_TRACE(pszOut);
        CRunResult run = workspace.Run({"pack", "tiny.01S", pszOut});
        EXPECT_EQ(run.nStatus, 1);
        EXPECT_EQ(run.strErr, std::string(pszOut) + ": eine Datei dieser Ausschreibung; die "
                                                    "gepackte Datei braucht einen anderen Namen\n");
        EXPECT_EQ(FolderBytes(source), mapBefore);
    }

    CRunResult run = workspace.Run({"pack", "tiny.01S", "tiny.VSIA"});
    ASSERT_EQ(run.nStatus, 0) << run.strErr;
    std::map<std::string, std::string> mapAfter = FolderBytes(source);
    // erase returns how many entries it removed, so this also proves that the packed file was
    // made. What remains must equal the folder before, including the notes in tiny.VSIA.work.
    EXPECT_EQ(mapAfter.erase("tiny.VSIA"), 1u);
    EXPECT_EQ(mapAfter, mapBefore);
}

// Texts of a tender go to the terminal without their control characters:
// an escape sequence in a title or text is shown, not obeyed.
TEST(CliOutput, ControlCharactersOfTextsAreShownNotSent) {
    CWorkspace workspace;
    // The title holds a colour sequence and the text one that would set a window title, followed
    // by a carriage return. All these characters lie inside their records, so the file still reads
    // as an ordinary tender.
    const std::vector<CPositionRecords> listPositions{{"311",
                                                       "111",
                                                       "100",
                                                       "Titel\x1B[31mrot",
                                                       "Text\x1B]0;Fenster\x07\rEnde",
                                                       "m3",
                                                       {{"A", "00000000012500", "+000000014550"}}}};
    WriteLines(workspace.Work() / "esc.01S", TenderLines("A", listPositions, -1), "\r\n");
    for (const std::vector<std::string>& listArgs : {std::vector<std::string>{"list", "esc.01S"},
                                                     {"--json", "list", "esc.01S"},
                                                     {"totals", "esc.01S"},
                                                     {"info", "esc.01S"}}) {
        SCOPED_TRACE(listArgs.front());
        CRunResult run = workspace.Run(listArgs);
        ASSERT_EQ(run.nStatus, 0) << run.strErr;
        // Every byte below 0x20 except the line break is refused. The cast is needed because char
        // may be signed, and the bytes of an umlaut would then count as negative and fail the
        // comparison.
        for (const char ch : run.strOut)
            ASSERT_TRUE(static_cast<unsigned char>(ch) >= 0x20 || ch == '\n') << int(ch);
        // In the table a control character appears as a backslash, x and two hex digits, the
        // carriage return included. The JSON form has escapes of its own, so for it only the
        // absence of raw control characters is checked.
        if (listArgs.front() == "list") {
            EXPECT_NE(run.strOut.find("Titel\\x1B[31mrot"), std::string::npos);
            EXPECT_NE(run.strOut.find("Text\\x1B]0;Fenster\\x07\\x0DEnde"), std::string::npos);
        }
    }
}

const std::string kMessageTargetExists =
    "Die Datei %s besteht bereits. Bitte löschen Sie diese zuerst.";
const std::string kMessageDamaged =
    "Die Datei %s ist beschädigt oder unvollständig und konnte nicht entpackt werden.";

// An unpack that is refused changes no file and leaves none behind.
TEST(CliUnpack, RefusalsLeaveTheFilesAlone) {
    const std::string strPacked = ReadBytes(kPackedExample);
    // Makes sure that the cut at 200 bytes further down really shortens the file; with a smaller
    // example substr would return it whole and the case would test nothing.
    ASSERT_GT(strPacked.size(), 200u);
    const FnSetUp packedCopy = [&strPacked](const fs::path& dir) {
        WriteBytes(dir / "Garage.VSIA", strPacked);
    };
    const FnSetUp cutOff = [&strPacked](const fs::path& dir) {
        WriteBytes(dir / "Garage.VSIA", strPacked.substr(0, 200));
    };
    // Builds a setup that places the packed file and, next to it, a file with the name unpacking
    // would need. The name is captured by value and packedCopy by reference, which holds as long
    // as the cases are used within this test.
    auto withTender = [&packedCopy](const char* pszName) -> FnSetUp {
        return [&packedCopy, pszName](const fs::path& dir) {
            packedCopy(dir);
            WriteBytes(dir / pszName, "the contractor's own copy\r\n");
        };
    };
    // The same obstacle gives status 3 for "unpack" and 2 for "list": in the first the output
    // cannot be written, in the second a tender cannot be opened. An existing file is found
    // whatever the case of its extension, and is named as it stands on the disk.
    const struct {
        const char* pszName;
        FnSetUp fnSetUp;
        std::vector<std::string> listArgs;
        int nStatus;
        std::string strErr; // exactly
    } arrCases[] = {
        // clang-format off
        {"a tender file is not packed", CopyExample, {"unpack", "Muster.01S"}, 1,
         "Muster.01S: keine gepackte Datei\n"},
        {"a missing file is not packed", CopyExample, {"unpack", "Muster.VSIA"}, 1,
         "Muster.VSIA: keine gepackte Datei\n"},
        {"the .01S exists", withTender("Garage.01S"), {"unpack", "Garage.VSIA"}, 3,
         WithName(kMessageTargetExists, "Garage.01S") + "\n"},
        {"the .01S exists in lower case", withTender("Garage.01s"), {"unpack", "Garage.VSIA"}, 3,
         WithName(kMessageTargetExists, "Garage.01s") + "\n"},
        {"a cut off packed file",
         cutOff,
         {"unpack", "Garage.VSIA"}, 3, WithName(kMessageDamaged, "Garage.VSIA") + "\n"},
        {"opening a packed file whose .01S exists", withTender("Garage.01S"),
         {"list", "Garage.VSIA"}, 2, WithName(kMessageTargetExists, "Garage.01S") + "\n"},
        // clang-format on
    };
    for (const auto& c : arrCases) {
        SCOPED_TRACE(c.pszName);
        CWorkspace workspace;
        c.fnSetUp(workspace.Work());
        const std::map<std::string, std::string> mapBefore = FolderBytes(workspace.Work());
        CRunResult run = workspace.Run(c.listArgs);
        EXPECT_EQ(run.nStatus, c.nStatus) << run.strErr;
        EXPECT_EQ(run.strErr, c.strErr);
        EXPECT_EQ(run.strOut, "");
        EXPECT_EQ(FolderBytes(workspace.Work()), mapBefore);
    }
}

// Opening the packed example unpacks it next to itself and deletes it.
TEST(CliUnpack, ListingThePackedExampleUnpacksIt) {
    CWorkspace workspace;
    fs::copy_file(kPackedExample, workspace.Work() / "Garage.VSIA");
    // A listing changes the folder here, since a packed file is opened by unpacking it. The copy
    // in the work folder is there for that reason: the example itself must not be listed directly.
    CRunResult run = workspace.Run({"--json", "list", "Garage.VSIA"});
    ASSERT_EQ(run.nStatus, 0) << run.strErr;
    const json jsonList = ParseJson(run.strOut);
    ASSERT_TRUE(jsonList.is_object());
    EXPECT_EQ(jsonList["header"]["projectId"], "24058");
    std::vector<std::string> listKeys;
    for (const json& position : jsonList["positions"])
        listKeys.push_back(position["key"]);
    EXPECT_EQ(listKeys, (std::vector<std::string>{"212 100.000", "212 111.100", "212 121.100",
                                                  "212 131.100", "212 141.100", "212 151.100"}));
    // The hierarchy file brought the OGL, EKG and ET titles.
    const json& columns = jsonList["hierarchyColumns"];
    // Four columns for the four kinds named below. A column that is not shown has the number -1,
    // as the LNR column of the other example does.
    EXPECT_EQ(columns["count"], 4);
    for (const char* pszColumn : {"chapter", "ogl", "ekg", "et"})
        EXPECT_NE(columns[pszColumn], -1) << pszColumn;

    const std::map<std::string, std::string> mapFiles = FolderBytes(workspace.Work());
    EXPECT_EQ(NamesOf(mapFiles), (std::set<std::string>{"Garage.01S", "Garage.01E"}));
    EXPECT_TRUE(Bzip2Accepts(workspace.Work() / "Garage.01E"));

    // The packed file is gone, so the tender is opened by its unpacked name. One row for the
    // single chapter and one for the total are expected, with equal amounts.
    run = workspace.Run({"totals", "Garage.01S"});
    ASSERT_EQ(run.nStatus, 0) << run.strErr;
    const std::vector<std::string> listLines = SplitLines(run.strOut);
    ASSERT_EQ(listLines.size(), 2u) << run.strOut;
    const std::vector<std::string> listTokens = Tokens(listLines[0]);
    ASSERT_GE(listTokens.size(), 2u) << listLines[0];
    EXPECT_EQ(listTokens[0], "212.00");
    EXPECT_EQ(listTokens[1], "35'662.00");
    EXPECT_NE(listLines[0].find("Montagebau in Beton"), std::string::npos) << listLines[0];
    EXPECT_EQ(Tokens(listLines[1]), (std::vector<std::string>{"Total", "35'662.00"}));
}

// ---------------------------------------------------------------------------
// --keep-uncompressed-hierarchy

TEST(CliHierarchy, KeepsTheUncompressedTextOnlyWhenAsked) {
    // Filled by the run without the option and compared in the second round. The first round
    // compares the text with itself, which does no harm.
    std::string strListed; // "list" prints the same either way
    for (const bool bKeep : {false, true}) {
        SCOPED_TRACE(bKeep ? "with the option" : "without the option");
        CWorkspace workspace;
        CopyExample(workspace.Work());
        std::vector<std::string> listArgs{"list", "Muster.01S"};
        if (bKeep)
            listArgs.insert(listArgs.begin(), "--keep-uncompressed-hierarchy");
        CRunResult run = workspace.Run(listArgs);
        ASSERT_EQ(run.nStatus, 0) << run.strErr;
        EXPECT_EQ(run.strErr, "");
        if (strListed.empty())
            strListed = run.strOut;
        EXPECT_EQ(run.strOut, strListed);

        std::map<std::string, std::string> mapFiles = FolderBytes(workspace.Work());
        std::set<std::string> setExpected{"Muster.01S", "Muster.02S", "Muster.01E"};
        // The extra file takes the extension of the hierarchy file with another "E". Without the
        // option the folder has to hold the three files it started with and nothing more.
        if (bKeep)
            setExpected.insert("Muster.01EE");
        EXPECT_EQ(NamesOf(mapFiles), setExpected);
        if (bKeep) {
            // The expected text comes from the bzip2 tool and not from the program under test, so
            // the kept file is checked against an independent decompression of the same source.
            const std::optional<std::string> strText =
                Bzip2Decompress(workspace.Work() / "Muster.01E");
            ASSERT_TRUE(strText.has_value());
            EXPECT_FALSE(strText->empty());
            EXPECT_EQ(mapFiles["Muster.01EE"], *strText);
        }
    }
}

// ---------------------------------------------------------------------------
// export and import-prices

// The records of a CSV file (quoted fields may hold separators, quotes and
// line breaks).
std::vector<std::vector<std::string>> ParseCsv(const std::string& strText, char chSeparator) {
    // Walks the text once, character by character. The list always has the row being filled as its
    // last element, which is why it starts with one empty row. For a;"b ""c""" the row becomes the
    // two fields a and b "c".
    std::vector<std::vector<std::string>> listRows(1);
    std::string strField;
    bool bQuoted = false;
    for (size_t i = 0; i < strText.size(); ++i) {
        const char ch = strText[i];
        if (bQuoted) {
            // Inside quotes a doubled quote stands for one, and the index moves past the second.
            // This case has to come before the one for a single quote, which ends the quoted part.
            // Separators and line breaks in between are ordinary characters.
            if (ch == '"' && i + 1 < strText.size() && strText[i + 1] == '"')
                strField += strText[++i];
            else if (ch == '"')
                bQuoted = false;
            else
                strField += ch;
        } else if (ch == '"') {
            bQuoted = true;
        } else if (ch == chSeparator) {
            listRows.back().push_back(strField);
            strField.clear();
        } else if (ch == '\n') {
            // Drops the CR of a CR LF line end. Line breaks inside quotes do not come this way, so
            // a field keeps those it holds.
            if (!strField.empty() && strField.back() == '\r')
                strField.pop_back();
            listRows.back().push_back(strField);
            strField.clear();
            // Opens the next row at once, so a text that ends in a line break leaves an empty row
            // behind; it is removed after the loop. An empty line in the text is different: it
            // gives a row with one empty field.
            listRows.emplace_back();
        } else {
            strField += ch;
        }
    }
    // Takes in the last field of a text that does not end in a line break.
    if (!strField.empty())
        listRows.back().push_back(strField);
    if (listRows.back().empty())
        listRows.pop_back();
    return listRows;
}

// Fields are joined as they are, without quotes, so they must not hold a semicolon, a quote or a
// line break. The text starts with a UTF-8 byte-order mark and has CR LF line ends, as the
// export's own file starts with that mark.
std::string WriteCsv(const std::vector<std::vector<std::string>>& listRows) {
    std::string strText = "\xEF\xBB\xBF";
    for (const auto& listFields : listRows) {
        for (size_t i = 0; i < listFields.size(); ++i)
            strText += (i ? ";" : "") + listFields[i];
        strText += "\r\n";
    }
    return strText;
}

// Looks a column up by its heading, so the tests do not depend on the order of the columns. An
// unknown name is recorded as a failure and gives the number of headings, one past the last valid
// index.
size_t ColumnOf(const std::vector<std::string>& listHeading, const std::string& strName) {
    const auto it = std::find(listHeading.begin(), listHeading.end(), strName);
    EXPECT_NE(it, listHeading.end()) << strName;
    return static_cast<size_t>(it - listHeading.begin());
}

// Reads the grand total as a number. It suits tenders whose total can be expressed: where "totals"
// gives null because the amount is too large, get<double> throws.
double TotalOf(const CWorkspace& workspace, const std::string& strFile) {
    CRunResult run = workspace.Run({"--json", "totals", strFile});
    EXPECT_EQ(run.nStatus, 0) << run.strErr;
    return ParseJson(run.strOut)["total"].get<double>();
}

TEST(CliExchange, CsvExportPricedAndImportedBack) {
    CWorkspace workspace;
    CopyExample(workspace.Work());
    CRunResult run = workspace.Run({"export", "Muster.01S", "bill.csv"});
    ASSERT_EQ(run.nStatus, 0) << run.strErr;
    std::string strCsv = ReadBytes(workspace.Work() / "bill.csv");
    ASSERT_EQ(strCsv.rfind("\xEF\xBB\xBF", 0), 0u);
    // The three bytes of the byte-order mark are removed before the text is parsed; otherwise they
    // would become part of the first heading, and "NPK-Position" would not be found.
    auto listRows = ParseCsv(strCsv.substr(3), ';');
    ASSERT_GT(listRows.size(), 10u);
    const size_t nKey = ColumnOf(listRows[0], "NPK-Position");
    const size_t nPrice = ColumnOf(listRows[0], "Preis");
    // The contractor prices the lump sum anew, as a Swiss Excel writes it.
    size_t nChanged = 0;
    for (auto& listFields : listRows)
        if (listFields[nKey] == "211 113.100") {
            listFields[nPrice] = "19'000.00";
            ++nChanged;
        }
    // The key must occur in one row. With none, the import below would have nothing to do, and
    // with more than one the expected counts would be wrong.
    ASSERT_EQ(nChanged, 1u);
    WriteBytes(workspace.Work() / "priced.csv", WriteCsv(listRows));
    const std::map<std::string, std::string> mapBefore = FolderBytes(workspace.Work());

    run = workspace.Run({"import-prices", "--dry-run", "Muster.01S", "priced.csv"});
    ASSERT_EQ(run.nStatus, 0) << run.strErr;
    const std::vector<std::string> listOut = SplitLines(run.strOut);
    ASSERT_EQ(listOut.size(), 2u) << run.strOut;
    // The leading "~" marks a changed price. The line is named by key, file and offset; 4593 is
    // the place of this price field in the first file of the example, so records edited before it
    // move the number.
    EXPECT_EQ(listOut[0].rfind("~ 211 113.100@1:4593  18'500.00 -> 19'000.00  (Zeile ", 0), 0u)
        << listOut[0];
    EXPECT_EQ(listOut[1], "0 neue Preise, 1 geänderte Preise, 0 ohne Treffer, 0 Konflikte");
    EXPECT_EQ(FolderBytes(workspace.Work()), mapBefore); // a dry run writes nothing

    run = workspace.Run({"--json", "import-prices", "Muster.01S", "priced.csv"});
    ASSERT_EQ(run.nStatus, 0) << run.strErr;
    const json plan = ParseJson(run.strOut);
    // The JSON form is used for the real import, after the dry run showed the plan as text.
    // "saved" tells a script that the files were written, and a single line is expected since the
    // other prices in the sheet equal those of the tender.
    EXPECT_EQ(plan["saved"], true);
    ASSERT_EQ(plan["lines"].size(), 1u) << plan;
    EXPECT_EQ(plan["lines"][0]["action"], "change");
    EXPECT_EQ(plan["lines"][0]["new"], 19000.0);
    EXPECT_EQ(plan["counts"]["change"], 1);
    // The quantity of 211 113.100 is 1, so raising the price from 18'500.00 to 19'000.00 raises
    // the total by 500.00.
    EXPECT_NEAR(TotalOf(workspace, "Muster.01S"), 206065.90 + 500.0, 1e-6);

    // A price that is no number is refused with its row; nothing is written.
    listRows[3][nPrice] = "ca. 12";
    WriteBytes(workspace.Work() / "bad.csv", WriteCsv(listRows));
    const std::map<std::string, std::string> mapPriced = FolderBytes(workspace.Work());
    run = workspace.Run({"import-prices", "Muster.01S", "bad.csv"});
    EXPECT_EQ(run.nStatus, 1);
    EXPECT_NE(run.strErr.find("bad.csv, Zeile 4: \"ca. 12\" ist kein Preis"), std::string::npos)
        << run.strErr;
    EXPECT_EQ(FolderBytes(workspace.Work()), mapPriced);
}

// A price list means the same to "price --from" and "import-prices": split
// at tabs whatever its first line holds, and a key written without blanks
// names its position as Go to reads it.
TEST(CliExchange, PriceListMeansTheSameToBothCommands) {
    const struct {
        // ",50" without a digit before the comma reads as 0.50. In the other case the key
        // "211111200" has neither blank nor point and must still find 211 111.200.
        const char* pszName;
        std::string strTsv;
        std::map<std::string, double> mapPrices; // of the lines changed
    } arrCases[] = {
        {"blank first line", "\n211 111.200\t,50\n", {{"211 111.200", 0.5}}},
        {"key without blanks",
         "211111200\t12\n211 800.900\t1,5\n",
         {{"211 111.200", 12.0}, {"211 800.900", 1.5}}},
    };
    for (const auto& c : arrCases) {
        SCOPED_TRACE(c.pszName);
        // Each command starts from its own fresh copy and is measured against the same table of
        // expected prices, so that equal results follow from both matching it.
        std::vector<std::vector<CPriceLine>> listResults;
        for (const char* pszCommand : {"price", "import-prices"}) {
            CWorkspace workspace;
            CopyExample(workspace.Work());
            const std::vector<CPriceLine> listBefore = ListPriceLines(workspace, "Muster.01S");
            WriteBytes(workspace.Work() / "prices.tsv", c.strTsv);
            const CRunResult run =
                std::string(pszCommand) == "price"
                    ? workspace.Run({"price", "Muster.01S", "--from", "prices.tsv"})
                    : workspace.Run({"import-prices", "Muster.01S", "prices.tsv"});
            ASSERT_EQ(run.nStatus, 0) << pszCommand << ": " << run.strErr;
            listResults.push_back(ListPriceLines(workspace, "Muster.01S"));
            ASSERT_EQ(listResults.back().size(), listBefore.size());
            for (size_t i = 0; i < listBefore.size(); ++i) {
                // Looked up by key alone, so a price in the table is expected on each line of that
                // position. Lines of other keys must have the price they had before.
                const auto it = c.mapPrices.find(listBefore[i].strKey);
                EXPECT_DOUBLE_EQ(listResults.back()[i].dPrice,
                                 it == c.mapPrices.end() ? listBefore[i].dPrice : it->second)
                    << pszCommand << " " << listBefore[i].strKey;
            }
        }
    }
}

// An offset that a position's lines have in two files of the set is refused
// as ambiguous by both commands, and nothing is written.
TEST(CliExchange, AnOffsetInTwoFilesIsAmbiguousForBothCommands) {
    CWorkspace workspace;
    const std::vector<CPositionRecords> listPositions{
        {"311", "111", "100", "Mauer", "Beton", "m3", {{"A", "00000000012500", "+000000014550"}}}};
    WriteLines(workspace.Work() / "two.01S", TenderLines("A", listPositions, 1), "\r\n");
    WriteLines(workspace.Work() / "two.02S", TenderLines("A", listPositions, -1), "\r\n");
    const std::vector<CPriceLine> listLines = ListPriceLines(workspace, "two.01S");
    ASSERT_EQ(listLines.size(), 2u);
    const std::string strOffset = std::to_string(listLines[0].nOffset);
    // The form with three fields: key, offset and price. The offset has no file in front, which is
    // what makes it ambiguous here, as the two files are built alike.
    WriteBytes(workspace.Work() / "prices.tsv", "311 111.100\t" + strOffset + "\t5\n");
    const std::map<std::string, std::string> mapBefore = FolderBytes(workspace.Work());

    CRunResult run = workspace.Run({"price", "two.01S", "--from", "prices.tsv"});
    EXPECT_EQ(run.nStatus, 1);
    EXPECT_NE(run.strErr.find("prices.tsv, Zeile 1: Die Position 311 111.100 hat beim Preisfeld " +
                              strOffset + " eine Mengenzeile in Datei 1 und in Datei 2"),
              std::string::npos)
        << run.strErr;
    run = workspace.Run({"import-prices", "two.01S", "prices.tsv"});
    EXPECT_EQ(run.nStatus, 1);
    // The wording has to be the same as for "price --from" above, down to the name of the list and
    // its line number. A user who moves from one command to the other should meet one rule.
    EXPECT_NE(run.strErr.find("prices.tsv, Zeile 1: Die Position 311 111.100 hat beim Preisfeld " +
                              strOffset + " eine Mengenzeile in Datei 1 und in Datei 2"),
              std::string::npos)
        << run.strErr;
    EXPECT_EQ(run.strOut, "");
    EXPECT_EQ(FolderBytes(workspace.Work()), mapBefore);

    // With its file the line is one.
    WriteBytes(workspace.Work() / "prices.tsv", "311 111.100\t2:" + strOffset + "\t5\n");
    // A dry run is enough to show which line is meant. The report names file 2 and its old price,
    // and the place in the list the new price came from.
    run = workspace.Run({"import-prices", "--dry-run", "two.01S", "prices.tsv"});
    ASSERT_EQ(run.nStatus, 0) << run.strErr;
    EXPECT_EQ(SplitLines(run.strOut).front(),
              "~ 311 111.100@2:" + strOffset + "  145.50 -> 5.00  (Zeile 1)");
}

TEST(CliExchange, PricesOfAnEarlierPackedTender) {
    CWorkspace workspace;
    // The earlier offer is the packed example; the new tender is its
    // unpacked copy with a price changed.
    fs::copy_file(kPackedExample, workspace.Folder("earlier") / "Garage.VSIA");
    // A second copy, because "unpack" deletes the packed file it is given. The one in the folder
    // "earlier" remains as the source of prices.
    fs::copy_file(kPackedExample, workspace.Work() / "Garage.VSIA");
    ASSERT_EQ(workspace.Run({"unpack", "Garage.VSIA"}).nStatus, 0);
    const std::vector<CPriceLine> listLines = ListPriceLines(workspace, "Garage.01S");
    // The total is noted before a price is changed. After the import it has to be the same again,
    // which shows that the earlier prices came back.
    const double dTotal = TotalOf(workspace, "Garage.01S");
    ASSERT_EQ(workspace.Run({"price", "Garage.01S", "--set", listLines[0].strKey + "=1"}).nStatus,
              0);

    const std::string strEarlier = (workspace.Folder("earlier") / "Garage.VSIA").string();
    // The line changed has a price, even if a wrong one, and so have the others. With
    // --only-unpriced there is nothing left to fill, and the counts are all zero.
    CRunResult run = workspace.Run({"import-prices", "--only-unpriced", "Garage.01S", strEarlier});
    ASSERT_EQ(run.nStatus, 0) << run.strErr;
    EXPECT_EQ(SplitLines(run.strOut).back(),
              "0 neue Preise, 0 geänderte Preise, 0 ohne Treffer, 0 Konflikte");
    run = workspace.Run({"import-prices", "Garage.01S", strEarlier});
    ASSERT_EQ(run.nStatus, 0) << run.strErr;
    EXPECT_NE(run.strOut.find("~ " + listLines[0].strKey + "@"), std::string::npos) << run.strOut;
    EXPECT_NEAR(TotalOf(workspace, "Garage.01S"), dTotal, 1e-6);
    // The earlier offer stays as it was.
    EXPECT_EQ(ReadBytes(strEarlier), ReadBytes(kPackedExample));
    EXPECT_EQ(NamesOf(FolderBytes(workspace.Folder("earlier"))),
              (std::set<std::string>{"Garage.VSIA"}));
}

// The tool never replaces a read-only file: it says so, fails and writes
// nothing.
TEST(CliExchange, ExportKeepsAReadOnlyTarget) {
    CWorkspace workspace;
    CopyExample(workspace.Work());
    for (const char* pszName : {"bill.xlsx", "bill.csv"}) {
        SCOPED_TRACE(pszName);
        // Tried for both formats, as each has its own writer. The short text makes it easy to see
        // whether the target was touched.
        const fs::path out = workspace.Work() / pszName;
        WriteBytes(out, "kept");
        fs::permissions(out, fs::perms::owner_read | fs::perms::group_read);
        const std::map<std::string, std::string> mapBefore = FolderBytes(workspace.Work());
        const CRunResult run = workspace.Run({"export", "Muster.01S", pszName});
        // The precise status is left open here; what counts is that the command fails, prints
        // nothing on stdout and gives the reason on stderr.
        EXPECT_NE(run.nStatus, 0);
        EXPECT_EQ(run.strOut, "");
        EXPECT_EQ(run.strErr,
                  std::string(pszName) + " ist schreibgeschützt und wurde nicht ersetzt.\n");
        EXPECT_EQ(FolderBytes(workspace.Work()), mapBefore);
        // Replacing a file by a new one of the same name could keep the text and still lose its
        // permissions, and a snapshot holds only names and bytes. The permissions are therefore
        // compared on their own.
        EXPECT_EQ(fs::status(out).permissions(), fs::perms::owner_read | fs::perms::group_read);
    }
}

// LibreOffice as the real client of our workbooks: one private profile for
// the run, with recalculation on load forced, so that what it reads is what
// our formulas compute and not the values we cached.
class CliLibreOffice : public testing::Test {
protected:
    // Prepares LibreOffice once for the suite, since starting it is slow. Every early return
    // leaves s_bReady false, and SetUp then skips the tests instead of failing them on a machine
    // without it.
    static void SetUpTestSuite() {
        if (Shell("command -v soffice >/dev/null 2>&1") != 0)
            return;
        // Created before the first call of Convert, which takes the profile and the HOME of
        // soffice from this folder. It is a pointer so that nothing is created on machines that
        // have no soffice.
        s_pDir = new CTempDir;
        const fs::path seed = s_pDir->Path("seed.csv");
        WriteBytes(seed, "1\n");
        // The first run creates the profile.
        if (!Convert(seed, "xlsx", s_pDir->Path("")))
            return;
        const fs::path xcu = s_pDir->Path("profile/user/registrymodifications.xcu");
        std::string strXcu = ReadBytes(xcu);
        // Finds the end of the opening tag. If the tag is absent, the inner find gives npos, and
        // so does a search that starts there, so one check covers both.
        const size_t nItems = strXcu.find('>', strXcu.find("<oor:items"));
        if (nItems == std::string::npos)
            return;
        // The setting goes in as the first item inside that tag. It makes LibreOffice compute the
        // formulas of an XLSX when it loads the file; without it the cached values could be read
        // back, and the comparison would say nothing about the formulas.
        strXcu.insert(nItems + 1,
                      "<item oor:path=\"/org.openoffice.Office.Calc/Formula/Load\">"
                      "<prop oor:name=\"OOXMLRecalcMode\" oor:op=\"fuse\"><value>0</value></prop>"
                      "</item>");
        WriteBytes(xcu, strXcu);
        s_bReady = true;
    }
    // Deleting a null pointer does nothing, so this is right also when the setup returned before
    // creating the folder.
    static void TearDownTestSuite() {
        delete s_pDir;
        s_pDir = nullptr;
    }
    void SetUp() override {
        if (!s_bReady)
            GTEST_SKIP() << "LibreOffice (soffice) is not installed";
    }

    // soffice --convert-to FILTER FILE into OUT; true when it made a file.
    static bool Convert(const fs::path& file, const std::string& strFilter, const fs::path& out,
                        const std::string& strInFilter = "") {
        // The profile is kept apart from that of the user who runs the tests, so neither an open
        // LibreOffice nor its settings can affect the conversion.
        const std::string strProfile = "file://" + s_pDir->Path("profile");
        std::string strCommand = "HOME=" + ShellQuoted(s_pDir->Path("")) +
                                 " soffice -env:UserInstallation=" + strProfile + " --headless";
        // An import filter is needed for CSV files, whose separator and character set cannot be
        // read from the file. For a workbook it is left empty and LibreOffice recognises the
        // format.
        if (!strInFilter.empty())
            strCommand += " --infilter=" + ShellQuoted(strInFilter);
        strCommand += " --convert-to " + ShellQuoted(strFilter) + " --outdir " + ShellQuoted(out) +
                      " " + ShellQuoted(file) + " >/dev/null 2>&1";
        return Shell(strCommand) == 0;
    }

    static CTempDir* s_pDir;
    static bool s_bReady;
};

CTempDir* CliLibreOffice::s_pDir = nullptr;
bool CliLibreOffice::s_bReady = false;

TEST_F(CliLibreOffice, RecalculatedAmountsAndTotalsEqualTheCli) {
    CWorkspace workspace;
    CopyExample(workspace.Work());
    ASSERT_EQ(workspace.Run({"export", "Muster.01S", "bill.xlsx"}).nStatus, 0);
    const fs::path out = workspace.Folder("lo");
    // Every sheet as CSV: values as computed, not as shown.
    ASSERT_TRUE(Convert(
        workspace.Work() / "bill.xlsx",
        "csv:Text - txt - csv (StarCalc):44,34,76,1,,0,false,true,false,false,false,-1", out));
    // One CSV file is made per sheet, named after the workbook and the sheet. These are separated
    // by commas, unlike the semicolons of the tool's own export, so ParseCsv is told so.
    const auto listBill = ParseCsv(ReadBytes(out / "bill-Leistungsverzeichnis.csv"), ',');
    const auto listTotals = ParseCsv(ReadBytes(out / "bill-Totale.csv"), ',');
    ASSERT_GT(listBill.size(), 5u);
    ASSERT_GT(listTotals.size(), 5u);

    // The bill has its heading in the fifth row, with the data after it. The other two columns
    // tell which price field of which file a row belongs to, and join the sheet to the listing.
    const auto& listHeading = listBill[4];
    const size_t nAmount = ColumnOf(listHeading, "Betrag");
    const size_t nFile = ColumnOf(listHeading, "tessaro-file");
    const size_t nOffset = ColumnOf(listHeading, "tessaro-offset");
    std::map<std::pair<int, long long>, double> mapAmounts;
    // Rows without an offset are not quantity lines and are passed over. The size is checked
    // first, as a row can have fewer fields than the heading.
    for (size_t i = 5; i < listBill.size(); ++i)
        if (listBill[i].size() > nOffset && !listBill[i][nOffset].empty())
            mapAmounts[{std::stoi(listBill[i][nFile]), std::stoll(listBill[i][nOffset])}] =
                std::stod(listBill[i][nAmount]);

    CRunResult run = workspace.Run({"--json", "list", "Muster.01S"});
    ASSERT_EQ(run.nStatus, 0);
    size_t nLines = 0;
    const json list = ParseJson(run.strOut);
    for (const json& position : list["positions"])
        for (const json& line : position["quantities"]) {
            ++nLines;
            // Joined by file and offset, since one key can have several lines. The tolerance of a
            // tenth of a cent lets through the noise of floating point but no wrong cent.
            const auto it = mapAmounts.find({line["fileNo"], line["priceOffset"]});
            ASSERT_NE(it, mapAmounts.end()) << position["key"];
            EXPECT_NEAR(it->second, line["amount"].get<double>(), 0.001) << position["key"];
        }
    // Each line of the listing was found in the sheet; equal numbers also rule out rows in the
    // sheet that the listing does not have.
    EXPECT_EQ(nLines, mapAmounts.size());
    // The last row of the totals sheet is the grand total.
    ASSERT_EQ(listTotals.back().size(), 3u);
    EXPECT_EQ(listTotals.back()[1], "Total");
    EXPECT_NEAR(std::stod(listTotals.back()[2]), TotalOf(workspace, "Muster.01S"), 0.001);
}

TEST_F(CliLibreOffice, SheetsSavedByLibreOfficeImport) {
    CWorkspace workspace;
    CopyExample(workspace.Work());
    // The total of the untouched example. Both sheets are exported while it holds, so importing
    // either must bring it back.
    const double dTotal = TotalOf(workspace, "Muster.01S");
    ASSERT_EQ(workspace.Run({"export", "Muster.01S", "bill.csv"}).nStatus, 0);
    ASSERT_EQ(workspace.Run({"export", "Muster.01S", "bill.xlsx"}).nStatus, 0);
    const fs::path fromCsv = workspace.Folder("from-csv");
    const fs::path fromXlsx = workspace.Folder("from-xlsx");
    // Prices typed into a sheet that LibreOffice saved: our CSV opened and
    // saved as XLSX, and our XLSX saved again by LibreOffice.
    ASSERT_TRUE(Convert(workspace.Work() / "bill.csv", "xlsx", fromCsv, "CSV:59,34,76,1"));
    ASSERT_TRUE(Convert(workspace.Work() / "bill.xlsx", "xlsx", fromXlsx));

    // The two sheets go through the same steps on one tender. That works because each round ends
    // with the prices restored, which is also what the next round starts from.
    for (const fs::path& sheet : {fromCsv / "bill.xlsx", fromXlsx / "bill.xlsx"}) {
        SCOPED_TRACE(sheet.string());
        ASSERT_TRUE(fs::exists(sheet));
        // The prices are lost in the tender, and come back from the sheet.
        ASSERT_EQ(
            workspace
                .Run({"price", "Muster.01S", "--set", "211 113.100=1", "--set", "221 111.100=2"})
                .nStatus,
            0);
        // Confirms that the prices really were spoiled. Without it, a "price" that did nothing
        // would let the comparison at the end pass.
        ASSERT_NE(TotalOf(workspace, "Muster.01S"), dTotal);
        CRunResult run = workspace.Run({"--json", "import-prices", "Muster.01S", sheet.string()});
        ASSERT_EQ(run.nStatus, 0) << run.strErr;
        const json plan = ParseJson(run.strOut);
        // Two positions were changed, so there are at least two lines to change back. No row may
        // be left without its line and none may be in doubt, although LibreOffice has rewritten
        // the sheet.
        EXPECT_GE(plan["counts"]["change"].get<int>(), 2) << plan;
        EXPECT_EQ(plan["counts"]["unmatched"], 0) << plan;
        EXPECT_EQ(plan["counts"]["conflict"], 0) << plan;
        EXPECT_NEAR(TotalOf(workspace, "Muster.01S"), dTotal, 1e-6);
    }
}

// ---------------------------------------------------------------------------
// Two saves of one set at the same time

// Two `price` runs start together on a fresh copy of a set, each pricing a
// line of its own in file 1 and in the last file. Each run ends in one of
// the two outcomes a database would give: both saved, the one that came
// second on the set the first wrote (all four prices in the files); or one
// refused (non-zero, nothing of it written) and the other saved. Never a
// lost update, never file 1 of one save with file n of the other, nothing
// left beside the set.
class CliConcurrentSaves : public testing::TestWithParam<int> {};

TEST_P(CliConcurrentSaves, EndWithBothSavedOrOneRefused) {
    const int nFiles = GetParam();
    // How the two processes overlap differs from run to run, so one pass proves little. Many
    // rounds give the rare orders a chance to occur; fewer would make the test faster but blinder.
    constexpr int kRuns = 200;
    CWorkspace workspace;
    // File n holds chapter 31n, so a key tells its file. The price is an empty string, which ends
    // the quantity record at column 61, before the price field.
    auto positions = [](int nFile) {
        const std::string strChapter = "31" + std::to_string(nFile);
        return std::vector<CPositionRecords>{
            {strChapter, "111", "100", "Mauer", "Beton", "m3", {{"A", "00000000012500", ""}}},
            {strChapter, "112", "100", "Decke", "Beton", "m2", {{"A", "00000000002000", ""}}}};
    };
    std::map<std::string, std::string> mapOriginal;
    for (int nFile = 1; nFile <= nFiles; ++nFile) {
        const std::string strName = "set.0" + std::to_string(nFile) + "S";
        // Each file but the last carries a positive continuation, and the last has -1. The set is
        // read as one tender of nFiles files.
        WriteLines(workspace.Work() / strName,
                   TenderLines("A", positions(nFile), nFile < nFiles ? nFile : -1), "\r\n");
        mapOriginal[strName] = ReadBytes(workspace.Work() / strName);
    }
    const std::string strLast = "31" + std::to_string(nFiles);
    // The two runs price different positions in the same two files. As no line is touched by both,
    // saving one after the other gives all four prices whatever the order, and a price missing at
    // the end means a lost update.
    const std::vector<std::string> listA{"price",          "set.01S", "--set",
                                         "311 111.100=11", "--set",   strLast + " 111.100=12"};
    const std::vector<std::string> listB{"price",          "set.01S", "--set",
                                         "311 112.100=21", "--set",   strLast + " 112.100=22"};
    auto restore = [&] {
        // Everything in the folder is removed, not just the set, so that a leftover of one round
        // is not taken for one of the next.
        for (const fs::directory_entry& entry : fs::directory_iterator(workspace.Work()))
            fs::remove(entry.path());
        for (const auto& [strName, strBytes] : mapOriginal)
            WriteBytes(workspace.Work() / strName, strBytes);
    };
    // The set as each outcome leaves it, saved one after the other.
    auto outcome = [&](std::vector<const std::vector<std::string>*> listRuns) {
        // The expected states are made by the tool itself, one run after the other. The test
        // therefore compares simultaneous saves with orderly ones and does not have to know how a
        // saved file looks.
        restore();
        for (const auto* pArgs : listRuns)
            EXPECT_EQ(workspace.Run(*pArgs).nStatus, 0);
        return FolderBytes(workspace.Work());
    };
    const auto mapOnlyA = outcome({&listA});
    const auto mapOnlyB = outcome({&listB});
    const auto mapBoth = outcome({&listA, &listB});
    // The comparisons rely on these: the order of two orderly saves must not matter, and each
    // single save must differ from both together. Otherwise a lost update could look like the
    // accepted result.
    ASSERT_EQ(outcome({&listB, &listA}), mapBoth);
    ASSERT_NE(mapOnlyA, mapBoth);
    ASSERT_NE(mapOnlyB, mapBoth);

    int nBoth = 0, nRefused = 0;
    for (int nRun = 0; nRun < kRuns; ++nRun) {
        restore();
        // Both processes are started before either is waited for; only then can they meet.
        // Finish() afterwards collects them in a fixed order, which does not affect how they ran.
        auto pA = workspace.Start(listA);
        auto pB = workspace.Start(listB);
        const CRunResult runA = pA->Finish();
        const CRunResult runB = pB->Finish();
        const auto mapAfter = FolderBytes(workspace.Work());
        SCOPED_TRACE("run " + std::to_string(nRun) + ": " + runA.strErr + runB.strErr);
        // Both being refused is not accepted: one of the two has to get through.
        ASSERT_TRUE(runA.nStatus == 0 || runB.nStatus == 0);
        if (runA.nStatus == 0 && runB.nStatus == 0) {
            // The maps hold the names and bytes of the whole folder, so a temporary file left
            // beside the set fails here too. ASSERT_TRUE with == keeps the contents of all files
            // out of the message.
            ASSERT_TRUE(mapAfter == mapBoth) << "an update was lost or the set mixed";
            ++nBoth;
        } else {
            // With one run refused, the folder must look as if that run had never been started.
            // This catches a save that wrote its first file before it gave up.
            ASSERT_TRUE(mapAfter == (runA.nStatus == 0 ? mapOnlyA : mapOnlyB))
                << "the refused save wrote, or the set is mixed";
            ASSERT_NE(runA.nStatus == 0 ? runB.strErr : runA.strErr, "");
            ++nRefused;
        }
    }
    EXPECT_EQ(nBoth + nRefused, kRuns);
}

// With three files there is one in the middle that neither run prices. It still belongs to the set
// and has to match the expected state like the others.
INSTANTIATE_TEST_SUITE_P(SetOf, CliConcurrentSaves, testing::Values(2, 3),
                         [](const testing::TestParamInfo<int>& info) {
                             return std::to_string(info.param) + "Files";
                         });

// A save marker named after another tender in the folder, naming a copy for
// a file of the open tender (as an extracted archive could leave it): reading
// that other tender, for itself or as the source of prices, replaces nothing.
TEST(CliSaveMarker, APlantedMarkerOfAnotherSetReplacesNothing) {
    CWorkspace workspace;
    CopyExample(workspace.Work());
    // The other tender is a copy of the example under the name Vorjahr, with its hierarchy file.
    // Both sets lie in one folder, so a marker of one could reach the files of the other by name
    // alone.
    for (const char* pszExtension : {".01S", ".02S", ".01E"})
        fs::copy_file(workspace.Work() / (std::string("Muster") + pszExtension),
                      workspace.Work() / (std::string("Vorjahr") + pszExtension));
    const std::string strPlanted = "planted, not a tender";
    const struct {
        // A marker line holds the copy, a tab and the file it should replace. The two rows write
        // these as bare names and as full paths, and neither form may lead to the tender of
        // another set.
        const char* pszName;
        std::string strLine;
    } arrMarkers[] = {
        {"names", "Muster.01S.tessaro-abcdef\tMuster.01S\n"},
        {"paths", (workspace.Work() / "Muster.01S.tessaro-abcdef").string() + "\t" +
                      (workspace.Work() / "Muster.01S").string() + "\n"},
    };
    // The first command opens the tender the marker is named after; the second opens Muster and
    // reads Vorjahr as the source of prices. The dry run makes sure that a change to Muster.01S
    // could not come from the import.
    const std::vector<std::vector<std::string>> listCommands{
        {"info", "Vorjahr.01S"}, {"import-prices", "--dry-run", "Muster.01S", "Vorjahr.01S"}};
    for (const auto& marker : arrMarkers) {
        for (const auto& listArgs : listCommands) {
            SCOPED_TRACE(std::string(marker.pszName) + ": " + listArgs[0]);
            // Marker and copy are written again in each round, so that every command meets both
            // whatever the one before did with them.
            WriteBytes(workspace.Work() / "Vorjahr.tessaro-save", marker.strLine);
            WriteBytes(workspace.Work() / "Muster.01S.tessaro-abcdef", strPlanted);
            const CRunResult run = workspace.Run(listArgs);
            EXPECT_EQ(run.nStatus, 0) << run.strErr;
            // Compared with the example itself, not with an earlier state of the work folder, so a
            // replacement in any earlier round would show as well.
            EXPECT_EQ(ReadBytes(workspace.Work() / "Muster.01S"),
                      ReadBytes(fs::path(kExamples) / "Muster.01S"));
            EXPECT_EQ(ReadBytes(workspace.Work() / "Muster.01S.tessaro-abcdef"), strPlanted);
        }
    }
}

// Titles that a spreadsheet would read as formulas stay text in what
// LibreOffice makes of our CSV (opened and recalculated) and of our XLSX.
TEST_F(CliLibreOffice, TitlesThatLookLikeFormulasStayText) {
    CWorkspace workspace;
    // The first character is what matters: "=", "+", "-" and "@" are the ones a spreadsheet may
    // take as the start of a formula. The sub-positions count up, so the rows of the export come
    // in the order of this list.
    const std::vector<std::pair<std::string, std::string>> listTitles{
        {"211 100.100", "=A1"},
        {"211 100.200", "=WEBSERVICE(\"http://a.b/\")"},
        {"211 100.300", "+2+3"},
        {"211 100.400", "-2-3"},
        {"211 100.500", "@SUM(1)"}};
    std::vector<CPositionRecords> listPositions;
    // The key is cut into its three parts by fixed places. The quantity of -2.5 is deliberate: it
    // begins with "-" like one of the titles but has to stay a number.
    for (const auto& [strKey, strTitle] : listTitles)
        listPositions.push_back({strKey.substr(0, 3),
                                 strKey.substr(4, 3),
                                 strKey.substr(8, 3),
                                 strTitle,
                                 "Text",
                                 "m2",
                                 {{"A", "-0000000002500", "+000000001000"}}});
    WriteLines(workspace.Work() / "Formeln.01S", TenderLines("A", listPositions, -1), "\r\n");
    for (const char* pszName : {"bill.csv", "bill.xlsx"}) {
        SCOPED_TRACE(pszName);
        CRunResult run = workspace.Run({"export", "Formeln.01S", pszName});
        ASSERT_EQ(run.nStatus, 0) << run.strErr;
        // A folder per format, since both conversions write a file named bill.csv.
        const fs::path out = workspace.Folder(std::string("lo-") + pszName);
        const bool bCsv = std::string(pszName) == "bill.csv";
        // Read as a user's LibreOffice reads it (formulas in a CSV are
        // evaluated), written out as values.
        ASSERT_TRUE(Convert(workspace.Work() / pszName,
                            "csv:Text - txt - csv (StarCalc):59,34,76,1", out,
                            bCsv ? "CSV:59,34,76,1" : ""));
        // The result is read with semicolons here, as the conversion was asked for them. Only the
        // first sheet of the workbook is written out.
        const auto listRows = ParseCsv(ReadBytes(out / "bill.csv"), ';');
        size_t nHeading = 0;
        // The CSV has its heading in the first row and the workbook a few rows further down, so
        // the row is searched for instead of assumed. The search stops at the end, and the check
        // after it reports a heading that was not found.
        while (nHeading < listRows.size() &&
               (listRows[nHeading].empty() || listRows[nHeading][0] != "NPK-Position"))
            ++nHeading;
        ASSERT_LT(nHeading, listRows.size());
        const size_t nTitle = ColumnOf(listRows[nHeading], "Bezeichnung");
        const size_t nQuantity = ColumnOf(listRows[nHeading], "Vorausmass");
        ASSERT_GE(listRows.size(), nHeading + 1 + listTitles.size());
        for (size_t i = 0; i < listTitles.size(); ++i) {
            const std::vector<std::string>& listRow = listRows[nHeading + 1 + i];
            ASSERT_GT(listRow.size(), std::max(nTitle, nQuantity));
            // The CSV shows the apostrophe that keeps the text a text.
            EXPECT_EQ(listRow[nTitle], (bCsv ? "'" : "") + listTitles[i].second);
            // Stands against the check above: the protection applies to texts only. A quantity
            // below zero must arrive as the number -2.5, or a sheet could no longer calculate with
            // it.
            EXPECT_EQ(std::stod(listRow[nQuantity]), -2.5);
        }
    }
}

} // namespace

// ---------------------------------------------------------------------------
// The private folder, packed import sources and amounts beyond 64-bit cents

namespace {

// The small tender with its hierarchy file, in the folder given.
void WriteTinyWithHierarchy(const CWorkspace& workspace, const fs::path& dir) {
    // The plain text of the hierarchy stays in the workspace's folder "text", where a later step
    // of a test can pick it up. Only the tender and the compressed file go to the folder given.
    WriteLines(dir / "tiny.01S", TenderLines("A", kWallPositions, -1), "\r\n");
    const fs::path text = workspace.Folder("text") / "hierarchy.txt";
    WriteLines(text, HierarchyLines(), "\r\n");
    Bzip2Compress(text, dir / "tiny.01E");
}

// Every file under a folder and its subfolders, by path.
std::map<std::string, std::string> TreeBytes(const fs::path& dir) {
    // Like FolderBytes but with subfolders, and with paths relative to the folder as keys. Two
    // files of the same name in different subfolders therefore stay apart.
    std::map<std::string, std::string> mapFiles;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(dir))
        if (entry.is_regular_file())
            mapFiles[fs::relative(entry.path(), dir).string()] = ReadBytes(entry.path());
    return mapFiles;
}

} // namespace

// Someone else's entry at the name of the private folder: every command that
// reads the tender's hierarchy file (or unpacks one) fails with the folder
// named and writes nothing; none goes on without the hierarchy, as pack
// once did, leaving it out of the packed file with exit status 0.
TEST(CliPrivateFolder, SomeoneElsesFolderIsAnErrorForEveryCommand) {
    const struct {
        // The commands run in the folder that holds their input: those that take a packed file in
        // "packed", the others in "work". The path of the price list is relative to the latter.
        const char* pszName;
        std::vector<std::string> listArgs;
        const char* pszFolder; // where the command runs: "work" or "packed"
    } arrCommands[] = {
        {"pack", {"pack", "tiny.01S", "tiny-new.VSIA"}, "work"},
        {"unpack", {"unpack", "tiny.VSIA"}, "packed"},
        {"list a packed file", {"list", "tiny.VSIA"}, "packed"},
        {"info", {"info", "tiny.01S"}, "work"},
        {"list", {"--json", "list", "tiny.01S"}, "work"},
        {"totals", {"totals", "tiny.01S"}, "work"},
        {"price", {"price", "tiny.01S", "--set", "311 111.100=5"}, "work"},
        {"import-prices", {"import-prices", "tiny.01S", "../prices/prices.tsv"}, "work"},
        {"export", {"export", "tiny.01S", "bill.csv"}, "work"},
    };
    // The name is built as the tool builds it: a fixed part and the number of the effective user.
    // If the tool changed its scheme, the obstacle would stand at the wrong place and the commands
    // would succeed.
    const std::string strPrivateName = "tessaro-" + std::to_string(::geteuid());
    for (const bool bForeignFolder : {false, true}) {
        // Changing the owner of a folder needs root, so without it the second half is left out
        // with a note. The half with the link runs for every user.
        if (bForeignFolder && ::geteuid() != 0) {
            std::cout << "skipped without root (only root can give a folder away)\n";
            continue;
        }
        for (const auto& c : arrCommands) {
            SCOPED_TRACE(std::string(c.pszName) +
                         (bForeignFolder ? ", someone else's folder" : ", a link to a folder"));
            CWorkspace workspace;
            WriteTinyWithHierarchy(workspace, workspace.Work());
            WriteBytes(workspace.Folder("prices") / "prices.tsv", "311 111.100\t99\n");
            // The packed file is made while the private folder is still ours.
            ASSERT_EQ(workspace.Run({"pack", "tiny.01S", "tiny.VSIA"}).nStatus, 0);
            // Moved to a folder of its own because unpacking refuses to overwrite an existing
            // tiny.01S. Left in the work folder, the commands would fail for that reason and not
            // for the one tested.
            fs::rename(workspace.Work() / "tiny.VSIA", workspace.Folder("packed") / "tiny.VSIA");
            const fs::path privateFolder = workspace.Scratch() / strPrivateName;
            // Packing has created the private folder, so it is removed to free the name for the
            // obstacle. remove_all also accepts a folder that is not there.
            fs::remove_all(privateFolder);
            const fs::path elsewhere = workspace.Folder("elsewhere");
            if (bForeignFolder) {
                fs::create_directory(privateFolder);
                ASSERT_EQ(::chown(privateFolder.c_str(), 65534, 65534), 0);
                // Everyone may write there, so the folder would work if the tool only tried to use
                // it. The refusal has to come from looking at the owner.
                ASSERT_EQ(::chmod(privateFolder.c_str(), 0777), 0);
            } else {
                // The link leads to a folder the user does own and could write to. It must be
                // refused because it is a link, and the check at the end that the folder is empty
                // shows that nothing went through it.
                fs::create_directory_symlink(elsewhere, privateFolder);
            }
            const fs::path cwd = workspace.Folder(c.pszFolder);
            const std::map<std::string, std::string> mapBefore = TreeBytes(cwd);

            const CRunResult run = workspace.Run(c.listArgs, cwd);
            EXPECT_NE(run.nStatus, 0) << run.strOut;
            // The full path of the folder has to be in the message, as the user must know which
            // entry stands in the way.
            EXPECT_NE(run.strErr.find("Das Verzeichnis " + privateFolder.string() +
                                      " konnte nicht erstellt werden."),
                      std::string::npos)
                << run.strErr;
            EXPECT_EQ(run.strOut, "");
            EXPECT_EQ(TreeBytes(cwd), mapBefore);
            EXPECT_TRUE(fs::is_empty(elsewhere));
            if (bForeignFolder) {
                EXPECT_TRUE(fs::is_empty(privateFolder));
            }
        }
    }
}

// An earlier offer given as a packed file is checked before it is copied
// into the private folder: a file padded to a gigabyte (sparse, so that it
// costs no disk) beyond what its header declares is refused at once, and
// a packed file damaged inside, or holding no tender, is named by its own
// path, never by that of the private copy. The tender stays as it was.
TEST(CliExchange, PackedImportSourcesAreCheckedAndNamedByTheirOwnPath) {
    CWorkspace workspace;
    WriteTinyWithHierarchy(workspace, workspace.Work());
    ASSERT_EQ(workspace.Run({"pack", "tiny.01S", "earlier.VSIA"}).nStatus, 0);
    const std::string strPacked = ReadBytes(workspace.Work() / "earlier.VSIA");
    // Removed so that the work folder holds only the tender and its hierarchy; the sources of the
    // cases are written to another folder.
    fs::remove(workspace.Work() / "earlier.VSIA");
    // The description's length is at byte 14, the stream starts after it.
    const size_t nStream = 26 + U32At(strPacked, 14);
    // The next lines change 20 bytes from the twentieth byte of the stream on. The check makes
    // sure that they exist before they are indexed.
    ASSERT_LT(nStream + 40, strPacked.size());
    // The exclusive or with a value other than 0 changes each of the 20 bytes for certain and
    // keeps the length. The header and the size of the file stay right, so the damage can be found
    // only by decompressing.
    std::string strFlipped = strPacked;
    for (size_t i = nStream + 20; i < nStream + 40; ++i)
        strFlipped[i] = static_cast<char>(strFlipped[i] ^ 0x5A);
    // A packed file whose tender part is no tender: the header of the small
    // tender's packed file with a stream of other text of the same length.
    const std::string strTender = ReadBytes(workspace.Work() / "tiny.01S");
    const fs::path notTender = workspace.Folder("text") / "not-a-tender";
    // Has the length of the tender followed by the real hierarchy text, so the lengths in the
    // copied header fit the stream. The file unpacks without an error, and what is wrong shows
    // only when the result is read as a tender.
    WriteBytes(notTender, std::string(strTender.size(), 'x') +
                              ReadBytes(workspace.Folder("text") / "hierarchy.txt"));
    Bzip2Compress(notTender, workspace.Folder("text") / "not-a-tender.bz2");
    const std::string strNoTender =
        strPacked.substr(0, nStream) + ReadBytes(workspace.Folder("text") / "not-a-tender.bz2");

    const fs::path sources = workspace.Folder("sources");
    const struct {
        // An empty strMessage leaves the wording of the refusal open. For such a case the loop
        // still asks for status 1 and for the path of the source in the message.
        const char* pszName;
        std::function<void(const fs::path&)> fnWrite;
        std::string strMessage; // %s: the source's path
    } arrCases[] = {
        {"padded to a gigabyte",
         [&](const fs::path& path) {
             WriteBytes(path, strPacked);
             // Enlarges the file without writing the new part, so the header and stream stay
             // intact in front and the rest reads as zeros. The 64-bit type keeps the shift well
             // within range.
             fs::resize_file(path, uint64_t{1} << 30);
         },
         kMessageDamaged},
        {"damaged inside its stream", [&](const fs::path& path) { WriteBytes(path, strFlipped); },
         kMessageDamaged},
        {"holding no tender", [&](const fs::path& path) { WriteBytes(path, strNoTender); }, ""},
    };
    const std::map<std::string, std::string> mapBefore = FolderBytes(workspace.Work());
    for (const auto& c : arrCases) {
        SCOPED_TRACE(c.pszName);
        const fs::path source = sources / "earlier.VSIA";
        c.fnWrite(source);
        // A file size limit in the child: a copy of the gigabyte would end
        // it instead of filling the disk.
        const fs::path err = workspace.Folder("capture") / "stderr";
        // Started through the shell and not through RunCli, because the size limit has to be set
        // in the process that becomes the tool. The language variables are removed by hand for the
        // same reason as there, so that the message is the German one.
        const int nStatus =
            Shell("cd " + ShellQuoted(workspace.Work()) +
                  " && ulimit -f 65536 && env -u LANGUAGE -u LC_ALL -u "
                  "LC_MESSAGES -u LANG TMPDIR=" +
                  ShellQuoted(workspace.Scratch()) + " " + TESSARO_CLI +
                  " import-prices tiny.01S " + ShellQuoted(source) + " 2> " + ShellQuoted(err));
        const std::string strErr = ReadBytes(err);
        EXPECT_EQ(nStatus, 1) << strErr;
        // An empty message would be found in any text, so the check is left out for that case and
        // does not pretend to have tested something.
        if (!c.strMessage.empty()) {
            EXPECT_NE(strErr.find(WithName(c.strMessage, source.string())), std::string::npos)
                << strErr;
        }
        EXPECT_NE(strErr.find(source.string()), std::string::npos) << strErr;
        // The private copy is an inner matter of the tool: its path would tell the user nothing
        // and soon no longer exists. Looking for the scratch folder finds it in whatever form it
        // is mentioned.
        EXPECT_EQ(strErr.find(workspace.Scratch().string()), std::string::npos) << strErr;
        EXPECT_EQ(FolderBytes(workspace.Work()), mapBefore);
        // The source stays, and no copy of it is left in the private folder
        // (the unpack's own TMP.01E stays there, as after every unpack).
        EXPECT_TRUE(fs::exists(source));
        for (const auto& [strPath, strBytes] : TreeBytes(workspace.Scratch()))
            EXPECT_EQ(strPath.find("import-"), std::string::npos) << strPath;
        // The cases write to one and the same path, so the file is taken away before the next one;
        // the first of them has a size of a gigabyte.
        fs::remove(source);
    }
}

// A tender whose lines use the widest quantity and price fields: sums
// beyond the ten trillion francs they were once capped at are shown
// exactly, and an amount beyond 64-bit cents says so ("Betrag zu gross",
// null in JSON), in totals and list alike.
TEST(CliTotals, AmountsBeyondTheOldCapAreExactAndOverflowSaysSo) {
    // clang-format off
    const std::vector<CPositionRecords> listPositions{
        {"211", "111", "100", "Gross", "", "m3",
         {{"A", "99999999999999", "+000000099999"}}},   // 99'999'999'999.999 × 999.99
        {"211", "112", "100", "Gross", "", "m3",
         {{"A", "99999999999999", "+000000099999"}}},
        {"212", "111", "100", "Zu gross", "", "m3",
         {{"A", "99999999999999", "+999999999999"}}},   // × 9'999'999'999.99
    };
    // clang-format on
    // The tokens of a totals row after its chapter label.
    auto AfterLabel = [](const std::string& strLine) {
        // The chapter label depends on the catalogue and does not matter here, so the first token
        // is dropped. An empty line gives an empty list rather than an erase at the end of one.
        std::vector<std::string> listTokens = Tokens(strLine);
        if (!listTokens.empty())
            listTokens.erase(listTokens.begin());
        return listTokens;
    };
    CWorkspace workspace;
    // The first tender leaves out the position that overflows. It shows that the large sums
    // themselves are printed exactly, before the second tender adds an amount that cannot be
    // expressed.
    WriteLines(workspace.Work() / "big.01S",
               TenderLines("A", {listPositions[0], listPositions[1]}, -1), "\r\n");
    WriteLines(workspace.Work() / "huge.01S", TenderLines("A", listPositions, -1), "\r\n");

    CRunResult run = workspace.Run({"totals", "big.01S"});
    ASSERT_EQ(run.nStatus, 0) << run.strErr;
    std::vector<std::string> listLines = SplitLines(run.strOut);
    ASSERT_EQ(listLines.size(), 2u) << run.strOut;
    // One line is 99'999'999'999.999 x 999.99 = 99'998'999'999'999.00 after rounding to the cent,
    // and the chapter has two of them. Nothing follows the amount, as these tenders have no
    // chapter titles.
    EXPECT_EQ(AfterLabel(listLines[0]), (std::vector<std::string>{"199'997'999'999'998.00"}));
    EXPECT_EQ(Tokens(listLines[1]), (std::vector<std::string>{"Total", "199'997'999'999'998.00"}));

    run = workspace.Run({"totals", "huge.01S"});
    ASSERT_EQ(run.nStatus, 0) << run.strErr;
    listLines = SplitLines(run.strOut);
    ASSERT_EQ(listLines.size(), 3u) << run.strOut;
    EXPECT_EQ(AfterLabel(listLines[0]), (std::vector<std::string>{"199'997'999'999'998.00"}));
    // The third position would come to about 10 to the power of 21 francs, or 10 to the power of
    // 23 cents, while a signed 64-bit number ends near 9.2 times 10 to the power of 18. The three
    // words are separate tokens.
    EXPECT_EQ(AfterLabel(listLines[1]), (std::vector<std::string>{"Betrag", "zu", "gross"}));
    // An amount that cannot be expressed spreads to the sum that contains it, so the grand total
    // says so as well. The chapter without it keeps its exact number.
    EXPECT_EQ(Tokens(listLines[2]), (std::vector<std::string>{"Total", "Betrag", "zu", "gross"}));

    run = workspace.Run({"--json", "totals", "huge.01S"});
    ASSERT_EQ(run.nStatus, 0) << run.strErr;
    const json jsonTotals = ParseJson(run.strOut);
    ASSERT_EQ(jsonTotals["rows"].size(), 2u) << jsonTotals;
    EXPECT_EQ(jsonTotals["rows"][0]["amountText"], "199'997'999'999'998.00");
    // null and not 0 or a rounded number, so that a script cannot go on calculating with a wrong
    // amount. The text beside it gives the reason.
    EXPECT_TRUE(jsonTotals["rows"][1]["amount"].is_null()) << jsonTotals;
    EXPECT_EQ(jsonTotals["rows"][1]["amountText"], "Betrag zu gross");
    EXPECT_TRUE(jsonTotals["total"].is_null()) << jsonTotals;

    run = workspace.Run({"list", "huge.01S"});
    ASSERT_EQ(run.nStatus, 0) << run.strErr;
    // The amount of a single line, half of the chapter's sum. The listing must show it and the
    // words for the overflowing line in the same output.
    EXPECT_NE(run.strOut.find("99'998'999'999'999.00"), std::string::npos) << run.strOut;
    EXPECT_NE(run.strOut.find("Betrag zu gross"), std::string::npos) << run.strOut;
    run = workspace.Run({"--json", "list", "huge.01S"});
    ASSERT_EQ(run.nStatus, 0) << run.strErr;
    const json jsonList = ParseJson(run.strOut);
    // The positions come in key order, so index 2 is the one of chapter 212. The size is asserted
    // first, as indexing a const array beyond its end is undefined.
    ASSERT_EQ(jsonList["positions"].size(), 3u);
    EXPECT_TRUE(jsonList["positions"][2]["quantities"][0]["amount"].is_null()) << jsonList;
}
