// The preview of File > Import prices as the user reads it: a table of
// position, title, old price, new price and what happens, the counts in
// the grammar of each language, and the prices the import rounds.

#include "app/cmainframe.h"
#include "ctestsupport.h"
#include "docview/cimportdlg.h"
#include "res/cresourceids.h"
#include "res/cresourcetable.h"

#include <QCheckBox>
#include <QLabel>
#include <QSettings>
#include <QTableWidget>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

namespace tessaro {
namespace {

using test::CScriptedInteraction;
using test::CTempDir;

// Tests in this fixture run the import command of a real main frame on a tender opened from a
// fresh copy of the example. They never see the dialog run: a hook on the view receives it, reads
// its table and counts, and its return value decides whether the prices are taken over. The source
// file comes from a queued answer, so a test queues a path before each run of the command.
class ImportPreviewTest : public testing::Test {
protected:
    void SetUp() override {
        CResourceTable::SetLanguage(ELanguage::German);
        test::CopyExample(m_dir.Path(""));
        // An ini file inside the temporary folder keeps the user's own settings out of the test
        // and disappears with the folder.
        m_pSettings = std::make_unique<QSettings>(
            QString::fromStdString(m_dir.Path("settings.ini")), QSettings::IniFormat);
        m_pFrame = std::make_unique<CMainFrame>(m_ui, *m_pSettings);
        // A fatal failure here keeps the test body from running, so the tests can rely on an open
        // tender.
        ASSERT_TRUE(View().ReadFile(QString::fromStdString(m_dir.Path("Muster.01S"))));
    }
    void TearDown() override {
        // The frame was built on the settings object, so it has to go first.
        m_pFrame.reset();
        m_pSettings.reset();
    }
    CSIA451_View& View() { return m_pFrame->View(); }
    // Runs File > Import prices on a source and keeps the preview's rows
    // (by position and source row) and counts; the import is left.
    void Preview(const std::string& strSource) {
        // Without this, a second call in one test would append to the rows of the first.
        m_listRows.clear();
        m_ui.m_listAnswers.push_back(strSource);
        // The hook stays set on the view after this call, so a test that wants another outcome has
        // to replace it before its next run.
        View().m_fnRunImport = [this](CImportDlg& dialog) {
            const QTableWidget* pTable = dialog.PreviewTable();
            // This is an EXPECT because the lambda returns a bool, and the ASSERT macros work only
            // in functions that return void.
            EXPECT_EQ(pTable->columnCount(), CImportDlg::kColumns);
            // The inner loop dereferences what item() returns, which is null for a cell never
            // filled. The table therefore needs an item in every cell, even where the text is
            // empty.
            for (int nRow = 0; nRow < pTable->rowCount(); ++nRow) {
                std::vector<std::string> listCells;
                for (int nColumn = 0; nColumn < pTable->columnCount(); ++nColumn)
                    listCells.push_back(pTable->item(nRow, nColumn)->text().toStdString());
                m_listRows.push_back(listCells);
            }
            m_strCounts = dialog.CountsLabel()->text().toStdString();
            // False leaves the import, so the store keeps its old prices.
            return false;
        };
        m_pFrame->RunCommand(cmd::kFileImportPrices);
    }

