#pragma once
// A program run by the tests as a child process, as a script or a shell
// pipeline runs it: arguments, a working folder, an environment without the
// variables that choose a language, and its exit status, standard output
// and standard error as bytes. Linux only (posix_spawn).

#include "ctestsupport.h"

#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

namespace tessaro::test {

struct CProcessResult {
    int nStatus = -1; // exit status, 128 + signal number when killed
    std::string strOut;
    std::string strErr;
};

struct CProcessOptions {
    // The folder the program runs in; empty: this process's.
    std::string strCwd;
    // NAME=VALUE, each replacing the variable of that name.
    std::vector<std::string> listEnv;
    // Names of further variables the program does not get.
    std::vector<std::string> listUnset;
    // HOME in a fresh folder of the run rather than this process's.
    bool bScratchHome = false;
    // Written to standard input through a pipe, which is then closed;
    // without it standard input is /dev/null.
    std::optional<std::string> strIn;
    // Standard output read from a pipe, as a pipeline reads it, rather than
    // caught in a file.
    bool bPipeOut = false;
    // Standard output written to this file (such as /dev/full) and not read
    // back; empty: caught in a file of the run.
    std::string strOutPath;
};

// The program started, and not waited for yet: argv[0] is looked up on PATH
// unless it names a path. Finish feeds the input, waits for the end and
// reads what it wrote.
class CProcessRun {
public:
    explicit CProcessRun(const std::vector<std::string>& listArgv,
                         const CProcessOptions& options = {});
    ~CProcessRun();
    CProcessRun(const CProcessRun&) = delete;
    CProcessRun& operator=(const CProcessRun&) = delete;

    CProcessResult Finish();

private:
    CTempDir m_capture;
    std::string m_strIn;
    size_t m_nInDone = 0;
    int m_nInFd = -1;        // our end of the input pipe
    int m_nOutFd = -1;       // our end of the output pipe
    bool m_bReadOut = false; // standard output is in the run's file
    pid_t m_pid = -1;
};

// Runs the program and waits for it.
CProcessResult RunProcess(const std::vector<std::string>& listArgv,
                          const CProcessOptions& options = {});

#ifdef TESSARO_CLI
// tessaro-cli with the arguments, as an argument vector.
inline std::vector<std::string> CliArgv(std::vector<std::string> listArgs) {
    listArgs.insert(listArgs.begin(), TESSARO_CLI);
    return listArgs;
}
#endif

} // namespace tessaro::test
