#pragma once
// Helpers of the Windows implementations of the platform files; included by
// the *_win.cpp files only.

#include "platform/cplatformpath.h"

#include <windows.h>

#include <cerrno>
#include <memory>
#include <string>
#include <vector>

namespace tessaro::win {

// A UTF-8 path as the wide string the system takes.
inline std::wstring Wide(const std::string& strUtf8) {
    return PathOf(strUtf8).wstring();
}

// Sets errno from the thread's last Windows error, for callers that look at
// errno as on Linux; returns false.
inline bool FailWithLastError() {
    switch (::GetLastError()) {
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
        errno = EEXIST;
        break;
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
        errno = ENOENT;
        break;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
        errno = EACCES;
        break;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
        errno = ENOSPC;
        break;
    default:
        errno = EIO;
        break;
    }
    return false;
}

// The security identifier of the user this program runs as, and the one
// its new files get as owner (the same, or the Administrators group for an
// elevated administrator).
struct CUserSids {
    std::vector<BYTE> vecUser;
    std::vector<BYTE> vecOwner;
};

inline const CUserSids& UserSids() {
    static const CUserSids s_sids = [] {
        CUserSids sids;
        HANDLE hToken = nullptr;
        if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &hToken))
            return sids;
        auto query = [hToken](TOKEN_INFORMATION_CLASS eClass, bool bUser) {
            DWORD nSize = 0;
            ::GetTokenInformation(hToken, eClass, nullptr, 0, &nSize);
            std::vector<BYTE> vecInfo(nSize);
            std::vector<BYTE> vecSid;
            if (nSize == 0 || !::GetTokenInformation(hToken, eClass, vecInfo.data(), nSize, &nSize))
                return vecSid;
            PSID pSid = bUser ? reinterpret_cast<TOKEN_USER*>(vecInfo.data())->User.Sid
                              : reinterpret_cast<TOKEN_OWNER*>(vecInfo.data())->Owner;
            vecSid.resize(::GetLengthSid(pSid));
            ::CopySid(static_cast<DWORD>(vecSid.size()), vecSid.data(), pSid);
            return vecSid;
        };
        sids.vecUser = query(TokenUser, true);
        sids.vecOwner = query(TokenOwner, false);
        ::CloseHandle(hToken);
        return sids;
    }();
    return s_sids;
}

// Whether the open file or folder is owned by this user.
bool IsOwnedByUser(HANDLE hFile);

// Opens the entry at strPath for looking at it (not for reading its data):
// without bFollowLink the reparse point itself, when it is one.
inline HANDLE OpenForInfo(const std::string& strPath, bool bFollowLink) {
    const DWORD nFlags =
        FILE_FLAG_BACKUP_SEMANTICS | (bFollowLink ? 0 : FILE_FLAG_OPEN_REPARSE_POINT);
    return ::CreateFileW(Wide(strPath).c_str(), FILE_READ_ATTRIBUTES | READ_CONTROL,
                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         OPEN_EXISTING, nFlags, nullptr);
}

} // namespace tessaro::win
