// The offer around the bill: its conditions, its sender and its printout.

#include "docview/cconditionsstep.h"
#include "docview/coffercoverpage.h"
#include "docview/csenderdlg.h"
#include "docview/csia451_view.h"
#include "grid/cresourcetext.h"
#include "res/cresourceids.h"
#include "res/cresourcetable.h"
#include "sia451/csiacondition.h"
#include "totals/cconditionsdlg.h"
#include "totals/ctotalsdlg.h"

#include <QDate>
#include <QPainter>
#include <QPrinter>
#include <QSettings>
#include <QUndoStack>

namespace tessaro {

namespace {

// Swiss VAT standard rate since 1 January 2024, until the settings name
// another: the rate changes by law, and the setting follows it without a
// new program.
constexpr char kStandardVatKey[] = "Offer/StandardVatRate";
constexpr char kStandardVatDefault[] = "8.1";

} // namespace

long long CSIA451_View::StandardVatRate() const {
    const long long nDefault = ParsePercent(kStandardVatDefault).value_or(0);
    if (!m_pSettings)
        return nDefault;
    // Written when missing, so that the settings file shows where it lives.
    if (!m_pSettings->contains(kStandardVatKey)) {
        m_pSettings->setValue(kStandardVatKey, QString::fromLatin1(kStandardVatDefault));
        m_pSettings->sync();
    }
    return ParsePercent(m_pSettings->value(kStandardVatKey).toString().toStdString())
        .value_or(nDefault);
}

CSenderSettings CSIA451_View::Sender() const {
    return m_pSettings ? CSenderSettings::Load(*m_pSettings) : CSenderSettings();
}

void CSIA451_View::OnConditions() {
    if (!CanSave() || IsBusy())
        return;
    // A price being typed is taken first: the offer sum includes it.
    m_grid.EndEditing();
    CConditionsDlg dialog(m_store, StandardVatRate(), m_ui, this);
    const bool bAccepted =
        m_fnRunConditions ? m_fnRunConditions(dialog) : dialog.exec() == QDialog::Accepted;
    if (!bAccepted)
        return;
    if (dialog.Conditions() == m_store.m_listConditions &&
        dialog.RoundTo5Rappen() == m_store.m_bRoundTo5Rappen)
        return; // nothing changed: no step
    m_doc.UndoStack().push(new CConditionsStep(
        m_store, dialog.Conditions(), dialog.RoundTo5Rappen(), ResourceText(kIdStepConditions)));
    emit StateChanged();
}

void CSIA451_View::OnSender() {
    if (!m_pSettings)
        return;
    CSenderDlg dialog(Sender(), this);
    const bool bAccepted =
        m_fnRunSender ? m_fnRunSender(dialog) : dialog.exec() == QDialog::Accepted;
    if (bAccepted)
        dialog.Sender().Save(*m_pSettings);
}

void CSIA451_View::OnPrintOffer() {
    if (!CanSave() || IsBusy())
        return;
    QPrinter& printer = Printer();
    if (!m_fnPrintDialog || !m_fnPrintDialog(printer))
        return;
    PrintOffer(printer);
}

bool CSIA451_View::PrintOffer(QPrinter& printer) {
    CWaitCursor wait(m_ui);
    CTotalsDlg totals(m_store, m_grid.UsableFont(m_grid.FontDescriptionAt(m_grid.m_nFontIndex)),
                      m_ui, this);
    const int nTotalsPages = totals.PrepareTotalsPages(&printer);
    const int nBillPages = OnBeginPrinting(&printer);
    printer.setDocName(ResourceText(kIdOfferTitle));
    QPainter painter;
    if (!painter.begin(&printer)) {
        OnEndPrinting();
        m_ui.Message(CResourceTable::Text(kIdPrinterNotStarted), false);
        return false;
    }
    const QRect rectPage(0, 0, printer.width(), printer.height());
    COfferCoverPage::Draw(painter, rectPage, printer.resolution(), m_store, Sender(),
                          QDate::currentDate());
    bool bPrinted = true;
    auto nextPage = [&] {
        if (bPrinted && !printer.newPage()) {
            m_ui.Message(CResourceTable::Text(kIdPageNotStarted), false);
            printer.abort();
            bPrinted = false;
        }
        return bPrinted;
    };
    // Then the totals per chapter, then the bill, each with its own page
    // numbers as when it is printed alone.
    for (int nPage = 1; nPage <= nTotalsPages && nextPage(); ++nPage)
        totals.PrintTotalsPage(painter, rectPage, nPage, nTotalsPages);
    for (int nPage = 1; nPage <= nBillPages && nextPage(); ++nPage)
        OnPrint(painter, nPage, rectPage);
    painter.end();
    OnEndPrinting();
    return bPrinted;
}

} // namespace tessaro
