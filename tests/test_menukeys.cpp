// The menus from the keyboard, in each language, as a user reaches them
// while pricing: Alt and a popup's letter open that popup, from a price cell
// too, and nothing of the key ends up in the price.

#include "app/ctessaroapp.h"
#include "ctestsupport.h"
#include "res/cresourceids.h"
#include "res/cresourcetable.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <gtest/gtest.h>

namespace tessaro {
namespace {

using test::CScriptedInteraction;

// One language's run of the tests: the fixture starts the application in eLanguage, and the tests
// press the two letters with Alt. nFileKey must open the first popup, while nOtherKey must open
// none and leave no text behind.
struct CMenuKeyCase {
    ELanguage eLanguage;
    const char* pszName;
    Qt::Key nFileKey;  // the File menu's letter
    Qt::Key nOtherKey; // a letter no popup of the menu bar has
};

// GoogleTest finds this by argument type and prints the language name instead of the struct's raw
// bytes.
void PrintTo(const CMenuKeyCase& c, std::ostream* pStream) {
    *pStream << c.pszName;
}

class MenuKeysTest : public testing::TestWithParam<CMenuKeyCase> {
protected:
    // Leaves every test with the example loaded, the window active and the price cell of the first
    // quantity row of 211 151.100 current. The language is set before the application starts, so
    // it comes up in that language.
    void SetUp() override {
        CResourceTable::SetLanguage(GetParam().eLanguage);
        test::CopyExample(m_dir.Path(""));
        m_pApp = std::make_unique<CTessaroApp>(&m_ui);
        ASSERT_EQ(m_pApp->InitInstance({}), 0);
        m_pFrame = m_pApp->MainFrame();
        ASSERT_TRUE(m_pFrame->View().ReadFile(QString::fromStdString(m_dir.Path("Muster.01S"))));
        // Showing and activating a window finish asynchronously; keys sent before the window is
        // active could miss the grid.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_pFrame));
        m_pFrame->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(m_pFrame));
        const CSiaPosition* pPosition = m_pFrame->View().Store().FindPosition("211 151.100");
        ASSERT_NE(pPosition, nullptr);
        m_nRow = Grid().FirstQuantityRowOf(*pPosition);
        Grid().MoveTo(Grid().m_nColPrice, m_nRow);
        Grid().setFocus();
        m_strPrice = Grid().GetText(Grid().m_nColPrice, m_nRow);
    }
    // m_pFrame comes from the application, so open popups are hidden before the application goes.
    // The language is process-wide and is put back for the tests that follow.
    void TearDown() override {
        for (QMenu* pMenu : m_pFrame->menuBar()->findChildren<QMenu*>())
            pMenu->hide();
        m_pApp.reset();
        CResourceTable::SetLanguage(ELanguage::German);
    }
    CSIA451_Grid& Grid() { return m_pFrame->View().Grid(); }
    // Found by its place in the menu bar, since the title changes with the language.
    QMenu* FileMenu() { return m_pFrame->menuBar()->actions().front()->menu(); }
    // A key as the window system delivers it, so that shortcuts work.
    void Press(Qt::Key nKey, Qt::KeyboardModifiers mods) {
        QTest::keyClick(m_pFrame->windowHandle(), nKey, mods);
        QApplication::processEvents();
    }
    // What the price cell shows, or its editor holds while it is open.
    QString PriceText() {
        // The cast gives null when there is no editor or it is no line edit, and the grid's own
        // text is used then.
        if (auto* pEditor = qobject_cast<QLineEdit*>(Grid().EditorWidget()))
            return pEditor->text();
        return Grid().GetText(Grid().m_nColPrice, m_nRow);
    }

