#pragma once
// Long work of the view (reading a tender, saving its prices, filling the
// rows for a view option): the wait cursor from the start and, once the
// work has taken longer than a moment, a modal progress window that says
// what is being done and how far it got.
//
// The object is the user interaction that the work is handed while it
// runs: it passes every call on to the interaction it wraps, and turns the
// progress reports into the window. When the window shows, each report
// lets Qt paint (the main window and the progress); the window is modal,
// has no Cancel button and cannot be closed, so keys and clicks meant for
// the main window do not reach it until the work is done.

#include "sia451/cuserinteraction.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QString>

class QDialog;
class QLabel;
class QProgressBar;
class QWidget;

namespace tessaro {

class CBusyProgress : public CUserInteraction {
public:
    // The progress window appears (over pParent) at the first report after
    // nDelayMs; 0 shows it at the first report. While pParent's window is
    // not on screen, none appears.
    CBusyProgress(QWidget* pParent, CUserInteraction& inner, const QString& strText, int nDelayMs);
    ~CBusyProgress() override;
    CBusyProgress(const CBusyProgress&) = delete;
    CBusyProgress& operator=(const CBusyProgress&) = delete;

    // The part of the bar (in thousandths) that the reports from now on
    // fill: reading a tender fills the first half, its rows the second.
    void SetStage(int nFrom, int nTo, const QString& strText = QString());

    void Message(const std::string& strText, bool bBeep) override;
    EAnswer AskYesNoCancel(const std::string& strText) override;
    EAnswer AskYesNo(const std::string& strText) override;
    std::optional<std::string> AskForFile(const CFileRequest& request) override;
    void BeginWaitCursor() override { m_inner.BeginWaitCursor(); }
    void EndWaitCursor() override { m_inner.EndWaitCursor(); }
    void Progress(long long nDone, long long nTotal) override;

    // The progress window while it shows, or null.
    QDialog* Window() const { return m_pDialog; }

private:
    // A message or question takes the place of the progress window: the
    // user must see it and answer it with the normal cursor.
    class CAside;

    void ShowWindow();

    QWidget* m_pParent;
    CUserInteraction& m_inner;
    QString m_strText;
    int m_nDelayMs;
    int m_nFrom = 0;
    int m_nTo = 1000;
    QElapsedTimer m_started;
    QElapsedTimer m_lastEvents;
    QPointer<QDialog> m_pDialog;
    QLabel* m_pLabel = nullptr;
    QProgressBar* m_pBar = nullptr;
};

} // namespace tessaro
