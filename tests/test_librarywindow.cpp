// The price library in the window, on both of its back ends: every save
// records the offer, Extras records a tender priced elsewhere, suggests
// prices in the import's preview (options clicked and typed) as one step
// to undo, and chooses the library; the price cell's tooltip names the
// library's price. A library that is down or damaged never costs a save.

#include "app/cmainframe.h"
#include "clibrarytestsupport.h"
#include "ctendergenerator.h"
#include "ctestsupport.h"
#include "docview/cimportdlg.h"
#include "docview/clibrarysettings.h"
#include "docview/clibrarysettingsdlg.h"
#include "docview/csuggestoptionsbox.h"
#include "library/cpricesuggestion.h"
#include "packing/ctenderloader.h"
#include "res/cresourceids.h"
#include "res/cresourcetable.h"
#include "sia451/cnumberformat.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QSpinBox>
#include <QStatusBar>
#include <QTableWidget>
#include <QTest>
#include <QToolTip>
#include <gtest/gtest.h>

#include <chrono>
#include <memory>

namespace tessaro {
namespace {

using test::CTestLibrary;
using test::EBackEnd;

std::string PriceText(long long nCents) {
    std::string strText = FormatCents(nCents);
    FormatThousands(strText);
    return strText;
}

// Seconds since 1970 of a day (UTC noon).
long long Day(int nYear, unsigned nMonth, unsigned nDay) {
    using namespace std::chrono;
    const sys_days day = year(nYear) / month(nMonth) / std::chrono::day(nDay);
    return duration_cast<seconds>(day.time_since_epoch()).count() + 12 * 3600;
}

class LibraryWindowBase {
protected:
    // The window, with settings that name the library.
    void Open(const CLibraryLocation& location) {
        CResourceTable::SetLanguage(ELanguage::German);
        test::CopyExample(m_dir.Path(""));
        m_pSettings = std::make_unique<QSettings>(
            QString::fromStdString(m_dir.Path("settings.ini")), QSettings::IniFormat);
        WriteLibrarySettings(*m_pSettings, location);
        m_pFrame = std::make_unique<CMainFrame>(m_ui, *m_pSettings);
        m_pFrame->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_pFrame.get()));
        m_pFrame->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(m_pFrame.get()));
    }
    void Close() {
        QToolTip::hideText();
        m_pFrame.reset();
        m_pSettings.reset();
    }
    // Reads the tender, and gives the window the keys again: the progress
    // window of the load took them.
    bool Read(const std::string& strName) {
        const bool bRead = View().ReadFile(QString::fromStdString(m_dir.Path(strName)));
        m_pFrame->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(m_pFrame.get()));
        Grid().setFocus();
        return bRead;
    }
    CSIA451_View& View() { return m_pFrame->View(); }
    CSIA451_Grid& Grid() { return View().Grid(); }
    // Types a price into the price cell of the position's first line and
    // ends it with Enter, as the user does.
    void TypePrice(const std::string& strKey, const QString& strPrice) {
        const CSiaPosition* pPosition = View().Store().FindPosition(strKey);
        ASSERT_NE(pPosition, nullptr);
        Grid().MoveTo(Grid().m_nColPrice, Grid().FirstQuantityRowOf(*pPosition));
        Grid().setFocus();
        for (QChar ch : strPrice)
            QTest::keyClick(QApplication::focusWidget(), ch.toLatin1());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    }
    void Save() { QTest::keyClick(m_pFrame->windowHandle(), Qt::Key_S, Qt::ControlModifier); }
    std::vector<std::string> Messages() const {
        std::vector<std::string> listTexts;
        for (const auto& message : m_ui.m_listMessages)
            listTexts.push_back(message.strText);
        return listTexts;
    }
    // The tip the grid shows over the price cell of the position's first
    // line.
    QString PriceTip(const std::string& strKey) {
        const CSiaPosition* pPosition = View().Store().FindPosition(strKey);
        const int nRow = Grid().FirstQuantityRowOf(*pPosition);
        Grid().GoToCell(Grid().m_nColPrice, nRow);
        QApplication::processEvents();
        const QRect rect = Grid().visualRect(Grid().model()->index(nRow, Grid().m_nColPrice));
        QHelpEvent help(QEvent::ToolTip, rect.center(),
                        Grid().viewport()->mapToGlobal(rect.center()));
        QApplication::sendEvent(Grid().viewport(), &help);
        return QToolTip::isVisible() ? QToolTip::text() : QString();
    }

    test::CTempDir m_dir;
    test::CScriptedInteraction m_ui;
    std::unique_ptr<QSettings> m_pSettings;
    std::unique_ptr<CMainFrame> m_pFrame;
};

