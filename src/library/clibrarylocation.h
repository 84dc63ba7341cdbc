#pragma once
// Which price library to use: an SQLite file (the desk's own, in the
// user's data folder, unless another is named) or a database on a
// PostgreSQL server. The command line names one as "sqlite:PATH" or
// "postgresql://[USER@]HOST[:PORT]/DATABASE"; the window keeps the parts in
// its settings. A password is never part of it.

#include "library/clibrarydatabase.h"

#include <memory>
#include <optional>
#include <string>

namespace tessaro {

// A database on a PostgreSQL server, by its parts.
struct CPostgresTarget {
    std::string strHost; // empty: libpq's default (the local socket)
    std::string strPort; // empty: 5432
    std::string strDatabase;
    std::string strUser; // empty: the login name
    bool operator==(const CPostgresTarget&) const = default;
};
// "postgresql://user@host:port/database", for messages.
std::string DescribeTarget(const CPostgresTarget& target);

struct CLibraryLocation {
    enum class EKind { Sqlite, Postgres };
    EKind eKind = EKind::Sqlite;
    std::string strPath; // SQLite: the file; empty for the desk's own
    CPostgresTarget postgres;

    bool operator==(const CLibraryLocation&) const = default;

    // "sqlite:PATH" or "postgresql://…" ("postgres://" too). Nothing, with
    // strError set, for anything else; a URI with a password or with
    // settings after "?" is refused, since Tessaro takes no password and no
    // other connection setting from it.
    static std::optional<CLibraryLocation> Parse(const std::string& strText, std::string& strError);
    // The text Parse reads back, for messages.
    std::string Describe() const;
};

// The desk's own library: "Tessaro/preisbibliothek.sqlite" in the user's
// data folder, with the system's separators; empty when there is no data
// folder.
std::string DeskLibraryPath();

// Opens the database the location names (the desk's own file's folder is made
// when it is missing); throws CLibraryError when it cannot be opened.
std::unique_ptr<CLibraryDatabase> OpenLibraryDatabase(const CLibraryLocation& location);
// Whether this build can open a library on a PostgreSQL server (the
// Windows build has no libpq: OpenLibraryDatabase says so instead).
bool HasPostgresClient();

} // namespace tessaro
