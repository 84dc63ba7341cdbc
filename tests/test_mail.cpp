// Sending the tender by e-mail. A stand-in xdg-email first on PATH (on
// Windows a stand-in MAPI32.DLL, tests/fakemapi) records what it is given,
// so that no real mail program is ever started; the attachments it is given
// are unpacked again and compared with the tender.

#include "app/ctessaroapp.h"
#include "ctestsupport.h"
#include "mail/cmailcommand.h"
#ifdef _WIN32
#include "mail/cmapimailtransport.h"
#else
#include "mail/cxdgemailtransport.h"
#endif
#include "packing/cpackedfile.h"
#include "platform/cplatformfolder.h"
#include "platform/cplatformpath.h"
#include "res/cresourceids.h"
#include "res/cresourcetable.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QThread>
#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <sys/stat.h>
#ifdef _WIN32
#include <windows.h>

#include <mapi.h>
#else
#include <unistd.h>
#endif

namespace tessaro {
namespace {

using namespace test;
namespace fs = std::filesystem;
using ESendResult = CMailTransport::ESendResult;

const std::string kBody = "\n       \n";
const std::string kTitle = "Garage Grütacker, 8610 Uster";

// Runs the event loop until the condition holds; false when it still does
// not after half a minute (a watchdog, so that a fault fails instead of hanging).
[[maybe_unused]] bool WaitFor(const std::function<bool()>& fnDone) {
    for (int i = 0; i < 3000 && !fnDone(); ++i) {
        QCoreApplication::processEvents();
        QThread::msleep(10);
    }
    return fnDone();
}

// The scratch folder of every mail test: its own temporary folder and a
// stand-in xdg-email, first on PATH, that records its arguments (on Windows
// the stand-in MAPI32.DLL, which records into the same file).
class MailTest : public testing::Test {
protected:
    void SetUp() override {
        CResourceTable::SetLanguage(ELanguage::German);
        for (const char* pszFolder : {"tmp", "bin", "nobin", "tenders"})
            fs::create_directory(m_dir.Path(pszFolder));
        m_env.Set("TMPDIR", m_dir.Path("tmp"));
#ifdef _WIN32
        // The system's temporary folder of Windows.
        m_env.Set("TMP", m_dir.Path("tmp"));
        m_env.Set("TEMP", m_dir.Path("tmp"));
        m_env.Set("TESSARO_FAKE_MAPI_RECORD", m_dir.Path("args"));
#else
        const char* pszPath = std::getenv("PATH");
        m_strPath = m_dir.Path("bin") + ":" + (pszPath ? pszPath : "/usr/bin:/bin");
        StandIn("exit 0");
#endif
    }

    // The stand-in, first on PATH, records its arguments, each ended by a
    // NUL byte, then runs strThen.
    void StandIn(const std::string& strThen) {
        m_env.Set("PATH", m_strPath);
        const std::string strScript =
            "#!/bin/sh\nprintf '%s\\0' \"$@\" > '" + m_dir.Path("args") + "'\n" + strThen + "\n";
        const std::string strPath = m_dir.Write("bin/xdg-email", strScript);
        fs::permissions(strPath, fs::perms::owner_all);
    }
    // PATH without any xdg-email.
    void NoXdgEmail() {
        m_env.Set("PATH", m_dir.Path("nobin"));
    }

    // The arguments of the last run of the stand-in; nothing when it did not run.
    std::optional<std::vector<std::string>> Recorded() const {
        if (!fs::exists(m_dir.Path("args")))
            return std::nullopt;
        std::vector<std::string> listArgs;
        std::string strBytes = ReadBytes(m_dir.Path("args"));
        for (size_t nStart = 0, nEnd; (nEnd = strBytes.find('\0', nStart)) != std::string::npos;
             nStart = nEnd + 1)
            listArgs.push_back(strBytes.substr(nStart, nEnd - nStart));
        return listArgs;
    }
    void ForgetRecord() {
        fs::remove(m_dir.Path("args"));
    }

