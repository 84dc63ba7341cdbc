// A price typed, deleted, pasted or imported in the window lands on the line
// of the row it was given to, and nowhere else; a line that does not count
// never looks as if it did; and every way of changing a price ends in the
// bytes the save writes.

#include "app/cmainframe.h"
#include "ctendergenerator.h"
#include "ctestsupport.h"
#include "docview/cimportdlg.h"
#include "res/cresourceids.h"
#include "res/cresourcetable.h"
#include "sia451/clineprices.h"
#include "sia451/cnumberformat.h"
#include "sia451/csiarecord.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QClipboard>
#include <QSettings>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

namespace tessaro {
namespace {

using test::CScriptedInteraction;
using test::CTempDir;
using test::EndRecord;
using test::HeaderRecord;
using test::Lines;
using test::PositionRecord;
using test::QuantityRecord;
using test::ReadBytes;

class OnePriceTest : public testing::Test {
protected:
    void SetUp() override {
        CResourceTable::SetLanguage(ELanguage::German);
        m_pSettings = std::make_unique<QSettings>(
            QString::fromStdString(m_dir.Path("settings.ini")), QSettings::IniFormat);
        m_pFrame = std::make_unique<CMainFrame>(m_ui, *m_pSettings);
        m_pFrame->resize(1366, 700);
        m_pFrame->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_pFrame.get()));
    }
    void TearDown() override {
        m_pFrame.reset();
        m_pSettings.reset();
    }
    CSIA451_View& View() { return m_pFrame->View(); }
    CSIA451_Grid& Grid() { return View().Grid(); }
    void Open(const std::string& strPath) {
        ASSERT_TRUE(View().ReadFile(QString::fromStdString(strPath)));
        Grid().setFocus();
    }
    CSiaPosition& Position(const std::string& strKey) {
        return *View().Store().FindPosition(strKey);
    }
    CSiaQuantityLine& Line(const std::string& strKey, size_t nLine = 0) {
        return *Position(strKey).m_listQuantities.at(nLine);
    }
    void GoTo(const std::string& strKey, size_t nLine) {
        const int nRow = Grid().RowOfLine(Position(strKey), Line(strKey, nLine));
        ASSERT_GE(nRow, 0);
        Grid().MoveTo(Grid().m_nColPrice, nRow);
        Grid().setFocus();
    }
    void Key(Qt::Key nKey, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QTest::keyClick(QApplication::focusWidget(), nKey, mods);
    }
    void Type(const std::string& strText) {
        for (char ch : strText)
            QTest::keyClick(QApplication::focusWidget(), ch);
        Key(Qt::Key_Return);
    }
    // The price field of a line in the file as it lies on disk.
    std::string PriceField(const CSiaQuantityLine& line) {
        const std::string strBytes =
            ReadBytes(View().Store().m_mapSetFiles.at(std::to_string(line.m_nFileNo)) + ".0" +
                      std::to_string(line.m_nFileNo) + "S");
        return strBytes.substr(static_cast<size_t>(line.m_nPriceOffset), kPriceFieldWidth);
    }

    CTempDir m_dir;
    CScriptedInteraction m_ui;
    std::unique_ptr<QSettings> m_pSettings;
    std::unique_ptr<CMainFrame> m_pFrame;
};

