#pragma once
// The window's side of the user interaction: message boxes with an OK
// button (after the default beep when asked), the Open and Save dialogs,
// the wait cursor. A dialog that is not told where to start opens in the
// folder of the last file chosen, in this run or, with settings, an
// earlier one.

#include "sia451/cuserinteraction.h"

#include <QString>
#include <QStringList>

class QSettings;
class QWidget;

namespace tessaro {

class CQtInteraction : public CUserInteraction {
public:
    explicit CQtInteraction(QWidget* pParent = nullptr) : m_pParent(pParent) {}
    void SetParent(QWidget* pParent) { m_pParent = pParent; }
    // Where the last folder used is kept between runs.
    void SetSettings(QSettings* pSettings) { m_pSettings = pSettings; }

    void Message(const std::string& strText, bool bBeep) override;
    std::optional<std::string> AskForFile(const CFileRequest& request) override;
    EAnswer AskYesNoCancel(const std::string& strText) override;
    EAnswer AskYesNo(const std::string& strText) override;
    // The buttons "Speichern unter..." and Cancel.
    EAnswer AskSaveAsOrCancel(const std::string& strText) override;
    void BeginWaitCursor() override;
    void EndWaitCursor() override;

    // The filters of a file dialog from a resource filter text (pairs of
    // description and patterns separated by tabs, ended by an empty pair).
    // Each pattern matches both letter cases of its extension, because
    // planners' files arrive as X.01S as often as x.01s.
    static QStringList DialogFilters(const std::string& strFilter);

    // The folder of the last file chosen in a dialog; empty before the first.
    QString LastFolder() const;

private:
    QWidget* m_pParent;
    QSettings* m_pSettings = nullptr;
    QString m_strLastFolder;
};

} // namespace tessaro
