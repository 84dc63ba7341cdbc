// The estimator's desk as a user drives it with keys: the marks of lines
// still to price and the way to them, the count and total in the status
// bar, undo and redo of prices, copying rows and pasting prices.

#include "app/ctessaroapp.h"
#include "cprinttest.h"
#include "ctestsupport.h"
#include "docview/cimportdlg.h"
#include "res/cresourceids.h"
#include "res/cresourcetable.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPrinter>
#include <QTableWidget>
#include <QTest>
#include <gtest/gtest.h>

namespace tessaro {
namespace {

using test::CScriptedInteraction;

class DeskTest : public testing::Test {
protected:
    void SetUp() override {
        CResourceTable::SetLanguage(ELanguage::German);
        test::CopyExample(m_dir.Path(""));
        ASSERT_EQ(m_app.InitInstance({}), 0);
        m_pFrame = m_app.MainFrame();
        ASSERT_TRUE(View().ReadFile(QString::fromStdString(m_dir.Path("Muster.01S"))));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_pFrame));
        m_pFrame->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(m_pFrame));
        Grid().setFocus();
    }
    CSIA451_View& View() { return m_pFrame->View(); }
    CSIA451_Grid& Grid() { return View().Grid(); }
    // A key as the window system delivers it: shortcuts of the menus work.
    void Press(Qt::Key nKey, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QTest::keyClick(m_pFrame->windowHandle(), nKey, mods);
    }
    // Types a text into the grid (or its open editor) and ends it with Enter.
    void Type(const QString& strText) {
        for (QChar ch : strText)
            QTest::keyClick(QApplication::focusWidget(), ch.toLatin1());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    }
    int FirstLineRow(const std::string& strKey) {
        return View().Grid().FirstQuantityRowOf(*View().Store().FindPosition(strKey));
    }
    void GoToPrice(const std::string& strKey) {
        Grid().MoveTo(Grid().m_nColPrice, FirstLineRow(strKey));
        Grid().setFocus();
    }
    const CSiaQuantityLine& Line(const std::string& strKey, size_t nLine = 0) {
        return *View().Store().FindPosition(strKey)->m_listQuantities.at(nLine);
    }
    QString Status() const { return m_pFrame->PricingLabel()->text(); }
    QString Title() const { return m_pFrame->windowTitle(); }
    // The pixels of the mark's colour in the price cell of a row on screen.
    int MarkPixels(int nRow) {
        Grid().MoveTo(Grid().m_nColPrice, nRow);
        QApplication::processEvents();
        const QRect rect = Grid().visualRect(Grid().model()->index(nRow, Grid().m_nColPrice));
        const QImage image = Grid().viewport()->grab().toImage();
        int nPixels = 0;
        for (int y = rect.top(); y <= rect.bottom(); ++y)
            for (int x = rect.left(); x <= rect.right(); ++x)
                if (image.pixelColor(x, y) == QColor(150, 70, 0))
                    ++nPixels;
        return nPixels;
    }

    test::CTempDir m_dir;
    CScriptedInteraction m_ui;
    CTessaroApp m_app{&m_ui};
    CMainFrame* m_pFrame = nullptr;
};

const char kReserve[] = "211 800.900"; // the example's one line without a price

// A line without a price shows a mark on screen, in the grey input column
// too, but none in print; a priced line shows none.
TEST_F(DeskTest, LinesWithoutPriceAreMarkedOnScreenOnly) {
    const int nReserve = FirstLineRow(kReserve);
    EXPECT_GT(MarkPixels(nReserve), 0);
    EXPECT_EQ(MarkPixels(FirstLineRow("211 151.100")), 0);
    m_pFrame->RunCommand(cmd::kViewGreyInput);
    EXPECT_GT(MarkPixels(nReserve), 0);

    // A price taken away with Delete is marked; a price typed takes the mark.
    GoToPrice("211 151.100");
    Press(Qt::Key_Delete);
    EXPECT_GT(MarkPixels(FirstLineRow("211 151.100")), 0);
    GoToPrice(kReserve);
    Type("0");
    EXPECT_EQ(MarkPixels(nReserve), 0);

    QPrinter printer(QPrinter::HighResolution);
    test::ToPdf(printer, QString::fromStdString(m_dir.Path("bill.pdf")));
    ASSERT_TRUE(View().PrintBill(printer));
    for (const std::string& strPage :
         test::PdfPages(QString::fromStdString(m_dir.Path("bill.pdf"))))
        EXPECT_EQ(strPage.find('?'), std::string::npos);
}

