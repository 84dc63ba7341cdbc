/*
 * Locks the whole byte range of a file and then proves that the path still leads to that same
 * file. Acquire repeats three steps, opening, locking without waiting and comparing identities,
 * and goes back to the open when one of them shows another holder at work. The handle and path are
 * stored in the object only after all three succeed. Release deletes the name before it unlocks,
 * so a waiter that gets hold of the old file fails the comparison.
 */
#include "platform/cplatformlock.h"

#include "platform/cplatformwin.h"

#include <chrono>
#include <thread>

namespace tessaro {

namespace {

constexpr std::chrono::milliseconds kRetry{5};
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// Opens the lock file, for writing when this user may, else for reading
// (LockFileEx takes either); a reparse point is opened as itself and then
// refused. Every opener shares deleting, so that the holder can remove it.
HANDLE OpenLockFile(const std::string& strPath) {
    const std::wstring strWide = win::Wide(strPath);
    const DWORD nFlags = FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT;
    HANDLE hFile = ::CreateFileW(strWide.c_str(), GENERIC_READ | GENERIC_WRITE, kShareAll, nullptr,
                                 OPEN_ALWAYS, nFlags, nullptr);
    // When the second open fails too, its own error code remains, and Acquire decides by it
    // whether to wait.
    if (hFile == INVALID_HANDLE_VALUE && ::GetLastError() == ERROR_ACCESS_DENIED)
        hFile = ::CreateFileW(strWide.c_str(), GENERIC_READ, kShareAll, nullptr, OPEN_ALWAYS,
                              nFlags, nullptr);
    if (hFile == INVALID_HANDLE_VALUE)
        return hFile;
    BY_HANDLE_FILE_INFORMATION info{};
    // The code set here is not ERROR_ACCESS_DENIED, so Acquire gives up at once instead of
    // waiting; callers see errno EIO.
    if (!::GetFileInformationByHandle(hFile, &info) ||
        (info.dwFileAttributes & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY)) ||
        ::GetFileType(hFile) != FILE_TYPE_DISK) {
        ::CloseHandle(hFile);
        ::SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    return hFile;
}

// Whether strPath still names the file open at hFile (same volume, same
// file index).
bool NamesFile(const std::string& strPath, HANDLE hFile) {
    HANDLE hNamed = win::OpenForInfo(strPath, false);
    if (hNamed == INVALID_HANDLE_VALUE)
        return false;
    BY_HANDLE_FILE_INFORMATION open{}, named{};
    // A file index is unique only within its volume, so both are compared.
    const bool bSame = ::GetFileInformationByHandle(hFile, &open) &&
                       ::GetFileInformationByHandle(hNamed, &named) &&
                       open.dwVolumeSerialNumber == named.dwVolumeSerialNumber &&
                       open.nFileIndexHigh == named.nFileIndexHigh &&
                       open.nFileIndexLow == named.nFileIndexLow;
    ::CloseHandle(hNamed);
    return bSame;
}

} // namespace

bool CFileLock::Acquire(const std::string& strPath, int nWaitMilliseconds) {
    // An object holds one lock at most, and a failed Acquire leaves it holding none, even for the
    // same path.
    Release();
    const auto tEnd =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(nWaitMilliseconds);
    // The deadline is checked before the sleep: with a wait of 0 there is one try and no sleep.
    auto waitMore = [&tEnd] {
        if (std::chrono::steady_clock::now() >= tEnd)
            return false;
        std::this_thread::sleep_for(kRetry);
        return true;
    };
    for (;;) {
        HANDLE hFile = OpenLockFile(strPath);
        if (hFile == INVALID_HANDLE_VALUE) {
            // A lock file its holder has just removed cannot be opened
            // until the holder has closed it.
            if (::GetLastError() == ERROR_ACCESS_DENIED && waitMore())
                continue;
            return win::FailWithLastError();
        }
        // Offset 0 with the largest length covers the file even while it is empty, since a range
        // may reach past the end.
        OVERLAPPED overlapped{};
        if (::LockFileEx(hFile, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, MAXDWORD,
                         MAXDWORD, &overlapped)) {
            if (NamesFile(strPath, hFile)) {
                m_nHandle = reinterpret_cast<std::intptr_t>(hFile);
                m_strPath = strPath;
                return true;
            }
            ::UnlockFileEx(hFile, 0, MAXDWORD, MAXDWORD, &overlapped);
            ::CloseHandle(hFile);
            continue;
        }
        // Saved first, as CloseHandle may change the last error.
        const DWORD nError = ::GetLastError();
        ::CloseHandle(hFile);
        if (nError != ERROR_LOCK_VIOLATION && nError != ERROR_IO_PENDING) {
            ::SetLastError(nError);
            return win::FailWithLastError();
        }
        if (!waitMore()) {
            // Set directly: FailWithLastError would turn the lock violation into EACCES.
            errno = EWOULDBLOCK;
            return false;
        }
    }
}

void CFileLock::Release() {
    if (m_nHandle == -1)
        return;
    HANDLE hFile = reinterpret_cast<HANDLE>(m_nHandle);
    ::DeleteFileW(win::Wide(m_strPath).c_str());
    OVERLAPPED overlapped{};
    ::UnlockFileEx(hFile, 0, MAXDWORD, MAXDWORD, &overlapped);
    ::CloseHandle(hFile);
    // Marks the object as empty, so the destructor's Release does nothing.
    m_nHandle = -1;
    m_strPath.clear();
}

} // namespace tessaro
