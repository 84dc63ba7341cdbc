#pragma once
// Paths in memory are UTF-8 strings. At the file system they become a
// std::filesystem::path: on Linux the same bytes, on Windows UTF-16, since
// a narrow string given to the system there would be read in the ANSI code
// page and "Grütacker.01S" would name another file. Every std::string path
// that meets std::filesystem or a file stream goes through these two.

#include <filesystem>
#include <string>

namespace tessaro {

// The path a UTF-8 string names.
std::filesystem::path PathOf(const std::string& strUtf8);
// A path as a UTF-8 string.
std::string Utf8Of(const std::filesystem::path& path);
// A path as messages show it to the user: with the system's separators
// ("C:\Tender\X.01S" on Windows, where our paths may hold "/" as well);
// unchanged on Linux.
std::string NativePath(const std::string& strPath);

} // namespace tessaro
