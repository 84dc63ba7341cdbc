// The position grid as a user sees it after loading a tender: columns,
// headings, the rows of each position and the texts of their cells.

#include "ctestsupport.h"
#include "grid/csia451_grid.h"
#include "packing/ctenderloader.h"
#include "res/cresourceids.h"
#include "res/cresourcetable.h"
#include "sia451/cnumberformat.h"
#include "sia451/csiafiles.h"
#include "sia451/csiareader.h"
#include "sia451/csiawriter.h"
#include "totals/ctotals.h"

#include <QAction>
#include <QApplication>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QScreen>
#include <filesystem>
#include <gtest/gtest.h>

namespace tessaro {
namespace {

using namespace test;

class PositionGridTest : public testing::Test {
protected:
    void SetUp() override {
        // The tests compare headings and messages with German words, so the language is set before
        // the grid is created.
        CResourceTable::SetLanguage(ELanguage::German);
        m_grid.CreateControl(nullptr, QRect(0, 0, 1200, 800), 1234);
    }

    // Loads a tender the way the program does: the load ends with the rebuild.
    void Load(const std::string& strPath) {
        // The loader takes the path from the store, so it is set first. A failed assertion here
        // leaves only this helper, before the grid is rebuilt, and the calling test carries on.
        m_store.m_strFilePath = strPath;
        ASSERT_TRUE(LoadTender(m_store, m_ui).bLoaded);
        m_doc.ResetPrices();
        m_grid.RebuildGrid();
    }
    void LoadExample() { Load(std::string(TESSARO_EXAMPLES) + "/Muster.01S"); }

    // Throws for an unknown key, so a wrong key fails the test with its name instead of
    // dereferencing null. The reference points into the store; look the position up again after
    // another Load.
    const CSiaPosition& Position(const std::string& strKey) {
        const CSiaPosition* pPosition = m_store.FindPosition(strKey);
        if (!pPosition)
            throw std::runtime_error("no position " + strKey);
        return *pPosition;
    }
    // Rows -2 and -1 are the two heading rows, data rows start at 0, and negative columns are the
    // row headings on the left.
    QString Cell(int nColumn, int nRow) { return m_grid.GetText(nColumn, nRow); }

