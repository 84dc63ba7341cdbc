// The grid-control kit on real widgets, offscreen: the cell store and what
// the view shows of it, heading rows, merges, sizes, keys, the in-place
// editor and its notifications, tips, the popup menu, bulk changes with
// painting off, page breaking and printing to PDF.

#include "cprinttest.h"
#include "grid/cgridcontrol.h"
#include "grid/cgridheader.h"
#include "grid/cgridmodel.h"
#include <QFontMetrics>

#include <QApplication>
#include <QContextMenuEvent>
#include <QHelpEvent>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QToolTip>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <string>
#include <vector>

namespace tessaro {
namespace {

// ---------------------------------------------------------------------------
// Events as the window system delivers them

void PressKey(QWidget* pWidget, int nKey, const QString& strText = QString(),
              Qt::KeyboardModifiers mods = Qt::NoModifier) {
    // sendEvent runs the handlers before it returns, so the result can be checked right after the
    // call and the events may live on the stack. The release goes to the same widget even when the
    // press has closed an editor, so the widget must outlive the press.
    QKeyEvent press(QEvent::KeyPress, nKey, mods, strText);
    QApplication::sendEvent(pWidget, &press);
    QKeyEvent release(QEvent::KeyRelease, nKey, mods, strText);
    QApplication::sendEvent(pWidget, &release);
}

// The key code is the upper-case character and the text the character as typed: 'a' goes out as
// Key_A with the text "a". Backspace needs its own code, because Qt's Key_Backspace is not the
// character 8.
void TypeText(QWidget* pWidget, const QString& strText) {
    for (QChar ch : strText)
        PressKey(pWidget, ch == u'\b' ? int(Qt::Key_Backspace) : ch.toUpper().unicode(),
                 QString(ch));
}

// Qt keeps the button that caused an event apart from the buttons held down. A move has no causing
// button, so it gets NoButton, and the held ones come from the caller; for a release the caller
// passes NoButton as held.
void SendMouse(QWidget* pWidget, QEvent::Type eType, const QPoint& pt, Qt::MouseButtons buttons) {
    const Qt::MouseButton button = eType == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(eType, pt, pWidget->mapToGlobal(pt), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(pWidget, &event);
}

// Comparisons go through std::string because gtest prints it as readable text when they fail.
std::string Str(const QString& str) {
    return str.toStdString();
}

// ---------------------------------------------------------------------------
// A grid that records its notifications and answers as a test scripts it

class CTestGrid : public CGridControl {
public:
    // One call of EndEdit with the arguments it was given, before the scripted answer is worked
    // out.
    struct CEndEdit {
        int nColumn, nRow;
        QString strText;
        bool bCancelled;
    };
    // One call of ContinueEdit. The cell text and the editor's state are taken during the call,
    // since the grid may move on and open another editor as soon as the call returns.
    struct CContinue {
        int nColumn, nRow, nNextColumn, nNextRow;
        QString strCellText;
        bool bEditorOpen;
    };

    int m_nSetups = 0;
    // The key and character lists hold the values as they arrived. The overrides record first and
    // run the script afterwards, so a script that changes a key or character does not change the
    // record.
    std::vector<unsigned> m_listKeys;
    std::vector<unsigned> m_listChars;
    std::vector<unsigned> m_listFiltered;
    std::vector<std::pair<int, int>> m_listCanStartEdit;
    std::vector<CEndEdit> m_listEndEdits;
    std::vector<CContinue> m_listContinues;
    std::vector<std::pair<int, int>> m_listResizing;
    std::vector<QRect> m_listFocusFrames;
    std::vector<std::vector<int>> m_listPopupMenus; // column, row, section, actions in the menu
    std::vector<std::vector<int>> m_listCommands;   // column, row, section, id
    std::vector<std::vector<int>> m_listTips;       // column, row, section
    std::vector<int> m_listScrollTips;

    // The scripts start with neutral answers: 0 from the key and character handlers means not
    // handled, so the kit goes on with its own action, and 1 from the filter and from EndEdit
    // means accepted.
    std::function<int(unsigned*)> m_fnGridKey = [](unsigned*) { return 0; };
    std::function<int(unsigned*)> m_fnGridChar = [](unsigned*) { return 0; };
    bool m_bAllowEdit = true;
    std::function<int(unsigned*)> m_fnFilter = [](unsigned*) { return 1; };
    std::function<int(int, int, const QString&, bool)> m_fnEndEdit = [](int, int, const QString&,
                                                                        bool) { return 1; };
    // Zero ends the editing after an accepted edit; any other value lets the grid edit the next
    // cell.
    int m_nContinue = 0;
    int m_nPopupAnswer = 1;
    std::function<void(QMenu*)> m_fnFillMenu = [](QMenu*) {};
    int m_nChosenAction = -1; // index into the menu's actions; -1: none chosen
    QString m_strTip;
    int m_nTipAnswer = 1;

    using CGridControl::viewportEvent;

protected:
    void OnGridSetup() override { ++m_nSetups; }
    // Records the width the drag asks for and then raises it to at least 10 through the pointer. A
    // drag to 4 is therefore logged as 4 while the column ends up 10 wide.
    void OnColumnResizing(int nColumn, int* pWidth) override {
        m_listResizing.emplace_back(nColumn, *pWidth);
        if (*pWidth < 10)
            *pWidth = 10;
    }
    int OnGridKey(unsigned* pKey, bool) override {
        m_listKeys.push_back(*pKey);
        return m_fnGridKey(pKey);
    }
    int OnGridChar(unsigned* pChar, bool) override {
        m_listChars.push_back(*pChar);
        return m_fnGridChar(pChar);
    }
    int CanStartEdit(int nColumn, int nRow) override {
        m_listCanStartEdit.emplace_back(nColumn, nRow);
        return m_bAllowEdit ? 1 : 0;
    }
    int FilterEditChar(int, int, unsigned* pChar) override {
        m_listFiltered.push_back(*pChar);
        return m_fnFilter(pChar);
    }
    int EndEdit(int nColumn, int nRow, const QString& strText, bool bCancelled) override {
        m_listEndEdits.push_back({nColumn, nRow, strText, bCancelled});
        return m_fnEndEdit(nColumn, nRow, strText, bCancelled);
    }
    // GetText and IsEditing are called at this point so that a test can tell whether the new text
    // was stored and the editor closed before the grid asked.
    int ContinueEdit(int nColumn, int nRow, int* pNextColumn, int* pNextRow) override {
        m_listContinues.push_back(
            {nColumn, nRow, *pNextColumn, *pNextRow, GetText(nColumn, nRow), IsEditing()});
        return m_nContinue;
    }
    // The number of actions is logged before the script fills the menu, so it shows whether the
    // grid handed over an empty menu.
    int OnPopupMenu(int nColumn, int nRow, int nSection) override {
        m_listPopupMenus.push_back(
            {nColumn, nRow, nSection, static_cast<int>(PopupMenu()->actions().size())});
        m_fnFillMenu(PopupMenu());
        return m_nPopupAnswer;
    }
    void OnPopupCommand(int nColumn, int nRow, int nSection, int nId) override {
        m_listCommands.push_back({nColumn, nRow, nSection, nId});
    }
    // Stands in for running the menu, which would wait for a user. It returns the action at the
    // scripted index, or null, as if the menu had been dismissed, when the index is -1 or past the
    // end. Separators count as actions in that index.
    QAction* ExecPopupMenu(QMenu* pMenu, const QPoint&) override {
        const auto listActions = pMenu->actions();
        return m_nChosenAction >= 0 && m_nChosenAction < listActions.size()
                   ? listActions[m_nChosenAction]
                   : nullptr;
    }
    // The text is handed over whatever the answer is, so a test can give a text together with the
    // answer 0 and see that the answer decides.
    int CellTipText(int nColumn, int nRow, int nSection, QString* pText) override {
        m_listTips.push_back({nColumn, nRow, nSection});
        *pText = m_strTip;
        return m_nTipAnswer;
    }
    int ScrollTipText(int nRow, QString* pText) override {
        m_listScrollTips.push_back(nRow);
        *pText = QStringLiteral("Zeile %1").arg(nRow);
        return 1;
    }
    // Notes the rectangle and lets the base class draw, so that the painted pixels can be checked
    // as well.
    void DrawFocusFrame(QPainter& painter, const QRect& rect) override {
        m_listFocusFrames.push_back(rect);
        CGridControl::DrawFocusFrame(painter, rect);
    }
};

// A shown grid of 5 columns and 8 rows with the text "c,r" in every cell.
class GridControlTest : public testing::Test {
protected:
    // Columns and rows must exist before their texts are put, because writes outside the grid are
    // ignored. Columns keep their default width, which the tests below take to be 64.
    void SetUp() override {
        m_grid.resize(500, 300);
        m_grid.SetColumnCount(5);
        m_grid.SetDefaultRowHeight(20);
        for (int nRow = 0; nRow < 8; ++nRow) {
            m_grid.AddRow();
            for (int nColumn = 0; nColumn < 5; ++nColumn)
                m_grid.PutText(nColumn, nRow, QStringLiteral("%1,%2").arg(nColumn).arg(nRow));
        }
        m_grid.show();
        // Lets the show and layout events run, so that cell rectangles and header positions are
        // valid when a test asks for them.
        QApplication::processEvents();
    }
    // The tooltip belongs to the application and not to the grid, so one left open would still be
    // visible to the next test.
    void TearDown() override { QToolTip::hideText(); }

    // Gives null when no editor is open or it is not a line edit. A closed editor is replaced by
    // another widget at the next edit, so the tests ask again instead of keeping the pointer.
    QLineEdit* Editor() const { return qobject_cast<QLineEdit*>(m_grid.EditorWidget()); }
    // The grid takes column before row, Qt's model takes row before column. The swap is made here
    // and in CellCentre; where a test calls Qt's own functions, such as rowSpan, the order is row
    // first.
    QVariant ViewData(int nColumn, int nRow, int nRole = Qt::DisplayRole) const {
        return m_grid.model()->data(m_grid.model()->index(nRow, nColumn), nRole);
    }
    QPoint CellCentre(int nColumn, int nRow) const {
        return m_grid.visualRect(m_grid.model()->index(nRow, nColumn)).center();
    }

    CTestGrid m_grid;
};

// ---------------------------------------------------------------------------
// Cells

TEST_F(GridControlTest, CellsReadBackWithColumnDefaultsBehindThem) {
    GridCell cellDefault;
    cellDefault.nAlignment = kAlignRight | kAlignMiddle;
    cellDefault.nValueType = kValueNumber;
    cellDefault.crBackColour = QColor(200, 200, 200);
    m_grid.WriteColumnDefault(3, cellDefault);
    // The index is used in the expected cells of the cases below, although those run on grids of
    // their own. That works because the same first registration gives the same index there, which
    // the loop asserts.
    const int nFont = m_grid.RegisterFont("Liberation Sans", 13, 700);

    GridCell cellFull;
    cellFull.strText = "voll";
    cellFull.nAlignment = kAlignCentre | kAlignBottom;
    cellFull.nValueType = kValueText;
    cellFull.nTextStyle = kTextWordWrap;
    cellFull.crBackColour = QColor(255, 0, 0);
    cellFull.nFont = nFont;

    // A default-made GridCell has no say here: the expected cell lists all fields, so a write to
    // one attribute must leave the others at the column default. The alignment case, for example,
    // still expects a number type and the grey background.
    const struct {
        const char* pszName;
        std::function<void(CGridControl&)> fnWrite;
        GridCell cellExpected;
    } arrCases[] = {
        {"nothing written: the column default", [](CGridControl&) {},
         GridCell{"3,1", kAlignRight | kAlignMiddle, kValueNumber, kTextOneLine,
                  QColor(200, 200, 200), -1}},
        {"alignment only", [](CGridControl& g) { g.PutAlignment(3, 1, kAlignLeft); },
         GridCell{"3,1", kAlignLeft, kValueNumber, kTextOneLine, QColor(200, 200, 200), -1}},
        {"background and style",
         [](CGridControl& g) {
             // Two attributes are set one after the other, and the second must not reset the first
             // or bring back the default's background.
             g.PutBackColour(3, 1, QColor(0, 0, 255));
             g.PutTextStyle(3, 1, kTextWordWrap);
         },
         GridCell{"3,1", kAlignRight | kAlignMiddle, kValueNumber, kTextWordWrap, QColor(0, 0, 255),
                  -1}},
        {"a whole cell", [&](CGridControl& g) { g.WriteCell(3, 1, cellFull); }, cellFull},
        {"a whole cell, then the text",
         [&](CGridControl& g) {
             // PutText replaces the text alone; the font, colour and alignment written with the
             // whole cell have to survive it.
             g.WriteCell(3, 1, cellFull);
             g.PutText(3, 1, "neu");
         },
         GridCell{"neu", cellFull.nAlignment, cellFull.nValueType, cellFull.nTextStyle,
                  cellFull.crBackColour, nFont}},
    };
    for (const auto& c : arrCases) {
        SCOPED_TRACE(c.pszName);
        CTestGrid grid;
        grid.SetColumnCount(5);
        grid.AddRow();
        grid.AddRow();
        grid.PutText(3, 1, "3,1");
        // The default is set after the text. Defaults are thus looked up when a cell is read and
        // not copied into it when it is written.
        grid.WriteColumnDefault(3, cellDefault);
        ASSERT_EQ(grid.RegisterFont("Liberation Sans", 13, 700), nFont);
        c.fnWrite(grid);
        GridCell cell;
        grid.ReadCell(3, 1, cell);
        EXPECT_EQ(Str(cell.strText), Str(c.cellExpected.strText));
        EXPECT_EQ(cell.nAlignment, c.cellExpected.nAlignment);
        EXPECT_EQ(cell.nValueType, c.cellExpected.nValueType);
        EXPECT_EQ(cell.nTextStyle, c.cellExpected.nTextStyle);
        EXPECT_EQ(cell.crBackColour, c.cellExpected.crBackColour);
        EXPECT_EQ(cell.nFont, c.cellExpected.nFont);
        EXPECT_EQ(Str(grid.GetText(3, 1)), Str(c.cellExpected.strText));
        // The view shows the same.
        const QModelIndex index = grid.model()->index(1, 3);
        // The same cell is read through the model, which is what the view paints from, so the
        // store and the display cannot drift apart unnoticed.
        EXPECT_EQ(Str(grid.model()->data(index).toString()), Str(c.cellExpected.strText));
        EXPECT_EQ(grid.model()->data(index, Qt::TextAlignmentRole).value<Qt::Alignment>(),
                  QtAlignmentOf(c.cellExpected.nAlignment));
        EXPECT_EQ(grid.model()->data(index, Qt::FontRole).value<QFont>(),
                  grid.FontAt(c.cellExpected.nFont));
    }
    // Another column is untouched by the default.
    GridCell cell;
    m_grid.ReadCell(2, 1, cell);
    EXPECT_EQ(cell.nAlignment, kAlignLeft);
    EXPECT_FALSE(cell.crBackColour.isValid());
    // Cells outside the grid read empty and ignore writes.
    m_grid.PutText(9, 1, "x");
    // Neither a column nor a row past the end makes the grid grow, which the row count of 8 below
    // confirms.
    m_grid.PutText(1, 99, "x");
    EXPECT_EQ(Str(m_grid.GetText(9, 1)), "");
    EXPECT_EQ(Str(m_grid.GetText(1, 99)), "");
    EXPECT_EQ(m_grid.model()->rowCount(), 8);
}

TEST_F(GridControlTest, HeadingColumnsKeepValuesTheViewNeverShows) {
    // Heading columns have negative numbers, counted from -1 away from the cells, so three of them
    // are -1 to -3 and a write to -4 is dropped. They serve to keep values with a row, such as
    // "00042", without displaying them.
    m_grid.SetHeadingColumnCount(3);
    m_grid.SetHeadingWidth(0);
    m_grid.PutText(-3, 2, "B");
    m_grid.PutText(-2, 2, "00042");
    m_grid.PutText(-4, 2, "beyond the heading columns");
    EXPECT_EQ(Str(m_grid.GetText(-3, 2)), "B");
    EXPECT_EQ(Str(m_grid.GetText(-2, 2)), "00042");
    EXPECT_EQ(Str(m_grid.GetText(-4, 2)), "");
    EXPECT_EQ(Str(m_grid.GetText(-1, 2)), "");
    // The model has just the five ordinary columns, so the view has no index through which a
    // heading value could be reached.
    EXPECT_EQ(m_grid.model()->columnCount(), 5);
    EXPECT_FALSE(m_grid.verticalHeader()->isVisible());
    for (int nColumn = 0; nColumn < 5; ++nColumn)
        EXPECT_NE(Str(ViewData(nColumn, 2).toString()), "00042");
    // Rows removed above keep the values with their row.
    m_grid.RemoveRow(0);
    // The value written to row 2 is now found in row 1, as its row moved up by one.
    EXPECT_EQ(Str(m_grid.GetText(-2, 1)), "00042");
    // Fewer heading columns drop the values of the others.
    m_grid.SetHeadingColumnCount(2);
    // With two heading columns left, -1 and -2 remain valid and -3 reads as empty.
    EXPECT_EQ(Str(m_grid.GetText(-3, 1)), "");
    EXPECT_EQ(Str(m_grid.GetText(-2, 1)), "00042");
}

// ---------------------------------------------------------------------------
// Heading rows

TEST_F(GridControlTest, HeadingRowsShareTheirTotalHeight) {
    // In the table, nRow2 is the expected height of row -2, the top one, and nRow1 that of row -1
    // just above the cells.
    const struct {
        const char* pszName;
        std::function<void(CGridControl&)> fnSet;
        int nRow2, nRow1;
    } arrCases[] = {
        {"total split evenly", [](CGridControl& g) { g.SetHeadingHeight(40); }, 20, 20},
        {"row -1 hidden, total to row -2",
         [](CGridControl& g) {
             // The total of 40 first splits into 20 and 20. Once row -1 is at 0 it takes no share,
             // so the whole 17 goes to row -2.
             g.SetHeadingHeight(40);
             g.SetHeadingRowHeight(-1, 0);
             g.SetHeadingHeight(17);
         },
         17, 0},
        {"shown again",
         [](CGridControl& g) {
             g.SetHeadingRowHeight(-1, 0);
             g.SetHeadingRowHeight(-1, 17);
             g.SetHeadingRowHeight(-2, 17);
             g.SetHeadingHeight(34);
         },
         17, 17},
        {"in proportion, the rest to the top",
         [](CGridControl& g) {
             // Heights of 10 and 20 are scaled to a total of 61. Row -1 gets 61 * 20 / 30, rounded
             // down to 40, and row -2 gets the remaining 21, so that the rows always add up to the
             // total.
             g.SetHeadingRowHeight(-2, 10);
             g.SetHeadingRowHeight(-1, 20);
             g.SetHeadingHeight(61);
         },
         21, 40},
        {"all hidden", [](CGridControl& g) { g.SetHeadingHeight(0); }, 0, 0},
    };
    for (const auto& c : arrCases) {
        SCOPED_TRACE(c.pszName);
        CTestGrid grid;
        grid.SetColumnCount(3);
        grid.SetHeadingRowCount(2);
        c.fnSet(grid);
        EXPECT_EQ(grid.GetHeadingRowHeight(-2), c.nRow2);
        EXPECT_EQ(grid.GetHeadingRowHeight(-1), c.nRow1);
        EXPECT_EQ(grid.HeadingHeight(), c.nRow2 + c.nRow1);
        EXPECT_EQ(grid.horizontalHeader()->height(), c.nRow2 + c.nRow1);
        // A total of zero hides the header widget altogether.
        EXPECT_EQ(grid.horizontalHeader()->isHidden(), c.nRow2 + c.nRow1 == 0);
    }
}

TEST_F(GridControlTest, MergedHeadingCellIsPaintedAsOne) {
    m_grid.SetHeadingRowCount(2);
    m_grid.SetHeadingHeight(40);
    m_grid.AllowMerging(true);
    // Row -1 is emptied so that no text lies near the pixels probed further down.
    for (int nColumn = 0; nColumn < 5; ++nColumn)
        m_grid.PutText(nColumn, -1, QString());
    m_grid.PutText(1, -2, "B");
    m_grid.MergeCells(1, -2, 3, -2);
    EXPECT_EQ(Str(m_grid.GetText(1, -2)), "B");
    // MergeOrigin works on its arguments in place: the cell goes in and the origin comes out, so
    // it needs variables.
    int nColumn = 3, nRow = -2;
    m_grid.MergeOrigin(nColumn, nRow);
    EXPECT_EQ(nColumn, 1);
    EXPECT_EQ(nRow, -2);

    auto* pHeader = static_cast<CGridHeader*>(m_grid.horizontalHeader());
    const QRect rectMerged = pHeader->HeadingCellRect(2, -2);
    // Columns are 64 wide, so the merge of columns 1 to 3 starts at 64 and is 192 wide, whichever
    // of its columns is asked for. Two rows share the 40 pixels, 20 each. Row -3 does not exist
    // and gives an empty rectangle.
    EXPECT_EQ(rectMerged, QRect(64, 0, 3 * 64, 20));
    EXPECT_EQ(pHeader->HeadingCellRect(2, -1), QRect(128, 20, 64, 20));
    EXPECT_EQ(pHeader->HeadingCellRect(2, -3), QRect());

    // The line between columns 1 and 2 is drawn in row -1 only.
    const QImage image = pHeader->grab().toImage();
    const QRgb rgbLine = pHeader->palette().mid().color().rgb();
    // Pixel 127 is the last one of column 1, where its right line is drawn. Height 10 lies in row
    // -2 and height 30 in row -1, so the two probes tell the merged row from the unmerged one.
    const int nX = 64 + 64 - 1;
    EXPECT_EQ(image.pixel(nX, 30), rgbLine);
    EXPECT_NE(image.pixel(nX, 10), rgbLine);
    // and between columns 3 and 4 in both rows
    EXPECT_EQ(image.pixel(4 * 64 - 1, 10), rgbLine);
    EXPECT_EQ(image.pixel(4 * 64 - 1, 30), rgbLine);
}

// ---------------------------------------------------------------------------
// Merges, rows, columns and fonts

TEST_F(GridControlTest, MergesHaveOneOriginAndBecomeViewSpans) {
    // Takes the cell by value, since MergeOrigin overwrites both numbers, and returns what they
    // have become. A cell outside all merges comes back unchanged.
    auto origin = [&](int nColumn, int nRow) {
        m_grid.MergeOrigin(nColumn, nRow);
        return std::make_pair(nColumn, nRow);
    };
    m_grid.MergeCells(1, 1, 2, 3);
    EXPECT_EQ(origin(2, 3), std::make_pair(2, 3)) << "merging is off at first";

    m_grid.AllowMerging(true);
    m_grid.MergeCells(2, 3, 1, 1); // corners in any order
    // The first three cells lie in the merge and lead to its origin (1,1). The last three lie just
    // left of it, right of it and below it and must stay their own origin.
    const struct {
        int nColumn, nRow, nOriginColumn, nOriginRow;
    } arrInside[] = {{1, 1, 1, 1}, {2, 3, 1, 1}, {2, 1, 1, 1},
                     {0, 1, 0, 1}, {3, 2, 3, 2}, {1, 4, 1, 4}};
    for (const auto& c : arrInside)
        EXPECT_EQ(origin(c.nColumn, c.nRow), std::make_pair(c.nOriginColumn, c.nOriginRow))
            << c.nColumn << "," << c.nRow;
    // Qt's span functions take the row first, unlike the grid's own calls. This matters below,
    // where the two numbers differ.
    EXPECT_EQ(m_grid.rowSpan(1, 1), 3);
    EXPECT_EQ(m_grid.columnSpan(1, 1), 2);

    // A row removed above moves the merge up; one removed inside shrinks it.
    m_grid.RemoveRow(0);
    // The merge over rows 1 to 3 now covers rows 0 to 2. Removing row 1 next takes one from its
    // middle and leaves rows 0 and 1, so (2,2) is on its own again.
    EXPECT_EQ(origin(2, 2), std::make_pair(1, 0));
    m_grid.RemoveRow(1);
    EXPECT_EQ(origin(2, 1), std::make_pair(1, 0));
    EXPECT_EQ(origin(2, 2), std::make_pair(2, 2));
    EXPECT_EQ(m_grid.rowSpan(0, 1), 2);

    // An overlapping merge replaces it; a single cell undoes a merge.
    m_grid.MergeCells(2, 1, 3, 1);
    // The new merge shares the cell (2,1) with the old one. The old one is dropped whole and not
    // trimmed, so (1,1) becomes a plain cell and the span at row 0 goes back to 1.
    EXPECT_EQ(origin(1, 1), std::make_pair(1, 1));
    EXPECT_EQ(origin(3, 1), std::make_pair(2, 1));
    EXPECT_EQ(m_grid.rowSpan(0, 1), 1);
    EXPECT_EQ(m_grid.columnSpan(1, 2), 2);
    m_grid.MergeCells(2, 1, 2, 1);
    EXPECT_EQ(origin(3, 1), std::make_pair(3, 1));
    EXPECT_EQ(m_grid.columnSpan(1, 2), 1);

    // A merge on a removed row goes with it.
    m_grid.MergeCells(3, 3, 4, 3);
    EXPECT_EQ(m_grid.columnSpan(3, 3), 2);
    m_grid.RemoveRow(3);
    EXPECT_EQ(origin(4, 3), std::make_pair(4, 3));
    EXPECT_EQ(m_grid.columnSpan(3, 3), 1);
    // Three rows are gone by now: the original rows 0, 2 and 5. What is left is 1, 3, 4, 6 and 7,
    // so row 3 shows the text of the original row 6.
    EXPECT_EQ(Str(m_grid.GetText(4, 3)), "4,6");
}

TEST_F(GridControlTest, RowsAndColumnsWithTheirSizes) {
    // AddRow returns the index of the new row, 8 after rows 0 to 7.
    EXPECT_EQ(m_grid.AddRow(), 8);
    EXPECT_EQ(m_grid.RowCount(), 9);
    m_grid.RemoveRow(1);
    // A row that does not exist is ignored, so just one of the two calls lowers the count from 9
    // to 8.
    m_grid.RemoveRow(42);
    EXPECT_EQ(m_grid.RowCount(), 8);
    EXPECT_EQ(Str(m_grid.GetText(0, 1)), "0,2");
    EXPECT_EQ(Str(ViewData(0, 1).toString()), "0,2");
    m_grid.RemoveColumn(0);
    EXPECT_EQ(m_grid.ColumnCount(), 4);
    // With column 0 removed, the old column 1 moves into its place, and with row 1 removed
    // earlier, the old row 2 is at row 1. Hence "1,2".
    EXPECT_EQ(Str(ViewData(0, 1).toString()), "1,2");

    m_grid.SetRowHeight(2, 40);
    // Height 0 hides a row, and any other height set later shows it again. Columns and their
    // widths follow the same rule below.
    m_grid.SetRowHeight(3, 0);
    EXPECT_EQ(m_grid.rowHeight(2), 40);
    EXPECT_TRUE(m_grid.isRowHidden(3));
    EXPECT_EQ(m_grid.GetRowHeight(3), 0);
    m_grid.SetDefaultRowHeight(25);
    EXPECT_EQ(m_grid.rowHeight(0), 25);
    EXPECT_EQ(m_grid.rowHeight(2), 40) << "its own height outlives a new default";
    EXPECT_TRUE(m_grid.isRowHidden(3));
    m_grid.SetRowHeight(3, 17);
    EXPECT_FALSE(m_grid.isRowHidden(3));
    EXPECT_EQ(m_grid.rowHeight(3), 17);

    m_grid.SetColumnWidth(1, 0);
    EXPECT_TRUE(m_grid.isColumnHidden(1));
    EXPECT_EQ(m_grid.GetColumnWidth(1), 0);
    m_grid.SetColumnWidth(1, 50);
    EXPECT_FALSE(m_grid.isColumnHidden(1));
    EXPECT_EQ(m_grid.columnWidth(1), 50);
    EXPECT_TRUE(m_grid.m_listResizing.empty()) << "widths set by the program are no user drag";
}

TEST_F(GridControlTest, IdenticalFontsShareAnIndex) {
    // The cases register their fonts while the table is being built, in the order written, so all
    // indices exist before the first comparison. Fonts count as the same when face, height, weight
    // and slant agree, and the letter case of the face is ignored.
    const int nArial = m_grid.RegisterFont("Arial", 15, 400);
    CGridFont italic;
    italic.strFace = "Arial";
    italic.nHeight = 15;
    italic.bItalic = true;
    const struct {
        const char* pszName;
        int nIndex;
        bool bSame;
    } arrCases[] = {
        {"the same again", m_grid.RegisterFont("Arial", 15, 400), true},
        {"face in other letter case", m_grid.RegisterFont("ARIAL", 15, 400), true},
        {"bold", m_grid.RegisterFont("Arial", 15, 700), false},
        {"higher", m_grid.RegisterFont("Arial", 16, 400), false},
        {"italic", m_grid.RegisterFontEx(italic), false},
    };
    for (const auto& c : arrCases)
        EXPECT_EQ(c.nIndex == nArial, c.bSame) << c.pszName;
    EXPECT_EQ(m_grid.RegisterFontEx(italic), arrCases[4].nIndex);

    // A height is the font's cell height: its line fits in it.
    const QFont font = m_grid.FontAt(arrCases[2].nIndex);
    // The height of 15 is an upper limit for the whole line including ascent and descent, not a
    // pixel size for the letters. The second check keeps the font from being chosen much too
    // small.
    EXPECT_LE(QFontMetrics(font).height(), 15);
    EXPECT_GT(QFontMetrics(font).height(), 12);
    EXPECT_EQ(font.weight(), QFont::Bold);
    EXPECT_TRUE(m_grid.FontAt(arrCases[4].nIndex).italic());
    EXPECT_EQ(m_grid.FontDescriptionAt(arrCases[4].nIndex).bItalic, true);
    EXPECT_EQ(Str(m_grid.FontDescriptionAt(nArial).strFace), "Arial");

    m_grid.SetDefaultFont(arrCases[3].nIndex);
    EXPECT_EQ(m_grid.DefaultFontIndex(), arrCases[3].nIndex);
    // The new default must reach three places: the grid's index, the widget's own font, and the
    // cells that have no font set.
    const int nPixels = m_grid.FontAt(arrCases[3].nIndex).pixelSize();
    EXPECT_LE(QFontMetrics(m_grid.FontAt(arrCases[3].nIndex)).height(), 16);
    EXPECT_EQ(m_grid.font().pixelSize(), nPixels);
    EXPECT_EQ(ViewData(0, 0, Qt::FontRole).value<QFont>().pixelSize(), nPixels)
        << "cells without a font of their own";
}

// ---------------------------------------------------------------------------
// Keys

TEST_F(GridControlTest, ArrowKeysPassOverHiddenRows) {
    // With rows 2 and 3 hidden, Down from row 1 lands on 4 and Up from there returns to 1.
    m_grid.SetRowHeight(2, 0);
    m_grid.SetRowHeight(3, 0);
    m_grid.MoveTo(1, 1);
    PressKey(&m_grid, Qt::Key_Down);
    EXPECT_EQ(m_grid.CurrentRow(), 4);
    EXPECT_EQ(m_grid.CurrentColumn(), 1);
    PressKey(&m_grid, Qt::Key_Up);
    EXPECT_EQ(m_grid.CurrentRow(), 1);
    m_grid.MoveToRow(6);
    EXPECT_EQ(m_grid.CurrentRow(), 6);
    EXPECT_EQ(m_grid.CurrentColumn(), 1);
    // MoveTo and MoveToRow are calls by the program and do not pass through OnGridKey, so the log
    // holds just the two arrow keys.
    EXPECT_EQ(m_grid.m_listKeys, (std::vector<unsigned>{Qt::Key_Down, Qt::Key_Up}));
}

TEST_F(GridControlTest, KeysGoToOnGridKeyFirst) {
    // Each case starts in row 2 and presses Down: the kit's own move ends in 3, a handled key
    // stays in 2, and a key rewritten to Up ends in 1.
    const struct {
        const char* pszName;
        int nHandled;
        unsigned nChangedTo; // 0: unchanged
        int nExpectedRow;
    } arrCases[] = {
        {"not handled: the kit moves", 0, 0, 3},
        {"handled: nothing moves", 1, 0, 2},
        {"changed into Up and not handled", 0, Qt::Key_Up, 1},
    };
    for (const auto& c : arrCases) {
        SCOPED_TRACE(c.pszName);
        m_grid.m_fnGridKey = [&](unsigned* pKey) {
            if (c.nChangedTo)
                *pKey = c.nChangedTo;
            return c.nHandled;
        };
        m_grid.MoveTo(0, 2);
        m_grid.m_listKeys.clear();
        PressKey(&m_grid, Qt::Key_Down);
        // The log shows Down even where the handler changes the key, because the grid passes the
        // original key and the recording comes before the change.
        EXPECT_EQ(m_grid.m_listKeys, std::vector<unsigned>{Qt::Key_Down});
        EXPECT_EQ(m_grid.CurrentRow(), c.nExpectedRow);
    }
}

TEST_F(GridControlTest, TypedCharactersGoToOnGridCharThenStartAnEdit) {
    m_grid.MoveTo(2, 1);
    m_grid.m_fnGridChar = [](unsigned*) { return 1; };
    TypeText(&m_grid, "7");
    EXPECT_EQ(m_grid.m_listChars, std::vector<unsigned>{'7'});
    EXPECT_FALSE(m_grid.IsEditing()) << "handled by the grid";

    // With Ctrl held, the key event carries the control character 3 as its text. It must not reach
    // OnGridChar, where it would start an edit.
    PressKey(&m_grid, Qt::Key_C, "\x03", Qt::ControlModifier);
    EXPECT_EQ(m_grid.m_listChars.size(), 1u) << "Ctrl+C is no character";

    m_grid.m_fnGridChar = [](unsigned* pChar) {
        *pChar = 'x';
        return 0;
    };
    TypeText(&m_grid, QStringLiteral("ä"));
    // The handler receives the code point 0xE4 as one character, not the two bytes of its UTF-8
    // form.
    EXPECT_EQ(m_grid.m_listChars.back(), 0xE4u);
    ASSERT_TRUE(m_grid.IsEditing()) << "not handled: the kit edits with the (changed) character";
    EXPECT_EQ(Str(Editor()->text()), "x");
}

// ---------------------------------------------------------------------------
// Editing

TEST_F(GridControlTest, BeginEditOpensTheEditorOnTheCurrentCell) {
    // The key passed to BeginEdit decides how the editor opens. 0 selects the old text, so that
    // typing replaces it; 13 puts the caret at the end, so that typing adds to it; a printable
    // character takes the place of the text at once.
    const struct {
        const char* pszName;
        int nKey;
        const char* pszText;
        bool bSelected;
    } arrCases[] = {
        {"no key: the text, selected", 0, "12.50", true},
        {"carriage return: the text, caret at its end", 13, "12.50", false},
        {"a character replaces the text", '7', "7", false},
    };
    for (const auto& c : arrCases) {
        SCOPED_TRACE(c.pszName);
        m_grid.PutText(3, 2, "12.50");
        m_grid.MoveTo(3, 2);
        m_grid.BeginEdit(c.nKey);
        ASSERT_TRUE(m_grid.IsEditing());
        ASSERT_NE(Editor(), nullptr);
        EXPECT_EQ(Str(Editor()->text()), c.pszText);
        EXPECT_EQ(Editor()->hasSelectedText(), c.bSelected);
        if (!c.bSelected) {
            EXPECT_EQ(Editor()->cursorPosition(), Editor()->text().size());
        }
        // The grid has to ask CanStartEdit for the cell that is edited, column first.
        EXPECT_EQ(m_grid.m_listCanStartEdit.back(), std::make_pair(3, 2));
        // Closes the editor so that the next case starts from an idle grid. The unchanged EndEdit
        // script accepts the cancel.
        PressKey(Editor(), Qt::Key_Escape);
        EXPECT_FALSE(m_grid.IsEditing());
    }
    // Refused by CanStartEdit; asked for the origin of a merge.
    m_grid.AllowMerging(true);
    m_grid.MergeCells(0, 4, 1, 5);
    // The current cell is the last one of the merge, but the question must be put for its origin
    // (0,4), which is where the text is kept.
    m_grid.MoveTo(1, 5);
    m_grid.m_bAllowEdit = false;
    m_grid.BeginEdit('7');
    EXPECT_FALSE(m_grid.IsEditing());
    EXPECT_EQ(m_grid.m_listCanStartEdit.back(), std::make_pair(0, 4));
    EXPECT_EQ(Str(m_grid.GetText(0, 4)), "0,4");
}

TEST_F(GridControlTest, EveryTypedCharacterPassesFilterEditChar) {
    // Digits and control characters pass, a comma becomes a point, the rest is dropped.
    m_grid.m_fnFilter = [](unsigned* pChar) {
        // The comma is replaced before the test, so it passes as a point. Characters below 32 have
        // to pass as well, or Backspace, which arrives as 8, would be dropped.
        if (*pChar == ',')
            *pChar = '.';
        return (*pChar < 32 || QChar(*pChar).isDigit() || *pChar == '.') ? 1 : 0;
    };
    m_grid.MoveTo(3, 2);
    // The character that opens the editor goes through the filter too, which is why '1' heads the
    // list checked below.
    m_grid.BeginEdit('1');
    ASSERT_TRUE(m_grid.IsEditing());
    // After '1' the filter drops 'a', keeps '2', turns ',' into '.', keeps '5' and drops 'x',
    // which leaves "12.5".
    TypeText(Editor(), "a2,5x");
    EXPECT_EQ(Str(Editor()->text()), "12.5");
    TypeText(Editor(), "\b");
    EXPECT_EQ(Str(Editor()->text()), "12.");
    // The list holds the characters as typed, so it shows the comma and not the point it became,
    // and the dropped letters are in it too.
    EXPECT_EQ(m_grid.m_listFiltered, (std::vector<unsigned>{'1', 'a', '2', ',', '5', 'x', 8}));
    PressKey(Editor(), Qt::Key_Delete);
    PressKey(Editor(), Qt::Key_Left);
    EXPECT_EQ(m_grid.m_listFiltered.size(), 7u) << "Delete and arrows are no characters";
    EXPECT_TRUE(m_grid.IsEditing());
}

TEST_F(GridControlTest, EndEditAcceptsRefusesOrCancels) {
    // nAnswer is what EndEdit returns. It is asked for Escape as well as for Enter, and 0 keeps
    // the editor open in both cases.
    const struct {
        const char* pszName;
        int nKey;
        int nAnswer;
        bool bHandlerWrites;
        bool bStillEditing;
        const char* pszCell;
    } arrCases[] = {
        {"Enter accepted", Qt::Key_Return, 1, false, false, "42"},
        {"Enter refused", Qt::Key_Return, 0, false, true, "3,2"},
        {"Escape accepted", Qt::Key_Escape, 1, false, false, "3,2"},
        {"Escape refused", Qt::Key_Escape, 0, false, true, "3,2"},
        {"accepted, the handler writes the cell", Qt::Key_Tab, 1, true, false, "42.00"},
    };
    for (const auto& c : arrCases) {
        SCOPED_TRACE(c.pszName);
        m_grid.PutText(3, 2, "3,2");
        m_grid.m_listEndEdits.clear();
        // When the handler writes the cell itself, as it would to format a number, its "42.00"
        // must stay and not be overwritten by the typed "42" after the call.
        m_grid.m_fnEndEdit = [&](int nColumn, int nRow, const QString&, bool) {
            if (c.bHandlerWrites)
                m_grid.PutText(nColumn, nRow, "42.00");
            return c.nAnswer;
        };
        m_grid.MoveTo(3, 2);
        // The edit opens with '4' in place of the old text, and the "2" typed next makes it "42".
        m_grid.BeginEdit('4');
        ASSERT_TRUE(m_grid.IsEditing());
        TypeText(Editor(), "2");
        PressKey(Editor(), c.nKey);
        ASSERT_EQ(m_grid.m_listEndEdits.size(), 1u);
        EXPECT_EQ(m_grid.m_listEndEdits[0].nColumn, 3);
        EXPECT_EQ(m_grid.m_listEndEdits[0].nRow, 2);
        EXPECT_EQ(Str(m_grid.m_listEndEdits[0].strText), "42");
        EXPECT_EQ(m_grid.m_listEndEdits[0].bCancelled, c.nKey == Qt::Key_Escape);
        EXPECT_EQ(m_grid.IsEditing(), c.bStillEditing);
        EXPECT_EQ(Str(m_grid.GetText(3, 2)), c.pszCell);
        // A refused edit is still open and would disturb the next case, so the script is switched
        // to accept and the editor cancelled.
        if (m_grid.IsEditing()) {
            m_grid.m_fnEndEdit = [](int, int, const QString&, bool) { return 1; };
            PressKey(Editor(), Qt::Key_Escape);
            ASSERT_FALSE(m_grid.IsEditing());
        }
    }
}

TEST_F(GridControlTest, ContinueEditFollowsTheKeyThatEndedTheEdit) {
    // Row 4 is hidden so that the row below row 3 is 5, which shows that the proposed next cell
    // passes over hidden rows.
    m_grid.SetRowHeight(4, 0);
    // The proposed cell depends on the key that ended the edit: down for Enter, Down and Tab, up
    // for Up, and the same cell for F2. The column stays 2 throughout.
    const struct {
        const char* pszName;
        int nKey;
        int nNextRow;
    } arrCases[] = {
        {"Enter: the next shown row below", Qt::Key_Return, 5},
        {"Down", Qt::Key_Down, 5},
        {"Tab", Qt::Key_Tab, 5},
        {"Up: the row above", Qt::Key_Up, 2},
        {"F2: the same cell", Qt::Key_F2, 3},
    };
    for (const auto& c : arrCases) {
        SCOPED_TRACE(c.pszName);
        m_grid.m_listContinues.clear();
        m_grid.m_nContinue = 0;
        m_grid.MoveTo(2, 3);
        m_grid.BeginEdit('5');
        PressKey(Editor(), c.nKey);
        ASSERT_EQ(m_grid.m_listContinues.size(), 1u);
        // The record was made inside the call. It shows that the grid stores the text and closes
        // the editor first and then asks, so a handler can already read the new value.
        const CTestGrid::CContinue& call = m_grid.m_listContinues[0];
        EXPECT_EQ(call.nColumn, 2);
        EXPECT_EQ(call.nRow, 3);
        EXPECT_EQ(call.nNextColumn, 2);
        EXPECT_EQ(call.nNextRow, c.nNextRow);
        EXPECT_EQ(Str(call.strCellText), "5") << "the text is in the cell before ContinueEdit";
        EXPECT_FALSE(call.bEditorOpen);
        EXPECT_FALSE(m_grid.IsEditing()) << "0: no further edit";
        EXPECT_EQ(m_grid.CurrentRow(), 3);
    }
    // Non-zero moves to the next cell and edits it.
    m_grid.m_nContinue = 1;
    m_grid.MoveTo(2, 3);
    m_grid.BeginEdit('6');
    // Key_Enter is the key of the number pad and must act like Key_Return. The editor that is open
    // afterwards is a new one on row 5, with that cell's own text "2,5".
    PressKey(Editor(), Qt::Key_Enter);
    EXPECT_EQ(Str(m_grid.GetText(2, 3)), "6");
    EXPECT_EQ(m_grid.CurrentRow(), 5);
    ASSERT_TRUE(m_grid.IsEditing());
    EXPECT_EQ(Str(Editor()->text()), "2,5");
    // Escape ends without ContinueEdit.
    m_grid.m_listContinues.clear();
    // m_nContinue is still 1 here, so it is the Escape and not the answer that ends the editing.
    PressKey(Editor(), Qt::Key_Escape);
    EXPECT_TRUE(m_grid.m_listContinues.empty());
}

TEST_F(GridControlTest, EditEndedByTheViewOrAShapeChange) {
    // Moving away accepts the text as Enter would, but the target is already given, so
    // ContinueEdit is not asked.
    m_grid.MoveTo(1, 1);
    m_grid.BeginEdit('9');
    m_grid.MoveTo(1, 5); // the view moves the current cell away
    EXPECT_FALSE(m_grid.IsEditing());
    ASSERT_EQ(m_grid.m_listEndEdits.size(), 1u);
    EXPECT_FALSE(m_grid.m_listEndEdits[0].bCancelled);
    EXPECT_EQ(Str(m_grid.GetText(1, 1)), "9");
    EXPECT_TRUE(m_grid.m_listContinues.empty());

    // The edit is open on (1,5) when a row above it is removed. Its position no longer holds, so
    // it is cancelled: the '8' is lost, and the old text "1,5" is found one row up, in row 4.
    m_grid.BeginEdit('8');
    m_grid.RemoveRow(0);
    EXPECT_FALSE(m_grid.IsEditing());
    ASSERT_EQ(m_grid.m_listEndEdits.size(), 2u);
    EXPECT_TRUE(m_grid.m_listEndEdits[1].bCancelled);
    EXPECT_EQ(Str(m_grid.GetText(1, 4)), "1,5");
}

// ---------------------------------------------------------------------------
// Tips, popup menu, focus frame, column drag

TEST_F(GridControlTest, CellTipsBreakLinesAndShow) {
    m_grid.AllowMerging(true);
    m_grid.MergeCells(1, 2, 1, 3);
    // The text mixes "\r\n" and "\n\r". Each pair has to become a single line break, since
    // otherwise the tip would show empty lines.
    m_grid.m_strTip = "Kapitel 211 (1998):\r\nBaumeister\n\rRohbau";
    const QPoint pt = CellCentre(1, 3);
    EXPECT_EQ(Str(m_grid.CellTipAt(pt)), "") << "tips are off at first";
    EXPECT_TRUE(m_grid.m_listTips.empty());

    m_grid.ShowCellTips(true);
    // No text from CellTipText: no tip.
    m_grid.m_nTipAnswer = 0;
    QToolTip::hideText();
    ASSERT_FALSE(QToolTip::isVisible());
    QHelpEvent helpNone(QEvent::ToolTip, pt, m_grid.viewport()->mapToGlobal(pt));
    EXPECT_TRUE(m_grid.viewportEvent(&helpNone));
    EXPECT_EQ(Str(m_grid.CellTipAt(pt)), "");
    EXPECT_FALSE(QToolTip::isVisible());

    m_grid.m_nTipAnswer = 1;
    EXPECT_EQ(Str(m_grid.CellTipAt(pt)), "Kapitel 211 (1998):\nBaumeister\nRohbau");
    // The point was taken from the cell (1,3), the lower half of the merge, yet the question is
    // put for (1,2).
    EXPECT_EQ(m_grid.m_listTips.back(), (std::vector<int>{1, 2, 1}))
        << "asked for the merge's origin, section 1";

    QHelpEvent help(QEvent::ToolTip, pt, m_grid.viewport()->mapToGlobal(pt));
    EXPECT_TRUE(m_grid.viewportEvent(&help));
    EXPECT_TRUE(QToolTip::isVisible());
    EXPECT_EQ(Str(QToolTip::text()), "Kapitel 211 (1998):\nBaumeister\nRohbau");
}

TEST_F(GridControlTest, ScrollTipNamesTheTopRowWhileDragging) {
    // Brings the grid to 200 rows of 20 pixels, far more than fit in the window, so that the
    // scroll bar has a range.
    for (int nRow = 8; nRow < 200; ++nRow)
        m_grid.AddRow();
    QApplication::processEvents();
    QScrollBar* pBar = m_grid.verticalScrollBar();
    ASSERT_GT(pBar->maximum(), 0);
    pBar->setValue(200); // not dragged: no tip
    EXPECT_TRUE(m_grid.m_listScrollTips.empty());
    m_grid.ShowScrollTips(true);
    // Marks the slider as held, which makes the next change of value look like a drag by the user.
    pBar->setSliderDown(true);
    // Scrolling goes by pixels: 1005 is 5 pixels into row 50, which starts at 1000. The tip names
    // this partly hidden row, the same one that rowAt(0) finds.
    pBar->setValue(20 * 50 + 5);
    ASSERT_FALSE(m_grid.m_listScrollTips.empty());
    EXPECT_EQ(m_grid.m_listScrollTips.back(), 50);
    EXPECT_EQ(m_grid.rowAt(0), 50);
    EXPECT_EQ(Str(QToolTip::text()), "Zeile 50");
    pBar->setSliderDown(false);
}

TEST_F(GridControlTest, PopupMenuOverACellRunsTheChosenCommand) {
    // The data of an action is its command number. The separator is an action as well, so "ohne
    // Nummer" has index 2, which the third case chooses to show that its number 12 is not passed
    // on.
    auto fill = [](QMenu* pMenu) {
        pMenu->addAction("Kurztext")->setData(4001);
        pMenu->addSeparator();
        pMenu->addAction("ohne Nummer")->setData(12);
    };
    const struct {
        const char* pszName;
        bool bAllowed;
        int nAnswer;
        int nChosen;
        int nCommand; // 0: none
    } arrCases[] = {
        {"chosen item", true, 1, 0, 4001},
        {"nothing chosen", true, 1, -1, 0},
        {"an id up to 999 is no command", true, 1, 2, 0},
        {"OnPopupMenu says no", true, 0, 0, 0},
        {"menus not allowed", false, 1, 0, 0},
    };
    for (const auto& c : arrCases) {
        SCOPED_TRACE(c.pszName);
        m_grid.AllowPopupMenu(c.bAllowed);
        m_grid.m_nPopupAnswer = c.nAnswer;
        m_grid.m_nChosenAction = c.nChosen;
        m_grid.m_fnFillMenu = fill;
        m_grid.m_listPopupMenus.clear();
        m_grid.m_listCommands.clear();
        // Puts the current cell elsewhere, so that the checks below show that the right click
        // itself moved it to (3,4).
        m_grid.MoveTo(0, 0);
        const QPoint pt = CellCentre(3, 4);
        QContextMenuEvent event(QContextMenuEvent::Mouse, pt, m_grid.viewport()->mapToGlobal(pt));
        QApplication::sendEvent(m_grid.viewport(), &event);
        if (!c.bAllowed) {
            EXPECT_TRUE(m_grid.m_listPopupMenus.empty());
            continue;
        }
        ASSERT_EQ(m_grid.m_listPopupMenus.size(), 1u);
        // The last number is the count of actions on arrival. It is 0 in the later cases too, so
        // entries from an earlier popup are not carried over.
        EXPECT_EQ(m_grid.m_listPopupMenus[0], (std::vector<int>{3, 4, 1, 0}))
            << "an empty menu for section 1";
        EXPECT_EQ(m_grid.CurrentRow(), 4);
        EXPECT_EQ(m_grid.CurrentColumn(), 3);
        // The command arrives with the cell and section the menu was opened for, followed by its
        // number.
        if (c.nCommand) {
            EXPECT_EQ(m_grid.m_listCommands,
                      (std::vector<std::vector<int>>{{3, 4, 1, c.nCommand}}));
        } else {
            EXPECT_TRUE(m_grid.m_listCommands.empty());
        }
    }
}

TEST_F(GridControlTest, FocusFrameAndBackgroundsArePainted) {
    m_grid.PutBackColour(0, 0, QColor(255, 0, 0));
    m_grid.MoveTo(2, 1);
    // Grabbing the viewport paints it at once, so the focus frame is recorded without waiting for
    // the event loop.
    const QImage image = m_grid.viewport()->grab().toImage();
    const QRect rect = m_grid.visualRect(m_grid.model()->index(1, 2));
    ASSERT_FALSE(m_grid.m_listFocusFrames.empty());
    EXPECT_EQ(m_grid.m_listFocusFrames.back(), rect);
    // Two opposite corners in the frame's colour show that the frame runs along the outermost
    // pixels of the cell.
    EXPECT_EQ(image.pixelColor(rect.topLeft()), QColor(32, 32, 32));
    EXPECT_EQ(image.pixelColor(rect.bottomRight()), QColor(32, 32, 32));
    // One pixel in from the corner keeps the probe clear of lines drawn along the cell's edge. The
    // cell below has no background of its own and must be white.
    EXPECT_EQ(
        image.pixelColor(m_grid.visualRect(m_grid.model()->index(0, 0)).topLeft() + QPoint(1, 1)),
        QColor(255, 0, 0));
    EXPECT_EQ(
        image.pixelColor(m_grid.visualRect(m_grid.model()->index(0, 1)).topLeft() + QPoint(1, 1)),
        QColor(Qt::white));
}

TEST_F(GridControlTest, DraggingAColumnEdgeAsksOnColumnResizing) {
    QHeaderView* pHeader = m_grid.horizontalHeader();
    QWidget* pView = pHeader->viewport();
    // The last pixel of column 1, close enough to the border for the header to take the press as
    // the start of a resize.
    const int nEdge = pHeader->sectionViewportPosition(1) + pHeader->sectionSize(1) - 1;
    const int nY = pHeader->height() / 2;
    SendMouse(pView, QEvent::MouseButtonPress, QPoint(nEdge, nY), Qt::LeftButton);
    SendMouse(pView, QEvent::MouseMove, QPoint(nEdge - 20, nY), Qt::LeftButton);
    // Starting from 64, 20 pixels to the left give 44, which the handler leaves as it is.
    EXPECT_EQ(m_grid.columnWidth(1), 44);
    // 60 pixels to the left would give 4. The handler is asked with that width and raises it to
    // 10, which both Qt's header and the grid must then report.
    SendMouse(pView, QEvent::MouseMove, QPoint(nEdge - 60, nY), Qt::LeftButton);
    SendMouse(pView, QEvent::MouseButtonRelease, QPoint(nEdge - 60, nY), Qt::NoButton);
    ASSERT_FALSE(m_grid.m_listResizing.empty());
    EXPECT_EQ(m_grid.m_listResizing.front(), std::make_pair(1, 44));
    EXPECT_EQ(m_grid.m_listResizing.back().first, 1);
    EXPECT_LT(m_grid.m_listResizing.back().second, 10);
    EXPECT_EQ(m_grid.columnWidth(1), 10) << "the width the handler gave";
    EXPECT_EQ(m_grid.GetColumnWidth(1), 10);
}

// ---------------------------------------------------------------------------
// Creation

TEST(GridControlCreate, CreateControlAndAttachToAPlaceholder) {
    // The parent is declared before the grid so that the grid is destroyed first. The other way
    // round, the parent would delete a child that lives on the stack. The same order is kept for
    // the dialog and the bare widget below.
    QWidget parent;
    CTestGrid grid;
    EXPECT_TRUE(grid.CreateControl(&parent, QRect(5, 6, 200, 100), 1234));
    EXPECT_EQ(grid.parentWidget(), &parent);
    EXPECT_EQ(grid.geometry(), QRect(5, 6, 200, 100));
    EXPECT_EQ(Str(grid.objectName()), "grid1234");
    EXPECT_EQ(grid.m_nSetups, 1);

    QWidget dialog;
    // The placeholder sits between two other items. The grid has to take over its place, index 1,
    // while the placeholder leaves the layout and is hidden.
    auto* pLayout = new QVBoxLayout(&dialog);
    pLayout->addWidget(new QLabel("oben"));
    auto* pPlaceholder = new QLabel("Grid");
    pLayout->addWidget(pPlaceholder);
    pLayout->addWidget(new QPushButton("unten"));
    CTestGrid attached;
    EXPECT_TRUE(attached.AttachToDialogItem(pPlaceholder));
    EXPECT_EQ(attached.parentWidget(), &dialog);
    EXPECT_EQ(pLayout->indexOf(&attached), 1);
    EXPECT_EQ(pLayout->indexOf(pPlaceholder), -1);
    EXPECT_TRUE(pPlaceholder->isHidden());
    EXPECT_EQ(attached.m_nSetups, 1);

    // Without a layout there is no index to take over, so the grid gets the placeholder's geometry
    // instead.
    QWidget bare;
    auto* pFixed = new QLabel("Grid", &bare);
    pFixed->setGeometry(10, 20, 300, 150);
    CTestGrid placed;
    EXPECT_TRUE(placed.AttachToDialogItem(pFixed));
    EXPECT_EQ(placed.geometry(), QRect(10, 20, 300, 150));
    // A null placeholder is refused and must not run OnGridSetup again, so the count below stays
    // at 1.
    EXPECT_FALSE(placed.AttachToDialogItem(nullptr));
    EXPECT_EQ(placed.m_nSetups, 1);
}

// ---------------------------------------------------------------------------
// Bulk changes with painting off

TEST(GridControlBulk, TwentyThousandRowsWithPaintingOff) {
    CTestGrid grid;
    grid.resize(400, 300);
    grid.SetColumnCount(4);
    grid.SetHeadingColumnCount(3);
    grid.AllowMerging(true);
    grid.show();
    constexpr int kRows = 20000;
    // From here on, changes go to the grid's store while the model keeps reporting the old state.
    // Switching painting on brings the view up to date in one step.
    grid.SetPainting(false);
    for (int i = 0; i < kRows; ++i) {
        const int nRow = grid.AddRow();
        ASSERT_EQ(nRow, i);
        grid.PutText(0, nRow, QString::number(i));
        // The row number padded to five digits, so 42 becomes "00042". toInt reads it back below
        // as the plain number.
        grid.PutText(-2, nRow, QStringLiteral("%1").arg(i, 5, 10, QLatin1Char('0')));
        // Hides rows 1, 4, 7 and so on. Rows that also divide by 7, such as 7, get height 40
        // straight afterwards and are shown, so the later height must win.
        if (i % 3 == 1)
            grid.SetRowHeight(nRow, 0);
        if (i % 7 == 0)
            grid.SetRowHeight(nRow, 40); // shown again where both apply
        // Merges columns 1 and 2 over two rows at a time: 8 and 9, 18 and 19, and so on. Row 12348
        // is the first row of such a merge, made when i was 12349.
        if (i % 10 == 9)
            grid.MergeCells(1, nRow - 1, 2, nRow);
    }
    grid.MoveToRow(kRows - 2);
    EXPECT_EQ(grid.RowCount(), kRows);
    EXPECT_EQ(grid.model()->rowCount(), 0) << "the view sees no change while painting is off";
    // The current row is kept by the grid itself, so it is right although the view has no rows
    // yet. Once painting is back on, Qt's current index has to follow it.
    EXPECT_EQ(grid.CurrentRow(), kRows - 2);
    grid.SetPainting(true);

    EXPECT_EQ(grid.model()->rowCount(), kRows);
    // The picks cover the kinds of row there are: 0 and 7 have height 40, 7 after being hidden
    // first, 1 and 4 stay hidden, and 12345 has the default height. The last row, 19999, divides
    // by 7 and so is shown as well.
    for (int nRow : {0, 1, 4, 7, 12345, kRows - 1}) {
        SCOPED_TRACE(nRow);
        const bool bHidden = nRow % 3 == 1 && nRow % 7 != 0;
        EXPECT_EQ(Str(grid.model()->data(grid.model()->index(nRow, 0)).toString()),
                  Str(QString::number(nRow)));
        EXPECT_EQ(grid.GetText(-2, nRow).toInt(), nRow);
        EXPECT_EQ(grid.isRowHidden(nRow), bHidden);
        if (!bHidden) {
            EXPECT_EQ(grid.rowHeight(nRow), nRow % 7 == 0 ? 40 : grid.DefaultRowHeight());
        }
    }
    EXPECT_EQ(grid.rowSpan(12348, 1), 2);
    EXPECT_EQ(grid.columnSpan(12348, 1), 2);
    EXPECT_EQ(grid.currentIndex().row(), kRows - 2);

    // A rebuild removes every row from the last to the first.
    grid.SetPainting(false);
    // Going from the last row to the first leaves the indices of the rows still to be removed
    // unchanged.
    for (int nRow = grid.RowCount() - 1; nRow >= 0; --nRow)
        grid.RemoveRow(nRow);
    grid.SetPainting(true);
    EXPECT_EQ(grid.model()->rowCount(), 0);
    // A grid without rows has no current row and reports -1.
    EXPECT_EQ(grid.CurrentRow(), -1);
}

// ---------------------------------------------------------------------------
// Page breaks

struct PageBreakCase {
    const char* pszName;
    // One height per row; 0 stands for a hidden row, which takes no room.
    std::vector<int> listHeights;
    // First and last row of each merge, both included. The merge {1, 2} on a page of 25 with rows
    // of 10 moves to the next page whole, giving {0, 0}, {1, 2}, {3, 3}. The merge {0, 3} needs 40
    // and fits on no page, so it is cut after two rows.
    std::vector<std::pair<int, int>> listSpans;
    int nPageHeight;
    // Comes off the room on each page: 29 less 10 leaves 19, enough for one row of 10, while 30
    // less 10 leaves 20 and takes two. Headings higher than the page still let one row through per
    // page, so the breaking always comes to an end.
    int nHeadingHeight;
    // First and last row of each page, both included. Pages follow on without a gap, and hidden
    // rows stay with the page before: heights 10, 10, 0, 0, 10 on a page of 20 give {0, 3} and {4,
    // 4}.
    std::vector<std::pair<int, int>> listExpected;
};

class PageBreakTest : public testing::TestWithParam<PageBreakCase> {};

TEST_P(PageBreakTest, Pages) {
    // ComputePageBreaks is static and works on plain numbers, so these cases need neither a widget
    // nor a printer.
    const PageBreakCase& c = GetParam();
    EXPECT_EQ(CGridControl::ComputePageBreaks(c.listHeights, c.listSpans, c.nPageHeight,
                                              c.nHeadingHeight),
              c.listExpected);
}

INSTANTIATE_TEST_SUITE_P(
    GridControl, PageBreakTest,
    testing::Values(
        PageBreakCase{"no rows", {}, {}, 100, 0, {}},
        PageBreakCase{"two rows a page", {10, 10, 10, 10}, {}, 25, 0, {{0, 1}, {2, 3}}},
        PageBreakCase{"exactly full", {10, 10, 10, 10}, {}, 20, 0, {{0, 1}, {2, 3}}},
        PageBreakCase{"headings take room on each page",
                      {10, 10, 10, 10},
                      {},
                      29,
                      10,
                      {{0, 0}, {1, 1}, {2, 2}, {3, 3}}},
        PageBreakCase{"headings that leave room", {10, 10, 10, 10}, {}, 30, 10, {{0, 1}, {2, 3}}},
        PageBreakCase{
            "hidden rows never start a page", {10, 10, 0, 0, 10}, {}, 20, 0, {{0, 3}, {4, 4}}},
        PageBreakCase{"hidden rows at the start", {0, 10, 10}, {}, 10, 0, {{0, 1}, {2, 2}}},
        PageBreakCase{
            "a row taller than a page", {10, 50, 10}, {}, 30, 0, {{0, 0}, {1, 1}, {2, 2}}},
        PageBreakCase{"a merge is kept together",
                      {10, 10, 10, 10},
                      {{1, 2}},
                      25,
                      0,
                      {{0, 0}, {1, 2}, {3, 3}}},
        PageBreakCase{"a merge too tall for a page is cut",
                      {10, 10, 10, 10},
                      {{0, 3}},
                      25,
                      0,
                      {{0, 1}, {2, 3}}},
        PageBreakCase{"a merge on one page is no matter",
                      {10, 10, 10, 10},
                      {{0, 1}},
                      25,
                      0,
                      {{0, 1}, {2, 3}}},
        PageBreakCase{"a merge whose first rows are hidden",
                      {10, 10, 0, 10, 10},
                      {{2, 4}},
                      35,
                      0,
                      {{0, 2}, {3, 4}}},
        PageBreakCase{"a merge that would leave no shown row",
                      {0, 10, 10},
                      {{1, 2}},
                      15,
                      0,
                      {{0, 1}, {2, 2}}},
        PageBreakCase{"merges in a chain",
                      {10, 10, 10, 10, 10},
                      {{1, 2}, {2, 3}},
                      35,
                      0,
                      {{0, 0}, {1, 3}, {4, 4}}},
        PageBreakCase{"headings higher than the page", {10, 10}, {}, 10, 20, {{0, 0}, {1, 1}}}),
    [](const testing::TestParamInfo<PageBreakCase>& info) {
        // gtest allows only letters, digits and underscores in test names, so other characters
        // become '_'. Names must also stay unique after this. The cast is needed because isalnum
        // is undefined for negative char values.
        std::string strName;
        for (const char* p = info.param.pszName; *p; ++p)
            strName += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
        return strName;
    });

// ---------------------------------------------------------------------------
// Printing

using test::PdfPages;

QString RowLabel(int nRow) {
    // Pads the number to four digits, so 12 gives "Zeile-0012". The equal width keeps one label
    // from being part of another; without it a search for row 1 would also hit row 12.
    return QStringLiteral("Zeile-%1").arg(nRow, 4, 10, QLatin1Char('0'));
}

class GridControlPrintTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        m_grid.SetColumnCount(4);
        m_grid.SetDefaultRowHeight(20);
        m_grid.SetHeadingRowCount(2);
        m_grid.SetHeadingHeight(40);
        m_grid.AllowMerging(true);
        m_grid.PutText(1, -2, "Bezeichnung");
        m_grid.MergeCells(1, -2, 2, -2);
        m_grid.PutText(3, -2, "Preis");
        m_grid.PutText(1, -1, ":OGL");
        m_grid.PutText(2, -1, ":EKG");
        for (int nRow = 0; nRow < 120; ++nRow) {
            m_grid.AddRow();
            m_grid.PutText(0, nRow, RowLabel(nRow));
        }
        // A hidden row with a text found nowhere else, so that a page on which it was printed can
        // be recognised.
        m_grid.PutText(1, 10, "Versteckt");
        m_grid.SetRowHeight(10, 0);
    }

