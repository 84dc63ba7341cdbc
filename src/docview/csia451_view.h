#pragma once
// The view: the store of the open tender and the position grid that shows
// it, and the commands that read, save and show it. The main window hands
// it the document and the user interaction.

#include "docview/cfindbar.h"
#include "docview/csendersettings.h"
#include "docview/ctessarodoc.h"
#include "grid/csia451_grid.h"
#include "library/clibrarydesk.h"
#ifdef _WIN32
#include "mail/cmapimailtransport.h"
#else
#include "mail/cxdgemailtransport.h"
#endif
#include "sia451/csiastore.h"
#include "sia451/csiawriter.h"
#include "sia451/cuserinteraction.h"

#include <QFont>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QPagedPaintDevice;
class QPainter;
class QPrinter;
class QSettings;

namespace tessaro {

class CBusyProgress;
class CConditionsDlg;
class CImportDlg;
class CSenderDlg;
class CLibrarySettingsDlg;
class CSuggestOptionsBox;
class CPrintPreviewDlg;
class CTotalsDlg;

class CSIA451_View : public QWidget {
    Q_OBJECT

public:
    CSIA451_View(CTessaroDoc& doc, CUserInteraction& ui, QWidget* pParent = nullptr);
    ~CSIA451_View() override;

    // The settings that keep the view options; they are read at once, so
    // that the menus show the stored options before a tender is read.
    void SetSettings(QSettings* pSettings);

    // Loads the given file (any file of a set, or a packed file); true when
    // the tender was loaded. When it could not be loaded (not found, empty,
    // damaged, cut short, a file of its set missing), the tender shown
    // before stays as it was, its unsaved prices included; the user has been
    // told why.
    bool ReadFile(const QString& strPath);
    // Writes the prices into the tender files; true when saved.
    bool SaveSiaFile();
    // Asks for a new name and writes the priced set under it; the window
    // goes on with the new files. Files the new set would replace are named
    // in one question first; No goes back to the dialog. True when saved.
    bool SaveSiaFileAs();
    // The save prompt, asked before the tender is closed or replaced: true
    // when the action may go on (saved, nothing to save, or the user said
    // No). A save that fails keeps the tender and offers Save As.
    bool SaveModified();
    // Saves, and after a save that failed offers Save As; true when the
    // prices are on disk (or the save was cancelled with the store emptied,
    // so that nothing is left to lose).
    bool SaveOrOfferSaveAs();
    // Whether the files of the tender cannot be written where they lie
    // (read-only files or folder): a save would fail, Save As works.
    bool IsReadOnly() const { return m_bReadOnly; }
    // The files that exist already and that a Save As under strNewBase
    // would replace: the new set's files and its hierarchy file. Empty when
    // one of them is a file of the open tender (the save refuses those).
    std::vector<std::string> FilesReplacedBySaveAs(const std::string& strNewBase) const;

    // The base name of the set a Save As writes when the user chose this
    // path in the dialog.
    static std::string NewSetBase(const std::string& strChosen);

    // Commands.
    void OnFileOpen();
    // Writes the bill into a spreadsheet (XLSX or CSV) the user names.
    void OnFileExport();
    // Takes unit prices from a spreadsheet, a price list or an earlier
    // tender, after a preview, as one step that can be undone; the files
    // change only when the tender is saved.
    void OnImportPrices();
    // The price library (csia451_viewlibrary.cpp): the tender's prices
    // recorded in it (also after every successful save), prices suggested
    // from it with the import's preview as one step that can be undone,
    // and which library to use.
    void OnRecordInLibrary();
    void OnSuggestPrices();
    void OnLibrarySettings();
    CLibraryDesk& Library() { return m_library; }
    void OnOpenHierarchyFile();
    void OnSendMail();
    void OnViewOption(int nCommand);
    void OnChangeFont();
    void OnShowTotals();
    // The offer: the conditions dialog (a change is one step to undo), the
    // sender dialog, and the printed offer (cover page with the sender,
    // the offer sum and its conditions, then the totals per chapter, then
    // the bill), with the print dialog or on the printer given.
    void OnConditions();
    void OnSender();
    void OnPrintOffer();
    bool PrintOffer(QPrinter& printer);
    // The standard VAT rate of the settings ("Offer/StandardVatRate", 8.1 %
    // until the user changes it there), in hundredths of a percent.
    long long StandardVatRate() const;
    // The sender of the settings.
    CSenderSettings Sender() const;
    // Find and go to, in the find bar below the grid.
    void OnFind();
    void OnFindNext();
    void OnFindPrevious();
    void OnGoTo();
    // Prints the totals list as the totals dialog's print button does,
    // without any dialog; false when the printer failed (the user was told).
    bool PrintTotals(QPrinter& printer);

