/*
 * Carries out the file operations through Win32 calls and turns their errors into errno, so that
 * callers can test for EEXIST as on Linux. Moves write through to disk before they return, which
 * leaves SyncFolder nothing to do. Unique files come from drawing random names until one can be
 * newly created.
 */
#include "platform/cplatformreplace.h"

#include "platform/cplatformfile.h"
#include "platform/cplatformwin.h"

#include <random>

namespace tessaro {

bool ReplaceFileAtomically(const std::string& strSource, const std::string& strTarget) {
    return ::MoveFileExW(win::Wide(strSource).c_str(), win::Wide(strTarget).c_str(),
                         MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) ||
           win::FailWithLastError();
}

bool AllowReplacing(const std::string& strPath) {
    const std::wstring strWide = win::Wide(strPath);
    const DWORD nAttributes = ::GetFileAttributesW(strWide.c_str());
    // A missing file needs no change and counts as success; other errors are reported.
    if (nAttributes == INVALID_FILE_ATTRIBUTES) {
        const DWORD nError = ::GetLastError();
        return nError == ERROR_FILE_NOT_FOUND || nError == ERROR_PATH_NOT_FOUND ||
               win::FailWithLastError();
    }
    if (!(nAttributes & FILE_ATTRIBUTE_READONLY))
        return true;
    DWORD nNew = nAttributes & ~static_cast<DWORD>(FILE_ATTRIBUTE_READONLY);
    // No attributes at all is written as FILE_ATTRIBUTE_NORMAL: a file marked only read-only (0x1)
    // would otherwise give 0, while 0x21 simply becomes 0x20.
    if (nNew == 0)
        nNew = FILE_ATTRIBUTE_NORMAL;
    return ::SetFileAttributesW(strWide.c_str(), nNew) || win::FailWithLastError();
}

// Without MOVEFILE_REPLACE_EXISTING an existing target makes the move fail, which becomes EEXIST.
bool MoveWithoutReplacing(const std::string& strSource, const std::string& strTarget) {
    return ::MoveFileExW(win::Wide(strSource).c_str(), win::Wide(strTarget).c_str(),
                         MOVEFILE_WRITE_THROUGH) ||
           win::FailWithLastError();
}

bool RemoveFile(const std::string& strPath) {
    return ::DeleteFileW(win::Wide(strPath).c_str()) || win::FailWithLastError();
}

void SyncFolder(const std::string&) {
    // MOVEFILE_WRITE_THROUGH returned only when the move was on disk.
}

int CreateUniqueFile(std::string& strTemplate) {
    constexpr size_t kRandom = 6;
    constexpr int kAttempts = 100;
    constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    if (strTemplate.size() < kRandom ||
        strTemplate.compare(strTemplate.size() - kRandom, kRandom, "XXXXXX") != 0) {
        errno = EINVAL;
        return -1;
    }
    static std::random_device s_random;
    static std::mt19937 s_generator(s_random() ^ ::GetCurrentProcessId());
    // Both bounds are inclusive: sizeof is 37 with the closing zero, so 35 is the index of the
    // last letter.
    std::uniform_int_distribution<size_t> letter(0, sizeof(kLetters) - 2);
    for (int nAttempt = 0; nAttempt < kAttempts; ++nAttempt) {
        for (size_t i = strTemplate.size() - kRandom; i < strTemplate.size(); ++i)
            strTemplate[i] = kLetters[letter(s_generator)];
        // Only a name already taken leads to another draw; any other error is returned at once
        // with its errno.
        const int nFd = CreateNewFile(strTemplate, 0600);
        if (nFd >= 0 || errno != EEXIST)
            return nFd;
    }
    errno = EEXIST;
    return -1;
}

} // namespace tessaro
