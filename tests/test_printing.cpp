// Printing of the bill: the header line of every page, the page numbers of a
// page range, the headings on every page, hidden columns, printer failures,
// the print commands, the preview, and the batch forms of the program.

#include "app/cmainframe.h"
#include "cprinttest.h"
#include "ctestsupport.h"
#include "docview/cprintpreviewdlg.h"
#include "res/cresourceids.h"
#include "res/cresourcetable.h"
#include "sia451/cnumberformat.h"
#include "totals/ctotals.h"

#include <QApplication>
#include <QDate>
#include <QImage>
#include <QPrinter>
#include <QProcess>
#include <QProcessEnvironment>
#include <QPushButton>
#include <QSettings>
#include <QTest>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

namespace tessaro {
namespace {

using test::CRefusingPrinter;
using test::CScriptedInteraction;
using test::CTempDir;
using test::PdfPages;
using test::ToPdf;

bool Contains(const std::string& strText, const std::string& strPart) {
    return strText.find(strPart) != std::string::npos;
}

// Each test gets its own copy of the example files and its own settings file, so a hidden column
// or a typed price cannot carry over into the next test. Messages to the user land in m_ui, where
// the tests count and read them.
class BillPrintingTest : public testing::Test {
protected:
    void SetUp() override {
        CResourceTable::SetLanguage(ELanguage::German);
        test::CopyExample(m_dir.Path(""));
        m_pSettings = std::make_unique<QSettings>(
            QString::fromStdString(m_dir.Path("settings.ini")), QSettings::IniFormat);
        m_pFrame = std::make_unique<CMainFrame>(m_ui, *m_pSettings);
        // A fatal failure in SetUp keeps googletest from running the test body, so the tests can
        // rely on a bill that has been read.
        ASSERT_TRUE(View().ReadFile(QString::fromStdString(m_dir.Path("Muster.01S"))));
    }
    void TearDown() override {
        // The frame was built on a reference to the settings, so it has to go before them.
        m_pFrame.reset();
        m_pSettings.reset();
    }
    CSIA451_View& View() { return m_pFrame->View(); }
    QString Pdf(const char* pszName) const { return QString::fromStdString(m_dir.Path(pszName)); }
    // Prints the whole bill and returns the text of the PDF, one entry for each page. A failed
    // print is recorded with EXPECT, because googletest's ASSERT macros return without a value and
    // cannot stand in a function that returns one.
    std::vector<std::string> PrintToPdf(const char* pszName) {
        QPrinter printer(QPrinter::HighResolution);
        ToPdf(printer, Pdf(pszName));
        EXPECT_TRUE(View().PrintBill(printer));
        return PdfPages(Pdf(pszName));
    }
    static std::string Today() { return QDate::currentDate().toString("dd.MM.yyyy").toStdString(); }

