// The totals dialog: its rows from the store, its headings and sizes, no
// editing, printing the list, and the command in the main window.

#include "app/cmainframe.h"
#include "cprinttest.h"
#include "ctestsupport.h"
#include "res/cresourceids.h"
#include "res/cresourcetable.h"
#include "sia451/cnumberformat.h"
#include "totals/ctotalsdlg.h"

#include <QAction>
#include <QApplication>
#include <QDate>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QSettings>
#include <QTimer>
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

namespace tessaro {
namespace {

using test::CRefusingPrinter;
using test::CScriptedInteraction;
using test::CTempDir;
using test::PdfPages;

// Takes a std::string path and hands it on as a QString; the qualified call reaches the shared
// helper in test rather than this function.
void ToPdf(QPrinter& printer, const std::string& strPath) {
    test::ToPdf(printer, QString::fromStdString(strPath));
}

// Each test adds its quantity lines to m_store first and builds the dialog from it afterwards. The
// store starts with chapter titles but no lines, so a title alone must not produce a row.
class TotalsDialogTest : public testing::Test {
protected:
    void SetUp() override {
        // The expected headings, buttons and messages are German texts, so the language is set
        // before any dialog is built.
        CResourceTable::SetLanguage(ELanguage::German);
        // This label turns up as the heading of the first column, on screen and on every printed
        // page.
        m_store.m_catalogues.m_strCatalogueLabel = ":BKP";
        m_store.m_catalogues.AddChapterTitle("211", "Baumeisterarbeiten", "");
        m_store.m_catalogues.AddChapterTitle("21", "Rohbau 1", "");
        // A title in two parts is expected in one cell with a line break between them:
        // "Baustellen-\neinrichtung".
        m_store.m_catalogues.AddChapterTitle("211.1", "Baustellen-", "einrichtung");
        m_font.strFace = "Arial";
        // The height matters to the size checks: 15 plus two gives the expected row height of 17.
        m_font.nHeight = 15;
        m_font.nWeight = 400;
    }
    // Puts one quantity line on a new position. Quantities are stored in thousandths and prices in
    // cents, so 120.5 at 12.4 goes in as 120500 and 1240. The position number is raised before
    // use, which gives each line its own key however many share a chapter.
    void Line(const char* pszChapter, char chKind, double dQuantity, double dPrice) {
        CSiaPosition* pPosition =
            m_store.AddPosition(FormatPositionKey(1, ++m_nPosition, 0), false);
        auto pLine = std::make_unique<CSiaQuantityLine>();
        pLine->m_strChapter = pszChapter;
        pLine->m_chKind = chKind;
        pLine->m_nQuantity = FieldUnits(dQuantity, 1000.0);
        pLine->m_nPriceCents = FieldUnits(dPrice, 100.0);
        pPosition->m_listQuantities.push_back(std::move(pLine));
    }
    // Enough labels for several printed pages.
    void ManyLabels(int nLabels) {
        // Labels count up from 100 and amounts from 1.00, so 150 labels run from 100 to 249 with
        // amounts from 1.00 to 150.00. The temporary string behind c_str() lives until the call to
        // Line has returned.
        for (int i = 0; i < nLabels; ++i)
            Line(std::to_string(100 + i).c_str(), 'A', 1, i + 1);
    }

