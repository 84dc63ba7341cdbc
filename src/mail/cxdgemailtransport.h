#pragma once
// The mail transport of the Linux desktop: xdg-email (Debian xdg-utils)
// opens the compose window of the user's mail program with subject, text
// and attachments.
//
// xdg-email is looked up on PATH and started directly, without a shell,
// every text and path a separate argument. Its exit status tells what
// happened:
//   0          the mail program took the mail
//   3          no tool to open a mail was found       -> NoMailProgram
//   4          the tool it found failed (for instance, no program is
//              configured for mailto: links)          -> NoMailProgram
//   1, 2, 5, … our arguments or an attachment were refused, or it
//              crashed                                -> Failed
// Some mail programs (Thunderbird when it was not running yet) keep
// xdg-email waiting until the mail program itself ends. So Send waits only
// up to a bound; a process still running then counts as handed over and is
// left to run: the compose window is on the user's screen.

#include "mail/cmailtransport.h"

#include <QList>
#include <QObject>
#include <QStringList>

class QProcess;

namespace tessaro {

class CXdgEmailTransport : public QObject, public CMailTransport {
    Q_OBJECT

public:
    static constexpr int kDefaultWaitMs = 10000;

    // nWaitMs bounds how long Send waits for xdg-email to end.
    explicit CXdgEmailTransport(int nWaitMs = kDefaultWaitMs);
    // Processes still running are left to run (and their objects to the end
    // of the program): deleting a QProcess would kill the mail program.
    ~CXdgEmailTransport() override;

    bool IsAvailable() override;
    ESendResult Send(const CMailMessage& message) override;

    // The arguments xdg-email gets for the message.
    static QStringList Arguments(const CMailMessage& message);
    // The meaning of an exit status of xdg-email.
    static ESendResult ResultOfExitCode(int nExitCode);

    // xdg-email processes that outlived Send and have not ended yet.
    int RunningCount() const { return static_cast<int>(m_listRunning.size()); }

private:
    int m_nWaitMs;
    QList<QProcess*> m_listRunning;
};

} // namespace tessaro
