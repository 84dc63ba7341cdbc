// The position grid as a user sees it after loading a tender: columns,
// headings, the rows of each position and the texts of their cells.

#include "ctestsupport.h"
#include "grid/csia451_grid.h"
#include "packing/cloadhooks.h"
#include "res/cresourcetable.h"
#include "sia451/csiareader.h"

#include <QFontMetrics>
#include <QScreen>
#include <gtest/gtest.h>

namespace tessaro {
namespace {

using namespace test;

class PositionGridTest : public testing::Test {
protected:
    void SetUp() override {
        CResourceTable::SetLanguage(ELanguage::German);
        m_grid.CreateControl(nullptr, QRect(0, 0, 1200, 800), 1234);
    }

    // Loads a tender the way the program does: the load ends with the rebuild.
    void Load(const std::string& strPath) {
        m_store.m_strFilePath = strPath;
        CSiaLoadHooks hooks = MakeLoadHooks(false, [this] { m_grid.RebuildGrid(); },
                                            [this] { m_grid.LayoutColumns(); });
        ASSERT_TRUE(CSiaReader(m_store, m_ui, hooks).ReadSiaFile());
    }
    void LoadExample() { Load(std::string(TESSARO_EXAMPLES) + "/Muster.01S"); }

    const CSiaPosition& Position(const std::string& strKey) {
        const CSiaPosition* pPosition = m_store.FindPosition(strKey);
        if (!pPosition) throw std::runtime_error("no position " + strKey);
        return *pPosition;
    }
    QString Cell(int nColumn, int nRow) { return m_grid.GetText(nColumn, nRow); }

