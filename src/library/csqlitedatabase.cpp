#include "library/csqlitedatabase.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstdlib>

namespace tessaro {

namespace {

// How long a writer waits for another program's write to end.
constexpr int kBusyTimeoutMs = 10000;
// How long to wait before trying again what the busy handler does not wait for.
constexpr int kRetryMs = 20;

class CSqliteRow : public CSqlRow {
public:
    explicit CSqliteRow(sqlite3_stmt* pStatement) : m_pStatement(pStatement) {}
    bool IsNull(int nColumn) const override {
        return sqlite3_column_type(m_pStatement, nColumn) == SQLITE_NULL;
    }
    std::string_view Text(int nColumn) const override {
        const auto* pText =
            reinterpret_cast<const char*>(sqlite3_column_text(m_pStatement, nColumn));
        if (!pText)
            return {};
        return {pText, static_cast<size_t>(sqlite3_column_bytes(m_pStatement, nColumn))};
    }
    long long Integer(int nColumn) const override {
        const int nType = sqlite3_column_type(m_pStatement, nColumn);
        if (nType == SQLITE_NULL)
            return 0;
        if (nType != SQLITE_INTEGER)
            throw CLibraryError("column " + std::to_string(nColumn) + " holds no integer");
        return sqlite3_column_int64(m_pStatement, nColumn);
    }

private:
    sqlite3_stmt* m_pStatement;
};

} // namespace

CSqliteDatabase::CSqliteDatabase(const std::string& strPath) : m_strPath(strPath) {
    // One connection serves one thread: it needs none of SQLite's own locks
    // around each call.
    const int nCode =
        sqlite3_open_v2(strPath.c_str(), &m_pDb,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (nCode != SQLITE_OK) {
        const std::string strError =
            m_pDb ? sqlite3_errmsg(m_pDb) : std::string(sqlite3_errstr(nCode));
        sqlite3_close(m_pDb);
        m_pDb = nullptr;
        throw CLibraryError(strPath + ": " + strError);
    }
    sqlite3_extended_result_codes(m_pDb, 1);
    sqlite3_busy_timeout(m_pDb, kBusyTimeoutMs);
    try {
        // The first statement reads the file: one that is not a database
        // fails here, before anything is written to it. Two programs that
        // open a new library at once both switch it to WAL; the switch
        // takes the file for a moment without waiting on the busy handler,
        // so the other one tries again a little later.
        for (int nWaitedMs = 0;; nWaitedMs += kRetryMs) {
            const int nCode =
                sqlite3_exec(m_pDb, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
            if (nCode == SQLITE_OK)
                break;
            if ((nCode & 0xFF) != SQLITE_BUSY || nWaitedMs >= kBusyTimeoutMs)
                Fail(nCode);
            sqlite3_sleep(kRetryMs);
        }
        Run("PRAGMA foreign_keys=ON", {});
        Run("PRAGMA synchronous=NORMAL", {});
    } catch (...) {
        for (auto& [strSql, statement] : m_mapStatements)
            sqlite3_finalize(statement.pStatement);
        m_mapStatements.clear();
        sqlite3_close(m_pDb);
        m_pDb = nullptr;
        throw;
    }
}

CSqliteDatabase::~CSqliteDatabase() {
    for (auto& [strSql, statement] : m_mapStatements)
        sqlite3_finalize(statement.pStatement);
    sqlite3_close(m_pDb);
}

void CSqliteDatabase::Fail(int nCode) const {
    std::string strError = m_pDb ? sqlite3_errmsg(m_pDb) : sqlite3_errstr(nCode);
    throw CLibraryError(m_strPath + ": " + strError);
}

const CSqliteDatabase::CStatement& CSqliteDatabase::Prepare(const std::string& strSql) {
    auto it = m_mapStatements.find(strSql);
    if (it != m_mapStatements.end())
        return it->second;
    CStatement statement;
    const int nCode = sqlite3_prepare_v2(m_pDb, strSql.c_str(), static_cast<int>(strSql.size()),
                                         &statement.pStatement, nullptr);
    if (nCode != SQLITE_OK)
        Fail(nCode);
    // "$1" is a named parameter to SQLite, numbered in the order the names
    // first appear; the numbers are read from the names, so that they mean
    // what they mean to PostgreSQL whatever their order, and once, so that
    // binding a statement of a thousand parameters does not look each name up.
    const int nCount = sqlite3_bind_parameter_count(statement.pStatement);
    for (int nIndex = 1; nIndex <= nCount; ++nIndex) {
        const char* pszName = sqlite3_bind_parameter_name(statement.pStatement, nIndex);
        if (!pszName || pszName[0] != '$')
            continue;
        const size_t nNumber = std::strtoul(pszName + 1, nullptr, 10);
        if (nNumber == 0)
            continue;
        if (statement.listIndexOf.size() < nNumber)
            statement.listIndexOf.resize(nNumber, 0);
        statement.listIndexOf[nNumber - 1] = nIndex;
    }
    return m_mapStatements.emplace(strSql, std::move(statement)).first->second;
}

void CSqliteDatabase::Run(const std::string& strSql, const std::vector<CSqlValue>& listParams,
                          const CSqlRowHandler& fnRow) {
    const CStatement& statement = Prepare(strSql);
    sqlite3_stmt* pStatement = statement.pStatement;
    // Left ready for the next run whatever happens here.
    struct CReset {
        sqlite3_stmt* pStatement;
        ~CReset() {
            sqlite3_reset(pStatement);
            sqlite3_clear_bindings(pStatement);
        }
    } reset{pStatement};
    const size_t nBound = std::min(listParams.size(), statement.listIndexOf.size());
    for (size_t i = 0; i < nBound; ++i) {
        const int nIndex = statement.listIndexOf[i];
        if (nIndex == 0)
            continue;
        const CSqlValue& value = listParams[i];
        int nCode = SQLITE_OK;
        switch (value.eType) {
        case CSqlValue::EType::Null:
            nCode = sqlite3_bind_null(pStatement, nIndex);
            break;
        case CSqlValue::EType::Integer:
            nCode = sqlite3_bind_int64(pStatement, nIndex, value.nInteger);
            break;
        case CSqlValue::EType::Text:
            nCode = sqlite3_bind_text(pStatement, nIndex, value.strText.data(),
                                      static_cast<int>(value.strText.size()), SQLITE_TRANSIENT);
            break;
        }
        if (nCode != SQLITE_OK)
            Fail(nCode);
    }
    CSqliteRow row(pStatement);
    for (;;) {
        const int nCode = sqlite3_step(pStatement);
        if (nCode == SQLITE_DONE)
            break;
        if (nCode != SQLITE_ROW)
            Fail(nCode);
        if (fnRow)
            fnRow(row);
    }
}

void CSqliteDatabase::BeginWriting() {
    Run("BEGIN IMMEDIATE", {});
}

void CSqliteDatabase::Commit() {
    Run("COMMIT", {});
}

void CSqliteDatabase::Rollback() noexcept {
    // Nothing to roll back when the failure ended the transaction already.
    if (m_pDb && !sqlite3_get_autocommit(m_pDb))
        sqlite3_exec(m_pDb, "ROLLBACK", nullptr, nullptr, nullptr);
}

std::string CSqliteDatabase::TextListQuery(int nParameter) const {
    return "SELECT value FROM json_each($" + std::to_string(nParameter) + ")";
}

} // namespace tessaro
