// Opening a library: an SQLite file in every build, a PostgreSQL server
// where the build has libpq (TESSARO_POSTGRES; not the Windows build).

#include "library/clibrarylocation.h"

#include "library/csqlitedatabase.h"
#include "platform/cplatformpath.h"
#include "res/cresourceids.h"
#include "res/cresourcetable.h"

#ifdef TESSARO_POSTGRES
#include "library/cpostgresdatabase.h"
#endif

#include <filesystem>

namespace tessaro {

std::unique_ptr<CLibraryDatabase> OpenLibraryDatabase(const CLibraryLocation& location) {
    if (location.eKind == CLibraryLocation::EKind::Postgres) {
#ifdef TESSARO_POSTGRES
        return std::make_unique<CPostgresDatabase>(location.postgres);
#else
        // Said in the user's language: it is no fault of the server or of
        // the settings, and nothing the user can mend here.
        throw CLibraryError(location.Describe() + ": " +
                            CResourceTable::Text(kIdLibraryNoPostgres));
#endif
    }
    std::string strPath = location.strPath;
    if (strPath.empty()) {
        strPath = DeskLibraryPath();
        if (strPath.empty())
            throw CLibraryError(CResourceTable::Text(kIdLibraryNoDataFolder));
        // The desk's own library is made where it belongs on first use; a
        // file the user names must lie in a folder that exists.
        std::error_code ec;
        std::filesystem::create_directories(PathOf(strPath).parent_path(), ec);
        if (ec)
            throw CLibraryError(Utf8Of(PathOf(strPath).parent_path()) + ": " + ec.message());
    }
    return std::make_unique<CSqliteDatabase>(strPath);
}

bool HasPostgresClient() {
#ifdef TESSARO_POSTGRES
    return true;
#else
    return false;
#endif
}

} // namespace tessaro
