#include "platform/cplatformpath.h"

#include <algorithm>

namespace tessaro {

// The char8_t forms are UTF-8 on every platform; the plain char forms would
// follow the ANSI code page on Windows.
std::filesystem::path PathOf(const std::string& strUtf8) {
    return std::filesystem::path(std::u8string(strUtf8.begin(), strUtf8.end()));
}

std::string Utf8Of(const std::filesystem::path& path) {
    const std::u8string strUtf8 = path.u8string();
    return std::string(strUtf8.begin(), strUtf8.end());
}

std::string NativePath(const std::string& strPath) {
    std::string strNative = strPath;
    constexpr auto chSeparator = static_cast<char>(std::filesystem::path::preferred_separator);
    if constexpr (chSeparator != '/')
        std::replace(strNative.begin(), strNative.end(), '/', chSeparator);
    return strNative;
}

} // namespace tessaro