    // Printing of the bill: with the print dialog, without it, the
    // preview, and the printer setup.
    void OnFilePrint();
    void OnFilePrintDirect();
    void OnFilePrintPreview();
    void OnFilePrintSetup();
    // Prints the bill on the printer (its page range when one is chosen)
    // through the hooks below; false when the printer could not be started
    // or refused a page (the user has been told), or the run was cancelled.
    // fnProgress is told before each page (nPage from nFirst to nLast);
    // false from it cancels the run.
    using PrintProgress = std::function<bool(int nPage, int nFirst, int nLast)>;
    bool PrintBill(QPrinter& printer, const PrintProgress& fnProgress = {});
    // PrintBill with a progress window that has a cancel button; it shows
    // only when the run takes more than a moment.
    bool PrintBillWithProgress(QPrinter& printer);
    // The print hooks. Begin lays out the whole grid on the device and
    // returns the page count; Page draws the header line into rectDraw
    // and the grid's page nPage below it.
    int OnBeginPrinting(QPagedPaintDevice* pDevice);
    // What the printed bill shows between and after its rows: each
    // chapter's total after its last position, the offer's total and the
    // legend of the brackets at the end.
    std::vector<CPrintNote> BillNotes() const;
    void OnPrint(QPainter& painter, int nPage, const QRect& rectDraw);
    void OnEndPrinting();
    // The printer that print, preview and setup share.
    QPrinter& Printer();

    // Enabling and check-mark rules.
    bool CanOpenHierarchyFile() const;
    bool CanSendMail() const;
    // Whether there is a tender to save.
    bool CanSave() const { return !m_store.m_mapSetFiles.empty(); }
    bool CanShowTotals() const;
    // Whether there are positions to find or go to.
    bool CanFind() const;
    bool IsOptionChecked(int nCommand) const;

    // Whether long work (a load, a save, a rebuild of the rows) is running:
    // commands that arrive meanwhile are not run.
    bool IsBusy() const { return m_pBusy != nullptr; }

    CSiaStore& Store() { return m_store; }
    CSIA451_Grid& Grid() { return m_grid; }
    CFindBar& FindBar() { return m_findBar; }
    CTessaroDoc& Document() { return m_doc; }

    // The user's "EEFile" setting: keep an uncompressed copy of hierarchy files.
    bool m_bKeepUncompressedHierarchy = false;

    // How long long work runs before its progress window shows; tests set 0.
    int m_nProgressDelayMs = 500;

    int m_nPrintPage = 0;
    int m_nPrintPages = 0; // of the run being printed, for "Seite 2 von 5"
    bool m_bPrinting = false;

    // Dialogs, replaced by tests so that none blocks: the font dialog (the
    // chosen font, or nothing when cancelled), the print dialog (true:
    // print), the totals dialog (runs it modally) and the preview.
    std::function<std::optional<QFont>(const QFont& fontInitial)> m_fnChooseFont;
    std::function<bool(QPrinter& printer)> m_fnPrintDialog;
    std::function<void(CTotalsDlg& dialog)> m_fnRunTotals;
    std::function<void(CPrintPreviewDlg& dialog)> m_fnRunPreview;
    // Where the mail goes instead of the system's mail program, when set
    // (tests on Windows, where no stand-in on PATH can take the place of
    // Simple MAPI, name a recording one); not owned.
    CMailTransport* m_pMailTransport = nullptr;
    // Runs the import preview; true: take the prices over.
    std::function<bool(CImportDlg& dialog)> m_fnRunImport;
    // Run the conditions and the sender dialogs; true: take them over.
    std::function<bool(CConditionsDlg& dialog)> m_fnRunConditions;
    std::function<bool(CSenderDlg& dialog)> m_fnRunSender;
    // Runs the preview of the library's suggestions with their options;
    // true: take the prices over.
    std::function<bool(CImportDlg& dialog, CSuggestOptionsBox& options)> m_fnRunSuggest;
    // Runs the library's settings; true: take them.
    std::function<bool(CLibrarySettingsDlg& dialog)> m_fnRunLibrarySettings;

signals:
    // The tender now lives at this path: it was loaded from it or saved
    // under it (for the recent-file list).
    void Loaded(const QString& strPath);
    void StateChanged();

private:
    // The modified flag and the undo stack after a save or Save As.
    void AfterSave(const CSiaSaveResult& result);
    // Whether the tender's files can be written, after a load or a save.
    void UpdateReadOnly();
    // Records the tender in the price library; bTell says how many lines
    // in a message, else in the status bar. A library that fails is one
    // message.
    void RecordInLibrary(bool bTell);

    CTessaroDoc& m_doc;
    CUserInteraction& m_ui;
    CSiaStore& m_store; // the document's
    CSIA451_Grid m_grid;
    CFindBar m_findBar;
    std::unique_ptr<QPrinter> m_pPrinter;
#ifdef _WIN32
    CMapiMailTransport m_mailTransport;
#else
    CXdgEmailTransport m_mailTransport;
#endif
    // The progress of the long work that runs, or null.
    CBusyProgress* m_pBusy = nullptr;
    bool m_bReadOnly = false;
    CLibraryDesk m_library;
    // The program's settings (view options, the offer's), not owned.
    QSettings* m_pSettings = nullptr;
};

} // namespace tessaro
