// A stand-in for MAPI32.DLL, for the mail tests on Windows: it opens no mail
// program, but records what the program hands to Simple MAPI into the file
// named by TESSARO_FAKE_MAPI_RECORD, each field ended by a NUL byte, UTF-8:
//
//   the entry that was called ("MAPISendMailW" or "MAPISendMail"), the
//   logon's flags, the send's flags, subject, text, the number of
//   recipients, then per attachment its path, name, position and flags;
//   "logoff" is added when MAPILogoff follows.
//
// TESSARO_FAKE_MAPI_LOGON and TESSARO_FAKE_MAPI_SEND give the results of
// MAPILogon and of the send (0 unless set). fakemapi-narrow.dll has no
// MAPISendMailW.
#include <windows.h>

#include <mapi.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

struct CFileDescW {
    ULONG ulReserved;
    ULONG flFlags;
    ULONG nPosition;
    PWSTR lpszPathName;
    PWSTR lpszFileName;
    LPVOID lpFileType;
};
struct CMessageW {
    ULONG ulReserved;
    PWSTR lpszSubject;
    PWSTR lpszNoteText;
    PWSTR lpszMessageType;
    PWSTR lpszDateReceived;
    PWSTR lpszConversationID;
    FLAGS flFlags;
    void* lpOriginator;
    ULONG nRecipCount;
    void* lpRecips;
    ULONG nFileCount;
    CFileDescW* lpFiles;
};

FLAGS g_nLogonFlags = 0;

std::string Utf8(const wchar_t* pszText) {
    if (!pszText)
        return "(null)";
    const int nLength =
        ::WideCharToMultiByte(CP_UTF8, 0, pszText, -1, nullptr, 0, nullptr, nullptr);
    std::string strText(static_cast<size_t>(nLength > 0 ? nLength - 1 : 0), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, pszText, -1, strText.data(), nLength, nullptr, nullptr);
    return strText;
}

std::string FromAnsi(const char* pszText) {
    if (!pszText)
        return "(null)";
    const int nLength = ::MultiByteToWideChar(CP_ACP, 0, pszText, -1, nullptr, 0);
    std::wstring strWide(static_cast<size_t>(nLength > 0 ? nLength - 1 : 0), L'\0');
    ::MultiByteToWideChar(CP_ACP, 0, pszText, -1, strWide.data(), nLength);
    return Utf8(strWide.c_str());
}

ULONG Result(const wchar_t* pszVariable) {
    const wchar_t* pszValue = ::_wgetenv(pszVariable);
    return pszValue ? static_cast<ULONG>(std::wcstoul(pszValue, nullptr, 10)) : 0;
}

void Record(const std::string& strFields, const wchar_t* pszMode) {
    const wchar_t* pszPath = ::_wgetenv(L"TESSARO_FAKE_MAPI_RECORD");
    if (!pszPath)
        return;
    if (FILE* pFile = ::_wfopen(pszPath, pszMode)) {
        std::fwrite(strFields.data(), 1, strFields.size(), pFile);
        std::fclose(pFile);
    }
}

std::string Field(const std::string& strText) {
    return strText + '\0';
}

} // namespace

extern "C" {

__declspec(dllexport) ULONG WINAPI
    MAPILogon(ULONG_PTR, LPSTR, LPSTR, FLAGS flFlags, ULONG, LPLHANDLE plhSession) {
    g_nLogonFlags = flFlags;
    const ULONG nResult = Result(L"TESSARO_FAKE_MAPI_LOGON");
    *plhSession = nResult == 0 ? 42 : 0;
    return nResult;
}

__declspec(dllexport) ULONG WINAPI MAPILogoff(LHANDLE, ULONG_PTR, FLAGS, ULONG) {
    Record(Field("logoff"), L"ab");
    return 0;
}

// Built once without it, as the MAPI32.DLL of Windows before 8 is.
#ifndef TESSARO_FAKE_MAPI_NARROW_ONLY
__declspec(dllexport) ULONG WINAPI
    MAPISendMailW(LHANDLE, ULONG_PTR, CMessageW* pMessage, FLAGS flFlags, ULONG) {
    std::string strFields = Field("MAPISendMailW") + Field(std::to_string(g_nLogonFlags)) +
                            Field(std::to_string(flFlags)) + Field(Utf8(pMessage->lpszSubject)) +
                            Field(Utf8(pMessage->lpszNoteText)) +
                            Field(std::to_string(pMessage->nRecipCount));
    for (ULONG i = 0; i < pMessage->nFileCount; ++i) {
        const CFileDescW& file = pMessage->lpFiles[i];
        strFields += Field(Utf8(file.lpszPathName)) + Field(Utf8(file.lpszFileName)) +
                     Field(std::to_string(file.nPosition)) + Field(std::to_string(file.flFlags));
    }
    Record(strFields, L"wb");
    return Result(L"TESSARO_FAKE_MAPI_SEND");
}
#endif

__declspec(dllexport) ULONG WINAPI
    MAPISendMail(LHANDLE, ULONG_PTR, lpMapiMessage pMessage, FLAGS flFlags, ULONG) {
    std::string strFields =
        Field("MAPISendMail") + Field(std::to_string(g_nLogonFlags)) +
        Field(std::to_string(flFlags)) + Field(FromAnsi(pMessage->lpszSubject)) +
        Field(FromAnsi(pMessage->lpszNoteText)) + Field(std::to_string(pMessage->nRecipCount));
    for (ULONG i = 0; i < pMessage->nFileCount; ++i) {
        const MapiFileDesc& file = pMessage->lpFiles[i];
        strFields += Field(FromAnsi(file.lpszPathName)) + Field(FromAnsi(file.lpszFileName)) +
                     Field(std::to_string(file.nPosition)) + Field(std::to_string(file.flFlags));
    }
    Record(strFields, L"wb");
    return Result(L"TESSARO_FAKE_MAPI_SEND");
}

} // extern "C"
