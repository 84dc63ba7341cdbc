// The main window as a user drives it: open a tender, type a price, save,
// and the save prompt when the window closes; its icon, toolbar and size.

#include "app/cappicons.h"
#include "app/ctessaroapp.h"
#include "ctestsupport.h"
#include "docview/cprintpreviewdlg.h"
#include "platform/cplatformpath.h"
#include "res/cresourceids.h"
#include "res/cresourcetable.h"
#include "totals/ctotalsdlg.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QScreen>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <gtest/gtest.h>
#include <unistd.h>

#include <functional>
#include <new>
#include <stdexcept>
#include <utility>

// Readable failure messages for Qt strings (found by argument lookup).
static void PrintTo(const QString& str, std::ostream* pOut) {
    *pOut << '"' << str.toStdString() << '"';
}

namespace tessaro {
namespace {

using test::CScriptedInteraction;

// A copy of the example outside the temporary folder, which the program
// refuses for files named on its command line.
class CExampleCopy {
public:
    CExampleCopy() {
        m_path =
            std::filesystem::path(std::getenv("HOME")) / ("tender-" + std::to_string(++s_nCount));
        std::filesystem::create_directories(m_path);
        test::CopyExample(m_path.string());
    }
    // A file that cannot be removed (on Windows: one still open) fails the
    // test instead of ending the run.
    ~CExampleCopy() {
        std::error_code ec;
        // Windows removes no read-only file.
        for (const auto& entry : std::filesystem::recursive_directory_iterator(m_path, ec))
            std::filesystem::permissions(entry.path(), std::filesystem::perms::owner_all,
                                         std::filesystem::perm_options::add, ec);
        std::filesystem::remove_all(m_path, ec);
        EXPECT_FALSE(ec) << m_path.string() << ": " << ec.message();
    }
    // The path as Qt writes it, with "/" on every system.
    QString Path(const char* pszName) const {
        return QDir::fromNativeSeparators(QString::fromStdString((m_path / pszName).string()));
    }
    // The path as the program keeps and shows it: with the system's
    // separators.
    std::string Native(const char* pszName) const {
        return NativePath(Path(pszName).toStdString());
    }
    std::string Bytes(const char* pszName) const {
        std::ifstream file(m_path / pszName, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    }

private:
    std::filesystem::path m_path;
    static inline int s_nCount = 0;
};

class MainWindowTest : public testing::Test {
protected:
    void SetUp() override {
        CResourceTable::SetLanguage(ELanguage::German);
        ASSERT_EQ(m_app.InitInstance({}), 0);
        m_pFrame = m_app.MainFrame();
        ASSERT_TRUE(m_pFrame->View().ReadFile(m_example.Path("Muster.01S")));
    }
    CSIA451_Grid& Grid() { return m_pFrame->View().Grid(); }
    void Key(int nKey, const QString& strText = QString()) {
        QWidget* pTarget =
            Grid().EditorWidget() ? Grid().EditorWidget() : static_cast<QWidget*>(&Grid());
        QKeyEvent press(QEvent::KeyPress, nKey, Qt::NoModifier, strText);
        QApplication::sendEvent(pTarget, &press);
    }
    void TypePrice(const std::string& strKey, const QString& strPrice) {
        const CSiaPosition* pPosition = m_pFrame->View().Store().FindPosition(strKey);
        Grid().MoveTo(Grid().m_nColPrice, Grid().FirstQuantityRowOf(*pPosition));
        for (QChar ch : strPrice)
            Key(0, QString(ch));
        Key(Qt::Key_Return);
    }