    // The private folder below the test's temporary folder, from there.
    static std::string PrivateName() {
        return "tmp/" + PrivateFolderName();
    }
    std::string PrivateFolder() const {
        return m_dir.Path(PrivateName());
    }
    std::string MailFolder() const {
        return PrivateFolder() + "/SIAEMail";
    }
    std::string InMailFolder(const std::string& strName) const {
        return MailFolder() + "/" + strName;
    }

#ifdef _WIN32
    // What Simple MAPI gets for attachments of these names: the wide entry,
    // a logon that may ask for a profile, the compose window, no
    // recipients, the attachments on the blanks of the text from its end,
    // with the system's separators, and the logoff.
    std::vector<std::string> ExpectedArgs(const std::string& strTitle,
                                          const std::vector<std::string>& listNames) const {
        std::vector<std::string> listArgs = {"MAPISendMailW",
                                             std::to_string(MAPI_LOGON_UI),
                                             std::to_string(MAPI_DIALOG),
                                             strTitle,
                                             kBody,
                                             "0"};
        for (size_t i = 0; i < listNames.size(); ++i)
            listArgs.insert(listArgs.end(), {NativePath(InMailFolder(listNames[i])), listNames[i],
                                             std::to_string(kBody.size() - 2 - i), "0"});
        listArgs.push_back("logoff");
        return listArgs;
    }
#else
    // The arguments xdg-email gets for attachments of these names.
    std::vector<std::string> ExpectedArgs(const std::string& strTitle,
                                          const std::vector<std::string>& listNames) const {
        std::vector<std::string> listArgs = {"--utf8", "--subject", strTitle, "--body", kBody};
        for (const std::string& strName : listNames)
            listArgs.insert(listArgs.end(), {"--attach", InMailFolder(strName)});
        return listArgs;
    }
#endif
    // A tender of one file: its copy and its packed file.
    std::vector<std::string> ExpectedArgs(const std::string& strTitle,
                                          const std::string& strName) const {
        return ExpectedArgs(strTitle,
                            std::vector<std::string>{strName + ".01S", strName + ".VSIA"});
    }
    // A set of two files, with its hierarchy file or not.
    std::vector<std::string> ExpectedSetArgs(const std::string& strTitle,
                                             const std::string& strName, bool bHierarchy) const {
        std::vector<std::string> listNames = {strName + ".01S", strName + ".02S"};
        if (bHierarchy)
            listNames.push_back(strName + ".01E");
        return ExpectedArgs(strTitle, listNames);
    }

    // A packed file taken apart again: unpacked from a copy in a folder of
    // its own (which also writes the private folder's TMP.01E).
    struct CUnpacked {
        uint32_t nCount = 0;
        std::string strSia;
        std::optional<std::string> strHierarchy;
    };
    CUnpacked Unpack(const std::string& strPacked) {
        CUnpacked unpacked;
        const std::string strBytes = ReadBytes(strPacked);
        if (strBytes.size() < 14) {
            ADD_FAILURE() << "no packed file at " << strPacked;
            return unpacked;
        }
        for (int i = 0; i < 4; ++i)
            unpacked.nCount |= static_cast<uint32_t>(static_cast<unsigned char>(strBytes[10 + i]))
                               << (8 * i);
        fs::remove_all(m_dir.Path("unpack"));
        fs::create_directory(m_dir.Path("unpack"));
        std::string strPath = m_dir.Write("unpack/t.VSIA", strBytes);
        CScriptedInteraction ui;
        EXPECT_TRUE(UnpackPackedFile(strPath, ui));
        unpacked.strSia = ReadBytes(strPath);
        if (unpacked.nCount == 3)
            unpacked.strHierarchy = ReadBytes(PrivateFolder() + "/TMP.01E");
        return unpacked;
    }

    CTempDir m_dir;
    test::CScopedEnvironment m_env;
    std::string m_strPath; // with the stand-in's folder first
    CScriptedInteraction m_ui;
#ifdef _WIN32
    CMapiMailTransport m_fakeMapi{QStringLiteral(TESSARO_FAKE_MAPI), false};
#endif
};

// ---------------------------------------------------------------------------
// The command on a store as the reader leaves it

class MailCommandTest : public MailTest {
protected:
    void Tender(const std::string& strFileName) {
        m_store.m_strFilePath = m_dir.Write("tenders/" + strFileName, m_strTender);
        m_store.m_strFileName = strFileName;
        m_store.m_strProjectTitle = kTitle;
        m_store.m_strProjectId = "24031";
        m_store.m_bLoaded = 1;
    }
    bool Send(bool bModified = false) {
#ifdef _WIN32
        return CMailCommand(m_store, m_ui, m_fakeMapi).Run(bModified);
#else
        CXdgEmailTransport transport;
        return CMailCommand(m_store, m_ui, transport).Run(bModified);
#endif
    }
    std::string Message(int nId, const std::string& strArg = "") const {
        // Paths are shown with the system's separators.
        return FormatResource(CResourceTable::Text(nId), {NativePath(strArg)});
    }

