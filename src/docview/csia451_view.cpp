#include "docview/csia451_view.h"

#include "platform/cplatformpath.h"

#include "docview/cimportdlg.h"
#include "docview/clibrarysettings.h"
#include "exchange/cpriceimport.h"
#include "exchange/cspreadsheetexport.h"

#include "docview/cbusyprogress.h"
#include "grid/cresourcetext.h"
#include "mail/cmailcommand.h"
#include "packing/chierarchyfile.h"
#include "packing/chierarchyreader.h"
#include "packing/ctenderloader.h"
#include "res/cresourceids.h"
#include "res/cresourcetable.h"
#include "sia451/csiafiles.h"
#include "sia451/csiareader.h"
#include "sia451/csiawriter.h"

#include "totals/ctotals.h"
#include "totals/ctotalsdlg.h"

#include <QFileInfo>
#include <QFontDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QStatusBar>
#include <QUndoStack>
#include <QVBoxLayout>

#include <algorithm>
#include <new>

namespace tessaro {

namespace {

// Marks the view busy with the given progress for the lifetime of the object.
// A price being typed is taken first, as when the focus leaves the grid: the
// progress window would take the focus in the middle of the work.
class CBusyScope {
public:
    CBusyScope(CBusyProgress*& pCurrent, CBusyProgress& busy, CGridControl& grid)
        : m_pCurrent(pCurrent) {
        grid.EndEditing();
        m_pCurrent = &busy;
    }
    ~CBusyScope() { m_pCurrent = nullptr; }
    CBusyScope(const CBusyScope&) = delete;
    CBusyScope& operator=(const CBusyScope&) = delete;

private:
    CBusyProgress*& m_pCurrent;
};

} // namespace

CSIA451_View::CSIA451_View(CTessaroDoc& doc, CUserInteraction& ui, QWidget* pParent)
    : QWidget(pParent), m_doc(doc), m_ui(ui), m_store(doc.Store()), m_grid(doc),
      m_findBar(m_grid, this) {
    auto* pLayout = new QVBoxLayout(this);
    pLayout->setContentsMargins(0, 0, 0, 0);
    pLayout->setSpacing(0);
    m_grid.CreateControl(this, QRect(0, 0, 50, 50), 1234);
    pLayout->addWidget(&m_grid);
    pLayout->addWidget(&m_findBar);
    // The "*" of the title follows the price steps: undoing back to the
    // state last saved (or loaded) takes it away again.
    connect(&m_doc.UndoStack(), &QUndoStack::indexChanged, this, [this] {
        if (m_doc.UndoStack().isClean())
            m_doc.MarkSaved();
        else
            m_doc.MarkModified();
        emit StateChanged();
    });
    m_grid.m_fnViewCommand = [this](int nCommand) { OnViewOption(nCommand); };
    m_grid.m_fnProgress = [this](long long nDone, long long nTotal) {
        if (m_pBusy)
            m_pBusy->Progress(nDone, nTotal);
    };
    m_grid.SetUserInteraction(&m_ui);
    // The price cell's tooltip adds the library's price of the position.
    m_grid.m_fnPriceTip = [this](const CSiaPosition& position) {
        return QString::fromStdString(m_library.TipFor(m_store, position));
    };
    // A note such as how a typed price was rounded shows in the status bar
    // of the window around the view, until the next message replaces it.
    m_grid.m_fnNote = [this](const QString& strNote) {
        if (auto* pStatusBar = window()->findChild<QStatusBar*>())
            pStatusBar->showMessage(strNote);
    };
    m_fnChooseFont = [this](const QFont& fontInitial) -> std::optional<QFont> {
        bool bOk = false;
        const QFont font =
            QFontDialog::getFont(&bOk, fontInitial, this, QString(),
                                 QFontDialog::ScalableFonts | QFontDialog::NonScalableFonts);
        if (!bOk)
            return std::nullopt;
        return font;
    };
    m_fnPrintDialog = [this](QPrinter& printer) {
        QPrintDialog dialog(&printer, this);
        dialog.setOptions(QAbstractPrintDialog::PrintToFile | QAbstractPrintDialog::PrintPageRange |
                          QAbstractPrintDialog::PrintCollateCopies |
                          QAbstractPrintDialog::PrintShowPageSize);
        return dialog.exec() == QDialog::Accepted;
    };
}

CSIA451_View::~CSIA451_View() {
    // The stack empties itself when the document goes, after this: the
    // window around the view is half gone by then and must not hear of it.
    disconnect(&m_doc.UndoStack(), nullptr, this, nullptr);
    disconnect(&m_doc, nullptr, this, nullptr);
    // The tender is closed: its hierarchy copy is not needed any more.
    RemoveHierarchyCopy(m_store.m_strHierarchyTemp);
}

void CSIA451_View::SetSettings(QSettings* pSettings) {
    m_pSettings = pSettings;
    if (pSettings)
        m_library.SetLocation(ReadLibrarySettings(*pSettings));
    m_grid.SetSettings(pSettings);
    m_grid.LoadViewSettings();
    emit StateChanged();
}

bool CSIA451_View::ReadFile(const QString& strPath) {
    if (IsBusy())
        return false;
    CBusyProgress busy(this, m_ui,
                       ResourceText(kIdProgressReading).arg(QFileInfo(strPath).fileName()),
                       m_nProgressDelayMs);
    CBusyScope scope(m_pBusy, busy, m_grid);
    // Reading fills the first half of the progress bar, the rows the second.
    busy.SetStage(0, 500);
    // The tender is read into a store of its own, so that the one on screen
    // stays whole (its rows, its title, its prices and whether they are
    // saved) when nothing of the new one could be read.
    CSiaStore loaded;
    // Qt's dialogs and the recent-file list write "/": the messages about
    // the tender's files show the path as the system writes it.
    loaded.m_strFilePath = NativePath(strPath.toStdString());
    // The header fields of the last header record read stay between loads.
    loaded.m_strProjectId = m_store.m_strProjectId;
    loaded.m_strProjectName = m_store.m_strProjectName;
    loaded.m_strDocumentId = m_store.m_strDocumentId;
    loaded.m_strSiaVersion = m_store.m_strSiaVersion;
    CLoadOptions options;
    options.bKeepUncompressedHierarchy = m_bKeepUncompressedHierarchy;
    CSiaLoadResult result;
    try {
        result = LoadTender(loaded, busy, options);
    } catch (const std::bad_alloc&) {
        // What was read is let go; the window stays usable.
        RemoveHierarchyCopy(loaded.m_strHierarchyTemp);
        CSiaReader::ClearStore(loaded);
        busy.Message(FormatResource(CResourceTable::Text(kIdOutOfMemory), {loaded.m_strFilePath}),
                     true);
    }
    if (!result.bLoaded) {
        // Whatever part of it was read (a set whose second file is damaged,
        // a file cut in the middle of a line) is let go: the tender on
        // screen, with prices perhaps not yet saved, is worth more than half
        // of another.
        RemoveHierarchyCopy(loaded.m_strHierarchyTemp);
        emit StateChanged();
        return false;
    }

    // The new tender was read: the old one goes.
    RemoveHierarchyCopy(m_store.m_strHierarchyTemp);
    // The steps and the grid's rows name lines of the tender that goes now.
    m_doc.UndoStack().clear();
    m_grid.ForgetRows();
    m_store = std::move(loaded);
    m_library.ForgetTips();
    m_doc.ResetPrices();
    m_findBar.Invalidate();
    m_doc.SetModifiedFlag(false);
    busy.SetStage(500, 1000, ResourceText(kIdProgressRows));
    m_grid.RebuildGrid();
    UpdateReadOnly();
    // The caption follows the designation of the tender in the store.
    m_doc.SetTitle(QString::fromStdString(m_store.m_strProjectTitle));
    m_grid.RepaintAll();
    emit StateChanged();
    emit Loaded(strPath);
    return true;
}

bool CSIA451_View::SaveSiaFile() {
    if (IsBusy())
        return false;
    CBusyProgress busy(this, m_ui, ResourceText(kIdProgressSaving), m_nProgressDelayMs);
    CBusyScope scope(m_pBusy, busy, m_grid);
    CSiaWriter writer(m_store, busy);
    writer.SetSender(Sender().ForSave());
    const CSiaSaveResult result = writer.SaveSiaFile();
    AfterSave(result);
    // The offer is in its files; now it goes into the price library.
    if (result.bSaved)
        RecordInLibrary(false);
    return result.bSaved;
}

bool CSIA451_View::SaveSiaFileAs() {
    if (!CanSave() || IsBusy())
        return false;
    CFileRequest request;
    request.strFilter = FormatResource(CResourceTable::Text(kIdSetFileFilter), {"1", "1"});
    request.strDefaultExtension = "01S";
    request.strInitialFolder = m_store.m_strFilePath;
    request.bForSaving = true;
    // The dialog knows of the one file chosen; the set may replace more
    // (NEW.02S, NEW.01E), and the question below names them all, once.
    request.bConfirmReplace = false;
    std::string strNewBase;
    for (;;) {
        const std::optional<std::string> strChosen = m_ui.AskForFile(request);
        if (!strChosen)
            return false;
        strNewBase = NewSetBase(*strChosen);
        const std::vector<std::string> listReplaced = FilesReplacedBySaveAs(strNewBase);
        if (listReplaced.empty())
            break;
        std::string strNames;
        for (const std::string& strFile : listReplaced)
            strNames += (strNames.empty() ? "" : "\n") + FileNameOf(strFile);
        const std::string strFolder =
            QFileInfo(QString::fromStdString(listReplaced.front())).absolutePath().toStdString();
        if (m_ui.AskYesNo(FormatResource(CResourceTable::Text(kIdSaveAsReplaces),
                                         {strFolder, strNames})) == CUserInteraction::EAnswer::Yes)
            break;
        // No: the user picks another name, or cancels the dialog.
        request.strInitialFolder = *strChosen;
    }
    CBusyProgress busy(this, m_ui, ResourceText(kIdProgressSaving), m_nProgressDelayMs);
    CBusyScope scope(m_pBusy, busy, m_grid);
    CSiaWriter writer(m_store, busy);
    writer.SetSender(Sender().ForSave());
    const CSiaSaveResult result = writer.SaveSiaFileAs(strNewBase);
    AfterSave(result);
    if (result.bSaved) {
        RecordInLibrary(false);
        emit Loaded(QString::fromStdString(m_store.m_strFilePath));
    }
    return result.bSaved;
}

std::vector<std::string> CSIA451_View::FilesReplacedBySaveAs(const std::string& strNewBase) const {
    // The names as the writer gives them: each file's extension as the file
    // that was read spells it, and ".01E" for the hierarchy file.
    std::vector<std::string> listOwn;
    std::vector<std::string> listTargets;
    for (int nFile = 1;; ++nFile) {
        auto it = m_store.m_mapSetFiles.find(std::to_string(nFile));
        if (it == m_store.m_mapSetFiles.end())
            break;
        const std::string strName = SiaSetFileName(it->second, nFile);
        const std::string strRead = FindFileAnyCase(strName).value_or(strName);
        listOwn.push_back(strRead);
        listTargets.push_back(strNewBase + strRead.substr(strRead.rfind('.')));
    }
    if (m_store.m_bHierarchyLoaded && !m_store.m_strHierarchyFile.empty()) {
        listOwn.push_back(m_store.m_strHierarchyFile);
        listTargets.push_back(strNewBase + ".01E");
    }
    auto canonical = [](const std::string& strPath) {
        return QFileInfo(QString::fromStdString(strPath)).canonicalFilePath();
    };
    std::vector<std::string> listExisting;
    for (const std::string& strTarget : listTargets) {
        // Whatever the letter case the name is found under.
        const std::optional<std::string> strFound = FindFileAnyCase(strTarget);
        if (!strFound)
            continue;
        for (const std::string& strOwn : listOwn)
            if (canonical(*strFound) == canonical(strOwn))
                return {};
        listExisting.push_back(*strFound);
    }
    return listExisting;
}

bool CSIA451_View::SaveModified() {
    return m_doc.SaveModified(m_ui, [this] { return SaveOrOfferSaveAs(); });
}

bool CSIA451_View::SaveOrOfferSaveAs() {
    if (SaveSiaFile())
        return true;
    // A save the user cancelled at the dialog for a missing file of the set
    // emptied the store: there is nothing left to save.
    if (!CanSave())
        return !m_doc.IsModified();
    // Read-only files, files another program changed, a full disk: the
    // prices are still only here, and Save As puts them somewhere else.
    const std::string strQuestion = FormatResource(CResourceTable::Text(kIdSaveFailedOfferSaveAs),
                                                   {m_doc.CleanTitle().toStdString()});
    if (m_ui.AskSaveAsOrCancel(strQuestion) != CUserInteraction::EAnswer::Yes)
        return false;
    return SaveSiaFileAs();
}

void CSIA451_View::UpdateReadOnly() {
    // A save writes a patched copy next to each file of the set and
    // renames it over the file: the file must be writable, also by its
    // mode (which the save checks even for an administrator), and so must
    // its folder.
    m_bReadOnly = false;
    for (int nFile = 1;; ++nFile) {
        auto it = m_store.m_mapSetFiles.find(std::to_string(nFile));
        if (it == m_store.m_mapSetFiles.end())
            break;
        const std::string strName = SiaSetFileName(it->second, nFile);
        const QFileInfo info(QString::fromStdString(FindFileAnyCase(strName).value_or(strName)));
        if (!info.isWritable() || !(info.permissions() & QFileDevice::WriteOwner) ||
            !QFileInfo(info.absolutePath()).isWritable())
            m_bReadOnly = true;
    }
}

void CSIA451_View::AfterSave(const CSiaSaveResult& result) {
    if (result.bSaved) {
        m_doc.UndoStack().setClean();
        m_doc.MarkSaved();
        UpdateReadOnly();
    } else if (result.bCancelled) {
        // The store was emptied: no step may touch its lines any more.
        m_doc.ResetPrices();
        m_grid.LayoutColumns();
        m_doc.SetModifiedFlag(false);
    }
    emit StateChanged();
}

std::string CSIA451_View::NewSetBase(const std::string& strChosen) {
    // "NEW.01S", "NEW.02s" or "NEW.01E" name the set NEW; any other name
    // is the base itself.
    const std::string strName = FileNameOf(strChosen);
    const size_t nDot = strName.rfind('.');
    if (nDot != std::string::npos && nDot > 0) {
        const std::string strExtension = strName.substr(nDot + 1);
        auto isDigit = [](char ch) { return ch >= '0' && ch <= '9'; };
        const bool bSetFile =
            strExtension.size() >= 3 && strExtension[0] == '0' &&
            (strExtension.back() == 'S' || strExtension.back() == 's') &&
            std::all_of(strExtension.begin() + 1, strExtension.end() - 1, isDigit);
        const bool bHierarchy = strExtension == "01E" || strExtension == "01e";
        if (bSetFile || bHierarchy)
            return strChosen.substr(0, strChosen.size() - strExtension.size() - 1);
    }
    return strChosen;
}

void CSIA451_View::OnFileExport() {
    if (!CanSave() || IsBusy())
        return;
    CFileRequest request;
    request.strFilter = CResourceTable::Text(kIdExportFilter);
    request.strDefaultExtension = "xlsx";
    request.strInitialFolder = m_store.m_strFilePath;
    request.bForSaving = true;
    const std::optional<std::string> strChosen = m_ui.AskForFile(request);
    if (!strChosen)
        return;
    // The file dialog asked about replacing a file; a read-only one is
    // asked about once more, as the file's owner meant to keep it.
    CExportOptions options;
    if (ExportTargetIsReadOnly(*strChosen)) {
        if (m_ui.AskYesNo(FormatResource(CResourceTable::Text(kIdExportReplaceReadOnly),
                                         {*strChosen})) != CUserInteraction::EAnswer::Yes)
            return;
        options.bReplaceReadOnly = true;
    }
    std::string strError;
    CWaitCursor wait(m_ui);
    if (ExportBill(m_store, *strChosen, options, strError))
        m_ui.Message(FormatResource(CResourceTable::Text(kIdExportDone), {*strChosen}), false);
    else
        m_ui.Message(strError, true);
}

void CSIA451_View::OnImportPrices() {
    if (!CanSave() || IsBusy())
        return;
    CFileRequest request;
    request.strFilter = CResourceTable::Text(kIdImportFilter);
    request.strInitialFolder = m_store.m_strFilePath;
    const std::optional<std::string> strChosen = m_ui.AskForFile(request);
    if (!strChosen)
        return;
    // A price being typed is taken first, so that the preview sees it.
    m_grid.EndEditing();
    const std::string strSource = *strChosen;
    CImportDlg dialog(
        m_store,
        [this, &strSource](const CImportOptions& options) {
            CWaitCursor wait(m_ui);
            return PlanPriceImport(m_store, strSource, options, m_ui);
        },
        this);
    if (!dialog.Plan().bRead) {
        m_ui.Message(dialog.Plan().strError, true);
        return;
    }
    const bool bAccepted =
        m_fnRunImport ? m_fnRunImport(dialog) : dialog.exec() == QDialog::Accepted;
    if (!bAccepted)
        return;
    // The planned lines become one step of the undo stack.
    const std::vector<CLinePrice> listPrices = ImportedPrices(m_store, dialog.Plan());
    const QString strStep = QString::fromStdString(
        FormatResource(CResourceTable::Text(kIdStepImport), {std::to_string(listPrices.size())}));
    m_grid.ChangePrices(strStep, listPrices);
    emit StateChanged();
}

void CSIA451_View::OnFileOpen() {
    if (IsBusy())
        return;
    if (!SaveModified())
        return;
    CFileRequest request;
    request.strFilter = CResourceTable::Text(kIdOpenFilter);
    request.strDefaultExtension = "01S";
    // In the folder of the open tender; else where the last file was chosen.
    request.strInitialFolder = m_store.m_strFilePath;
    std::optional<std::string> strChosen = m_ui.AskForFile(request);
    if (!strChosen)
        return;
    ReadFile(QString::fromStdString(*strChosen));
}

void CSIA451_View::OnOpenHierarchyFile() {
    if (IsBusy())
        return;
    CBusyProgress busy(this, m_ui, ResourceText(kIdProgressRows), m_nProgressDelayMs);
    CBusyScope scope(m_pBusy, busy, m_grid);
    // The file adds positions and texts: the rows are built again, also
    // after a failed read that may have added some.
    m_grid.ForgetRows();
    const bool bRead =
        CHierarchyReader(m_store, busy, m_bKeepUncompressedHierarchy).ReadHierarchyFile("");
    // Lines may now carry other chapter labels and variants.
    m_doc.RecountPrices();
    m_grid.RebuildGrid();
    if (bRead)
        m_findBar.Invalidate(); // new positions, texts and titles
    m_grid.RepaintAll();
    emit StateChanged();
}

void CSIA451_View::OnSendMail() {
    // The mail carries the files as they are on disk: unsaved prices are
    // saved first, when the user agrees, and the mail follows a save that
    // went through (Save As included, after a save that failed).
    if (m_doc.IsModified()) {
        if (m_ui.AskYesNo(CResourceTable::Text(kIdMailSaveFirst)) != CUserInteraction::EAnswer::Yes)
            return;
        if (!SaveOrOfferSaveAs() || m_doc.IsModified() || !CanSendMail())
            return;
    }
    // An offer with open lines goes out only when the user says so; No
    // shows the first of them.
    const size_t nUnpriced = m_doc.Pricing().nUnpricedLines;
    if (nUnpriced > 0) {
        const std::string strQuestion =
            nUnpriced == 1 ? CResourceTable::Text(kIdUnpricedSendOne)
                           : FormatResource(CResourceTable::Text(kIdUnpricedSendMany),
                                            {std::to_string(nUnpriced)});
        if (m_ui.AskYesNo(strQuestion) != CUserInteraction::EAnswer::Yes) {
            // The search after the last row starts at the first.
            const int nRow = m_grid.FindUnpricedRow(m_grid.RowCount() - 1, true);
            if (nRow >= 0)
                m_grid.MoveTo(m_grid.m_nColPrice, nRow);
            m_grid.setFocus();
            return;
        }
    }
    CMailCommand(m_store, m_ui, m_pMailTransport ? *m_pMailTransport : m_mailTransport)
        .Run(m_doc.IsModified());
}

void CSIA451_View::OnViewOption(int nCommand) {
    if (IsBusy())
        return;
    CBusyProgress busy(this, m_ui, ResourceText(kIdProgressRows), m_nProgressDelayMs);
    CBusyScope scope(m_pBusy, busy, m_grid);
    auto invert = [](int& nFlag) { nFlag = nFlag ? 0 : 1; };
    switch (nCommand) {
    case cmd::kViewFullText:
    case cmd::kViewShortText:
    case cmd::kViewSearchTitle:
        m_grid.m_nTextArt = nCommand - cmd::kViewFullText + 1;
        m_grid.SaveViewSettings();
        m_grid.RefreshRows();
        break;
    case cmd::kViewUnitColumn:
        invert(m_grid.m_bShowUnitColumn);
        m_grid.SaveViewSettings();
        m_grid.ApplyUnitColumnWidth();
        break;
    case cmd::kViewQuantityLines:
        invert(m_grid.m_bShowQuantityLines);
        m_grid.SaveViewSettings();
        m_grid.RefreshRows();
        break;
    case cmd::kViewHierarchy:
        invert(m_grid.m_bShowHierarchy);
        m_grid.SaveViewSettings();
        m_grid.RefreshRows();
        break;
    case cmd::kView60CharText:
        m_grid.SetWideTextArea(!m_grid.m_b60CharText);
        m_grid.SaveViewSettings();
        m_grid.RefreshRows();
        break;
    case cmd::kViewGreyInput:
        invert(m_grid.m_bGreyInputColumn);
        m_grid.SaveViewSettings();
        m_grid.RefreshRows();
        break;
    default:
        return;
    }
    m_grid.RepaintAll();
    emit StateChanged();
}

void CSIA451_View::OnChangeFont() {
    if (IsBusy())
        return;
    const int nDpi = m_grid.ScreenDpi();
    // The dialog shows the size that was chosen: the stored height is one
    // point less, in screen pixels.
    QFont fontInitial;
    const int nOldIndex = m_grid.m_nFontIndex;
    if (nOldIndex != -1) {
        CGridFont font = m_grid.FontDescriptionAt(nOldIndex);
        const int nPoints = CSIA451_Grid::MulDiv(font.nHeight, 72, nDpi) + 1;
        font.nHeight = CSIA451_Grid::MulDiv(nPoints, nDpi, 72);
        fontInitial = QFont(font.strFace);
        fontInitial.setPointSize(std::max(1, CSIA451_Grid::MulDiv(font.nHeight, 72, nDpi)));
        fontInitial.setWeight(static_cast<QFont::Weight>(std::clamp(font.nWeight, 1, 1000)));
        fontInitial.setItalic(font.bItalic);
        fontInitial.setUnderline(font.bUnderline);
        fontInitial.setStrikeOut(font.bStrikeOut);
    }
    const std::optional<QFont> chosen = m_fnChooseFont ? m_fnChooseFont(fontInitial) : std::nullopt;
    if (!chosen)
        return;

    int nPoints = chosen->pointSize();
    if (nPoints <= 0)
        nPoints = qRound(chosen->pointSizeF());
    if (nPoints <= 0 && chosen->pixelSize() > 0)
        nPoints = CSIA451_Grid::MulDiv(chosen->pixelSize(), 72, nDpi);
    CGridFont font;
    font.nHeight = CSIA451_Grid::MulDiv(nPoints - 1, nDpi, 72);
    font.nWeight = chosen->weight();
    font.bItalic = chosen->italic();
    font.bUnderline = chosen->underline();
    font.bStrikeOut = chosen->strikeOut();
    font.strFace = chosen->family();
    // A size the grid cannot show (a point size of 1) gets the default's.
    const int nIndex = m_grid.RegisterFontEx(m_grid.UsableFont(font));
    m_grid.m_nFontIndex = nIndex;
    if (nIndex == nOldIndex)
        return;
    m_grid.SaveViewSettings();
    CBusyProgress busy(this, m_ui, ResourceText(kIdProgressRows), m_nProgressDelayMs);
    CBusyScope scope(m_pBusy, busy, m_grid);
    m_grid.SetDefaultFont(nIndex);
    m_grid.RebuildGrid();
    m_grid.RepaintAll();
    emit StateChanged();
}

void CSIA451_View::OnShowTotals() {
    if (!CanShowTotals())
        return;
    CTotalsDlg dialog(m_store, m_grid.UsableFont(m_grid.FontDescriptionAt(m_grid.m_nFontIndex)),
                      m_ui, this);
    if (m_fnRunTotals)
        m_fnRunTotals(dialog);
    else
        dialog.exec();
}

void CSIA451_View::OnFind() {
    if (CanFind())
        m_findBar.Open(CFindBar::EMode::Find);
}

void CSIA451_View::OnFindNext() {
    if (CanFind())
        m_findBar.FindNext();
}

void CSIA451_View::OnFindPrevious() {
    if (CanFind())
        m_findBar.FindPrevious();
}

void CSIA451_View::OnGoTo() {
    if (CanFind())
        m_findBar.Open(CFindBar::EMode::GoTo);
}

bool CSIA451_View::PrintTotals(QPrinter& printer) {
    CTotalsDlg dialog(m_store, m_grid.UsableFont(m_grid.FontDescriptionAt(m_grid.m_nFontIndex)),
                      m_ui, this);
    return dialog.PrintTotals(printer);
}

bool CSIA451_View::CanOpenHierarchyFile() const {
    return m_store.m_bLoaded && !m_store.m_bHierarchyLoaded;
}
bool CSIA451_View::CanSendMail() const {
    return m_store.m_bLoaded != 0;
}
bool CSIA451_View::CanShowTotals() const {
    return m_grid.RowCount() >= 1;
}
bool CSIA451_View::CanFind() const {
    return m_store.m_bLoaded && m_grid.RowCount() >= 1;
}

bool CSIA451_View::IsOptionChecked(int nCommand) const {
    switch (nCommand) {
    case cmd::kViewFullText:
        return m_grid.m_nTextArt == 1;
    case cmd::kViewShortText:
        return m_grid.m_nTextArt == 2;
    case cmd::kViewSearchTitle:
        return m_grid.m_nTextArt == 3;
    case cmd::kViewUnitColumn:
        return m_grid.m_bShowUnitColumn != 0;
    case cmd::kViewQuantityLines:
        return m_grid.m_bShowQuantityLines != 0;
    case cmd::kViewHierarchy:
        return m_grid.m_bShowHierarchy != 0;
    case cmd::kView60CharText:
        return m_grid.m_b60CharText != 0;
    case cmd::kViewGreyInput:
        return m_grid.m_bGreyInputColumn != 0;
    default:
        return false;
    }
}

} // namespace tessaro
