#include "docview/cbusyprogress.h"

#include "res/cresourceids.h"
#include "res/cresourcetable.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

#include <algorithm>

namespace tessaro {

namespace {

// Painting more often than this slows the work down for nothing.
constexpr int kEventsEveryMs = 40;

// A progress window that stays until the work is done: no close button,
// and neither Escape nor the window manager's close takes it away.
class CBusyDialog : public QDialog {
public:
    explicit CBusyDialog(QWidget* pParent)
        : QDialog(pParent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {}
    void reject() override {}

protected:
    void closeEvent(QCloseEvent* pEvent) override { pEvent->ignore(); }
    void keyPressEvent(QKeyEvent* pEvent) override { pEvent->accept(); }
};

} // namespace

class CBusyProgress::CAside {
public:
    explicit CAside(CBusyProgress& busy) : m_busy(busy) {
        if (m_busy.m_pDialog)
            m_busy.m_pDialog->hide();
        QApplication::setOverrideCursor(Qt::ArrowCursor);
    }
    ~CAside() {
        QApplication::restoreOverrideCursor();
        // The time to answer is not work: the window comes back only when
        // the work goes on for another moment.
        m_busy.m_started.start();
    }
    CAside(const CAside&) = delete;
    CAside& operator=(const CAside&) = delete;

private:
    CBusyProgress& m_busy;
};

CBusyProgress::CBusyProgress(QWidget* pParent, CUserInteraction& inner, const QString& strText,
                             int nDelayMs)
    : m_pParent(pParent), m_inner(inner), m_strText(strText), m_nDelayMs(nDelayMs) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    m_started.start();
}

CBusyProgress::~CBusyProgress() {
    delete m_pDialog.data();
    QApplication::restoreOverrideCursor();
}

void CBusyProgress::SetStage(int nFrom, int nTo, const QString& strText) {
    m_nFrom = std::clamp(nFrom, 0, 1000);
    m_nTo = std::clamp(nTo, m_nFrom, 1000);
    if (!strText.isEmpty()) {
        m_strText = strText;
        if (m_pLabel)
            m_pLabel->setText(strText);
    }
    if (m_pBar)
        m_pBar->setValue(m_nFrom);
    // The new step shows at once, whenever its first report comes.
    if (m_pDialog && m_pDialog->isVisible()) {
        QCoreApplication::processEvents();
        m_lastEvents.start();
    }
}

void CBusyProgress::Message(const std::string& strText, bool bBeep) {
    CAside aside(*this);
    m_inner.Message(strText, bBeep);
}

CUserInteraction::EAnswer CBusyProgress::AskYesNoCancel(const std::string& strText) {
    CAside aside(*this);
    return m_inner.AskYesNoCancel(strText);
}

CUserInteraction::EAnswer CBusyProgress::AskYesNo(const std::string& strText) {
    CAside aside(*this);
    return m_inner.AskYesNo(strText);
}

std::optional<std::string> CBusyProgress::AskForFile(const CFileRequest& request) {
    CAside aside(*this);
    return m_inner.AskForFile(request);
}

void CBusyProgress::Progress(long long nDone, long long nTotal) {
    bool bShown = false;
    if (!m_pDialog || !m_pDialog->isVisible()) {
        // Without a window on screen (the batch printing) nothing shows.
        if (m_started.elapsed() < m_nDelayMs || !m_pParent || !m_pParent->window()->isVisible())
            return;
        ShowWindow();
        bShown = true;
    }
    if (nTotal > 0) {
        const long long nPart = std::clamp(nDone, 0LL, nTotal) * (m_nTo - m_nFrom) / nTotal;
        m_pBar->setValue(m_nFrom + static_cast<int>(nPart));
    }
    // Painting, and whatever else is waiting; keys and clicks for the main
    // window are held off by the modal window.
    if (bShown || m_lastEvents.elapsed() >= kEventsEveryMs) {
        QCoreApplication::processEvents();
        m_lastEvents.start();
    }
}

void CBusyProgress::ShowWindow() {
    if (!m_pDialog) {
        auto* pDialog = new CBusyDialog(m_pParent);
        pDialog->setWindowTitle(QString::fromStdString(CResourceTable::Text(kIdApplicationTitle)));
        pDialog->setWindowModality(Qt::ApplicationModal);
        auto* pLayout = new QVBoxLayout(pDialog);
        m_pLabel = new QLabel(m_strText, pDialog);
        m_pBar = new QProgressBar(pDialog);
        m_pBar->setRange(0, 1000);
        m_pBar->setValue(m_nFrom);
        m_pBar->setTextVisible(true);
        pLayout->addWidget(m_pLabel);
        pLayout->addWidget(m_pBar);
        pDialog->setMinimumWidth(360);
        m_pDialog = pDialog;
    }
    m_pDialog->show();
}

} // namespace tessaro
