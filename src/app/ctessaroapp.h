#pragma once
// The start of the program, in order: a file named on the command line that
// lies in the temporary folder is refused; the settings are opened under
// "Varnhold Informatik AG" and the application title; the main window is
// created and shown; a named file is read, and a failed read ends the
// program.

#include "app/cmainframe.h"
#include "app/cqtinteraction.h"

#include <QSettings>
#include <QString>
#include <memory>

namespace tessaro {

class CTessaroApp {
public:
    // ui: the interaction to use; nullptr for the window's message boxes.
    explicit CTessaroApp(CUserInteraction* pUi = nullptr);
    ~CTessaroApp();

    // Runs the start with the command-line arguments (without the program
    // name). Returns 0 when the program should run on, or the exit status.
    // bShowWindow false keeps the main window hidden (batch printing). A
    // file that cannot be read ends the batch forms with kExitReadFailed;
    // with bStayOnReadFailure (a user opening the program with a file) the
    // window stays open with the message shown.
    int InitInstance(const QStringList& listArgs, bool bShowWindow = true,
                     bool bStayOnReadFailure = false);

    // Loads Qt's own catalogue of the program's language (qtbase_de, _fr,
    // _it), so that Qt's dialogs speak it; InitInstance calls it.
    static void InstallQtTranslations();

    CMainFrame* MainFrame() { return m_pMainFrame.get(); }

    // Whether the command line names a file in the temporary folder: the
    // quotes at both ends removed, letter case ignored.
    static bool IsInTempFolder(const QString& strCommandLine, const QString& strTempFolder);

private:
    std::unique_ptr<CQtInteraction> m_pQtUi;
    CUserInteraction* m_pUi;
    std::unique_ptr<QSettings> m_pSettings;
    std::unique_ptr<CMainFrame> m_pMainFrame;
};

} // namespace tessaro
