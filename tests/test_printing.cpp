// Printing of the bill: the header line of every page, the page numbers of a
// page range, the headings on every page, hidden columns, printer failures,
// the print commands, the preview, and the batch forms of the program.

#include "app/cmainframe.h"
#include "cprinttest.h"
#include "ctestsupport.h"
#include "docview/cprintpreviewdlg.h"
#include "res/cresourceids.h"
#include "res/cresourcetable.h"

#include <QDate>
#include <QImage>
#include <QPrinter>
#include <QPushButton>
#include <QSettings>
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

class BillPrintingTest : public testing::Test {
protected:
    void SetUp() override {
        CResourceTable::SetLanguage(ELanguage::German);
        test::CopyExample(m_dir.Path(""));
        m_pSettings = std::make_unique<QSettings>(
            QString::fromStdString(m_dir.Path("settings.ini")), QSettings::IniFormat);
        m_pFrame = std::make_unique<CMainFrame>(m_ui, *m_pSettings);
        ASSERT_TRUE(View().ReadFile(QString::fromStdString(m_dir.Path("Muster.01S"))));
    }
    void TearDown() override {
        m_pFrame.reset();
        m_pSettings.reset();
    }
    CSIA451_View& View() { return m_pFrame->View(); }
    QString Pdf(const char* pszName) const { return QString::fromStdString(m_dir.Path(pszName)); }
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
    ASSERT_GT(nPages, 1);
    ASSERT_EQ(static_cast<int>(listPages.size()), nPages);
    for (int nPage = 1; nPage <= nPages; ++nPage) {
        const std::string& strPage = listPages[static_cast<size_t>(nPage - 1)];
        EXPECT_TRUE(Contains(strPage, "Angebot vom " + Today())) << nPage;
        EXPECT_TRUE(Contains(strPage, "ZFH Im Grütacker, 8610 Uster")) << nPage;
        EXPECT_TRUE(Contains(strPage, "Seite : " + std::to_string(nPage))) << nPage;
        for (const char* pszHeading : {"Position", "Preis", "Betrag"})
            EXPECT_TRUE(Contains(strPage, pszHeading)) << nPage;
    }
    EXPECT_TRUE(Contains(listPages.front(), "211 111.200"));
    EXPECT_TRUE(Contains(listPages.front(), "18'500.00"));
    EXPECT_FALSE(View().m_bPrinting);
    EXPECT_TRUE(m_ui.m_listMessages.empty());

    // The header line lies above the headings, at the left and the right.
    const std::vector<std::string> listLayout = PdfPages(Pdf("bill.pdf"), true);
    ASSERT_FALSE(listLayout.empty());
    const std::string& strFirst = listLayout.front();
    const size_t nHeader = strFirst.find("Angebot vom");
    ASSERT_NE(nHeader, std::string::npos);
    EXPECT_LT(nHeader, strFirst.find("Preis"));
    EXPECT_EQ(strFirst.find_first_not_of(" \n"), nHeader);
    const std::string strHeaderLine =
        strFirst.substr(nHeader, strFirst.find('\n', nHeader) - nHeader);
    EXPECT_TRUE(Contains(strHeaderLine, "Seite : 1"));
    // The project between them.
    const size_t nProject = strHeaderLine.find("ZFH Im Grütacker");
    ASSERT_NE(nProject, std::string::npos);
    EXPECT_LT(nProject, strHeaderLine.find("Seite : 1"));
}

TEST_F(BillPrintingTest, APageRangeKeepsItsPageNumbers) {
    QPrinter printer(QPrinter::HighResolution);
    ToPdf(printer, Pdf("range.pdf"));
    printer.setPrintRange(QPrinter::PageRange);
    printer.setFromTo(2, 3);
    ASSERT_TRUE(View().PrintBill(printer));
    ASSERT_GE(View().Grid().PrintPages().size(), 3u);
    const std::vector<std::string> listPages = PdfPages(Pdf("range.pdf"));
    ASSERT_EQ(listPages.size(), 2u);
    EXPECT_TRUE(Contains(listPages[0], "Seite : 2"));
    EXPECT_TRUE(Contains(listPages[1], "Seite : 3"));
    EXPECT_FALSE(Contains(listPages[0], "Seite : 1"));
}

TEST_F(BillPrintingTest, AHiddenUnitColumnIsNotPrinted) {
    std::vector<std::string> listPages = PrintToPdf("with.pdf");
    ASSERT_FALSE(listPages.empty());
    EXPECT_TRUE(Contains(listPages.front(), "EH"));
    EXPECT_TRUE(Contains(listPages.front(), "per h"));
    m_pFrame->RunCommand(cmd::kViewUnitColumn);
    listPages = PrintToPdf("without.pdf");
    ASSERT_FALSE(listPages.empty());
    EXPECT_FALSE(Contains(listPages.front(), "EH"));
    EXPECT_FALSE(Contains(listPages.front(), "per h"));
    EXPECT_TRUE(Contains(listPages.front(), "18'500.00"));
}

TEST_F(BillPrintingTest, APrinterThatCannotStartIsReported) {
    QPrinter printer(QPrinter::HighResolution);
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
        EXPECT_FALSE(View().m_bPrinting);
    }
    // The progress is told of every page of the range before it is
    // printed; a cancel stops the run without a message.
    QPrinter printer(QPrinter::HighResolution);
    ToPdf(printer, Pdf("cancelled.pdf"));
    printer.setPrintRange(QPrinter::PageRange);
    printer.setFromTo(2, 3);
    std::vector<std::vector<int>> listCalls;
    EXPECT_FALSE(View().PrintBill(printer, [&](int nPage, int nFirst, int nLast) {
        listCalls.push_back({nPage, nFirst, nLast});
        return nPage < 3;
    }));
    EXPECT_EQ(listCalls, (std::vector<std::vector<int>>{{2, 2, 3}, {3, 2, 3}}));
    EXPECT_EQ(View().m_nPrintPage, 2);
    EXPECT_EQ(m_ui.m_listMessages.size(), 1u);
    EXPECT_FALSE(View().m_bPrinting);
}