    CSiaStore m_store;
    CGridFont m_font;
    CScriptedInteraction m_ui;
    CTempDir m_dir;
    // Number of the last position handed out; the first line gets 1.
    int m_nPosition = 0;
};

TEST_F(TotalsDialogTest, RowsHeadingsAndSizes) {
    // The lines are added out of label order, while the rows are expected sorted. Chapter 211
    // gathers two of them: 120.5 × 12.4 = 1,494.20 and 10 × 100 = 1,000.00 make 2,494.20.
    Line("211.1", 'A', 2, 1500);
    Line("211", 'A', 120.5, 12.4);
    Line("211", 'J', 10, 100);
    Line("214", 'A', 1, 50);
    Line("214", 'B', 1, -50); // sums to exactly 0: a row without amount
    Line("21", 'C', 3, 1000000.5);
    Line("300", 'Q', 100, 99999); // not counted: no row
    CTotalsDlg dialog(m_store, m_font, m_ui);
    CTotalsGrid& grid = dialog.Grid();

    EXPECT_EQ(dialog.windowTitle(), "Totale");
    EXPECT_EQ(dialog.CloseButton()->text(), "Schliessen");
    EXPECT_EQ(dialog.PrintButton()->text(), "&Drucken");
    // The grid is addressed by column first, then row, and row -1 is the heading row.
    EXPECT_EQ(grid.GetText(0, -1), ":BKP");
    EXPECT_EQ(grid.GetText(1, -1), "Bezeichnung");
    EXPECT_EQ(grid.GetText(2, -1), "Betrag");
    GridCell cell;
    grid.ReadCell(2, -1, cell);
    EXPECT_EQ(cell.nAlignment & kAlignRight, kAlignRight);

    // The grand total below the chapters adds their amounts.
    const char* const arrRows[][3] = {{"21", "Rohbau 1", "3'000'001.50"},
                                      {"211", "Baumeisterarbeiten", "2'494.20"},
                                      {"211.1", "Baustellen-\neinrichtung", "3'000.00"},
                                      {"214", "", ""},
                                      {"Total", "", "3'005'495.70"}};
    // Four chapters and the total row. This has to hold before the loop below reads five rows.
    // Chapter 21 shows only its own line and not those of 211 or 211.1, so the grand total counts
    // no amount twice.
    ASSERT_EQ(grid.RowCount(), 5);
    EXPECT_EQ(dialog.GrandTotalCents(), 300549570);
    for (int nRow = 0; nRow < 5; ++nRow)
        for (int nColumn = 0; nColumn < 3; ++nColumn)
            EXPECT_EQ(grid.GetText(nColumn, nRow), arrRows[nRow][nColumn])
                << nRow << "," << nColumn;
    grid.ReadCell(2, 0, cell);
    EXPECT_EQ(cell.nAlignment & kAlignRight, kAlignRight);

    // The font's cell height plus two; the columns fill the window but for
    // two pixels, in the proportions of their sample texts.
    EXPECT_EQ(grid.DefaultRowHeight(), 17);
    EXPECT_EQ(grid.HeadingHeight(), 17);
    EXPECT_EQ(grid.FontDescriptionAt(grid.DefaultFontIndex()).strFace, "Arial");
    EXPECT_EQ(grid.GetColumnWidth(0) + grid.GetColumnWidth(1) + grid.GetColumnWidth(2),
              grid.width() - 2);
    EXPECT_GT(grid.GetColumnWidth(1), grid.GetColumnWidth(2));
    EXPECT_GT(grid.GetColumnWidth(2), grid.GetColumnWidth(0));
}

TEST_F(TotalsDialogTest, NoLineCountsGivesTheHeadingsAndAZeroTotal) {
    // Two different reasons not to count: a kind that is left out of the sums, and a line without
    // a chapter label.
    Line("211", 'W', 1, 100);
    Line("", 'A', 1, 100);
    CTotalsDlg dialog(m_store, m_font, m_ui);
    ASSERT_EQ(dialog.Grid().RowCount(), 1);
    EXPECT_EQ(dialog.Grid().GetText(0, 0), "Total");
    // The total row prints a zero as "0.00", unlike a chapter row, whose amount stays blank when
    // its sum is zero.
    EXPECT_EQ(dialog.Grid().GetText(2, 0), "0.00");
    EXPECT_EQ(dialog.Grid().GetText(2, -1), "Betrag");
}

TEST_F(TotalsDialogTest, TotalsCannotBeEdited) {
    Line("211", 'A', 1, 100);
    CTotalsDlg dialog(m_store, m_font, m_ui);
    dialog.Grid().MoveTo(2, 0);
    // Editing is tried on the amount cell twice, once with 0 and once with a character, as both
    // ways must be refused.
    dialog.Grid().BeginEdit(0);
    EXPECT_FALSE(dialog.Grid().IsEditing());
    dialog.Grid().BeginEdit('5');
    EXPECT_FALSE(dialog.Grid().IsEditing());
    EXPECT_EQ(dialog.Grid().GetText(2, 0), "100.00");
}

// Every printed page has the title, the project, the date, its number and
// the column headings; the last one ends with the grand total.
TEST_F(TotalsDialogTest, PrintsEveryPageWithTheHeadings) {
    ManyLabels(150);
    m_store.m_strProjectTitle = "Überbauung Grütacker, Uster";
    CTotalsDlg dialog(m_store, m_font, m_ui);
    QPrinter printer(QPrinter::HighResolution);
    ToPdf(printer, m_dir.Path("totals.pdf"));
    ASSERT_TRUE(dialog.PrintTotals(printer));
    // The grid's own split into pages is the measure for the PDF's page count and for the "von"
    // number on each page. With only one page the checks of first against last page would mean
    // nothing.
    const int nPages = static_cast<int>(dialog.Grid().PrintPages().size());
    ASSERT_GT(nPages, 1);
    const std::vector<std::string> listPages =
        PdfPages(QString::fromStdString(m_dir.Path("totals.pdf")));
    ASSERT_EQ(static_cast<int>(listPages.size()), nPages);
    const std::string strToday = QDate::currentDate().toString("dd.MM.yyyy").toStdString();
    for (size_t i = 0; i < listPages.size(); ++i) {
        const std::string& strPage = listPages[i];
        for (const std::string& strPart :
             {std::string(":BKP"), std::string("Betrag"), std::string("Totale"),
              std::string("Überbauung Grütacker, Uster"), "Angebot vom " + strToday,
              "Seite " + std::to_string(i + 1) + " von " + std::to_string(nPages)})
            EXPECT_NE(strPage.find(strPart), std::string::npos) << strPart << " on page " << i + 1;
    }
    // 1 + 2 + … + 150 francs.
    EXPECT_NE(listPages.back().find("11'325.00"), std::string::npos);
    // The total, 150 × 151 / 2 = 11,325, belongs to the last page alone; the first must not show
    // it.
    EXPECT_EQ(listPages.front().find("11'325.00"), std::string::npos);
    EXPECT_NE(listPages.front().find("100"), std::string::npos);
    // The last label is 100 + 149 = 249, with the amount 150.00, so the list was printed to its
    // end.
    EXPECT_NE(listPages.back().find("249"), std::string::npos);
    EXPECT_NE(listPages.back().find("150.00"), std::string::npos);
    EXPECT_TRUE(m_ui.m_listMessages.empty());
}

TEST_F(TotalsDialogTest, PrinterFailuresAreReported) {
    ManyLabels(150);
    CTotalsDlg dialog(m_store, m_font, m_ui);
    {
        QPrinter printer(QPrinter::HighResolution);
        // The folder does not exist, so the output file cannot be created and printing fails at
        // the start.
        ToPdf(printer, m_dir.Path("no such folder/totals.pdf"));
        EXPECT_FALSE(dialog.PrintTotals(printer));
        ASSERT_EQ(m_ui.m_listMessages.size(), 1u);
        EXPECT_EQ(m_ui.m_listMessages[0].strText, "Konnte Printer nicht initialisieren.");
        EXPECT_FALSE(m_ui.m_listMessages[0].bBeep);
    }
    {
        // This failure comes at a page change, so it needs a list longer than one page. Messages
        // pile up in m_ui, which is why the second one is looked for at index 1.
        CRefusingPrinter printer(1);
        ToPdf(printer, m_dir.Path("refused.pdf"));
        EXPECT_FALSE(dialog.PrintTotals(printer));
        ASSERT_EQ(m_ui.m_listMessages.size(), 2u);
        EXPECT_EQ(m_ui.m_listMessages[1].strText, "Konnte keine neue Seite starten.");
        EXPECT_FALSE(m_ui.m_listMessages[1].bBeep);
    }
    // The dialog stays usable.
    EXPECT_EQ(dialog.Grid().RowCount(), 151);
}

TEST_F(TotalsDialogTest, PrintButtonAsksFirst) {
    Line("211", 'A', 1, 100);
    CTotalsDlg dialog(m_store, m_font, m_ui);
    const std::string strPdf = m_dir.Path("button.pdf");
    bool bPrint = false;
    // Stands in for the print dialog: it directs the printer to the PDF and answers with bPrint,
    // which is captured by reference so that the second click can answer differently.
    dialog.m_fnPrintDialog = [&](QPrinter& printer) {
        ToPdf(printer, strPdf);
        return bPrint;
    };
    dialog.PrintButton()->click();
    // The output path was set even though the answer was no, so a missing file shows that nothing
    // was printed.
    EXPECT_FALSE(std::filesystem::exists(strPdf));
    EXPECT_EQ(m_ui.m_nWaitCount, 1);
    bPrint = true;
    dialog.PrintButton()->click();
    const std::vector<std::string> listPages = PdfPages(QString::fromStdString(strPdf));
    ASSERT_EQ(listPages.size(), 1u);
    EXPECT_NE(listPages[0].find("Baumeisterarbeiten"), std::string::npos);
    // Both clicks, the declined one and the printed one, must leave no wait open.
    EXPECT_EQ(m_ui.m_nWaitDepth, 0);
}

// The print dialog of the totals offers printing into a PDF file, as the
// bill's does.
TEST_F(TotalsDialogTest, PrintDialogOffersAPdfFile) {
#ifdef _WIN32
    GTEST_SKIP() << "Windows shows its own print dialog, no widget a test can look into; "
                    "it prints to a file through the system's PDF printer";
#endif
    Line("211", 'A', 1, 100);
    CTotalsDlg dialog(m_store, m_font, m_ui);
    // Stays empty if no print dialog is found, which keeps that case apart from a dialog without
    // the option.
    std::optional<bool> bToFile;
    // Queued before the click because the click does not return while the modal dialog is open;
    // the timer fires in the dialog's own event loop. Rejecting the dialog there lets the click
    // return.
    QTimer::singleShot(0, [&] {
        auto* pPrintDialog = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget());
        if (!pPrintDialog)
            return;
        bToFile = pPrintDialog->testOption(QAbstractPrintDialog::PrintToFile);
        pPrintDialog->reject();
    });
    dialog.PrintButton()->click();
    ASSERT_TRUE(bToFile.has_value()) << "no print dialog";
    EXPECT_TRUE(*bToFile);
}

TEST(TotalsCommandTest, EnabledWithRowsAndShowsTheExampleTotals) {
    CResourceTable::SetLanguage(ELanguage::German);
    CTempDir dir;
    test::CopyExample(dir.Path(""));
    // The settings live in an INI file in the temporary folder, so the test neither reads nor
    // changes those of the user.
    QSettings settings(QString::fromStdString(dir.Path("settings.ini")), QSettings::IniFormat);
    CScriptedInteraction ui;
    CMainFrame frame(ui, settings);
    EXPECT_FALSE(frame.Action(cmd::kShowTotals)->isEnabled());

    std::vector<std::vector<QString>> listRows;
    // Receives the dialog the command has built and copies label and amount of each row, the total
    // row included.
    frame.View().m_fnRunTotals = [&](CTotalsDlg& dialog) {
        for (int nRow = 0; nRow < dialog.Grid().RowCount(); ++nRow)
            listRows.push_back({dialog.Grid().GetText(0, nRow), dialog.Grid().GetText(2, nRow)});
    };
    frame.RunCommand(cmd::kShowTotals);
    // Even a store without counted lines gives a total row, so an empty list means that the
    // disabled command never got as far as the dialog.
    EXPECT_TRUE(listRows.empty());

    ASSERT_TRUE(frame.View().ReadFile(QString::fromStdString(dir.Path("Muster.01S"))));
    EXPECT_TRUE(frame.Action(cmd::kShowTotals)->isEnabled());
    frame.RunCommand(cmd::kShowTotals);
    // The total is the sum of the three chapters: 83,476.90 + 73,489.00 + 49,100.00 = 206,065.90.
    const std::vector<std::vector<QString>> listExpected = {{"211.00", "83'476.90"},
                                                            {"214.00", "73'489.00"},
                                                            {"221.00", "49'100.00"},
                                                            {"Total", "206'065.90"}};
    EXPECT_EQ(listRows, listExpected);
}

} // namespace
} // namespace tessaro
