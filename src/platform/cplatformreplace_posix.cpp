/*
 * Maps each operation to a POSIX call that sets errno itself when it fails. Only the move without
 * replacing has a second way, for file systems that lack the first.
 */
#include "platform/cplatformreplace.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

namespace tessaro {

bool ReplaceFileAtomically(const std::string& strSource, const std::string& strTarget) {
    return ::rename(strSource.c_str(), strTarget.c_str()) == 0;
}

bool AllowReplacing(const std::string&) {
    return true;
}

bool MoveWithoutReplacing(const std::string& strSource, const std::string& strTarget) {
    if (::renameat2(AT_FDCWD, strSource.c_str(), AT_FDCWD, strTarget.c_str(), RENAME_NOREPLACE) ==
        0)
        return true;
    // An existing target (EEXIST) ends here; only a missing feature leads on to the link.
    if (errno != EINVAL && errno != ENOSYS)
        return false;
    // The file system cannot rename without replacing; a hard link fails on
    // an existing name just the same.
    if (::link(strSource.c_str(), strTarget.c_str()) != 0)
        return false;
    ::unlink(strSource.c_str());
    return true;
}

bool RemoveFile(const std::string& strPath) {
    return ::unlink(strPath.c_str()) == 0;
}

void SyncFolder(const std::string& strFolder) {
    // An empty name stands for the current folder.
    const int nFd =
        ::open(strFolder.empty() ? "." : strFolder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (nFd < 0)
        return;
    ::fsync(nFd);
    ::close(nFd);
}

int CreateUniqueFile(std::string& strTemplate) {
    // mkstemp writes the chosen name into the string's own buffer; the length stays the same.
    return ::mkstemp(strTemplate.data());
}

} // namespace tessaro
