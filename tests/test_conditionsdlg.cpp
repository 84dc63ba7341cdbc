// The offer in the window: Bearbeiten > Konditionen typed into with keys
// and clicks, its step on the undo stack, the VAT rate against the setting,
// Extras > Absender into the end record, the offer sum in the status bar and
// the totals, and the printed offer read back from its PDF.

#include "app/cmainframe.h"
#include "cprinttest.h"
#include "ctestsupport.h"
#include "docview/csenderdlg.h"
#include "grid/cresourcetext.h"
#include "mail/cmailcommand.h"
#include "res/cresourceids.h"
#include "res/cresourcetable.h"
#include "totals/cconditionsdlg.h"
#include "totals/ctotalsdlg.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QSettings>
#include <QTableWidget>
#include <QTest>
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

namespace tessaro {
namespace {

using test::CScriptedInteraction;
using test::CTempDir;
using test::Lines;
using test::Record;

// The end record of a planner's tender, with the planner as sender.
std::string PlannerEndRecord() {
    // Cut or padded to 137 bytes, the record takes the sender from column 138 on: 30 columns for
    // the firm, 20 for the telephone and 20 for the contact. The blanks in the text below keep
    // those widths.
    std::string strLine = test::EndRecord(-1);
    strLine.resize(137, ' ');
    return strLine + "Planer AG                     044 123 45 67       Hans Planer";
}

// One line worth 125.00 and the conditions of a real planner's tender:
// Rabatt, Skonto and 8.00 % Mehrwertsteuer.
std::string SampleTender() {
    // The three conditions give fixed figures to the tests below: 0 % Rabatt and Skonto leave
    // 125.00, and 8.00 % of it is 10.00, so the offer sum is 135.00.
    return Lines({test::HeaderRecord("Testprojekt"), test::PositionRecord("211 100.100", "Aushub"),
                  test::QuantityRecord("211 100.100", 'A', 10000, 1250),
                  "C000                                     0  +000000000000000",
                  "C001501        00                        1 "
                  "%+000000000000000++000000000000+000000           Rabatt",
                  "C002502        01                        1 "
                  "%+000000000000000++000000000000+000000           Skonto",
                  "C003203        02                        1 "
                  "%+000000000000000++000000000000+000800           Mehrwertsteuer",
                  PlannerEndRecord()});
}

// The same 125.00 without a C record, for the cases where no offer sum may appear or where the
// conditions come from the user.
std::string PlainTender() {
    return Lines({test::HeaderRecord("Ohne Konditionen"),
                  test::PositionRecord("211 100.100", "Aushub"),
                  test::QuantityRecord("211 100.100", 'A', 10000, 1250), test::EndRecord(-1)});
}

// Enter in a cell's editor: the table takes the text over once the events
// queued by the key have run.
void Commit(QWidget* pEditor) {
    QTest::keyClick(pEditor, Qt::Key_Return);
    // processEvents runs the queued commit but does not deliver deferred deletes, so those are
    // sent by name afterwards. With the old editor still alive, the next search for the focus
    // widget could meet it.
    QApplication::processEvents();
    // The closed editor goes, so that the next one is the only one.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Types into a cell of the table as the user does: a click on it, a double
// click that opens the editor, the text replacing what it held, Enter.
void TypeIntoCell(QTableWidget* pTable, int nRow, int nColumn, const QString& strText) {
    // visualRect is in the coordinates of the viewport, which is why the clicks go to the viewport
    // and not to the table.
    const QRect rect = pTable->visualRect(pTable->model()->index(nRow, nColumn));
    QTest::mouseClick(pTable->viewport(), Qt::LeftButton, {}, rect.center());
    QTest::mouseDClick(pTable->viewport(), Qt::LeftButton, {}, rect.center());
    QWidget* pEditor = QApplication::focusWidget();
    // The table gives its editor the focus, so the focus widget is the line edit if the cell can
    // be edited. A failed ASSERT leaves only this helper; the calling test goes on.
    ASSERT_TRUE(qobject_cast<QLineEdit*>(pEditor)) << "no editor on " << nRow << "," << nColumn;
    // Selects the old text, so that the typed text replaces it instead of being added to it.
    QTest::keyClick(pEditor, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(pEditor, strText);
    Commit(pEditor);
}

// A cell without an item reads as empty instead of following a null pointer.
QString Cell(const QTableWidget* pTable, int nRow, int nColumn) {
    const QTableWidgetItem* pItem = pTable->item(nRow, nColumn);
    return pItem ? pItem->text() : QString();
}

// Drives the real main frame with keys and clicks. The view's hooks stand in for running a dialog,
// so a script can work it and close it without a nested event loop waiting for a user.
class ConditionsWindowTest : public testing::Test {
protected:
    void SetUp() override {
        CResourceTable::SetLanguage(ELanguage::German);
        // The settings are in an INI file in the test's own folder: the user's settings stay
        // untouched, and each test starts without a stored sender or VAT rate.
        m_pSettings = std::make_unique<QSettings>(
            QString::fromStdString(m_dir.Path("settings.ini")), QSettings::IniFormat);
        m_pFrame = std::make_unique<CMainFrame>(m_ui, *m_pSettings);
        m_pFrame->View().m_nProgressDelayMs = 60000;
    }
    void TearDown() override {
        // The frame was built on the settings object, so it has to go first.
        m_pFrame.reset();
        m_pSettings.reset();
    }
    // Remembers the path, so that tests can read the saved bytes back and load the same tender
    // again.
    bool Open(const std::string& strName, const std::string& strBytes) {
        m_strTender = m_dir.Write(strName, strBytes);
        return View().ReadFile(QString::fromStdString(m_strTender));
    }
    CSIA451_View& View() { return m_pFrame->View(); }
    CSiaStore& Store() { return View().Store(); }
    // Runs Bearbeiten > Konditionen with the dialog shown; fnScript works
    // it and says whether OK is clicked (else Cancel).
    void Conditions(const std::function<bool(CConditionsDlg&)>& fnScript) {
        bool bRan = false;
        // The hook refers to bRan and fnScript, which live only as long as this call. RunCommand
        // has to use it before the method returns, and each call installs a new one.
        View().m_fnRunConditions = [&](CConditionsDlg& dialog) {
            bRan = true;
            dialog.show();
            dialog.activateWindow();
            // Key clicks and focusWidget need an active window; without the wait, a cell editor
            // might not have the focus when the script looks for it.
            EXPECT_TRUE(QTest::qWaitForWindowActive(&dialog));
            const bool bOk = fnScript(dialog);
            QTest::mouseClick(
                dialog.Buttons()->button(bOk ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel),
                Qt::LeftButton);
            // The mouse click has already closed the dialog, so its result says whether OK or
            // Cancel took effect. The view takes true as the order to apply the conditions.
            return dialog.result() == QDialog::Accepted;
        };
        m_pFrame->RunCommand(cmd::kEditConditions);
        // If the command is disabled, the hook is not called and the script's expectations are
        // skipped without a word; this makes that a failure.
        EXPECT_TRUE(bRan) << "the dialog did not run";
    }
    std::string Status() { return m_pFrame->PricingLabel()->text().toStdString(); }

    CTempDir m_dir;
    CScriptedInteraction m_ui;
    std::unique_ptr<QSettings> m_pSettings;
    std::unique_ptr<CMainFrame> m_pFrame;
    std::string m_strTender;
};

// Follows one edit all the way: typed in the dialog, taken into the store as one step, undone,
// redone, saved, then undone and saved again. The later parts count on the state the earlier ones
// leave.
TEST_F(ConditionsWindowTest, TypedPercentagesOneStepToUndoAndSaved) {
    ASSERT_TRUE(Open("t.01S", SampleTender()));
    EXPECT_TRUE(m_pFrame->Action(cmd::kEditConditions)->isEnabled());
    EXPECT_NE(Status().find(" \u00B7 Angebot inkl. MWST 135.00"), std::string::npos) << Status();

    Conditions([&](CConditionsDlg& dialog) {
        QTableWidget* pTable = dialog.Table();
        EXPECT_EQ(pTable->rowCount(), 3);
        EXPECT_EQ(Cell(pTable, 0, CConditionsDlg::kColText), "Rabatt");
        EXPECT_EQ(Cell(pTable, 2, CConditionsDlg::kColValue), "8.00");
        EXPECT_EQ(Cell(pTable, 2, CConditionsDlg::kColAmount), "10.00");
        // The planner's 8.00 % is not today's rate: said, and offered.
        EXPECT_EQ(dialog.VatLabel()->text(),
                  "Die Ausschreibung nennt 8.00 % MWST; der Normalsatz ist 8.10 %.");
        EXPECT_FALSE(dialog.VatButton()->isHidden());
        // The button puts the standard rate into the VAT row and then hides, since rate and
        // setting now agree.
        QTest::mouseClick(dialog.VatButton(), Qt::LeftButton);
        EXPECT_EQ(Cell(pTable, 2, CConditionsDlg::kColValue), "8.10");
        EXPECT_TRUE(dialog.VatButton()->isHidden());

        // A positive Rabatt lowers the sum: 2.5 % of 125.00 is 3.125, rounded to 3.13 and shown
        // with a minus.
        TypeIntoCell(pTable, 0, CConditionsDlg::kColValue, "2,5");
        EXPECT_EQ(Cell(pTable, 0, CConditionsDlg::kColValue), "2.50");
        EXPECT_EQ(Cell(pTable, 0, CConditionsDlg::kColAmount), "-3.13");
        // Not a percentage: said, and the cell shows what holds.
        TypeIntoCell(pTable, 1, CConditionsDlg::kColValue, "zwei");
        EXPECT_EQ(Cell(pTable, 1, CConditionsDlg::kColValue), "0.00");
        EXPECT_FALSE(m_ui.m_listMessages.empty());
        // 125.00 - 3.13 = 121.87, + 8.1 % = 131.74, rounded 131.75.
        EXPECT_EQ(dialog.SumLabel()->text(), "Angebotssumme inkl. MWST 131.75");
        // The planner's conditions stay: nothing to remove.
        EXPECT_FALSE(dialog.RemoveButton()->isEnabled());
        return true;
    });
    ASSERT_FALSE(m_ui.m_listMessages.empty());
    EXPECT_EQ(m_ui.m_listMessages.back().strText,
              FormatResource(CResourceTable::Text(kIdNotAPercent), {"zwei"}));
    // The store gets the percentages when the dialog is accepted, in hundredths: 2.50 % is 250 and
    // 8.10 % is 810.
    EXPECT_EQ(Store().m_listConditions[0].m_nPercent, 250);
    EXPECT_EQ(Store().m_listConditions[2].m_nPercent, 810);
    EXPECT_NE(Status().find("Angebot inkl. MWST 131.75"), std::string::npos) << Status();
    EXPECT_TRUE(m_pFrame->Document().IsModified());
    EXPECT_EQ(m_pFrame->Action(cmd::kEditUndo)->text(), "&Rückgängig: Konditionen");

    // One undo takes back both the Rabatt and the VAT rate, because the whole dialog is a single
    // step. The document then counts as unmodified again, as it matches the file.
    m_pFrame->RunCommand(cmd::kEditUndo);
    EXPECT_EQ(Store().m_listConditions[0].m_nPercent, 0);
    EXPECT_EQ(Store().m_listConditions[2].m_nPercent, 800);
    EXPECT_NE(Status().find("Angebot inkl. MWST 135.00"), std::string::npos) << Status();
    EXPECT_FALSE(m_pFrame->Document().IsModified());
    m_pFrame->RunCommand(cmd::kEditRedo);
    EXPECT_EQ(Store().m_listConditions[0].m_nPercent, 250);

    // Taken before the save, as the base for the expected bytes. Comparing whole files shows that
    // a save changes nothing but the places named below.
    const std::string strBefore = test::ReadBytes(m_strTender);
    m_pFrame->RunCommand(cmd::kFileSave);
    EXPECT_FALSE(m_pFrame->Document().IsModified());
    std::string strExpected = strBefore;
    // Byte 43 is column 44 of the header record, the file kind; saving sets it to C.
    strExpected[43] = 'C';
    // The line feed makes the search hit the start of a record; + 1 steps over it, and 74 more
    // bytes lead to column 75. The seven bytes are the sign and six digits, so the length of the
    // file stays the same.
    strExpected.replace(strBefore.find("\nC001") + 1 + 74, 7, "+000250");
    strExpected.replace(strBefore.find("\nC003") + 1 + 74, 7, "+000810");
    EXPECT_EQ(test::ReadBytes(m_strTender), strExpected);

    // Undone after the save: the old percentages are saved again.
    m_pFrame->RunCommand(cmd::kEditUndo);
    // The step lies before the save, so undoing it makes the store differ from the file, and the
    // records must be written once more.
    m_pFrame->RunCommand(cmd::kFileSave);
    std::string strUndone = strBefore;
    // The percentages return to their old bytes, but the file kind stays C: it belongs to the
    // saving and not to the undone step.
    strUndone[43] = 'C';
    EXPECT_EQ(test::ReadBytes(m_strTender), strUndone);
}

// Two ways of leaving the dialog without a step: a changed value that is cancelled, and OK with
// nothing changed. An empty step would mark the document as modified and put a useless entry on
// the undo stack.
TEST_F(ConditionsWindowTest, CancelAndNoChangeMakeNoStep) {
    ASSERT_TRUE(Open("t.01S", SampleTender()));
    Conditions([](CConditionsDlg& dialog) {
        TypeIntoCell(dialog.Table(), 0, CConditionsDlg::kColValue, "5");
        return false;
    });
    Conditions([](CConditionsDlg&) { return true; });
    EXPECT_EQ(Store().m_listConditions[0].m_nPercent, 0);
    EXPECT_FALSE(m_pFrame->Action(cmd::kEditUndo)->isEnabled());
    EXPECT_FALSE(m_pFrame->Document().IsModified());
}

TEST_F(ConditionsWindowTest, TheStandardRateIsASetting) {
    ASSERT_TRUE(Open("t.01S", SampleTender()));
    // Written where the user finds it, the first time it is asked for.
    Conditions([](CConditionsDlg&) { return false; });
    // The default is stored even though the dialog was cancelled, so the user has a line to edit
    // in the settings.
    EXPECT_EQ(m_pSettings->value("Offer/StandardVatRate").toString(), "8.1");
    // The setting is read each time the dialog opens, so no restart is needed. "8.0" and the
    // tender's 800 hundredths are the same rate: the label says so, and there is nothing to set.
    m_pSettings->setValue("Offer/StandardVatRate", "8.0");
    Conditions([](CConditionsDlg& dialog) {
        EXPECT_EQ(dialog.VatLabel()->text(), "MWST der Ausschreibung: 8.00 % (Normalsatz).");
        EXPECT_TRUE(dialog.VatButton()->isHidden());
        return false;
    });
    m_pSettings->setValue("Offer/StandardVatRate", "7.7");
    Conditions([](CConditionsDlg& dialog) {
        EXPECT_EQ(dialog.VatLabel()->text(),
                  "Die Ausschreibung nennt 8.00 % MWST; der Normalsatz ist 7.70 %.");
        EXPECT_EQ(dialog.VatButton()->text(), "MWST auf 7.70 % &setzen");
        QTest::mouseClick(dialog.VatButton(), Qt::LeftButton);
        return true;
    });
    // The button used the changed setting, 7.7, and not a built-in rate.
    EXPECT_EQ(Store().m_listConditions[2].m_nPercent, 770);
}

TEST_F(ConditionsWindowTest, ConditionsAddedToATenderWithoutAnyGoIntoTheOfferFile) {
    ASSERT_TRUE(Open("p.01S", PlainTender()));
    // Without conditions the status bar has only the total.
    EXPECT_EQ(Status().find("Angebot"), std::string::npos) << Status();
    Conditions([&](CConditionsDlg& dialog) {
        QTableWidget* pTable = dialog.Table();
        EXPECT_EQ(pTable->rowCount(), 0);
        EXPECT_EQ(dialog.VatLabel()->text(), "Die Konditionen enthalten keine MWST.");
        EXPECT_EQ(dialog.VatButton()->text(), "MWST 8.10 % hin&zufügen");
        // With no VAT among the conditions the same button adds a row instead of changing one,
        // with the text "MWST" and the standard rate.
        QTest::mouseClick(dialog.VatButton(), Qt::LeftButton);
        EXPECT_EQ(pTable->rowCount(), 1);
        EXPECT_EQ(Cell(pTable, 0, CConditionsDlg::kColText), "MWST");

        // Added, named and priced with keys; the new row is to be named
        // first, in an editor of its own.
        QTest::mouseClick(dialog.AddButton(), Qt::LeftButton);
        EXPECT_EQ(pTable->rowCount(), 2);
        // Adding a row opens the editor for its text at once, so the test types without clicking
        // into the cell.
        QWidget* pEditor = QApplication::focusWidget();
        EXPECT_TRUE(qobject_cast<QLineEdit*>(pEditor));
        if (pEditor) {
            QTest::keyClicks(pEditor, "Rabatt");
            Commit(pEditor);
        }
        EXPECT_EQ(Cell(pTable, 1, CConditionsDlg::kColText), "Rabatt");
        TypeIntoCell(pTable, 1, CConditionsDlg::kColValue, "10");
        // A third one, made a lump sum with its combo box, then removed.
        QTest::mouseClick(dialog.AddButton(), Qt::LeftButton);
        if (QWidget* pNamed = QApplication::focusWidget()) {
            QTest::keyClicks(pNamed, "Pauschalabzug");
            Commit(pNamed);
        }
        auto* pForm = qobject_cast<QComboBox*>(pTable->cellWidget(2, CConditionsDlg::kColForm));
        EXPECT_TRUE(pForm);
        if (pForm) {
            // One step down in the combo box leads from the percentage to the lump sum, and the
            // value column then takes an amount.
            pForm->setFocus();
            QTest::keyClick(pForm, Qt::Key_Down);
            EXPECT_EQ(pForm->currentText(), "Pauschal");
        }
        // A lump sum keeps the sign it is typed with: -5 lowers the offer by 5.00. The value must
        // be typed after the form is changed, or it would be read as a percentage.
        TypeIntoCell(pTable, 2, CConditionsDlg::kColValue, "-5");
        EXPECT_EQ(Cell(pTable, 2, CConditionsDlg::kColAmount), "-5.00");
        EXPECT_EQ(dialog.Conditions()[2].m_eForm, EConditionForm::LumpSum);
        // The button follows the current row. This row was added by the user and can be removed,
        // unlike the planner's conditions in the test above.
        pTable->setCurrentCell(2, CConditionsDlg::kColText);
        EXPECT_TRUE(dialog.RemoveButton()->isEnabled());
        QTest::mouseClick(dialog.RemoveButton(), Qt::LeftButton);
        EXPECT_EQ(pTable->rowCount(), 2);
        // 125.00 - 12.50 = 112.50, + 9.11 = 121.61: rounding off.
        QTest::mouseClick(dialog.RoundBox(), Qt::LeftButton);
        EXPECT_FALSE(dialog.RoundBox()->isChecked());
        EXPECT_EQ(dialog.SumLabel()->text(), "Angebotssumme inkl. MWST 121.61");
        return true;
    });
    ASSERT_EQ(Store().m_listConditions.size(), 2u);
    EXPECT_FALSE(Store().m_bRoundTo5Rappen);
    EXPECT_NE(Status().find("Angebot inkl. MWST 121.61"), std::string::npos) << Status();

    const std::string strBefore = test::ReadBytes(m_strTender);
    m_pFrame->RunCommand(cmd::kFileSave);
    // The tender keeps its bytes (but the file kind); the offer file holds them.
    std::string strExpected = strBefore;
    strExpected[43] = 'C';
    EXPECT_EQ(test::ReadBytes(m_strTender), strExpected);
    EXPECT_TRUE(std::filesystem::exists(m_dir.Path("p.tessaro-offer.json")));
    // Loading again fills the store from the files. The tender itself has no C record, so both
    // conditions and the rounding can only come from the offer file.
    ASSERT_TRUE(View().ReadFile(QString::fromStdString(m_strTender)));
    ASSERT_EQ(Store().m_listConditions.size(), 2u);
    EXPECT_EQ(Store().m_listConditions[1].m_strText, "Rabatt");
    EXPECT_EQ(Store().m_listConditions[1].m_nPercent, 1000);
    EXPECT_NE(Status().find("Angebot inkl. MWST 121.61"), std::string::npos) << Status();
}

TEST_F(ConditionsWindowTest, TheSenderGoesIntoTheEndRecordUnlessTurnedOff) {
    ASSERT_TRUE(Open("t.01S", SampleTender()));
    // Both tenders of this test are written from the same text, so these bytes serve as the base
    // for the second comparison too.
    const std::string strPlanner = test::ReadBytes(m_strTender);
    // Works like Conditions above, but for the sender dialog and with OK each time. The box for
    // the end record and the sender are kept in the settings, so the second run starts with what
    // the first one left.
    auto runSender = [&](const std::function<void(CSenderDlg&)>& fnScript) {
        View().m_fnRunSender = [&](CSenderDlg& dialog) {
            dialog.show();
            dialog.activateWindow();
            EXPECT_TRUE(QTest::qWaitForWindowActive(&dialog));
            fnScript(dialog);
            QTest::mouseClick(dialog.Buttons()->button(QDialogButtonBox::Ok), Qt::LeftButton);
            return dialog.result() == QDialog::Accepted;
        };
        m_pFrame->RunCommand(cmd::kSender);
    };
    EXPECT_TRUE(m_pFrame->Action(cmd::kSender)->isEnabled());
    runSender([](CSenderDlg& dialog) {
        EXPECT_TRUE(dialog.EndRecordBox()->isChecked()); // on by default
        QTest::keyClicks(dialog.FirmEdit(), "Bau Meier AG");
        QTest::keyClicks(dialog.PhoneEdit(), "052 111 22 33");
        QTest::keyClicks(dialog.ContactEdit(), "Urs Meier");
        QTest::keyClicks(dialog.EmailEdit(), "urs@example.ch");
    });
    EXPECT_EQ(m_pSettings->value("Sender/Firm").toString(), "Bau Meier AG");
    EXPECT_EQ(View().Sender().strEmail, "urs@example.ch");

    m_pFrame->RunCommand(cmd::kFileSave);
    const std::string strSaved = test::ReadBytes(m_strTender);
    // The start of the end record: the last line break followed by Z, and two bytes on.
    const size_t nEnd = strSaved.rfind("\r\nZ") + 2;
    // The 70 bytes from offset 137 are the firm in 30, the telephone in 20 and the contact in 20.
    // Short texts are filled with blanks, so nothing of the planner's longer "Hans Planer" is left
    // behind "Urs Meier".
    EXPECT_EQ(strSaved.substr(nEnd + 137, 70), "Bau Meier AG                  "
                                               "052 111 22 33       "
                                               "Urs Meier           ");
    // Everything between the file kind and the end record stays as the planner wrote it. The
    // comparison starts at byte 44 because byte 43 changes with the save.
    EXPECT_EQ(strSaved.substr(0, nEnd).substr(44), strPlanner.substr(0, nEnd).substr(44));

    // Turned off: a tender that must not change there keeps the planner's.
    ASSERT_TRUE(Open("u.01S", SampleTender()));
    runSender([](CSenderDlg& dialog) {
        EXPECT_EQ(dialog.FirmEdit()->text(), "Bau Meier AG");
        // The box was on, so this click turns it off; the firm stays in the settings but is kept
        // out of the file.
        QTest::mouseClick(dialog.EndRecordBox(), Qt::LeftButton);
        EXPECT_FALSE(dialog.EndRecordBox()->isChecked());
    });
    m_pFrame->RunCommand(cmd::kFileSave);
    // Only the file kind differs; the planner's firm, telephone and contact are still in the end
    // record.
    std::string strExpected = strPlanner;
    strExpected[43] = 'C';
    EXPECT_EQ(test::ReadBytes(m_strTender), strExpected);
}

TEST_F(ConditionsWindowTest, TotalsDialogEndsWithTheOfferSum) {
    ASSERT_TRUE(Open("t.01S", SampleTender()));
    std::vector<std::pair<QString, QString>> listRows;
    // The hook copies the rows into a list instead of showing the dialog. Column 1 holds the text
    // and column 2 the amount.
    View().m_fnRunTotals = [&](CTotalsDlg& dialog) {
        for (int nRow = 0; nRow < dialog.Grid().RowCount(); ++nRow)
            listRows.emplace_back(dialog.Grid().GetText(1, nRow), dialog.Grid().GetText(2, nRow));
    };
    m_pFrame->RunCommand(cmd::kShowTotals);
    // The conditions follow the total after an empty row, each with the sum it leads to: Rabatt to
    // the Zwischentotal, Skonto to the net total, and VAT to the offer sum. Conditions of 0 % are
    // listed as well.
    const std::vector<std::pair<QString, QString>> listExpected = {
        {"", "125.00"},
        {"", "125.00"}, // Total
        {"", ""},
        {"Rabatt 0.00 %", "0.00"},
        {"Zwischentotal", "125.00"},
        {"Skonto 0.00 %", "0.00"},
        {"Total netto exkl. MWST", "125.00"},
        {"Mehrwertsteuer 8.00 %", "10.00"},
        {"Angebotssumme inkl. MWST", "135.00"}};
    EXPECT_EQ(listRows, listExpected);
}

TEST_F(ConditionsWindowTest, ThePrintedOfferShowsSenderSumTotalsAndBill) {
    ASSERT_TRUE(Open("t.01S", SampleTender()));
    CSenderSettings sender;
    sender.sender.m_strFirm = "Bau Meier AG";
    sender.sender.m_strPhone = "052 111 22 33";
    sender.strAddress = "Bahnhofstrasse 1\n8400 Winterthur";
    // The sender must be in the settings before the command runs, as the offer takes its
    // letterhead from there. The line break in the address gives two printed lines.
    sender.Save(*m_pSettings);
    const QString strPdf = QString::fromStdString(m_dir.Path("angebot.pdf"));
    // Takes the place of the print dialog: it turns the printer to a PDF file, and true lets the
    // printing go on.
    View().m_fnPrintDialog = [&](QPrinter& printer) {
        test::ToPdf(printer, strPdf);
        return true;
    };
    m_pFrame->RunCommand(cmd::kFilePrintOffer);
    const std::vector<std::string> listPages = test::PdfPages(strPdf);
    // One page each for the cover with sender, sum and signature, for the totals and for the bill
    // of quantities; the checks below rely on this order.
    ASSERT_EQ(listPages.size(), 3u);
    for (const char* pszPart :
         {"Bau Meier AG", "Bahnhofstrasse 1", "8400 Winterthur", "Tel. 052 111 22 33", "Angebot",
          "Projekt: Testprojekt", "Projekt-Nr.: 12345", "Mehrwertsteuer 8.00 %",
          "Angebotssumme inkl. MWST", "135.00", "Unterschrift"})
        EXPECT_NE(listPages[0].find(pszPart), std::string::npos) << pszPart << "\n" << listPages[0];
    EXPECT_NE(listPages[1].find("Totale"), std::string::npos) << listPages[1];
    EXPECT_NE(listPages[1].find("Angebotssumme inkl. MWST"), std::string::npos);
    EXPECT_NE(listPages[2].find("211 100.100"), std::string::npos) << listPages[2];
    EXPECT_NE(listPages[2].find("Total Angebot"), std::string::npos);
}

TEST_F(ConditionsWindowTest, ThePrintedOfferInFrenchAndItalian) {
    ASSERT_TRUE(Open("t.01S", SampleTender()));
    const struct {
        ELanguage eLanguage;
        const char* pszTitle;
        const char* pszSum;
    } arrCases[] = {{ELanguage::French, "Offre", "Montant de l'offre TVA comprise"},
                    {ELanguage::Italian, "Offerta", "Importo dell'offerta IVA inclusa"}};
    for (const auto& c : arrCases) {
        // The language is switched with the tender already open: the titles are looked up when the
        // offer is printed, so nothing has to be loaded again. PrintOffer is called directly,
        // without the print dialog.
        CResourceTable::SetLanguage(c.eLanguage);
        QPrinter printer(QPrinter::HighResolution);
        const QString strPdf = QString::fromStdString(m_dir.Path("offre.pdf"));
        test::ToPdf(printer, strPdf);
        ASSERT_TRUE(View().PrintOffer(printer));
        const std::vector<std::string> listPages = test::PdfPages(strPdf);
        ASSERT_FALSE(listPages.empty());
        EXPECT_NE(listPages[0].find(c.pszTitle), std::string::npos) << listPages[0];
        EXPECT_NE(listPages[0].find(c.pszSum), std::string::npos) << listPages[0];
        EXPECT_NE(listPages[0].find("135.00"), std::string::npos) << listPages[0];
    }
    // The language is shared by the whole process and not held by the frame, so it is set back for
    // tests that run later.
    CResourceTable::SetLanguage(ELanguage::German);
}

TEST_F(ConditionsWindowTest, OfferPdfFromTheCommandLine) {
    // The program refuses a tender in its temporary folder: it gets
    // another one.
    CTempDir tmp;
    const std::string strTender = m_dir.Write("k.01S", SampleTender());
    const std::string strPdf = m_dir.Path("k.pdf");
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // LANG has the lowest rank among these variables. LANGUAGE, LC_ALL and LC_MESSAGES have to go,
    // or the language of the machine running the test would decide which texts are in the PDF.
    env.insert("LANG", "de_CH.UTF-8");
    env.remove("LANGUAGE");
    env.remove("LC_ALL");
    env.remove("LC_MESSAGES");
    // The temporary folder is TMPDIR's on Linux, TMP's and TEMP's on Windows.
    for (const char* pszName : {"TMPDIR", "TMP", "TEMP"})
        env.insert(pszName, QString::fromStdString(tmp.Path("")));
    process.setProcessEnvironment(env);
    // Runs the built program as a process of its own, so that the reading of its arguments and its
    // exit code are tested too. The PDF path comes first, then the tender.
    process.start(TESSARO_APP, {"--print-offer-pdf", QString::fromStdString(strPdf),
                                QString::fromStdString(strTender)});
    // Up to two minutes, so that a slow machine does not fail the test; the wait ends as soon as
    // the program does.
    ASSERT_TRUE(process.waitForFinished(120000));
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    const std::vector<std::string> listPages = test::PdfPages(QString::fromStdString(strPdf));
    // The same three pages as from the menu command.
    ASSERT_EQ(listPages.size(), 3u);
    EXPECT_NE(listPages[0].find("Angebotssumme inkl. MWST"), std::string::npos) << listPages[0];
    EXPECT_NE(listPages[0].find("135.00"), std::string::npos) << listPages[0];
}

TEST_F(ConditionsWindowTest, TheMailTextNamesTheOfferSum) {
    ASSERT_TRUE(Open("t.01S", SampleTender()));
    // Asks for the text alone, without a transport. Only a tender with conditions gets the line
    // with the sum; the plain one has the fixed text unchanged.
    EXPECT_EQ(CMailCommand::NoteText(Store()),
              std::string(CMailCommand::kNoteText) + "Angebot inkl. MWST 135.00\n");
    ASSERT_TRUE(Open("p.01S", PlainTender()));
    EXPECT_EQ(CMailCommand::NoteText(Store()), CMailCommand::kNoteText);
}

} // namespace
} // namespace tessaro
