#pragma once
// Helpers of the tests of what documents tessaro-cli beside its --help (the
// bash completion, the manual pages): a program run with its output
// captured, and the commands and options that the usage names, so that
// those tests follow the usage rather than a list of their own.

#include "ctestsupport.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace tessaro::test {

struct CProgramRun {
    int nStatus = -1; // exit status, 128 + signal number when killed
    std::string strOut;
    std::string strErr;
};

// Runs listArgv (the program looked up on PATH) in the folder strCwd and
// waits for it. The child gets this process's environment without the
// variables that choose a language, plus listEnv.
inline CProgramRun RunProgram(const std::vector<std::string>& listArgv, const std::string& strCwd,
                              const std::vector<std::string>& listEnv = {}) {
    CProgramRun run;
    CTempDir capture;
    const std::string strOut = capture.Path("stdout");
    const std::string strErr = capture.Path("stderr");

    std::vector<std::string> listArgs = listArgv;
    std::vector<char*> vecArgv;
    for (std::string& strArg : listArgs)
        vecArgv.push_back(strArg.data());
    vecArgv.push_back(nullptr);
    std::vector<std::string> listEnvironment;
    for (char** ppEntry = environ; *ppEntry; ++ppEntry) {
        const std::string strEntry = *ppEntry;
        bool bLanguage = false;
        for (const char* pszName : {"LANGUAGE=", "LC_ALL=", "LC_MESSAGES=", "LANG="})
            bLanguage = bLanguage || strEntry.rfind(pszName, 0) == 0;
        if (!bLanguage)
            listEnvironment.push_back(strEntry);
    }
    listEnvironment.insert(listEnvironment.end(), listEnv.begin(), listEnv.end());
    std::vector<char*> vecEnv;
    for (std::string& strEntry : listEnvironment)
        vecEnv.push_back(strEntry.data());
    vecEnv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, strOut.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, strErr.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addchdir_np(&actions, strCwd.c_str());
    pid_t pid = 0;
    const int nSpawn =
        posix_spawnp(&pid, vecArgv[0], &actions, nullptr, vecArgv.data(), vecEnv.data());
    posix_spawn_file_actions_destroy(&actions);
    if (nSpawn != 0) {
        ADD_FAILURE() << "cannot start " << listArgv[0] << ": error " << nSpawn;
        return run;
    }
    int nWait = 0;
    while (::waitpid(pid, &nWait, 0) < 0) {
        if (errno != EINTR) {
            ADD_FAILURE() << "waitpid failed";
            return run;
        }
    }
    run.nStatus = WIFEXITED(nWait) ? WEXITSTATUS(nWait) : 128 + WTERMSIG(nWait);
    run.strOut = ReadBytes(strOut);
    run.strErr = ReadBytes(strErr);
    return run;
}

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
    const CProgramRun run = RunProgram({TESSARO_CLI, "--help"}, ".");
    EXPECT_EQ(run.nStatus, 0) << run.strErr;
    const CCliUsage usage = ParseCliUsage(run.strOut);
    EXPECT_GE(usage.listCommands.size(), 10u) << run.strOut;
    return usage;
}

} // namespace tessaro::test
