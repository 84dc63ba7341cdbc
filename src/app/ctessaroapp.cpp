#include "app/ctessaroapp.h"

#include "app/cappicons.h"
#include "app/cfileassociation.h"
#include "res/cresourceids.h"
#include "res/cresourcetable.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QTranslator>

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

void CTessaroApp::InstallQtTranslations() {
    // Qt's own dialogs (the file, font and print dialogs, the buttons of a
    // question) speak the language the program speaks; German is the
    // catalogue for de_CH too. Installed once per process.
    static QTranslator* s_pTranslator = nullptr;
    const char* pszLanguage = "de";
    switch (CResourceTable::Language()) {
    case ELanguage::French:
        pszLanguage = "fr";
        break;
    case ELanguage::Italian:
        pszLanguage = "it";
        break;
    default:
        break;
    }
    if (s_pTranslator) {
        QCoreApplication::removeTranslator(s_pTranslator);
        delete s_pTranslator;
    }
    s_pTranslator = new QTranslator(QCoreApplication::instance());
    // Where Qt keeps them, else those compiled into the program (Windows,
    // where Qt comes without them).
    CAppIcons::InitResources();
    const QString strName = QString("qtbase_") + pszLanguage;
    if (s_pTranslator->load(strName, QLibraryInfo::path(QLibraryInfo::TranslationsPath)) ||
        s_pTranslator->load(strName, QStringLiteral(":/qt-translations")))
        QCoreApplication::installTranslator(s_pTranslator);
}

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
    InstallQtTranslations();
    // Compared as canonical absolute paths: a file named relative to a
    // folder in the temporary folder, or through a link, lies there too.
    const QString strLine = listArgs.join(' ');
    const QFileInfo file(strLine);
    const QString strFile = file.exists() ? file.canonicalFilePath() : file.absoluteFilePath();
    const QString strTemp = QDir(QDir::tempPath()).canonicalPath();
    if (IsInTempFolder(strLine, QDir::tempPath()) ||
        (!listArgs.isEmpty() && !strTemp.isEmpty() && IsInTempFolder(strFile, strTemp))) {
        m_pUi->Message(CResourceTable::Text(kIdTempFolderRefused), true);
        return kExitRefused;
    }
    QApplication::setOrganizationName("Varnhold Informatik AG");
    QApplication::setApplicationName(strTitle);
    // Dialogs without a window icon of their own show the program's; the
    // desktop file name lets Wayland desktops find the icon of the entry.
    QApplication::setWindowIcon(CAppIcons::Application());
    QGuiApplication::setDesktopFileName(QStringLiteral("tessaro"));
    m_pSettings = std::make_unique<QSettings>("Varnhold Informatik AG", strTitle);
#ifdef _WIN32
    // Windows learns at every start which program opens tenders; a failure
    // changes nothing for the user. On Linux the window form of main()
    // registers the program, and only where it does not shadow an
    // installation.
    CFileAssociation::Register(QCoreApplication::applicationFilePath());
#endif

    m_pMainFrame = std::make_unique<CMainFrame>(*m_pUi, *m_pSettings);
    if (m_pQtUi) {
        m_pQtUi->SetParent(m_pMainFrame.get());
        m_pQtUi->SetSettings(m_pSettings.get());
    }
    if (bShowWindow)
        m_pMainFrame->show();
    if (!listArgs.isEmpty() && !m_pMainFrame->View().ReadFile(listArgs.join(' ')) &&
        !bStayOnReadFailure)
        return kExitReadFailed;
    return 0;
}

} // namespace tessaro