    // The order of these members matters: the store reference and the grid are both bound to the
    // document, so it must be built first. Destruction runs the other way, and the grid goes
    // before the document it reads.
    CTessaroDoc m_doc;
    CSiaStore& m_store = m_doc.Store();
    CScriptedInteraction m_ui;
    CSIA451_Grid m_grid{m_doc};
};

TEST_F(PositionGridTest, ColumnsAndHeadings) {
    LoadExample();
    const int nHierarchy = m_store.m_catalogues.m_nHierarchyColumns;
    ASSERT_GT(nHierarchy, 0);
    // Three columns stand before the hierarchy columns, which start at 3, and four follow them:
    // quantity, unit, price and amount. With seven hierarchy columns that makes 14, and the
    // quantity column is number 10.
    EXPECT_EQ(m_grid.ColumnCount(), nHierarchy + 7);
    EXPECT_EQ(m_grid.m_nColQuantity, nHierarchy + 3);
    EXPECT_EQ(m_grid.m_nColUnit, nHierarchy + 4);
    EXPECT_EQ(m_grid.m_nColPrice, nHierarchy + 5);
    EXPECT_EQ(m_grid.m_nColAmount, nHierarchy + 6);

    EXPECT_EQ(Cell(1, -2), "NPK-Position");
    EXPECT_EQ(Cell(2, -2), "V");
    EXPECT_EQ(Cell(3, -2), "Bezeichnung");
    EXPECT_EQ(Cell(m_grid.m_nColQuantity, -2), "Vorausmass");
    EXPECT_EQ(Cell(m_grid.m_nColUnit, -2), "EH");
    EXPECT_EQ(Cell(m_grid.m_nColPrice, -2), "Preis");
    EXPECT_EQ(Cell(m_grid.m_nColAmount, -2), "Betrag");
    // "Bezeichnung" is one heading cell over all hierarchy columns.
    int nColumn = 3 + nHierarchy - 1;
    int nRow = -2;
    // MergeOrigin overwrites its arguments with the origin of the merged cell. Asked from the last
    // hierarchy column, it has to lead back to column 3.
    m_grid.MergeOrigin(nColumn, nRow);
    EXPECT_EQ(nColumn, 3);

    // The catalogue's column numbers count from the first hierarchy column, hence the 3 added to
    // each.
    const CSiaCatalogues& catalogues = m_store.m_catalogues;
    EXPECT_EQ(Cell(3 + catalogues.m_nColChapter, -1), ":BKP");
    EXPECT_EQ(Cell(3 + catalogues.m_nColOgl, -1), ":OGL");
    EXPECT_EQ(Cell(3 + catalogues.m_nColEt, -1), ":ET");
}

TEST_F(PositionGridTest, DefaultFontAndRowHeight) {
    LoadExample();
    const int nDpi = qRound(m_grid.screen()->logicalDotsPerInchY());
    // Eleven points in pixels, rounded to the nearest by the 36, which is half of 72. At 96 dpi
    // this is (1056 + 36) / 72 = 15, where plain integer division of 1056 would give 14; the row
    // is then 17 pixels high.
    const int nHeight = (11 * nDpi + 36) / 72;
    EXPECT_EQ(m_grid.FontDescriptionAt(m_grid.m_nFontIndex).nHeight, nHeight);
    EXPECT_EQ(m_grid.FontDescriptionAt(m_grid.m_nFontIndex).strFace, "Arial");
    EXPECT_EQ(m_grid.m_nRowHeight, nHeight + 2);
    EXPECT_EQ(m_grid.DefaultRowHeight(), nHeight + 2);
}

TEST_F(PositionGridTest, RowsOfAPositionWithBlocksAndTwoPrices) {
    LoadExample();
    const CSiaPosition& position = Position("211 151.300");
    ASSERT_EQ(position.m_listQuantities.size(), 2u);
    const int nFirst = m_grid.FirstRowOf(position);
    const int nBlocks = static_cast<int>(position.m_listTextBlocks.size());
    // A position takes one header row, one row for each text block, one for each quantity line and
    // a separator. With b blocks the first quantity line is b + 1 rows below the header, and with
    // two lines the last row is one further.
    EXPECT_EQ(m_grid.FirstQuantityRowOf(position), nFirst + nBlocks + 1);
    EXPECT_EQ(m_grid.LastRowOf(position), m_grid.FirstQuantityRowOf(position) + 1);

    EXPECT_EQ(Cell(m_grid.m_nColPosition, nFirst), "211 151.300");
    EXPECT_TRUE(Cell(3, nFirst).startsWith("Aushub Fundamente von Hand\nAushub von Hand"));
    // Split: the header row shows no numbers and no kind.
    EXPECT_EQ(Cell(m_grid.m_nColQuantity, nFirst), "");
    EXPECT_EQ(Cell(m_grid.m_nColPrice, nFirst), "");
    EXPECT_EQ(Cell(-3, nFirst), "");
    EXPECT_EQ(Cell(m_grid.m_nColBlockNo, nFirst + 1), "01");

    const int nRow = m_grid.FirstQuantityRowOf(position);
    const CSiaQuantityLine& line = *position.m_listQuantities[0];
    EXPECT_EQ(Cell(-3, nRow), "A");
    // The second row heading shows where the line's price field starts in its file, padded with
    // zeros to five digits.
    EXPECT_EQ(Cell(-2, nRow), QString::asprintf("%05d", line.m_nPriceOffset));
    EXPECT_EQ(Cell(3 + m_store.m_catalogues.m_nColChapter, nRow), ":211.00");
    EXPECT_EQ(Cell(m_grid.m_nColQuantity, nRow), "6.500");
    EXPECT_EQ(Cell(m_grid.m_nColUnit, nRow), "m3");
    EXPECT_EQ(Cell(m_grid.m_nColPrice, nRow), "95.00");
    // 6.500 × 95.00 gives 617.50. The next line costs 108.00, and it is this difference in price
    // that keeps the header row of the position blank.
    EXPECT_EQ(Cell(m_grid.m_nColAmount, nRow), "617.50");
    EXPECT_EQ(Cell(m_grid.m_nColPrice, nRow + 1), "108.00");
    // The separator row is empty and visible.
    EXPECT_EQ(Cell(m_grid.m_nColPosition, m_grid.LastRowOf(position) + 1), "");
    EXPECT_EQ(m_grid.GetRowHeight(m_grid.LastRowOf(position) + 1), m_grid.m_nRowHeight);
    // The last position's separator is the final row. It lies one below LastRowOf, and one more
    // turns a row number into a count.
    EXPECT_EQ(m_grid.RowCount(), m_grid.LastRowOf(Position(m_store.m_listPositionKeys.back())) + 2);
}

// Every quantity line's cells, decorated as its kind asks.
TEST_F(PositionGridTest, NumberCellsOfEveryLine) {
    LoadExample();
    // Counts the lines visited, so that the test cannot pass by looping over nothing; the example
    // holds 30.
    int nChecked = 0;
    for (const std::string& strKey : m_store.m_listPositionKeys) {
        const CSiaPosition& position = Position(strKey);
        for (size_t j = 0; j < position.m_listQuantities.size(); ++j) {
            const CSiaQuantityLine& line = *position.m_listQuantities[j];
            // The quantity rows of a position stand in the order of its lines without gaps, so
            // line j is j rows below the first.
            const int nRow = m_grid.FirstQuantityRowOf(position) + static_cast<int>(j);
            const QString strQuantity = Cell(m_grid.m_nColQuantity, nRow);
            const QString strAmount = Cell(m_grid.m_nColAmount, nRow);
            switch (line.m_chKind) {
            case 'W':
                EXPECT_EQ(strQuantity, "per") << strKey;
                break;
            case 'B':
            case 'R':
                EXPECT_TRUE(strQuantity.isEmpty() || strQuantity.startsWith('(')) << strKey;
                break;
            case 'C':
            case 'S':
                EXPECT_TRUE(strQuantity.isEmpty() || strQuantity.startsWith('[')) << strKey;
                break;
            default:
                EXPECT_FALSE(strQuantity.startsWith('(') || strQuantity.startsWith('[')) << strKey;
            }
            // A line with a VARG code whose variant is not selected gets its amount in parentheses
            // whatever its kind is.
            const bool bExcluded =
                !line.m_strVarg.empty() &&
                !m_store.m_catalogues.IsSelectedVariant(line.m_strVarg, line.m_strVar);
            // The amount follows a rule of its own. Kind B has a bracketed quantity and a plain
            // amount, Q the reverse, R has parentheses on both, and S has a square bracket on the
            // quantity but a round one on the amount.
            const bool bBracketed =
                line.m_chKind == 'Q' || line.m_chKind == 'R' || line.m_chKind == 'S' || bExcluded;
            // An empty amount cell has no bracket to look for, so only filled cells are compared.
            if (!strAmount.isEmpty()) {
                EXPECT_EQ(strAmount.startsWith('('), bBracketed) << strKey;
            }
            // Reading a cell back gives the value it shows.
            if (line.m_chKind != 'W') {
                // ReadNumberCell has to see through brackets and thousands marks to reach the
                // number. Lines of kind W are left out because their cell holds the word "per".
                EXPECT_NEAR(m_grid.ReadNumberCell(m_grid.m_nColQuantity, nRow),
                            Units(line.m_nQuantity), 1e-9)
                    << strKey;
            }
            EXPECT_NEAR(m_grid.ReadNumberCell(m_grid.m_nColPrice, nRow), Francs(line.m_nPriceCents),
                        1e-9)
                << strKey;
            ++nChecked;
        }
    }
    EXPECT_EQ(nChecked, 30);
    EXPECT_EQ(Cell(m_grid.m_nColPrice, m_grid.FirstQuantityRowOf(Position("211 113.100"))),
              "18'500.00");
}

TEST_F(PositionGridTest, CombinedQuantitiesWhenLinesAreHidden) {
    // The switch is set before the load, so the rebuild already lays the rows out with it.
    m_grid.m_bShowQuantityLines = 0;
    LoadExample();
    // Equal prices and kinds: one header row with the sum.
    const CSiaPosition& equal = Position("211 241.200");
    // The header row shows the sum of the lines: 44.900 × 245.00 is 11'000.50. The quantity rows
    // still exist, only with height 0, so FirstQuantityRowOf keeps its meaning; the second heading
    // row vanishes in the same way.
    EXPECT_EQ(Cell(m_grid.m_nColQuantity, m_grid.FirstRowOf(equal)), "44.900");
    EXPECT_EQ(Cell(m_grid.m_nColPrice, m_grid.FirstRowOf(equal)), "245.00");
    EXPECT_EQ(Cell(m_grid.m_nColAmount, m_grid.FirstRowOf(equal)), "11'000.50");
    EXPECT_EQ(Cell(-3, m_grid.FirstRowOf(equal)), "A");
    EXPECT_EQ(m_grid.GetRowHeight(m_grid.FirstQuantityRowOf(equal)), 0);
    EXPECT_EQ(m_grid.GetHeadingRowHeight(-1), 0);
    // Different prices: still split.
    const CSiaPosition& split = Position("211 151.300");
    // Two different prices cannot be shown in one cell, so this position keeps its quantity rows
    // even though the switch is off.
    EXPECT_EQ(Cell(m_grid.m_nColQuantity, m_grid.FirstRowOf(split)), "");
    EXPECT_EQ(m_grid.GetRowHeight(m_grid.FirstQuantityRowOf(split)), m_grid.m_nRowHeight);
}

TEST_F(PositionGridTest, HierarchyOffHidesHeadingPositionsOnly) {
    m_grid.m_bShowHierarchy = 0;
    LoadExample();
    const CSiaPosition& heading = Position("211 151.000");
    ASSERT_TRUE(heading.m_listQuantities.empty());
    // The extra row is the separator; left visible, it would show as a gap where the heading
    // position was hidden.
    for (int nRow = m_grid.FirstRowOf(heading); nRow <= m_grid.LastRowOf(heading) + 1; ++nRow)
        EXPECT_EQ(m_grid.GetRowHeight(nRow), 0) << nRow;
    EXPECT_GT(m_grid.GetRowHeight(m_grid.FirstRowOf(Position("211 151.100"))), 0);
}

TEST_F(PositionGridTest, TextArts) {
    LoadExample();
    const CSiaPosition& position = Position("211 151.000"); // five text lines
    // The heights below only tell the text arts apart if the text is longer than the single line
    // that the short form shows.
    ASSERT_GE(position.m_nTextLines, 4);
    // Heights are measured with the grid's own font. A text row takes its lines plus half a line
    // of margin: with a line height of 17 and five text lines below the title, that is 6 × 17 + 8
    // = 110 pixels.
    const int nLine = QFontMetrics(m_grid.m_pFont).height();
    // The full text under the title.
    EXPECT_EQ(m_grid.GetRowHeight(m_grid.FirstRowOf(position)),
              (position.m_nTextLines + 1) * nLine + nLine / 2);
    EXPECT_EQ(Cell(3, m_grid.FirstRowOf(position)),
              QString::fromStdString(position.m_strTitle + "\n" + position.m_strText));

    // Text art 2 shows the title and one line of the text, hence two line heights and a single
    // line break. RefreshRows applies the new value to rows that are already laid out.
    m_grid.m_nTextArt = 2;
    m_grid.RefreshRows();
    EXPECT_EQ(m_grid.GetRowHeight(m_grid.FirstRowOf(position)), 2 * nLine + nLine / 2);
    EXPECT_EQ(Cell(3, m_grid.FirstRowOf(position)).count('\n'), 1);

    // Text art 3 leaves the title alone, so the row falls back to the default height and the rows
    // of text blocks collapse to 0.
    m_grid.m_nTextArt = 3;
    m_grid.RefreshRows();
    EXPECT_EQ(Cell(3, m_grid.FirstRowOf(position)), QString::fromStdString(position.m_strTitle));
    EXPECT_EQ(m_grid.GetRowHeight(m_grid.FirstRowOf(position)), m_grid.m_nRowHeight);
    const CSiaPosition& withBlocks = Position("211 151.300");
    EXPECT_EQ(m_grid.GetRowHeight(m_grid.FirstRowOf(withBlocks) + 1), 0);
}

TEST_F(PositionGridTest, UnitColumnHiddenKeepsItsWidth) {
    m_grid.m_bShowUnitColumn = 0;
    LoadExample();
    // Hiding sets the column's width to 0 while m_nUnitColumnWidth still holds the measured one,
    // which is how ApplyUnitColumnWidth can bring the column back without a new load.
    EXPECT_EQ(m_grid.GetColumnWidth(m_grid.m_nColUnit), 0);
    EXPECT_GT(m_grid.m_nUnitColumnWidth, 0);
    m_grid.m_bShowUnitColumn = 1;
    m_grid.ApplyUnitColumnWidth();
    EXPECT_EQ(m_grid.GetColumnWidth(m_grid.m_nColUnit), m_grid.m_nUnitColumnWidth);
}

// The text area is at least 29 (wide: 58) letters X wide, shared by the
// hierarchy columns; a column is never narrower than ":XXXXXXXX".
TEST_F(PositionGridTest, WideTextArea) {
    CTempDir dir;
    Load(dir.Write("ogl.01S",
                   Lines({HeaderRecord(), Record({{1, "B"}, {42, "2"}, {18, "10"}, {93, "Haus"}}),
                          PositionRecord("111 100.100", "Eins"), EndRecord(-1)})));
    // A single hierarchy column gets the whole text area, so its width can be compared with the 29
    // letters directly. With more columns the area would be divided first.
    ASSERT_EQ(m_store.m_catalogues.m_nHierarchyColumns, 1);
    const QFontMetrics metrics(m_grid.m_pFont);
    const int nColumn = metrics.horizontalAdvance(":XXXXXXXX");
    EXPECT_EQ(m_grid.GetColumnWidth(3),
              std::max(nColumn, metrics.horizontalAdvance(QString(29, 'X'))));
    // SetWideTextArea both sets the flag and lays the columns out again, so the new width can be
    // read at once.
    m_grid.SetWideTextArea(true);
    EXPECT_EQ(m_grid.m_b60CharText, 1);
    EXPECT_EQ(m_grid.GetColumnWidth(3),
              std::max(nColumn, 2 * metrics.horizontalAdvance(QString(29, 'X'))));
    m_grid.SetWideTextArea(false);
    EXPECT_EQ(m_grid.m_b60CharText, 0);

    // Seven columns of the example are wider than the text area already.
    LoadExample();
    const int nHierarchy = m_store.m_catalogues.m_nHierarchyColumns;
    // The doubled area is divided by the number of columns, and the minimum decides if the share
    // is smaller. If X were 8 pixels wide and the colon 3, seven columns would get 464 / 7 = 66
    // each, and the minimum of 67 would win.
    m_grid.SetWideTextArea(true);
    for (int i = 0; i < nHierarchy; ++i)
        EXPECT_EQ(m_grid.GetColumnWidth(3 + i),
                  std::max(nColumn, 2 * metrics.horizontalAdvance(QString(29, 'X')) / nHierarchy));
}

TEST_F(PositionGridTest, LayoutWithoutHierarchyColumns) {
    CTempDir dir;
    Load(dir.Write("plain.01S",
                   Lines({HeaderRecord(), PositionRecord("111 100.100", "Eins"),
                          QuantityRecord("111 100.100", 'A', 1000, 100), EndRecord(-1)})));
    // The file names no hierarchy codes, so only the seven fixed columns remain and the price
    // column moves left accordingly. The record's price of 100 is in cents and shows as 1.00.
    EXPECT_EQ(m_store.m_catalogues.m_nHierarchyColumns, 0);
    EXPECT_EQ(m_grid.ColumnCount(), 7);
    EXPECT_EQ(Cell(m_grid.m_nColPrice, m_grid.FirstQuantityRowOf(Position("111 100.100"))), "1.00");
    // A layout alone leaves columns and no rows.
    m_grid.LayoutColumns();
    EXPECT_EQ(m_grid.RowCount(), 0);
    EXPECT_EQ(m_grid.ColumnCount(), 7);
}

TEST_F(PositionGridTest, GreyInputColumn) {
    m_grid.m_bGreyInputColumn = 1;
    LoadExample();
    GridCell cell;
    // ReadCell fills in how a cell is drawn, including its background, where GetText gives only
    // its text.
    m_grid.ReadCell(m_grid.m_nColPrice, m_grid.FirstQuantityRowOf(Position("211 151.100")), cell);
    EXPECT_EQ(cell.crBackColour, QColor(200, 200, 200));
}

// A tender of the size contractors really get: 20,000 positions.
TEST_F(PositionGridTest, LargeTender) {
    CTempDir dir;
    std::vector<std::string> listLines{HeaderRecord()};
    // Builds 20,000 different keys by counting the middle part from 0 to 999 before the chapter
    // moves on. The last, i = 19999, gives chapter 119 and middle part 999, thus 119 999.100.
    for (int i = 0; i < 20000; ++i) {
        const std::string strKey = FormatPositionKey(100 + i / 1000, i % 1000, 100);
        listLines.push_back(PositionRecord(strKey, "Position " + std::to_string(i)));
        listLines.push_back(TextRecord(strKey, 0, "Text der Position"));
        listLines.push_back(QuantityRecord(strKey, 'A', 1000 + i, 1234567));
    }
    listLines.push_back(EndRecord(-1));
    Load(dir.Write("gross.01S", Lines(listLines)));
    // Three rows for each position: header, quantity line and separator. The text stands in the
    // header row and needs no row of its own.
    EXPECT_EQ(m_grid.RowCount(), 20000 * 3);
    const CSiaPosition& last = Position(FormatPositionKey(119, 999, 100));
    EXPECT_EQ(Cell(m_grid.m_nColPosition, m_grid.FirstRowOf(last)), "119 999.100");
    // The last line has 1000 + 19999 thousandths, which is 20.999. Multiplied by 12'345.67 this is
    // 259'246.724, shown as 259'246.72.
    EXPECT_EQ(Cell(m_grid.m_nColQuantity, m_grid.FirstQuantityRowOf(last)), "20.999");
    EXPECT_EQ(Cell(m_grid.m_nColPrice, m_grid.FirstQuantityRowOf(last)), "12'345.67");
    EXPECT_EQ(Cell(m_grid.m_nColAmount, m_grid.FirstQuantityRowOf(last)), "259'246.72");
}

} // namespace
} // namespace tessaro

