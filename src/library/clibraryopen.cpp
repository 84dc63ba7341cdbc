// Opening a library in a build with both client libraries (SQLite and
// libpq).

#include "library/clibrarylocation.h"

#include "library/cpostgresdatabase.h"
#include "library/csqlitedatabase.h"
#include "platform/cplatformpath.h"
#include "res/cresourceids.h"
#include "res/cresourcetable.h"

#include <filesystem>

namespace tessaro {

std::unique_ptr<CLibraryDatabase> OpenLibraryDatabase(const CLibraryLocation& location) {
    if (location.eKind == CLibraryLocation::EKind::Postgres)
        return std::make_unique<CPostgresDatabase>(location.postgres);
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

bool HasDatabaseClient() {
    return true;
}

} // namespace tessaro
