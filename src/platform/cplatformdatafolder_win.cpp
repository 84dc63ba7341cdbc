#include "platform/cplatformdatafolder.h"

#include "platform/cplatformpath.h"

#include <cstdlib>

namespace tessaro {

std::string UserDataFolder() {
    // Read as UTF-16: a user name with an umlaut would not survive the
    // ANSI code page.
    const wchar_t* pszAppData = ::_wgetenv(L"APPDATA");
    if (!pszAppData || pszAppData[0] == L'\0')
        return {};
    return Utf8Of(std::filesystem::path(pszAppData));
}

} // namespace tessaro
