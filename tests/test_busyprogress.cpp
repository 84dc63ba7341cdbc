// Long work in the main window: reading a tender, saving it and filling the
// rows again for a view option show the wait cursor and a modal progress
// window that says what is being done, and nothing the user does meanwhile
// starts another command or closes the window.
//
// The progress window shows after a moment; these tests set the moment to
// zero, so that it shows at the first report whatever the machine's speed.
// A zero-interval timer looks at the screen each time the work lets Qt
// process events, as a user would.

#include "app/ctessaroapp.h"
#include "ctendergenerator.h"
#include "ctestsupport.h"
#include "res/cresourceids.h"
#include "res/cresourcetable.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

namespace tessaro {
namespace {

using test::CScriptedInteraction;
using test::CTempDir;

QString Text(int nId) {
    return QString::fromStdString(CResourceTable::Text(nId));
}

// What the timer saw while the progress window was up.
struct CSeen {
    QStringList listLabels; // each label once, in the order seen
    int nLooks = 0;         // looks with the progress window up
    int nLowest = 1000;     // of the bar's values
    int nHighest = -1;
    bool bAlwaysWaitCursor = true;
};

class BusyProgressTest : public testing::Test {
protected:
    void SetUp() override {
        CResourceTable::SetLanguage(ELanguage::German);
        ASSERT_EQ(m_app.InitInstance({}), 0);
        m_pFrame = m_app.MainFrame();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_pFrame));
        m_pFrame->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(m_pFrame));
        m_pFrame->View().m_nProgressDelayMs = 0;

        // Two files and a hierarchy file: a tender large enough that each
        // step reports more than once.
        bench::CTenderOptions options;
        options.nPositions = 3000;
        options.nFiles = 2;
        options.bHierarchy = true;
        options.bPrices = true;
        options.nSeed = 451;
        std::string strError;
        ASSERT_TRUE(
            bench::WriteTender(bench::GenerateTender(options), m_dir.Path("Gross"), strError))
            << strError;
        m_strTender = QString::fromStdString(m_dir.Path("Gross.01S"));
    }

    // Runs fnWork (a menu command) and looks at the screen whenever events
    // are processed meanwhile; fnDuring runs at the first look with the
    // progress window up.
    CSeen RunWatched(const std::function<void()>& fnWork,
                     const std::function<void(QWidget& window)>& fnDuring = {}) {
        CSeen seen;
        QTimer timer;
        timer.setInterval(0);
        QObject::connect(&timer, &QTimer::timeout, [&] {
            QWidget* pWindow = QApplication::activeModalWidget();
            auto* pBar = pWindow ? pWindow->findChild<QProgressBar*>() : nullptr;
            auto* pLabel = pWindow ? pWindow->findChild<QLabel*>() : nullptr;
            if (!pBar || !pLabel || !pWindow->isVisible())
                return;
            if (seen.listLabels.isEmpty() || seen.listLabels.back() != pLabel->text())
                seen.listLabels << pLabel->text();
            seen.nLowest = std::min(seen.nLowest, pBar->value());
            seen.nHighest = std::max(seen.nHighest, pBar->value());
            const QCursor* pCursor = QApplication::overrideCursor();
            if (!pCursor || pCursor->shape() != Qt::WaitCursor)
                seen.bAlwaysWaitCursor = false;
            if (seen.nLooks++ == 0 && fnDuring)
                fnDuring(*pWindow);
        });
        timer.start();
        fnWork();
        timer.stop();
        return seen;
    }
    bool Open() {
        m_ui.m_listAnswers.push_back(m_strTender.toStdString());
        const CSeen seen = RunWatched([this] { m_pFrame->Action(cmd::kFileOpen)->trigger(); });
        return m_pFrame->View().Store().m_listPositionKeys.size() >= 3000 && seen.nLooks > 0;
    }

    CTempDir m_dir;
    QString m_strTender;
    CScriptedInteraction m_ui;
    CTessaroApp m_app{&m_ui};
    CMainFrame* m_pFrame = nullptr;
};