    test::CTempDir m_dir;
    CScriptedInteraction m_ui;
    std::unique_ptr<CTessaroApp> m_pApp;
    CMainFrame* m_pFrame = nullptr;
    int m_nRow = -1;
    // The price shown before any key is pressed, which the tests compare with afterwards.
    QString m_strPrice;
};

TEST_P(MenuKeysTest, AltAndTheFileLetterOpenTheFileMenuFromAPriceCell) {
    ASSERT_NE(FileMenu(), nullptr);
    EXPECT_FALSE(FileMenu()->isVisible());
    Press(GetParam().nFileKey, Qt::AltModifier);
    EXPECT_TRUE(FileMenu()->isVisible());
    // An open editor here would mean the letter had also reached the cell as typing.
    EXPECT_FALSE(Grid().IsEditing());
    EXPECT_EQ(PriceText(), m_strPrice);
    EXPECT_FALSE(m_pFrame->Document().IsModified());
}

TEST_P(MenuKeysTest, AltAndALetterOfNoMenuTypesNothing) {
    // Neither into the cell nor into an editor that is open.
    Press(GetParam().nOtherKey, Qt::AltModifier);
    EXPECT_FALSE(Grid().IsEditing());
    EXPECT_EQ(PriceText(), m_strPrice);
    // A plain digit opens the editor with just that digit, so a leaked letter would make the text
    // differ from "5".
    Press(Qt::Key_5, Qt::NoModifier);
    ASSERT_TRUE(Grid().IsEditing());
    Press(GetParam().nOtherKey, Qt::AltModifier);
    EXPECT_EQ(PriceText(), "5");
    EXPECT_FALSE(FileMenu()->isVisible());
}

// Only the opening of the menu is checked; what becomes of the typed 7 is left open.
TEST_P(MenuKeysTest, AltAndTheFileLetterOpenTheFileMenuWhileAPriceIsTyped) {
    Press(Qt::Key_7, Qt::NoModifier);
    ASSERT_TRUE(Grid().IsEditing());
    Press(GetParam().nFileKey, Qt::AltModifier);
    EXPECT_TRUE(FileMenu()->isVisible());
}

// German cannot use X as the letter without a menu, because Alt+X opens a popup there, as the last
// test shows; it takes Q.
INSTANTIATE_TEST_SUITE_P(
    AllLanguages, MenuKeysTest,
    testing::Values(CMenuKeyCase{ELanguage::German, "German", Qt::Key_D, Qt::Key_Q},
                    CMenuKeyCase{ELanguage::French, "French", Qt::Key_F, Qt::Key_X},
                    CMenuKeyCase{ELanguage::Italian, "Italian", Qt::Key_F, Qt::Key_X}),
    [](const testing::TestParamInfo<CMenuKeyCase>& info) {
        // Becomes the suffix of the test's name, so it must be unique and made of letters, digits
        // or underscores.
        return std::string(info.param.pszName);
    });

TEST(MenuKeys, AltXOpensTheExtrasMenuInGerman) {
    CResourceTable::SetLanguage(ELanguage::German);
    test::CTempDir dir;
    test::CopyExample(dir.Path(""));
    // Declared before the application, which is given its address, so that it is destroyed after
    // it.
    CScriptedInteraction ui;
    CTessaroApp app(&ui);
    ASSERT_EQ(app.InitInstance({}), 0);
    CMainFrame* pFrame = app.MainFrame();
    ASSERT_TRUE(pFrame->View().ReadFile(QString::fromStdString(dir.Path("Muster.01S"))));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(pFrame));
    pFrame->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(pFrame));
    CSIA451_Grid& grid = pFrame->View().Grid();
    const int nRow = pFrame->View().Grid().FirstQuantityRowOf(
        *pFrame->View().Store().FindPosition("211 151.100"));
    grid.MoveTo(grid.m_nColPrice, nRow);
    grid.setFocus();
    const QString strPrice = grid.GetText(grid.m_nColPrice, nRow);
    QTest::keyClick(pFrame->windowHandle(), Qt::Key_X, Qt::AltModifier);
    QApplication::processEvents();
    // The fourth entry of the menu bar, again taken by position; a change in the order of the
    // menus must be followed here.
    QMenu* pExtras = pFrame->menuBar()->actions().at(3)->menu();
    EXPECT_TRUE(pExtras->isVisible());
    EXPECT_EQ(grid.GetText(grid.m_nColPrice, nRow), strPrice);
    EXPECT_FALSE(grid.IsEditing());
    pExtras->hide();
}

} // namespace
} // namespace tessaro
