#pragma once
// Putting files in place and taking them away: the calls that differ
// between Linux and Windows, one function each (cplatformreplace_posix.cpp
// and cplatformreplace_win.cpp). Paths are UTF-8; a function that fails
// returns false or -1 with errno set.

#include <string>

namespace tessaro {

// Replaces strTarget by strSource in one step: a reader sees the old file
// or the new one, never a mix (rename; on Windows MoveFileExW with
// MOVEFILE_REPLACE_EXISTING and MOVEFILE_WRITE_THROUGH).
bool ReplaceFileAtomically(const std::string& strSource, const std::string& strTarget);
// Lets ReplaceFileAtomically replace strPath although it is read-only: on
// Windows its read-only mark is taken off, since a move cannot replace a
// file that has it; on Linux nothing is needed, a rename replaces a file
// whatever its mode. True also when there is no such file.
bool AllowReplacing(const std::string& strPath);
// Moves strSource to strTarget only when there is no strTarget yet
// (EEXIST otherwise).
bool MoveWithoutReplacing(const std::string& strSource, const std::string& strTarget);
// Removes a file (unlink).
bool RemoveFile(const std::string& strPath);
// Makes the names in a folder last (fsync of the folder on Linux; on
// Windows the moves above wrote through already).
void SyncFolder(const std::string& strFolder);
// Creates a new file from strTemplate, whose last six characters are
// "XXXXXX" and are replaced by the name chosen (mkstemp); the descriptor is
// open for reading and writing.
int CreateUniqueFile(std::string& strTemplate);

} // namespace tessaro