    CExampleCopy m_example;
    CScriptedInteraction m_ui;
    CTessaroApp m_app{&m_ui};
    CMainFrame* m_pFrame = nullptr;
};

TEST_F(MainWindowTest, TypeAPriceSaveAndReload) {
    CTessaroDoc& doc = m_pFrame->Document();
    EXPECT_EQ(doc.Title(), "ZFH Im Grütacker, 8610 Uster");
    EXPECT_EQ(m_pFrame->windowTitle(), "ZFH Im Grütacker, 8610 Uster - Tessaro");
    EXPECT_FALSE(doc.IsModified());

    TypePrice("211 151.100", "12.5");
    EXPECT_TRUE(doc.IsModified());
    EXPECT_EQ(doc.Title(), "ZFH Im Grütacker, 8610 Uster*");
    TypePrice("211 151.200", "30");
    EXPECT_EQ(doc.Title(), "ZFH Im Grütacker, 8610 Uster*"); // one "*" only

    const std::string strBefore = m_example.Bytes("Muster.01S");
    m_pFrame->RunCommand(cmd::kFileSave);
    EXPECT_FALSE(doc.IsModified());
    EXPECT_EQ(doc.Title(), "ZFH Im Grütacker, 8610 Uster");
    EXPECT_EQ(m_ui.m_listMessages.back().strText, CResourceTable::Text(1033));
    const std::string strAfter = m_example.Bytes("Muster.01S");
    ASSERT_EQ(strAfter.size(), strBefore.size());
    EXPECT_NE(strAfter, strBefore);
    EXPECT_NE(strAfter.find("+000000001250"), std::string::npos);

    ASSERT_TRUE(m_pFrame->View().ReadFile(m_example.Path("Muster.01S")));
    EXPECT_EQ(
        m_pFrame->View().Store().FindPosition("211 151.100")->m_listQuantities[0]->m_nPriceCents,
        1250);
    EXPECT_EQ(
        m_pFrame->View().Store().FindPosition("211 151.200")->m_listQuantities[0]->m_nPriceCents,
        3000);
    EXPECT_EQ(m_pFrame->RecentFiles().front(), m_example.Path("Muster.01S"));
}

TEST_F(MainWindowTest, SavePromptWhenTheWindowCloses) {
    const std::string strBefore = m_example.Bytes("Muster.01S");
    TypePrice("211 151.100", "99");
    struct {
        CUserInteraction::EAnswer eAnswer;
        bool bClosed;
        bool bSaved;
    } arrCases[] = {{CUserInteraction::EAnswer::Cancel, false, false},
                    {CUserInteraction::EAnswer::No, true, false},
                    {CUserInteraction::EAnswer::Yes, true, true}};
    for (const auto& c : arrCases) {
        m_ui.m_listQuestions.clear();
        m_ui.m_listYesNoCancel.push_back(c.eAnswer);
        QCloseEvent event;
        QApplication::sendEvent(m_pFrame, &event);
        EXPECT_EQ(event.isAccepted(), c.bClosed);
        ASSERT_EQ(m_ui.m_listQuestions.size(), 1u);
        EXPECT_EQ(m_ui.m_listQuestions[0], "Änderungen in ZFH Im Grütacker, 8610 Uster speichern?");
        EXPECT_EQ(m_example.Bytes("Muster.01S") != strBefore, c.bSaved);
    }
    // Saved: closing asks no more.
    m_ui.m_listQuestions.clear();
    QCloseEvent event;
    QApplication::sendEvent(m_pFrame, &event);
    EXPECT_TRUE(event.isAccepted());
    EXPECT_TRUE(m_ui.m_listQuestions.empty());
}

TEST_F(MainWindowTest, OpenAsksFirstAndCancelKeepsTheBill) {
    TypePrice("211 151.100", "5");
    m_ui.m_listYesNoCancel.push_back(CUserInteraction::EAnswer::Cancel);
    m_pFrame->RunCommand(cmd::kFileOpen);
    EXPECT_TRUE(m_ui.m_listRequests.empty()); // no file dialog after Cancel
    m_ui.m_listYesNoCancel.push_back(CUserInteraction::EAnswer::No);
    m_pFrame->RunCommand(cmd::kFileOpen); // the file dialog is cancelled
    ASSERT_EQ(m_ui.m_listRequests.size(), 1u);
    EXPECT_EQ(m_ui.m_listRequests[0].strFilter, CResourceTable::Text(1047));
    EXPECT_TRUE(m_pFrame->Document().IsModified());
    EXPECT_EQ(
        m_pFrame->View().Store().FindPosition("211 151.100")->m_listQuantities[0]->m_nPriceCents,
        500);
}

TEST_F(MainWindowTest, CommandStates) {
    // Nothing to undo or redo yet; cut has nothing to cut.
    for (int nCommand : {cmd::kEditUndo, cmd::kEditRedo, cmd::kEditCut}) {
        ASSERT_NE(m_pFrame->Action(nCommand), nullptr) << nCommand;
        EXPECT_FALSE(m_pFrame->Action(nCommand)->isEnabled()) << nCommand;
    }
    for (int nCommand :
         {cmd::kEditCopy, cmd::kEditPaste, cmd::kNextUnpriced, cmd::kPreviousUnpriced})
        EXPECT_TRUE(m_pFrame->Action(nCommand)->isEnabled()) << nCommand;
    EXPECT_TRUE(m_pFrame->Action(cmd::kFileOpen)->isEnabled());
    // The example's hierarchy file was read: the command is off.
    EXPECT_FALSE(m_pFrame->Action(cmd::kOpenHierarchyFile)->isEnabled());
    EXPECT_TRUE(m_pFrame->Action(cmd::kViewFullText)->isChecked());
    m_pFrame->RunCommand(cmd::kViewShortText);
    EXPECT_TRUE(m_pFrame->Action(cmd::kViewShortText)->isChecked());
    EXPECT_FALSE(m_pFrame->Action(cmd::kViewFullText)->isChecked());
    EXPECT_EQ(Grid().m_nTextArt, 2);
}

// An open that fails keeps the tender on screen whole, prices not yet saved
// included, whether nothing of the new file could be read or a part of it:
// a set whose second file is of a wrong kind, a file cut in the middle of a
// line, a workbook named .01S. Either way the user is told why.
TEST_F(MainWindowTest, AFailedOpenKeepsTheTender) {
    CTessaroDoc& doc = m_pFrame->Document();
    CSIA451_View& view = m_pFrame->View();
    TypePrice("211 151.100", "12.5");
    ASSERT_TRUE(doc.IsModified());
    const QString strTitle = m_pFrame->windowTitle();
    const int nRows = Grid().RowCount();
    const long long nCents =
        view.Store().FindPosition("211 151.100")->m_listQuantities[0]->m_nPriceCents;

    const std::string strFolder = m_example.Path("").toStdString();
    std::filesystem::create_directory(strFolder + "/folder.01S");
    std::ofstream(strFolder + "/empty.01S").close();
    // The first file of a set reads, the second is of a wrong kind.
    std::filesystem::copy_file(strFolder + "/Muster.01S", strFolder + "/Half.01S");
    std::ofstream(strFolder + "/Half.02S") << "A                                          M\r\n";
    // Cut in the middle of a line, far into the bill.
    const std::string strBytes = m_example.Bytes("Muster.01S");
    size_t nCut = strBytes.find('\n', strBytes.size() / 2) + 40;
    ASSERT_LT(nCut, strBytes.size());
    std::ofstream(strFolder + "/Cut.01S", std::ios::binary) << strBytes.substr(0, nCut);
    // A workbook renamed: the start of a zip archive.
    std::ofstream(strFolder + "/Book.01S", std::ios::binary)
        << std::string("PK\x03\x04\x14\x00\x06\x00", 8) << std::string(600, '\x07');

    for (const char* pszName :
         {"folder.01S", "empty.01S", "missing.01S", "Half.01S", "Cut.01S", "Book.01S"}) {
        SCOPED_TRACE(pszName);
        m_ui.m_listMessages.clear();
        EXPECT_FALSE(view.ReadFile(m_example.Path(pszName)));
        ASSERT_FALSE(m_ui.m_listMessages.empty());
        EXPECT_EQ(m_pFrame->windowTitle(), strTitle);
        EXPECT_EQ(Grid().RowCount(), nRows);
        EXPECT_TRUE(doc.IsModified());
        EXPECT_EQ(view.Store().FindPosition("211 151.100")->m_listQuantities[0]->m_nPriceCents,
                  nCents);
        EXPECT_EQ(view.Store().m_strFilePath, m_example.Native("Muster.01S"));
        EXPECT_TRUE(m_pFrame->Action(cmd::kFileSave)->isEnabled());
    }
    // The price typed before is still the one saved.
    m_pFrame->RunCommand(cmd::kFileSave);
    EXPECT_FALSE(doc.IsModified());
    EXPECT_NE(m_example.Bytes("Muster.01S").find("+000000001250"), std::string::npos);
}

// A save that fails before the window closes or another tender opens keeps
// the window and the prices, and offers Save As: Cancel stays where it was,
// Save As puts the prices into new files and only then does the window go
// on. The save fails because the files are read-only, as a planner's
// originals often are, or because another program changed one since it was
// read.
enum class EGoOn { Close, Open, Recent };
enum class ESaveFault { ReadOnly, Changed };
struct CFailedSaveCase {
    EGoOn eGoOn;
    ESaveFault eFault;
};

class FailedSaveTest : public MainWindowTest, public testing::WithParamInterface<CFailedSaveCase> {
protected:
    // Runs the action that replaces or closes the tender; true when it went
    // on (the window closed, the open dialog came, the recent file opened).
    bool GoOn() {
        const size_t nRequests = m_ui.m_listRequests.size();
        switch (GetParam().eGoOn) {
        case EGoOn::Close: {
            QCloseEvent event;
            QApplication::sendEvent(m_pFrame, &event);
            return event.isAccepted();
        }
        case EGoOn::Open:
            m_pFrame->RunCommand(cmd::kFileOpen);
            return m_ui.m_listRequests.size() > nRequests &&
                   m_ui.m_listRequests.back().strFilter == CResourceTable::Text(kIdOpenFilter);
        case EGoOn::Recent:
            m_pRecent->trigger();
            return m_pFrame->View().Store().m_strFilePath == m_example.Native("Muster.01S") &&
                   !m_pFrame->Document().IsModified();
        }
        return false;
    }
    double Price() {
        // In francs: the cents are exact in a double.
        return static_cast<double>(m_pFrame->View()
                                       .Store()
                                       .FindPosition("211 151.100")
                                       ->m_listQuantities[0]
                                       ->m_nPriceCents) /
               100.0;
    }
    QAction* m_pRecent = nullptr;
};

TEST_P(FailedSaveTest, KeepsTheWorkAndOffersSaveAs) {
    namespace fs = std::filesystem;
    const std::string strFirst = m_example.Path("Muster.01S").toStdString();
    const std::string strSecond = m_example.Path("Muster.02S").toStdString();
    if (GetParam().eFault == ESaveFault::ReadOnly) {
        for (const std::string& strFile : {strFirst, strSecond})
            fs::permissions(strFile,
                            fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
        ASSERT_TRUE(m_pFrame->View().ReadFile(QString::fromStdString(strFirst)));
    }
    for (QAction* pAction : m_pFrame->menuBar()->actions().front()->menu()->actions())
        if (pAction->text() == "&1 Muster.01S")
            m_pRecent = pAction;
    ASSERT_NE(m_pRecent, nullptr);
    TypePrice("211 151.100", "12.5");
    if (GetParam().eFault == ESaveFault::Changed) {
        // Written again by another program: same bytes, a later time.
        fs::last_write_time(strSecond, fs::last_write_time(strSecond) + std::chrono::seconds(5));
    }
    const std::string strSent = m_example.Bytes("Muster.01S");

    // Yes to the save prompt, the save fails, Cancel to the offer.
    m_ui.m_listYesNoCancel = {CUserInteraction::EAnswer::Yes, CUserInteraction::EAnswer::Cancel};
    EXPECT_FALSE(GoOn());
    ASSERT_EQ(m_ui.m_listQuestions.size(), 2u);
    EXPECT_EQ(m_ui.m_listQuestions[0], "Änderungen in ZFH Im Grütacker, 8610 Uster speichern?");
    EXPECT_EQ(m_ui.m_listQuestions[1],
              "Die Änderungen in ZFH Im Grütacker, 8610 Uster wurden nicht gespeichert. Unter "
              "einem anderen Namen oder in einem anderen Ordner speichern?");
    EXPECT_FALSE(m_ui.m_listMessages.empty()); // why the save failed
    EXPECT_TRUE(m_ui.m_listRequests.empty());  // neither Save As nor Open
    EXPECT_TRUE(m_pFrame->Document().IsModified());
    EXPECT_EQ(Price(), 12.5);
    EXPECT_EQ(m_example.Bytes("Muster.01S"), strSent);

    // Yes, and Save As into a new folder: the window goes on only when the
    // prices are in the new files.
    fs::create_directory(m_example.Path("offer").toStdString());
    const std::string strNew = m_example.Path("offer/Angebot.01S").toStdString();
    m_ui.m_listQuestions.clear();
    m_ui.m_listYesNoCancel = {CUserInteraction::EAnswer::Yes, CUserInteraction::EAnswer::Yes};
    m_ui.m_listAnswers = {strNew};
    const bool bWentOn = GoOn();
    ASSERT_GE(m_ui.m_listRequests.size(), 1u);
    EXPECT_TRUE(m_ui.m_listRequests[0].bForSaving);
    const bool bSaved = test::ReadBytes(strNew).find("+000000001250") != std::string::npos;
    EXPECT_EQ(bWentOn, bSaved);
    EXPECT_EQ(m_example.Bytes("Muster.01S"), strSent);
    // Read-only originals are read only, and changed originals do not
    // block new files: Save As writes the new set.
    EXPECT_TRUE(bSaved);
    if (!bWentOn) {
        EXPECT_TRUE(m_pFrame->Document().IsModified());
        EXPECT_EQ(Price(), 12.5);
    }
}

INSTANTIATE_TEST_SUITE_P(Window, FailedSaveTest,
                         testing::Values(CFailedSaveCase{EGoOn::Close, ESaveFault::ReadOnly},
                                         CFailedSaveCase{EGoOn::Open, ESaveFault::ReadOnly},
                                         CFailedSaveCase{EGoOn::Recent, ESaveFault::ReadOnly},
                                         CFailedSaveCase{EGoOn::Close, ESaveFault::Changed},
                                         CFailedSaveCase{EGoOn::Open, ESaveFault::Changed}));

// Another program rewrote a file of the tender while it was open (a title
// changed, a line put in that moves every price): the save at close is
// refused, but the Save As it offers writes the tender as it was read with
// the prices typed, says that the original changed, and the window closes.
TEST_F(MainWindowTest, AChangedOriginalClosesAfterSaveAs) {
    namespace fs = std::filesystem;
    TypePrice("211 151.100", "12.5");
    const std::string strSent = m_example.Bytes("Muster.01S");
    std::string strChanged = strSent;
    strChanged.insert(strChanged.find('\n') + 1, "\r\n");
    std::ofstream(m_example.Path("Muster.01S").toStdString(), std::ios::binary) << strChanged;

    fs::create_directory(m_example.Path("offer").toStdString());
    const std::string strNew = m_example.Path("offer/Angebot.01S").toStdString();
    m_ui.m_listYesNoCancel = {CUserInteraction::EAnswer::Yes, CUserInteraction::EAnswer::Yes};
    m_ui.m_listAnswers = {strNew};
    QCloseEvent event;
    QApplication::sendEvent(m_pFrame, &event);
    EXPECT_TRUE(event.isAccepted());
    ASSERT_EQ(m_ui.m_listQuestions.size(), 2u);
    ASSERT_EQ(m_ui.m_listRequests.size(), 1u);
    EXPECT_TRUE(m_ui.m_listRequests[0].bForSaving);
    ASSERT_FALSE(m_ui.m_listMessages.empty());
    EXPECT_EQ(m_ui.m_listMessages.back().strText,
              CResourceTable::Text(kIdSaveDone) + "\n" +
                  FormatResource(CResourceTable::Text(kIdOriginalsChanged),
                                 {m_example.Native("Muster.01S")}));
    EXPECT_FALSE(m_pFrame->Document().IsModified());

    // The new file is the tender as it was read, with the price in its field.
    // Only the file kind and the price fields of file 1's lines may differ.
    const std::string strSaved = test::ReadBytes(strNew);
    std::string strMasked = strSaved;
    std::string strSentMasked = strSent;
    strMasked[43] = strSentMasked[43] = '#';
    const CSiaStore& store = m_pFrame->View().Store();
    for (const auto& [strKey, pPosition] : store.m_mapPositions)
        for (const auto& pLine : pPosition->m_listQuantities)
            if (pLine->m_nFileNo == 1) {
                const auto nOffset = static_cast<size_t>(pLine->m_nPriceOffset);
                strMasked.replace(nOffset, 13, 13, '#');
                strSentMasked.replace(nOffset, 13, 13, '#');
            }
    EXPECT_EQ(strMasked, strSentMasked);
    EXPECT_EQ(strSaved[43], 'C');
    const auto nPrice =
        static_cast<size_t>(store.FindPosition("211 151.100")->m_listQuantities[0]->m_nPriceOffset);
    EXPECT_EQ(strSaved.substr(nPrice, 13), "+000000001250");
    EXPECT_EQ(m_example.Bytes("Muster.01S"), strChanged);
}

// A tender whose files cannot be written says so in the caption from the
// start; Save As to writable files takes the mark away.
TEST_F(MainWindowTest, AReadOnlyTenderSaysSoInTheCaption) {
    namespace fs = std::filesystem;
    EXPECT_EQ(m_pFrame->windowTitle(), "ZFH Im Grütacker, 8610 Uster - Tessaro");
    fs::permissions(m_example.Path("Muster.02S").toStdString(),
                    fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
    ASSERT_TRUE(m_pFrame->View().ReadFile(m_example.Path("Muster.01S")));
    EXPECT_TRUE(m_pFrame->View().IsReadOnly());
    EXPECT_EQ(m_pFrame->windowTitle(), "ZFH Im Grütacker, 8610 Uster [schreibgeschützt] - Tessaro");
    TypePrice("211 151.100", "12.5");
    EXPECT_EQ(m_pFrame->windowTitle(),
              "ZFH Im Grütacker, 8610 Uster* [schreibgeschützt] - Tessaro");

    fs::create_directory(m_example.Path("offer").toStdString());
    m_ui.m_listAnswers.push_back(m_example.Path("offer/Angebot.01S").toStdString());
    m_pFrame->RunCommand(cmd::kFileSaveAs);
    EXPECT_FALSE(m_pFrame->View().IsReadOnly());
    EXPECT_EQ(m_pFrame->windowTitle(), "ZFH Im Grütacker, 8610 Uster - Tessaro");
}

// Save As asks once before it replaces files, naming each of them, also
// when the file the dialog names (NEW.01S) is not among them; No goes back
// to the dialog. A new name asks nothing.
TEST_F(MainWindowTest, SaveAsNamesEveryFileItWouldReplace) {
    namespace fs = std::filesystem;
    const std::string strFolder = m_example.Path("offer").toStdString();
    fs::create_directory(strFolder);
    const std::string strOld = "A old file of another offer\r\n";
    for (const char* pszName : {"X.02S", "X.01E"})
        std::ofstream(strFolder + "/" + pszName, std::ios::binary) << strOld;
    TypePrice("211 151.100", "12.5");

    m_ui.m_listAnswers = {strFolder + "/X.01S"};
    m_ui.m_listYesNoCancel = {CUserInteraction::EAnswer::No};
    m_pFrame->RunCommand(cmd::kFileSaveAs);
    ASSERT_EQ(m_ui.m_listQuestions.size(), 1u);
    EXPECT_EQ(m_ui.m_listQuestions[0],
              "In " + strFolder +
                  " gibt es diese Dateien schon; sie werden ersetzt:\nX.02S\n"
                  "X.01E\nErsetzen?");
    // Back in the dialog, which the user cancels: nothing written.
    ASSERT_EQ(m_ui.m_listRequests.size(), 2u);
    EXPECT_FALSE(m_ui.m_listRequests[0].bConfirmReplace);
    EXPECT_EQ(m_ui.m_listRequests[1].strInitialFolder, strFolder + "/X.01S");
    EXPECT_FALSE(fs::exists(strFolder + "/X.01S"));
    EXPECT_EQ(test::ReadBytes(strFolder + "/X.02S"), strOld);
    EXPECT_EQ(test::ReadBytes(strFolder + "/X.01E"), strOld);
    EXPECT_TRUE(m_pFrame->Document().IsModified());

    // Yes replaces them.
    m_ui.m_listQuestions.clear();
    m_ui.m_listAnswers = {strFolder + "/X"};
    m_ui.m_listYesNoCancel = {CUserInteraction::EAnswer::Yes};
    m_pFrame->RunCommand(cmd::kFileSaveAs);
    EXPECT_EQ(m_ui.m_listQuestions.size(), 1u);
    EXPECT_FALSE(m_pFrame->Document().IsModified());
    // The second file of the example, as the save writes it (file kind "C").
    EXPECT_EQ(test::ReadBytes(strFolder + "/X.02S").substr(0, 92),
              m_example.Bytes("Muster.02S").substr(0, 43) + "C" +
                  m_example.Bytes("Muster.02S").substr(44, 48));
    EXPECT_EQ(test::ReadBytes(strFolder + "/X.01E"), m_example.Bytes("Muster.01E"));
    EXPECT_NE(test::ReadBytes(strFolder + "/X.01S").find("+000000001250"), std::string::npos);

    // A name nothing lies under: no question.
    m_ui.m_listQuestions.clear();
    TypePrice("211 151.100", "7");
    m_ui.m_listAnswers = {strFolder + "/Y.01S"};
    m_pFrame->RunCommand(cmd::kFileSaveAs);
    EXPECT_TRUE(m_ui.m_listQuestions.empty());
    EXPECT_NE(test::ReadBytes(strFolder + "/Y.01S").find("+000000000700"), std::string::npos);
}

// File > Save As writes the priced set under a new name and goes on with
// it; the planner's files stay as they came.
TEST_F(MainWindowTest, SaveAsGoesOnWithTheNewSet) {
    CTessaroDoc& doc = m_pFrame->Document();
    QAction* pSaveAs = m_pFrame->Action(cmd::kFileSaveAs);
    ASSERT_NE(pSaveAs, nullptr);
    EXPECT_TRUE(pSaveAs->isEnabled());
    EXPECT_TRUE(pSaveAs->shortcuts().contains(QKeySequence("Ctrl+Shift+S")));
    const std::string strSent = m_example.Bytes("Muster.01S");
    TypePrice("211 151.100", "12.5");
    std::filesystem::create_directory(m_example.Path("offer").toStdString());
    const QString strNew = m_example.Path("offer/Angebot.01S");
    m_ui.m_listAnswers.push_back(strNew.toStdString());
    pSaveAs->trigger();

    ASSERT_EQ(m_ui.m_listRequests.size(), 1u);
    EXPECT_TRUE(m_ui.m_listRequests[0].bForSaving);
    EXPECT_EQ(m_ui.m_listRequests[0].strInitialFolder, m_example.Native("Muster.01S"));
    EXPECT_EQ(m_ui.m_listMessages.back().strText, CResourceTable::Text(1033));
    EXPECT_FALSE(doc.IsModified());
    EXPECT_EQ(m_pFrame->windowTitle(), "ZFH Im Grütacker, 8610 Uster - Tessaro");
    EXPECT_EQ(m_pFrame->RecentFiles().front(), strNew);
    EXPECT_EQ(m_example.Bytes("Muster.01S"), strSent);
    EXPECT_NE(m_example.Bytes("offer/Angebot.01S").find("+000000001250"), std::string::npos);
    EXPECT_TRUE(std::filesystem::exists(m_example.Path("offer/Angebot.01E").toStdString()));

    // Saving again writes the new set.
    TypePrice("211 151.100", "7");
    m_pFrame->RunCommand(cmd::kFileSave);
    EXPECT_EQ(m_example.Bytes("Muster.01S"), strSent);
    EXPECT_NE(m_example.Bytes("offer/Angebot.01S").find("+000000000700"), std::string::npos);

    // Cancelled in the dialog: nothing happens.
    TypePrice("211 151.100", "8");
    pSaveAs->trigger();
    EXPECT_TRUE(doc.IsModified());
    EXPECT_NE(m_example.Bytes("offer/Angebot.01S").find("+000000000700"), std::string::npos);
}

TEST(SaveAsName, TheSetIsNamedWithoutItsExtension) {
    const struct {
        const char* pszChosen;
        const char* pszBase;
    } arrCases[] = {
        {"/a/Neu.01S", "/a/Neu"},       {"/a/Neu.02s", "/a/Neu"},
        {"/a/Neu.010S", "/a/Neu"},      {"/a/Neu.01E", "/a/Neu"},
        {"/a/Neu", "/a/Neu"},           {"/a/Offerte.v2", "/a/Offerte.v2"},
        {"/a.b/Neu", "/a.b/Neu"},       {"/a/Neu.0S", "/a/Neu.0S"},
        {"/a/Neu.01X", "/a/Neu.01X"},   {"/a/Neu.VSIA", "/a/Neu.VSIA"},
        {"/a/Neu.0A1S", "/a/Neu.0A1S"},
    };
    for (const auto& c : arrCases)
        EXPECT_EQ(CSIA451_View::NewSetBase(c.pszChosen), c.pszBase) << c.pszChosen;
}

// The recent-file list names a file once however it was opened, and drops
// an entry that no longer opens.
TEST_F(MainWindowTest, RecentFilesOnceEachAndWithoutFilesThatAreGone) {
    const std::string strFolder = m_example.Path("").toStdString();
#ifdef _WIN32
    // Wine has no symbolic links: the other name goes up and down again.
    const std::string strOtherName =
        strFolder + "/../" + std::filesystem::path(strFolder).parent_path().filename().string();
#else
    const std::string strOtherName = strFolder + "/../tender-link";
    std::filesystem::create_directory_symlink(strFolder, strOtherName);
#endif
    for (const char* pszName : {"Muster.01S", "Muster.02S"})
        std::filesystem::copy_file(strFolder + "/" + pszName,
                                   strFolder + "/Zweit" + std::string(pszName).substr(6));
    CSIA451_View& view = m_pFrame->View();
    ASSERT_TRUE(view.ReadFile(m_example.Path("./Muster.01S")));
    ASSERT_TRUE(view.ReadFile(QString::fromStdString(strOtherName + "/Muster.01S")));
    ASSERT_TRUE(view.ReadFile(m_example.Path("Zweit.01S")));
    const QString strMuster = QFileInfo(m_example.Path("Muster.01S")).canonicalFilePath();
    const QString strZweit = QFileInfo(m_example.Path("Zweit.01S")).canonicalFilePath();
    EXPECT_EQ(m_pFrame->RecentFiles(), (QStringList{strZweit, strMuster}));
#ifndef _WIN32
    std::filesystem::remove(strOtherName);
#endif

    // The menu shows the same; Zweit is gone when the user picks it.
    QMenu* pFileMenu = m_pFrame->menuBar()->actions().front()->menu();
    auto recentAction = [pFileMenu](const QString& strText) -> QAction* {
        for (QAction* pAction : pFileMenu->actions())
            if (pAction->text() == strText)
                return pAction;
        return nullptr;
    };
    ASSERT_NE(recentAction("&1 Zweit.01S"), nullptr);
    ASSERT_NE(recentAction("&2 Muster.01S"), nullptr);
    std::filesystem::remove(strFolder + "/Zweit.01S");
    m_ui.m_listMessages.clear();
    recentAction("&1 Zweit.01S")->trigger();
    ASSERT_FALSE(m_ui.m_listMessages.empty());
    EXPECT_NE(m_ui.m_listMessages.back().strText.find("Zweit.01S"), std::string::npos);
    EXPECT_EQ(m_pFrame->RecentFiles(), QStringList{strMuster});
    EXPECT_EQ(recentAction("&1 Zweit.01S"), nullptr);
    EXPECT_NE(recentAction("&1 Muster.01S"), nullptr);
}

// The program's own icon, as the window, the application and the About box
// show it: the About box is opened by its command and closed with Escape.
TEST_F(MainWindowTest, WindowAndAboutBoxShowTheProgramsIcon) {
    const QImage imgIcon = CAppIcons::Application().pixmap(64).toImage();
    ASSERT_FALSE(imgIcon.isNull()) << "the SVG icon did not render";
    EXPECT_EQ(m_pFrame->windowIcon().pixmap(64).toImage(), imgIcon);
    EXPECT_EQ(QApplication::windowIcon().pixmap(64).toImage(), imgIcon);

    QImage imgAbout;
    QString strAbout;
    // Runs once the About box's own event loop runs; a local timer, so that
    // it cannot fire in a later test when no box opened.
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        QWidget* pModal = QApplication::activeModalWidget();
        ASSERT_NE(pModal, nullptr);
        if (auto* pBox = qobject_cast<QMessageBox*>(pModal)) {
            imgAbout = pBox->iconPixmap().toImage();
            strAbout = pBox->text();
        }
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(pModal, &escape);
        pModal->close(); // whatever it was, the test goes on
    });
    timer.start(0);
    m_pFrame->RunCommand(cmd::kAppAbout);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_EQ(imgAbout, imgIcon);
    EXPECT_TRUE(strAbout.startsWith("Tessaro Version 1.0\n")) << strAbout.toStdString();
}

// The toolbar shows a row of icons, each with its command's tooltip.
TEST_F(MainWindowTest, ToolBarShowsIconsWithTooltips) {
    auto* pBar = m_pFrame->findChild<QToolBar*>();
    ASSERT_NE(pBar, nullptr);
    EXPECT_EQ(pBar->iconSize(), QSize(16, 15));
    const struct {
        int nCommand;
        const char* pszToolTip;
    } arrButtons[] = {{cmd::kFileOpen, "Öffnet eine SIA-451-Datei"},
                      {cmd::kFileSave, "Speichert eine SIA-451-Datei"},
                      {cmd::kEditCut, "Ausschneiden"},
                      {cmd::kEditCopy, "Kopieren"},
                      {cmd::kEditPaste, "Einfügen"},
                      {cmd::kFilePrint, "Drucken"},
                      {cmd::kAppAbout, "Info"}};
    QList<QAction*> listActions;
    for (QAction* pAction : pBar->actions())
        if (!pAction->isSeparator())
            listActions << pAction;
    ASSERT_EQ(listActions.size(), static_cast<qsizetype>(std::size(arrButtons)));
    QList<QImage> listImages;
    for (std::size_t i = 0; i < std::size(arrButtons); ++i) {
        const auto& button = arrButtons[i];
        SCOPED_TRACE(button.pszToolTip);
        EXPECT_EQ(listActions[i], m_pFrame->Action(button.nCommand));
        auto* pButton = qobject_cast<QToolButton*>(pBar->widgetForAction(listActions[i]));
        ASSERT_NE(pButton, nullptr);
        EXPECT_EQ(pButton->toolButtonStyle(), Qt::ToolButtonIconOnly);
        EXPECT_EQ(pButton->toolTip(), QString(button.pszToolTip));
        const QImage image = pButton->icon().pixmap(pBar->iconSize()).toImage();
        EXPECT_FALSE(image.isNull());
        // No two buttons look the same.
        EXPECT_FALSE(listImages.contains(image));
        listImages << image;
    }
}

// On a screen smaller than the window would like, the window and the print
// preview open no larger than the screen's free area, yet use most of it.
TEST_F(MainWindowTest, WindowAndPreviewFitTheScreen) {
    const QSize sizeAvailable = m_pFrame->screen()->availableGeometry().size();
    const auto ExpectFits = [&](const QWidget& window) {
        const QSize size = window.frameGeometry().size();
        EXPECT_LE(size.width(), sizeAvailable.width());
        EXPECT_LE(size.height(), sizeAvailable.height());
        EXPECT_GE(size.height(), sizeAvailable.height() * 3 / 4);
    };
    ASSERT_TRUE(m_pFrame->isVisible());
    ExpectFits(*m_pFrame);
    EXPECT_GE(m_pFrame->frameGeometry().width(), sizeAvailable.width() * 3 / 4);

    bool bRan = false;
    m_pFrame->View().m_fnRunPreview = [&](CPrintPreviewDlg& preview) {
        bRan = true;
        preview.show();
        ExpectFits(preview);
        preview.close();
    };
    m_pFrame->RunCommand(cmd::kFilePrintPreview);
    EXPECT_TRUE(bRan);
}

TEST(MainWindowLanguages, OpenIsCtrlOExceptInItalian) {
    const struct {
        ELanguage eLanguage;
        const char* pszOpen;
        const char* pszFileMenu;
    } arrCases[] = {{ELanguage::German, "Ctrl+O", "&Datei"},
                    {ELanguage::French, "Ctrl+O", "&Fichier"},
                    {ELanguage::Italian, "Ctrl+A", "&File"}};
    for (const auto& c : arrCases) {
        CResourceTable::SetLanguage(c.eLanguage);
        CScriptedInteraction ui;
        CTessaroApp app(&ui);
        ASSERT_EQ(app.InitInstance({}), 0);
        QAction* pOpen = app.MainFrame()->Action(cmd::kFileOpen);
        ASSERT_NE(pOpen, nullptr);
        EXPECT_TRUE(pOpen->shortcuts().contains(QKeySequence(c.pszOpen))) << c.pszOpen;
        EXPECT_EQ(app.MainFrame()->menuBar()->actions().front()->text(), c.pszFileMenu);
    }
    CResourceTable::SetLanguage(ELanguage::German);
}

// Opened with a file that is no tender, as from a file manager: the window
// stays, with the message, instead of the program ending without a word.
TEST(StartUp, AFileThatCannotBeReadLeavesTheWindowWithTheMessage) {
    // Outside the temporary folder, which the program refuses for files
    // named on its command line (and which holds this test's home).
    const std::filesystem::path folder =
        std::filesystem::current_path() / ("startup-test-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    struct CRemove {
        std::filesystem::path path;
        ~CRemove() { std::filesystem::remove_all(path); }
    } remove{folder};
    const QString strFile = QString::fromStdString((folder / "notsia.01S").string());
    std::ofstream(strFile.toStdString()) << "nothing of a tender\r\n";
    CScriptedInteraction ui;
    CTessaroApp app(&ui);
    EXPECT_EQ(app.InitInstance({strFile}, false, true), 0);
    ASSERT_NE(app.MainFrame(), nullptr);
    ASSERT_EQ(ui.m_listMessages.size(), 1u);
    EXPECT_NE(ui.m_listMessages[0].strText.find("notsia.01S"), std::string::npos);
    EXPECT_EQ(app.MainFrame()->windowTitle(), "Tessaro");

    // The batch forms still end with the status of a file that was not read.
    CScriptedInteraction batchUi;
    CTessaroApp batch(&batchUi);
    EXPECT_EQ(batch.InitInstance({strFile}, false), 2);
}

// Without a tender, Save is not offered and saves nothing.
TEST(StartUp, NothingLoadedNothingToSave) {
    CScriptedInteraction ui;
    CTessaroApp app(&ui);
    ASSERT_EQ(app.InitInstance({}, false), 0);
    for (int nCommand : {cmd::kFileSave, cmd::kFileSaveAs}) {
        QAction* pSave = app.MainFrame()->Action(nCommand);
        ASSERT_NE(pSave, nullptr);
        EXPECT_FALSE(pSave->isEnabled());
        app.MainFrame()->RunCommand(nCommand);
    }
    EXPECT_TRUE(ui.m_listMessages.empty());
    EXPECT_TRUE(ui.m_listRequests.empty());
}

// Qt's own dialogs speak the program's language.
TEST(StartUp, QtDialogsSpeakTheProgramsLanguage) {
    const struct {
        ELanguage eLanguage;
        const char* pszCancel;
    } arrCases[] = {{ELanguage::German, "Abbrechen"},
                    {ELanguage::French, "Annuler"},
                    {ELanguage::Italian, "Annulla"}};
    for (const auto& c : arrCases) {
        CResourceTable::SetLanguage(c.eLanguage);
        CTessaroApp::InstallQtTranslations();
        EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), c.pszCancel);
    }
    CResourceTable::SetLanguage(ELanguage::German);
    CTessaroApp::InstallQtTranslations();
}

TEST(StartUp, RefusesAFileInTheTemporaryFolder) {
    const struct {
        const char* pszLine;
        const char* pszTemp;
        bool bRefused;
    } arrCases[] = {{"/tmp/x.01S", "/tmp", true},          {"\"/TMP/x.01S\"", "/tmp", true},
                    {"/tmp/sub/dir/x.01S", "/tmp/", true}, {"/tmpfiles/x.01S", "/tmp", false},
                    {"/home/u/x.01S", "/tmp", false},      {"/tm", "/tmp", false}};
    for (const auto& c : arrCases)
        EXPECT_EQ(CTessaroApp::IsInTempFolder(c.pszLine, c.pszTemp), c.bRefused) << c.pszLine;

    CScriptedInteraction ui;
    CTessaroApp app(&ui);
    const QString strFile = QDir::tempPath() + "/Muster.01S";
    EXPECT_NE(app.InitInstance({strFile}), 0);
    ASSERT_EQ(ui.m_listMessages.size(), 1u);
    EXPECT_EQ(ui.m_listMessages[0].strText, CResourceTable::Text(1064));
    EXPECT_TRUE(ui.m_listMessages[0].bBeep);
    EXPECT_EQ(app.MainFrame(), nullptr);
}

// The same file named relative to its own folder, or through a link from
// outside, lies in the temporary folder all the same.
TEST(StartUp, RefusesATemporaryFileHoweverItIsNamed) {
#ifdef _WIN32
    GTEST_SKIP() << "names the file through a symbolic link, which wine does not have";
#endif
    const QString strSub = QDir::tempPath() + "/sub-" + QString::number(::getpid());
    QDir().mkpath(strSub);
    std::ofstream((strSub + "/x.01S").toStdString()) << "A\r\n";
    const std::filesystem::path link =
        std::filesystem::current_path() / ("link-" + std::to_string(::getpid()) + ".01S");
    std::filesystem::create_symlink((strSub + "/x.01S").toStdString(), link);
    // Everything is put back whatever the test finds.
    struct CRestore {
        QString strCwd, strSub;
        std::filesystem::path link;
        ~CRestore() {
            QDir::setCurrent(strCwd);
            std::filesystem::remove(link);
            QDir(strSub).removeRecursively();
        }
    } restore{QDir::currentPath(), strSub, link};
    QDir::setCurrent(strSub);
    for (const QString& strName : {QString("x.01S"), QString::fromStdString(link.string())}) {
        SCOPED_TRACE(strName.toStdString());
        CScriptedInteraction ui;
        CTessaroApp app(&ui);
        EXPECT_EQ(app.InitInstance({strName}, false), 1);
        ASSERT_EQ(ui.m_listMessages.size(), 1u);
        EXPECT_EQ(ui.m_listMessages[0].strText, CResourceTable::Text(1064));
    }
}

// The scripted user, who can make a call to the wait cursor throw, after
// m_nSkip calls that do not: a command then fails deep inside, as when
// memory runs out in the middle of an import.
class CThrowingInteraction : public CScriptedInteraction {
public:
    void BeginWaitCursor() override {
        CScriptedInteraction::BeginWaitCursor();
        if (m_fnThrow && m_nSkip-- == 0)
            std::exchange(m_fnThrow, nullptr)();
    }
    std::function<void()> m_fnThrow;
    int m_nSkip = 0;
};

class CommandBoundaryTest : public testing::Test {
protected:
    void SetUp() override {
        CResourceTable::SetLanguage(ELanguage::German);
        ASSERT_EQ(m_app.InitInstance({}), 0);
        m_pFrame = m_app.MainFrame();
        ASSERT_TRUE(m_pFrame->View().ReadFile(m_example.Path("Muster.01S")));
    }
    // Types the price into the first quantity line of the position and
    // presses Enter.
    void TypePrice(const std::string& strKey, const QString& strPrice) {
        CSIA451_Grid& grid = m_pFrame->View().Grid();
        grid.MoveTo(grid.m_nColPrice, m_pFrame->View().Grid().FirstQuantityRowOf(
                                          *m_pFrame->View().Store().FindPosition(strKey)));
        for (QChar ch : strPrice + QChar('\r')) {
            QWidget* pTarget =
                grid.EditorWidget() ? grid.EditorWidget() : static_cast<QWidget*>(&grid);
            QKeyEvent press(QEvent::KeyPress, ch == '\r' ? Qt::Key_Return : 0, Qt::NoModifier,
                            ch == '\r' ? QString() : QString(ch));
            QApplication::sendEvent(pTarget, &press);
        }
    }
    double PriceOf(const std::string& strKey) {
        return static_cast<double>(m_pFrame->View()
                                       .Store()
                                       .FindPosition(strKey)
                                       ->m_listQuantities[0]
                                       ->m_nPriceCents) /
               100.0;
    }

