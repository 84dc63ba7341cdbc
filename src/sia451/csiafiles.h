#pragma once
// Names of the files of a tender set and how they are found on disk.
//
// Planners' files arrive as X.01S as often as x.01s: the format comes from a
// system whose file names ignore case. The files of a set are therefore found
// whatever the letter case of their extension, and kept under the name they
// have on disk.

#include "sia451/csiastore.h"

#include <cstddef>
#include <optional>
#include <string>

namespace tessaro {

class CUserInteraction;

// The size and modification time of the file a path names (a link is
// followed); nothing when it cannot be looked at.
std::optional<CSiaFileStamp> StampOfFile(const std::string& strPath);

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

// File n of a set whose base name is strBase, found on disk. While it is
// missing, the user is told so (message 1032, with a beep when bBeep) and
// asked for it in an Open dialog (filter 1048 for n, starting in the base
// name's folder); the path chosen is tested in its place. Nothing when the
// user cancels.
std::optional<std::string> FindOrAskForSetFile(const std::string& strBase, int nFile, bool bBeep,
                                               CUserInteraction& ui);

// Removes the copies that writes of strTarget cut off before (a crash, a
// kill) left next to it: regular files of this user named as the target
// followed by strSuffix and nRandom characters, older than ten minutes (a
// write still running is never that far behind). Such copies are never
// taken for a file of a tender, which has other names.
void RemoveLeftoverCopies(const std::string& strTarget, const std::string& strSuffix,
                          size_t nRandom);

// The file name with extension of a path ("/" or "\" separate folders).
std::string FileNameOf(const std::string& strPath);
// The folder of a path, without its trailing separator; "" when it has none.
std::string FolderOf(const std::string& strPath);

} // namespace tessaro
