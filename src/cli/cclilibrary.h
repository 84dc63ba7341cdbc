#pragma once
// "tessaro-cli library": the price library from the command line.
//
//   library [--library sqlite:PATH|postgresql://[USER@]HOST[:PORT]/DB] add FILE...
//   library [...] suggest [--only-unpriced] [--median N] [--uplift PCT] [--round 5|1]
//                         [--dry-run] [--json] FILE
//   library [...] show KEY [--unit U] [--json]
//   library [...] stats [--json]
//
// Without --library the desk's own library (an SQLite file in the user's
// data folder) is used. "suggest" saves the tender as "import-prices" does.

#include <string>
#include <vector>

namespace tessaro {

// Whether the command line's command (its first word that is no option) is
// "library".
bool IsLibraryCommand(const std::vector<std::string>& listArgs);

// Runs it; the exit status (see main.cpp; 4 when the library cannot be
// reached or is damaged).
int RunLibraryCommand(const std::vector<std::string>& listArgs);

// The lines of the usage text.
std::vector<std::string> LibraryUsage();

} // namespace tessaro
