#include "platform/cplatformdatafolder.h"

#include <cstdlib>

namespace tessaro {

std::string UserDataFolder() {
    // An empty or relative XDG_DATA_HOME is to be ignored, as the XDG base
    // directory rules say.
    const char* pszData = std::getenv("XDG_DATA_HOME");
    if (pszData && pszData[0] == '/')
        return pszData;
    const char* pszHome = std::getenv("HOME");
    if (pszHome && pszHome[0] != '\0')
        return std::string(pszHome) + "/.local/share";
    return {};
}

} // namespace tessaro
