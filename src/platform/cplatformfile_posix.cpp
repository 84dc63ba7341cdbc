/*
 * Maps the platform's file functions onto Linux system calls. The queries by path and by
 * descriptor both fill a stat structure, which InfoOfStat turns into a CFileInfo. The opening
 * functions return plain descriptors that the caller must close, and set O_CLOEXEC so that a
 * program started through exec does not inherit them.
 */
#include "platform/cplatformfile.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tessaro {

namespace {

CFileInfo InfoOfStat(const struct stat& info) {
    CFileInfo result;
    result.eKind = S_ISREG(info.st_mode)   ? EFileKind::Regular
                   : S_ISDIR(info.st_mode) ? EFileKind::Folder
                   : S_ISLNK(info.st_mode) ? EFileKind::Link
                                           : EFileKind::Other;
    result.nSize = static_cast<long long>(info.st_size);
    result.nSeconds = static_cast<long long>(info.st_mtim.tv_sec);
    result.nNanoseconds = static_cast<long long>(info.st_mtim.tv_nsec);
    // Drops the file type bits: a regular file with st_mode 0100644 gives 0644.
    result.nMode = static_cast<int>(info.st_mode & 07777);
    result.bOwn = info.st_uid == ::geteuid();
    return result;
}

} // namespace

std::optional<CFileInfo> InfoOf(const std::string& strPath, bool bFollowLink) {
    struct stat info {};
    const int nResult =
        bFollowLink ? ::stat(strPath.c_str(), &info) : ::lstat(strPath.c_str(), &info);
    if (nResult != 0)
        return std::nullopt;
    return InfoOfStat(info);
}

std::optional<CFileInfo> InfoOfFd(int nFd) {
    struct stat info {};
    if (::fstat(nFd, &info) != 0)
        return std::nullopt;
    return InfoOfStat(info);
}

int OpenRegularForReading(const std::string& strPath, bool bFollowLink) {
    // Opened without waiting: a pipe named like a tender would otherwise
    // block the open until someone writes to it. Anything but a regular file
    // is refused before a byte is read; the file then reads as usual.
    const int nFlags = O_RDONLY | O_CLOEXEC | O_NONBLOCK | (bFollowLink ? 0 : O_NOFOLLOW);
    const int nFd = ::open(strPath.c_str(), nFlags);
    if (nFd < 0)
        return -1;
    struct stat info {};
    // The check looks at the open descriptor, not the path, so the entry cannot be exchanged
    // between check and use. F_GETFL comes first so that only O_NONBLOCK is cleared and the other
    // flags stay.
    if (::fstat(nFd, &info) != 0 || !S_ISREG(info.st_mode) ||
        ::fcntl(nFd, F_SETFL, ::fcntl(nFd, F_GETFL) & ~O_NONBLOCK) != 0) {
        ::close(nFd);
        return -1;
    }
    return nFd;
}

int CreateNewFile(const std::string& strPath, int nMode) {
    // O_CREAT with O_EXCL tests and creates in one step; CScratchFile::Create relies on the
    // resulting EEXIST to try another name.
    return ::open(strPath.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                  static_cast<mode_t>(nMode));
}

int CreateOrTruncate(const std::string& strPath, int nMode) {
    // The mode applies only to a file created here; an existing one is emptied but keeps its
    // permissions.
    return ::open(strPath.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC,
                  static_cast<mode_t>(nMode));
}

bool CanOpenForWriting(const std::string& strPath) {
    // Without O_CREAT and O_TRUNC the probe neither creates a file nor changes its contents.
    const int nProbe = ::open(strPath.c_str(), O_WRONLY | O_CLOEXEC);
    if (nProbe < 0)
        return false;
    ::close(nProbe);
    return true;
}

long long WriteToFd(int nFd, const char* pData, size_t nSize) {
    for (;;) {
        const ssize_t nWritten = ::write(nFd, pData, nSize);
        // A short count is returned as it is, so the caller must write the rest.
        if (nWritten >= 0 || errno != EINTR)
            return static_cast<long long>(nWritten);
    }
}

bool CloseFd(int nFd) {
    // Not repeated after EINTR: Linux has released the descriptor by then, and another thread may
    // already have been given its number.
    return ::close(nFd) == 0;
}

bool SyncFd(int nFd) {
    return ::fsync(nFd) == 0;
}

bool SetModeOfFd(int nFd, int nMode) {
    return ::fchmod(nFd, static_cast<mode_t>(nMode)) == 0;
}

bool MustKeepOwner() {
    return ::geteuid() == 0;
}

bool CopyOwner(int nFd, const std::string& strOf) {
    struct stat info {};
    return ::stat(strOf.c_str(), &info) == 0 && ::fchown(nFd, info.st_uid, info.st_gid) == 0;
}

} // namespace tessaro
