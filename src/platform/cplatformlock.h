#pragma once
// An exclusive lock on a lock file, which programs that must not run a step
// at the same time take before it (cplatformlock_posix.cpp: flock;
// cplatformlock_win.cpp: LockFileEx). The system lets go of the lock when
// its holder ends, however it ends: a killed program never leaves it held.
//
// The holder removes the lock file as it lets go. A program that opened
// the file before it went, and locks it then, finds that the name no longer
// names its file and tries again; so two holders never hold two files of
// one name.

#include <cstdint>
#include <string>

namespace tessaro {

class CFileLock {
public:
    CFileLock() = default;
    ~CFileLock() { Release(); }
    CFileLock(const CFileLock&) = delete;
    CFileLock& operator=(const CFileLock&) = delete;

    // Opens or creates the lock file strPath (a regular file, never through
    // a link) and takes the lock, trying again while another holds it, for
    // up to nWaitMilliseconds. False when it is still held then (errno
    // EWOULDBLOCK) or the file cannot be opened (errno as the system set it).
    bool Acquire(const std::string& strPath, int nWaitMilliseconds);
    // Removes the lock file and lets go; nothing when no lock is held.
    void Release();
    bool IsHeld() const { return m_nHandle != -1; }

private:
    // The descriptor (Linux) or the handle (Windows) of the lock file.
    std::intptr_t m_nHandle = -1;
    std::string m_strPath;
};

} // namespace tessaro