    CTempDir m_dir;
    CScriptedInteraction m_ui;
    std::unique_ptr<QSettings> m_pSettings;
    std::unique_ptr<CMainFrame> m_pFrame;
    // One entry per table row with its cells in column order, so the kCol constants of CImportDlg
    // index into it.
    std::vector<std::vector<std::string>> m_listRows;
    std::string m_strCounts;
};

TEST_F(ImportPreviewTest, ATableOfPositionTitleOldAndNewPriceAndWhatHappens) {
    const std::string strList = m_dir.Write("preise.tsv", "211 151.100\t20.00\n"
                                                          "211 800.900\t1000\n"
                                                          "999 999.999\t5\n"
                                                          "214 411.100\t190\n"
                                                          "214 411.100\t195\n");
    Preview(strList);
    // A position without a price has an empty old price and counts as new, here with 1000 shown as
    // 1'000.00. A conflict keeps the new price empty, since neither 190 nor 195 is chosen.
    const std::vector<std::vector<std::string>> listExpected = {
        {"211 151.100", "Humusabtrag", "18.40", "20.00", "Preis wird geändert"},
        {"211 800.900", View().Store().FindPosition("211 800.900")->m_strTitle, "", "1'000.00",
         "erhält einen Preis"},
        {"214 411.100", "Autokran für Montage", "185.00", "",
         "Konflikt, nicht übernommen: verschiedene Preise: 190.00 (Zeile 4), 195.00 (Zeile 5)"},
    };
    // The unmatched row comes where the plan has it; compare the others.
    std::vector<std::vector<std::string>> listFound;
    // Only the last row with the unmatched key is kept here; a surplus one would show up in the
    // counts below.
    std::vector<std::string> listUnmatched;
    for (const auto& listCells : m_listRows) {
        if (listCells[0] == "999 999.999")
            listUnmatched = listCells;
        else
            listFound.push_back(listCells);
    }
    EXPECT_EQ(listFound, listExpected);
    // The title is empty because the store has no such position, and the 5 from the source is not
    // shown as a new price.
    EXPECT_EQ(listUnmatched,
              (std::vector<std::string>{"999 999.999", "", "", "",
                                        "nicht übernommen: keine solche Position in dieser "
                                        "Ausschreibung"}));
    // The counts go by outcome, not by source line: the conflict counts once although two lines
    // caused it.
    EXPECT_EQ(m_strCounts, "1 neuer Preis, 1 geänderter Preis, 1 ohne Treffer, 1 Konflikt");
    // Left in the preview: nothing changed.
    EXPECT_EQ(View().Store().FindPosition("211 151.100")->m_listQuantities[0]->m_nPriceCents, 1840);
}

// An exact half cent goes up: 0.125 becomes 0.13 and 24.805 becomes 24.81, where rounding half to
// even would give 0.12 and 24.80.
TEST_F(ImportPreviewTest, APriceWithMoreThanCentsIsRoundedAndTheRowSaysSo) {
    const std::string strList = m_dir.Write("preise.tsv", "211 151.100\t0.125\n"
                                                          "211 151.200\t24.805\n"
                                                          "211 800.900\t12.500\n");
    Preview(strList);
    // Fatal, because the checks below index rows 0 to 2.
    ASSERT_EQ(m_listRows.size(), 3u);
    EXPECT_EQ(m_listRows[0][CImportDlg::kColNewPrice], "0.13");
    EXPECT_EQ(m_listRows[0][CImportDlg::kColOutcome],
              "Preis wird geändert; gerundet: 0.125 → 0.13");
    EXPECT_EQ(m_listRows[1][CImportDlg::kColOutcome],
              "Preis wird geändert; gerundet: 24.805 → 24.81");
    // Zeros beyond the cents round nothing.
    EXPECT_EQ(m_listRows[2][CImportDlg::kColOutcome], "erhält einen Preis");
    EXPECT_EQ(m_listRows[2][CImportDlg::kColNewPrice], "12.50");

    // Taken over, the price is the rounded one.
    m_ui.m_listAnswers.push_back(strList);
    // Returning true takes the prices over. The preview above ended with false, so the whole
    // command runs again on the same file.
    View().m_fnRunImport = [](CImportDlg&) { return true; };
    m_pFrame->RunCommand(cmd::kFileImportPrices);
    // The store counts in cents, so the rounded 0.13 arrives as 13.
    EXPECT_EQ(View().Store().FindPosition("211 151.100")->m_listQuantities[0]->m_nPriceCents, 13);
}

// A spreadsheet's own price column, as the export writes it and a user
// edits it: the rounding note names the cell's text.
TEST_F(ImportPreviewTest, ARoundedPriceOfACsvRowIsNamed) {
    // The first row's 18.4 equals the stored price of 18.40 and changes nothing, so it gets no
    // preview row. Only 25.3333 remains, which is why one row is expected for two lines of data.
    const std::string strCsv = m_dir.Write("preise.csv", "NPK-Position;Preis\n"
                                                         "211 151.100;18.4\n"
                                                         "211 151.200;25.3333\n");
    Preview(strCsv);
    ASSERT_EQ(m_listRows.size(), 1u);
    EXPECT_EQ(m_listRows[0][CImportDlg::kColOutcome],
              "Preis wird geändert; gerundet: 25.3333 → 25.33");
}

// Edits of the sheet that the import does not take are rows of the
// preview; an emptied price is taken as "no price" only once the box says
// so, and that is one step to undo as well.
TEST_F(ImportPreviewTest, EditsNotTakenAreShownAndAnEmptiedPriceIsTakenOnlyWhenAsked) {
    // Takes the value for the tessaro-offset column from the loaded store, so the test holds no
    // fixed offsets that a change to the example file would break. It uses the position's first
    // quantity line.
    auto offset = [this](const std::string& strKey) {
        return std::to_string(
            View().Store().FindPosition(strKey)->m_listQuantities[0]->m_nPriceOffset);
    };
    // The first row empties the price. The second changes only the quantity, from 420 to 450, and
    // repeats its price, so it gives a note and no price change.
    const std::string strCsv =
        m_dir.Write("preise.csv", "NPK-Position;Vorausmass;Preis;tessaro-file;tessaro-offset\n"
                                  "211 151.100;85.5;;1;" +
                                      offset("211 151.100") + "\n211 151.200;450;24.80;1;" +
                                      offset("211 151.200") + "\n");
    // The hook fills these by reference while RunCommand is running; they are compared after it
    // returns.
    std::vector<std::vector<std::string>> listBefore, listAfter;
    bool bOffAtFirst = false;
    m_ui.m_listAnswers.push_back(strCsv);
    View().m_fnRunImport = [&](CImportDlg& dialog) {
        // Appends the counts as a last row with a single cell, so one comparison covers both the
        // table and the label.
        auto rows = [&dialog] {
            std::vector<std::vector<std::string>> listRows;
            const QTableWidget* pTable = dialog.PreviewTable();
            for (int nRow = 0; nRow < pTable->rowCount(); ++nRow)
                listRows.push_back(
                    {pTable->item(nRow, CImportDlg::kColPosition)->text().toStdString(),
                     pTable->item(nRow, CImportDlg::kColNewPrice)->text().toStdString(),
                     pTable->item(nRow, CImportDlg::kColOutcome)->text().toStdString()});
            listRows.push_back({dialog.CountsLabel()->text().toStdString()});
            return listRows;
        };
        // Has to be read before the click, which changes the state of the box.
        bOffAtFirst = !dialog.ClearEmptiedBox()->isChecked();
        listBefore = rows();
        // A real click goes through the dialog's own handling of the box. The rows are read
        // straight afterwards, so table and counts must be up to date when the click returns.
        QTest::mouseClick(dialog.ClearEmptiedBox(), Qt::LeftButton, {},
                          dialog.ClearEmptiedBox()->rect().center());
        listAfter = rows();
        return true;
    };
    m_pFrame->RunCommand(cmd::kFileImportPrices);
    EXPECT_TRUE(bOffAtFirst);
    // With the box off, both edits are notes and all the price counts are zero; the text does not
    // mention removed prices at all.
    EXPECT_EQ(listBefore,
              (std::vector<std::vector<std::string>>{
                  {"211 151.100", "", "Preis geleert: bleibt"},
                  {"211 151.200", "", "Menge geändert: wird nicht übernommen (420.000 → 450.000)"},
                  {"0 neue Preise, 0 geänderte Preise, 0 ohne Treffer, 0 Konflikte, 2 Hinweise"}}));
    // Once the box is on, the emptied price turns from a note into a removal. Its row moves behind
    // the remaining note, the notes drop from 2 to 1, and the count of removed prices appears.
    EXPECT_EQ(listAfter,
              (std::vector<std::vector<std::string>>{
                  {"211 151.200", "", "Menge geändert: wird nicht übernommen (420.000 → 450.000)"},
                  {"211 151.100", "ohne Preis", "Preis wird entfernt"},
                  {"0 neue Preise, 0 geänderte Preise, 0 ohne Treffer, 0 Konflikte, 1 entfernter "
                   "Preis, 1 Hinweis"}}));
    // The reference is read again after the undo, so the undo has to restore this same line
    // object.
    const CSiaQuantityLine& line = *View().Store().FindPosition("211 151.100")->m_listQuantities[0];
    EXPECT_FALSE(line.m_bPriced);
    // Quantities are held in thousandths: 420000 is the old 420.000, so the 450 was not taken
    // although the import was accepted.
    EXPECT_EQ(View().Store().FindPosition("211 151.200")->m_listQuantities[0]->m_nQuantity, 420000);
    // A single undo must bring back both the priced flag and the amount of 18.40.
    m_pFrame->RunCommand(cmd::kEditUndo);
    EXPECT_TRUE(line.m_bPriced);
    EXPECT_EQ(line.m_nPriceCents, 1840);
}

TEST(ImportRounding, DigitsBeyondTheCentsThatAreNotZeros) {
    // The flag tells typed text from the content of a number cell. As a number, 11.770000000000001
    // is 11.77 with floating-point noise and does not count as rounded, while 0.125 does in either
    // form. An apostrophe may group thousands, and a comma may stand for the decimal point.
    const struct {
        const char* pszText;
        bool bNumberCell;
        bool bRounded;
    } arrCases[] = {
        {"0.125", false, true},
        {"12.50", false, false},
        {"12.500", false, false},
        {"1'234.5678", false, true},
        {"18,405", false, true},
        {"1000", false, false},
        {"11.770000000000001", true, false},
        {"0.125", true, true},
        {"24.8", true, false},
    };
    for (const auto& c : arrCases)
        EXPECT_EQ(IsRoundedPrice(c.pszText, c.bNumberCell), c.bRounded)
            << c.pszText << (c.bNumberCell ? " (number cell)" : "");
}

// The counts take the singular for one (and in French for none too).
TEST(ImportCounts, InTheGrammarOfEachLanguage) {
    // Builds a plan whose lines carry nothing but their action, which is all these counts need. A
    // count of zero adds no line.
    auto plan = [](int nNew, int nChanged, int nUnmatched, int nConflicts) {
        CImportPlan result;
        result.bRead = true;
        const std::pair<EImportAction, int> arrCounts[] = {{EImportAction::Price, nNew},
                                                           {EImportAction::Change, nChanged},
                                                           {EImportAction::Unmatched, nUnmatched},
                                                           {EImportAction::Conflict, nConflicts}};
        for (const auto& [eAction, nCount] : arrCounts)
            for (int i = 0; i < nCount; ++i) {
                CImportLine line;
                line.eAction = eAction;
                result.listLines.push_back(line);
            }
        return result;
    };
    // The four numbers follow the parameters of the lambda: new, changed, unmatched, conflicts.
    // Zero is the telling case: German and Italian use the plural ("0 Konflikte", "0 nuovi
    // prezzi"), French the singular ("0 conflit").
    const struct {
        ELanguage eLanguage;
        int arrCounts[4];
        const char* pszText;
    } arrCases[] = {
        {ELanguage::German,
         {1, 2, 0, 1},
         "1 neuer Preis, 2 geänderte Preise, 0 ohne Treffer, 1 Konflikt"},
        {ELanguage::German,
         {2, 1, 1, 0},
         "2 neue Preise, 1 geänderter Preis, 1 ohne Treffer, 0 Konflikte"},
        {ELanguage::French,
         {1, 2, 0, 3},
         "1 nouveau prix, 2 prix modifiés, 0 sans correspondance, 3 conflits"},
        {ELanguage::French,
         {0, 1, 2, 0},
         "0 nouveau prix, 1 prix modifié, 2 sans correspondance, 0 conflit"},
        {ELanguage::Italian,
         {1, 2, 0, 1},
         "1 nuovo prezzo, 2 prezzi modificati, 0 senza corrispondenza, 1 conflitto"},
        {ELanguage::Italian,
         {0, 1, 1, 2},
         "0 nuovi prezzi, 1 prezzo modificato, 1 senza corrispondenza, 2 conflitti"},
    };
    for (const auto& c : arrCases) {
        // The language is a global setting that CountsText takes no argument for, so it must be
        // set before the call.
        CResourceTable::SetLanguage(c.eLanguage);
        EXPECT_EQ(CImportDlg::CountsText(
                      plan(c.arrCounts[0], c.arrCounts[1], c.arrCounts[2], c.arrCounts[3])),
                  c.pszText);
    }
    // Puts German back, so that the last case's Italian does not leak into tests that run later in
    // the same process.
    CResourceTable::SetLanguage(ELanguage::German);
}

} // namespace
} // namespace tessaro