    CTempDir m_dir;
    CScriptedInteraction m_ui;
    std::unique_ptr<QSettings> m_pSettings;
    std::unique_ptr<CMainFrame> m_pFrame;
};

TEST_F(BillPrintingTest, EveryPageHasTheHeaderAndTheHeadings) {
    const std::vector<std::string> listPages = PrintToPdf("bill.pdf");
    const int nPages = static_cast<int>(View().Grid().PrintPages().size());
    // With a single page the loop below would say nothing about the pages after the first.
    ASSERT_GT(nPages, 1);
    ASSERT_EQ(static_cast<int>(listPages.size()), nPages);
    for (int nPage = 1; nPage <= nPages; ++nPage) {
        const std::string& strPage = listPages[static_cast<size_t>(nPage - 1)];
        EXPECT_TRUE(Contains(strPage, "Angebot vom " + Today())) << nPage;
        EXPECT_TRUE(Contains(strPage, "ZFH Im Grütacker, 8610 Uster")) << nPage;
        EXPECT_TRUE(
            Contains(strPage, "Seite " + std::to_string(nPage) + " von " + std::to_string(nPages)))
            << nPage;
        for (const char* pszHeading : {"Position", "Preis", "Betrag"})
            EXPECT_TRUE(Contains(strPage, pszHeading)) << nPage;
    }
    EXPECT_TRUE(Contains(listPages.front(), "211 111.200"));
    EXPECT_TRUE(Contains(listPages.front(), "18'500.00"));
    // A finished run has to clear the printing state again, and a good one leaves no message.
    EXPECT_FALSE(View().m_bPrinting);
    EXPECT_TRUE(m_ui.m_listMessages.empty());

    // The header line lies above the headings, at the left and the right.
    const std::vector<std::string> listLayout = PdfPages(Pdf("bill.pdf"), true);
    // The PDF is read a second time with its layout kept, so that earlier in the text means higher
    // on the page, or further left on the same line.
    ASSERT_FALSE(listLayout.empty());
    const std::string& strFirst = listLayout.front();
    const size_t nHeader = strFirst.find("Angebot vom");
    ASSERT_NE(nHeader, std::string::npos);
    EXPECT_LT(nHeader, strFirst.find("Preis"));
    // Nothing but blanks and line ends may come before the header, which makes it the first thing
    // on the page.
    EXPECT_EQ(strFirst.find_first_not_of(" \n"), nHeader);
    // Cut down to the header's own line, so that the page number and the project must stand beside
    // the date and not merely somewhere on the page.
    const std::string strHeaderLine =
        strFirst.substr(nHeader, strFirst.find('\n', nHeader) - nHeader);
    const std::string strPageLine = "Seite 1 von " + std::to_string(nPages);
    EXPECT_TRUE(Contains(strHeaderLine, strPageLine));
    // The project between them.
    const size_t nProject = strHeaderLine.find("ZFH Im Grütacker");
    ASSERT_NE(nProject, std::string::npos);
    EXPECT_LT(nProject, strHeaderLine.find(strPageLine));
}

// The line of a laid-out page text that holds strPart, or empty.
std::string LineWith(const std::string& strText, const std::string& strPart) {
    const size_t nAt = strText.find(strPart);
    if (nAt == std::string::npos)
        return {};
    // The line runs from behind the line end before the match to the line end after it. In
    // "ab\ncd\nef" a search for "d" matches at 4, the line ends are at 2 and 5, and the two
    // characters from 3 on are "cd". A missing line end means the start or the end of the text.
    const size_t nStart = strText.rfind('\n', nAt);
    const size_t nEnd = strText.find('\n', nAt);
    const size_t nFrom = nStart == std::string::npos ? 0 : nStart + 1;
    return strText.substr(nFrom, nEnd == std::string::npos ? std::string::npos : nEnd - nFrom);
}

// Each chapter ends with its total, right after its last position and
// before the next chapter's first; the bill ends with the offer's total,
// the sum the status bar shows, and the legend of the brackets.
TEST_F(BillPrintingTest, ChaptersEndWithTheirTotalsAndTheBillWithTheOffersTotal) {
    PrintToPdf("totals.pdf");
    // The pages are joined into one text, because a chapter may run over a page break. The line
    // end between them keeps the last line of a page apart from the first line of the next, which
    // LineWith depends on.
    std::string strBill;
    for (const std::string& strPage : PdfPages(Pdf("totals.pdf"), true))
        strBill += strPage + "\n";
    const struct {
        const char* pszTotal;
        const char* pszAmount;
        const char* pszLastPosition; // of the chapter
        const char* pszNext;         // the next chapter's first position, or the offer's total
    } arrChapters[] = {
        {"Total Kapitel 211 Baumeisterarbeiten", "83'476.90", "211 800.900", "214 "},
        {"Total Kapitel 214 Montagebau in Holz", "73'489.00", "214 ", "221 "},
        {"Total Kapitel 221 Fenster, Aussentüren", "49'100.00", "221 ", "Total Angebot"},
    };
    for (const auto& chapter : arrChapters) {
        SCOPED_TRACE(chapter.pszTotal);
        const size_t nTotal = strBill.find(chapter.pszTotal);
        ASSERT_NE(nTotal, std::string::npos);
        // The text is cut at the label before LineWith looks at it, so the amount must follow the
        // label on the same line.
        EXPECT_TRUE(
            Contains(LineWith(strBill.substr(nTotal), chapter.pszTotal), chapter.pszAmount));
        // Searches backwards from the total, so the position has to stand before it. For 214 and
        // 221 any position of the chapter will do.
        EXPECT_NE(strBill.rfind(chapter.pszLastPosition, nTotal), std::string::npos);
        // When nothing is found, find returns npos, the largest size_t, which also passes as
        // greater than nTotal. The next check rules that out, so the two belong together. The
        // checks of the legend below are paired for the same reason.
        EXPECT_GT(strBill.find(chapter.pszNext, nTotal), nTotal);
        EXPECT_NE(strBill.find(chapter.pszNext, nTotal), std::string::npos);
    }
    // No position of a chapter after its total.
    for (const char* pszChapter : {"211", "214"}) {
        const std::string strTotal = std::string("Total Kapitel ") + pszChapter;
        // The search starts behind the chapter number in the label. From the label's start it
        // would find the "211 " of "Total Kapitel 211 Baumeisterarbeiten" itself.
        const size_t nAfter = strBill.find(strTotal) + strTotal.size();
        EXPECT_EQ(strBill.find(std::string(pszChapter) + " ", nAfter), std::string::npos)
            << pszChapter;
    }

    const std::vector<std::string> listPages = PdfPages(Pdf("totals.pdf"), true);
    const std::string& strLast = listPages.back();
    // The expected sum is taken from the store and then also held against a fixed text, so print
    // and calculation cannot drift off together. It is the sum of the three chapters: 83'476.90 +
    // 73'489.00 + 49'100.00 = 206'065.90.
    const std::string strGrand =
        CTotals::GrandTotalText(CTotals::Pricing(View().Store()).nTotalCents);
    EXPECT_EQ(strGrand, "206'065.90");
    EXPECT_TRUE(Contains(LineWith(strLast, "Total Angebot"), strGrand));
    const size_t nGrand = strLast.find("Total Angebot");
    EXPECT_GT(strLast.find("Menge in ( ): Festmenge durch Planer"), nGrand);
    EXPECT_NE(strLast.find("Menge in ( ): Festmenge durch Planer"), std::string::npos);
    EXPECT_GT(strLast.find("Betrag in ( ): zählt nicht im Total"), nGrand);
    EXPECT_NE(strLast.find("Betrag in ( ): zählt nicht im Total"), std::string::npos);
}

// A price typed changes the chapter's total and the offer's in print.
TEST_F(BillPrintingTest, TheTotalsFollowTheStore) {
    CSiaPosition* pPosition = View().Store().FindPosition("211 800.900");
    ASSERT_NE(pPosition, nullptr);
    ASSERT_FALSE(pPosition->m_listQuantities.empty());
    // The reference is read again after the edit, so the edit has to change this line in place and
    // not put a new one there.
    const CSiaQuantityLine& line = *pPosition->m_listQuantities.front();
    // A line that does not count would leave both totals as they are, whatever price it is given.
    ASSERT_TRUE(CTotals::Counts(line, View().Store().m_catalogues));
    View().Grid().MoveTo(View().Grid().m_nColPrice, View().Grid().FirstQuantityRowOf(*pPosition));
    View().Grid().setFocus();
    // The price goes in through the grid's editor, as a user types it: the 1 opens the editor, the
    // 0 makes it 10, and Return stores 10 francs as 1000 cents.
    View().Grid().BeginEdit('1');
    QApplication::processEvents();
    QTest::keyClick(View().Grid().EditorWidget(), Qt::Key_0);
    QTest::keyClick(View().Grid().EditorWidget(), Qt::Key_Return);
    ASSERT_EQ(line.m_nPriceCents, 1000);
    // The whole amount is added to the totals of the example as it was read, 83'476.90 and
    // 206'065.90. This holds only as long as the line adds nothing to them before it has its new
    // price.
    const long long nAdded = AmountCents(line.m_nQuantity, 1000LL);
    PrintToPdf("typed.pdf");
    std::string strBill;
    for (const std::string& strPage : PdfPages(Pdf("typed.pdf"), true))
        strBill += strPage + "\n";
    EXPECT_TRUE(Contains(LineWith(strBill, "Total Kapitel 211"),
                         CTotals::GrandTotalText(8347690 + nAdded)));
    EXPECT_TRUE(
        Contains(LineWith(strBill, "Total Angebot"), CTotals::GrandTotalText(20606590 + nAdded)));
}

TEST_F(BillPrintingTest, APageRangeKeepsItsPageNumbers) {
    QPrinter printer(QPrinter::HighResolution);
    ToPdf(printer, Pdf("range.pdf"));
    printer.setPrintRange(QPrinter::PageRange);
    // Pages count from 1 and both ends are included, so this asks for two pages.
    printer.setFromTo(2, 3);
    ASSERT_TRUE(View().PrintBill(printer));
    ASSERT_GE(View().Grid().PrintPages().size(), 3u);
    const std::vector<std::string> listPages = PdfPages(Pdf("range.pdf"));
    ASSERT_EQ(listPages.size(), 2u);
    // The count after "von" is that of the whole bill, not of the two pages printed. The first
    // page of the PDF is therefore page 2 of the bill.
    const std::string strOf = " von " + std::to_string(View().Grid().PrintPages().size());
    EXPECT_TRUE(Contains(listPages[0], "Seite 2" + strOf));
    EXPECT_TRUE(Contains(listPages[1], "Seite 3" + strOf));
    EXPECT_FALSE(Contains(listPages[0], "Seite 1" + strOf));
}

TEST_F(BillPrintingTest, AHiddenUnitColumnIsNotPrinted) {
    std::vector<std::string> listPages = PrintToPdf("with.pdf");
    ASSERT_FALSE(listPages.empty());
    // The unit and the heading must be there first, or their absence further down would prove
    // nothing.
    EXPECT_TRUE(Contains(listPages.front(), "EH"));
    EXPECT_TRUE(Contains(listPages.front(), "per h"));
    m_pFrame->RunCommand(cmd::kViewUnitColumn);
    listPages = PrintToPdf("without.pdf");
    ASSERT_FALSE(listPages.empty());
    EXPECT_FALSE(Contains(listPages.front(), "EH"));
    EXPECT_FALSE(Contains(listPages.front(), "per h"));
    // The price is still printed, so the command took out the unit column and not the line.
    EXPECT_TRUE(Contains(listPages.front(), "18'500.00"));
}

TEST_F(BillPrintingTest, APrinterThatCannotStartIsReported) {
    QPrinter printer(QPrinter::HighResolution);
    // The folder does not exist, so the PDF cannot be opened and the run fails at its start,
    // before any page.
    ToPdf(printer, Pdf("missing folder/bill.pdf"));
    EXPECT_FALSE(View().PrintBill(printer));
    ASSERT_EQ(m_ui.m_listMessages.size(), 1u);
    EXPECT_EQ(m_ui.m_listMessages[0].strText, "Konnte Printer nicht initialisieren.");
    EXPECT_FALSE(View().m_bPrinting);
}

TEST_F(BillPrintingTest, ARefusedPageOrACancelEndsTheRun) {
    {
        CRefusingPrinter printer(2);
        ToPdf(printer, Pdf("refused.pdf"));
        EXPECT_FALSE(View().PrintBill(printer));
        ASSERT_EQ(m_ui.m_listMessages.size(), 1u);
        EXPECT_EQ(m_ui.m_listMessages[0].strText, "Konnte keine neue Seite starten.");
        // The failed run has to leave the printing state cleared. The second run below uses the
        // same view and starts from there.
        EXPECT_FALSE(View().m_bPrinting);
    }
    // The progress is told of every page of the range before it is
    // printed; a cancel stops the run without a message.
    QPrinter printer(QPrinter::HighResolution);
    ToPdf(printer, Pdf("cancelled.pdf"));
    printer.setPrintRange(QPrinter::PageRange);
    printer.setFromTo(2, 3);
    std::vector<std::vector<int>> listCalls;
    // The callback gets the page about to be printed and the first and last page of the range.
    // Returning false cancels: for page 2 it is 2 < 3 and the run goes on, for page 3 it is 3 < 3
    // and the run stops.
    EXPECT_FALSE(View().PrintBill(printer, [&](int nPage, int nFirst, int nLast) {
        listCalls.push_back({nPage, nFirst, nLast});
        return nPage < 3;
    }));
    EXPECT_EQ(listCalls, (std::vector<std::vector<int>>{{2, 2, 3}, {3, 2, 3}}));
    // Page 3 was announced but not begun, so the view still stands at page 2.
    EXPECT_EQ(View().m_nPrintPage, 2);
    // The one message is that of the refused page above. The cancel has added none.
    EXPECT_EQ(m_ui.m_listMessages.size(), 1u);
    EXPECT_FALSE(View().m_bPrinting);
}

TEST_F(BillPrintingTest, PrintCommands) {
    int nDialogs = 0;
    bool bPrint = false;
    // Takes the place of the print dialog, which would otherwise wait for a user. The lambda holds
    // bPrint by reference, so setting it later turns the answer from cancel to print.
    View().m_fnPrintDialog = [&](QPrinter&) {
        ++nDialogs;
        return bPrint;
    };
    // The commands print on the view's own printer, so its output has to be sent to a file before
    // the first command runs.
    ToPdf(View().Printer(), Pdf("command.pdf"));
    for (int nCommand : {cmd::kFilePrint, cmd::kFilePrintPreview, cmd::kFilePrintSetup})
        EXPECT_TRUE(m_pFrame->Action(nCommand)->isEnabled()) << nCommand;

    // Cancelled in the dialog: nothing printed.
    m_pFrame->RunCommand(cmd::kFilePrint);
    EXPECT_EQ(nDialogs, 1);
    EXPECT_FALSE(std::filesystem::exists(m_dir.Path("command.pdf")));
    bPrint = true;
    m_pFrame->RunCommand(cmd::kFilePrint);
    EXPECT_EQ(nDialogs, 2);
    EXPECT_FALSE(PdfPages(Pdf("command.pdf")).empty());

    // Without the dialog, on the same printer.
    ToPdf(View().Printer(), Pdf("direct.pdf"));
    // The dialog count must stay at 2, and the file must hold the whole bill.
    m_pFrame->RunCommand(cmd::kFilePrintDirect);
    EXPECT_EQ(nDialogs, 2);
    EXPECT_EQ(PdfPages(Pdf("direct.pdf")).size(), View().Grid().PrintPages().size());
}

TEST_F(BillPrintingTest, PreviewDrawsOnePageAtATime) {
    int nPrintDialogs = 0;
    View().m_fnPrintDialog = [&](QPrinter&) {
        ++nPrintDialogs;
        return false;
    };
    bool bRan = false;
    // Gets the preview in place of showing it to a user. A failed ASSERT in here leaves only the
    // lambda, and if it is never called none of its checks run, which is why bRan is checked
    // afterwards.
    View().m_fnRunPreview = [&](CPrintPreviewDlg& preview) {
        bRan = true;
        EXPECT_TRUE(View().m_bPrinting);
        const int nPages = preview.PageCount();
        ASSERT_EQ(nPages, static_cast<int>(View().Grid().PrintPages().size()));
        ASSERT_GE(nPages, 2);
        EXPECT_EQ(preview.PageText(), QString("Seite 1 von %1").arg(nPages));

        const QImage page1 = preview.RenderPage(1);
        const QImage page2 = preview.RenderPage(2);
        EXPECT_EQ(page1.size(), page2.size());
        // Same size but different pictures: each number draws its own page.
        EXPECT_NE(page1, page2);
        // Not blank: text was drawn.
        int nDark = 0;
        // Looks at every third pixel in both directions, about one in nine, and counts those
        // darker than the middle grey. The comparison adds 1 or 0.
        for (int y = 0; y < page1.height(); y += 3)
            for (int x = 0; x < page1.width(); x += 3)
                nDark += qGray(page1.pixel(x, y)) < 128;
        EXPECT_GT(nDark, 100);

        // Going back from the first page stays there, and a page past the end, as asked for below,
        // becomes the last one.
        preview.PreviousPage();
        EXPECT_EQ(preview.CurrentPage(), 1);
        preview.NextPage();
        EXPECT_EQ(preview.CurrentPage(), 2);
        // The view follows the page shown in the preview, in the same field that a print run uses.
        EXPECT_EQ(View().m_nPrintPage, 2);
        preview.ShowPage(nPages + 5);
        EXPECT_EQ(preview.CurrentPage(), nPages);

        preview.ZoomIn();
        EXPECT_GT(preview.RenderPage(1).width(), page1.width());
        // The print button closes the preview and opens the print dialog.
        for (QPushButton* pButton : preview.findChildren<QPushButton*>())
            if (pButton->text() == "&Drucken...")
                pButton->click();
        EXPECT_TRUE(preview.PrintRequested());
        // The button only notes the wish to print. The dialog comes after the preview has
        // returned, so the count is 0 here and 1 after the command. The dialog answers false, so
        // nothing is printed.
        EXPECT_EQ(nPrintDialogs, 0);
    };
    m_pFrame->RunCommand(cmd::kFilePrintPreview);
    EXPECT_TRUE(bRan);
    EXPECT_FALSE(View().m_bPrinting);
    EXPECT_EQ(nPrintDialogs, 1);
}

// The page line and the totals in each language.
struct CPageLineCase {
    ELanguage eLanguage;
    const char* pszName;
    const char* pszPageOf; // "%1" the page, "%2" the count
    const char* pszChapterTotal;
    const char* pszGrandTotal;
};

// googletest finds this by the type of its argument and uses it to show the parameter in its
// messages. Without it the struct would appear as raw bytes.
void PrintTo(const CPageLineCase& c, std::ostream* pStream) {
    *pStream << c.pszName;
}

// Does not build on BillPrintingTest, whose SetUp sets German before it makes the frame. Here the
// language of the case has to be set first, so the test makes its own frame.
class PageLineTest : public testing::TestWithParam<CPageLineCase> {};

TEST_P(PageLineTest, ReadsPageNOfMAndNamesTheTotals) {
    CResourceTable::SetLanguage(GetParam().eLanguage);
    CTempDir dir;
    test::CopyExample(dir.Path(""));
    CScriptedInteraction ui;
    QSettings settings(QString::fromStdString(dir.Path("settings.ini")), QSettings::IniFormat);
    {
        // The frame lives in an inner block, so it is gone before the language changes back and
        // before the settings it refers to.
        CMainFrame frame(ui, settings);
        ASSERT_TRUE(frame.View().ReadFile(QString::fromStdString(dir.Path("Muster.01S"))));
        QPrinter printer(QPrinter::HighResolution);
        const QString strPdf = QString::fromStdString(dir.Path("bill.pdf"));
        ToPdf(printer, strPdf);
        ASSERT_TRUE(frame.View().PrintBill(printer));
        const std::vector<std::string> listPages = PdfPages(strPdf);
        ASSERT_GE(listPages.size(), 2u);
        const QString strCount = QString::number(listPages.size());
        for (size_t i = 0; i < listPages.size(); ++i) {
            // Each arg fills the lowest marker still open, first %1 with the page and then %2 with
            // the count. The pages count from 1, the list from 0.
            const std::string strLine =
                QString::fromUtf8(GetParam().pszPageOf).arg(i + 1).arg(strCount).toStdString();
            EXPECT_TRUE(Contains(listPages[i], strLine)) << strLine;
        }
        std::string strBill;
        // A chapter's total may fall on any page, so it is looked for in all of them. The offer's
        // total has to be on the last.
        for (const std::string& strPage : listPages)
            strBill += strPage;
        EXPECT_TRUE(Contains(strBill, GetParam().pszChapterTotal));
        EXPECT_TRUE(Contains(listPages.back(), GetParam().pszGrandTotal));
        // The amount is written the same way in all three languages.
        EXPECT_TRUE(Contains(listPages.back(), "206'065.90"));
    }
    // The language is shared by the whole process, so it goes back to German for the tests that
    // follow.
    CResourceTable::SetLanguage(ELanguage::German);
}

INSTANTIATE_TEST_SUITE_P(
    AllLanguages, PageLineTest,
    testing::Values(CPageLineCase{ELanguage::German, "German", "Seite %1 von %2",
                                  "Total Kapitel 214", "Total Angebot"},
                    CPageLineCase{ELanguage::French, "French", "Page %1 sur %2",
                                  "Total chapitre 214", "Total de l'offre"},
                    CPageLineCase{ELanguage::Italian, "Italian", "Pagina %1 di %2",
                                  "Totale capitolo 214", "Totale dell'offerta"}),
    [](const testing::TestParamInfo<CPageLineCase>& info) {
        // Becomes the end of the test's name in place of a number. googletest accepts only
        // letters, digits and underscores here.
        return std::string(info.param.pszName);
    });

// The batch forms of the program, run as a user runs them: with its own
// temporary folder, and without a display and without a Qt platform named
// when bNoDisplay is set (as from a script, a scheduled job or over ssh).
// No shell stands between, on Linux and Windows alike.
int RunProgram(const std::string& strTmp, const QStringList& listArgs, bool bNoDisplay = false) {
    QProcess process;
    // Starts from the environment of the test run, so the program still finds what it needs there,
    // and changes only the variables below.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    const QString strTmpFolder = QString::fromStdString(strTmp);
#ifdef _WIN32
    env.insert("TMP", strTmpFolder);
    env.insert("TEMP", strTmpFolder);
#else
    env.insert("TMPDIR", strTmpFolder);
#endif
    if (bNoDisplay) {
        // QT_QPA_PLATFORM has to go too: if the test run itself has it set, the program would
        // inherit it and the case would not be tested.
        for (const char* pszName : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
            env.remove(pszName);
    } else {
        env.insert("QT_QPA_PLATFORM", "offscreen");
    }
    process.setProcessEnvironment(env);
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    process.start(QStringLiteral(TESSARO_APP), listArgs);
    // Waits up to two minutes. The wait also fails when the program could not be started, so -1
    // stands for both. After the kill a second wait lets the process end before the QProcess is
    // destroyed.
    if (!process.waitForFinished(120000)) {
        process.kill();
        process.waitForFinished();
        return -1;
    }
    // A crash gives -2. Neither -1 nor -2 can be mistaken for the program's own codes, which are 0
    // to 3 in these tests.
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -2;
}

QString Q(const std::string& str) {
    return QString::fromStdString(str);
}

TEST(BatchPrinting, BillAndTotalsToPdf) {
    if (!test::CanReadPdfs())
        GTEST_SKIP() << "no pdftotext to read the PDFs with";
    CResourceTable::SetLanguage(ELanguage::German);
    // One folder is for the program's temporary files, the other for the tender and the output.
    CTempDir tmp;
    CTempDir work;
    test::CopyExample(work.Path(""));
    const QString strTender = Q(work.Path("Muster.01S"));

    ASSERT_EQ(RunProgram(tmp.Path(""), {"--print-pdf", Q(work.Path("bill.pdf")), strTender}), 0);
    const std::vector<std::string> listBill =
        PdfPages(QString::fromStdString(work.Path("bill.pdf")));
    ASSERT_GE(listBill.size(), 2u);
    // The number on the last page must match the pages really in the file.
    EXPECT_TRUE(Contains(listBill.back(), "Seite " + std::to_string(listBill.size()) + " von " +
                                              std::to_string(listBill.size())));

    ASSERT_EQ(
        RunProgram(tmp.Path(""), {"--print-totals-pdf", Q(work.Path("totals.pdf")), strTender}), 0);
    const std::vector<std::string> listTotals =
        PdfPages(QString::fromStdString(work.Path("totals.pdf")));
    // The totals fit on one page, so all the parts are looked for in the first entry.
    ASSERT_EQ(listTotals.size(), 1u);
    for (const char* pszPart :
         {"Totale", "ZFH Im Grütacker, 8610 Uster", "Seite 1 von 1", "Betrag", "211.00",
          "83'476.90", "214.00", "73'489.00", "221.00", "49'100.00", "206'065.90"})
        EXPECT_TRUE(Contains(listTotals[0], pszPart)) << pszPart;

    // The exit code tells the failures apart: 1 when the tender is not named, 2 when it does not
    // exist, 3 when the PDF cannot be written because its folder is missing.
    EXPECT_EQ(RunProgram(tmp.Path(""), {"--print-pdf", Q(work.Path("x.pdf"))}), 1);
    EXPECT_EQ(
        RunProgram(tmp.Path(""), {"--print-pdf", Q(work.Path("x.pdf")), Q(work.Path("none.01S"))}),
        2);
    EXPECT_EQ(RunProgram(tmp.Path(""), {"--print-totals-pdf", Q(work.Path("no/x.pdf")), strTender}),
              3);
    // The first two failures name x.pdf as their output, and both must end before it is made.
    EXPECT_FALSE(std::filesystem::exists(work.Path("x.pdf")));
}

// Run from a script, a scheduled job or over ssh, with no display and no Qt
// platform named: the batch forms run all the same (offscreen on Linux, on
// the system's own platform on Windows, which needs no display), and end
// with their own exit codes.
TEST(BatchPrinting, RunsWithoutADisplay) {
    if (!test::CanReadPdfs())
        GTEST_SKIP() << "no pdftotext to read the PDFs with";
    CTempDir tmp;
    CTempDir work;
    test::CopyExample(work.Path(""));
    const QString strTender = Q(work.Path("Muster.01S"));
    const struct {
        const char* pszName;
        QStringList listArgs;
        int nStatus;
    } arrCases[] = {
        {"bill", {"--print-pdf", Q(work.Path("bill.pdf")), strTender}, 0},
        {"totals", {"--print-totals-pdf", Q(work.Path("totals.pdf")), strTender}, 0},
        {"screenshot", {"--screenshot", Q(work.Path("shot.png")), strTender}, 0},
        {"usage", {"--print-pdf"}, 1},
        {"no tender", {"--print-pdf", Q(work.Path("x.pdf")), Q(work.Path("none.01S"))}, 2},
        {"no folder", {"--print-pdf", Q(work.Path("no/x.pdf")), strTender}, 3},
    };
    // The cases write to different files, and those that fail name neither bill.pdf nor totals.pdf
    // in the work folder, so the results of the first three can be read after the loop.
    for (const auto& c : arrCases) {
        const int nStatus = RunProgram(tmp.Path(""), c.listArgs, true);
        // Checked apart from the exit code, because Qt aborts a program for which it can load no
        // platform. That shows up as -2 and not as a code of the program.
        EXPECT_NE(nStatus, -2) << c.pszName << ": ended by a signal";
        EXPECT_EQ(nStatus, c.nStatus) << c.pszName;
    }
    const std::vector<std::string> listBill =
        PdfPages(QString::fromStdString(work.Path("bill.pdf")));
    ASSERT_GE(listBill.size(), 2u);
    EXPECT_TRUE(Contains(listBill.front(), "ZFH Im Grütacker, 8610 Uster"));
    EXPECT_TRUE(Contains(listBill.front(), "211 111.200"));
    const std::vector<std::string> listTotals =
        PdfPages(QString::fromStdString(work.Path("totals.pdf")));
    ASSERT_EQ(listTotals.size(), 1u);
    EXPECT_TRUE(Contains(listTotals[0], "206'065.90"));
    // An image that is missing or cannot be read loads as null, so this covers both.
    EXPECT_FALSE(QImage(QString::fromStdString(work.Path("shot.png"))).isNull());
    EXPECT_FALSE(std::filesystem::exists(work.Path("x.pdf")));
}

} // namespace
} // namespace tessaro
