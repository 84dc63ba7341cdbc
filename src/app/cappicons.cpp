/*
 * Registers the compiled-in resources once per process and builds icons from them; Own() registers
 * before it looks anything up, so icon callers need no call of their own.
 */
#include "app/cappicons.h"

#include <QFile>

// Q_INIT_RESOURCE has to be used outside any namespace.
static void InitTessaroResources() {
    Q_INIT_RESOURCE(tessaro);
#ifdef TESSARO_PNG_ICONS
    Q_INIT_RESOURCE(tessaro_png);
#endif
#ifdef _WIN32
    Q_INIT_RESOURCE(tessaro_qm);
#endif
}

namespace tessaro {

void CAppIcons::InitResources() {
    // The comma gives the void call a value, so the static's one-time initialisation runs it.
    static const bool s_bRegistered = (InitTessaroResources(), true);
    (void)s_bRegistered;
}

QIcon CAppIcons::Application() {
    return Own("tessaro");
}

QIcon CAppIcons::Own(const char* pszName) {
    InitResources();
    const QString strName = QString::fromLatin1(pszName);
#ifdef TESSARO_PNG_ICONS
    QIcon icon;
    for (const int nSize : kPngSizes) {
        const QString strPath = QString(":/icons/png/%1-%2.png").arg(strName).arg(nSize);
        // "edit-cut" at 16 looks for ":/icons/png/edit-cut-16.png"; absent sizes are skipped, and
        // with none found the icon stays null.
        if (QFile::exists(strPath))
            icon.addFile(strPath, QSize(nSize, nSize));
    }
    return icon;
#else
    return QIcon(":/icons/" + strName + ".svg");
#endif
}

} // namespace tessaro
