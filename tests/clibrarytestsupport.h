#pragma once
// A fresh, empty price library for one test, on either back end: an SQLite
// file in a folder of its own, or a database of its own on the PostgreSQL
// server that scripts/with-test-postgres.sh starts for the test run (it
// names the server in TESSARO_TEST_POSTGRES). Without a server, or in a
// build that cannot open PostgreSQL libraries (the one for Windows), the
// PostgreSQL cases are skipped, and say why.

#include "ctestsupport.h"
#include "library/clibrarylocation.h"
#include "library/cpricelibrary.h"
#include "res/cresourceids.h"
#include "res/cresourcetable.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <string>
#include <unistd.h>

namespace tessaro::test {

enum class EBackEnd { Sqlite, Postgres };

inline const char* BackEndName(EBackEnd eBackEnd) {
    return eBackEnd == EBackEnd::Sqlite ? "Sqlite" : "Postgres";
}

// The server of the test run, as its superuser; nothing without one.
inline std::optional<CLibraryLocation> TestServer() {
    const char* pszServer = std::getenv("TESSARO_TEST_POSTGRES");
    if (!pszServer || !*pszServer)
        return std::nullopt;
    std::string strError;
    std::optional<CLibraryLocation> location = CLibraryLocation::Parse(pszServer, strError);
    EXPECT_TRUE(location) << strError;
    return location;
}

inline constexpr const char* kNoServer =
    "no PostgreSQL server for the tests: TESSARO_TEST_POSTGRES is not set (scripts/test.sh "
    "starts one through scripts/with-test-postgres.sh)";

// Why the PostgreSQL cases cannot run here; nothing when they can.
inline std::optional<std::string> PostgresSkipReason() {
    if (!HasPostgresClient())
        return CResourceTable::Text(kIdLibraryNoPostgres, ELanguage::German);
    const char* pszServer = std::getenv("TESSARO_TEST_POSTGRES");
    if (!pszServer || !*pszServer)
        return kNoServer;
    return std::nullopt;
}

class CTestLibrary {
public:
    // An empty database; the library's schema is made when it is opened.
    explicit CTestLibrary(EBackEnd eBackEnd) : m_eBackEnd(eBackEnd) {
        if (eBackEnd == EBackEnd::Sqlite) {
            m_location.strPath = m_dir.Path("bibliothek.sqlite");
            return;
        }
        if (PostgresSkipReason())
            return;
        std::optional<CLibraryLocation> server = TestServer();
        if (!server)
            return;
        // A name of digits of our own making: a database name cannot be a
        // bound parameter.
        static std::atomic<int> s_nCount{0};
        m_strDatabase =
            "tessaro_test_" + std::to_string(::getpid()) + "_" + std::to_string(++s_nCount);
        m_server = *server;
        Admin()->Run("CREATE DATABASE " + m_strDatabase, {});
        m_location = m_server;
        m_location.postgres.strDatabase = m_strDatabase;
    }
    ~CTestLibrary() {
        if (m_strDatabase.empty())
            return;
        try {
            Admin()->Run("DROP DATABASE IF EXISTS " + m_strDatabase + " WITH (FORCE)", {});
        } catch (const CLibraryError& error) {
            ADD_FAILURE() << error.what();
        }
    }
    CTestLibrary(const CTestLibrary&) = delete;
    CTestLibrary& operator=(const CTestLibrary&) = delete;

    // False (and the reason) when the back end is not there to test.
    bool Available(std::string& strReason) const {
        if (m_eBackEnd == EBackEnd::Postgres && m_strDatabase.empty()) {
            strReason = PostgresSkipReason().value_or(kNoServer);
            return false;
        }
        return true;
    }
    const CLibraryLocation& Location() const { return m_location; }
    // As --library names it.
    std::string LocationText() const { return m_location.Describe(); }
    std::unique_ptr<CPriceLibrary> Open() const {
        return std::make_unique<CPriceLibrary>(OpenLibraryDatabase(m_location));
    }
    // The superuser's connection to the server's own database.
    std::unique_ptr<CLibraryDatabase> Admin() const { return OpenLibraryDatabase(m_server); }
    const std::string& DatabaseName() const { return m_strDatabase; }
    const CTempDir& Dir() const { return m_dir; }

private:
    EBackEnd m_eBackEnd;
    CTempDir m_dir;
    CLibraryLocation m_location;
    CLibraryLocation m_server;
    std::string m_strDatabase;
};

// Skips the test when its back end is not there.
#define TESSARO_REQUIRE_BACK_END(library)                                                          \
    do {                                                                                           \
        std::string strSkipReason;                                                                 \
        if (!(library).Available(strSkipReason))                                                   \
            GTEST_SKIP() << strSkipReason;                                                         \
    } while (false)

} // namespace tessaro::test
