#include "mail/cxdgemailtransport.h"

#include <QProcess>
#include <QStandardPaths>

namespace tessaro {

namespace {

constexpr char kProgram[] = "xdg-email";
constexpr int kExitNoTool = 3;
constexpr int kExitToolFailed = 4;

QString Local(const std::string& strText) {
    return QString::fromStdString(strText);
}

} // namespace

CXdgEmailTransport::CXdgEmailTransport(int nWaitMs) : m_nWaitMs(nWaitMs) {}

CXdgEmailTransport::~CXdgEmailTransport() {
    // The processes in m_listRunning are not deleted on purpose: ~QProcess
    // kills its process, and with it the mail program's compose window.
    // Their connections to this object end with it.
}

bool CXdgEmailTransport::IsAvailable() {
    return !QStandardPaths::findExecutable(kProgram).isEmpty();
}

QStringList CXdgEmailTransport::Arguments(const CMailMessage& message) {
    // Our texts are UTF-8 whatever the locale says; without --utf8 the
    // script converts them from the locale's encoding and fails on "ü"
    // under the C locale.
    QStringList listArgs{"--utf8"};
    // xdg-email refuses an empty text after --subject or --body.
    if (!message.strSubject.empty())
        listArgs << "--subject" << Local(message.strSubject);
    if (!message.strNoteText.empty())
        listArgs << "--body" << Local(message.strNoteText);
    for (const CMailAttachment& attachment : message.listAttachments)
        listArgs << "--attach" << Local(attachment.strPath);
    return listArgs;
}

CMailTransport::ESendResult CXdgEmailTransport::ResultOfExitCode(int nExitCode) {
    switch (nExitCode) {
    case 0:
        return ESendResult::HandedOver;
    case kExitNoTool:
    case kExitToolFailed:
        return ESendResult::NoMailProgram;
    default:
        return ESendResult::Failed;
    }
}

CMailTransport::ESendResult CXdgEmailTransport::Send(const CMailMessage& message) {
    // Resolved here, so that what runs is what IsAvailable found on PATH.
    const QString strProgram = QStandardPaths::findExecutable(kProgram);
    if (strProgram.isEmpty())
        return ESendResult::NoMailProgram;

    auto* pProcess = new QProcess;
    pProcess->setProgram(strProgram);
    pProcess->setArguments(Arguments(message));
    // Nothing to read from us, and its output goes where ours goes: a pipe
    // nobody reads would stall a mail program that keeps running.
    pProcess->setStandardInputFile(QProcess::nullDevice());
    pProcess->setProcessChannelMode(QProcess::ForwardedChannels);
    pProcess->start();
    if (!pProcess->waitForStarted(m_nWaitMs) && pProcess->state() == QProcess::NotRunning) {
        delete pProcess;
        return ESendResult::NoMailProgram;
    }
    if (!pProcess->waitForFinished(m_nWaitMs) && pProcess->state() != QProcess::NotRunning) {
        // Still busy: the mail program is showing the mail. Let it run and
        // tidy up when it ends.
        m_listRunning.append(pProcess);
        connect(pProcess, &QProcess::finished, this, [this, pProcess] {
            m_listRunning.removeOne(pProcess);
            pProcess->deleteLater();
        });
        return ESendResult::HandedOver;
    }
    const ESendResult eResult = pProcess->exitStatus() == QProcess::NormalExit
                                    ? ResultOfExitCode(pProcess->exitCode())
                                    : ESendResult::Failed;
    delete pProcess;
    return eResult;
}

} // namespace tessaro