    const std::string m_strTender =
        Lines({HeaderRecord("Garage"), PositionRecord("211 112.300", "Beton"),
               QuantityRecord("211 112.300", 'A', 12500, 4550), EndRecord(-1)});
    const std::string m_strHierarchy = Lines({HeaderRecord("Hierarchie"), EndRecord(-1)});
    CSiaStore m_store;
};

TEST_F(MailCommandTest, AttachmentsNamesAndPackedContents) {
    const std::string strHierarchyCopy = m_dir.Write("hierarchy.plain", m_strHierarchy);
    const struct {
        const char* pszFileName;
        bool bHierarchyLoaded;
        const char* pszHierarchyTemp; // "" or the copy of a hierarchy file read
        const char* pszName;
        uint32_t nCount;
    } arrCases[] = {
        {"OFFER.01S", false, "", "OFFER", 2},
        {"OFFER", false, "", "OFFER", 2},
        {"Bau.Offerte.01s", false, "", "Bau.Offerte", 2},
        {"OFFER.01S", true, "hierarchy.plain", "OFFER", 3},
        // The copy left over from an earlier tender does not travel with this one.
        {"OFFER.01S", false, "hierarchy.plain", "OFFER", 2},
    };
    for (const auto& c : arrCases) {
        SCOPED_TRACE(c.pszFileName + std::string(c.bHierarchyLoaded ? " with hierarchy" : "") +
                     (*c.pszHierarchyTemp ? " (copy left)" : ""));
        fs::remove_all(PrivateFolder());
        ForgetRecord();
        m_ui.m_listMessages.clear();
        Tender(c.pszFileName);
        m_store.m_bHierarchyLoaded = c.bHierarchyLoaded;
        m_store.m_strHierarchyTemp = *c.pszHierarchyTemp ? strHierarchyCopy : "";

        EXPECT_TRUE(Send());
        EXPECT_TRUE(m_ui.m_listMessages.empty());
        EXPECT_EQ(Recorded(), ExpectedArgs(kTitle, c.pszName));
        const std::string strName = c.pszName;
        EXPECT_EQ(Listing(MailFolder()),
                  (std::set<std::string>{strName + ".01S", strName + ".VSIA"}));
        EXPECT_TRUE(ReadBytes(InMailFolder(strName + ".01S")) == m_strTender);
        const CUnpacked unpacked = Unpack(InMailFolder(strName + ".VSIA"));
        EXPECT_EQ(unpacked.nCount, c.nCount);
        EXPECT_TRUE(unpacked.strSia == m_strTender);
        EXPECT_TRUE(unpacked.strHierarchy ==
                    (c.nCount == 3 ? std::optional(m_strHierarchy) : std::nullopt));
    }
#ifndef _WIN32
    // Only the owner can look into the folders the attachments lie in (on
    // Windows an access list does so, which the platform tests check).
    struct stat info {};
    ASSERT_EQ(::stat(MailFolder().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0700u);
#endif
}

// A set of several files travels whole: a copy of every file, and of its
// compressed hierarchy file when it has one; a packed file would hold only
// the first.
TEST_F(MailCommandTest, ASetOfSeveralFilesTravelsAsAllItsFiles) {
    const std::string strSecond =
        Lines({HeaderRecord("Garage"), PositionRecord("311 100.100", "Mauerwerk"), EndRecord(-1)});
    const std::string strCompressed = "BZh9 as the planner sent it";
    for (const bool bHierarchy : {true, false}) {
        SCOPED_TRACE(bHierarchy ? "with hierarchy file" : "without");
        fs::remove_all(PrivateFolder());
        ForgetRecord();
        m_ui.m_listMessages.clear();
        Tender("SET.01S");
        m_dir.Write("tenders/SET.02S", strSecond);
        if (bHierarchy)
            m_dir.Write("tenders/SET.01E", strCompressed);
        else
            fs::remove(m_dir.Path("tenders/SET.01E"));
        m_store.m_mapSetFiles = {{"1", m_dir.Path("tenders/SET")},
                                 {"2", m_dir.Path("tenders/SET")}};
        m_store.m_bHierarchyLoaded = bHierarchy;

        EXPECT_TRUE(Send());
        EXPECT_TRUE(m_ui.m_listMessages.empty());
        std::set<std::string> setNames = {"SET.01S", "SET.02S"};
        if (bHierarchy)
            setNames.insert("SET.01E");
        EXPECT_EQ(Recorded(), ExpectedSetArgs(kTitle, "SET", bHierarchy));
        EXPECT_EQ(Listing(MailFolder()), setNames);
        EXPECT_TRUE(ReadBytes(InMailFolder("SET.01S")) == m_strTender);
        EXPECT_TRUE(ReadBytes(InMailFolder("SET.02S")) == strSecond);
        if (bHierarchy) {
            EXPECT_EQ(ReadBytes(InMailFolder("SET.01E")), strCompressed);
        }
    }
}

TEST_F(MailCommandTest, UnsavedChangesAreRefusedBeforeAnythingIsWritten) {
    Tender("OFFER.01S");
    EXPECT_FALSE(Send(true));
    ASSERT_EQ(m_ui.m_listMessages.size(), 1u);
    EXPECT_EQ(m_ui.m_listMessages[0].strText,
              "Die Datei ist nicht gespeichert.\nBitte speichern Sie zuerst.");
    EXPECT_TRUE(m_ui.m_listMessages[0].bBeep);
    EXPECT_FALSE(fs::exists(PrivateFolder()));
    EXPECT_FALSE(Recorded());
}

TEST_F(MailCommandTest, LeftoversOfAnEarlierSendAreReplacedNotFollowed) {
#ifdef _WIN32
    GTEST_SKIP() << "plants symbolic links, which wine does not have";
#endif
    Tender("OFFER.01S");
    fs::create_directories(MailFolder());
    const std::string strVictim = m_dir.Write("victim", "not to be touched");
    m_dir.Write(PrivateName() + "/SIAEMail/OFFER.VSIA", "an older packed file");
    m_dir.Write(PrivateName() + "/SIAEMail/OTHER.VSIA", "another tender's");
    fs::create_symlink(strVictim, InMailFolder("OFFER.01S"));
    fs::create_symlink(strVictim, InMailFolder("OFFER.PACK"));

    EXPECT_TRUE(Send());
    EXPECT_TRUE(m_ui.m_listMessages.empty());
    EXPECT_EQ(ReadBytes(strVictim), "not to be touched");
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(InMailFolder("OFFER.01S"))));
    EXPECT_TRUE(ReadBytes(InMailFolder("OFFER.01S")) == m_strTender);
    EXPECT_TRUE(Unpack(InMailFolder("OFFER.VSIA")).strSia == m_strTender);
    EXPECT_EQ(ReadBytes(InMailFolder("OTHER.VSIA")), "another tender's");
    EXPECT_EQ(Listing(MailFolder()),
              (std::set<std::string>{"OFFER.01S", "OFFER.VSIA", "OTHER.VSIA"}));
}

// On Windows: test_mapimail_win.cpp.
#ifndef _WIN32
TEST_F(MailCommandTest, NoMailProgram) {
    const struct {
        const char* pszName;
        const char* pszStandIn; // nullptr: no xdg-email on PATH
        bool bFilesWritten;
    } arrCases[] = {
        {"xdg-email missing", nullptr, false},
        {"no tool to open a mail", "exit 3", true},
        {"the mailto: handler failed", "exit 4", true},
        {"the mail program refused the mail", "exit 2", true},
    };
    for (const auto& c : arrCases) {
        SCOPED_TRACE(c.pszName);
        fs::remove_all(PrivateFolder());
        ForgetRecord();
        m_ui.m_listMessages.clear();
        if (c.pszStandIn)
            StandIn(c.pszStandIn);
        else
            NoXdgEmail();
        Tender("OFFER.01S");
        EXPECT_FALSE(Send());
        ASSERT_EQ(m_ui.m_listMessages.size(), 1u);
        EXPECT_EQ(m_ui.m_listMessages[0].strText,
                  "Es wurde kein MAPI-fähiges Mailprogramm gefunden.\n"
                  "Es kann keine E-Mail-Nachricht erzeugt werden.");
        EXPECT_TRUE(m_ui.m_listMessages[0].bBeep);
        EXPECT_EQ(Recorded().has_value(), c.pszStandIn != nullptr);
        EXPECT_TRUE(fs::is_directory(MailFolder()));
        EXPECT_EQ(Listing(MailFolder()).size(), c.bFilesWritten ? 2u : 0u);
    }
}
#endif

TEST_F(MailCommandTest, FoldersThatCannotBeMade) {
    Tender("OFFER.01S");
    const struct {
        const char* pszName;
        std::function<void()> fnSpoil;
        std::string strFolder;
    } arrCases[] = {
        {"a file in place of the private folder", [&] { m_dir.Write(PrivateName(), ""); },
         PrivateFolder()},
        {"a file in place of the mail folder",
         [&] {
             fs::create_directories(PrivateFolder());
             m_dir.Write(PrivateName() + "/SIAEMail", "");
         },
         MailFolder() + "/"},
#ifndef _WIN32 // wine has no symbolic links
        {"a link in place of the mail folder",
         [&] {
             fs::create_directories(PrivateFolder());
             fs::create_directory(m_dir.Path("elsewhere"));
             fs::create_directory_symlink(m_dir.Path("elsewhere"), MailFolder());
         },
         MailFolder() + "/"},
#endif
    };
    for (const auto& c : arrCases) {
        SCOPED_TRACE(c.pszName);
        fs::remove_all(m_dir.Path("tmp"));
        fs::create_directory(m_dir.Path("tmp"));
        m_ui.m_listMessages.clear();
        c.fnSpoil();
        EXPECT_FALSE(Send());
        ASSERT_EQ(m_ui.m_listMessages.size(), 1u);
        EXPECT_EQ(m_ui.m_listMessages[0].strText, Message(1039, c.strFolder));
        EXPECT_TRUE(m_ui.m_listMessages[0].bBeep);
        EXPECT_FALSE(Recorded());
    }
    EXPECT_FALSE(fs::exists(m_dir.Path("elsewhere")) && !Listing(m_dir.Path("elsewhere")).empty());
}

TEST_F(MailCommandTest, NoMailWhenTheAttachmentsCannotBeMade) {
    const struct {
        const char* pszName;
        std::function<void()> fnSpoil;
        std::string strMessage;
        std::set<std::string> setLeft;
    } arrCases[] = {
        {"the tender file is gone",
         [&] { fs::remove(m_store.m_strFilePath); },
         Message(1036, m_dir.Path("tenders/OFFER.01S")),
         {}},
        {"the hierarchy copy is gone",
         [&] {
             m_store.m_bHierarchyLoaded = 1;
             m_store.m_strHierarchyTemp = m_dir.Path("gone.01E");
         },
         Message(1036, m_dir.Path("gone.01E")),
         {"OFFER.01S"}},
    };
    for (const auto& c : arrCases) {
        SCOPED_TRACE(c.pszName);
        fs::remove_all(PrivateFolder());
        m_ui.m_listMessages.clear();
        Tender("OFFER.01S");
        c.fnSpoil();
        EXPECT_FALSE(Send());
        ASSERT_EQ(m_ui.m_listMessages.size(), 1u);
        EXPECT_EQ(m_ui.m_listMessages[0].strText, c.strMessage);
        EXPECT_FALSE(Recorded());
        EXPECT_EQ(Listing(MailFolder()), c.setLeft);
    }
}

TEST_F(MailCommandTest, ATenderInTheMailFolderItselfIsKept) {
    // Opened from the mail folder, where an earlier send left it.
    fs::create_directories(MailFolder());
    m_store.m_strFilePath = m_dir.Write(PrivateName() + "/SIAEMail/OFFER.01S", m_strTender);
    m_store.m_strFileName = "OFFER.01S";
    m_store.m_strProjectTitle = kTitle;
    m_store.m_bLoaded = 1;
    EXPECT_TRUE(Send());
    EXPECT_TRUE(m_ui.m_listMessages.empty()) << m_ui.m_listMessages.front().strText;
    EXPECT_TRUE(ReadBytes(m_store.m_strFilePath) == m_strTender);
    EXPECT_TRUE(Unpack(InMailFolder("OFFER.VSIA")).strSia == m_strTender);
}

// ---------------------------------------------------------------------------
// The transport of Linux (Windows: test_mapimail_win.cpp)

#ifndef _WIN32
class XdgEmailTransportTest : public MailTest {
protected:
    CMailMessage Mail(const std::string& strSubject) {
        CMailMessage message{strSubject, kBody, {}};
        for (const char* pszName : {"a b.01S", "a b.VSIA"})
            message.listAttachments.push_back({m_dir.Write(pszName, "x"), pszName});
        return message;
    }
};

TEST_F(XdgEmailTransportTest, ExitStatusOfXdgEmail) {
    const struct {
        const char* pszStandIn;
        ESendResult eResult;
    } arrCases[] = {
        {"exit 0", ESendResult::HandedOver},    {"exit 1", ESendResult::Failed},
        {"exit 2", ESendResult::Failed},        {"exit 3", ESendResult::NoMailProgram},
        {"exit 4", ESendResult::NoMailProgram}, {"exit 5", ESendResult::Failed},
        {"kill -9 $$", ESendResult::Failed},
    };
    CXdgEmailTransport transport;
    for (const auto& c : arrCases) {
        SCOPED_TRACE(c.pszStandIn);
        StandIn(c.pszStandIn);
        EXPECT_TRUE(transport.IsAvailable());
        EXPECT_EQ(transport.Send(Mail("Betreff")), c.eResult);
    }
}

TEST_F(XdgEmailTransportTest, OnlyAnExecutableXdgEmailOnPathCounts) {
    CXdgEmailTransport transport;
    fs::permissions(m_dir.Path("bin/xdg-email"), fs::perms::owner_read | fs::perms::owner_write);
    m_env.Set("PATH", m_dir.Path("bin"));
    EXPECT_FALSE(transport.IsAvailable());
    EXPECT_EQ(transport.Send(Mail("Betreff")), ESendResult::NoMailProgram);
    NoXdgEmail();
    EXPECT_FALSE(transport.IsAvailable());
    EXPECT_EQ(transport.Send(Mail("Betreff")), ESendResult::NoMailProgram);
    EXPECT_FALSE(Recorded());
}

// The real xdg-email, with MAILER pointing at a recorder in place of a mail
// program: it must accept our arguments, under the C locale too.
TEST_F(XdgEmailTransportTest, TheRealXdgEmailTakesTheArguments) {
    ASSERT_TRUE(fs::exists("/usr/bin/xdg-email"))
        << "xdg-utils is installed by scripts/install-deps.sh";
    fs::remove(m_dir.Path("bin/xdg-email"));
    m_env.Set("PATH", "/usr/bin:/bin");
    m_env.Set("LC_ALL", "C");
    const std::string strMailer =
        m_dir.Write("mailer", "#!/bin/sh\nprintf '%s' \"$1\" > '" + m_dir.Path("uri") + "'\n");
    fs::permissions(strMailer, fs::perms::owner_all);
    m_env.Set("MAILER", strMailer);
    // xdg-email names the attachments by their resolved path, encoded.
    std::string strEncodedFolder;
    for (char ch : fs::canonical(m_dir.Path("")).string() + "/") {
        if (std::isalnum(static_cast<unsigned char>(ch)) || std::strchr("@.-\\/", ch)) {
            strEncodedFolder += ch;
        } else {
            char szHex[4];
            std::snprintf(szHex, sizeof(szHex), "%%%02X", static_cast<unsigned char>(ch));
            strEncodedFolder += szHex;
        }
    }

    CXdgEmailTransport transport;
    for (const std::string& strSubject : {kTitle, std::string()}) {
        SCOPED_TRACE(strSubject);
        fs::remove(m_dir.Path("uri"));
        EXPECT_EQ(transport.Send(Mail(strSubject)), ESendResult::HandedOver);
        const std::string strUri = ReadBytes(m_dir.Path("uri"));
        EXPECT_EQ(strUri.find("subject=") != std::string::npos, !strSubject.empty()) << strUri;
        if (!strSubject.empty()) {
            EXPECT_NE(strUri.find("subject=Garage%20Gr%C3%BCtacker%2C%208610%20Uster&"),
                      std::string::npos)
                << strUri;
        }
        EXPECT_NE(strUri.find("body=%0D%0A%20%20%20%20%20%20%20"), std::string::npos) << strUri;
        EXPECT_NE(strUri.find("attach=" + strEncodedFolder +
                              "a%20b.01S&attach=" + strEncodedFolder + "a%20b.VSIA"),
                  std::string::npos)
            << strUri;
    }
    // A mail program that fails is no mail program.
    m_env.Set("MAILER", "/bin/false");
    EXPECT_EQ(transport.Send(Mail(kTitle)), ESendResult::NoMailProgram);
}

TEST_F(XdgEmailTransportTest, AMailProgramThatKeepsRunningIsLeftRunning) {
    // Like Thunderbird started by xdg-email: it ends only when the user is
    // done with the compose window.
    StandIn("while [ ! -e '" + m_dir.Path("release") + "' ]; do /bin/sleep 0.05; done\n: > '" +
            m_dir.Path("done") + "'");
    CXdgEmailTransport transport(100);
    EXPECT_EQ(transport.Send(Mail("Betreff")), ESendResult::HandedOver);
    EXPECT_EQ(transport.RunningCount(), 1);
    m_dir.Write("release", "");
    EXPECT_TRUE(WaitFor([&] { return fs::exists(m_dir.Path("done")); }))
        << "the stand-in was killed";
    EXPECT_TRUE(WaitFor([&] { return transport.RunningCount() == 0; }));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(Recorded(), (std::vector<std::string>{"--utf8", "--subject", "Betreff", "--body",
                                                    kBody, "--attach", m_dir.Path("a b.01S"),
                                                    "--attach", m_dir.Path("a b.VSIA")}));
}

#endif

// ---------------------------------------------------------------------------
// The command in the main window

class MailWindowTest : public MailTest {
protected:
    void SetUp() override {
        MailTest::SetUp();
        fs::create_directory(m_dir.Path("plain"));
        for (const char* pszName : {"Muster.01S", "Muster.02S", "Muster.01E"}) {
            fs::copy_file(std::string(TESSARO_EXAMPLES) + "/" + pszName,
                          m_dir.Path(std::string("tenders/") + pszName));
            if (std::string(pszName) != "Muster.01E")
                fs::copy_file(std::string(TESSARO_EXAMPLES) + "/" + pszName,
                              m_dir.Path(std::string("plain/") + pszName));
        }
        ASSERT_EQ(m_app.InitInstance({}), 0);
        m_pFrame = m_app.MainFrame();
#ifdef _WIN32
        m_pFrame->View().m_pMailTransport = &m_fakeMapi;
#endif
    }
    bool Open(const std::string& strPath) {
        const bool bOk = m_pFrame->View().ReadFile(QString::fromStdString(strPath));
        m_ui.m_listMessages.clear();
        return bOk;
    }
    void TypePrice(const std::string& strKey, const QString& strPrice) {
        CSIA451_Grid& grid = m_pFrame->View().Grid();
        grid.MoveTo(grid.m_nColPrice, m_pFrame->View().Grid().FirstQuantityRowOf(
                                          *m_pFrame->View().Store().FindPosition(strKey)));
        for (QChar ch : strPrice) {
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
            QApplication::sendEvent(
                grid.EditorWidget() ? grid.EditorWidget() : static_cast<QWidget*>(&grid), &press);
        }
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(
            grid.EditorWidget() ? grid.EditorWidget() : static_cast<QWidget*>(&grid), &enter);
    }
    const std::string& Title() const {
        return m_pFrame->View().Store().m_strProjectTitle;
    }

