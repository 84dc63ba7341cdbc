/*
 * Hands a mail to a Windows mail program, through Simple MAPI when a usable library is found and
 * otherwise as a mailto: link. Send makes that choice anew on each call, and the chosen path
 * records itself in m_eLastWay. On the MAPI path the library is loaded, a session opened, the
 * UTF-8 texts widened, a file table built and the session closed again. The table holds bare
 * pointers into local strings, so these must stay unmoved until the send call returns. The wide
 * entry point is preferred; the narrow one gets ANSI copies.
 */
#include "mail/cmapimailtransport.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QWidget>

#include <windows.h>

#include <mapi.h>
#include <shlwapi.h>

#include <string>
#include <utility>
#include <vector>

namespace tessaro {

namespace {

// The wide forms of Simple MAPI's message, as Windows 8 publishes them
// (mingw's mapi.h has only the narrow ones).
struct CMapiRecipDescW {
    ULONG ulReserved;
    ULONG ulRecipClass;
    PWSTR lpszName;
    PWSTR lpszAddress;
    ULONG ulEIDSize;
    LPVOID lpEntryID;
};
// The library reads this memory directly, so the order and width of the fields are a binary
// contract, here as in the other two structures.
struct CMapiFileDescW {
    ULONG ulReserved;
    ULONG flFlags;
    ULONG nPosition;
    PWSTR lpszPathName;
    PWSTR lpszFileName;
    LPVOID lpFileType;
};
struct CMapiMessageW {
    ULONG ulReserved;
    PWSTR lpszSubject;
    PWSTR lpszNoteText;
    PWSTR lpszMessageType;
    PWSTR lpszDateReceived;
    PWSTR lpszConversationID;
    FLAGS flFlags;
    CMapiRecipDescW* lpOriginator;
    ULONG nRecipCount;
    CMapiRecipDescW* lpRecips;
    ULONG nFileCount;
    CMapiFileDescW* lpFiles;
};
using FnSendMailW = ULONG(WINAPI*)(LHANDLE, ULONG_PTR, CMapiMessageW*, FLAGS, ULONG);

// The library, loaded for one command and freed at its end.
class CLibrary {
public:
    // A failed load leaves a null handle. Entry then returns null for every name, so callers need
    // to test only the entry they want.
    explicit CLibrary(const QString& strName)
        : m_hModule(::LoadLibraryW(strName.toStdWString().c_str())) {}
    ~CLibrary() {
        if (m_hModule)
            ::FreeLibrary(m_hModule);
    }
    // A copy would free the same module a second time.
    CLibrary(const CLibrary&) = delete;
    CLibrary& operator=(const CLibrary&) = delete;

