#include "platform/cplatformconsole.h"

#include "platform/cplatformwin.h"

#include <shellapi.h>

namespace tessaro {

std::vector<std::string> CommandLineArguments(int argc, char** argv) {
    int nCount = 0;
    LPWSTR* pArgs = ::CommandLineToArgvW(::GetCommandLineW(), &nCount);
    if (!pArgs)
        return std::vector<std::string>(argv, argv + argc);
    std::vector<std::string> listArgs;
    for (int i = 0; i < nCount; ++i)
        listArgs.push_back(Utf8Of(std::filesystem::path(pArgs[i])));
    ::LocalFree(pArgs);
    return listArgs;
}

void PrepareConsole() {
    ::SetConsoleOutputCP(CP_UTF8);
}

} // namespace tessaro
