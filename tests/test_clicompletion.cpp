// The bash completion of tessaro-cli (data/tessaro-cli.bash), run as bash
// runs it: the script is sourced, COMP_WORDS, COMP_CWORD, COMP_LINE and
// COMP_POINT are set for a line typed up to the cursor, the completion
// function is called and COMPREPLY is read back. The commands and options
// it must offer come from `tessaro-cli --help`.

#include "cclidocs.h"
#include "ctestsupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace tessaro::test {
namespace {

// Sources the script ($1), sets the line ($2) and its words (the rest), calls
// the function bound to tessaro-cli and prints how many offers it made, then
// one per line. The word breaks are those of an interactive bash.
constexpr const char* kDriver = R"(source "$1" || exit 9
COMP_WORDBREAKS=$' \t\n"\'@><=;|&(:'
COMP_LINE=$2
COMP_POINT=${#2}
shift 2
COMP_WORDS=("$@")
COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
function=$(complete -p tessaro-cli | sed -n 's/.*-F \([^ ]*\) .*/\1/p')
[[ -n $function ]] || exit 8
"$function" tessaro-cli "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
printf '%d\n' ${#COMPREPLY[@]}
printf '%s\n' "${COMPREPLY[@]}"
)";

// The words bash makes of a line: cut at blanks, and the runs of ':', '='
// and '@' words of their own ("sqlite:x" is "sqlite" ":" "x"); a blank at
// the end begins an empty word, the one being completed.
std::vector<std::string> BashWords(const std::string& strLine) {
    std::vector<std::string> listWords;
    std::istringstream blanks(strLine);
    std::string strPart;
    while (blanks >> strPart) {
        auto isBreak = [](char ch) { return ch == ':' || ch == '=' || ch == '@'; };
        size_t nStart = 0;
        while (nStart < strPart.size()) {
            size_t nEnd = nStart;
            const bool bBreak = isBreak(strPart[nStart]);
            while (nEnd < strPart.size() && isBreak(strPart[nEnd]) == bBreak)
                ++nEnd;
            listWords.push_back(strPart.substr(nStart, nEnd - nStart));
            nStart = nEnd;
        }
    }
    if (strLine.empty() || strLine.back() == ' ')
        listWords.emplace_back();
    return listWords;
}

// What the completion offers for strLine, typed in the folder strCwd.
std::multiset<std::string> Offers(const std::string& strLine, const std::string& strCwd) {
    std::vector<std::string> listArgv{"bash",  "--norc",     "--noprofile",      "-c",
                                      kDriver, "completion", TESSARO_COMPLETION, strLine};
    for (const std::string& strWord : BashWords(strLine))
        listArgv.push_back(strWord);
    CProcessOptions options;
    options.strCwd = strCwd;
    options.listEnv = {"HOME=" + strCwd};
    const CProcessResult run = RunProcess(listArgv, options);
    EXPECT_EQ(run.nStatus, 0) << strLine << "\n" << run.strErr;
    std::istringstream lines(run.strOut);
    size_t nCount = 0;
    lines >> nCount;
    std::string strOffer;
    std::getline(lines, strOffer);
    std::multiset<std::string> setOffers;
    while (setOffers.size() < nCount && std::getline(lines, strOffer))
        setOffers.insert(strOffer);
    EXPECT_EQ(setOffers.size(), nCount) << run.strOut;
    return setOffers;
}

std::multiset<std::string> Offers(const std::string& strLine) {
    return Offers(strLine, std::filesystem::current_path().string());
}

TEST(CliCompletion, SplitsLinesAsBashDoes) {
    EXPECT_EQ(BashWords("tessaro-cli --library sqlite:/tmp/x"),
              (std::vector<std::string>{"tessaro-cli", "--library", "sqlite", ":", "/tmp/x"}));
    EXPECT_EQ(BashWords("tessaro-cli --lang="),
              (std::vector<std::string>{"tessaro-cli", "--lang", "="}));
    EXPECT_EQ(BashWords("tessaro-cli list "),
              (std::vector<std::string>{"tessaro-cli", "list", ""}));
}

TEST(CliCompletion, OffersEveryCommandOfTheUsage) {
    const CCliUsage usage = CliUsage();
    const std::multiset<std::string> setCommands(usage.listCommands.begin(),
                                                 usage.listCommands.end());
    EXPECT_EQ(Offers("tessaro-cli "), setCommands);
    // Options before the command do not count as one.
    EXPECT_EQ(Offers("tessaro-cli --lang fr --json "), setCommands);
    EXPECT_EQ(Offers("tessaro-cli im"), (std::multiset<std::string>{"import-prices"}));
}

// After "tessaro-cli COMMAND --": the options that COMMAND's usage line names
// and those every command takes; none that belongs to another command.
TEST(CliCompletion, OffersTheOptionsOfEachCommandsUsage) {
    const CCliUsage usage = CliUsage();
    std::set<std::string> setGeneral = usage.mapOptions.at("");
    ASSERT_TRUE(setGeneral.count("--lang") && setGeneral.count("--json"));
    for (const auto& [strKey, setOwn] : usage.mapOptions) {
        SCOPED_TRACE(strKey);
        std::set<std::string> setWanted = setOwn;
        std::set<std::string> setAllowed = setOwn;
        setAllowed.insert(setGeneral.begin(), setGeneral.end());
        if (strKey.rfind("library", 0) == 0) {
            // The price library's commands read their own options: those of
            // its line, and --json and --lang.
            const std::set<std::string>& setLibrary = usage.mapOptions.at("library");
            setWanted.insert(setLibrary.begin(), setLibrary.end());
            setWanted.insert({"--json", "--lang"});
            setAllowed.insert(setLibrary.begin(), setLibrary.end());
        } else if (!strKey.empty()) {
            setWanted.insert(setGeneral.begin(), setGeneral.end());
            // The version belongs to the tool, not to a command.
            setWanted.erase("--version");
        }
        // The long text's place is a value of the option.
        if (setOwn.count("--long-text"))
            setAllowed.insert("--long-text=notes");
        const std::string strLine =
            strKey.empty() ? "tessaro-cli --" : "tessaro-cli " + strKey + " --";
        const std::multiset<std::string> setOffers = Offers(strLine);
        for (const std::string& strOption : setWanted)
            EXPECT_EQ(setOffers.count(strOption), 1u) << strLine << " lacks " << strOption;
        for (const std::string& strOffer : setOffers)
            EXPECT_TRUE(setAllowed.count(strOffer)) << strLine << " offers " << strOffer;
    }
}

// One line typed in a folder of a tender set, a packed tender, spreadsheets,
// a price list, a library file, a folder and a text file.
struct CCompletionCase {
    const char* pszName;
    const char* pszLine;
    std::multiset<std::string> setOffers; // as bash inserts them after the last break
};

void PrintTo(const CCompletionCase& c, std::ostream* pOut) {
    *pOut << c.pszLine;
}

class CliCompletionCase : public testing::TestWithParam<CCompletionCase> {};

TEST_P(CliCompletionCase, OffersWhatTheCommandTakesThere) {
    CTempDir dir;
    // "Los [2].01S" is also a pattern that matches "Los 2.01S".
    for (const char* pszFile : {"Muster.01S", "muster.02s", "Muster.01E", "Alt.VSIA", "Los [2].01S",
                                "Los 2.01S", "Alt.vsia.txt", "angebot.xlsx", "angebot.csv",
                                "preise.tsv", "notiz.txt", "preise.sqlite"})
        dir.Write(pszFile, "");
    std::filesystem::create_directory(dir.Path("Angebote"));
    EXPECT_EQ(Offers(GetParam().pszLine, dir.Path("")), GetParam().setOffers);
}

const std::multiset<std::string> kTenderFiles{"Angebote", "Muster.01S",  "muster.02s", "Muster.01E",
                                              "Alt.VSIA", "Los [2].01S", "Los 2.01S"};

INSTANTIATE_TEST_SUITE_P(
    Lines, CliCompletionCase,
    testing::Values(
        CCompletionCase{"TenderOfList", "tessaro-cli list ", kTenderFiles},
        CCompletionCase{"TenderAfterOptions", "tessaro-cli --json --lang it totals ", kTenderFiles},
        CCompletionCase{"TenderAfterTheEndOfOptions", "tessaro-cli info -- ", kTenderFiles},
        CCompletionCase{"TenderBegun", "tessaro-cli price Mu", {"Muster.01S", "Muster.01E"}},
        CCompletionCase{"NothingAfterTheTender", "tessaro-cli list Muster.01S ", {}},
        CCompletionCase{"SpreadsheetOfExport",
                        "tessaro-cli export Muster.01S ",
                        {"Angebote", "angebot.xlsx", "angebot.csv"}},
        CCompletionCase{"SourceOfImport",
                        "tessaro-cli import-prices --dry-run Muster.01S ",
                        {"Angebote", "Muster.01S", "muster.02s", "Muster.01E", "Alt.VSIA",
                         "Los [2].01S", "Los 2.01S", "Alt.vsia.txt", "angebot.xlsx", "angebot.csv",
                         "preise.tsv", "notiz.txt"}},
        CCompletionCase{
            "PackedFileOfPack", "tessaro-cli pack Muster.01S ", {"Angebote", "Alt.VSIA"}},
        CCompletionCase{"PackedFileOfUnpack", "tessaro-cli unpack ", {"Angebote", "Alt.VSIA"}},
        CCompletionCase{"PriceListOfFrom",
                        "tessaro-cli price Muster.01S --from ",
                        {"Angebote", "preise.tsv", "angebot.csv", "Alt.vsia.txt", "notiz.txt"}},
        CCompletionCase{"Languages", "tessaro-cli --lang ", {"de", "fr", "it"}},
        CCompletionCase{"LanguageAfterEquals", "tessaro-cli --lang=f", {"fr"}},
        CCompletionCase{"LongTextPlace", "tessaro-cli export --long-text=", {"notes"}},
        CCompletionCase{
            "LibraryCommands", "tessaro-cli library ", {"add", "suggest", "show", "stats"}},
        CCompletionCase{
            "LibraryKinds", "tessaro-cli library --library ", {"sqlite:", "postgresql://"}},
        CCompletionCase{"LibraryKindBegun", "tessaro-cli library --library po", {"postgresql://"}},
        CCompletionCase{
            "LibraryServerAfterColon", "tessaro-cli library --library postgresql:", {"//"}},
        CCompletionCase{
            "LibraryFile", "tessaro-cli library --library sqlite:", {"Angebote", "preise.sqlite"}},
        CCompletionCase{
            "LibraryFileBegun", "tessaro-cli library --library sqlite:pr", {"preise.sqlite"}},
        CCompletionCase{"TendersToRecord", "tessaro-cli library add Muster.01S ", kTenderFiles},
        CCompletionCase{"TenderToSuggestFor",
                        "tessaro-cli library --library sqlite:preise.sqlite suggest ",
                        kTenderFiles},
        CCompletionCase{"Rounding", "tessaro-cli library suggest --round ", {"5", "1"}},
        CCompletionCase{"NoFileForAKey", "tessaro-cli library show ", {}}),
    [](const testing::TestParamInfo<CCompletionCase>& info) { return info.param.pszName; });

} // namespace
} // namespace tessaro::test
