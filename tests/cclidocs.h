#pragma once
// Helpers of the tests of what documents tessaro-cli beside its --help (the
// bash completion, the manual pages): the commands and options that the
// usage names, so that those tests follow the usage rather than a list of
// their own.

#include "cprocessrun.h"

#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace tessaro::test {

// The commands of `tessaro-cli --help` in their order, and the options each
// usage line names: by command ("list"), by the price library's own command
// ("library suggest"), and those of every command under "".
struct CCliUsage {
    std::vector<std::string> listCommands;
    std::map<std::string, std::set<std::string>> mapOptions;
};

inline std::set<std::string> OptionsIn(const std::string& strLine) {
    // Long options only: the completion offers no short forms.
    static const std::regex kOption("(^|[^a-z-])(--[a-z][a-z-]*)");
    std::set<std::string> setOptions;
    for (auto it = std::sregex_iterator(strLine.begin(), strLine.end(), kOption);
         it != std::sregex_iterator(); ++it)
        setOptions.insert((*it)[2]);
    return setOptions;
}

inline CCliUsage ParseCliUsage(const std::string& strHelp) {
    static const std::regex kCommandLine(R"(^  tessaro-cli \[OPTIONS\] ([a-z-]+)(.*)$)");
    // Below the price library's line, one of its own commands per line.
    static const std::regex kLibraryLine(R"(^ +(\| +)?([a-z]+)(.*)$)");
    CCliUsage usage;
    std::istringstream lines(strHelp);
    std::string strLine;
    bool bInLibrary = false;
    bool bInOptions = false;
    std::smatch match;
    while (std::getline(lines, strLine)) {
        if (strLine.rfind("OPTIONS:", 0) == 0) {
            bInOptions = true;
        } else if (bInOptions) {
            for (const std::string& strOption : OptionsIn(strLine.substr(0, 32)))
                usage.mapOptions[""].insert(strOption);
        } else if (std::regex_match(strLine, match, kCommandLine)) {
            const std::string strCommand = match[1];
            usage.listCommands.push_back(strCommand);
            usage.mapOptions[strCommand] = OptionsIn(match[2]);
            bInLibrary = strCommand == "library";
        } else if (bInLibrary && std::regex_match(strLine, match, kLibraryLine)) {
            usage.mapOptions["library " + match[2].str()] = OptionsIn(match[3]);
        }
    }
    return usage;
}

inline CCliUsage CliUsage() {
    const CProcessResult run = RunProcess({TESSARO_CLI, "--help"});
    EXPECT_EQ(run.nStatus, 0) << run.strErr;
    const CCliUsage usage = ParseCliUsage(run.strOut);
    EXPECT_GE(usage.listCommands.size(), 10u) << run.strOut;
    return usage;
}

} // namespace tessaro::test
