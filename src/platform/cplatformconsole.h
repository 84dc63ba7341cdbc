#pragma once
// The command line and the console of a program of the core
// (cplatformconsole_posix.cpp, cplatformconsole_win.cpp).

#include <string>
#include <vector>

namespace tessaro {

// The arguments of main() as UTF-8, argv[0] first. On Linux argv itself; on
// Windows they are taken from the wide command line, since argv holds them
// in the ANSI code page, where "Grütacker.01S" may not even be spelt.
std::vector<std::string> CommandLineArguments(int argc, char** argv);

// Lets the console show the UTF-8 the program writes (on Windows it would
// take it for the console's code page otherwise; nothing to do on Linux).
void PrepareConsole();

} // namespace tessaro