    QTemporaryDir m_dir;
    CTestGrid m_grid;
};

TEST_F(GridControlPrintTest, PdfPagesCarryTheHeadingsAndTheirRows) {
    const QString strPdf = m_dir.filePath("bill.pdf");
    QPdfWriter writer(strPdf);
    writer.setResolution(300);
    writer.setPageSize(QPageSize(QPageSize::A4));
    // The writer's own margins are zero, so that the 25 mm the grid leaves are the only ones in
    // the calculation below.
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    m_grid.SetPrintOption(1, 1);
    const int nPages =
        m_grid.PreparePrint(&writer, 0, 0, m_grid.ColumnCount() - 1, m_grid.RowCount() - 1);

    // A4 less 25 mm margins, scaled from 96 to 300 dpi: 933 screen pixels,
    // 40 of them headings, so 44 rows of 20 a page (one row is hidden).
    const double dScale = 300.0 / m_grid.logicalDpiY();
    const int nRowsPerPage =
        (static_cast<int>((writer.height() - 2 * 25 * 300 / 25.4) / dScale) - 40) / 20;
    ASSERT_EQ(nRowsPerPage, 44);
    ASSERT_EQ(nPages, 3);
    const std::vector<CPrintPage>& listPages = m_grid.PrintPages();
    ASSERT_EQ(listPages.size(), 3u);
    EXPECT_EQ(listPages[0].nFirstRow, 0);
    // Rows 0 to 44 are 45 rows, but row 10 is hidden, which leaves the 44 that fit.
    EXPECT_EQ(listPages[0].nLastRow, 44);
    EXPECT_EQ(listPages[1].nFirstRow, 45);
    EXPECT_EQ(listPages[2].nLastRow, 119);
    EXPECT_EQ(listPages[2].nLastColumn, 3);

    {
        // The block ends the painter, and with it the PDF, before the file is read back below.
        QPainter painter(&writer);
        for (int nPage = 1; nPage <= nPages; ++nPage) {
            // The first page is there as soon as painting begins; a newPage before it would put an
            // empty page in front.
            if (nPage > 1)
                writer.newPage();
            m_grid.PrintOnePage(painter, nPage);
        }
    }
    const std::vector<std::string> listText = PdfPages(strPdf);
    ASSERT_EQ(listText.size(), 3u);
    for (size_t i = 0; i < listText.size(); ++i) {
        SCOPED_TRACE(i + 1);
        const std::string& strPage = listText[i];
        for (const char* pszHeading : {"Bezeichnung", "Preis", ":OGL", ":EKG"})
            EXPECT_NE(strPage.find(pszHeading), std::string::npos) << pszHeading;
        EXPECT_NE(strPage.find(Str(RowLabel(listPages[i].nFirstRow))), std::string::npos);
        EXPECT_NE(strPage.find(Str(RowLabel(listPages[i].nLastRow))), std::string::npos);
        // The first row of the next page must not appear on this one, which would mean a row
        // printed twice at the break.
        if (i + 1 < listText.size()) {
            EXPECT_EQ(strPage.find(Str(RowLabel(listPages[i + 1].nFirstRow))), std::string::npos);
        }
        EXPECT_EQ(strPage.find("Versteckt"), std::string::npos);
    }
}

// Notes print between the rows they follow, take room on their page as
// rows do, and a note after the last row ends the last page.
TEST_F(GridControlPrintTest, NotesPrintBetweenTheirRowsAndTakeRoom) {
    const QString strPdf = m_dir.filePath("notes.pdf");
    QPdfWriter writer(strPdf);
    writer.setResolution(300);
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    m_grid.SetPrintOption(1, 1);
    std::vector<CPrintNote> listNotes;
    // A note names the row it follows. These three all fall on the first page, and their texts
    // carry the row number so that they can be told apart.
    for (int nAfter : {2, 5, 20})
        listNotes.push_back({nAfter, QStringLiteral("Summe-%1").arg(nAfter), "12.50", 3, true});
    // 999 is past the last row, 119, so this note has to come after all rows on the last page.
    listNotes.push_back({999, "Schluss", "", -1, false});
    m_grid.SetPrintNotes(listNotes);
    const int nPages =
        m_grid.PreparePrint(&writer, 0, 0, m_grid.ColumnCount() - 1, m_grid.RowCount() - 1);
    // Three rows' room less on the first page than without notes (44).
    ASSERT_EQ(nPages, 3);
    const std::vector<CPrintPage>& listPages = m_grid.PrintPages();
    EXPECT_EQ(listPages[0].nFirstRow, 0);
    // The three notes take the room of three rows, so 41 shown rows fit instead of 44. With the
    // hidden row 10 among them, they are rows 0 to 41.
    EXPECT_EQ(listPages[0].nLastRow, 41);
    EXPECT_EQ(listPages[1].nFirstRow, 42);
    EXPECT_EQ(listPages[2].nLastRow, 119);
    {
        QPainter painter(&writer);
        for (int nPage = 1; nPage <= nPages; ++nPage) {
            if (nPage > 1)
                writer.newPage();
            m_grid.PrintOnePage(painter, nPage);
        }
    }
    const std::vector<std::string> listText = PdfPages(strPdf);
    ASSERT_EQ(listText.size(), 3u);
    const std::string& strFirst = listText[0];
    for (int nAfter : {2, 5, 20}) {
        SCOPED_TRACE(nAfter);
        // "Summe-2" is also the beginning of "Summe-20", but find returns the first match, which
        // is the note after row 2. The text position stands for the order on the page.
        const size_t nNote = strFirst.find(Str(QStringLiteral("Summe-%1").arg(nAfter)));
        ASSERT_NE(nNote, std::string::npos);
        EXPECT_LT(strFirst.find(Str(RowLabel(nAfter))), nNote);
        EXPECT_GT(strFirst.find(Str(RowLabel(nAfter + 1))), nNote);
    }
    EXPECT_NE(strFirst.find("12.50"), std::string::npos);
    EXPECT_EQ(listText[1].find("Schluss"), std::string::npos);
    const size_t nEnd = listText[2].find("Schluss");
    ASSERT_NE(nEnd, std::string::npos);
    EXPECT_GT(nEnd, listText[2].find(Str(RowLabel(119))));
}

TEST_F(GridControlPrintTest, WideGridIsScaledToThePageWidth) {
    // The columns now take 64 + 1500 + 1500 + 64 = 3128 pixels, several times the width of the
    // page, so the last column can be on it only if the grid is scaled down.
    m_grid.SetColumnWidth(1, 1500);
    m_grid.SetColumnWidth(2, 1500);
    m_grid.PutText(3, 0, "Rechts");
    const QString strPdf = m_dir.filePath("wide.pdf");
    QPdfWriter writer(strPdf);
    writer.setResolution(300);
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    m_grid.SetPrintOption(1, 0);
    for (int nOption = 3; nOption <= 6; ++nOption)
        m_grid.SetPrintOption(nOption, 10);
    EXPECT_EQ(m_grid.PrintOption(3), 10);
    // The range is given as first column, first row, last column, last row. Rows 0 and 1 are
    // enough to see that the scaled grid stays on one page.
    const int nPages = m_grid.PreparePrint(&writer, 0, 0, 3, 1);
    ASSERT_EQ(nPages, 1);
    {
        QPainter painter(&writer);
        m_grid.PrintOnePage(painter, 1);
    }
    const std::vector<std::string> listText = PdfPages(strPdf);
    ASSERT_EQ(listText.size(), 1u);
    EXPECT_NE(listText[0].find("Rechts"), std::string::npos) << "the last column is on the page";
    EXPECT_NE(listText[0].find("Zeile-0001"), std::string::npos);
    EXPECT_EQ(listText[0].find("Bezeichnung"), std::string::npos)
        << "no headings with option 1 off";
    // An empty range of rows prints the headings alone; no columns, nothing.
    m_grid.SetPrintOption(1, 1);
    // Rows 5 to 4 are an empty range and still make one page for the headings. Columns 4 to 3 are
    // empty as well, but without columns there is nothing to print, so the count is 0.
    EXPECT_EQ(m_grid.PreparePrint(&writer, 0, 5, 3, 4), 1);
    EXPECT_EQ(m_grid.PreparePrint(&writer, 4, 0, 3, 10), 0);
}

} // namespace
} // namespace tessaro
