#include "platform/cplatformpath.h"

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

} // namespace tessaro
