/*
 * Collects standard input in 64 KiB blocks until a short block ends it or the limit is passed.
 */
#include "platform/cplatformconsole.h"

#include <cstdio>

namespace tessaro {

bool ReadStandardInput(std::string& strBytes, unsigned long long nMaxBytes) {
    strBytes.clear();
    if (!UseBinaryInput())
        return false;
    char szBuffer[1 << 16];
    while (strBytes.size() <= nMaxBytes) {
        const size_t nRead = std::fread(szBuffer, 1, sizeof(szBuffer), stdin);
        strBytes.append(szBuffer, nRead);
        if (nRead < sizeof(szBuffer))
            break;
    }
    // With a limit of 10, a block of 65536 bytes is cut to 11, still recognisably too much.
    if (strBytes.size() > nMaxBytes)
        strBytes.resize(static_cast<size_t>(nMaxBytes) + 1);
    return !std::ferror(stdin);
}

} // namespace tessaro
