// The view's commands of the price library: record the tender, suggest
// prices from the library in the import's preview, and choose the library.

#include "docview/csia451_view.h"

#include "docview/cimportdlg.h"
#include "docview/clibrarysettings.h"
#include "docview/clibrarysettingsdlg.h"
#include "docview/csuggestoptionsbox.h"
#include "grid/cresourcetext.h"
#include "library/clibrarylocation.h"
#include "library/cpricesuggestion.h"
#include "res/cresourceids.h"
#include "res/cresourcetable.h"
#include "sia451/csiafiles.h"

#include <QCheckBox>
#include <QStatusBar>

namespace tessaro {

void CSIA451_View::RecordInLibrary(bool bTell) {
    const std::optional<size_t> nLines = m_library.Record(m_store, m_ui);
    if (!nLines)
        return;
    const std::string strDone =
        FormatResource(CResourceTable::Text(kIdLibraryRecorded),
                       {TenderIdOf(m_store).strFileName, std::to_string(*nLines)});
    if (bTell)
        m_ui.Message(strDone, false);
    else if (auto* pStatusBar = window()->findChild<QStatusBar*>())
        pStatusBar->showMessage(QString::fromStdString(strDone));
}

void CSIA451_View::OnRecordInLibrary() {
    if (!CanSave() || IsBusy())
        return;
    // A price being typed is part of what is recorded.
    m_grid.EndEditing();
    RecordInLibrary(true);
}

void CSIA451_View::OnSuggestPrices() {
    if (!CanSave() || IsBusy())
        return;
    // A price being typed is taken first, so that the preview sees it.
    m_grid.EndEditing();
    // The library is asked once; the preview plans again from its answer
    // whenever an option changes.
    const std::optional<CLibraryPriceIndex> index = m_library.PricesFor(m_store, m_ui);
    if (!index)
        return;
    // Made before the dialog, which plans at once, and then given to it.
    auto* pOptions = new CSuggestOptionsBox;
    CImportDlg dialog(
        m_store,
        [this, &index, pOptions](const CImportOptions& importOptions) {
            const std::optional<CSuggestOptions> options = pOptions->Options();
            if (!options) {
                CImportPlan refused;
                refused.strError = FormatResource(CResourceTable::Text(kIdLibraryNotUplift),
                                                  {pOptions->UpliftText().toStdString()});
                return refused;
            }
            CSuggestOptions suggest = *options;
            suggest.bOnlyUnpriced = importOptions.bOnlyUnpriced;
            return PlanSuggestions(m_store, *index, suggest);
        },
        this);
    dialog.setWindowTitle(ResourceText(kIdLibrarySuggestTitle));
    dialog.AddOptions(pOptions);
    connect(pOptions, &CSuggestOptionsBox::Changed, &dialog, &CImportDlg::Replan);
    // Lines with a price keep it unless the user asks for every line.
    dialog.OnlyUnpricedBox()->setChecked(true);
    const bool bAccepted =
        m_fnRunSuggest ? m_fnRunSuggest(dialog, *pOptions) : dialog.exec() == QDialog::Accepted;
    if (!bAccepted || !dialog.Plan().bRead)
        return;
    // The suggestions taken become one step of the undo stack.
    const std::vector<CLinePrice> listPrices = ImportedPrices(m_store, dialog.Plan());
    const QString strStep = QString::fromStdString(
        FormatResource(CResourceTable::Text(kIdStepLibrary), {std::to_string(listPrices.size())}));
    m_grid.ChangePrices(strStep, listPrices);
    emit StateChanged();
}

void CSIA451_View::OnLibrarySettings() {
    if (IsBusy())
        return;
    CLibrarySettingsDlg dialog(m_library.Location(), this);
    const bool bAccepted = m_fnRunLibrarySettings ? m_fnRunLibrarySettings(dialog)
                                                  : dialog.exec() == QDialog::Accepted;
    if (!bAccepted)
        return;
    const CLibraryLocation location = dialog.Location();
    if (m_pSettings)
        WriteLibrarySettings(*m_pSettings, location);
    m_library.SetLocation(location);
}

} // namespace tessaro
