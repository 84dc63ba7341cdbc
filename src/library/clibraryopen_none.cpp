// Opening a library in a build without the database client libraries
// (the Windows build, for now): every library is unreachable, with a reason
// that says so, and the rest of the program works as before.

#include "library/clibrarylocation.h"
#include "res/cresourceids.h"
#include "res/cresourcetable.h"

namespace tessaro {

std::unique_ptr<CLibraryDatabase> OpenLibraryDatabase(const CLibraryLocation& location) {
    throw CLibraryError(
        FormatResource(CResourceTable::Text(kIdLibraryNoClient), {location.Describe()}));
}

bool HasDatabaseClient() {
    return false;
}

} // namespace tessaro
