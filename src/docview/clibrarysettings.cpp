/*
 * Maps a CLibraryLocation to the keys of one settings group and back. Reader and writer must use
 * the same group, key names and kind words, or a saved choice is not found again.
 */
#include "docview/clibrarysettings.h"

#include <QSettings>

namespace tessaro {

namespace {

const char* const kGroup = "Price Library";

// A missing key gives an empty string, the same as an empty entry.
std::string Value(QSettings& settings, const char* pszKey) {
    return settings.value(pszKey).toString().trimmed().toStdString();
}

} // namespace

CLibraryLocation ReadLibrarySettings(QSettings& settings) {
    CLibraryLocation location;
    settings.beginGroup(kGroup);
    // Any other word, or none, leaves eKind as CLibraryLocation sets it.
    if (settings.value("Kind").toString() == "postgresql")
        location.eKind = CLibraryLocation::EKind::Postgres;
    location.strPath = Value(settings, "File");
    location.postgres.strHost = Value(settings, "Host");
    location.postgres.strPort = Value(settings, "Port");
    location.postgres.strDatabase = Value(settings, "Database");
    location.postgres.strUser = Value(settings, "User");
    settings.endGroup();
    return location;
}

// Writes the fields of both kinds whichever is chosen, so changing the kind does not lose the
// other's entries.
void WriteLibrarySettings(QSettings& settings, const CLibraryLocation& location) {
    settings.beginGroup(kGroup);
    settings.setValue("Kind", location.eKind == CLibraryLocation::EKind::Postgres ? "postgresql"
                                                                                  : "sqlite");
    settings.setValue("File", QString::fromStdString(location.strPath));
    settings.setValue("Host", QString::fromStdString(location.postgres.strHost));
    settings.setValue("Port", QString::fromStdString(location.postgres.strPort));
    settings.setValue("Database", QString::fromStdString(location.postgres.strDatabase));
    settings.setValue("User", QString::fromStdString(location.postgres.strUser));
    // Ends the group first, so that the caller's later keys are not placed under it.
    settings.endGroup();
    settings.sync();
}

} // namespace tessaro
