#pragma once
// Which price library the window uses, as the settings keep it (group
// "Price Library"): the kind ("sqlite" or "postgresql"), the SQLite file
// (empty: the desk's own) or the server's host, port, database and user.
// There is no password among them: libpq takes it from the user's own
// password file.

#include "library/clibrarylocation.h"

class QSettings;

namespace tessaro {

CLibraryLocation ReadLibrarySettings(QSettings& settings);
void WriteLibrarySettings(QSettings& settings, const CLibraryLocation& location);

} // namespace tessaro
