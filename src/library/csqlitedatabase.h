#pragma once
// The price library in an SQLite file on one desk. The file is kept in WAL
// mode, so that readers (a tooltip, a suggestion) never wait for a writer,
// and a writer that finds the file locked by another waits a few seconds
// before it gives up.

#include "library/clibrarydatabase.h"

#include <map>
#include <string>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace tessaro {

class CSqliteDatabase : public CLibraryDatabase {
public:
    // Opens (or creates) the file; throws CLibraryError when it cannot be
    // opened or is not an SQLite database.
    explicit CSqliteDatabase(const std::string& strPath);
    ~CSqliteDatabase() override;
    CSqliteDatabase(const CSqliteDatabase&) = delete;
    CSqliteDatabase& operator=(const CSqliteDatabase&) = delete;

    void Run(const std::string& strSql, const std::vector<CSqlValue>& listParams,
             const CSqlRowHandler& fnRow = {}) override;
    void BeginWriting() override;
    void Commit() override;
    void Rollback() noexcept override;
    void LockSchema() override {}
    std::string IdColumnType() const override { return "INTEGER PRIMARY KEY"; }
    std::string TextListQuery(int nParameter) const override;
    std::string Describe() const override { return "sqlite:" + m_strPath; }

private:
    // A prepared statement and, for each parameter number n of "$n", the
    // index SQLite gave it (0: the statement has no such parameter).
    struct CStatement {
        sqlite3_stmt* pStatement = nullptr;
        std::vector<int> listIndexOf;
    };
    // The prepared statement of the SQL, made once and kept: a record
    // runs the same insert many times.
    const CStatement& Prepare(const std::string& strSql);
    [[noreturn]] void Fail(int nCode) const;

    std::string m_strPath;
    sqlite3* m_pDb = nullptr;
    std::map<std::string, CStatement> m_mapStatements;
};

} // namespace tessaro
