#pragma once
// Names of the files of a tender set and how they are found on disk.
//
// Planners' files arrive as X.01S as often as x.01s: the format comes from a
// system whose file names ignore case. The files of a set are therefore found
// whatever the letter case of their extension, and kept under the name they
// have on disk.

#include <optional>
#include <string>

namespace tessaro {

// The path up to, not including, its last "."; nothing when it has none.
// Only the last "." counts, also when it stands in a folder name.
std::optional<std::string> SiaBaseName(const std::string& strPath);

// The name of file n of a set: base + ".0" + n + "S" (".01S", ".09S",
// ".010S").
std::string SiaSetFileName(const std::string& strBaseName, int nFile);

// The path of an existing file system entry with this name: the name itself
// when it exists, otherwise an entry in the same folder whose name differs
// from it only in the letter case of the extension (the part after the last
// "."). Nothing when there is none.
std::optional<std::string> FindFileAnyCase(const std::string& strPath);

// The file name with extension of a path ("/" or "\" separate folders).
std::string FileNameOf(const std::string& strPath);
// The folder of a path, without its trailing separator; "" when it has none.
std::string FolderOf(const std::string& strPath);

} // namespace tessaro
