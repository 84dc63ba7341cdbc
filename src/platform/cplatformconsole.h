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

// Reads all of standard input into strBytes, byte for byte: on Windows in
// binary mode, so that CR LF and a Ctrl-Z come through as they are. At most
// nMaxBytes + 1 bytes are read, so that a caller can tell input too large
// to take from input that fits. False when standard input cannot be read.
// (cplatformconsole.cpp, the same on both systems.)
bool ReadStandardInput(std::string& strBytes, unsigned long long nMaxBytes);

// Puts standard input into binary mode (nothing to do on Linux); false
// when that fails.
bool UseBinaryInput();

// Puts standard output into binary mode for data written to it (a CSV file
// whose CR LF must not become CR CR LF on Windows; nothing to do on Linux).
void UseBinaryOutput();

} // namespace tessaro
