/*
 * Starts a child program with posix_spawnp and collects its exit status, output and error output.
 * The constructor prepares the environment, the pipes and the capture files and spawns; Finish
 * then feeds the input and drains the output in one poll loop, waits for the child and reads the
 * capture files back. The destructor closes the pipes and waits for a child that Finish has not
 * waited for. They share m_pid, which stays -1 when the start fails and returns to -1 after
 * Finish, so that no child is waited for twice.
 */
#include "cprocessrun.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

extern char** environ;

namespace tessaro::test {

namespace {

// The '=' must follow the name directly: for LANG, "LANG=C" matches and "LANGUAGE=de" does not.
bool HasName(const std::string& strEntry, const std::string& strName) {
    return strEntry.size() > strName.size() && strEntry[strName.size()] == '=' &&
           strEntry.compare(0, strName.size(), strName) == 0;
}

// This process's environment without the variables that choose a language,
// those of listUnset and those that listEnv sets, then listEnv.
std::vector<std::string> ChildEnvironment(const CProcessOptions& options,
                                          const std::string& strHome) {
    std::vector<std::string> listSet = options.listEnv;
    if (!strHome.empty())
        listSet.insert(listSet.begin(), "HOME=" + strHome);
    // Only inherited entries are dropped; listSet is appended afterwards, so a test can still
    // choose a language through listEnv.
    std::vector<std::string> listDropped{"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"};
    listDropped.insert(listDropped.end(), options.listUnset.begin(), options.listUnset.end());
    for (const std::string& strSet : listSet)
        listDropped.push_back(strSet.substr(0, strSet.find('=')));

    std::vector<std::string> listEnvironment;
    for (char** ppEntry = environ; *ppEntry; ++ppEntry) {
        const std::string strEntry = *ppEntry;
        bool bDropped = false;
        for (const std::string& strName : listDropped)
            bDropped = bDropped || HasName(strEntry, strName);
        if (!bDropped)
            listEnvironment.push_back(strEntry);
    }
    listEnvironment.insert(listEnvironment.end(), listSet.begin(), listSet.end());
    return listEnvironment;
}

// The pointers lead into the strings' own buffers, so the list must stay alive and unchanged until
// the spawn. The null at the end is what marks the end of argv and of the environment.
std::vector<char*> Pointers(std::vector<std::string>& listStrings) {
    std::vector<char*> vecPointers;
    for (std::string& str : listStrings)
        vecPointers.push_back(str.data());
    vecPointers.push_back(nullptr);
    return vecPointers;
}

// Leaves -1 behind, which makes a second call harmless and tells Finish that this end is done.
void Close(int& fd) {
    if (fd >= 0)
        ::close(fd);
    fd = -1;
}

} // namespace

CProcessRun::CProcessRun(const std::vector<std::string>& listArgv, const CProcessOptions& options) {
    if (listArgv.empty()) {
        ADD_FAILURE() << "no program to run";
        return;
    }
    std::string strHome;
    if (options.bScratchHome) {
        strHome = m_capture.Path("home");
        std::filesystem::create_directories(strHome);
    }
    std::vector<std::string> listArgs = listArgv;
    std::vector<std::string> listEnvironment = ChildEnvironment(options, strHome);
    std::vector<char*> vecArgv = Pointers(listArgs);
    std::vector<char*> vecEnv = Pointers(listEnvironment);

    int arrIn[2] = {-1, -1};
    int arrOut[2] = {-1, -1};
    if (options.strIn) {
        // A program that ends without reading its input must not end the test.
        ::signal(SIGPIPE, SIG_IGN);
        // With O_CLOEXEC the child keeps only the ends duplicated to its standard streams. If it
        // inherited the writing end of its own input, it would never see that input end.
        if (::pipe2(arrIn, O_CLOEXEC) != 0) {
            ADD_FAILURE() << "no pipe";
            return;
        }
        m_strIn = *options.strIn;
    }
    if (options.bPipeOut && ::pipe2(arrOut, O_CLOEXEC) != 0) {
        ADD_FAILURE() << "no pipe";
        Close(arrIn[0]);
        Close(arrIn[1]);
        return;
    }

    const std::string strOut =
        options.strOutPath.empty() ? m_capture.Path("stdout") : options.strOutPath;
    const std::string strErr = m_capture.Path("stderr");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (options.strIn)
        posix_spawn_file_actions_adddup2(&actions, arrIn[0], STDIN_FILENO);
    else
        posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    if (options.bPipeOut)
        posix_spawn_file_actions_adddup2(&actions, arrOut[1], STDOUT_FILENO);
    else
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, strOut.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, strErr.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // File actions run in the order they were added, so a relative strOutPath is opened from this
    // process's folder, before the change of folder.
    if (!options.strCwd.empty())
        posix_spawn_file_actions_addchdir_np(&actions, options.strCwd.c_str());
    pid_t pid = 0;
    const int nSpawn =
        posix_spawnp(&pid, vecArgv[0], &actions, nullptr, vecArgv.data(), vecEnv.data());
    posix_spawn_file_actions_destroy(&actions);
    // The child's ends must be closed here: while this process held the writing end of the output
    // pipe, the read in Finish would never report the end.
    Close(arrIn[0]);
    Close(arrOut[1]);
    m_nInFd = arrIn[1];
    m_nOutFd = arrOut[0];
    m_bReadOut = !options.bPipeOut && options.strOutPath.empty();
    // posix_spawnp returns the error number itself rather than setting errno.
    if (nSpawn != 0) {
        ADD_FAILURE() << "cannot start " << listArgv[0] << ": error " << nSpawn;
        Close(m_nInFd);
        Close(m_nOutFd);
        return;
    }
    // Our end of the input never blocks, so that reading the output goes on
    // while the program has not taken all of its input yet.
    if (m_nInFd >= 0)
        ::fcntl(m_nInFd, F_SETFL, ::fcntl(m_nInFd, F_GETFL) | O_NONBLOCK);
    m_pid = pid;
}

// Closing the pipes first lets a child that still waits for input see its end; the wait then lasts
// until the child exits.
CProcessRun::~CProcessRun() {
    Close(m_nInFd);
    Close(m_nOutFd);
    int nWait = 0;
    while (m_pid > 0 && ::waitpid(m_pid, &nWait, 0) < 0 && errno == EINTR) {
    }
}

// Input and output are served in the same loop, because a child blocked on a full output pipe
// would stop taking input. A second call returns an empty result with status -1.
CProcessResult CProcessRun::Finish() {
    CProcessResult result;
    if (m_pid < 0)
        return result;
    while (m_nInFd >= 0 || m_nOutFd >= 0) {
        // Closing is what signals the end of input; an empty input is closed at once, without a
        // poll.
        if (m_nInFd >= 0 && m_nInDone >= m_strIn.size()) {
            Close(m_nInFd);
            continue;
        }
        pollfd arrPoll[2];
        nfds_t nPoll = 0;
        if (m_nInFd >= 0)
            arrPoll[nPoll++] = {m_nInFd, POLLOUT, 0};
        if (m_nOutFd >= 0)
            arrPoll[nPoll++] = {m_nOutFd, POLLIN, 0};
        if (::poll(arrPoll, nPoll, -1) < 0) {
            if (errno == EINTR)
                continue;
            ADD_FAILURE() << "poll failed";
            break;
        }
        for (nfds_t i = 0; i < nPoll; ++i) {
            if (arrPoll[i].revents == 0)
                continue;
            if (arrPoll[i].fd == m_nInFd) {
                // A write may take only a part: of 100000 bytes with 65536 taken, the next round
                // offers the remaining 34464. EAGAIN keeps the pipe open for a later round, while
                // EPIPE closes it.
                const ssize_t nWritten =
                    ::write(m_nInFd, m_strIn.data() + m_nInDone, m_strIn.size() - m_nInDone);
                if (nWritten > 0)
                    m_nInDone += static_cast<size_t>(nWritten);
                else if (nWritten == 0 || (errno != EINTR && errno != EAGAIN))
                    Close(m_nInFd); // the program has closed its input
            } else {
                char szBuffer[1 << 16];
                const ssize_t nRead = ::read(m_nOutFd, szBuffer, sizeof(szBuffer));
                if (nRead > 0)
                    result.strOut.append(szBuffer, static_cast<size_t>(nRead));
                else if (nRead == 0 || errno != EINTR)
                    Close(m_nOutFd);
            }
        }
    }
    Close(m_nInFd);
    Close(m_nOutFd);

    int nWait = 0;
    while (::waitpid(m_pid, &nWait, 0) < 0) {
        if (errno != EINTR) {
            ADD_FAILURE() << "waitpid failed";
            m_pid = -1;
            return result;
        }
    }
    m_pid = -1;
    // A child killed by signal 9 gives 137, as a shell reports it.
    result.nStatus = WIFEXITED(nWait) ? WEXITSTATUS(nWait) : 128 + WTERMSIG(nWait);
    if (m_bReadOut)
        result.strOut = ReadBytes(m_capture.Path("stdout"));
    result.strErr = ReadBytes(m_capture.Path("stderr"));
    return result;
}

CProcessResult RunProcess(const std::vector<std::string>& listArgv,
                          const CProcessOptions& options) {
    return CProcessRun(listArgv, options).Finish();
}

} // namespace tessaro::test