TEST_F(BillPrintingTest, PrintCommands) {
    int nDialogs = 0;
    bool bPrint = false;
    View().m_fnPrintDialog = [&](QPrinter&) {
        ++nDialogs;
        return bPrint;
    };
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
        EXPECT_NE(page1, page2);
        // Not blank: text was drawn.
        int nDark = 0;
        for (int y = 0; y < page1.height(); y += 3)
            for (int x = 0; x < page1.width(); x += 3)
                nDark += qGray(page1.pixel(x, y)) < 128;
        EXPECT_GT(nDark, 100);

        preview.PreviousPage();
        EXPECT_EQ(preview.CurrentPage(), 1);
        preview.NextPage();
        EXPECT_EQ(preview.CurrentPage(), 2);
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
        EXPECT_EQ(nPrintDialogs, 0);
    };
    m_pFrame->RunCommand(cmd::kFilePrintPreview);
    EXPECT_TRUE(bRan);
    EXPECT_FALSE(View().m_bPrinting);
    EXPECT_EQ(nPrintDialogs, 1);
}

// The batch forms of the program, run as a user runs them.
int RunProgram(const std::string& strTmp, const std::string& strArgs) {
    const std::string strCommand = "QT_QPA_PLATFORM=offscreen TMPDIR='" + strTmp +
                                   "' '" TESSARO_APP "' " + strArgs + " >/dev/null 2>&1";
    const int nStatus = std::system(strCommand.c_str());
    return WIFEXITED(nStatus) ? WEXITSTATUS(nStatus) : -1;
}

TEST(BatchPrinting, BillAndTotalsToPdf) {
    CResourceTable::SetLanguage(ELanguage::German);
    CTempDir tmp;
    CTempDir work;
    test::CopyExample(work.Path(""));
    const std::string strTender = "'" + work.Path("Muster.01S") + "'";

    ASSERT_EQ(RunProgram(tmp.Path(""), "--print-pdf '" + work.Path("bill.pdf") + "' " + strTender),
              0);
    const std::vector<std::string> listBill =
        PdfPages(QString::fromStdString(work.Path("bill.pdf")));
    ASSERT_GE(listBill.size(), 2u);
    EXPECT_TRUE(Contains(listBill.back(), "Seite : " + std::to_string(listBill.size())));

    ASSERT_EQ(RunProgram(tmp.Path(""),
                         "--print-totals-pdf '" + work.Path("totals.pdf") + "' " + strTender),
              0);
    const std::vector<std::string> listTotals =
        PdfPages(QString::fromStdString(work.Path("totals.pdf")));
    ASSERT_EQ(listTotals.size(), 1u);
    for (const char* pszPart :
         {"Totale", "ZFH Im Grütacker, 8610 Uster", "Seite : 1", "Betrag", "211.00", "83'476.90",
          "214.00", "73'489.00", "221.00", "49'100.00", "206'065.90"})
        EXPECT_TRUE(Contains(listTotals[0], pszPart)) << pszPart;

    EXPECT_EQ(RunProgram(tmp.Path(""), "--print-pdf '" + work.Path("x.pdf") + "'"), 1);
    EXPECT_EQ(RunProgram(tmp.Path(""), "--print-pdf '" + work.Path("x.pdf") + "' '" +
                                           work.Path("none.01S") + "'"),
              2);
    EXPECT_EQ(
        RunProgram(tmp.Path(""), "--print-totals-pdf '" + work.Path("no/x.pdf") + "' " + strTender),
        3);
    EXPECT_FALSE(std::filesystem::exists(work.Path("x.pdf")));
}

// Run from a script, a scheduled job or over ssh, with no display and no Qt
// platform named: the batch forms run all the same, offscreen, and end
// with their own exit codes.
TEST(BatchPrinting, RunsWithoutADisplay) {
    CTempDir tmp;
    CTempDir work;
    test::CopyExample(work.Path(""));
    const std::string strTender = "'" + work.Path("Muster.01S") + "'";
    const struct {
        const char* pszName;
        std::string strArgs;
        int nStatus;
    } arrCases[] = {
        {"bill", "--print-pdf '" + work.Path("bill.pdf") + "' " + strTender, 0},
        {"totals", "--print-totals-pdf '" + work.Path("totals.pdf") + "' " + strTender, 0},
        {"screenshot", "--screenshot '" + work.Path("shot.png") + "' " + strTender, 0},
        {"usage", "--print-pdf", 1},
        {"no tender", "--print-pdf '" + work.Path("x.pdf") + "' '" + work.Path("none.01S") + "'",
         2},
        {"no folder", "--print-pdf '" + work.Path("no/x.pdf") + "' " + strTender, 3},
    };
    for (const auto& c : arrCases) {
        const std::string strCommand =
            "env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM TMPDIR='" + tmp.Path("") +
            "' '" TESSARO_APP "' " + c.strArgs + " >/dev/null 2>&1";
        const int nStatus = std::system(strCommand.c_str());
        EXPECT_TRUE(WIFEXITED(nStatus)) << c.pszName << ": ended by a signal";
        EXPECT_EQ(WIFEXITED(nStatus) ? WEXITSTATUS(nStatus) : -1, c.nStatus) << c.pszName;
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
    EXPECT_FALSE(QImage(QString::fromStdString(work.Path("shot.png"))).isNull());
    EXPECT_FALSE(std::filesystem::exists(work.Path("x.pdf")));
}

} // namespace
} // namespace tessaro