    CTessaroApp m_app{&m_ui};
    CMainFrame* m_pFrame = nullptr;
};

TEST_F(MailWindowTest, EnabledOnceATenderWasLoaded) {
    QAction* pAction = m_pFrame->Action(cmd::kSendMail);
    ASSERT_NE(pAction, nullptr);
    EXPECT_FALSE(pAction->isEnabled());
    m_pFrame->RunCommand(cmd::kSendMail); // as the menu would: nothing happens
    EXPECT_FALSE(Recorded());
    EXPECT_TRUE(m_ui.m_listMessages.empty());
    ASSERT_TRUE(Open(m_dir.Path("tenders/Muster.01S")));
    EXPECT_TRUE(pAction->isEnabled());
}

// The mail carries the files as they lie on disk, so unsaved prices are
// saved first when the user says so: No sends nothing, Yes saves and goes
// on with the mail, which carries the saved prices. A save that fails
// (read-only files) offers Save As; cancelled, no mail goes.
TEST_F(MailWindowTest, UnsavedPricesAreSavedFirstWhenTheUserSaysSo) {
    using EAnswer = CUserInteraction::EAnswer;
    ASSERT_TRUE(Open(m_dir.Path("tenders/Muster.01S")));
    const std::string strSent = ReadBytes(m_dir.Path("tenders/Muster.01S"));
    TypePrice("211 151.100", "12.5");
    m_ui.m_listYesNoCancel = {EAnswer::No};
    m_pFrame->RunCommand(cmd::kSendMail);
    ASSERT_EQ(m_ui.m_listQuestions.size(), 1u);
    EXPECT_EQ(m_ui.m_listQuestions[0], CResourceTable::Text(kIdMailSaveFirst));
    EXPECT_TRUE(m_ui.m_listMessages.empty());
    EXPECT_FALSE(Recorded());
    EXPECT_TRUE(ReadBytes(m_dir.Path("tenders/Muster.01S")) == strSent);
    EXPECT_TRUE(m_pFrame->Document().IsModified());

    // Yes saves; the reserve position has no price: sent all the same.
    m_ui.m_listQuestions.clear();
    m_ui.m_listYesNoCancel = {EAnswer::Yes, EAnswer::Yes};
    m_pFrame->RunCommand(cmd::kSendMail);
    ASSERT_EQ(m_ui.m_listQuestions.size(), 2u);
    EXPECT_EQ(m_ui.m_listQuestions[1], "1 Zeile hat keinen Preis. Trotzdem senden?");
    EXPECT_FALSE(m_pFrame->Document().IsModified());
    ASSERT_EQ(m_ui.m_listMessages.size(), 1u);
    EXPECT_EQ(m_ui.m_listMessages[0].strText, CResourceTable::Text(kIdSaveDone));
    // The example is a set of two files with a hierarchy file: all three
    // travel, as they lie on disk.
    EXPECT_EQ(Recorded(), ExpectedSetArgs(Title(), "Muster", true));
    const std::string strSaved = ReadBytes(m_dir.Path("tenders/Muster.01S"));
    EXPECT_NE(strSaved.find("+000000001250"), std::string::npos);
    EXPECT_TRUE(ReadBytes(InMailFolder("Muster.01S")) == strSaved);
    EXPECT_TRUE(ReadBytes(InMailFolder("Muster.02S")) ==
                ReadBytes(m_dir.Path("tenders/Muster.02S")));
    EXPECT_TRUE(ReadBytes(InMailFolder("Muster.01E")) ==
                ReadBytes(m_dir.Path("tenders/Muster.01E")));
    EXPECT_FALSE(fs::exists(InMailFolder("Muster.VSIA")));

    // Read-only files: the save fails, Save As is offered and cancelled.
    ForgetRecord();
    for (const char* pszName : {"tenders/Muster.01S", "tenders/Muster.02S"})
        fs::permissions(m_dir.Path(pszName), fs::perms::owner_read);
    TypePrice("211 151.100", "13");
    m_ui.m_listQuestions.clear();
    m_ui.m_listYesNoCancel = {EAnswer::Yes, EAnswer::Cancel};
    m_pFrame->RunCommand(cmd::kSendMail);
    EXPECT_EQ(m_ui.m_listQuestions.size(), 2u);
    EXPECT_FALSE(Recorded());
    EXPECT_TRUE(m_pFrame->Document().IsModified());
    EXPECT_TRUE(ReadBytes(m_dir.Path("tenders/Muster.01S")) == strSaved);
}

TEST_F(MailWindowTest, TheNextTenderWithoutHierarchySendsNone) {
    ASSERT_TRUE(Open(m_dir.Path("tenders/Muster.01S")));
    ASSERT_TRUE(m_pFrame->View().Store().m_bHierarchyLoaded);
    // Opened through its second file: the mail still carries the first.
    ASSERT_TRUE(Open(m_dir.Path("plain/Muster.02S")));
    ASSERT_FALSE(m_pFrame->View().Store().m_bHierarchyLoaded);
    m_ui.m_listYesNoCancel.push_back(CUserInteraction::EAnswer::Yes);
    m_pFrame->RunCommand(cmd::kSendMail);
    EXPECT_TRUE(m_ui.m_listMessages.empty());
    EXPECT_EQ(Recorded(), ExpectedSetArgs(Title(), "Muster", false));
    const std::string strFirst = ReadBytes(m_dir.Path("plain/Muster.01S"));
    EXPECT_TRUE(ReadBytes(InMailFolder("Muster.01S")) == strFirst);
    EXPECT_TRUE(ReadBytes(InMailFolder("Muster.02S")) == ReadBytes(m_dir.Path("plain/Muster.02S")));
    EXPECT_FALSE(fs::exists(InMailFolder("Muster.01E")));
}

// Lines without a price are named before the mail opens: No leaves the
// mail and shows the first of them, Yes sends; a tender priced throughout
// asks nothing.
TEST_F(MailWindowTest, OpenLinesAreAskedAboutFirst) {
    ASSERT_TRUE(Open(m_dir.Path("tenders/Muster.01S")));
    CSIA451_Grid& grid = m_pFrame->View().Grid();
    grid.MoveTo(grid.m_nColPrice, 0);
    const int nReserveRow = m_pFrame->View().Grid().FirstQuantityRowOf(
        *m_pFrame->View().Store().FindPosition("211 800.900"));

    m_ui.m_listYesNoCancel.push_back(CUserInteraction::EAnswer::No);
    m_pFrame->RunCommand(cmd::kSendMail);
    ASSERT_EQ(m_ui.m_listQuestions.size(), 1u);
    EXPECT_EQ(m_ui.m_listQuestions[0], "1 Zeile hat keinen Preis. Trotzdem senden?");
    EXPECT_FALSE(Recorded());
    EXPECT_EQ(grid.CurrentRow(), nReserveRow);
    EXPECT_EQ(grid.CurrentColumn(), grid.m_nColPrice);

    m_ui.m_listYesNoCancel.push_back(CUserInteraction::EAnswer::Yes);
    m_pFrame->RunCommand(cmd::kSendMail);
    EXPECT_TRUE(Recorded());

    TypePrice("211 800.900", "1000");
    m_pFrame->RunCommand(cmd::kFileSave);
    m_ui.m_listQuestions.clear();
    m_pFrame->RunCommand(cmd::kSendMail);
    EXPECT_TRUE(m_ui.m_listQuestions.empty());
}

} // namespace
} // namespace tessaro