TEST_F(BusyProgressTest, OpeningShowsProgressAndHoldsOffTheUser) {
    const std::string strExample = m_dir.Path("Muster.01S");
    test::CopyExample(m_dir.Path(""));
    m_ui.m_listAnswers.push_back(m_strTender.toStdString());
    bool bClosed = true;
    bool bEscapeClosedTheProgress = true;
    size_t nRequestsDuring = 0;
    // The options are the user's settings, kept from test to test.
    const int bHierarchyBefore = m_pFrame->View().Grid().m_bShowHierarchy;
    const CSeen seen =
        RunWatched([this] { m_pFrame->Action(cmd::kFileOpen)->trigger(); },
                   [&](QWidget& window) {
                       nRequestsDuring = m_ui.m_listRequests.size();
                       // Keys a user presses on the main window: another Open.
                       m_ui.m_listAnswers.push_back(strExample);
                       QTest::keyClick(m_pFrame->windowHandle(), Qt::Key_O, Qt::ControlModifier);
                       // The command and the window's close, however they come.
                       m_pFrame->RunCommand(cmd::kFileOpen);
                       m_pFrame->View().OnViewOption(cmd::kViewHierarchy);
                       bClosed = m_pFrame->close();
                       // Escape on the progress window.
                       QTest::keyClick(window.windowHandle(), Qt::Key_Escape);
                       bEscapeClosedTheProgress = !window.isVisible();
                   });

    ASSERT_GT(seen.nLooks, 0) << "no progress window while the tender was read";
    const QStringList listExpected = {Text(kIdProgressReading).arg("Gross.01S"),
                                      Text(kIdProgressRows)};
    EXPECT_EQ(seen.listLabels, listExpected);
    EXPECT_TRUE(seen.bAlwaysWaitCursor);
    EXPECT_LT(seen.nLowest, 500); // reading fills the first half of the bar
    EXPECT_GE(seen.nHighest, 500);
    // Nothing of what came during the load ran.
    EXPECT_EQ(m_ui.m_listRequests.size(), nRequestsDuring);
    EXPECT_EQ(m_ui.m_listRequests.size(), 1u);
    EXPECT_FALSE(bClosed);
    EXPECT_FALSE(bEscapeClosedTheProgress);
    EXPECT_TRUE(m_pFrame->isVisible());
    EXPECT_EQ(m_pFrame->View().Grid().m_bShowHierarchy, bHierarchyBefore);
    EXPECT_EQ(m_pFrame->View().Store().m_strFilePath, m_strTender.toStdString());
    EXPECT_GT(m_pFrame->View().Grid().RowCount(), 3000);
    // The work is over: no window, the normal cursor, and the same key
    // opens the next tender.
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    m_pFrame->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(m_pFrame));
    QTest::keyClick(m_pFrame->windowHandle(), Qt::Key_O, Qt::ControlModifier);
    EXPECT_EQ(m_ui.m_listRequests.size(), 2u);
    EXPECT_EQ(m_pFrame->View().Store().m_strFilePath, strExample);
}

TEST_F(BusyProgressTest, SavingAndViewOptionsShowProgress) {
    ASSERT_TRUE(Open());
    const CSIA451_Grid& grid = m_pFrame->View().Grid();
    const int bQuantityLinesBefore = grid.m_bShowQuantityLines;
    const int bHierarchyBefore = grid.m_bShowHierarchy;
    struct {
        const char* pszName;
        int nCommand;
        int nLabel;
    } arrCases[] = {{"save", cmd::kFileSave, kIdProgressSaving},
                    {"quantity lines", cmd::kViewQuantityLines, kIdProgressRows},
                    {"short text", cmd::kViewShortText, kIdProgressRows},
                    {"hierarchy", cmd::kViewHierarchy, kIdProgressRows}};
    m_pFrame->Document().MarkModified(); // something to save
    for (const auto& c : arrCases) {
        SCOPED_TRACE(c.pszName);
        bool bClosed = true;
        const CSeen seen = RunWatched([&] { m_pFrame->Action(c.nCommand)->trigger(); },
                                      [&](QWidget&) { bClosed = m_pFrame->close(); });
        ASSERT_GT(seen.nLooks, 0);
        EXPECT_EQ(seen.listLabels, QStringList{Text(c.nLabel)});
        EXPECT_TRUE(seen.bAlwaysWaitCursor);
        EXPECT_FALSE(bClosed);
        EXPECT_TRUE(m_pFrame->isVisible());
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    }
    // The commands ran: the save, and the options.
    EXPECT_FALSE(m_pFrame->Document().IsModified());
    ASSERT_FALSE(m_ui.m_listMessages.empty());
    EXPECT_EQ(m_ui.m_listMessages.back().strText, CResourceTable::Text(kIdSaveDone));
    EXPECT_EQ(grid.m_bShowQuantityLines, 1 - bQuantityLinesBefore);
    EXPECT_EQ(grid.m_nTextArt, 2);
    EXPECT_EQ(grid.m_bShowHierarchy, 1 - bHierarchyBefore);
}

TEST_F(BusyProgressTest, AWindowNotOnScreenShowsNoProgress) {
    // As the batch printing reads a tender: the main window never shows.
    m_pFrame->hide();
    const CSeen seen = RunWatched([this] { ASSERT_TRUE(m_pFrame->View().ReadFile(m_strTender)); });
    EXPECT_EQ(seen.nLooks, 0);
    EXPECT_GT(m_pFrame->View().Grid().RowCount(), 3000);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(BusyProgressTest, APriceBeingTypedIsTakenBeforeTheSave) {
    ASSERT_TRUE(Open());
    CSIA451_Grid& grid = m_pFrame->View().Grid();
    const std::string strKey = m_pFrame->View().Store().m_listPositionKeys.front();
    int nRow = -1;
    for (int r = 0; r < grid.RowCount() && nRow < 0; ++r)
        if (grid.IsEditableRow(r))
            nRow = r;
    ASSERT_GE(nRow, 0);
    grid.MoveTo(grid.m_nColPrice, nRow);
    for (const char ch : std::string("77.25"))
        QTest::keyClick(grid.EditorWidget() ? grid.EditorWidget() : &grid, ch);
    ASSERT_TRUE(grid.IsEditing());

    RunWatched([this] { m_pFrame->Action(cmd::kFileSave)->trigger(); });
    EXPECT_FALSE(grid.IsEditing());
    EXPECT_EQ(grid.GetText(grid.m_nColPrice, nRow), "77.25");
    // Saved with the price, and nothing left unsaved.
    EXPECT_FALSE(m_pFrame->Document().IsModified());
    ASSERT_TRUE(m_pFrame->View().ReadFile(m_strTender));
    EXPECT_EQ(m_pFrame->View().Grid().GetText(grid.m_nColPrice, nRow), "77.25");
}

} // namespace
} // namespace tessaro
