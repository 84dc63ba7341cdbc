/*
 * Ties the main window together: it turns the resource tables into menus, shortcuts and a toolbar,
 * and routes a triggered action to the view, the document or the window itself. A command passes
 * from RunCommand through RunGuarded, which catches what it throws, to DispatchCommand, which
 * checks that it may run now. UpdateCommands then brings enabling, check marks and the pricing
 * label back in line with the view and the undo stack; signals of the document and the view
 * trigger the same refresh. The recent-file list lives in the settings, and its menu entries are
 * rebuilt whenever the list is stored.
 */
#include "app/cmainframe.h"

#include "app/cappicons.h"
#include "docview/cscreenroom.h"
#include "grid/cresourcetext.h"
#include "res/cresourceids.h"
#include "res/cresourcetable.h"
#include "sia451/cnumberformat.h"
#include "totals/coffersum.h"
#include "totals/ctotals.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QFileInfo>
#include <QIcon>
#include <QLabel>
#include <QMenuBar>
#include <QMessageBox>
#include <QSettings>
#include <QStatusBar>
#include <QStyle>
#include <QToolBar>
#include <QUndoStack>

#include <exception>
#include <new>

namespace tessaro {

namespace {

// The list occupies the settings keys File1 to File4; reading, trimming and storing all count up
// to this number.
constexpr int kRecentFiles = 4;
// The program's icon in the About box, in device-independent pixels.
constexpr int kAboutIconSize = 64;

// Commands that have a handler in this build; the others stay disabled, as
// cut does: only prices can be taken away, and Delete does that.
bool HasHandler(int nCommand) {
    // A new command needs its id here as well as a case in DispatchCommand, or its menu item stays
    // grey. UpdateCommands takes this answer as a starting value, which its later tests may
    // replace.
    switch (nCommand) {
    case cmd::kFileOpen:
    case cmd::kFileSave:
    case cmd::kFileSaveAs:
    case cmd::kFileExport:
    case cmd::kFileImportPrices:
    case cmd::kOpenHierarchyFile:
    case cmd::kSendMail:
    case cmd::kAppExit:
    case cmd::kAppAbout:
    case cmd::kEditUndo:
    case cmd::kEditRedo:
    case cmd::kEditCopy:
    case cmd::kEditPaste:
    case cmd::kNextUnpriced:
    case cmd::kPreviousUnpriced:
    case cmd::kViewToolbar:
    case cmd::kViewStatusBar:
    case cmd::kViewFullText:
    case cmd::kViewShortText:
    case cmd::kViewSearchTitle:
    case cmd::kViewUnitColumn:
    case cmd::kViewQuantityLines:
    case cmd::kViewHierarchy:
    case cmd::kView60CharText:
    case cmd::kViewGreyInput:
    case cmd::kChangeFont:
    case cmd::kShowTotals:
    case cmd::kFilePrint:
    case cmd::kFilePrintDirect:
    case cmd::kFilePrintPreview:
    case cmd::kFilePrintSetup:
    case cmd::kEditFind:
    case cmd::kEditFindNext:
    case cmd::kEditFindPrevious:
    case cmd::kEditGoTo:
    case cmd::kEditConditions:
    case cmd::kSender:
    case cmd::kFilePrintOffer:
    case cmd::kLibraryRecord:
    case cmd::kLibrarySuggest:
    case cmd::kLibrarySettings:
        return true;
    default:
        return false;
    }
}

// The view options share one treatment: their menu items are checkable, DispatchCommand hands them
// to OnViewOption by id, and UpdateCommands reads their check marks back from the view.
bool IsOptionCommand(int nCommand) {
    switch (nCommand) {
    case cmd::kViewFullText:
    case cmd::kViewShortText:
    case cmd::kViewSearchTitle:
    case cmd::kViewQuantityLines:
    case cmd::kViewUnitColumn:
    case cmd::kViewHierarchy:
    case cmd::kView60CharText:
    case cmd::kViewGreyInput:
        return true;
    default:
        return false;
    }
}

} // namespace

// The view is constructed with a reference to m_doc, so m_doc has to stay declared before m_view.
// The menus come before the toolbar because the buttons reuse the actions that BuildMenus puts
// into m_mapActions. The two update calls at the end set the first state, since no signal has to
// arrive before the window is shown.
CMainFrame::CMainFrame(CUserInteraction& ui, QSettings& settings, QWidget* pParent)
    : QMainWindow(pParent), m_ui(ui), m_settings(settings), m_view(m_doc, ui) {
    setCentralWidget(&m_view);
    m_view.SetSettings(&m_settings);
    BuildMenus();
    BuildToolBar();
    BuildStatusBar();
    connect(&m_doc, &CTessaroDoc::TitleChanged, this, [this] {
        UpdateCaption();
        UpdateCommands();
    });
    connect(&m_view, &CSIA451_View::StateChanged, this, [this] {
        UpdateCaption();
        UpdateCommands();
    });
    // The recent list grows on this signal, so a file reaches it by being loaded, whichever way it
    // was opened.
    connect(&m_view, &CSIA451_View::Loaded, this, &CMainFrame::AddRecentFile);
    setWindowIcon(CAppIcons::Application());
    resize(CScreenRoom::ForWindow(*this));
    UpdateCaption();
    UpdateCommands();
}

void CMainFrame::BuildMenus() {
    const ELanguage eLanguage = CResourceTable::Language();
    for (const CMenuPopup& popup : CResourceTable::Menu(eLanguage)) {
        QMenu* pMenu = menuBar()->addMenu(QString::fromStdString(popup.strText));
        for (const CMenuItem& item : popup.listItems) {
            // An id of 0 marks a separator in the menu table.
            if (item.nId == 0) {
                pMenu->addSeparator();
                continue;
            }
            // The shortcut after the tab is shown by Qt from the action's keys.
            QString strText = QString::fromStdString(item.strText).section('\t', 0, 0);
            QAction* pAction = pMenu->addAction(strText);
            pAction->setData(item.nId);
            const QString strPrompt = ResourceText(item.nId);
            // A prompt holds two parts divided by a line feed: the first is the status bar text
            // used here, the second the tooltip that BuildToolBar uses.
            if (!strPrompt.isEmpty())
                pAction->setStatusTip(strPrompt.section('\n', 0, 0));
            // The placeholder marks the place where FillRecentFiles inserts its entries. It skips
            // m_mapActions, so UpdateCommands does not touch it and it stays disabled.
            if (item.nId == cmd::kFileMru) {
                m_pFileMenu = pMenu;
                m_pRecentPlaceholder = pAction;
                pAction->setEnabled(false);
                continue;
            }
            if (IsOptionCommand(item.nId) || item.nId == cmd::kViewToolbar ||
                item.nId == cmd::kViewStatusBar)
                pAction->setCheckable(true);
            // Everything that looks up a command by id later, from the toolbar to UpdateCommands,
            // depends on this entry. The base text is kept apart because the text of Undo and Redo
            // changes while the program runs.
            m_mapActions.insert(item.nId, pAction);
            m_mapBaseTexts.insert(item.nId, strText);
            const int nCommand = item.nId;
            connect(pAction, &QAction::triggered, this, [this, nCommand] { RunCommand(nCommand); });
        }
    }
    // Accelerators: every key of a command's row in the table.
    QMap<int, QList<QKeySequence>> mapKeys;
    // setShortcuts replaces the keys an action has, so the keys are first collected per command
    // and then set in one call.
    for (const CAccelerator& accelerator : CResourceTable::Accelerators(eLanguage))
        mapKeys[accelerator.nCommand] << QKeySequence(QString::fromStdString(accelerator.strKeys));
    // A key whose command has no menu item finds no action here and gets no shortcut.
    for (auto it = mapKeys.begin(); it != mapKeys.end(); ++it)
        if (QAction* pAction = m_mapActions.value(it.key(), nullptr))
            pAction->setShortcuts(it.value());
    // Has to follow the menu loop, which sets the file menu and the placeholder.
    FillRecentFiles();
}

void CMainFrame::BuildToolBar() {
    m_pToolBar = addToolBar(QString());
    m_pToolBar->setMovable(false);
    m_pToolBar->setFloatable(false);
    m_pToolBar->setIconSize(QSize(16, 15));
    m_pToolBar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    // Each button shows the desktop theme's icon of its name; without one
    // (no theme, or a theme that lacks it), Qt's own icon where Qt has one,
    // else ours from data/toolbar.
    const struct {
        int nCommand;
        const char* pszTheme;
        QStyle::StandardPixmap eStandard;
        const char* pszOwn;
    } arrButtons[] = {{cmd::kFileOpen, "document-open", QStyle::SP_DialogOpenButton, nullptr},
                      {cmd::kFileSave, "document-save", QStyle::SP_DialogSaveButton, nullptr},
                      {cmd::kEditCut, "edit-cut", QStyle::SP_CustomBase, "edit-cut"},
                      {0, nullptr, QStyle::SP_CustomBase, nullptr},
                      {cmd::kEditCopy, "edit-copy", QStyle::SP_CustomBase, "edit-copy"},
                      {cmd::kEditPaste, "edit-paste", QStyle::SP_CustomBase, "edit-paste"},
                      {0, nullptr, QStyle::SP_CustomBase, nullptr},
                      {cmd::kFilePrint, "document-print", QStyle::SP_CustomBase, "document-print"},
                      {0, nullptr, QStyle::SP_CustomBase, nullptr},
                      {cmd::kAppAbout, "help-about", QStyle::SP_MessageBoxInformation, nullptr}};
    CAppIcons::InitResources();
    for (const auto& button : arrButtons) {
        // Command 0 stands for a separator in this table, as in the menu table.
        if (button.nCommand == 0) {
            m_pToolBar->addSeparator();
            continue;
        }
        // The button is the menu's own action, so enabling and the click handler are shared and
        // need no second connection. A command that the menu lacks gets no button.
        QAction* pAction = m_mapActions.value(button.nCommand, nullptr);
        if (!pAction)
            continue;
        // Where pszOwn is set, eStandard is not read; SP_CustomBase merely fills the field in
        // those rows.
        const QIcon fallback =
            button.pszOwn ? CAppIcons::Own(button.pszOwn) : style()->standardIcon(button.eStandard);
        pAction->setIcon(QIcon::fromTheme(QString::fromLatin1(button.pszTheme), fallback));
        // The tooltip is the part of the command's prompt after the line
        // feed; without one Qt shows the menu text, without its "&".
        const QString strTip = ResourceText(button.nCommand).section('\n', 1, 1);
        if (!strTip.isEmpty())
            pAction->setToolTip(strTip);
        m_pToolBar->addAction(pAction);
    }
}

void CMainFrame::BuildStatusBar() {
    // Shown without a timeout, so it stays until another message or a status tip takes its place.
    // The permanent widgets added below are not covered by such messages.
    statusBar()->showMessage(ResourceText(kIdReady));
    // What is left to price and the offer's total, always current.
    m_pPricingLabel = new QLabel(statusBar());
    statusBar()->addPermanentWidget(m_pPricingLabel);
    for (int nId : {kIdIndicatorCaps, kIdIndicatorNum, kIdIndicatorScroll}) {
        auto* pLabel = new QLabel(ResourceText(nId), statusBar());
        pLabel->setEnabled(false); // the lock state is not known on every platform
        statusBar()->addPermanentWidget(pLabel);
    }
}

// The name for a failure message comes from the base texts, so a failing Undo is reported without
// the step that its menu text may carry.
void CMainFrame::RunCommand(int nCommand) {
    RunGuarded(m_mapBaseTexts.value(nCommand), [this, nCommand] { DispatchCommand(nCommand); });
}

void CMainFrame::RunGuarded(const QString& strCommand, const std::function<void()>& fnCommand) {
    // The boundary of every command: whatever a command throws (memory
    // that ran out in an import, a fault of the core) ends that command
    // only. The tender, its undo steps and its unsaved prices stay as they
    // are, and the user is told which command failed.
    QString strReason;
    // bad_alloc derives from std::exception, so its handler must stay ahead of the general one, or
    // the message about memory would not be reached.
    try {
        fnCommand();
        return;
    } catch (const std::bad_alloc&) {
        strReason = ResourceText(kIdCommandOutOfMemory);
    } catch (const std::exception& exception) {
        strReason = QString::fromLocal8Bit(exception.what());
    } catch (...) {
        // Something that is no std::exception carries no text to show, so a question mark stands
        // in for the reason.
        strReason = QStringLiteral("?");
    }
    // The menu text still has its mnemonic mark: "&Open" is reported as "Open".
    m_ui.Message(
        FormatResource(CResourceTable::Text(kIdCommandFailed),
                       {QString(strCommand).remove('&').toStdString(), strReason.toStdString()}),
        true);
    // The exception skipped the refresh at the end of DispatchCommand, and the command may have
    // changed something before it failed.
    UpdateCommands();
}

void CMainFrame::DispatchCommand(int nCommand) {
    // RunCommand is public and can be called without a click, so the enabled state is checked
    // again here. An id without an action passes this test and goes on to the switch.
    QAction* pAction = m_mapActions.value(nCommand, nullptr);
    if (pAction && !pAction->isEnabled())
        return;
    // A load, save or rebuild that lets the window paint is not to be
    // interrupted by another command.
    if (m_view.IsBusy())
        return;
    switch (nCommand) {
    case cmd::kFileOpen:
        m_view.OnFileOpen();
        break;
    case cmd::kFileSave:
        m_view.SaveSiaFile();
        break;
    case cmd::kFileSaveAs:
        m_view.SaveSiaFileAs();
        break;
    case cmd::kFileExport:
        m_view.OnFileExport();
        break;
    case cmd::kFileImportPrices:
        m_view.OnImportPrices();
        break;
    case cmd::kOpenHierarchyFile:
        m_view.OnOpenHierarchyFile();
        break;
    case cmd::kChangeFont:
        m_view.OnChangeFont();
        break;
    case cmd::kShowTotals:
        m_view.OnShowTotals();
        break;
    case cmd::kEditConditions:
        m_view.OnConditions();
        break;
    case cmd::kSender:
        m_view.OnSender();
        break;
    case cmd::kFilePrintOffer:
        m_view.OnPrintOffer();
        break;
    case cmd::kFilePrint:
        m_view.OnFilePrint();
        break;
    case cmd::kFilePrintDirect:
        m_view.OnFilePrintDirect();
        break;
    case cmd::kFilePrintPreview:
        m_view.OnFilePrintPreview();
        break;
    case cmd::kFilePrintSetup:
        m_view.OnFilePrintSetup();
        break;
    case cmd::kSendMail:
        m_view.OnSendMail();
        break;
    case cmd::kLibraryRecord:
        m_view.OnRecordInLibrary();
        break;
    case cmd::kLibrarySuggest:
        m_view.OnSuggestPrices();
        break;
    case cmd::kLibrarySettings:
        m_view.OnLibrarySettings();
        break;
    case cmd::kEditFind:
        m_view.OnFind();
        break;
    case cmd::kEditFindNext:
        m_view.OnFindNext();
        break;
    case cmd::kEditFindPrevious:
        m_view.OnFindPrevious();
        break;
    case cmd::kEditGoTo:
        m_view.OnGoTo();
        break;
    case cmd::kAppExit:
        // Goes through closeEvent, so leaving by the menu asks about unsaved changes just as
        // closing the window does.
        close();
        break;
    case cmd::kAppAbout:
        ShowAbout();
        break;
    case cmd::kEditUndo:
        m_doc.UndoStack().undo();
        break;
    case cmd::kEditRedo:
        m_doc.UndoStack().redo();
        break;
    case cmd::kEditCopy:
        m_view.Grid().CopySelection();
        break;
    case cmd::kEditPaste:
        m_view.Grid().PasteFromClipboard();
        break;
    case cmd::kNextUnpriced:
    case cmd::kPreviousUnpriced:
        // The beep tells that there was no row to go to. The grid takes the focus in either case,
        // so that typing continues there.
        if (!m_view.Grid().GoToUnpricedRow(nCommand == cmd::kNextUnpriced))
            QApplication::beep();
        m_view.Grid().setFocus();
        break;
    case cmd::kViewToolbar:
        // The new state is derived from the widget, not from the action's check mark, which Qt has
        // already flipped when the menu was clicked. UpdateCommands sets the mark afterwards to
        // match.
        m_pToolBar->setVisible(!m_pToolBar->isVisible());
        break;
    case cmd::kViewStatusBar:
        statusBar()->setVisible(!statusBar()->isVisible());
        break;
    default:
        // View options end up here by their id; an id that is neither listed above nor an option
        // does nothing.
        if (IsOptionCommand(nCommand))
            m_view.OnViewOption(nCommand);
        break;
    }
    UpdateCommands();
}

// Runs over the mapped actions and recomputes their state from scratch, so it can be called at any
// time and any number of times. The tests below overwrite bEnabled rather than combine with it, so
// for a command named in one of them the answer of HasHandler no longer counts.
void CMainFrame::UpdateCommands() {
    for (auto it = m_mapActions.begin(); it != m_mapActions.end(); ++it) {
        const int nCommand = it.key();
        QAction* pAction = it.value();
        bool bEnabled = HasHandler(nCommand);
        if (nCommand == cmd::kOpenHierarchyFile)
            bEnabled = m_view.CanOpenHierarchyFile();
        if (nCommand == cmd::kShowTotals)
            bEnabled = m_view.CanShowTotals();
        if (nCommand == cmd::kSendMail)
            bEnabled = m_view.CanSendMail();
        if (nCommand == cmd::kEditFind || nCommand == cmd::kEditFindNext ||
            nCommand == cmd::kEditFindPrevious || nCommand == cmd::kEditGoTo)
            bEnabled = m_view.CanFind();
        // These commands need a tender that could be saved: they write it, change its prices or
        // move through its unpriced rows.
        if (nCommand == cmd::kFileSave || nCommand == cmd::kFileSaveAs ||
            nCommand == cmd::kFileExport || nCommand == cmd::kFileImportPrices ||
            nCommand == cmd::kEditPaste || nCommand == cmd::kNextUnpriced ||
            nCommand == cmd::kPreviousUnpriced || nCommand == cmd::kEditConditions ||
            nCommand == cmd::kFilePrintOffer || nCommand == cmd::kLibraryRecord ||
            nCommand == cmd::kLibrarySuggest)
            bEnabled = m_view.CanSave();
        // Copying changes nothing, so rows in the grid are enough.
        if (nCommand == cmd::kEditCopy)
            bEnabled = m_view.Grid().RowCount() > 0;
        // Sets the action's text along the way, as the name of the step changes with the stack.
        if (nCommand == cmd::kEditUndo || nCommand == cmd::kEditRedo)
            bEnabled = UpdateUndoAction(pAction, nCommand == cmd::kEditUndo);
        pAction->setEnabled(bEnabled);
        // setChecked does not emit triggered, so refreshing a mark does not run the command again.
        if (IsOptionCommand(nCommand))
            pAction->setChecked(m_view.IsOptionChecked(nCommand));
        // Asks isHidden rather than isVisible: before the window is first shown its children are
        // not visible, yet they are not hidden either, and the constructor's call must already
        // tick the item.
        if (nCommand == cmd::kViewToolbar)
            pAction->setChecked(!m_pToolBar || !m_pToolBar->isHidden());
        if (nCommand == cmd::kViewStatusBar)
            pAction->setChecked(!statusBar()->isHidden());
    }
    UpdatePricingStatus();
}

// The text is built from the base text each time, so step names do not pile up. When there is no
// step, or the step has no name, the plain menu text returns.
bool CMainFrame::UpdateUndoAction(QAction* pAction, bool bUndo) {
    // "Rückgängig: Preis 211 151.200" names the step the command takes back.
    const QUndoStack& stack = m_doc.UndoStack();
    const QString strStep = bUndo ? stack.undoText() : stack.redoText();
    const bool bEnabled = bUndo ? stack.canUndo() : stack.canRedo();
    const QString strBase = m_mapBaseTexts.value(bUndo ? cmd::kEditUndo : cmd::kEditRedo);
    pAction->setText(bEnabled && !strStep.isEmpty() ? strBase + ": " + strStep : strBase);
    return bEnabled;
}

// Called at the end of UpdateCommands, so the label follows the same signals as the commands.
// While CanSave() is false the label is empty, so figures of an earlier tender do not linger.
void CMainFrame::UpdatePricingStatus() {
    if (!m_pPricingLabel)
        return;
    if (!m_view.CanSave()) {
        m_pPricingLabel->clear();
        return;
    }
    const CPricingState& state = m_doc.Pricing();
    // FormatThousands changes the string it is given, hence the local copy.
    auto number = [](size_t n) {
        std::string str = std::to_string(n);
        FormatThousands(str);
        return str;
    };
    // The second number is the sum of both counts: 152 priced and 42 unpriced lines show as 152 of
    // 194. The suffix is appended to the finished text and is not part of the resource pattern.
    m_pPricingLabel->setText(
        QString::fromStdString(FormatResource(CResourceTable::Text(kIdPricingStatus),
                                              {number(state.nPricedLines),
                                               number(state.nPricedLines + state.nUnpricedLines),
                                               CTotals::GrandTotalText(state.nTotalCents)}) +
                               COfferCalculator::StatusSuffix(m_view.Store(), state.nTotalCents)));
}

void CMainFrame::UpdateCaption() {
    // Without a tender the caption is the program's name alone. A tender
    // whose files cannot be written says so from the start, not only when
    // the first save fails after an afternoon of pricing.
    const QString strProgram = ResourceText(kIdApplicationTitle);
    QString strTitle = m_doc.Title();
    // The mark follows the document title after a space, or stands alone when the title is empty,
    // and then still precedes the program's name.
    if (m_view.CanSave() && m_view.IsReadOnly())
        strTitle += (strTitle.isEmpty() ? "" : " ") + ResourceText(kIdReadOnlyMark);
    setWindowTitle(strTitle.isEmpty() ? strProgram : strTitle + " - " + strProgram);
}

namespace {

// The name under which a file is kept in the recent-file list: its
// canonical path (links and "." resolved), or its absolute path when it
// does not exist (any more).
QString RecentName(const QString& strPath) {
    // canonicalFilePath is empty for a file that does not exist. Without the fallback, missing
    // files would all share the empty name and could not be told apart in the list.
    const QFileInfo info(strPath);
    const QString strCanonical = info.canonicalFilePath();
    return strCanonical.isEmpty() ? info.absoluteFilePath() : strCanonical;
}

} // namespace

// Reads the slots in order, newest first, and skips empty ones, so a gap closes: File1 and File3
// alone give a list of two. Names are normalized on reading too, so two spellings of one existing
// file count as one.
QStringList CMainFrame::RecentFiles() const {
    QStringList listFiles;
    m_settings.beginGroup("Recent File List");
    for (int i = 1; i <= kRecentFiles; ++i) {
        const QString strFile = m_settings.value(QString("File%1").arg(i)).toString();
        // A list written by an older version may name a file twice.
        if (!strFile.isEmpty() && !listFiles.contains(RecentName(strFile)))
            listFiles << RecentName(strFile);
    }
    // Must match beginGroup, or later reads and writes of these shared settings would land inside
    // the group.
    m_settings.endGroup();
    return listFiles;
}

// Writes the whole list, then rebuilds the menu from what was stored. Callers pass at most
// kRecentFiles names; further ones would not be written.
void CMainFrame::StoreRecentFiles(const QStringList& listFiles) {
    m_settings.beginGroup("Recent File List");
    for (int i = 1; i <= kRecentFiles; ++i) {
        // Slots past the end are removed, not left alone: after a list of two, File3 and File4 are
        // gone and cannot bring old names back.
        if (i <= listFiles.size())
            m_settings.setValue(QString("File%1").arg(i), listFiles[i - 1]);
        else
            m_settings.remove(QString("File%1").arg(i));
    }
    m_settings.endGroup();
    m_settings.sync();
    FillRecentFiles();
}

// Moves a known file to the front instead of listing it twice: with A, B, C, D stored, loading C
// gives C, A, B, D, and loading E gives E, A, B, C.
void CMainFrame::AddRecentFile(const QString& strPath) {
    const QString strName = RecentName(strPath);
    QStringList listFiles = RecentFiles();
    listFiles.removeAll(strName);
    listFiles.prepend(strName);
    while (listFiles.size() > kRecentFiles)
        listFiles.removeLast();
    StoreRecentFiles(listFiles);
}

// The path comes from a menu entry made earlier. If the file or a link on its path has changed
// since, RecentName may now give another name, so both spellings are taken out.
void CMainFrame::RemoveRecentFile(const QString& strPath) {
    QStringList listFiles = RecentFiles();
    listFiles.removeAll(RecentName(strPath));
    listFiles.removeAll(strPath);
    StoreRecentFiles(listFiles);
}

// Removes the old entries and builds new ones, so it can run repeatedly. It does nothing until
// BuildMenus has found the placeholder.
void CMainFrame::FillRecentFiles() {
    if (!m_pFileMenu || !m_pRecentPlaceholder)
        return;
    for (QAction* pAction : m_listRecentActions) {
        m_pFileMenu->removeAction(pAction);
        // This may run inside the triggered signal of one of these very actions, when an entry
        // that fails to open is removed from the list. Deleting it at once would destroy the
        // action and the handler still being executed.
        pAction->deleteLater();
    }
    m_listRecentActions.clear();
    const QStringList listFiles = RecentFiles();
    // The placeholder shows only while there is nothing to list.
    m_pRecentPlaceholder->setVisible(listFiles.isEmpty());
    for (int i = 0; i < listFiles.size(); ++i) {
        // The digit after "&" is the mnemonic, so the keys 1 to 4 pick an entry in the open menu.
        auto* pAction =
            new QAction(QString("&%1 %2").arg(i + 1).arg(QFileInfo(listFiles[i]).fileName()), this);
        const QString strFile = listFiles[i];
        const QString strName = pAction->text();
        // These entries have no command id and do not pass through RunCommand, so they enter
        // RunGuarded themselves, with their own text as the name. The path is captured by value
        // because the list is local.
        connect(pAction, &QAction::triggered, this, [this, strName, strFile] {
            RunGuarded(strName, [this, strFile] { OpenRecentFile(strFile); });
        });
        // Inserting each entry before the same placeholder keeps them in list order.
        m_pFileMenu->insertAction(m_pRecentPlaceholder, pAction);
        m_listRecentActions << pAction;
    }
}

// DispatchCommand is not involved here, so the busy check is repeated. Refusing at the save prompt
// leaves both the tender and the list as they are; only a failed ReadFile drops the entry.
void CMainFrame::OpenRecentFile(const QString& strPath) {
    if (m_view.IsBusy())
        return;
    // The same road as File > Open: the save prompt first.
    if (!m_view.SaveModified())
        return;
    // An entry that does not open any more (moved, deleted, damaged) leaves
    // the list; the user has been told why.
    if (!m_view.ReadFile(strPath))
        RemoveRecentFile(strPath);
}

void CMainFrame::ShowAbout() {
    QMessageBox box(this);
    box.setWindowTitle(ResourceText(kIdAboutTitle));
    box.setText(ResourceText(kIdAboutVersion) + "\n" + ResourceText(kIdAboutPurpose) + "\n\n" +
                ResourceText(kIdAboutCompany));
    // Uses the window icon that the constructor has set.
    box.setIconPixmap(windowIcon().pixmap(kAboutIconSize));
    box.exec();
}

// Both the window's close button and the Exit command arrive here. When SaveModified returns
// false, the event is ignored and the window stays open with its tender.
void CMainFrame::closeEvent(QCloseEvent* pEvent) {
    // The window stays while a tender is read or written.
    if (m_view.IsBusy())
        pEvent->ignore();
    else if (m_view.SaveModified())
        pEvent->accept();
    else
        pEvent->ignore();
}

} // namespace tessaro