namespace tessaro {
namespace {

// Typing prices into the grid as a user does, with the keyboard.
class PriceEditingTest : public PositionGridTest {
protected:
    // The signal is connected after the example is loaded, so m_nModified starts at 0 and counts
    // only what a test does. The grid is shown and focused because the tests drive it by key
    // events.
    void SetUp() override {
        PositionGridTest::SetUp();
        LoadExample();
        QObject::connect(&m_doc, &CTessaroDoc::PricesChanged, [this] { ++m_nModified; });
        m_grid.SetUserInteraction(&m_ui);
        m_grid.show();
        m_grid.setFocus();
    }
    // Sends one key press to the open editor, or to the grid if there is none. sendEvent delivers
    // at once, so the result can be checked on the next line.
    void Key(int nKey, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QKeyEvent press(QEvent::KeyPress, nKey, modifiers);
        QApplication::sendEvent(
            m_grid.EditorWidget() ? m_grid.EditorWidget() : static_cast<QWidget*>(&m_grid), &press);
    }
    // The receiver is looked up again for each character, because the first one goes to the grid
    // and opens the editor, and the rest belong to that editor. The key code is 0, so the
    // character reaches the widget only as the event's text.
    void Type(const QString& strText) {
        for (QChar ch : strText) {
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
            QApplication::sendEvent(m_grid.EditorWidget() ? m_grid.EditorWidget()
                                                          : static_cast<QWidget*>(&m_grid),
                                    &press);
        }
    }
    int m_nModified = 0;
};

TEST_F(PriceEditingTest, TypeAPriceAndPressEnter) {
    const CSiaPosition& position = Position("211 151.100");
    const int nRow = m_grid.FirstQuantityRowOf(position);
    m_grid.MoveTo(m_grid.m_nColPrice, nRow);
    // The 7 opens the editor and is then removed with Backspace, which shows that the opening key
    // became ordinary text in it.
    Type("7");
    ASSERT_TRUE(m_grid.IsEditing());
    Key(Qt::Key_Backspace);
    Type("12.5");
    Key(Qt::Key_Return);
    EXPECT_FALSE(m_grid.IsEditing());
    EXPECT_EQ(position.m_listQuantities[0]->m_nPriceCents, 1250);
    EXPECT_EQ(Cell(m_grid.m_nColPrice, nRow), "12.50");
    EXPECT_EQ(Cell(m_grid.m_nColAmount, nRow), "1'068.75"); // 85.5 x 12.5
    // One edit announces one change, although several keys were typed.
    EXPECT_EQ(m_nModified, 1);
    // The current cell moved on to the next editable row.
    EXPECT_GT(m_grid.CurrentRow(), nRow);
    EXPECT_TRUE(m_grid.IsEditableRow(m_grid.CurrentRow()));
}

TEST_F(PriceEditingTest, OnlyOneLineOfSplitRowsChanges) {
    // The two lines of this position have different prices and so have rows of their own; the test
    // edits the second and checks that the first keeps its 95.00.
    const CSiaPosition& position = Position("211 151.300");
    const int nRow = m_grid.FirstQuantityRowOf(position) + 1;
    m_grid.MoveTo(m_grid.m_nColPrice, nRow);
    Type("1'234.50");
    Key(Qt::Key_Up); // ends the edit and, as every key that ends one, moves down
    EXPECT_EQ(position.m_listQuantities[0]->m_nPriceCents, 9500);
    EXPECT_EQ(position.m_listQuantities[1]->m_nPriceCents, 123450);
    EXPECT_EQ(Cell(m_grid.m_nColPrice, nRow), "1'234.50");
}

// Each price is typed on a price cell that is not being edited, so its first
// key opens the editor and must be part of the price, then Enter.
TEST_F(PriceEditingTest, TypedPricesAreReadAsWritten) {
    // A comma or a point marks the decimals, and blanks or apostrophes, straight or curly, group
    // the thousands. Half cents go away from zero: 1.005 becomes 1.01 and -1.005 becomes -1.01,
    // though the double nearest to 1.005 lies just below it. The curly apostrophe's literal is cut
    // in two because a hex escape would otherwise swallow the digits after it. The last row is the
    // largest price that twelve digits of cents can hold.
    const struct {
        QString strTyped;
        double dPrice;
        std::string strCell;
    } arrCases[] = {
        {"12,5", 12.5, "12.50"},
        {"-7", -7.0, "-7.00"},
        {",5", 0.5, "0.50"},
        {".5", 0.5, "0.50"},
        {"7", 7.0, "7.00"},
        {"+8", 8.0, "8.00"},
        {"1.005", 1.01, "1.01"},
        {"0.025", 0.03, "0.03"},
        {"-1.005", -1.01, "-1.01"},
        {"1'250.50", 1250.5, "1'250.50"},
        {"1 250,5", 1250.5, "1'250.50"},
        {QString::fromUtf8("1\xE2\x80\x99"
                           "250"),
         1250.0, "1'250.00"},
        {"9999999999.99", 9999999999.99, "9'999'999'999.99"},
    };
    const CSiaPosition& position = Position("211 151.100");
    const int nRow = m_grid.FirstQuantityRowOf(position);
    for (const auto& c : arrCases) {
        SCOPED_TRACE(c.strTyped.toStdString());
        // Enter moved the current cell on in the round before, so each round has to go back to the
        // same row; it then types over the price the last one left.
        m_grid.MoveTo(m_grid.m_nColPrice, nRow);
        ASSERT_FALSE(m_grid.IsEditing());
        Type(c.strTyped);
        Key(Qt::Key_Return);
        EXPECT_FALSE(m_grid.IsEditing());
        EXPECT_EQ(Francs(position.m_listQuantities[0]->m_nPriceCents), c.dPrice);
        EXPECT_EQ(Cell(m_grid.m_nColPrice, nRow).toStdString(), c.strCell);
        // The line's quantity is 85.5, so the first case, 12.5, has to show 1'068.75.
        EXPECT_EQ(Cell(m_grid.m_nColAmount, nRow).toStdString(),
                  FormatAmountCell(AmountCents(85.5, c.dPrice), "A", false));
    }
    EXPECT_TRUE(m_ui.m_listMessages.empty());
}

// A text that is not one number, or one too large for the file's price
// field, is refused when Enter is pressed: the user is told with a beep, the
// editor stays open on what was typed, and the old price stays.
TEST_F(PriceEditingTest, TypedTextThatIsNoPriceIsRefused) {
    // The two messages are kept in named strings because the table below holds references to them,
    // which must stay valid through the loop.
    const std::string strNotAPrice = CResourceTable::Text(kIdNotAPrice);
    const std::string strTooLarge = CResourceTable::Text(kIdPriceTooLarge);
    // "12 3" fails because a blank may only stand before a group of three digits. 9999999999.995
    // is too large only after rounding, when it becomes 10000000000.00 and needs a thirteenth
    // digit of cents. The last number exceeds 64 bits even in whole francs and must still be
    // reported as too large, not as no number.
    const struct {
        QString strTyped;
        const std::string& strMessage;
    } arrCases[] = {
        {"1e3", strNotAPrice},
        {"1.250,50", strNotAPrice},
        {"12-3", strNotAPrice},
        {"1,2,3", strNotAPrice},
        {"--5", strNotAPrice},
        {"12 3", strNotAPrice},
        {"abc", strNotAPrice},
        {"10000000000", strTooLarge},
        {"-10000000000", strTooLarge},
        {"9999999999.995", strTooLarge},
        {"1'000'000'000'000'000'000'000", strTooLarge},
    };
    const CSiaPosition& position = Position("211 151.300");
    const int nRow = m_grid.FirstQuantityRowOf(position);
    for (const auto& c : arrCases) {
        SCOPED_TRACE(c.strTyped.toStdString());
        // Emptied in each round, so that the size check below means exactly one message for this
        // input.
        m_ui.m_listMessages.clear();
        m_grid.MoveTo(m_grid.m_nColPrice, nRow);
        Type(c.strTyped);
        Key(Qt::Key_Return);
        ASSERT_EQ(m_ui.m_listMessages.size(), 1u);
        // The message quotes the text as typed and names the position.
        EXPECT_EQ(m_ui.m_listMessages[0].strText,
                  FormatResource(c.strMessage, {c.strTyped.toStdString(), "211 151.300"}));
        EXPECT_TRUE(m_ui.m_listMessages[0].bBeep);
        ASSERT_TRUE(m_grid.IsEditing());
        EXPECT_EQ(qobject_cast<QLineEdit*>(m_grid.EditorWidget())->text().toStdString(),
                  c.strTyped.toStdString());
        // Escape gives up the edit without writing anything. It also closes the editor, so the
        // next round starts on a cell that is not being edited.
        Key(Qt::Key_Escape);
        EXPECT_FALSE(m_grid.IsEditing());
        EXPECT_EQ(position.m_listQuantities[0]->m_nPriceCents, 9500);
        EXPECT_EQ(position.m_listQuantities[1]->m_nPriceCents, 10800);
        EXPECT_EQ(Cell(m_grid.m_nColPrice, nRow), "95.00");
        EXPECT_EQ(Cell(m_grid.m_nColAmount, nRow), "617.50");
    }
    // No round may have announced a change, since no price was stored.
    EXPECT_EQ(m_nModified, 0);
}

TEST_F(PriceEditingTest, PricesAreKeptInCents) {
    const CSiaPosition& position = Position("211 151.100");
    const int nRow = m_grid.FirstQuantityRowOf(position);
    m_grid.MoveTo(m_grid.m_nColPrice, nRow);
    Type("12.345");
    Key(Qt::Key_Return);
    // The price is rounded to the cent before it is multiplied. With the typed 12.345 the amount
    // would be 1'055.4975 and show as 1'055.50, so the amount cell reveals which of the two prices
    // was used.
    EXPECT_EQ(position.m_listQuantities[0]->m_nPriceCents, 1235);
    // 85.5 × 12.35 is 1,055.925: the half cent goes up, though the product
    // of the two doubles is a little below it.
    EXPECT_EQ(Cell(m_grid.m_nColAmount, nRow), "1'055.93");
}

TEST_F(PriceEditingTest, DeleteClearsThePrice) {
    const CSiaPosition& position = Position("211 151.200");
    const int nRow = m_grid.FirstQuantityRowOf(position);
    m_grid.MoveTo(m_grid.m_nColPrice, nRow);
    // Delete works on the cell directly, without opening an editor, and leaves both the price and
    // the amount cell empty.
    Key(Qt::Key_Delete);
    EXPECT_EQ(position.m_listQuantities[0]->m_nPriceCents, 0);
    EXPECT_EQ(Cell(m_grid.m_nColPrice, nRow), "");
    EXPECT_EQ(Cell(m_grid.m_nColAmount, nRow), "");
    EXPECT_EQ(m_nModified, 1);
    // On a header row of split quantities nothing changes.
    const CSiaPosition& split = Position("211 151.300");
    // The header row of a split position stands for several prices, so it is not editable; Delete
    // there must neither touch a line nor announce a change.
    m_grid.MoveTo(m_grid.m_nColPrice, m_grid.FirstRowOf(split));
    Key(Qt::Key_Delete);
    EXPECT_EQ(split.m_listQuantities[0]->m_nPriceCents, 9500);
    EXPECT_EQ(m_nModified, 1);
}

// Delete takes the price off a line: its cell is empty and the save writes
// its field as planners send a line without a price. A typed 0 is a price,
// shown as 0.00 and written as zeros. A line that came without a price and
// was never priced keeps its field as it was.
TEST_F(PriceEditingTest, DeletedPriceIsSavedAsNoPrice) {
    // The test saves, so it works on copies and leaves the example files as they are. The whole
    // set is copied because the lines of one tender can lie in different files.
    CTempDir dir;
    for (const char* pszName : {"Muster.01S", "Muster.02S", "Muster.01E"})
        std::filesystem::copy_file(std::string(TESSARO_EXAMPLES) + "/" + pszName,
                                   dir.Path(pszName));
    Load(dir.Path("Muster.01S"));
    // Reads a line's price field straight from the file on disk: one sign and twelve digits or
    // blanks, 13 bytes in all. The line's file number chooses the file of the set. The file is
    // read anew at each call, so calls before and after the save can differ.
    auto fieldInFile = [&dir](const CSiaQuantityLine& line) {
        return ReadBytes(SiaSetFileName(dir.Path("Muster"), line.m_nFileNo))
            .substr(static_cast<size_t>(line.m_nPriceOffset), 13);
    };
    const int nPrice = m_grid.m_nColPrice;
    const CSiaPosition& deleted = Position("211 151.100");
    const CSiaPosition& zero = Position("211 241.100");
    const CSiaPosition& open = Position("211 800.900");
    // The edits below would prove nothing on lines that were already without a price or at 0, so
    // the starting state is checked first.
    ASSERT_TRUE(deleted.m_listQuantities[0]->m_bPriced);
    ASSERT_NE(deleted.m_listQuantities[0]->m_nPriceCents, 0);
    ASSERT_NE(zero.m_listQuantities[0]->m_nPriceCents, 0);
    ASSERT_FALSE(open.m_listQuantities[0]->m_bPriced);
    // Taken before the save, to be compared byte for byte with the field afterwards.
    const std::string strOpenField = fieldInFile(*open.m_listQuantities[0]);
    EXPECT_EQ(Cell(nPrice, m_grid.FirstQuantityRowOf(open)), "");

    m_grid.MoveTo(nPrice, m_grid.FirstQuantityRowOf(deleted));
    Key(Qt::Key_Delete);
    // A price of 0 cents cannot tell a deleted price from a typed zero; m_bPriced carries that
    // difference to the cell and to the file.
    EXPECT_FALSE(deleted.m_listQuantities[0]->m_bPriced);
    EXPECT_EQ(deleted.m_listQuantities[0]->m_nPriceCents, 0);
    EXPECT_EQ(Cell(nPrice, m_grid.FirstQuantityRowOf(deleted)), "");
    EXPECT_EQ(Cell(m_grid.m_nColAmount, m_grid.FirstQuantityRowOf(deleted)), "");

    m_grid.MoveTo(nPrice, m_grid.FirstQuantityRowOf(zero));
    Type("0");
    Key(Qt::Key_Return);
    EXPECT_TRUE(zero.m_listQuantities[0]->m_bPriced);
    EXPECT_EQ(zero.m_listQuantities[0]->m_nPriceCents, 0);
    EXPECT_EQ(Cell(nPrice, m_grid.FirstQuantityRowOf(zero)), "0.00");
    // Deleting and typing 0 each count as one change; the load of the copies added none.
    EXPECT_EQ(m_nModified, 2);

    // Emptying the editor takes the price away, as Delete does.
    const CSiaPosition& emptied = Position("211 151.300");
    ASSERT_TRUE(emptied.m_listQuantities[0]->m_bPriced);
    m_grid.MoveTo(nPrice, m_grid.FirstQuantityRowOf(emptied));
    // F2 opens the editor without typing a character into it. Selecting the whole text and
    // pressing Backspace then leaves it empty for Enter to accept.
    Key(Qt::Key_F2);
    Key(Qt::Key_A, Qt::ControlModifier);
    Key(Qt::Key_Backspace);
    Key(Qt::Key_Return);
    EXPECT_FALSE(emptied.m_listQuantities[0]->m_bPriced);
    EXPECT_EQ(Cell(nPrice, m_grid.FirstQuantityRowOf(emptied)), "");

    ASSERT_TRUE(CSiaWriter(m_store, m_ui).SaveSiaFile().bSaved);
    // A line without a price is written as a plus sign and twelve blanks, whether it was cleared
    // by Delete or by an emptied editor. The typed zero is written as a plus sign and twelve
    // digits.
    EXPECT_EQ(fieldInFile(*deleted.m_listQuantities[0]), "+            ");
    EXPECT_EQ(fieldInFile(*emptied.m_listQuantities[0]), "+            ");
    EXPECT_EQ(fieldInFile(*zero.m_listQuantities[0]), "+000000000000");
    EXPECT_EQ(fieldInFile(*open.m_listQuantities[0]), strOpenField);

    // Loaded again, the grid tells the two apart as before the save.
    Load(dir.Path("Muster.01S"));
    // The positions are looked up anew, since the references above belong to the earlier load.
    EXPECT_FALSE(Position("211 151.100").m_listQuantities[0]->m_bPriced);
    EXPECT_EQ(Cell(nPrice, m_grid.FirstQuantityRowOf(Position("211 151.100"))), "");
    EXPECT_TRUE(Position("211 241.100").m_listQuantities[0]->m_bPriced);
    EXPECT_EQ(Cell(nPrice, m_grid.FirstQuantityRowOf(Position("211 241.100"))), "0.00");
}

TEST_F(PriceEditingTest, UpAndDownWrapAround) {
    int nFirst = -1;
    int nLast = -1;
    // Finds the first and last editable rows by asking the grid, so the test does not depend on
    // how many rows the example has.
    for (int r = 0; r < m_grid.RowCount(); ++r)
        if (m_grid.IsEditableRow(r)) {
            if (nFirst < 0)
                nFirst = r;
            nLast = r;
        }
    m_grid.MoveTo(m_grid.m_nColPrice, nLast);
    // With no editor open, Up and Down really move up and down among the editable rows, and each
    // end leads to the other.
    Key(Qt::Key_Down);
    EXPECT_EQ(m_grid.CurrentRow(), nFirst);
    Key(Qt::Key_Up);
    EXPECT_EQ(m_grid.CurrentRow(), nLast);
}

TEST_F(PriceEditingTest, CombinedRowSetsEveryLine) {
    m_grid.m_bShowQuantityLines = 0;
    // The tender is already loaded here, so the rows are refreshed to take on the changed switch.
    m_grid.RefreshRows();
    const CSiaPosition& position = Position("211 241.200");
    ASSERT_TRUE(m_grid.IsEditableRow(m_grid.FirstRowOf(position)));
    m_grid.MoveTo(m_grid.m_nColPrice, m_grid.FirstRowOf(position));
    Type("250");
    Key(Qt::Key_Return);
    // A price typed into the combined row goes to both lines, which keeps them equal and the row
    // combined: 44.900 × 250.00 is 11'225.00.
    EXPECT_EQ(position.m_listQuantities[0]->m_nPriceCents, 25000);
    EXPECT_EQ(position.m_listQuantities[1]->m_nPriceCents, 25000);
    EXPECT_EQ(Cell(m_grid.m_nColAmount, m_grid.FirstRowOf(position)), "11'225.00");
}

// A position whose lines are shown as one row shows the sum of the lines'
// amounts, each rounded to the cent, as the totals add them: 1.001 × 2.50 is
// 2.5025, three times 2.50 is 7.50, where 3.003 × 2.50 would give 7.51. So it
// is when the tender is loaded and after a price is typed into the row.
TEST_F(PriceEditingTest, CombinedRowShowsTheSumOfTheRoundedLineAmounts) {
    CTempDir dir;
    m_grid.m_bShowQuantityLines = 0;
    std::vector<std::string> listLines{HeaderRecord()};
    // Both positions get three lines of 1.001. The first comes with a price of 2.50 and tests the
    // load; the second comes with 1.00, shows 3 × 1.00 = 3.00, and is then typed up to 2.50.
    for (const auto& [pszKey, nPrice] :
         {std::pair{"211 100.100", 250}, std::pair{"211 100.200", 100}}) {
        listLines.push_back(PositionRecord(pszKey, "Aushub"));
        for (int i = 0; i < 3; ++i)
            listLines.push_back(QuantityRecord(pszKey, 'A', 1001, nPrice, "211"));
    }
    listLines.push_back(EndRecord(-1));
    Load(dir.Write("halves.01S", Lines(listLines)));
    const CSiaPosition& loaded = Position("211 100.100");
    EXPECT_EQ(Cell(m_grid.m_nColQuantity, m_grid.FirstRowOf(loaded)), "3.003");
    EXPECT_EQ(Cell(m_grid.m_nColPrice, m_grid.FirstRowOf(loaded)), "2.50");
    EXPECT_EQ(Cell(m_grid.m_nColAmount, m_grid.FirstRowOf(loaded)), "7.50");

    const CSiaPosition& typed = Position("211 100.200");
    EXPECT_EQ(Cell(m_grid.m_nColAmount, m_grid.FirstRowOf(typed)), "3.00");
    m_grid.MoveTo(m_grid.m_nColPrice, m_grid.FirstRowOf(typed));
    Type("2.5");
    Key(Qt::Key_Return);
    // The third line is checked because it is the last one the typed price has to reach.
    EXPECT_EQ(typed.m_listQuantities[2]->m_nPriceCents, 250);
    EXPECT_EQ(Cell(m_grid.m_nColAmount, m_grid.FirstRowOf(typed)), "7.50");

    const std::vector<CTotalsEntry> listRows = CTotals::FillTotals(m_store);
    // The six lines share the chapter 211 and fall into one totals row, which must equal the two
    // cells added up: 7.50 + 7.50 = 15.00.
    ASSERT_EQ(listRows.size(), 1u);
    EXPECT_EQ(CTotals::AmountText(listRows[0].m_nAmountCents), "15.00");
}

TEST_F(PriceEditingTest, Tooltips) {
    const CSiaPosition& position = Position("211 151.300");
    QString strTip;
    // CellTipText returns 1 when it has a tip and writes it to the string, and 0 when there is
    // none.
    ASSERT_EQ(
        m_grid.CellTipText(m_grid.m_nColPosition, m_grid.FirstQuantityRowOf(position), 1, &strTip),
        1);
    EXPECT_EQ(strTip, QString::fromStdString(
                          "Kapitel 211 (" + m_store.m_catalogues.m_mapChapterYears.at("211") +
                          "): " + m_store.m_catalogues.m_mapChapterTexts.at("211")));
    const int nRow = m_grid.FirstQuantityRowOf(position);
    ASSERT_EQ(m_grid.CellTipText(m_grid.m_nColPrice, nRow, 1, &strTip), 1);
    EXPECT_EQ(strTip, "Vorausmass durch Planer");
    const int nOgl = 3 + m_store.m_catalogues.m_nColOgl;
    ASSERT_EQ(m_grid.CellTipText(nOgl, nRow, 1, &strTip), 1);
    // The cell itself shows codes with a leading colon; the tip has none, so mid(1) cuts it from
    // the expected text.
    EXPECT_EQ(strTip,
              QString::fromStdString(":OGL 10: " + m_store.m_catalogues.m_mapOglPslTitles.at("10_"))
                  .mid(1));
    // No tip over a header row's hierarchy cell or a text cell.
    EXPECT_EQ(m_grid.CellTipText(nOgl, m_grid.FirstRowOf(position), 1, &strTip), 0);
    QString strScroll;
    // The scroll tip names the position a row belongs to, here asked from its second quantity row.
    m_grid.ScrollTipText(nRow + 1, &strScroll);
    EXPECT_EQ(strScroll, "211 151.300");
}

TEST_F(PriceEditingTest, ContextMenuRunsTheViewCommands) {
    std::vector<int> listCommands;
    // The handler only records the commands and carries out none of them, so the grid's settings
    // stay as they are while the menu is checked.
    m_grid.m_fnViewCommand = [&](int nCommand) { listCommands.push_back(nCommand); };
    // Text art 2 is what puts the check mark on the short text entry; the other marks come from
    // the switches as the example left them.
    m_grid.m_nTextArt = 2;
    ASSERT_EQ(m_grid.OnPopupMenu(3, 0, 1), 1);
    std::vector<int> listIds;
    for (QAction* pAction : m_grid.PopupMenu()->actions())
        if (!pAction->isSeparator()) {
            // Each action carries its command number as data, so entries are identified without
            // relying on their captions.
            const int nId = pAction->data().toInt();
            listIds.push_back(nId);
            EXPECT_EQ(pAction->isChecked(),
                      nId == cmd::kPopupShortText || nId == cmd::kPopupUnitColumn ||
                          nId == cmd::kPopupQuantityLines || nId == cmd::kPopupHierarchy)
                << pAction->text().toStdString();
        }
    EXPECT_EQ(listIds, (std::vector<int>{cmd::kPopupFullText, cmd::kPopupShortText,
                                         cmd::kPopupSearchTitle, cmd::kPopupUnitColumn,
                                         cmd::kPopupQuantityLines, cmd::kPopupHierarchy,
                                         cmd::kPopup60CharText, cmd::kPopupGreyInput}));
    // Eight commands and two separators.
    EXPECT_EQ(m_grid.PopupMenu()->actions().size(), 10);
    for (int nId : listIds)
        m_grid.OnPopupCommand(3, 0, 1, nId);
    // Each menu number has to arrive as its matching view command, in the order the entries were
    // run.
    EXPECT_EQ(listCommands,
              (std::vector<int>{cmd::kViewFullText, cmd::kViewShortText, cmd::kViewSearchTitle,
                                cmd::kViewUnitColumn, cmd::kViewQuantityLines, cmd::kViewHierarchy,
                                cmd::kView60CharText, cmd::kViewGreyInput}));
}

} // namespace
} // namespace tessaro
