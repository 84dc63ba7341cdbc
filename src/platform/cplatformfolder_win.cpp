#include "platform/cplatformfolder.h"

#include "platform/cplatformwin.h"

#include <aclapi.h>
#include <lmcons.h>
#include <sddl.h>

namespace tessaro {

namespace {

// A security descriptor that gives this user, and nobody else, full access
// to the folder and everything created in it, without inheriting anything
// from the folder above. Empty when the user's identifier is not known.
struct CPrivateDescriptor {
    PSECURITY_DESCRIPTOR pDescriptor = nullptr;
    CPrivateDescriptor() {
        const std::vector<BYTE>& vecUser = win::UserSids().vecUser;
        LPWSTR pszSid = nullptr;
        if (vecUser.empty() ||
            !::ConvertSidToStringSidW(const_cast<BYTE*>(vecUser.data()), &pszSid))
            return;
        const std::wstring strSddl = L"D:P(A;OICI;FA;;;" + std::wstring(pszSid) + L")";
        ::LocalFree(pszSid);
        if (!::ConvertStringSecurityDescriptorToSecurityDescriptorW(
                strSddl.c_str(), SDDL_REVISION_1, &pDescriptor, nullptr))
            pDescriptor = nullptr;
    }
    ~CPrivateDescriptor() { ::LocalFree(pDescriptor); }
    CPrivateDescriptor(const CPrivateDescriptor&) = delete;
    CPrivateDescriptor& operator=(const CPrivateDescriptor&) = delete;
};

// The folder at strPath, opened as itself (a reparse point is not followed);
// with bChange it may be given another access list.
HANDLE OpenFolder(const std::string& strPath, bool bChange) {
    const DWORD nAccess = FILE_READ_ATTRIBUTES | READ_CONTROL | (bChange ? WRITE_DAC : 0);
    return ::CreateFileW(
        win::Wide(strPath).c_str(), nAccess, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
        nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
}

bool IsRealOwnFolder(HANDLE hFolder) {
    BY_HANDLE_FILE_INFORMATION info{};
    return ::GetFileInformationByHandle(hFolder, &info) &&
           (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) &&
           !(info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) && win::IsOwnedByUser(hFolder);
}

} // namespace

std::string PrivateFolderName() {
    wchar_t szName[UNLEN + 1] = {};
    DWORD nLength = UNLEN + 1;
    if (!::GetUserNameW(szName, &nLength) || nLength <= 1)
        return "tessaro";
    return "tessaro-" + Utf8Of(std::filesystem::path(std::wstring(szName, nLength - 1)));
}

bool MakePrivateFolder(const std::string& strPath) {
    CPrivateDescriptor descriptor;
    if (!descriptor.pDescriptor)
        return false;
    SECURITY_ATTRIBUTES attributes{sizeof(attributes), descriptor.pDescriptor, FALSE};
    if (!::CreateDirectoryW(win::Wide(strPath).c_str(), &attributes) &&
        ::GetLastError() != ERROR_ALREADY_EXISTS)
        return win::FailWithLastError();
    // Whatever stands at the name now, new or old, is checked through a
    // handle: what we check is what we make private.
    HANDLE hFolder = OpenFolder(strPath, true);
    if (hFolder == INVALID_HANDLE_VALUE)
        return win::FailWithLastError();
    bool bOk = IsRealOwnFolder(hFolder);
    // An old folder may have been opened up since: set the list every time.
    if (bOk) {
        BOOL bPresent = FALSE, bDefaulted = FALSE;
        PACL pDacl = nullptr;
        bOk = ::GetSecurityDescriptorDacl(descriptor.pDescriptor, &bPresent, &pDacl, &bDefaulted) &&
              ::SetSecurityInfo(hFolder, SE_FILE_OBJECT,
                                DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION,
                                nullptr, nullptr, pDacl, nullptr) == ERROR_SUCCESS;
    }
    ::CloseHandle(hFolder);
    if (!bOk)
        errno = EACCES;
    return bOk;
}

bool CreateFolder(const std::string& strPath, int) {
    return ::CreateDirectoryW(win::Wide(strPath).c_str(), nullptr) ||
           ::GetLastError() == ERROR_ALREADY_EXISTS || win::FailWithLastError();
}

bool IsOwnFolder(const std::string& strPath) {
    HANDLE hFolder = OpenFolder(strPath, false);
    if (hFolder == INVALID_HANDLE_VALUE)
        return win::FailWithLastError();
    const bool bOk = IsRealOwnFolder(hFolder);
    ::CloseHandle(hFolder);
    return bOk;
}

} // namespace tessaro