class LibraryWindowTest : public LibraryWindowBase, public testing::TestWithParam<EBackEnd> {
protected:
    void SetUp() override {
        m_pLibrary = std::make_unique<CTestLibrary>(GetParam());
        TESSARO_REQUIRE_BACK_END(*m_pLibrary);
        Open(m_pLibrary->Location());
    }
    void TearDown() override { Close(); }
    CLibraryStats Stats() { return m_pLibrary->Open()->Stats(); }

    std::unique_ptr<CTestLibrary> m_pLibrary;
};

TEST_P(LibraryWindowTest, EverySaveRecordsTheOfferWhichCountsOnce) {
    ASSERT_TRUE(Read("Muster.01S"));
    TypePrice("211 800.900", "1000");
    Save();
    EXPECT_FALSE(m_pFrame->Document().IsModified());
    EXPECT_EQ(Messages(), std::vector<std::string>{"Speichern beendet."});
    EXPECT_EQ(m_pFrame->statusBar()->currentMessage(),
              "Muster.01S: 30 Zeilen in die Preisbibliothek übernommen");
    EXPECT_EQ(Stats().nTenders, 1);
    EXPECT_EQ(Stats().nLines, 30);
    // Saved again with a change: still one offer, with its new price.
    TypePrice("211 151.100", "19.90");
    Save();
    EXPECT_EQ(Stats().nTenders, 1);
    EXPECT_EQ(Stats().nLines, 30);
    const std::vector<CLibraryEntry> listEntries =
        m_pLibrary->Open()->Entries("211 151.100", std::nullopt);
    ASSERT_EQ(listEntries.size(), 1u);
    EXPECT_EQ(listEntries[0].line.nPriceCents, 1990);
}

TEST_P(LibraryWindowTest, ExtrasRecordsATenderPricedElsewhereWithoutSavingIt) {
    ASSERT_TRUE(Read("Muster.01S"));
    const std::string strBefore = test::ReadBytes(m_dir.Path("Muster.01S"));
    QAction* pRecord = m_pFrame->Action(cmd::kLibraryRecord);
    ASSERT_NE(pRecord, nullptr);
    EXPECT_EQ(pRecord->text(), "In die &Preisbibliothek übernehmen");
    ASSERT_TRUE(pRecord->isEnabled());
    pRecord->trigger();
    EXPECT_EQ(Messages(),
              std::vector<std::string>{"Muster.01S: 29 Zeilen in die Preisbibliothek übernommen"});
    EXPECT_EQ(Stats().nLines, 29);
    EXPECT_EQ(test::ReadBytes(m_dir.Path("Muster.01S")), strBefore);
}