    explicit operator bool() const { return m_hModule != nullptr; }
    // The pointer returned is valid only while this object lives, because the destructor may
    // unload the code behind it.
    template <typename TFunction> TFunction Entry(const char* pszName) const {
        return m_hModule ? reinterpret_cast<TFunction>(
                               reinterpret_cast<void*>(::GetProcAddress(m_hModule, pszName)))
                         : nullptr;
    }

private:
    HMODULE m_hModule;
};

// Whether the system names a mail program for Simple MAPI.
bool MailClientRegistered() {
    // An entry for the current user or for the whole machine is enough; the user's is looked at
    // first.
    for (HKEY hRoot : {HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE}) {
        wchar_t szName[256] = {};
        // RegGetValueW counts in bytes: of the 512 bytes of szName it is offered 510. The size is
        // set again for each root because the call overwrites it. A missing, empty or overlong
        // value counts as no mail program.
        DWORD nSize = sizeof(szName) - sizeof(wchar_t);
        if (::RegGetValueW(hRoot, L"Software\\Clients\\Mail", nullptr, RRF_RT_REG_SZ, nullptr,
                           szName, &nSize) == ERROR_SUCCESS &&
            szName[0] != 0)
            return true;
    }
    return false;
}

// Whether the system opens mailto: links with some program.
bool MailtoRegistered() {
    wchar_t szProgram[MAX_PATH] = {};
    // Unlike the registry call above, this one counts in characters, not bytes.
    DWORD nSize = MAX_PATH;
    return ::AssocQueryStringW(ASSOCF_NONE, ASSOCSTR_EXECUTABLE, L"mailto", L"open", szProgram,
                               &nSize) == S_OK;
}

// Takes UTF-8 with either kind of slash and returns a wide path with backslashes.
std::wstring Native(const std::string& strPath) {
    return QDir::toNativeSeparators(QString::fromStdString(strPath)).toStdWString();
}

std::string Ansi(const std::wstring& strText) {
    // WideCharToMultiByte treats a length of 0 as an error, so empty text is answered here.
    if (strText.empty())
        return {};
    // The first call only measures, the second one writes. The explicit length leaves the
    // terminator out of the count; std::string adds its own. Characters the ANSI code page lacks
    // are replaced.
    const int nLength = ::WideCharToMultiByte(
        CP_ACP, 0, strText.data(), static_cast<int>(strText.size()), nullptr, 0, nullptr, nullptr);
    std::string strAnsi(static_cast<size_t>(nLength), '\0');
    ::WideCharToMultiByte(CP_ACP, 0, strText.data(), static_cast<int>(strText.size()),
                          strAnsi.data(), nLength, nullptr, nullptr);
    return strAnsi;
}

// The attachments sit on blanks of the text, from its end backwards (the
// text of our mails is "\n       \n": positions 7, 6, ...), at 0 when the
// text has too few characters.
ULONG Position(size_t nTextLength, size_t nAttachment) {
    // The text "\n       \n" has 9 characters: attachment 0 gets 9 - 2 - 0 = 7, attachment 6 gets
    // 1, attachment 7 and all later ones get 0. Comparing before subtracting keeps the unsigned
    // difference from wrapping.
    return nTextLength >= nAttachment + 2 ? static_cast<ULONG>(nTextLength - 2 - nAttachment) : 0;
}

} // namespace

CMapiMailTransport::CMapiMailTransport(QString strLibrary, bool bAskSystem)
    : m_strLibrary(std::move(strLibrary)), m_bAskSystem(bAskSystem) {}

bool CMapiMailTransport::HasMapi() const {
    if (m_bAskSystem && !MailClientRegistered())
        return false;
    // Loaded only for this check and released on return; SendWithMapi loads the library again for
    // itself.
    const CLibrary library(m_strLibrary);
    return library.Entry<LPMAPISENDMAIL>("MAPISendMail") ||
           library.Entry<FnSendMailW>("MAPISendMailW");
}

bool CMapiMailTransport::IsAvailable() {
    return HasMapi() || MailtoRegistered();
}

CMailTransport::ESendResult CMapiMailTransport::Send(const CMailMessage& message) {
    // A failure on the MAPI path is final: a cancelled logon, for example, does not lead on to the
    // mailto: link.
    if (HasMapi())
        return SendWithMapi(message);
    return SendWithMailto(message);
}

CMailTransport::ESendResult CMapiMailTransport::SendWithMapi(const CMailMessage& message) {
    m_eLastWay = EWay::Mapi;
    // Declared ahead of the entry points so that it outlives each call made through them.
    const CLibrary library(m_strLibrary);
    const auto fnLogon = library.Entry<LPMAPILOGON>("MAPILogon");
    const auto fnLogoff = library.Entry<LPMAPILOGOFF>("MAPILogoff");
    const auto fnSendW = library.Entry<FnSendMailW>("MAPISendMailW");
    const auto fnSend = library.Entry<LPMAPISENDMAIL>("MAPISendMail");
    if (!fnSendW && !fnSend)
        return ESendResult::NoMailProgram;

    // The logon may ask for a profile, over the program's window.
    const QWidget* pWindow = QApplication::activeWindow();
    const ULONG_PTR nParent = pWindow ? static_cast<ULONG_PTR>(pWindow->winId()) : 0;
    // Stays 0 when the library has no MAPILogon. MAPISendMail accepts 0 as "no session yet", and
    // the logoff below is then skipped.
    LHANDLE hSession = 0;
    if (fnLogon &&
        fnLogon(nParent, nullptr, nullptr, MAPI_LOGON_UI, 0, &hSession) != SUCCESS_SUCCESS)
        return ESendResult::NoMailProgram;

    std::wstring strSubject = QString::fromStdString(message.strSubject).toStdWString();
    std::wstring strText = QString::fromStdString(message.strNoteText).toStdWString();
    // Both lists are filled completely before any data() pointer is taken, since a later push_back
    // could move the strings and leave the file table pointing at freed memory.
    std::vector<std::wstring> listPaths, listNames;
    for (const CMailAttachment& attachment : message.listAttachments) {
        listPaths.push_back(Native(attachment.strPath));
        listNames.push_back(QString::fromStdString(attachment.strFileName).toStdWString());
    }

    ULONG nResult;
    if (fnSendW) {
        std::vector<CMapiFileDescW> listFiles(listPaths.size());
        for (size_t i = 0; i < listFiles.size(); ++i)
            listFiles[i] = {
                0,      0, Position(strText.size(), i), listPaths[i].data(), listNames[i].data(),
                nullptr};
        // Zero initialisation leaves originator and recipients empty, so the user enters the
        // recipients in the window that MAPI_DIALOG opens.
        CMapiMessageW mail{};
        mail.lpszSubject = strSubject.data();
        mail.lpszNoteText = strText.data();
        mail.nFileCount = static_cast<ULONG>(listFiles.size());
        mail.lpFiles = listFiles.empty() ? nullptr : listFiles.data();
        nResult = fnSendW(hSession, 0, &mail, MAPI_DIALOG, 0);
    } else {
        // Positions are taken from the ANSI text below, as its length can differ from the wide one
        // under a multi-byte code page.
        std::string strSubjectA = Ansi(strSubject), strTextA = Ansi(strText);
        std::vector<std::string> listPathsA, listNamesA;
        for (size_t i = 0; i < listPaths.size(); ++i) {
            listPathsA.push_back(Ansi(listPaths[i]));
            listNamesA.push_back(Ansi(listNames[i]));
        }
        std::vector<MapiFileDesc> listFiles(listPaths.size());
        for (size_t i = 0; i < listFiles.size(); ++i)
            listFiles[i] = {
                0,      0, Position(strTextA.size(), i), listPathsA[i].data(), listNamesA[i].data(),
                nullptr};
        MapiMessage mail{};
        mail.lpszSubject = strSubjectA.data();
        mail.lpszNoteText = strTextA.data();
        mail.nFileCount = static_cast<ULONG>(listFiles.size());
        mail.lpFiles = listFiles.empty() ? nullptr : listFiles.data();
        nResult = fnSend(hSession, 0, &mail, MAPI_DIALOG, 0);
    }
    if (fnLogoff && hSession)
        fnLogoff(hSession, 0, 0, 0);
    // The user may abandon the mail in the compose window: that is no
    // failure of ours.
    return nResult == SUCCESS_SUCCESS || nResult == MAPI_USER_ABORT ? ESendResult::HandedOver
                                                                    : ESendResult::Failed;
}

QUrl CMapiMailTransport::MailtoUrl(const CMailMessage& message) {
    // Every character but the unreserved ones percent-encoded (blanks as
    // %20, not "+"), as mail programs read a mailto: link.
    QByteArray baLink = "mailto:";
    // Changes to "&" only after a field has been written. With an empty subject the body therefore
    // still follows a "?", as in "mailto:?body=...".
    char chSeparator = '?';
    for (const auto& [pszName, strValue] :
         {std::pair{"subject", &message.strSubject}, std::pair{"body", &message.strNoteText}}) {
        if (strValue->empty())
            continue;
        baLink += chSeparator;
        baLink += pszName;
        baLink += '=';
        baLink += QUrl::toPercentEncoding(QString::fromStdString(*strValue));
        chSeparator = '&';
    }
    // The link is already encoded; fromEncoded keeps its "%20" from being escaped a second time.
    return QUrl::fromEncoded(baLink, QUrl::StrictMode);
}

// Only a refused link counts as failure. Whether the folder window opens is not checked, since the
// mail is already on its way by then. The folder of the first attachment is enough because the
// mail command writes all of them to one folder.
CMailTransport::ESendResult CMapiMailTransport::SendWithMailto(const CMailMessage& message) {
    m_eLastWay = EWay::Mailto;
    if (!QDesktopServices::openUrl(MailtoUrl(message)))
        return ESendResult::NoMailProgram;
    // The user attaches the files by hand: their folder opens beside the
    // mail.
    if (!message.listAttachments.empty())
        QDesktopServices::openUrl(QUrl::fromLocalFile(
            QFileInfo(QString::fromStdString(message.listAttachments.front().strPath))
                .absolutePath()));
    return ESendResult::HandedOverWithoutAttachments;
}

} // namespace tessaro
