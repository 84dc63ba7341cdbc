#pragma once
// The files compiled into the program (data/tessaro.qrc): the desktop
// association files and the icons of the window, the About box and the
// toolbar; on Windows also Qt's catalogues of its own texts
// (":/qt-translations/qtbase_de.qm", ...). The library is static, so nothing registers them on its
// own: whoever reads a ":/..." path of them calls InitResources first.
//
// The icons are SVG files. A Qt without its SVG plug-ins (the Windows build)
// gets PNG renderings of them at a few sizes instead, made at build time
// (TESSARO_PNG_ICONS); Own() hides which of the two a build has.

#include <QIcon>

namespace tessaro {

class CAppIcons {
public:
    // The program's own icon (data/tessaro.svg), for the window, the About
    // box and the desktop entry.
    static constexpr const char* kApplication = ":/icons/tessaro.svg";
    // The sizes, in pixels, of the PNG renderings of a build without SVG.
    static constexpr int kPngSizes[] = {16, 24, 32, 48, 64, 256};

    // Registers the compiled-in files; a second call does nothing.
    static void InitResources();
    // The program's icon. Null only when the Qt SVG plug-ins are missing
    // from a build that has no PNG renderings.
    static QIcon Application();
    // One of our own icons by its name ("tessaro", "edit-cut", ...): the
    // SVG file, or its PNG renderings.
    static QIcon Own(const char* pszName);
};

} // namespace tessaro
