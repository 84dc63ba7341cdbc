// Find and go to in the main window, driven with keys as a user does: Ctrl+F
// opens the find bar, typing finds, Enter, Shift+Enter, F3 and Shift+F3 walk
// the hits, Escape closes the bar; Ctrl+G goes to a typed position number.

#include "app/cmainframe.h"
#include "ctestsupport.h"
#include "res/cresourceids.h"
#include "res/cresourcetable.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QSettings>
#include <QTest>
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace tessaro {
namespace {

using test::CScriptedInteraction;
using test::CTempDir;
using Keys = std::vector<std::string>;

class FindBarTest : public testing::Test {
protected:
    void SetUp() override { Start(ELanguage::German); }
    void TearDown() override {
        m_pFrame.reset();
        m_pSettings.reset();
        CResourceTable::SetLanguage(ELanguage::German);
    }

    // A main window in the language with the example tender, shown and
    // active, so that its shortcuts take keys as on a desktop.
    void Start(ELanguage eLanguage) {
        m_pFrame.reset();
        m_pSettings.reset();
        CResourceTable::SetLanguage(eLanguage);
        if (!std::filesystem::exists(m_dir.Path("Muster.01S")))
            test::CopyExample(m_dir.Path(""));
        m_pSettings = std::make_unique<QSettings>(
            QString::fromStdString(m_dir.Path("settings.ini")), QSettings::IniFormat);
        m_pFrame = std::make_unique<CMainFrame>(m_ui, *m_pSettings);
        ASSERT_TRUE(m_pFrame->View().ReadFile(QString::fromStdString(m_dir.Path("Muster.01S"))));
        m_pFrame->show();
        QApplication::setActiveWindow(m_pFrame.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(m_pFrame.get()));
        Grid().setFocus();
        Grid().MoveTo(Grid().m_nColPosition, 0);
    }

    CSIA451_Grid& Grid() { return m_pFrame->View().Grid(); }
    CFindBar& Bar() { return m_pFrame->View().FindBar(); }

    // A key as the user presses it: to the widget that has the focus.
    void Press(int nKey, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QWidget* pTarget = QApplication::focusWidget();
        ASSERT_NE(pTarget, nullptr);
        QTest::keyClick(pTarget, static_cast<Qt::Key>(nKey), modifiers);
    }
    void Type(const QString& strText) {
        ASSERT_EQ(QApplication::focusWidget(), Bar().Field());
        // keyClicks knows the keys of ASCII only; an accented letter is
        // sent as the key of its capital with the letter as its text.
        for (QChar ch : strText) {
            if (ch.unicode() < 128)
                QTest::keyClick(Bar().Field(), ch.toLatin1());
            else
                QTest::sendKeyEvent(QTest::Click, Bar().Field(),
                                    static_cast<Qt::Key>(ch.toUpper().unicode()), QString(ch),
                                    Qt::NoModifier);
        }
    }
    // Ctrl+F, then the text typed over the one the field holds.
    void Find(const QString& strText) {
        Press(Qt::Key_F, Qt::ControlModifier);
        Press(Qt::Key_Backspace); // the old text is selected
        Type(strText);
    }
    void GoTo(const QString& strText) {
        Press(Qt::Key_G, Qt::ControlModifier);
        Press(Qt::Key_Backspace);
        Type(strText);
        Press(Qt::Key_Return);
    }

    // The key of the position that holds the current cell.
    std::string KeyAtCursor() {
        const int nRow = Grid().CurrentRow();
        for (const std::string& strKey : m_pFrame->View().Store().m_listPositionKeys) {
            const CSiaPosition* pPosition = m_pFrame->View().Store().FindPosition(strKey);
            if (nRow >= Grid().FirstRowOf(*pPosition) && nRow <= Grid().LastRowOf(*pPosition))
                return strKey;
        }
        return "row " + std::to_string(nRow);
    }
    // The cell a hit leads to with the view as it opens (quantity lines
    // shown): the price of the first quantity line, or the key of a heading.
    std::pair<int, int> CellOf(const std::string& strKey) {
        const CSiaPosition* pPosition = m_pFrame->View().Store().FindPosition(strKey);
        if (pPosition->m_listQuantities.empty())
            return {Grid().m_nColPosition, Grid().FirstRowOf(*pPosition)};
        return {Grid().m_nColPrice, Grid().FirstQuantityRowOf(*pPosition)};
    }
    std::pair<int, int> Cursor() { return {Grid().CurrentColumn(), Grid().CurrentRow()}; }
    static std::string Of(int nHit, size_t nCount) {
        return std::to_string(nHit) + " von " + std::to_string(nCount);
    }

    CTempDir m_dir;
    CScriptedInteraction m_ui;
    std::unique_ptr<QSettings> m_pSettings;
    std::unique_ptr<CMainFrame> m_pFrame;
};

TEST_F(FindBarTest, CtrlFOpensTheBarWithTheFocusInTheFieldAndEscapeGivesItBack) {
    EXPECT_FALSE(Bar().isVisible());
    Press(Qt::Key_F, Qt::ControlModifier);
    ASSERT_TRUE(Bar().isVisible());
    EXPECT_EQ(QApplication::focusWidget(), Bar().Field());
    Type("aushub");
    Press(Qt::Key_Escape);
    EXPECT_FALSE(Bar().isVisible());
    EXPECT_EQ(QApplication::focusWidget(), &Grid());
    // Opened again, the field holds the last text, selected for typing over.
    Press(Qt::Key_F, Qt::ControlModifier);
    EXPECT_EQ(Bar().Field()->text(), "aushub");
    EXPECT_EQ(Bar().Field()->selectedText(), "aushub");
}

TEST_F(FindBarTest, TypingFindsAndEnterAndF3WalkTheHitsRoundAndRound) {
    const struct {
        const char* pszTyped;
        Keys listHits;
    } arrCases[] = {
        // The project's street, in a text; typed without the umlaut.
        {"grutacker", {"211 113.000"}},
        // A chapter title ("Fenster, Aussentüren, Tore") of every line.
        {"aussentur",
         {"221 111.100", "221 111.200", "221 121.100", "221 311.100", "221 500.100",
          "221 600.100"}},
        // Typed with an accent and capitals: "Farbton crème lasiert".
        {"Crème", {"214 211.100"}},
        // A text block, and the title of an OGL code.
        {"haus west", {"211 151.300", "211 241.200", "211 412.100", "214 111.100", "221 311.100"}},
        // A title, and a word hyphenated across two lines of a text.
        {"baustelleneinrichtung", {"211 113.000", "211 113.100"}},
        // The title of a VAR code.
        {"schaumglas", {"211 245.100"}},
        // Position keys.
        {"211 151.", {"211 151.000", "211 151.100", "211 151.200", "211 151.250", "211 151.300"}},
    };
    for (const auto& c : arrCases) {
        SCOPED_TRACE(c.pszTyped);
        const Keys& listHits = c.listHits;
        const size_t nHits = listHits.size();
        Grid().MoveTo(Grid().m_nColPosition, 0);
        Find(QString::fromUtf8(c.pszTyped));
        EXPECT_EQ(KeyAtCursor(), listHits[0]);
        EXPECT_EQ(Cursor(), CellOf(listHits[0]));
        EXPECT_EQ(Bar().StatusText().toStdString(), Of(1, nHits));
        // Enter walks forwards and comes round to the first hit again.
        for (size_t i = 1; i <= nHits; ++i) {
            Press(Qt::Key_Return);
            EXPECT_EQ(KeyAtCursor(), listHits[i % nHits]) << "Enter " << i;
            EXPECT_EQ(Cursor(), CellOf(listHits[i % nHits]));
            EXPECT_EQ(Bar().StatusText().toStdString(), Of(static_cast<int>(i % nHits) + 1, nHits));
        }
        // Backwards from the first hit is the last.
        Press(Qt::Key_Return, Qt::ShiftModifier);
        EXPECT_EQ(KeyAtCursor(), listHits.back());
        EXPECT_EQ(Bar().StatusText().toStdString(), Of(static_cast<int>(nHits), nHits));
        Press(Qt::Key_F3);
        EXPECT_EQ(KeyAtCursor(), listHits[0]);
        Press(Qt::Key_F3, Qt::ShiftModifier);
        EXPECT_EQ(KeyAtCursor(), listHits.back());
        // F3 walks on while the bar is closed, with the focus in the grid.
        Press(Qt::Key_Escape);
        ASSERT_EQ(QApplication::focusWidget(), &Grid());
        Press(Qt::Key_F3);
        EXPECT_FALSE(Bar().isVisible());
        EXPECT_EQ(KeyAtCursor(), listHits[0]);
        if (nHits > 1) {
            Press(Qt::Key_F3);
            EXPECT_EQ(KeyAtCursor(), listHits[1]);
            Press(Qt::Key_F3, Qt::ShiftModifier);
            EXPECT_EQ(KeyAtCursor(), listHits[0]);
        }
    }
}

TEST_F(FindBarTest, TypingOnKeepsAHitThatStillMatchesAndSaysWhenNothingDoes) {
    // "boden": 211 151.000, 151.100, 151.200, 241.100, 241.200, 245.100 and
    // 311.100; "bodenp" only the last four.
    Find("boden");
    EXPECT_EQ(KeyAtCursor(), "211 151.000");
    for (int i = 0; i < 4; ++i)
        Press(Qt::Key_Return);
    EXPECT_EQ(KeyAtCursor(), "211 241.200");
    EXPECT_EQ(Bar().StatusText(), "5 von 7");
    Type("p");
    EXPECT_EQ(KeyAtCursor(), "211 241.200");
    EXPECT_EQ(Bar().StatusText(), "2 von 4");
    // No hit: the bar says so and the cursor stays where it was.
    const auto cursor = Cursor();
    Type("xyz");
    EXPECT_EQ(Bar().StatusText(), "Keine Treffer");
    EXPECT_EQ(Cursor(), cursor);
    for (int nKey : {Qt::Key_Return, Qt::Key_F3}) {
        Press(nKey);
        EXPECT_EQ(Cursor(), cursor);
        EXPECT_EQ(Bar().StatusText(), "Keine Treffer");
    }
}

TEST_F(FindBarTest, AReadTenderIsSearchedAfresh) {
    Find("aussentur");
    Press(Qt::Key_Escape);
    // The positions found before are gone with the old store; F3 finds
    // those of the tender read now.
    ASSERT_TRUE(m_pFrame->View().ReadFile(QString::fromStdString(m_dir.Path("Muster.01S"))));
    Grid().MoveTo(Grid().m_nColPosition, 0);
    Press(Qt::Key_F3);
    EXPECT_EQ(KeyAtCursor(), "221 111.100");
    EXPECT_EQ(Cursor(), CellOf("221 111.100"));
    EXPECT_EQ(Bar().StatusText(), "1 von 6");
}

TEST_F(FindBarTest, HiddenHeadingsAreNoHits) {
    // Without the hierarchy the headings without quantities are hidden: the
    // heading of "Grütacker" cannot be shown, and of the two hits of
    // "Baustelleneinrichtung" only the priced position is left.
    m_pFrame->RunCommand(cmd::kViewHierarchy);
    ASSERT_EQ(Grid().GetRowHeight(CellOf("211 113.000").second), 0);
    Find("grutacker");
    EXPECT_EQ(Bar().StatusText(), "Keine Treffer");
    Find("baustelleneinrichtung");
    EXPECT_EQ(Bar().StatusText(), "1 von 1");
    EXPECT_EQ(KeyAtCursor(), "211 113.100");
    EXPECT_EQ(Cursor(), CellOf("211 113.100"));
}

TEST_F(FindBarTest, CtrlGGoesToATypedPositionNumber) {
    const struct {
        const char* pszTyped;
        const char* pszKey;
    } arrCases[] = {
        {"211 151.200", "211 151.200"}, {"211151200", "211 151.200"},
        {"221 111.2", "221 111.200"},   {"214 112", "214 112.100"},
        {"211 151", "211 151.000"},     {"214", "214 100.000"},
        {"221", "221 100.000"},         {" 211 800.900 ", "211 800.900"},
    };
    for (const auto& c : arrCases) {
        SCOPED_TRACE(c.pszTyped);
        Grid().MoveTo(Grid().m_nColPosition, 0);
        GoTo(c.pszTyped);
        EXPECT_FALSE(Bar().isVisible());
        EXPECT_EQ(QApplication::focusWidget(), &Grid());
        EXPECT_EQ(KeyAtCursor(), c.pszKey);
        EXPECT_EQ(Cursor(), CellOf(c.pszKey));
    }
}

TEST_F(FindBarTest, AnUnknownNumberIsNamedAndTheCursorStays) {
    GoTo("211 151.200");
    const auto cursor = Cursor();
    for (const char* pszTyped : {"999 999.999", "211 152", "Aushub"}) {
        SCOPED_TRACE(pszTyped);
        GoTo(pszTyped);
        EXPECT_TRUE(Bar().isVisible());
        EXPECT_EQ(QApplication::focusWidget(), Bar().Field());
        EXPECT_EQ(Bar().StatusText(), QString("Die Position «%1» gibt es in diesem Angebot nicht.")
                                          .arg(QString::fromUtf8(pszTyped)));
        EXPECT_EQ(Cursor(), cursor);
        Press(Qt::Key_Escape);
    }
    EXPECT_TRUE(m_ui.m_listMessages.empty()); // no message box
}

TEST_F(FindBarTest, GoingToAHiddenHeadingLandsOnTheNextShownPosition) {
    m_pFrame->RunCommand(cmd::kViewHierarchy);
    GoTo("211 151.000");
    EXPECT_EQ(KeyAtCursor(), "211 151.100");
    // Of a prefix, the first shown position.
    GoTo("214");
    EXPECT_EQ(KeyAtCursor(), "214 111.100");
}

TEST_F(FindBarTest, TheBarSpeaksTheLanguageOfTheProgram) {
    const struct {
        ELanguage eLanguage;
        const char* pszHitOf;
        const char* pszNoHits;
        const char* pszUnknown;
    } arrCases[] = {
        {ELanguage::French, "1 sur 6", "Aucun résultat",
         "La position « 999 » n'existe pas dans cette offre."},
        {ELanguage::Italian, "1 di 6", "Nessun risultato",
         "La posizione «999» non esiste in questa offerta."},
        {ELanguage::German, "1 von 6", "Keine Treffer",
         "Die Position «999» gibt es in diesem Angebot nicht."},
    };
    for (const auto& c : arrCases) {
        Start(c.eLanguage);
        SCOPED_TRACE(c.pszHitOf);
        Find("aussentur");
        EXPECT_EQ(Bar().StatusText(), QString::fromUtf8(c.pszHitOf));
        Type("xyz");
        EXPECT_EQ(Bar().StatusText(), QString::fromUtf8(c.pszNoHits));
        Press(Qt::Key_Escape);
        GoTo("999");
        EXPECT_EQ(Bar().StatusText(), QString::fromUtf8(c.pszUnknown));
    }
}

TEST_F(FindBarTest, CommandsNeedATenderAndHaveTheirKeys) {
    for (int nCommand :
         {cmd::kEditFind, cmd::kEditFindNext, cmd::kEditFindPrevious, cmd::kEditGoTo}) {
        QAction* pAction = m_pFrame->Action(nCommand);
        ASSERT_NE(pAction, nullptr) << nCommand;
        EXPECT_TRUE(pAction->isEnabled()) << nCommand;
    }
    EXPECT_EQ(m_pFrame->Action(cmd::kEditFind)->shortcut(), QKeySequence("Ctrl+F"));
    EXPECT_EQ(m_pFrame->Action(cmd::kEditFindNext)->shortcut(), QKeySequence("F3"));
    EXPECT_EQ(m_pFrame->Action(cmd::kEditFindPrevious)->shortcut(), QKeySequence("Shift+F3"));
    EXPECT_EQ(m_pFrame->Action(cmd::kEditGoTo)->shortcut(), QKeySequence("Ctrl+G"));

    // A window without a tender: nothing to find, and Ctrl+F opens nothing.
    m_pFrame.reset();
    m_pFrame = std::make_unique<CMainFrame>(m_ui, *m_pSettings);
    m_pFrame->show();
    QApplication::setActiveWindow(m_pFrame.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(m_pFrame.get()));
    for (int nCommand :
         {cmd::kEditFind, cmd::kEditFindNext, cmd::kEditFindPrevious, cmd::kEditGoTo})
        EXPECT_FALSE(m_pFrame->Action(nCommand)->isEnabled()) << nCommand;
    QTest::keyClick(m_pFrame.get(), Qt::Key_F, Qt::ControlModifier);
    EXPECT_FALSE(Bar().isVisible());
}

} // namespace
} // namespace tessaro
