#pragma once
// The window's side of the user interaction: message boxes with an OK
// button (after the default beep when asked), the Open dialog for a missing
// file, the wait cursor.

#include "sia451/cuserinteraction.h"

#include <QString>
#include <QStringList>

class QWidget;

namespace tessaro {

class CQtInteraction : public CUserInteraction {
public:
    explicit CQtInteraction(QWidget* pParent = nullptr) : m_pParent(pParent) {}
    void SetParent(QWidget* pParent) { m_pParent = pParent; }

    void Message(const std::string& strText, bool bBeep) override;
    std::optional<std::string> AskForFile(const CFileRequest& request) override;
    EAnswer AskYesNoCancel(const std::string& strText) override;
    void BeginWaitCursor() override;
    void EndWaitCursor() override;

    // The filters of a file dialog from a resource filter text (pairs of
    // description and patterns separated by tabs, ended by an empty pair).
    // Each pattern matches both letter cases of its extension, because
    // planners' files arrive as X.01S as often as x.01s.
    static QStringList DialogFilters(const std::string& strFilter);

private:
    QWidget* m_pParent;
};

} // namespace tessaro
