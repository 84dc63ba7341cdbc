#include "platform/cplatformlock.h"

#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace tessaro {

namespace {

// How long to sleep between two tries while another holds the lock.
constexpr std::chrono::milliseconds kRetry{5};

// Opens the lock file: for writing when this user may, else for reading
// (flock takes either), so that users who share a folder share its locks.
// Never a link, never anything but a regular file; a pipe planted at the
// name would otherwise block the open.
int OpenLockFile(const std::string& strPath) {
    constexpr int kFlags = O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK;
    int nFd = ::open(strPath.c_str(), O_RDWR | kFlags, 0644);
    if (nFd < 0 && errno == EACCES)
        nFd = ::open(strPath.c_str(), O_RDONLY | kFlags, 0644);
    if (nFd < 0)
        return -1;
    struct stat info {};
    if (::fstat(nFd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(nFd);
        errno = EINVAL;
        return -1;
    }
    return nFd;
}

// Whether strPath still names the file open at nFd.
bool NamesFile(const std::string& strPath, int nFd) {
    struct stat open {
    }, named{};
    return ::fstat(nFd, &open) == 0 && ::lstat(strPath.c_str(), &named) == 0 &&
           open.st_dev == named.st_dev && open.st_ino == named.st_ino;
}

} // namespace

bool CFileLock::Acquire(const std::string& strPath, int nWaitMilliseconds) {
    Release();
    const auto tEnd =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(nWaitMilliseconds);
    for (;;) {
        const int nFd = OpenLockFile(strPath);
        if (nFd < 0)
            return false;
        if (::flock(nFd, LOCK_EX | LOCK_NB) == 0) {
            if (NamesFile(strPath, nFd)) {
                m_nHandle = nFd;
                m_strPath = strPath;
                return true;
            }
            // The holder before removed it as it let go: the next try
            // opens the file that stands at the name now.
            ::close(nFd);
            continue;
        }
        const int nError = errno;
        ::close(nFd);
        if (nError != EWOULDBLOCK && nError != EINTR) {
            errno = nError;
            return false;
        }
        if (std::chrono::steady_clock::now() >= tEnd) {
            errno = EWOULDBLOCK;
            return false;
        }
        std::this_thread::sleep_for(kRetry);
    }
}

void CFileLock::Release() {
    if (m_nHandle == -1)
        return;
    // Removed while still held: whoever locks the old file next sees that
    // it has gone.
    ::unlink(m_strPath.c_str());
    ::close(static_cast<int>(m_nHandle));
    m_nHandle = -1;
    m_strPath.clear();
}

} // namespace tessaro