// Two files of a set that hold the same position at the same places: its
// line in file 2 lies at the same byte offset as its line in file 1. A price
// typed into the row of file 2's line prices that line only.
TEST_F(OnePriceTest, APriceTypedIntoTheRowOfFileTwoPricesOnlyFileTwosLine) {
    const std::vector<std::string> listBody = {PositionRecord("311 111.100", "Mauer"),
                                               QuantityRecord("311 111.100", 'A', 12500, 14550)};
    auto file = [&listBody](int nContinuation) {
        std::vector<std::string> listLines = {HeaderRecord()};
        listLines.insert(listLines.end(), listBody.begin(), listBody.end());
        listLines.push_back(EndRecord(nContinuation));
        return Lines(listLines);
    };
    m_dir.Write("two.01S", file(1));
    const std::string strFile2 = m_dir.Write("two.02S", file(-1));
    const std::string strBefore1 = ReadBytes(m_dir.Path("two.01S"));
    Open(m_dir.Path("two.01S"));
    const CSiaQuantityLine& line1 = Line("311 111.100", 0);
    const CSiaQuantityLine& line2 = Line("311 111.100", 1);
    ASSERT_EQ(line1.m_nFileNo, 1);
    ASSERT_EQ(line2.m_nFileNo, 2);
    ASSERT_EQ(line1.m_nPriceOffset, line2.m_nPriceOffset);

    GoTo("311 111.100", 1);
    Type("5");
    EXPECT_EQ(line2.m_nPriceCents, 500);
    EXPECT_EQ(line1.m_nPriceCents, 14550);
    // Delete on file 1's row takes only its own price away.
    GoTo("311 111.100", 0);
    Key(Qt::Key_Delete);
    EXPECT_FALSE(line1.m_bPriced);
    EXPECT_TRUE(line2.m_bPriced);

    m_pFrame->RunCommand(cmd::kFileSave);
    EXPECT_EQ(PriceField(line2), "+000000000500");
    EXPECT_EQ(PriceField(line1), "+            ");
    // File 1 changed in its price field only.
    const std::string strAfter1 = ReadBytes(m_dir.Path("two.01S"));
    ASSERT_EQ(strAfter1.size(), strBefore1.size());
    for (size_t i = 0; i < strAfter1.size(); ++i) {
        const bool bPriceField = i >= static_cast<size_t>(line1.m_nPriceOffset) &&
                                 i < static_cast<size_t>(line1.m_nPriceOffset + kPriceFieldWidth);
        // The file kind in the header (column 44) becomes "C" on save.
        if (!bPriceField && i != 43) {
            EXPECT_EQ(strAfter1[i], strBefore1[i]) << "byte " << i;
        }
    }
    (void)strFile2;
}

// With the quantity lines folded into their positions' rows, an amount
// shown without brackets is that of lines that all count, and a bracketed
// one that of lines that all do not: a line of a variant that is not the
// chosen one never adds to an amount that looks counted. In the example,
// 211 245.100 has a line of the chosen variant and one of the other; with
// both at the same price the position could be shown as one row.
TEST_F(OnePriceTest, FoldedLinesShowTheirAmountAsTheTotalsCountIt) {
    test::CopyExample(m_dir.Path(""));
    Open(m_dir.Path("Muster.01S"));
    // Both lines at the price of the first, so that nothing but the variant
    // tells them apart.
    GoTo("211 245.100", 1);
    Type("38.50");
    ASSERT_EQ(Line("211 245.100", 1).m_nPriceCents, 3850);
    m_pFrame->RunCommand(cmd::kViewQuantityLines);
    ASSERT_EQ(Grid().m_bShowQuantityLines, 0);

    const CSiaCatalogues& catalogues = View().Store().m_catalogues;
    int nChecked = 0;
    for (const std::string& strKey : View().Store().m_listPositionKeys) {
        const CSiaPosition& position = Position(strKey);
        for (const auto& pLine : position.m_listQuantities) {
            const int nRow = Grid().RowOfLine(position, *pLine);
            ASSERT_GE(nRow, 0);
            const QString strAmount = Grid().GetText(Grid().m_nColAmount, nRow);
            if (strAmount.isEmpty())
                continue;
            // The lines this row stands for.
            long long nCents = 0;
            bool bAllCount = true;
            bool bNoneCounts = true;
            for (const auto& pOther : position.m_listQuantities) {
                if (Grid().RowOfLine(position, *pOther) != nRow)
                    continue;
                nCents = AddCents(nCents, LineAmountCents(*pOther));
                const bool bCounts = LineCounts(*pOther, catalogues);
                bAllCount = bAllCount && bCounts;
                bNoneCounts = bNoneCounts && !bCounts;
            }
            std::string strExpected = FormatCents(nCents);
            FormatThousands(strExpected);
            if (strAmount.startsWith('(')) {
                EXPECT_TRUE(bNoneCounts) << strKey << ": " << strAmount.toStdString();
                EXPECT_EQ(strAmount.toStdString(), "(" + strExpected + ")") << strKey;
            } else {
                EXPECT_TRUE(bAllCount) << strKey << ": " << strAmount.toStdString();
                EXPECT_EQ(strAmount.toStdString(), strExpected) << strKey;
            }
            ++nChecked;
        }
    }
    EXPECT_GT(nChecked, 20);
    // The two lines of the variants have rows of their own.
    const CSiaPosition& variants = Position("211 245.100");
    EXPECT_NE(Grid().RowOfLine(variants, *variants.m_listQuantities[0]),
              Grid().RowOfLine(variants, *variants.m_listQuantities[1]));
    EXPECT_EQ(
        Grid()
            .GetText(Grid().m_nColAmount, Grid().RowOfLine(variants, *variants.m_listQuantities[1]))
            .toStdString(),
        "(6'006.00)");
}

