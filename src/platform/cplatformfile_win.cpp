/*
 * Maps the platform's file functions onto Win32 handles wrapped in C runtime descriptors. The
 * opening functions get a handle from CreateFileW, RegularDescriptorOf refuses what is not a
 * regular file, and DescriptorOf passes ownership to a descriptor, so that CloseFd later closes
 * both. Functions that take a descriptor borrow its handle and must not close it. Win32 errors go
 * through win::FailWithLastError, which has to run before another API call replaces the last
 * error.
 */
#include "platform/cplatformfile.h"

#include "platform/cplatformwin.h"

#include <aclapi.h>
#include <fcntl.h>
#include <io.h>

namespace tessaro {

namespace win {

// Compares the owner with both SIDs of UserSids, and a match with either is enough. An owner that
// cannot be queried counts as foreign, so a failure never reports the file as the user's own.
bool IsOwnedByUser(HANDLE hFile) {
    // Will point into the block returned through pDescriptor, so it is compared before that block
    // is freed and is not freed itself.
    PSID pOwner = nullptr;
    PSECURITY_DESCRIPTOR pDescriptor = nullptr;
    if (::GetSecurityInfo(hFile, SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, &pOwner, nullptr,
                          nullptr, nullptr, &pDescriptor) != ERROR_SUCCESS)
        return false;
    const CUserSids& sids = UserSids();
    bool bOwn = false;
    for (const std::vector<BYTE>* pSid : {&sids.vecUser, &sids.vecOwner})
        if (!pSid->empty() && pOwner && ::EqualSid(pOwner, const_cast<BYTE*>(pSid->data())))
            bOwn = true;
    ::LocalFree(pDescriptor);
    return bOwn;
}

} // namespace win

namespace {

// 100-nanosecond ticks between 1601-01-01, where FILETIME counts from, and
// 1970-01-01.
constexpr long long kTicksTo1970 = 116444736000000000LL;

std::optional<CFileInfo> InfoOfHandle(HANDLE hFile) {
    BY_HANDLE_FILE_INFORMATION info{};
    if (!::GetFileInformationByHandle(hFile, &info)) {
        win::FailWithLastError();
        return std::nullopt;
    }
    CFileInfo result;
    // The reparse attribute is tested first because a link to a folder carries the directory
    // attribute as well. What matches none of the cases keeps the default kind Other.
    if (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)
        result.eKind = EFileKind::Link;
    else if (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
        result.eKind = EFileKind::Folder;
    else if (::GetFileType(hFile) == FILE_TYPE_DISK)
        result.eKind = EFileKind::Regular;
    // The size comes in two 32-bit halves: high 1 and low 5 make 4294967301 bytes.
    result.nSize = static_cast<long long>(
        (static_cast<unsigned long long>(info.nFileSizeHigh) << 32) | info.nFileSizeLow);
    const long long nTicks =
        static_cast<long long>(
            (static_cast<unsigned long long>(info.ftLastWriteTime.dwHighDateTime) << 32) |
            info.ftLastWriteTime.dwLowDateTime) -
        kTicksTo1970;
    // One second has 10,000,000 ticks: 15,000,000 ticks after 1970 give 1 second and 500,000,000
    // nanoseconds.
    result.nSeconds = nTicks / 10000000;
    result.nNanoseconds = (nTicks % 10000000) * 100;
    result.nMode = (info.dwFileAttributes & FILE_ATTRIBUTE_READONLY) ? 0444 : 0666;
    result.bOwn = win::IsOwnedByUser(hFile);
    return result;
}

// A descriptor over the handle; the descriptor owns it from then on.
int DescriptorOf(HANDLE hFile, int nFlags) {
    if (hFile == INVALID_HANDLE_VALUE) {
        win::FailWithLastError();
        return -1;
    }
    // _O_BINARY keeps the runtime from translating line ends, so the bytes read and written are
    // those on the disk.
    const int nFd = ::_open_osfhandle(reinterpret_cast<intptr_t>(hFile), nFlags | _O_BINARY);
    if (nFd < 0) {
        ::CloseHandle(hFile);
        // No descriptor took over the handle, which is why it had to be closed here; the caller
        // sees this as a lack of free descriptors.
        errno = EMFILE;
    }
    return nFd;
}

// FILE_SHARE_DELETE lets a file be renamed or deleted while it is open, as Linux allows.
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// The descriptor of a handle just opened, when it names a regular file;
// anything else (a folder, a device, a link not followed) is closed and
// refused.
int RegularDescriptorOf(HANDLE hFile, int nFlags) {
    // DescriptorOf turns the failed open into errno and -1; it never reaches the flags, hence the
    // 0.
    if (hFile == INVALID_HANDLE_VALUE)
        return DescriptorOf(hFile, 0);
    const std::optional<CFileInfo> info = InfoOfHandle(hFile);
    if (!info || info->eKind != EFileKind::Regular) {
        ::CloseHandle(hFile);
        // Set after the handle is closed, and replaces whatever error InfoOfHandle may have left.
        errno = EACCES;
        return -1;
    }
    return DescriptorOf(hFile, nFlags);
}

// Creates strPath with the given disposition; a reparse point at the name
// is opened as itself, not followed, and then refused.
int CreateForWriting(const std::string& strPath, DWORD nDisposition) {
    HANDLE hFile =
        ::CreateFileW(win::Wide(strPath).c_str(), GENERIC_READ | GENERIC_WRITE, kShareAll, nullptr,
                      nDisposition, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    return RegularDescriptorOf(hFile, _O_RDWR);
}

} // namespace

std::optional<CFileInfo> InfoOf(const std::string& strPath, bool bFollowLink) {
    HANDLE hFile = win::OpenForInfo(strPath, bFollowLink);
    if (hFile == INVALID_HANDLE_VALUE) {
        win::FailWithLastError();
        return std::nullopt;
    }
    // A failure is already in errno when this returns, so closing the handle cannot lose it.
    std::optional<CFileInfo> info = InfoOfHandle(hFile);
    ::CloseHandle(hFile);
    return info;
}

std::optional<CFileInfo> InfoOfFd(int nFd) {
    const intptr_t hFile = ::_get_osfhandle(nFd);
    if (hFile == -1) {
        errno = EBADF;
        return std::nullopt;
    }
    return InfoOfHandle(reinterpret_cast<HANDLE>(hFile));
}

int OpenRegularForReading(const std::string& strPath, bool bFollowLink) {
    // Other programs may go on reading and writing the file, as on Linux.
    const DWORD nFlags = FILE_ATTRIBUTE_NORMAL | (bFollowLink ? 0 : FILE_FLAG_OPEN_REPARSE_POINT);
    HANDLE hFile = ::CreateFileW(win::Wide(strPath).c_str(), GENERIC_READ, kShareAll, nullptr,
                                 OPEN_EXISTING, nFlags, nullptr);
    return RegularDescriptorOf(hFile, _O_RDONLY);
}

int CreateNewFile(const std::string& strPath, int) {
    // CREATE_NEW fails when the name is taken, which makes test and creation one step.
    return CreateForWriting(strPath, CREATE_NEW);
}

int CreateOrTruncate(const std::string& strPath, int) {
    return CreateForWriting(strPath, CREATE_ALWAYS);
}

bool CanOpenForWriting(const std::string& strPath) {
    // OPEN_EXISTING keeps the probe from creating a missing file or emptying an existing one.
    HANDLE hFile = ::CreateFileW(win::Wide(strPath).c_str(), GENERIC_WRITE, kShareAll, nullptr,
                                 OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (hFile == INVALID_HANDLE_VALUE)
        return win::FailWithLastError();
    ::CloseHandle(hFile);
    return true;
}

long long WriteToFd(int nFd, const char* pData, size_t nSize) {
    // _write takes an unsigned int; larger buffers go in several calls.
    constexpr size_t kLargest = size_t{1} << 30;
    // A request for 3 GiB writes 1 GiB at most, so the caller must go on from the returned count.
    return ::_write(nFd, pData, static_cast<unsigned int>(nSize < kLargest ? nSize : kLargest));
}

bool CloseFd(int nFd) {
    return ::_close(nFd) == 0;
}

bool SyncFd(int nFd) {
    const intptr_t hFile = ::_get_osfhandle(nFd);
    if (hFile == -1) {
        errno = EBADF;
        return false;
    }
    // FlushFileBuffers needs a handle with write access; a descriptor from OpenRegularForReading
    // fails here.
    return ::FlushFileBuffers(reinterpret_cast<HANDLE>(hFile)) || win::FailWithLastError();
}

bool SetModeOfFd(int nFd, int nMode) {
    const intptr_t hFile = ::_get_osfhandle(nFd);
    if (hFile == -1) {
        errno = EBADF;
        return false;
    }
    FILE_BASIC_INFO info{};
    // The current values are read first because the call below writes the whole structure; other
    // attributes, such as hidden, are thereby kept.
    if (!::GetFileInformationByHandleEx(reinterpret_cast<HANDLE>(hFile), FileBasicInfo, &info,
                                        sizeof(info)))
        return win::FailWithLastError();
    const DWORD nOld = info.FileAttributes;
    // 0200 is the owner's write bit: 0644 clears the read-only mark, 0444 sets it.
    if (nMode & 0200)
        info.FileAttributes &= ~static_cast<DWORD>(FILE_ATTRIBUTE_READONLY);
    else
        info.FileAttributes |= FILE_ATTRIBUTE_READONLY;
    // Windows takes zero attributes to mean "leave unchanged", so a file whose only attribute was
    // read-only would stay so; FILE_ATTRIBUTE_NORMAL really clears it.
    if (info.FileAttributes == 0)
        info.FileAttributes = FILE_ATTRIBUTE_NORMAL;
    if (info.FileAttributes == nOld)
        return true;
    return ::SetFileInformationByHandle(reinterpret_cast<HANDLE>(hFile), FileBasicInfo, &info,
                                        sizeof(info)) ||
           win::FailWithLastError();
}

bool MustKeepOwner() {
    return false;
}

bool CopyOwner(int, const std::string&) {
    // Counts as success without touching the file, in line with MustKeepOwner.
    return true;
}

} // namespace tessaro