// The old offer, generated with prices, is in the library; the same tender
// without prices is the new one to price.
TEST_P(LibraryWindowTest, SuggestionsArePreviewedWithTheirOptionsAndTakenAsOneStep) {
    bench::CTenderOptions options;
    options.nPositions = 120;
    options.nSeed = 11;
    std::string strError;
    ASSERT_TRUE(bench::WriteTender(bench::GenerateTender(options), m_dir.Path("Neu"), strError));
    options.bPrices = true;
    ASSERT_TRUE(bench::WriteTender(bench::GenerateTender(options), m_dir.Path("Alt"), strError));
    CSiaStore old;
    old.m_strFilePath = m_dir.Path("Alt.01S");
    test::CScriptedInteraction quiet;
    ASSERT_TRUE(LoadTender(old, quiet).bLoaded);
    m_pLibrary->Open()->Record(TenderOf(old));
    ASSERT_TRUE(Read("Neu.01S"));

    // The first position the old offer priced with one price.
    std::string strKey;
    long long nOldCents = 0;
    for (const std::string& strOldKey : old.m_listPositionKeys) {
        const CSiaPosition* pPosition = old.FindPosition(strOldKey);
        if (!pPosition->m_listQuantities.empty() && pPosition->m_listQuantities.size() == 1 &&
            pPosition->m_listQuantities[0]->m_bPriced &&
            pPosition->m_listQuantities[0]->m_nPriceCents > 1000) {
            strKey = strOldKey;
            nOldCents = pPosition->m_listQuantities[0]->m_nPriceCents;
            break;
        }
    }
    ASSERT_FALSE(strKey.empty());
    const long long nRaised = RoundToFiveRappen(WithUplift(nOldCents, 1000));
    ASSERT_NE(nRaised, nOldCents);

    bool bRan = false;
    View().m_fnRunSuggest = [&](CImportDlg& dialog, CSuggestOptionsBox& box) {
        bRan = true;
        EXPECT_EQ(dialog.windowTitle(), "Preise vorschlagen");
        EXPECT_TRUE(dialog.OnlyUnpricedBox()->isChecked());
        auto newPriceOf = [&dialog](const std::string& strRowKey) {
            const QTableWidget* pTable = dialog.PreviewTable();
            for (int nRow = 0; nRow < pTable->rowCount(); ++nRow)
                if (pTable->item(nRow, CImportDlg::kColPosition)->text().toStdString() == strRowKey)
                    return pTable->item(nRow, CImportDlg::kColNewPrice)->text().toStdString();
            return std::string("(no row)");
        };
        EXPECT_EQ(newPriceOf(strKey), PriceText(nOldCents));
        // +10 %, to 5 Rappen, typed and clicked.
        box.UpliftEdit()->setFocus();
        box.UpliftEdit()->selectAll();
        QTest::keyClicks(box.UpliftEdit(), "10");
        QTest::mouseClick(box.RoundFiveBox(), Qt::LeftButton, {},
                          QPoint(4, box.RoundFiveBox()->height() / 2));
        EXPECT_TRUE(box.RoundFiveBox()->isChecked());
        EXPECT_EQ(newPriceOf(strKey), PriceText(nRaised));
        // A percentage that is none is said, and nothing can be taken.
        QTest::keyClicks(box.UpliftEdit(), "x");
        EXPECT_FALSE(dialog.Buttons()->button(QDialogButtonBox::Ok)->isEnabled());
        EXPECT_EQ(dialog.CountsLabel()->text().toStdString(),
                  "10x ist keine Teuerung in Prozent (von -99.99 bis 1000).");
        QTest::keyClick(box.UpliftEdit(), Qt::Key_Backspace);
        EXPECT_TRUE(dialog.Buttons()->button(QDialogButtonBox::Ok)->isEnabled());
        EXPECT_EQ(dialog.CountsLabel()->text().left(dialog.CountsLabel()->text().indexOf(' ')),
                  QString::number(dialog.Plan().listLines.size() -
                                  std::count_if(dialog.Plan().listLines.begin(),
                                                dialog.Plan().listLines.end(),
                                                [](const CImportLine& line) {
                                                    return line.eAction != EImportAction::Price;
                                                })));
        return true;
    };
    const CPricingState before = m_pFrame->Document().Pricing();
    EXPECT_EQ(before.nPricedLines, 0u);
    m_pFrame->RunCommand(cmd::kLibrarySuggest);
    ASSERT_TRUE(bRan);
    const CSiaPosition* pPosition = View().Store().FindPosition(strKey);
    ASSERT_NE(pPosition, nullptr);
    EXPECT_EQ(PriceOf(*pPosition->m_listQuantities[0]), nRaised);
    EXPECT_GT(m_pFrame->Document().Pricing().nPricedLines, 50u);
    EXPECT_TRUE(m_pFrame->Document().IsModified());
    // One step, which takes every suggested price back.
    QUndoStack& stack = m_pFrame->Document().UndoStack();
    ASSERT_EQ(stack.count(), 1);
    EXPECT_EQ(stack.undoText().toStdString(),
              "Preisvorschläge (" + std::to_string(m_pFrame->Document().Pricing().nPricedLines) +
                  ")");
    QTest::keyClick(m_pFrame->windowHandle(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(m_pFrame->Document().Pricing(), before);
    EXPECT_EQ(PriceOf(*pPosition->m_listQuantities[0]), std::nullopt);
    EXPECT_TRUE(Messages().empty()) << Messages().front();
}

TEST_P(LibraryWindowTest, ThePriceCellsTooltipNamesTheLibrarysPrice) {
    auto line = [](long long nCents) {
        CLibraryLine result;
        result.strKey = "211 151.100";
        result.strUnit = "m3";
        result.strKind = "A";
        result.strTitle = "Humusabtrag";
        result.nQuantity = 1000;
        result.nPriceCents = nCents;
        return result;
    };
    std::unique_ptr<CPriceLibrary> pLibrary = m_pLibrary->Open();
    const struct {
        const char* pszFile;
        long long nDate;
        long long nCents;
    } arrOffers[] = {{"Alt-2024.01S", Day(2024, 3, 15), 1790},
                     {"Alt-2025.01S", Day(2025, 5, 20), 1920},
                     {"Alt-2026.01S", Day(2026, 5, 4), 1840}};
    for (const auto& offer : arrOffers) {
        CLibraryTender tender;
        tender.id = {"24031", "000001", offer.pszFile};
        tender.nDate = offer.nDate;
        tender.listLines = {line(offer.nCents)};
        pLibrary->Record(tender);
    }
    ASSERT_TRUE(Read("Muster.01S"));
    EXPECT_EQ(PriceTip("211 151.100").toStdString(),
              "Vorausmass durch Planer\nBibliothek: 18.40 — 3 Angebote, zuletzt 05.2026, "
              "17.90–19.20");
    // A position the library does not know has the kind's tip alone.
    EXPECT_EQ(PriceTip("211 151.200").toStdString(), "Vorausmass durch Planer");
    EXPECT_TRUE(Messages().empty());
}

INSTANTIATE_TEST_SUITE_P(BothBackEnds, LibraryWindowTest,
                         testing::Values(EBackEnd::Sqlite, EBackEnd::Postgres),
                         [](const testing::TestParamInfo<EBackEnd>& info) {
                             return std::string(test::BackEndName(info.param));
                         });

// A library that cannot be reached, or a file that is no database: the
// save goes through, one message says why the library was left out, and the
// program goes on, tooltips included.
class LibraryDownTest : public LibraryWindowBase, public testing::TestWithParam<int> {
protected:
    void SetUp() override {
        CLibraryLocation location;
        if (GetParam() == 0) {
            location.eKind = CLibraryLocation::EKind::Postgres;
            location.postgres = {"127.0.0.1", "1", "preise", "tessaro"};
        } else {
            location.strPath = m_dir.Write("kaputt.sqlite", std::string(8192, 'x'));
        }
        Open(location);
    }
    void TearDown() override { Close(); }
};

TEST_P(LibraryDownTest, ASaveGoesThroughWithOneMessage) {
    ASSERT_TRUE(Read("Muster.01S"));
    EXPECT_EQ(PriceTip("211 151.100").toStdString(), "Vorausmass durch Planer");
    TypePrice("211 800.900", "1000");
    Save();
    EXPECT_FALSE(m_pFrame->Document().IsModified());
    ASSERT_EQ(m_ui.m_listMessages.size(), 2u);
    EXPECT_EQ(m_ui.m_listMessages[0].strText, "Speichern beendet.");
    EXPECT_EQ(m_ui.m_listMessages[1].strText.rfind("Preisbibliothek nicht erreichbar: ", 0), 0u)
        << m_ui.m_listMessages[1].strText;
    // A build that cannot open a server's library says so, rather than
    // seeming to try.
    if (GetParam() == 0 && !HasPostgresClient()) {
        EXPECT_EQ(m_ui.m_listMessages[1].strText,
                  "Preisbibliothek nicht erreichbar: postgresql://tessaro@127.0.0.1:1/preise: "
                  "Diese Ausgabe kann keine PostgreSQL-Bibliothek öffnen");
    }
    // The price is in the file.
    CSiaStore saved;
    saved.m_strFilePath = m_dir.Path("Muster.01S");
    test::CScriptedInteraction quiet;
    ASSERT_TRUE(LoadTender(saved, quiet).bLoaded);
    EXPECT_EQ(PriceOf(*saved.FindPosition("211 800.900")->m_listQuantities[0]), 100000);
    // The program works on: another price, another save.
    TypePrice("211 151.100", "19.90");
    Save();
    EXPECT_FALSE(m_pFrame->Document().IsModified());
    EXPECT_EQ(m_ui.m_listMessages.size(), 4u);
    // Suggesting prices says the same, once, and changes nothing.
    bool bRan = false;
    View().m_fnRunSuggest = [&bRan](CImportDlg&, CSuggestOptionsBox&) { return bRan = true; };
    m_pFrame->RunCommand(cmd::kLibrarySuggest);
    EXPECT_FALSE(bRan);
    ASSERT_EQ(m_ui.m_listMessages.size(), 5u);
    EXPECT_EQ(m_ui.m_listMessages[4].strText.rfind("Preisbibliothek nicht erreichbar: ", 0), 0u);
    EXPECT_EQ(m_pFrame->Document().UndoStack().count(), 2);
}

INSTANTIATE_TEST_SUITE_P(Library, LibraryDownTest, testing::Values(0, 1),
                         [](const testing::TestParamInfo<int>& info) {
                             return std::string(info.param == 0 ? "ServerDown" : "FileDamaged");
                         });

class LibrarySettingsTest : public LibraryWindowBase, public testing::Test {
protected:
    void SetUp() override { Open(CLibraryLocation()); }
    void TearDown() override { Close(); }
};

TEST_F(LibrarySettingsTest, TheTeamsServerIsTypedInAndNoPasswordIsKept) {
    const std::string strDatabase = "preise'; DROP TABLE tenders; --";
    bool bRan = false;
    View().m_fnRunLibrarySettings = [&](CLibrarySettingsDlg& dialog) {
        bRan = true;
        EXPECT_TRUE(dialog.DeskButton()->isChecked());
        EXPECT_FALSE(dialog.HostEdit()->isEnabled());
        QTest::mouseClick(dialog.TeamButton(), Qt::LeftButton, {},
                          QPoint(4, dialog.TeamButton()->height() / 2));
        EXPECT_TRUE(dialog.TeamButton()->isChecked());
        EXPECT_TRUE(dialog.HostEdit()->isEnabled());
        // Without a database there is nothing to connect to.
        EXPECT_FALSE(dialog.Buttons()->button(QDialogButtonBox::Ok)->isEnabled());
        QTest::keyClicks(dialog.HostEdit(), "db.example.ch");
        QTest::keyClicks(dialog.PortEdit(), "65x43");
        QTest::keyClicks(dialog.DatabaseEdit(), QString::fromStdString(strDatabase));
        QTest::keyClicks(dialog.UserEdit(), "kalk");
        EXPECT_EQ(dialog.PortEdit()->text(), "6543");
        EXPECT_TRUE(dialog.Buttons()->button(QDialogButtonBox::Ok)->isEnabled());
        return true;
    };
    m_pFrame->RunCommand(cmd::kLibrarySettings);
    ASSERT_TRUE(bRan);
    const CLibraryLocation& location = View().Library().Location();
    EXPECT_EQ(location.eKind, CLibraryLocation::EKind::Postgres);
    EXPECT_EQ(location.postgres, (CPostgresTarget{"db.example.ch", "6543", strDatabase, "kalk"}));
    m_pSettings->sync();
    const std::string strIni = test::ReadBytes(m_dir.Path("settings.ini"));
    EXPECT_NE(strIni.find("db.example.ch"), std::string::npos) << strIni;
    std::string strLower = strIni;
    for (char& ch : strLower)
        ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    EXPECT_EQ(strLower.find("pass"), std::string::npos) << strIni;
    // A window opened later takes the same library.
    QSettings again(QString::fromStdString(m_dir.Path("settings.ini")), QSettings::IniFormat);
    EXPECT_EQ(ReadLibrarySettings(again), location);
}

TEST_F(LibrarySettingsTest, TheCommandsWaitForATender) {
    for (int nCommand : {cmd::kLibraryRecord, cmd::kLibrarySuggest})
        EXPECT_FALSE(m_pFrame->Action(nCommand)->isEnabled()) << nCommand;
    EXPECT_TRUE(m_pFrame->Action(cmd::kLibrarySettings)->isEnabled());
    ASSERT_TRUE(Read("Muster.01S"));
    for (int nCommand : {cmd::kLibraryRecord, cmd::kLibrarySuggest})
        EXPECT_TRUE(m_pFrame->Action(nCommand)->isEnabled()) << nCommand;
    EXPECT_EQ(m_pFrame->Action(cmd::kLibrarySuggest)->text(), "Preise &vorschlagen...");
}

} // namespace
} // namespace tessaro
