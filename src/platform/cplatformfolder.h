#pragma once
// The user's private folder for temporary files (cplatformfolder_posix.cpp,
// cplatformfolder_win.cpp).

#include <string>

namespace tessaro {

// The name of the private folder under the system's temporary folder:
// "tessaro-<uid>" on Linux, "tessaro-<user name>" on Windows (whose
// temporary folder is the user's own already).
std::string PrivateFolderName();

// Creates the folder strPath for this user alone, or checks the one there:
// it must be a real folder (not a link, not a reparse point) owned by this
// user, and is then made private again (mode 0700; on Windows an access
// list that names this user only). False when it cannot be used.
bool MakePrivateFolder(const std::string& strPath);

// Creates the folder strPath with the POSIX mode nMode before the umask
// (mkdir; on Windows it takes the permissions of the folder it lies in).
// True also when there is an entry of that name already: the caller checks
// what it is.
bool CreateFolder(const std::string& strPath, int nMode);

// Whether strPath is a real folder (not a link or reparse point) owned by
// this user.
bool IsOwnFolder(const std::string& strPath);

} // namespace tessaro
