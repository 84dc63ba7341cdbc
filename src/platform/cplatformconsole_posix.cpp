/*
 * Passes argv through unchanged; the standard streams need no preparation on this system.
 */
#include "platform/cplatformconsole.h"

namespace tessaro {

std::vector<std::string> CommandLineArguments(int argc, char** argv) {
    return std::vector<std::string>(argv, argv + argc);
}

void PrepareConsole() {}

bool UseBinaryInput() {
    return true;
}

void UseBinaryOutput() {}

} // namespace tessaro
