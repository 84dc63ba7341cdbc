#pragma once
// The folder where a program keeps the user's own data between runs
// (cplatformdatafolder_posix.cpp, cplatformdatafolder_win.cpp).

#include <string>

namespace tessaro {

// $XDG_DATA_HOME, else $HOME/.local/share on Linux; %APPDATA% on Windows.
// Empty when none of them is set. The folder need not exist yet.
std::string UserDataFolder();

} // namespace tessaro
