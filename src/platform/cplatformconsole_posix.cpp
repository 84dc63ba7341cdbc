#include "platform/cplatformconsole.h"

#include <cstdio>

namespace tessaro {

std::vector<std::string> CommandLineArguments(int argc, char** argv) {
    return std::vector<std::string>(argv, argv + argc);
}

void PrepareConsole() {}

bool ReadStandardInput(std::string& strBytes, unsigned long long nMaxBytes) {
    strBytes.clear();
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

void UseBinaryOutput() {}

} // namespace tessaro
