// The view options in the settings: every option command writes the whole
// "View Settings" section, a fresh start reads it back, stored values that
// would break the grid are replaced, and the font command.

#include "app/cmainframe.h"
#include "ctestsupport.h"
#include "res/cresourceids.h"
#include "res/cresourcetable.h"

#include <QAction>
#include <QFile>
#include <QMenu>
#include <QSettings>
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <ostream>

namespace tessaro {
namespace {

using test::CScriptedInteraction;
using test::CTempDir;

// Checks that the grid's view options and font survive from one program start to the next through
// the settings file. A fixture test opens a main window on a settings file in its own directory,
// runs menu commands, looks at the grid and at the file, then often opens a second window to see
// the values come back. Reading the example tender matters to the order: the grid has no font
// before its first layout, and the wide-text command does nothing until then. The FontSettingTest
// cases need no window and check the font text and its rounding alone.
const char* const kValueNames[] = {"60-Zeichen Text",
                                   "TextArt",
                                   "Spalte Einheit Sichtbar",
                                   "Mengengliederungen Sichtbar",
                                   "Hierarchie Sichtbar",
                                   "Eingabespalte Hinterlegt",
                                   "Font"};

// Holds at most one window at a time. LoadExample, Grid and Checked go through that window and
// need OpenFrame first; Store, Stored and ClearStored work on the file alone, so a test can plant
// values before the start.
class ViewOptionsTest : public testing::Test {
protected:
    void SetUp() override {
        CResourceTable::SetLanguage(ELanguage::German);
        test::CopyExample(m_dir.Path(""));
        m_strSettings = QString::fromStdString(m_dir.Path("settings.ini"));
    }
    void TearDown() override { CloseFrame(); }

    // A main window on the settings file, as the program starts.
    CMainFrame& OpenFrame() {
        // The old window must be gone before the new one is built, because a grid writes its
        // options once more when it is destroyed. The new window then starts from everything the
        // old one left.
        CloseFrame();
        m_pSettings = std::make_unique<QSettings>(m_strSettings, QSettings::IniFormat);
        m_pFrame = std::make_unique<CMainFrame>(m_ui, *m_pSettings);
        return *m_pFrame;
    }
    void CloseFrame() {
        // The window goes before the settings object it was built on: its grid still writes
        // through that object while being destroyed.
        m_pFrame.reset();
        m_pSettings.reset();
    }
    bool LoadExample() {
        return m_pFrame->View().ReadFile(QString::fromStdString(m_dir.Path("Muster.01S")));
    }
    // The reference belongs to the current window, so it must not be kept across OpenFrame; the
    // tests call Grid() anew each time.
    CSIA451_Grid& Grid() { return m_pFrame->View().Grid(); }

    // What a fresh reader of the settings file finds.
    QVariant Stored(const QString& strName) const {
        // QSettings objects on the same file in one process see each other's changes at once, so
        // this reader finds what a command has just set without waiting for the window's object to
        // sync.
        QSettings settings(m_strSettings, QSettings::IniFormat);
        return settings.value("View Settings/" + strName);
    }
    // Meant to be called before OpenFrame: a window already open would write its own options over
    // the value when it closes.
    void Store(const QString& strName, const QVariant& value) const {
        QSettings settings(m_strSettings, QSettings::IniFormat);
        settings.setValue("View Settings/" + strName, value);
    }
    void ClearStored() const {
        QSettings settings(m_strSettings, QSettings::IniFormat);
        settings.clear();
    }
    bool Checked(int nCommand) { return m_pFrame->Action(nCommand)->isChecked(); }

