#pragma once
// The main window: menu, accelerators, toolbar and status bar in the
// language of the user interface, the view with the position grid, the
// caption, the recent-file list, and the save prompt when it closes.

#include "docview/csia451_view.h"
#include "docview/ctessarodoc.h"

#include <QMainWindow>
#include <QMap>

#include <functional>

class QAction;
class QLabel;
class QMenu;
class QSettings;
class QToolBar;

namespace tessaro {

class CMainFrame : public QMainWindow {
    Q_OBJECT

public:
    // The label of the status bar that tells what is left to price.
    QLabel* PricingLabel() const { return m_pPricingLabel; }
    // ui is used for every message and question; settings hold the
    // recent-file list.
    CMainFrame(CUserInteraction& ui, QSettings& settings, QWidget* pParent = nullptr);

    CSIA451_View& View() { return m_view; }
    CTessaroDoc& Document() { return m_doc; }
    // The action of a command id, or nullptr.
    QAction* Action(int nCommand) const { return m_mapActions.value(nCommand, nullptr); }
    // Runs a command as the menu does (when it is enabled).
    void RunCommand(int nCommand);
    // Enabling and check marks of every command, from the current state.
    void UpdateCommands();
    QStringList RecentFiles() const;
    // The caption: document title, " - ", application title.
    void UpdateCaption();

protected:
    void closeEvent(QCloseEvent* pEvent) override;

private:
    // The command itself, which RunCommand guards.
    void DispatchCommand(int nCommand);
    // Runs fnCommand inside the boundary every command has: whatever it
    // throws ends it alone, with a message that names strCommand.
    void RunGuarded(const QString& strCommand, const std::function<void()>& fnCommand);
    void BuildMenus();
    void BuildToolBar();
    void BuildStatusBar();
    void AddRecentFile(const QString& strPath);
    void RemoveRecentFile(const QString& strPath);
    void StoreRecentFiles(const QStringList& listFiles);
    void FillRecentFiles();
    void OpenRecentFile(const QString& strPath);
    void ShowAbout();
    // The text and state of Undo or Redo from the undo stack; the state.
    bool UpdateUndoAction(QAction* pAction, bool bUndo);
    // "152 von 194 Zeilen mit Preis · Total 1'234'567.80" in the status bar,
    // and for a tender with conditions " · Angebot inkl. MWST 1'234'567.85".
    void UpdatePricingStatus();

    CUserInteraction& m_ui;
    QSettings& m_settings;
    CTessaroDoc m_doc;
    CSIA451_View m_view;
    QMap<int, QAction*> m_mapActions;
    QMenu* m_pFileMenu = nullptr;
    QAction* m_pRecentPlaceholder = nullptr;
    QList<QAction*> m_listRecentActions;
    QToolBar* m_pToolBar = nullptr;
    QLabel* m_pPricingLabel = nullptr;
    // The menu texts of the commands, without their keys.
    QMap<int, QString> m_mapBaseTexts;
};

} // namespace tessaro
