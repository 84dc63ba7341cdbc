#include "platform/cplatformconsole.h"

#include "platform/cplatformwin.h"

#include <fcntl.h>
#include <io.h>
#include <shellapi.h>

#include <cstdio>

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

bool UseBinaryInput() {
    // In text mode the C runtime would drop the CR of every CR LF and end
    // the input at a Ctrl-Z: the bytes must come through as they are.
    return ::_setmode(::_fileno(stdin), _O_BINARY) != -1;
}

void UseBinaryOutput() {
    std::fflush(stdout);
    ::_setmode(::_fileno(stdout), _O_BINARY);
}

} // namespace tessaro