// Typing, Delete, a paste, the price import, undo and redo: each changes the
// lines it names, the status bar's count and total follow, and the save
// writes exactly those prices.
TEST_F(OnePriceTest, EveryWayOfChangingAPriceEndsInTheBytesWritten) {
    test::CopyExample(m_dir.Path(""));
    Open(m_dir.Path("Muster.01S"));
    const CPricingState before = View().Document().Pricing();

    GoTo("211 151.100", 0);
    Type("20"); // typed
    GoTo("211 151.200", 0);
    Key(Qt::Key_Delete); // taken away
    QApplication::clipboard()->setText("7.25\n");
    GoTo("211 161.100", 0);
    Key(Qt::Key_V, Qt::ControlModifier); // pasted
    m_ui.m_listAnswers.push_back(m_dir.Write("preise.tsv", "214 411.100\t190\n"));
    View().m_fnRunImport = [](CImportDlg&) { return true; };
    m_pFrame->RunCommand(cmd::kFileImportPrices); // imported
    // Undone and done again: the same four prices.
    m_pFrame->RunCommand(cmd::kEditUndo);
    EXPECT_EQ(Line("214 411.100").m_nPriceCents, 18500);
    m_pFrame->RunCommand(cmd::kEditRedo);

    const struct {
        const char* pszKey;
        const char* pszField;
    } arrExpected[] = {{"211 151.100", "+000000002000"},
                       {"211 151.200", "+            "},
                       {"211 161.100", "+000000000725"},
                       {"214 411.100", "+000000019000"}};
    for (const auto& c : arrExpected)
        EXPECT_EQ(PriceOf(Line(c.pszKey)).has_value(), c.pszField[1] != ' ') << c.pszKey;
    // The running count and total are what a count over the store gives.
    const CPricingState now = View().Document().Pricing();
    EXPECT_EQ(now, PricingOf(View().Store()));
    EXPECT_NE(now.nTotalCents, before.nTotalCents);
    EXPECT_EQ(now.nUnpricedLines, before.nUnpricedLines + 1);

    m_pFrame->RunCommand(cmd::kFileSave);
    ASSERT_FALSE(View().Document().IsModified());
    for (const auto& c : arrExpected)
        EXPECT_EQ(PriceField(Line(c.pszKey)), c.pszField) << c.pszKey;
}

