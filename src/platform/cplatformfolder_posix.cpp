#include "platform/cplatformfolder.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tessaro {

namespace {

constexpr mode_t kPrivateMode = 0700;

} // namespace

std::string PrivateFolderName() {
    return "tessaro-" + std::to_string(::geteuid());
}

bool MakePrivateFolder(const std::string& strPath) {
    if (::mkdir(strPath.c_str(), kPrivateMode) != 0 && errno != EEXIST)
        return false;
    // Whatever stands at the name now, new or old, is checked through a
    // descriptor: a link is not followed, and what we check is what we chmod.
    const int nFd = ::open(strPath.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (nFd < 0)
        return false;
    struct stat info {};
    bool bOk = ::fstat(nFd, &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == ::geteuid();
    // mkdir's mode went through the umask, and an old folder may have been
    // opened up since: set it every time.
    if (bOk && (info.st_mode & 07777) != kPrivateMode)
        bOk = ::fchmod(nFd, kPrivateMode) == 0;
    ::close(nFd);
    return bOk;
}

bool CreateFolder(const std::string& strPath, int nMode) {
    return ::mkdir(strPath.c_str(), static_cast<mode_t>(nMode)) == 0 || errno == EEXIST;
}

bool IsOwnFolder(const std::string& strPath) {
    const int nFd = ::open(strPath.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (nFd < 0)
        return false;
    struct stat info {};
    const bool bOk =
        ::fstat(nFd, &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == ::geteuid();
    ::close(nFd);
    return bOk;
}

} // namespace tessaro
