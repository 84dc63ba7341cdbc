#include "docview/csia451_view.h"

#include "mail/cmailcommand.h"
#include "packing/cloadhooks.h"
#include "res/commandids.h"
#include "res/cresourcetable.h"
#include "sia451/chierarchyreader.h"
#include "sia451/csiareader.h"
#include "sia451/csiawriter.h"

#include <QVBoxLayout>

namespace tessaro {

namespace {
constexpr int kIdOpenFilter = 1047;
}

CSIA451_View::CSIA451_View(CTessaroDoc& doc, CUserInteraction& ui, QWidget* pParent)
    : QWidget(pParent), m_doc(doc), m_ui(ui), m_grid(m_store) {
    auto* pLayout = new QVBoxLayout(this);
    pLayout->setContentsMargins(0, 0, 0, 0);
    m_grid.CreateControl(this, QRect(0, 0, 50, 50), 1234);
    pLayout->addWidget(&m_grid);
    m_grid.m_fnModified = [this] { m_doc.MarkModified(); };
    m_grid.m_fnViewCommand = [this](int nCommand) { OnViewOption(nCommand); };
}

bool CSIA451_View::ReadSiaFile() {
    CSiaReader reader(m_store, m_ui,
                      MakeLoadHooks(
                          m_bKeepUncompressedHierarchy, [this] { m_grid.RebuildGrid(); },
                          [this] { m_grid.LayoutColumns(); }, [this] { m_doc.SetModifiedFlag(false); }));
    const bool bLoaded = reader.ReadSiaFile();
    // The caption follows the designation of the tender in the store.
    m_doc.SetTitle(QString::fromStdString(m_store.m_strProjectTitle));
    m_grid.RepaintAll();
    emit StateChanged();
    return bLoaded;
}

bool CSIA451_View::ReadFile(const QString& strPath) {
    m_store.m_strFilePath = strPath.toStdString();
    const bool bLoaded = ReadSiaFile();
    if (bLoaded) emit Loaded(strPath);
    return bLoaded;
}

bool CSIA451_View::SaveSiaFile() {
    CSiaSaveHooks hooks;
    hooks.fnLayoutColumns = [this] { m_grid.LayoutColumns(); };
    hooks.fnSaved = [this] { m_doc.MarkSaved(); };
    const bool bSaved = CSiaWriter(m_store, m_ui, hooks).SaveSiaFile();
    emit StateChanged();
    return bSaved;
}

void CSIA451_View::OnFileOpen() {
    if (!m_doc.SaveModified(m_ui, [this] { SaveSiaFile(); })) return;
    CFileRequest request;
    request.strFilter = CResourceTable::Text(kIdOpenFilter);
    request.strDefaultExtension = "01S";
    std::optional<std::string> strChosen = m_ui.AskForFile(request);
    if (!strChosen) return;
    ReadFile(QString::fromStdString(*strChosen));
}

void CSIA451_View::OnOpenHierarchyFile() {
    CHierarchyReader(m_store, m_ui, m_bKeepUncompressedHierarchy, [this] { m_grid.RebuildGrid(); })
        .ReadHierarchyFile("");
    m_grid.RepaintAll();
    emit StateChanged();
}

void CSIA451_View::OnSendMail() { CMailCommand(m_store, m_ui, m_mailTransport).Run(m_doc.IsModified()); }

void CSIA451_View::OnViewOption(int nCommand) {
    switch (nCommand) {
    case cmd::kViewFullText:
    case cmd::kViewShortText:
    case cmd::kViewSearchTitle:
        m_grid.m_nTextArt = nCommand - cmd::kViewFullText + 1;
        m_grid.RefreshRows();
        break;
    case cmd::kViewUnitColumn:
        m_grid.m_bShowUnitColumn = m_grid.m_bShowUnitColumn ? 0 : 1;
        m_grid.ApplyUnitColumnWidth();
        break;
    case cmd::kViewQuantityLines:
        m_grid.m_bShowQuantityLines = m_grid.m_bShowQuantityLines ? 0 : 1;
        m_grid.RefreshRows();
        break;
    case cmd::kViewHierarchy:
        m_grid.m_bShowHierarchy = m_grid.m_bShowHierarchy ? 0 : 1;
        m_grid.RefreshRows();
        break;
    case cmd::kView60CharText:
        m_grid.SetWideTextArea(!m_grid.m_b60CharText);
        m_grid.RefreshRows();
        break;
    case cmd::kViewGreyInput:
        m_grid.m_bGreyInputColumn = m_grid.m_bGreyInputColumn ? 0 : 1;
        m_grid.RefreshRows();
        break;
    default:
        return;
    }
    m_grid.RepaintAll();
    emit StateChanged();
}

bool CSIA451_View::CanOpenHierarchyFile() const { return m_store.m_bLoaded && !m_store.m_bHierarchyLoaded; }
bool CSIA451_View::CanSendMail() const { return m_store.m_bLoaded != 0; }
bool CSIA451_View::CanShowTotals() const { return m_grid.RowCount() >= 1; }

bool CSIA451_View::IsOptionChecked(int nCommand) const {
    switch (nCommand) {
    case cmd::kViewFullText: return m_grid.m_nTextArt == 1;
    case cmd::kViewShortText: return m_grid.m_nTextArt == 2;
    case cmd::kViewSearchTitle: return m_grid.m_nTextArt == 3;
    case cmd::kViewUnitColumn: return m_grid.m_bShowUnitColumn != 0;
    case cmd::kViewQuantityLines: return m_grid.m_bShowQuantityLines != 0;
    case cmd::kViewHierarchy: return m_grid.m_bShowHierarchy != 0;
    case cmd::kView60CharText: return m_grid.m_b60CharText != 0;
    case cmd::kViewGreyInput: return m_grid.m_bGreyInputColumn != 0;
    default: return false;
    }
}

} // namespace tessaro
