// The mail on Windows: Simple MAPI through stand-ins of MAPI32.DLL that
// record what they are given (tests/fakemapi), and the mailto: link when
// there is no Simple MAPI, caught by a URL handler of the test instead of
// the system's mail program.

#include "ctestsupport.h"
#include "mail/cmailcommand.h"
#include "mail/cmapimailtransport.h"
#include "platform/cplatformfolder.h"
#include "platform/cplatformpath.h"
#include "res/cresourceids.h"
#include "res/cresourcetable.h"

#include <QDesktopServices>
#include <QDir>
#include <QObject>
#include <QUrl>
#include <gtest/gtest.h>

#include <windows.h>

#include <mapi.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace tessaro {
namespace {

using namespace test;
namespace fs = std::filesystem;
using ESendResult = CMailTransport::ESendResult;

const std::string kBody = "\n       \n";
const std::string kTitle = "Garage Grütacker, 8610 Uster";

} // namespace

// Takes the links QDesktopServices would hand to the system.
class CUrlRecorder : public QObject {
    Q_OBJECT

public:
    Q_INVOKABLE void Open(const QUrl& url) { m_listUrls.push_back(url); }
    std::vector<QUrl> m_listUrls;
};

namespace {

class MapiMailTest : public testing::Test {
protected:
    void SetUp() override {
        CResourceTable::SetLanguage(ELanguage::German);
        fs::create_directory(m_dir.Path("tmp"));
        m_env.Set("TMP", m_dir.Path("tmp"));
        m_env.Set("TEMP", m_dir.Path("tmp"));
        m_env.Set("TESSARO_FAKE_MAPI_RECORD", m_dir.Path("record"));
        QDesktopServices::setUrlHandler("mailto", &m_urls, "Open");
        QDesktopServices::setUrlHandler("file", &m_urls, "Open");
    }
    void TearDown() override {
        QDesktopServices::unsetUrlHandler("mailto");
        QDesktopServices::unsetUrlHandler("file");
    }

    CMailMessage Mail(const std::string& strSubject = kTitle) {
        CMailMessage message{strSubject, kBody, {}};
        for (const char* pszName : {"Grütacker.01S", "Grütacker.VSIA"})
            message.listAttachments.push_back({m_dir.Write(pszName, "x"), pszName});
        return message;
    }
    // The fields the stand-in recorded; nothing when it was not called.
    std::optional<std::vector<std::string>> Recorded() const {
        if (!fs::exists(m_dir.Path("record")))
            return std::nullopt;
        std::vector<std::string> listFields;
        const std::string strBytes = ReadBytes(m_dir.Path("record"));
        for (size_t nStart = 0, nEnd; (nEnd = strBytes.find('\0', nStart)) != std::string::npos;
             nStart = nEnd + 1)
            listFields.push_back(strBytes.substr(nStart, nEnd - nStart));
        return listFields;
    }
    std::vector<std::string> Expected(const char* pszEntry, const std::string& strSubject) const {
        return {pszEntry,
                std::to_string(MAPI_LOGON_UI),
                std::to_string(MAPI_DIALOG),
                strSubject,
                kBody,
                "0",
                NativePath(m_dir.Path("Grütacker.01S")),
                "Grütacker.01S",
                "7",
                "0",
                NativePath(m_dir.Path("Grütacker.VSIA")),
                "Grütacker.VSIA",
                "6",
                "0",
                "logoff"};
    }

