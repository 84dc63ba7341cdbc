#include "app/ctessaroapp.h"

#include "app/cfileassociation.h"
#include "res/cresourceids.h"
#include "res/cresourcetable.h"

#include <QApplication>
#include <QDir>

namespace tessaro {

namespace {
constexpr int kExitRefused = 1;
constexpr int kExitReadFailed = 2;
} // namespace

CTessaroApp::CTessaroApp(CUserInteraction* pUi) : m_pUi(pUi) {
    if (!m_pUi) {
        m_pQtUi = std::make_unique<CQtInteraction>();
        m_pUi = m_pQtUi.get();
    }
}

CTessaroApp::~CTessaroApp() = default;

bool CTessaroApp::IsInTempFolder(const QString& strCommandLine, const QString& strTempFolder) {
    QString strLine = strCommandLine;
    while (strLine.startsWith('"'))
        strLine.remove(0, 1);
    while (strLine.endsWith('"'))
        strLine.chop(1);
    QString strTemp = QDir::cleanPath(strTempFolder);
    if (!strTemp.endsWith('/'))
        strTemp += '/';
    return strLine.size() >= strTemp.size() && strLine.startsWith(strTemp, Qt::CaseInsensitive);
}

int CTessaroApp::InitInstance(const QStringList& listArgs, bool bShowWindow,
                              bool bStayOnReadFailure) {
    const QString strTitle = QString::fromStdString(CResourceTable::Text(kIdApplicationTitle));
    if (IsInTempFolder(listArgs.join(' '), QDir::tempPath())) {
        m_pUi->Message(CResourceTable::Text(kIdTempFolderRefused), true);
        return kExitRefused;
    }
    QApplication::setOrganizationName("Varnhold Informatik AG");
    QApplication::setApplicationName(strTitle);
    m_pSettings = std::make_unique<QSettings>("Varnhold Informatik AG", strTitle);
    // The desktop learns at every start which program opens tenders; a
    // failure changes nothing for the user.
    CFileAssociation::Register(QCoreApplication::applicationFilePath());

    m_pMainFrame = std::make_unique<CMainFrame>(*m_pUi, *m_pSettings);
    if (m_pQtUi)
        m_pQtUi->SetParent(m_pMainFrame.get());
    if (bShowWindow)
        m_pMainFrame->show();
    if (!listArgs.isEmpty() && !m_pMainFrame->View().ReadFile(listArgs.join(' ')) &&
        !bStayOnReadFailure)
        return kExitReadFailed;
    return 0;
}

} // namespace tessaro
