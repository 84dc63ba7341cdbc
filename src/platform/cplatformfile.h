#pragma once
// Opening files and looking at them: the calls that differ between Linux
// and Windows, one function each. cplatformfile_posix.cpp holds the Linux
// implementation, cplatformfile_win.cpp the Windows one; the build takes
// one of them.
//
// Paths are UTF-8. Files are opened as C runtime descriptors (on Windows
// binary, over a handle opened with the wide API), so that read(), write(),
// lseek() and close() work on them on both. A function that fails returns
// -1 or false with errno set.

#include <cstddef>
#include <optional>
#include <string>

namespace tessaro {

// What kind of entry a path names.
enum class EFileKind { Regular, Folder, Link, Other };

struct CFileInfo {
    EFileKind eKind = EFileKind::Other;
    long long nSize = 0;
    // Modification time, to the nanosecond the file system keeps.
    long long nSeconds = 0;
    long long nNanoseconds = 0;
    // The permission bits (07777). On Windows 0666, or 0444 for a file
    // marked read-only.
    int nMode = 0;
    // Owned by the user this program runs as.
    bool bOwn = false;
};

// The entry at strPath; with bFollowLink what a link points to, without it
// the link itself (kind Link; on Windows any reparse point). Nothing when
// there is no entry or it cannot be looked at.
std::optional<CFileInfo> InfoOf(const std::string& strPath, bool bFollowLink);
// The same for an open descriptor.
std::optional<CFileInfo> InfoOfFd(int nFd);

// Opens an existing regular file for reading without waiting on a pipe;
// without bFollowLink a link at the last component is refused. Anything but
// a regular file is refused too.
int OpenRegularForReading(const std::string& strPath, bool bFollowLink);
// Creates a new file for reading and writing: never an existing one
// (EEXIST), never through a link. nMode is the POSIX mode before the umask;
// on Windows the file takes the permissions of its folder.
int CreateNewFile(const std::string& strPath, int nMode);
// Opens strPath for reading and writing, created when missing and emptied
// when not, never through a link.
int CreateOrTruncate(const std::string& strPath, int nMode);
// Whether this user can open the existing file for writing.
bool CanOpenForWriting(const std::string& strPath);

// Writes up to nSize bytes to the descriptor (write; on Windows _write):
// the number written, or -1 with errno set. A call interrupted by a signal
// before it wrote anything is made again.
long long WriteToFd(int nFd, const char* pData, size_t nSize);
// Closes a descriptor (close; _close). The descriptor is closed either way;
// false when the system reports that what was written may be lost.
bool CloseFd(int nFd);

// Writes what the system holds of the file to the disk (fsync; on Windows
// FlushFileBuffers).
bool SyncFd(int nFd);
// Sets the permission bits of an open file (fchmod). On Windows only the
// owner's write bit counts: without it the file is marked read-only.
bool SetModeOfFd(int nFd, int nMode);
// Whether a copy must be given the owner of the file it replaces: on Linux
// when the program runs as root, which would otherwise own the copy; never
// on Windows, where a replaced file's owner is not ours to set.
bool MustKeepOwner();
// Gives the open file the owner and group of strOf (fchown).
bool CopyOwner(int nFd, const std::string& strOf);

} // namespace tessaro