    CTempDir m_dir;
    CScopedEnvironment m_env;
    CUrlRecorder m_urls;
};

// The compose window gets subject, text and both attachments, each on a
// blank of the text (7 and 6), with the system's separators, through the
// wide entry; the logon may ask for a profile and is ended again.
TEST_F(MapiMailTest, MailProgramGetsSubjectTextAndAttachments) {
    CMapiMailTransport transport(TESSARO_FAKE_MAPI, false);
    EXPECT_TRUE(transport.IsAvailable());
    EXPECT_EQ(transport.Send(Mail()), ESendResult::HandedOver);
    EXPECT_EQ(transport.LastWay(), CMapiMailTransport::EWay::Mapi);
    EXPECT_EQ(Recorded(), Expected("MAPISendMailW", kTitle));
    EXPECT_TRUE(m_urls.m_listUrls.empty());
}

// A MAPI32.DLL without the wide entry (before Windows 8) gets the texts in
// the ANSI code page.
TEST_F(MapiMailTest, NarrowEntryWhereThereIsNoWideOne) {
    CMapiMailTransport transport(TESSARO_FAKE_MAPI_NARROW, false);
    EXPECT_EQ(transport.Send(Mail("Garage, 8610 Uster")), ESendResult::HandedOver);
    std::vector<std::string> listExpected = Expected("MAPISendMail", "Garage, 8610 Uster");
    // "ü" is in every western ANSI code page; wine's is 1252.
    EXPECT_EQ(Recorded(), listExpected);
}

// What the mail program answers: a cancelled logon or a missing mail
// program is no mail program, a refused mail a failure; a mail the user
// abandoned in the compose window went where it should.
TEST_F(MapiMailTest, AnswersOfTheMailProgram) {
    const struct {
        const char* pszName;
        ULONG nLogon;
        ULONG nSend;
        ESendResult eResult;
        bool bSent;
    } arrCases[] = {
        {"sent", SUCCESS_SUCCESS, SUCCESS_SUCCESS, ESendResult::HandedOver, true},
        {"abandoned by the user", SUCCESS_SUCCESS, MAPI_USER_ABORT, ESendResult::HandedOver, true},
        {"refused", SUCCESS_SUCCESS, MAPI_E_FAILURE, ESendResult::Failed, true},
        {"attachment not found", SUCCESS_SUCCESS, MAPI_E_ATTACHMENT_NOT_FOUND, ESendResult::Failed,
         true},
        {"logon cancelled", MAPI_E_USER_ABORT, SUCCESS_SUCCESS, ESendResult::NoMailProgram, false},
        {"logon failed", MAPI_E_LOGIN_FAILURE, SUCCESS_SUCCESS, ESendResult::NoMailProgram, false},
    };
    CMapiMailTransport transport(TESSARO_FAKE_MAPI, false);
    for (const auto& c : arrCases) {
        SCOPED_TRACE(c.pszName);
        fs::remove(m_dir.Path("record"));
        m_env.Set("TESSARO_FAKE_MAPI_LOGON", std::to_string(c.nLogon));
        m_env.Set("TESSARO_FAKE_MAPI_SEND", std::to_string(c.nSend));
        EXPECT_EQ(transport.Send(Mail()), c.eResult);
        EXPECT_EQ(Recorded().has_value(), c.bSent);
        if (c.bSent) {
            EXPECT_EQ(Recorded(), Expected("MAPISendMailW", kTitle)) << "logged off after the send";
        }
    }
    EXPECT_TRUE(m_urls.m_listUrls.empty());
}

// Without Simple MAPI (no library, or one without MAPISendMail) the mail
// goes as a mailto: link with subject and text, and the folder of the
// attachments opens beside it.
TEST_F(MapiMailTest, WithoutSimpleMapiTheMailGoesAsMailtoLink) {
    for (const char* pszLibrary : {"no-such-mapi32.dll", "kernel32.dll"}) {
        SCOPED_TRACE(pszLibrary);
        m_urls.m_listUrls.clear();
        CMapiMailTransport transport(pszLibrary, false);
        EXPECT_EQ(transport.Send(Mail()), ESendResult::HandedOverWithoutAttachments);
        EXPECT_EQ(transport.LastWay(), CMapiMailTransport::EWay::Mailto);
        ASSERT_EQ(m_urls.m_listUrls.size(), 2u);
        EXPECT_EQ(m_urls.m_listUrls[0].toEncoded().toStdString(),
                  "mailto:?subject=Garage%20Gr%C3%BCtacker%2C%208610%20Uster"
                  "&body=%0A%20%20%20%20%20%20%20%0A");
        EXPECT_EQ(QDir::cleanPath(m_urls.m_listUrls[1].toLocalFile()),
                  QDir::cleanPath(QString::fromStdString(m_dir.Path(""))));
        EXPECT_FALSE(Recorded());
    }
}

// The mail command says which files to attach by hand after a mailto:
// link, with the system's separators, without a beep.
TEST_F(MapiMailTest, CommandNamesTheFilesToAttachByHand) {
    CSiaStore store;
    store.m_strFilePath = m_dir.Write(
        "OFFER.01S", Lines({HeaderRecord("Garage"), PositionRecord("211 112.300", "Beton"),
                            QuantityRecord("211 112.300", 'A', 12500, 4550), EndRecord(-1)}));
    store.m_strFileName = "OFFER.01S";
    store.m_strProjectTitle = kTitle;
    store.m_bLoaded = 1;
    CScriptedInteraction ui;
    CMapiMailTransport transport("no-such-mapi32.dll", false);
    EXPECT_TRUE(CMailCommand(store, ui, transport).Run(false));
    ASSERT_EQ(ui.m_listMessages.size(), 1u);
    const std::string strFolder = m_dir.Path("tmp/" + PrivateFolderName() + "/SIAEMail/");
    EXPECT_EQ(ui.m_listMessages[0].strText,
              FormatResource(CResourceTable::Text(kIdMailAttachByHand),
                             {"\n" + NativePath(strFolder + "OFFER.01S") + "\n" +
                              NativePath(strFolder + "OFFER.VSIA")}));
    EXPECT_EQ(ui.m_listMessages[0].strText.find('/'), std::string::npos);
    EXPECT_FALSE(ui.m_listMessages[0].bBeep);
    ASSERT_FALSE(m_urls.m_listUrls.empty());
    EXPECT_EQ(m_urls.m_listUrls[0].scheme(), QString("mailto"));
}

// A logon that fails in the command is told as no mail program, with a
// beep, and nothing more is sent.
TEST_F(MapiMailTest, CommandTellsAFailedLogon) {
    CSiaStore store;
    store.m_strFilePath = m_dir.Write("OFFER.01S", Lines({HeaderRecord("Garage"), EndRecord(-1)}));
    store.m_strFileName = "OFFER.01S";
    store.m_strProjectTitle = kTitle;
    store.m_bLoaded = 1;
    m_env.Set("TESSARO_FAKE_MAPI_LOGON", std::to_string(MAPI_E_LOGIN_FAILURE));
    CScriptedInteraction ui;
    CMapiMailTransport transport(TESSARO_FAKE_MAPI, false);
    EXPECT_FALSE(CMailCommand(store, ui, transport).Run(false));
    ASSERT_EQ(ui.m_listMessages.size(), 1u);
    EXPECT_EQ(ui.m_listMessages[0].strText, CResourceTable::Text(kIdNoMailProgram));
    EXPECT_TRUE(ui.m_listMessages[0].bBeep);
    EXPECT_FALSE(Recorded());
    EXPECT_TRUE(m_urls.m_listUrls.empty());
}

} // namespace
} // namespace tessaro

#include "test_mapimail_win.moc"
