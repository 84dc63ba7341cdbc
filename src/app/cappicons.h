#pragma once
// The files compiled into the program (data/tessaro.qrc): the desktop
// association files and the icons of the window, the About box and the
// toolbar. The library is static, so nothing registers them on its own:
// whoever reads a ":/..." path of them calls InitResources first.

#include <QIcon>

namespace tessaro {

class CAppIcons {
public:
    // The program's own icon (data/tessaro.svg), for the window, the About
    // box and the desktop entry.
    static constexpr const char* kApplication = ":/icons/tessaro.svg";

    // Registers the compiled-in files; a second call does nothing.
    static void InitResources();
    // The program's icon. Null only when the Qt SVG plug-ins are missing.
    static QIcon Application();
};

} // namespace tessaro