    CTempDir m_dir;
    QString m_strSettings;
    CScriptedInteraction m_ui;
    std::unique_ptr<QSettings> m_pSettings;
    // Declared after m_ui and m_pSettings, which the window refers to, so that it is destroyed
    // before them even without CloseFrame.
    std::unique_ptr<CMainFrame> m_pFrame;
};

// One option command with the grid member it changes and the name that member is stored under. The
// pointer to member lets a single test body serve every option; the on/off options are int members
// too, so one pointer type fits all.
struct COptionCase {
    int nCommand;
    int CSIA451_Grid::*pMember;
    const char* pszValue;
    int nAfter; // the member after the command, from the defaults
    bool bChecked;
};

// Named by the command id in test listings.
void PrintTo(const COptionCase& option, std::ostream* pStream) {
    *pStream << option.nCommand;
}

class ViewOptionCommandTest : public ViewOptionsTest,
                              public testing::WithParamInterface<COptionCase> {};

// Follows one option through the grid, the file and the menu, then again after a restart. The
// restart is checked twice, since reading a tender lays out the grid and must not reset the
// option.
TEST_P(ViewOptionCommandTest, WritesEveryValueAndShowsTheCheckMark) {
    const COptionCase& option = GetParam();
    OpenFrame();
    ASSERT_TRUE(LoadExample());
    // Emptied only after the tender is read, so that whatever is found below was written by the
    // command and not by the start or the load.
    ClearStored();
    m_pFrame->RunCommand(option.nCommand);

    EXPECT_EQ(Grid().*option.pMember, option.nAfter);
    EXPECT_EQ(Stored(option.pszValue).toInt(), option.nAfter);
    EXPECT_EQ(Checked(option.nCommand), option.bChecked);
    // The whole section, the font included, not only the changed value.
    for (const char* pszName : kValueNames)
        EXPECT_TRUE(Stored(pszName).isValid()) << pszName;
    EXPECT_EQ(Stored("Font").toString(), "15,400,0,0,0,Arial");

    // A fresh start finds the option again, in the menu before any tender
    // is read and in the grid after.
    OpenFrame();
    EXPECT_EQ(Grid().*option.pMember, option.nAfter);
    EXPECT_EQ(Checked(option.nCommand), option.bChecked);
    ASSERT_TRUE(LoadExample());
    EXPECT_EQ(Grid().*option.pMember, option.nAfter);
}

// All cases start from the defaults. TextArt is 1 by default, so the full-text case shows that a
// command writes the section even when its value stays the same. The unit column, quantity lines
// and hierarchy are on by default and go to 0; the 60-character text and the grey column are off
// and go to 1.
INSTANTIATE_TEST_SUITE_P(
    EveryOption, ViewOptionCommandTest,
    testing::Values(
        COptionCase{cmd::kViewFullText, &CSIA451_Grid::m_nTextArt, "TextArt", 1, true},
        COptionCase{cmd::kViewShortText, &CSIA451_Grid::m_nTextArt, "TextArt", 2, true},
        COptionCase{cmd::kViewSearchTitle, &CSIA451_Grid::m_nTextArt, "TextArt", 3, true},
        COptionCase{cmd::kViewUnitColumn, &CSIA451_Grid::m_bShowUnitColumn,
                    "Spalte Einheit Sichtbar", 0, false},
        COptionCase{cmd::kViewQuantityLines, &CSIA451_Grid::m_bShowQuantityLines,
                    "Mengengliederungen Sichtbar", 0, false},
        COptionCase{cmd::kViewHierarchy, &CSIA451_Grid::m_bShowHierarchy, "Hierarchie Sichtbar", 0,
                    false},
        COptionCase{cmd::kView60CharText, &CSIA451_Grid::m_b60CharText, "60-Zeichen Text", 1, true},
        COptionCase{cmd::kViewGreyInput, &CSIA451_Grid::m_bGreyInputColumn,
                    "Eingabespalte Hinterlegt", 1, true}),
    [](const testing::TestParamInfo<COptionCase>& info) {
        // GoogleTest needs a distinct name of letters, digits and underscores for each case. The
        // stored name would not do: it contains blanks, and three cases share TextArt.
        return std::to_string(info.param.nCommand);
    });

TEST_F(ViewOptionsTest, RestoredOptionsShapeTheGrid) {
    OpenFrame();
    ASSERT_TRUE(LoadExample());
    m_pFrame->RunCommand(cmd::kViewUnitColumn);
    m_pFrame->RunCommand(cmd::kView60CharText);
    m_pFrame->RunCommand(cmd::kViewGreyInput);
    // Measured after all three commands and compared after the restart, so the test depends on no
    // fixed pixel width.
    const int nWideAfter = Grid().GetColumnWidth(Grid().m_nColFirstHierarchy);

    OpenFrame();
    ASSERT_TRUE(LoadExample());
    // A hidden column stays in the grid with width 0.
    EXPECT_EQ(Grid().GetColumnWidth(Grid().m_nColUnit), 0);
    EXPECT_EQ(Grid().m_b60CharText, 1);
    EXPECT_EQ(Grid().GetColumnWidth(Grid().m_nColFirstHierarchy), nWideAfter);
    const CSiaPosition* pPosition = m_pFrame->View().Store().FindPosition("211 151.100");
    GridCell cell;
    // The grey background shows in the price cell of a quantity row, so the cell is taken from the
    // position's first such row.
    Grid().ReadCell(Grid().m_nColPrice, Grid().FirstQuantityRowOf(*pPosition), cell);
    EXPECT_TRUE(cell.crBackColour.isValid());
    EXPECT_NE(cell.crBackColour, QColor(Qt::white));
}

// Without a tender the 60-character command leaves its option at 0, while the hierarchy command
// switches from 1 to 0 and stores it.
TEST_F(ViewOptionsTest, BeforeAnyTenderOnlyTheWideTextStaysAsItIs) {
    OpenFrame();
    m_pFrame->RunCommand(cmd::kView60CharText);
    EXPECT_EQ(Grid().m_b60CharText, 0);
    EXPECT_FALSE(Checked(cmd::kView60CharText));
    EXPECT_EQ(Stored("60-Zeichen Text").toInt(), 0);

    m_pFrame->RunCommand(cmd::kViewHierarchy);
    EXPECT_EQ(Grid().m_bShowHierarchy, 0);
    EXPECT_FALSE(Checked(cmd::kViewHierarchy));
    EXPECT_EQ(Stored("Hierarchie Sichtbar").toInt(), 0);
    // No font before the first layout: none is written.
    EXPECT_FALSE(Stored("Font").isValid());
}

// Because a command writes the whole section, the stored options must reach the grid when the
// window opens. Were they read only with the first tender, this command would write defaults over
// the 2 and the 1.
TEST_F(ViewOptionsTest, TogglingBeforeAnyTenderKeepsTheOtherStoredOptions) {
    Store("TextArt", 2);
    Store("Eingabespalte Hinterlegt", 1);
    OpenFrame();
    EXPECT_TRUE(Checked(cmd::kViewShortText));
    m_pFrame->RunCommand(cmd::kViewQuantityLines);
    EXPECT_EQ(Stored("TextArt").toInt(), 2);
    EXPECT_EQ(Stored("Eingabespalte Hinterlegt").toInt(), 1);
}

// TextArt 4 matches none of the three text commands, so none is checked, while an on/off option
// counts as on for any value but 0. Both the main menu and the context menu must show this.
TEST_F(ViewOptionsTest, StoredValuesOutsideTheChoicesAreUsedAsTheyAre) {
    Store("TextArt", 4);
    Store("Hierarchie Sichtbar", 2);
    OpenFrame();
    ASSERT_TRUE(LoadExample());
    EXPECT_EQ(Grid().m_nTextArt, 4);
    for (int nCommand : {cmd::kViewFullText, cmd::kViewShortText, cmd::kViewSearchTitle})
        EXPECT_FALSE(Checked(nCommand)) << nCommand;
    EXPECT_TRUE(Checked(cmd::kViewHierarchy));
    // The context menu is built by this call, so it has to succeed before PopupMenu() is examined.
    ASSERT_EQ(Grid().OnPopupMenu(3, 0, 1), 1);
    for (QAction* pAction : Grid().PopupMenu()->actions()) {
        const int nId = pAction->data().toInt();
        if (nId == cmd::kPopupFullText || nId == cmd::kPopupShortText ||
            nId == cmd::kPopupSearchTitle) {
            EXPECT_FALSE(pAction->isChecked()) << nId;
        }
        if (nId == cmd::kPopupHierarchy) {
            EXPECT_TRUE(pAction->isChecked());
        }
    }
    // Inverting 2 gives 0, and the context menu writes like the menu does.
    Grid().OnPopupCommand(3, 0, 1, cmd::kPopupHierarchy);
    EXPECT_EQ(Grid().m_bShowHierarchy, 0);
    EXPECT_EQ(Stored("Hierarchie Sichtbar").toInt(), 0);
    EXPECT_EQ(Stored("TextArt").toInt(), 4);
}

// The file is written as raw text to get values no command would store; the INI format writes
// blanks in names as %20. Both defaults are 1, which tells them apart from the 0 a plain failed
// conversion would give.
TEST_F(ViewOptionsTest, UnreadableIntegersGiveTheirDefaults) {
    QFile file(m_strSettings);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("[View%20Settings]\nTextArt=zwei\nSpalte%20Einheit%20Sichtbar=\n");
    file.close();
    OpenFrame();
    EXPECT_EQ(Grid().m_nTextArt, 1);
    EXPECT_EQ(Grid().m_bShowUnitColumn, 1);
}

// Stored fonts: what the grid makes of them. Heights the grid cannot show
// and an empty face name fall back to the default's (15 pixels, Arial on a
// screen of 96 pixels per inch); anything else is used as stored.
struct CStoredFontCase {
    const char* pszName;
    const char* pszStored;
    int nHeight;
    int nWeight;
    bool bItalic;
    const char* pszFace;
};

// GoogleTest finds this overload through the namespace of the type; without it a failing case
// would be listed as raw bytes.
void PrintTo(const CStoredFontCase& font, std::ostream* pStream) {
    *pStream << font.pszStored;
}

class StoredFontTest : public ViewOptionsTest,
                       public testing::WithParamInterface<CStoredFontCase> {};

TEST_P(StoredFontTest, TheGridStaysUsable) {
    const CStoredFontCase& font = GetParam();
    Store("Font", font.pszStored);
    OpenFrame();
    ASSERT_TRUE(LoadExample());
    // Read only after the tender is loaded, since the grid has no font before its first layout.
    const CGridFont stored = Grid().FontDescriptionAt(Grid().m_nFontIndex);
    EXPECT_EQ(stored.nHeight, font.nHeight);
    EXPECT_EQ(stored.nWeight, font.nWeight);
    EXPECT_EQ(stored.bItalic, font.bItalic);
    EXPECT_EQ(stored.strFace, font.pszFace);
    // A row is the font height plus 2 pixels, so a height of 0 or 99999999 taken as stored would
    // spoil every row.
    EXPECT_EQ(Grid().m_nRowHeight, font.nHeight + 2);
    EXPECT_EQ(Grid().DefaultFontIndex(), Grid().m_nFontIndex);
    EXPECT_GT(Grid().RowCount(), 10);
}

// BadWeight shows a negative weight replaced by 400, whereas Garbage keeps weight 0: without
// commas the whole text is the face, all numbers are 0, and only the height is replaced, by 15.
INSTANTIATE_TEST_SUITE_P(
    Values, StoredFontTest,
    testing::Values(
        CStoredFontCase{"AsWritten", "20,700,1,0,0,Liberation Serif", 20, 700, true,
                        "Liberation Serif"},
        CStoredFontCase{"FaceWithComma", "18,400,0,0,0,Foo, Bar", 18, 400, false, "Foo, Bar"},
        CStoredFontCase{"ZeroHeight", "0,400,0,0,0,Arial", 15, 400, false, "Arial"},
        CStoredFontCase{"NegativeHeight", "-12,400,0,0,0,Arial", 15, 400, false, "Arial"},
        CStoredFontCase{"HugeHeight", "99999999,400,0,0,0,Arial", 15, 400, false, "Arial"},
        CStoredFontCase{"EmptyFace", "17,400,0,0,0,", 17, 400, false, "Arial"},
        CStoredFontCase{"BadWeight", "17,-5,0,0,0,Arial", 17, 400, false, "Arial"},
        CStoredFontCase{"Garbage", "garbage", 15, 0, false, "garbage"}),
    [](const testing::TestParamInfo<CStoredFontCase>& info) {
        return std::string(info.param.pszName);
    });

struct CFontStringCase {
    const char* pszText;
    int nHeight;
    int nWeight;
    bool bItalic;
    bool bUnderline;
    bool bStrikeOut;
    const char* pszFace;
};

// The parser reports what the text says and leaves range checks to the grid: -3 and 0 come back as
// they are. Digits count up to the first other character (12x gives 12, 7a00 gives 7), an empty
// field is 0, any flag but 0 is true, and a number too large stops at the int maximum. Commas
// after the fifth belong to the face.
TEST(FontSettingTest, ParsedFieldByField) {
    const CFontStringCase arrCases[] = {
        {"15,400,0,0,0,Arial", 15, 400, false, false, false, "Arial"},
        {" -3 ,+700,1,1,1,Times New Roman", -3, 700, true, true, true, "Times New Roman"},
        {"12x,7a00,,0,2,Face,With,Commas", 12, 7, false, false, true, "Face,With,Commas"},
        // Fewer than five commas: the missing numbers are 0, the rest is the face.
        {"12,700,Arial", 12, 700, false, false, false, "Arial"},
        {"Arial", 0, 0, false, false, false, "Arial"},
        {"", 0, 0, false, false, false, ""},
        {"99999999999,400,0,0,0,A", 2147483647, 400, false, false, false, "A"},
    };
    for (const CFontStringCase& expected : arrCases) {
        const CGridFont font = CSIA451_Grid::ParseFontSetting(expected.pszText);
        EXPECT_EQ(font.nHeight, expected.nHeight) << expected.pszText;
        EXPECT_EQ(font.nWeight, expected.nWeight) << expected.pszText;
        EXPECT_EQ(font.bItalic, expected.bItalic) << expected.pszText;
        EXPECT_EQ(font.bUnderline, expected.bUnderline) << expected.pszText;
        EXPECT_EQ(font.bStrikeOut, expected.bStrikeOut) << expected.pszText;
        EXPECT_EQ(font.strFace, expected.pszFace) << expected.pszText;
    }
    CGridFont font;
    font.strFace = "Liberation Sans";
    font.nHeight = 17;
    font.nWeight = 700;
    font.bUnderline = true;
    EXPECT_EQ(CSIA451_Grid::FormatFontSetting(font), "17,700,0,1,0,Liberation Sans");
}

// 15*72/96 is 11.25 and gives 11; 1*1/2 gives 1 and -1*1/2 gives -1. Division by zero and a result
// beyond int, such as 2^30*8, both give -1.
TEST(FontSettingTest, MulDivRoundsHalvesAwayFromZero) {
    const struct {
        int a, b, c, nExpected;
    } arrCases[] = {{15, 72, 96, 11},   {12, 96, 72, 16}, {11, 96, 72, 15},
                    {-15, 72, 96, -11}, {1, 1, 2, 1},     {-1, 1, 2, -1},
                    {3, 1, 2, 2},       {5, 1, 0, -1},    {1 << 30, 8, 1, -1}};
    for (const auto& test : arrCases)
        EXPECT_EQ(CSIA451_Grid::MulDiv(test.a, test.b, test.c), test.nExpected)
            << test.a << "*" << test.b << "/" << test.c;
}

TEST_F(ViewOptionsTest, AFontStoredEarlierIsNeverErased) {
    Store("Font", "20,400,0,0,0,Arial");
    {
        // Declared before the grid and therefore destroyed after it, so the grid can still write
        // its options at the end of the block.
        QSettings settings(m_strSettings, QSettings::IniFormat);
        CTessaroDoc doc;
        CSIA451_Grid grid(doc);
        grid.SetSettings(&settings);
        grid.m_nTextArt = 3;
        grid.SaveViewSettings(); // no font of its own yet
        EXPECT_EQ(Stored("Font").toString(), "20,400,0,0,0,Arial");
        // Changed without another save, so the 0 found after the block can only come from the
        // grid's destruction.
        grid.m_bShowHierarchy = 0;
    }
    // Destroying the grid wrote the options once more.
    EXPECT_EQ(Stored("TextArt").toInt(), 3);
    EXPECT_EQ(Stored("Hierarchie Sichtbar").toInt(), 0);
}

TEST_F(ViewOptionsTest, FontCommand) {
    OpenFrame();
    ASSERT_TRUE(LoadExample());
    QFont fontShown;
    std::optional<QFont> answer;
    int nDialogs = 0;
    // Takes the place of the font dialog. It captures by reference, so assigning answer changes
    // what the next command gets; an empty answer means cancelled.
    m_pFrame->View().m_fnChooseFont = [&](const QFont& fontInitial) {
        ++nDialogs;
        fontShown = fontInitial;
        return answer;
    };
    const int nRows = Grid().RowCount();
    ClearStored();

    // Cancelled: nothing changes.
    m_pFrame->RunCommand(cmd::kChangeFont);
    EXPECT_EQ(nDialogs, 1);
    // The dialog shows the size that was chosen: 15 pixels are 11 points
    // and one more.
    EXPECT_EQ(fontShown.family(), "Arial");
    EXPECT_EQ(fontShown.pointSize(), 12);
    EXPECT_FALSE(Stored("TextArt").isValid());

    // The font the grid already has: the settings stay untouched.
    answer = fontShown;
    const int nIndexBefore = Grid().m_nFontIndex;
    // The 12 points shown go back as 11 points, and 11*96/72 is 14.67, rounded to 15 pixels: the
    // font the grid already has.
    m_pFrame->RunCommand(cmd::kChangeFont);
    EXPECT_EQ(Grid().m_nFontIndex, nIndexBefore);
    EXPECT_FALSE(Stored("Font").isValid());

    // Another font: stored as one point less in pixels, made the grid's
    // font, and the grid laid out again with it.
    QFont font("Liberation Serif");
    font.setPointSize(14);
    font.setWeight(QFont::Bold);
    font.setItalic(true);
    answer = font;
    m_pFrame->RunCommand(cmd::kChangeFont);
    EXPECT_NE(Grid().m_nFontIndex, nIndexBefore);
    // 14 points are stored as 13, and 13*96/72 is 17.33, so 17 pixels.
    EXPECT_EQ(Stored("Font").toString(), "17,700,1,0,0,Liberation Serif");
    EXPECT_TRUE(Stored("TextArt").isValid());
    EXPECT_EQ(Grid().DefaultFontIndex(), Grid().m_nFontIndex);
    EXPECT_EQ(Grid().m_nRowHeight, 19);
    EXPECT_EQ(Grid().DefaultRowHeight(), 19);
    EXPECT_EQ(Grid().RowCount(), nRows);
    EXPECT_TRUE(Grid().m_pFont.italic());

    // Opening the dialog again shows the chosen size; a fresh start uses the font.
    m_pFrame->RunCommand(cmd::kChangeFont);
    // The way back gives the same size: 17*72/96 is 12.75, rounded to 13, and one more is 14.
    EXPECT_EQ(fontShown.pointSize(), 14);
    EXPECT_EQ(fontShown.family(), "Liberation Serif");
    OpenFrame();
    ASSERT_TRUE(LoadExample());
    EXPECT_EQ(Grid().m_nRowHeight, 19);
    EXPECT_EQ(Grid().FontDescriptionAt(Grid().m_nFontIndex).strFace, "Liberation Serif");
}

} // namespace
} // namespace tessaro
