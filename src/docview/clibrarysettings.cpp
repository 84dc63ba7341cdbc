#include "docview/clibrarysettings.h"

#include <QSettings>

namespace tessaro {

namespace {

const char* const kGroup = "Price Library";

std::string Value(QSettings& settings, const char* pszKey) {
    return settings.value(pszKey).toString().trimmed().toStdString();
}

} // namespace

CLibrarySpec ReadLibrarySettings(QSettings& settings) {
    CLibrarySpec spec;
    settings.beginGroup(kGroup);
    if (settings.value("Kind").toString() == "postgresql")
        spec.eKind = CLibrarySpec::EKind::Postgres;
    spec.strPath = Value(settings, "File");
    spec.postgres.strHost = Value(settings, "Host");
    spec.postgres.strPort = Value(settings, "Port");
    spec.postgres.strDatabase = Value(settings, "Database");
    spec.postgres.strUser = Value(settings, "User");
    settings.endGroup();
    return spec;
}

void WriteLibrarySettings(QSettings& settings, const CLibrarySpec& spec) {
    settings.beginGroup(kGroup);
    settings.setValue("Kind",
                      spec.eKind == CLibrarySpec::EKind::Postgres ? "postgresql" : "sqlite");
    settings.setValue("File", QString::fromStdString(spec.strPath));
    settings.setValue("Host", QString::fromStdString(spec.postgres.strHost));
    settings.setValue("Port", QString::fromStdString(spec.postgres.strPort));
    settings.setValue("Database", QString::fromStdString(spec.postgres.strDatabase));
    settings.setValue("User", QString::fromStdString(spec.postgres.strUser));
    settings.endGroup();
    settings.sync();
}

} // namespace tessaro
