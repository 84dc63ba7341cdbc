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

bool ReadStandardInput(std::string& strBytes, unsigned long long nMaxBytes) {
    strBytes.clear();
    // In text mode the C runtime would drop the CR of every CR LF and end
    // the input at a Ctrl-Z: the bytes must come through as they are.
    if (::_setmode(::_fileno(stdin), _O_BINARY) == -1)
        return false;
    char szBuffer[1 << 16];
    while (strBytes.size() <= nMaxBytes) {
        const size_t nRead = std::fread(szBuffer, 1, sizeof(szBuffer), stdin);
        strBytes.append(szBuffer, nRead);
        if (nRead < sizeof(szBuffer))
            break;
    }
    if (strBytes.size() > nMaxBytes)
        strBytes.resize(static_cast<size_t>(nMaxBytes) + 1);
    return !std::ferror(stdin);
}

void UseBinaryOutput() {
    std::fflush(stdout);
    ::_setmode(::_fileno(stdout), _O_BINARY);
}

} // namespace tessaro