    CSiaStore m_store;
    CScriptedInteraction m_ui;
    CSIA451_Grid m_grid{m_store};
};

TEST_F(PositionGridTest, ColumnsAndHeadings) {
    LoadExample();
    const int nHierarchy = m_store.m_catalogues.m_nHierarchyColumns;
    ASSERT_GT(nHierarchy, 0);
    EXPECT_EQ(m_grid.ColumnCount(), nHierarchy + 7);
    EXPECT_EQ(m_grid.m_nColQuantity, nHierarchy + 3);
    EXPECT_EQ(m_grid.m_nColUnit, nHierarchy + 4);
    EXPECT_EQ(m_grid.m_nColPrice, nHierarchy + 5);
    EXPECT_EQ(m_grid.m_nColAmount, nHierarchy + 6);

    EXPECT_EQ(Cell(1, -2), "NPK Position");
    EXPECT_EQ(Cell(2, -2), "V");
    EXPECT_EQ(Cell(3, -2), "Bezeichnung");
    EXPECT_EQ(Cell(m_grid.m_nColQuantity, -2), "Vorausmass");
    EXPECT_EQ(Cell(m_grid.m_nColUnit, -2), "EH");
    EXPECT_EQ(Cell(m_grid.m_nColPrice, -2), "Preis");
    EXPECT_EQ(Cell(m_grid.m_nColAmount, -2), "Betrag");
    // "Bezeichnung" is one heading cell over all hierarchy columns.
    int nColumn = 3 + nHierarchy - 1;
    int nRow = -2;
    m_grid.MergeOrigin(nColumn, nRow);
    EXPECT_EQ(nColumn, 3);

    const CSiaCatalogues& catalogues = m_store.m_catalogues;
    EXPECT_EQ(Cell(3 + catalogues.m_nColChapter, -1), ":BKP");
    EXPECT_EQ(Cell(3 + catalogues.m_nColOgl, -1), ":OGL");
    EXPECT_EQ(Cell(3 + catalogues.m_nColEt, -1), ":ET");
}

TEST_F(PositionGridTest, DefaultFontAndRowHeight) {
    LoadExample();
    const int nDpi = qRound(m_grid.screen()->logicalDotsPerInchY());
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
    const int nFirst = position.m_nFirstRow;
    const int nBlocks = static_cast<int>(position.m_listTextBlocks.size());
    EXPECT_EQ(position.m_nFirstQuantityRow, nFirst + nBlocks + 1);
    EXPECT_EQ(position.m_nLastRow, position.m_nFirstQuantityRow + 1);

    EXPECT_EQ(Cell(m_grid.m_nColPosition, nFirst), "211 151.300");
    EXPECT_TRUE(Cell(3, nFirst).startsWith("Aushub von Hand"));
    // Split: the header row shows no numbers and no kind.
    EXPECT_EQ(Cell(m_grid.m_nColQuantity, nFirst), "");
    EXPECT_EQ(Cell(m_grid.m_nColPrice, nFirst), "");
    EXPECT_EQ(Cell(-3, nFirst), "");
    EXPECT_EQ(Cell(m_grid.m_nColBlockNo, nFirst + 1), "01");

    const int nRow = position.m_nFirstQuantityRow;
    const CSiaQuantityLine& line = *position.m_listQuantities[0];
    EXPECT_EQ(Cell(-3, nRow), "A");
    EXPECT_EQ(Cell(-2, nRow), QString::asprintf("%05d", line.m_nPriceOffset));
    EXPECT_EQ(Cell(3 + m_store.m_catalogues.m_nColChapter, nRow), ":211.00");
    EXPECT_EQ(Cell(m_grid.m_nColQuantity, nRow), "6.500");
    EXPECT_EQ(Cell(m_grid.m_nColUnit, nRow), "m3");
    EXPECT_EQ(Cell(m_grid.m_nColPrice, nRow), "95.00");
    EXPECT_EQ(Cell(m_grid.m_nColAmount, nRow), "617.50");
    EXPECT_EQ(Cell(m_grid.m_nColPrice, nRow + 1), "108.00");
    // The separator row is empty and visible.
    EXPECT_EQ(Cell(m_grid.m_nColPosition, position.m_nLastRow + 1), "");
    EXPECT_EQ(m_grid.GetRowHeight(position.m_nLastRow + 1), m_grid.m_nRowHeight);
    EXPECT_EQ(m_grid.RowCount(), Position(m_store.m_listPositionKeys.back()).m_nLastRow + 2);
}

// Every quantity line's cells, decorated as its kind asks.
TEST_F(PositionGridTest, NumberCellsOfEveryLine) {
    LoadExample();
    int nChecked = 0;
    for (const std::string& strKey : m_store.m_listPositionKeys) {
        const CSiaPosition& position = Position(strKey);
        for (size_t j = 0; j < position.m_listQuantities.size(); ++j) {
            const CSiaQuantityLine& line = *position.m_listQuantities[j];
            const int nRow = position.m_nFirstQuantityRow + static_cast<int>(j);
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
            const bool bExcluded = !line.m_strVarg.empty() &&
                                   !m_store.m_catalogues.IsSelectedVariant(line.m_strVarg, line.m_strVar);
            const bool bBracketed = line.m_chKind == 'Q' || line.m_chKind == 'R' || line.m_chKind == 'S' || bExcluded;
            if (!strAmount.isEmpty()) {
                EXPECT_EQ(strAmount.startsWith('('), bBracketed) << strKey;
            }
            // Reading a cell back gives the value it shows.
            if (line.m_chKind != 'W') {
                EXPECT_NEAR(m_grid.ReadNumberCell(m_grid.m_nColQuantity, nRow), line.m_dQuantity, 1e-9) << strKey;
            }
            EXPECT_NEAR(m_grid.ReadNumberCell(m_grid.m_nColPrice, nRow), line.m_dPrice, 1e-9) << strKey;
            ++nChecked;
        }
    }
    EXPECT_EQ(nChecked, 30);
    EXPECT_EQ(Cell(m_grid.m_nColPrice, Position("211 113.100").m_nFirstQuantityRow), "18'500.00");
}

TEST_F(PositionGridTest, CombinedQuantitiesWhenLinesAreHidden) {
    m_grid.m_bShowQuantityLines = 0;
    LoadExample();
    // Equal prices and kinds: one header row with the sum.
    const CSiaPosition& equal = Position("211 241.200");
    EXPECT_EQ(Cell(m_grid.m_nColQuantity, equal.m_nFirstRow), "44.900");
    EXPECT_EQ(Cell(m_grid.m_nColPrice, equal.m_nFirstRow), "245.00");
    EXPECT_EQ(Cell(m_grid.m_nColAmount, equal.m_nFirstRow), "11'000.50");
    EXPECT_EQ(Cell(-3, equal.m_nFirstRow), "A");
    EXPECT_EQ(m_grid.GetRowHeight(equal.m_nFirstQuantityRow), 0);
    EXPECT_EQ(m_grid.GetHeadingRowHeight(-1), 0);
    // Different prices: still split.
    const CSiaPosition& split = Position("211 151.300");
    EXPECT_EQ(Cell(m_grid.m_nColQuantity, split.m_nFirstRow), "");
    EXPECT_EQ(m_grid.GetRowHeight(split.m_nFirstQuantityRow), m_grid.m_nRowHeight);
}

TEST_F(PositionGridTest, HierarchyOffHidesHeadingPositionsOnly) {
    m_grid.m_bShowHierarchy = 0;
    LoadExample();
    const CSiaPosition& heading = Position("211 151.000");
    ASSERT_TRUE(heading.m_listQuantities.empty());
    for (int nRow = heading.m_nFirstRow; nRow <= heading.m_nLastRow + 1; ++nRow)
        EXPECT_EQ(m_grid.GetRowHeight(nRow), 0) << nRow;
    EXPECT_GT(m_grid.GetRowHeight(Position("211 151.100").m_nFirstRow), 0);
}

TEST_F(PositionGridTest, TextArts) {
    LoadExample();
    const CSiaPosition& position = Position("211 151.000"); // five text lines
    ASSERT_GE(position.m_nTextLines, 4);
    const int nLine = QFontMetrics(m_grid.m_pFont).height();
    EXPECT_EQ(m_grid.GetRowHeight(position.m_nFirstRow), position.m_nTextLines * nLine + nLine / 2);

    m_grid.m_nTextArt = 2;
    m_grid.RefreshRows();
    EXPECT_EQ(m_grid.GetRowHeight(position.m_nFirstRow), 2 * nLine + nLine / 2);
    EXPECT_EQ(Cell(3, position.m_nFirstRow).count('\n'), 1);

    m_grid.m_nTextArt = 3;
    m_grid.RefreshRows();
    EXPECT_EQ(Cell(3, position.m_nFirstRow), QString::fromStdString(position.m_strTitle));
    EXPECT_EQ(m_grid.GetRowHeight(position.m_nFirstRow), m_grid.m_nRowHeight);
    const CSiaPosition& withBlocks = Position("211 151.300");
    EXPECT_EQ(m_grid.GetRowHeight(withBlocks.m_nFirstRow + 1), 0);
}

TEST_F(PositionGridTest, UnitColumnHiddenKeepsItsWidth) {
    m_grid.m_bShowUnitColumn = 0;
    LoadExample();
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
    Load(dir.Write("ogl.01S", Lines({HeaderRecord(), Record({{1, "B"}, {42, "2"}, {18, "10"}, {93, "Haus"}}),
                                      PositionRecord("111 100.100", "Eins"), EndRecord(-1)})));
    ASSERT_EQ(m_store.m_catalogues.m_nHierarchyColumns, 1);
    const QFontMetrics metrics(m_grid.m_pFont);
    const int nColumn = metrics.horizontalAdvance(":XXXXXXXX");
    EXPECT_EQ(m_grid.GetColumnWidth(3), std::max(nColumn, metrics.horizontalAdvance(QString(29, 'X'))));
    m_grid.SetWideTextArea(true);
    EXPECT_EQ(m_grid.m_b60CharText, 1);
    EXPECT_EQ(m_grid.GetColumnWidth(3), std::max(nColumn, 2 * metrics.horizontalAdvance(QString(29, 'X'))));
    m_grid.SetWideTextArea(false);
    EXPECT_EQ(m_grid.m_b60CharText, 0);

    // Seven columns of the example are wider than the text area already.
    LoadExample();
    const int nHierarchy = m_store.m_catalogues.m_nHierarchyColumns;
    m_grid.SetWideTextArea(true);
    for (int i = 0; i < nHierarchy; ++i)
        EXPECT_EQ(m_grid.GetColumnWidth(3 + i),
                  std::max(nColumn, 2 * metrics.horizontalAdvance(QString(29, 'X')) / nHierarchy));
}

TEST_F(PositionGridTest, LayoutWithoutHierarchyColumns) {
    CTempDir dir;
    Load(dir.Write("plain.01S", Lines({HeaderRecord(), PositionRecord("111 100.100", "Eins"),
                                        QuantityRecord("111 100.100", 'A', 1000, 100), EndRecord(-1)})));
    EXPECT_EQ(m_store.m_catalogues.m_nHierarchyColumns, 0);
    EXPECT_EQ(m_grid.ColumnCount(), 7);
    EXPECT_EQ(Cell(m_grid.m_nColPrice, Position("111 100.100").m_nFirstQuantityRow), "1.00");
    // A layout alone leaves columns and no rows.
    m_grid.LayoutColumns();
    EXPECT_EQ(m_grid.RowCount(), 0);
    EXPECT_EQ(m_grid.ColumnCount(), 7);
}

TEST_F(PositionGridTest, GreyInputColumn) {
    m_grid.m_bGreyInputColumn = 1;
    LoadExample();
    GridCell cell;
    m_grid.ReadCell(m_grid.m_nColPrice, Position("211 151.100").m_nFirstQuantityRow, cell);
    EXPECT_EQ(cell.crBackColour, QColor(200, 200, 200));
}

// A tender of the size contractors really get: 20,000 positions.
TEST_F(PositionGridTest, LargeTender) {
    CTempDir dir;
    std::vector<std::string> listLines{HeaderRecord()};
    for (int i = 0; i < 20000; ++i) {
        const std::string strKey = FormatPositionKey(100 + i / 1000, i % 1000, 100);
        listLines.push_back(PositionRecord(strKey, "Position " + std::to_string(i)));
        listLines.push_back(TextRecord(strKey, 0, "Text der Position"));
        listLines.push_back(QuantityRecord(strKey, 'A', 1000 + i, 1234567));
    }
    listLines.push_back(EndRecord(-1));
    Load(dir.Write("gross.01S", Lines(listLines)));
    EXPECT_EQ(m_grid.RowCount(), 20000 * 3);
    const CSiaPosition& last = Position(FormatPositionKey(119, 999, 100));
    EXPECT_EQ(Cell(m_grid.m_nColPosition, last.m_nFirstRow), "119 999.100");
    EXPECT_EQ(Cell(m_grid.m_nColQuantity, last.m_nFirstQuantityRow), "20.999");
    EXPECT_EQ(Cell(m_grid.m_nColPrice, last.m_nFirstQuantityRow), "12'345.67");
    EXPECT_EQ(Cell(m_grid.m_nColAmount, last.m_nFirstQuantityRow), "259'246.72");
}

} // namespace
} // namespace tessaro