    CExampleCopy m_example;
    CThrowingInteraction m_ui;
    CTessaroApp m_app{&m_ui};
    CMainFrame* m_pFrame = nullptr;
};

// A command that throws, in the core or in the window, is ended at the
// command boundary: the user is told which command failed and why, and the
// tender with its unsaved price is still there, still to be saved.
TEST_F(CommandBoundaryTest, ACommandThatThrowsKeepsTheTenderAndItsPrices) {
    const std::string strTsv = m_example.Path("prices.tsv").toStdString();
    std::ofstream(strTsv) << "211 151.200\t30\n";
    const struct {
        const char* pszName;
        int nCommand;
        std::string strAnswer;
        int nSkip; // the wait cursors before the one that throws
        std::function<void()> fnThrow;
        std::string strCommand, strReason;
    } arrCases[] = {
        // The view's wait cursor, then the one of the core's planning.
        {"out of memory while the import plans", cmd::kFileImportPrices, strTsv, 1,
         [] { throw std::bad_alloc(); }, "Preise importieren...", CResourceTable::Text(1182)},
        {"a fault in the export", cmd::kFileExport, m_example.Path("bill.xlsx").toStdString(), 0,
         [] { throw std::runtime_error("Festplatte brennt"); }, "Exportieren...",
         "Festplatte brennt"},
    };
    CSIA451_View& view = m_pFrame->View();
    const std::string strBefore = m_example.Bytes("Muster.01S");
    for (const auto& c : arrCases) {
        SCOPED_TRACE(c.pszName);
        TypePrice("211 151.100", "12.5");
        ASSERT_TRUE(m_pFrame->Document().IsModified());
        const double dOther = PriceOf("211 151.200");
        const int nRows = view.Grid().RowCount();
        const int nSteps = m_pFrame->Document().UndoStack().count();

        m_ui.m_listMessages.clear();
        m_ui.m_listAnswers.push_back(c.strAnswer);
        m_ui.m_fnThrow = c.fnThrow;
        m_ui.m_nSkip = c.nSkip;
        m_pFrame->RunCommand(c.nCommand);
        EXPECT_FALSE(m_ui.m_fnThrow) << "the command never reached the wait cursor";

        ASSERT_EQ(m_ui.m_listMessages.size(), 1u);
        EXPECT_EQ(m_ui.m_listMessages[0].strText,
                  FormatResource(CResourceTable::Text(1181), {c.strCommand, c.strReason}));
        EXPECT_TRUE(m_ui.m_listMessages[0].bBeep);
        EXPECT_TRUE(m_pFrame->Document().IsModified());
        EXPECT_EQ(PriceOf("211 151.100"), 12.5);
        EXPECT_EQ(PriceOf("211 151.200"), dOther);
        EXPECT_EQ(view.Grid().RowCount(), nRows);
        EXPECT_EQ(m_pFrame->Document().UndoStack().count(), nSteps);
        EXPECT_FALSE(view.IsBusy());
        EXPECT_TRUE(m_example.Bytes("Muster.01S") == strBefore);
        EXPECT_FALSE(std::filesystem::exists(m_example.Path("bill.xlsx").toStdString()));
    }

    // The window goes on: the price it kept is saved.
    m_pFrame->RunCommand(cmd::kFileSave);
    EXPECT_FALSE(m_pFrame->Document().IsModified());
    EXPECT_NE(m_example.Bytes("Muster.01S").find("+000000001250"), std::string::npos);
}

// An entry of the recent-file list goes through the same boundary as the
// menu's commands: a fault that the reading does not handle itself is
// named, and the tender on screen stays.
TEST_F(CommandBoundaryTest, ARecentFileThatThrowsKeepsTheTender) {
    QAction* pRecent = nullptr;
    for (QAction* pAction : m_pFrame->findChildren<QAction*>())
        if (pAction->text().startsWith("&1 "))
            pRecent = pAction;
    ASSERT_NE(pRecent, nullptr);
    const std::string strName = pRecent->text().remove('&').toStdString();
    CSIA451_View& view = m_pFrame->View();
    const int nRows = view.Grid().RowCount();
    const double dPrice = PriceOf("211 151.200");

    m_ui.m_listMessages.clear();
    m_ui.m_fnThrow = [] { throw std::runtime_error("Festplatte brennt"); };
    m_ui.m_nSkip = 0;
    pRecent->trigger();
    EXPECT_FALSE(m_ui.m_fnThrow) << "the reading never reached the wait cursor";

    ASSERT_EQ(m_ui.m_listMessages.size(), 1u);
    EXPECT_EQ(m_ui.m_listMessages[0].strText,
              FormatResource(CResourceTable::Text(1181), {strName, "Festplatte brennt"}));
    EXPECT_EQ(view.Grid().RowCount(), nRows);
    EXPECT_EQ(PriceOf("211 151.200"), dPrice);
    EXPECT_FALSE(view.IsBusy());
}

// A tender whose hierarchy file cannot be copied for want of a private
// folder (someone else's link at its name) is not opened without it: the
// user is told, and the tender on screen stays with its unsaved price.
TEST_F(CommandBoundaryTest, AnOpenWithoutAPrivateFolderKeepsTheTenderOnScreen) {
#ifdef _WIN32
    GTEST_SKIP() << "plants a symbolic link at the private folder's name, which wine does not have";
#endif
    CSIA451_View& view = m_pFrame->View();
    TypePrice("211 151.100", "7");
    ASSERT_EQ(PriceOf("211 151.100"), 7.0);
    const std::string strFolder = m_example.Path("").toStdString();
    std::filesystem::create_directory(strFolder + "/other");
    for (const char* pszName : {"Muster.01S", "Muster.02S", "Muster.01E"})
        std::filesystem::copy_file(strFolder + "/" + pszName, strFolder + "/other/" + pszName);
    const std::string strTemp = strFolder + "/tmp";
    std::filesystem::create_directory(strTemp);
    std::filesystem::create_directory(strFolder + "/elsewhere");
    const std::string strPrivate = strTemp + "/tessaro-" + std::to_string(::geteuid());
    std::filesystem::create_directory_symlink(strFolder + "/elsewhere", strPrivate);
    test::CScopedEnvironment env;
    env.Set("TMPDIR", strTemp);
    const std::string strTitle = m_pFrame->windowTitle().toStdString();
    const int nRows = view.Grid().RowCount();

    m_ui.m_listMessages.clear();
    EXPECT_FALSE(view.ReadFile(QString::fromStdString(strFolder + "/other/Muster.01S")));
    ASSERT_FALSE(m_ui.m_listMessages.empty());
    EXPECT_EQ(m_ui.m_listMessages.back().strText,
              FormatResource(CResourceTable::Text(1039), {strPrivate}));
    EXPECT_EQ(m_pFrame->windowTitle().toStdString(), strTitle);
    EXPECT_EQ(view.Grid().RowCount(), nRows);
    EXPECT_EQ(view.Store().m_strFilePath, m_example.Path("Muster.01S").toStdString());
    EXPECT_TRUE(view.Store().m_bHierarchyLoaded);
    EXPECT_TRUE(m_pFrame->Document().IsModified());
    EXPECT_EQ(PriceOf("211 151.100"), 7.0);
    EXPECT_TRUE(std::filesystem::is_empty(strFolder + "/elsewhere"));
}

// A tender at the widest quantity and price fields: the status bar and the
// totals show the true sum beyond the ten trillion francs it was once capped
// at, and say so where 64-bit cents do not hold it.
TEST_F(CommandBoundaryTest, StatusBarAndTotalsShowTheTrueSumOrSayItOverflows) {
    using test::QuantityRecord;
    const std::string strFolder = m_example.Path("").toStdString();
    // 99'999'999'999.999 × 999.99 twice, then the same quantity at
    // 9'999'999'999.99, beyond what 64-bit cents hold.
    const std::vector<std::string> listBig{
        test::HeaderRecord(), test::PositionRecord("211 111.100", "Gross"),
        QuantityRecord("211 111.100", 'A', 99999999999999, 99999),
        test::PositionRecord("211 112.100", "Gross"),
        QuantityRecord("211 112.100", 'A', 99999999999999, 99999)};
    std::vector<std::string> listHuge = listBig;
    listHuge.push_back(test::PositionRecord("212 111.100", "Zu gross"));
    listHuge.push_back(QuantityRecord("212 111.100", 'A', 99999999999999, 999999999999));
    listHuge.push_back(test::EndRecord(-1));
    std::vector<std::string> listBigEnded = listBig;
    listBigEnded.push_back(test::EndRecord(-1));
    std::ofstream(strFolder + "/big.01S", std::ios::binary) << test::Lines(listBigEnded);
    std::ofstream(strFolder + "/huge.01S", std::ios::binary) << test::Lines(listHuge);
    const std::string strOverflow = CResourceTable::Text(1180);
    const struct {
        const char* pszName;
        std::string strTotal;
    } arrCases[] = {{"big.01S", "199'997'999'999'998.00"}, {"huge.01S", strOverflow}};
    for (const auto& c : arrCases) {
        SCOPED_TRACE(c.pszName);
        ASSERT_TRUE(m_pFrame->View().ReadFile(QString::fromStdString(strFolder + "/" + c.pszName)));
        const std::string strStatus = m_pFrame->PricingLabel()->text().toStdString();
        EXPECT_NE(strStatus.find(c.strTotal), std::string::npos) << strStatus;
        EXPECT_EQ(strStatus.find("9'999'999'999'999.99"), std::string::npos) << strStatus;
        CGridFont font;
        font.strFace = "Arial";
        font.nHeight = 15;
        font.nWeight = 400;
        CTotalsDlg dialog(m_pFrame->View().Store(), font, m_ui);
        const int nLast = dialog.Grid().RowCount() - 1;
        EXPECT_EQ(dialog.Grid().GetText(2, nLast).toStdString(), c.strTotal);
        EXPECT_EQ(dialog.Grid().GetText(2, 0).toStdString(), "199'997'999'999'998.00");
    }
}

} // namespace
} // namespace tessaro
