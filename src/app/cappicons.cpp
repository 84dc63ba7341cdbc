#include "app/cappicons.h"

// Q_INIT_RESOURCE has to be used outside any namespace.
static void InitTessaroResources() {
    Q_INIT_RESOURCE(tessaro);
}

namespace tessaro {

void CAppIcons::InitResources() {
    static const bool s_bRegistered = (InitTessaroResources(), true);
    (void)s_bRegistered;
}

QIcon CAppIcons::Application() {
    InitResources();
    return QIcon(QString::fromLatin1(kApplication));
}

} // namespace tessaro