// The arrow keys pass over merged cells as over the spans they once were,
// and a click on a merged cell lands on the cell the merge starts at.
TEST_F(OnePriceTest, KeysAndClicksTreatAMergeAsOneCell) {
    test::CopyExample(m_dir.Path(""));
    Open(m_dir.Path("Muster.01S"));
    const CSiaPosition& position = Position("211 151.100");
    const int nFirst = Grid().FirstRowOf(position);
    Grid().MoveTo(Grid().m_nColFirstHierarchy, nFirst);
    Key(Qt::Key_Right); // over the text, to the quantity of the position's row
    EXPECT_EQ(Grid().CurrentColumn(), Grid().m_nColQuantity);
    EXPECT_EQ(Grid().CurrentRow(), nFirst);
    Grid().MoveTo(Grid().m_nColPosition, nFirst);
    Key(Qt::Key_Down); // over the position's rows, to its separator
    EXPECT_EQ(Grid().CurrentRow(), Grid().LastRowOf(position) + 1);
    EXPECT_EQ(Grid().CurrentColumn(), Grid().m_nColMarker);
    Key(Qt::Key_Up); // back onto the position's first row
    EXPECT_EQ(Grid().CurrentRow(), nFirst);

    // A click into the text area, right of its first column.
    Grid().scrollTo(Grid().model()->index(nFirst, 0));
    QApplication::processEvents();
    const QRect rectLast = QRect(Grid().columnViewportPosition(Grid().m_nColFirstHierarchy + 2),
                                 Grid().rowViewportPosition(nFirst), 4, 4);
    QTest::mouseClick(Grid().viewport(), Qt::LeftButton, Qt::NoModifier, rectLast.center());
    EXPECT_EQ(Grid().CurrentColumn(), Grid().m_nColFirstHierarchy);
    EXPECT_EQ(Grid().CurrentRow(), nFirst);
}

// Qt's model tester watches the grid's model over the example and over a
// generated set of two files with a hierarchy file, while prices change,
// the view options rebuild the rows and steps are undone; it reports every
// broken promise of the model as a warning.
QStringList g_listModelWarnings;

void RecordWarning(QtMsgType eType, const QMessageLogContext&, const QString& strMessage) {
    if (eType != QtDebugMsg && eType != QtInfoMsg)
        g_listModelWarnings << strMessage;
}

TEST_F(OnePriceTest, TheGridsModelKeepsQtsRules) {
    test::CopyExample(m_dir.Path(""));
    bench::CTenderOptions options;
    options.nPositions = 600;
    options.nFiles = 2;
    options.bHierarchy = true;
    options.bPrices = true;
    std::string strError;
    ASSERT_TRUE(bench::WriteTender(bench::GenerateTender(options), m_dir.Path("Gross"), strError))
        << strError;
    for (const char* pszTender : {"Muster.01S", "Gross.01S"}) {
        SCOPED_TRACE(pszTender);
        g_listModelWarnings.clear();
        const QtMessageHandler previous = qInstallMessageHandler(RecordWarning);
        {
            QAbstractItemModelTester tester(
                Grid().model(), QAbstractItemModelTester::FailureReportingMode::Warning);
            Open(m_dir.Path(pszTender));
            const std::string strKey = View().Store().m_listPositionKeys.at(3);
            const CSiaPosition& position = Position(strKey);
            if (!position.m_listQuantities.empty()) {
                GoTo(strKey, 0);
                Type("12.5");
            }
            for (int nCommand : {cmd::kViewQuantityLines, cmd::kViewShortText, cmd::kViewHierarchy,
                                 cmd::kViewSearchTitle, cmd::kViewQuantityLines, cmd::kViewFullText,
                                 cmd::kViewHierarchy})
                m_pFrame->RunCommand(nCommand);
            m_pFrame->RunCommand(cmd::kEditUndo);
            EXPECT_GT(Grid().model()->rowCount(), 0);
        }
        qInstallMessageHandler(previous);
        EXPECT_TRUE(g_listModelWarnings.isEmpty()) << g_listModelWarnings.join('\n').toStdString();
    }
}

} // namespace
} // namespace tessaro