// The status bar counts the lines with a price and adds the offer's total,
// at once after each change.
TEST_F(DeskTest, StatusBarCountsPricedLinesAndTheTotal) {
    EXPECT_EQ(Status(), "29 von 30 Zeilen mit Preis · Total 206'065.90");
    GoToPrice(kReserve);
    Type("1000");
    EXPECT_EQ(Status(), "30 von 30 Zeilen mit Preis · Total 207'065.90");
    GoToPrice("211 151.100"); // 85.5 m3 at 18.40
    Press(Qt::Key_Delete);
    EXPECT_EQ(Status(), "29 von 30 Zeilen mit Preis · Total 205'492.70");
    Press(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(Status(), "30 von 30 Zeilen mit Preis · Total 207'065.90");
}

// F8 and Shift+F8 go round the lines still to price, in bill order; with
// every line priced they stay where they are.
TEST_F(DeskTest, F8GoesRoundTheLinesWithoutPrice) {
    for (const char* pszKey : {"211 151.300", "211 241.100"}) {
        GoToPrice(pszKey);
        Press(Qt::Key_Delete);
    }
    const int nFirst = FirstLineRow("211 151.300");
    const int nSecond = FirstLineRow("211 241.100");
    const int nReserve = FirstLineRow(kReserve);
    Grid().MoveTo(Grid().m_nColPosition, 0);
    const struct {
        Qt::KeyboardModifiers mods;
        int nRow;
    } arrSteps[] = {{Qt::NoModifier, nFirst},      {Qt::NoModifier, nSecond},
                    {Qt::NoModifier, nReserve},    {Qt::NoModifier, nFirst},
                    {Qt::ShiftModifier, nReserve}, {Qt::ShiftModifier, nSecond}};
    for (const auto& step : arrSteps) {
        Press(Qt::Key_F8, step.mods);
        EXPECT_EQ(Grid().CurrentRow(), step.nRow);
        EXPECT_EQ(Grid().CurrentColumn(), Grid().m_nColPrice);
    }
    // The second line of 211 151.300 still has its price.
    EXPECT_TRUE(Line("211 151.300", 1).m_bPriced);

    for (int nRow : {nFirst, nSecond, nReserve}) {
        Grid().MoveTo(Grid().m_nColPrice, nRow);
        Type("1");
    }
    Grid().MoveTo(Grid().m_nColPrice, nFirst);
    Press(Qt::Key_F8);
    EXPECT_EQ(Grid().CurrentRow(), nFirst);
}

// Each price change is a step of its own, named in the Edit menu; the "*"
// of the title follows whether the prices are those last saved.
TEST_F(DeskTest, UndoAndRedoPricesAndTheTitle) {
    const QString strClean = Title();
    QAction* pUndo = m_pFrame->Action(cmd::kEditUndo);
    QAction* pRedo = m_pFrame->Action(cmd::kEditRedo);
    EXPECT_FALSE(pUndo->isEnabled());

    GoToPrice("211 151.200"); // 24.80
    Type("30");
    GoToPrice(kReserve);
    Type("500");
    EXPECT_NE(Title(), strClean);
    EXPECT_EQ(pUndo->text(), "&Rückgängig: Preis 211 800.900");

    Grid().MoveTo(Grid().m_nColPosition, 0);
    Press(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_FALSE(Line(kReserve).m_bPriced);
    // Undo shows the cell it changed.
    EXPECT_EQ(Grid().CurrentRow(), FirstLineRow(kReserve));
    EXPECT_EQ(pUndo->text(), "&Rückgängig: Preis 211 151.200");
    EXPECT_EQ(pRedo->text(), "&Wiederholen: Preis 211 800.900");
    Press(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(Line("211 151.200").m_nPriceCents, 2480);
    EXPECT_EQ(Title(), strClean); // back to the prices as loaded
    EXPECT_FALSE(pUndo->isEnabled());

    Press(Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(Line("211 151.200").m_nPriceCents, 3000);
    EXPECT_NE(Title(), strClean);
    Press(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(Line(kReserve).m_nPriceCents, 50000);
    EXPECT_TRUE(Line(kReserve).m_bPriced);

    // Saved: clean; one step back is a change against the files again.
    Press(Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(Title(), strClean);
    Press(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_NE(Title(), strClean);
    Press(Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(Title(), strClean);

    // A load starts a new history.
    ASSERT_TRUE(View().ReadFile(QString::fromStdString(m_dir.Path("Muster.01S"))));
    EXPECT_FALSE(pUndo->isEnabled());
    EXPECT_FALSE(pRedo->isEnabled());
}

// The same price typed again, however it is written, changes nothing: no
// step to undo, no "*", and the cell shows the price as stored.
TEST_F(DeskTest, TheSamePriceTypedAgainIsNoStep) {
    const QString strClean = Title();
    GoToPrice("211 151.200");
    Type("24,8");
    EXPECT_FALSE(m_pFrame->Action(cmd::kEditUndo)->isEnabled());
    EXPECT_EQ(Title(), strClean);
    EXPECT_EQ(Grid().GetText(Grid().m_nColPrice, FirstLineRow("211 151.200")), "24.80");
}

// Ctrl+C copies the selected rows as the columns a spreadsheet takes.
TEST_F(DeskTest, CopyGivesTabSeparatedRows) {
    // A position's rows, and a line further down held with Ctrl.
    const CSiaPosition& position = *View().Store().FindPosition("211 151.300");
    GoToPrice(kReserve);
    Grid().selectionModel()->select(
        QItemSelection(Grid().model()->index(Grid().FirstRowOf(position), 0),
                       Grid().model()->index(Grid().LastRowOf(position), 0)),
        QItemSelectionModel::ClearAndSelect);
    Grid().selectionModel()->select(Grid().model()->index(FirstLineRow(kReserve), 0),
                                    QItemSelectionModel::Select);
    QApplication::clipboard()->clear();
    Press(Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(),
              "211 151.300\tAushub Fundamente von Hand\n"
              "211 151.300\tAushub Fundamente von Hand\tA\t6.500\tm3\t95.00\t617.50\n"
              "211 151.300\tAushub Fundamente von Hand\tA\t4.250\tm3\t108.00\t459.00\n"
              "211 800.900\tReserve Baumeisterarbeiten\tA\t1.000\tgl\t\t\n");
}

// Ctrl+V puts a column of a spreadsheet into the price cells from the
// current one on, as one step; a value that is no price changes nothing.
TEST_F(DeskTest, PasteAColumnOfPrices) {
    const std::vector<std::pair<std::string, size_t>> listTargets = {
        {"211 151.100", 0}, {"211 151.200", 0}, {"211 151.300", 0}, {"211 151.300", 1}};
    std::vector<long long> listBefore;
    for (const auto& [strKey, nLine] : listTargets)
        listBefore.push_back(Line(strKey, nLine).m_nPriceCents);

    // Rows without a price cell between them are skipped.
    GoToPrice("211 151.100");
    QApplication::clipboard()->setText("1'250.50\r\n\r\n1250,50\t(comment)\r\n7\r\n\r\n");
    Press(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(Line("211 151.100").m_nPriceCents, 125050);
    EXPECT_FALSE(Line("211 151.200").m_bPriced);
    EXPECT_EQ(Line("211 151.300", 0).m_nPriceCents, 125050);
    EXPECT_EQ(Line("211 151.300", 1).m_nPriceCents, 700);
    // The next line after them keeps its price.
    EXPECT_EQ(Line("211 161.100").m_nPriceCents, 65000);
    EXPECT_EQ(m_pFrame->Action(cmd::kEditUndo)->text(), "&Rückgängig: Preise einfügen (4)");

    Press(Qt::Key_Z, Qt::ControlModifier);
    for (size_t i = 0; i < listTargets.size(); ++i) {
        EXPECT_EQ(Line(listTargets[i].first, listTargets[i].second).m_nPriceCents, listBefore[i]);
        EXPECT_TRUE(Line(listTargets[i].first, listTargets[i].second).m_bPriced);
    }

    // The third value is not a number: nothing changes, the message names it.
    GoToPrice("211 151.100");
    QApplication::clipboard()->setText("12\n13\nzwölf\n14\n");
    Press(Qt::Key_V, Qt::ControlModifier);
    ASSERT_FALSE(m_ui.m_listMessages.empty());
    EXPECT_EQ(m_ui.m_listMessages.back().strText,
              "Es wurde nichts eingefügt: \"zwölf\" in Zeile 3 der Zwischenablage (für Position "
              "211 151.300) ist kein Preis.");
    for (size_t i = 0; i < listTargets.size(); ++i)
        EXPECT_EQ(Line(listTargets[i].first, listTargets[i].second).m_nPriceCents, listBefore[i]);
    EXPECT_TRUE(m_pFrame->Action(cmd::kEditRedo)->isEnabled()); // the undone paste, still there

    // Past the last line of the bill: what fits is pasted, the rest is named.
    int nLastRow = Grid().RowCount() - 1;
    while (!Grid().IsEditableRow(nLastRow) || Grid().GetRowHeight(nLastRow) <= 0)
        --nLastRow;
    Grid().MoveTo(Grid().m_nColPrice, nLastRow);
    QApplication::clipboard()->setText("5\n6\n7\n");
    m_ui.m_listMessages.clear();
    Press(Qt::Key_V, Qt::ControlModifier);
    ASSERT_EQ(m_ui.m_listMessages.size(), 1u);
    EXPECT_EQ(m_ui.m_listMessages[0].strText,
              "2 Werte der Zwischenablage fanden nach der letzten Zeile des Angebots keinen Platz "
              "und wurden nicht eingefügt.");
    EXPECT_EQ(m_pFrame->Action(cmd::kEditUndo)->text(), "&Rückgängig: Preise einfügen (1)");
    Press(Qt::Key_Z, Qt::ControlModifier);

    // Not on a price cell: nothing is pasted.
    Grid().MoveTo(Grid().m_nColPosition, FirstLineRow("211 151.100"));
    QApplication::clipboard()->setText("99\n");
    Press(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(Line("211 151.100").m_nPriceCents, listBefore[0]);
}

// File > Export writes the bill as the spreadsheet the name asks for.
TEST_F(DeskTest, ExportWritesTheSpreadsheetNamed) {
    const struct {
        const char* pszName;
        std::string strStart; // the first bytes of such a file
    } arrCases[] = {{"Angebot.xlsx", "PK"}, {"Angebot.csv", "\xEF\xBB\xBF"}};
    for (const auto& c : arrCases) {
        const std::string strOut = m_dir.Path(c.pszName);
        m_ui.m_listAnswers.push_back(strOut);
        m_ui.m_listMessages.clear();
        m_pFrame->RunCommand(cmd::kFileExport);
        ASSERT_FALSE(m_ui.m_listMessages.empty()) << c.pszName;
        EXPECT_EQ(m_ui.m_listMessages.back().strText,
                  FormatResource(CResourceTable::Text(kIdExportDone), {strOut}));
        EXPECT_EQ(test::ReadBytes(strOut).substr(0, c.strStart.size()), c.strStart) << c.pszName;
        EXPECT_TRUE(m_ui.m_listRequests.back().bForSaving);
    }
}

// File > Export asks before it replaces a read-only file: No keeps it,
// Yes replaces it.
TEST_F(DeskTest, ExportAsksBeforeReplacingAReadOnlyFile) {
    const std::string strOut = m_dir.Write("Angebot.xlsx", "kept");
    std::filesystem::permissions(strOut, std::filesystem::perms::owner_read);
    const std::string strQuestion =
        strOut + " ist schreibgeschützt. Möchten Sie die Datei trotzdem ersetzen?";
    const struct {
        CUserInteraction::EAnswer eAnswer;
        bool bReplaced;
    } arrCases[] = {{CUserInteraction::EAnswer::No, false}, {CUserInteraction::EAnswer::Yes, true}};
    for (const auto& c : arrCases) {
        SCOPED_TRACE(c.bReplaced);
        m_ui.m_listAnswers.push_back(strOut);
        m_ui.m_listYesNoCancel.push_back(c.eAnswer);
        m_ui.m_listQuestions.clear();
        m_ui.m_listMessages.clear();
        m_pFrame->RunCommand(cmd::kFileExport);
        ASSERT_EQ(m_ui.m_listQuestions.size(), 1u);
        EXPECT_EQ(m_ui.m_listQuestions[0], strQuestion);
        EXPECT_EQ(test::ReadBytes(strOut).substr(0, 2), c.bReplaced ? "PK" : "ke");
        if (c.bReplaced) {
            ASSERT_EQ(m_ui.m_listMessages.size(), 1u);
            EXPECT_EQ(m_ui.m_listMessages[0].strText,
                      FormatResource(CResourceTable::Text(kIdExportDone), {strOut}));
        } else {
            EXPECT_TRUE(m_ui.m_listMessages.empty());
        }
    }
}

// File > Import prices shows what would change first; taken over, the
// prices are one step to undo, and the files change only when saved.
TEST_F(DeskTest, ImportPricesAfterAPreviewAsOneStep) {
    const std::string strList =
        m_dir.Write("preise.tsv", "211 151.100\t20.00\n211 800.900\t1000\n");
    const std::string strSent = test::ReadBytes(m_dir.Path("Muster.01S"));
    const QString strClean = Title();

    // Left in the preview: nothing changes.
    QString strPreview;
    m_ui.m_listAnswers.push_back(strList);
    View().m_fnRunImport = [&](CImportDlg& dialog) {
        for (int nRow = 0; nRow < dialog.PreviewTable()->rowCount(); ++nRow)
            strPreview +=
                dialog.PreviewTable()->item(nRow, CImportDlg::kColPosition)->text() + "\n";
        return false;
    };
    m_pFrame->RunCommand(cmd::kFileImportPrices);
    EXPECT_TRUE(strPreview.contains("211 151.100")) << strPreview.toStdString();
    EXPECT_TRUE(strPreview.contains("211 800.900")) << strPreview.toStdString();
    EXPECT_EQ(Line("211 151.100").m_nPriceCents, 1840);
    EXPECT_FALSE(Line(kReserve).m_bPriced);
    EXPECT_FALSE(m_pFrame->Action(cmd::kEditUndo)->isEnabled());

    // Only the lines without a price, taken over.
    m_ui.m_listAnswers.push_back(strList);
    View().m_fnRunImport = [](CImportDlg& dialog) {
        dialog.OnlyUnpricedBox()->click();
        return true;
    };
    m_pFrame->RunCommand(cmd::kFileImportPrices);
    EXPECT_EQ(Line("211 151.100").m_nPriceCents, 1840);
    EXPECT_EQ(Line(kReserve).m_nPriceCents, 100000);
    EXPECT_TRUE(Line(kReserve).m_bPriced);
    EXPECT_EQ(m_pFrame->Action(cmd::kEditUndo)->text(), "&Rückgängig: Preisimport (1)");

    // Both; one Ctrl+Z takes the whole import back.
    Press(Qt::Key_Z, Qt::ControlModifier);
    m_ui.m_listAnswers.push_back(strList);
    View().m_fnRunImport = [](CImportDlg&) { return true; };
    m_pFrame->RunCommand(cmd::kFileImportPrices);
    EXPECT_EQ(Line("211 151.100").m_nPriceCents, 2000);
    EXPECT_EQ(Line(kReserve).m_nPriceCents, 100000);
    EXPECT_NE(Title(), strClean);
    EXPECT_EQ(test::ReadBytes(m_dir.Path("Muster.01S")), strSent);
    Press(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(Line("211 151.100").m_nPriceCents, 1840);
    EXPECT_FALSE(Line(kReserve).m_bPriced);
    EXPECT_EQ(Title(), strClean);

    // A source that cannot be read: its message, and nothing changes.
    const std::string strBad = m_dir.Write("kaputt.tsv", "211 151.100\tzwanzig\n");
    m_ui.m_listAnswers.push_back(strBad);
    m_ui.m_listMessages.clear();
    bool bPreviewed = false;
    View().m_fnRunImport = [&](CImportDlg&) { return bPreviewed = true; };
    m_pFrame->RunCommand(cmd::kFileImportPrices);
    EXPECT_FALSE(bPreviewed);
    ASSERT_FALSE(m_ui.m_listMessages.empty());
    EXPECT_NE(m_ui.m_listMessages.back().strText.find("zwanzig"), std::string::npos);
    EXPECT_EQ(Line("211 151.100").m_nPriceCents, 1840);
}

} // namespace
} // namespace tessaro
