#include "library/csqlitedatabase.h"

#include <sqlite3.h>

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
    const int nCode = sqlite3_open_v2(strPath.c_str(), &m_pDb,
                                      SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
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
        for (auto& [strSql, pStatement] : m_mapStatements)
            sqlite3_finalize(pStatement);
        m_mapStatements.clear();
        sqlite3_close(m_pDb);
        m_pDb = nullptr;
        throw;
    }
}

CSqliteDatabase::~CSqliteDatabase() {
    for (auto& [strSql, pStatement] : m_mapStatements)
        sqlite3_finalize(pStatement);
    sqlite3_close(m_pDb);
}

void CSqliteDatabase::Fail(int nCode) const {
    std::string strError = m_pDb ? sqlite3_errmsg(m_pDb) : sqlite3_errstr(nCode);
    throw CLibraryError(m_strPath + ": " + strError);
}

sqlite3_stmt* CSqliteDatabase::Prepare(const std::string& strSql) {
    auto it = m_mapStatements.find(strSql);
    if (it != m_mapStatements.end())
        return it->second;
    sqlite3_stmt* pStatement = nullptr;
    const int nCode = sqlite3_prepare_v2(m_pDb, strSql.c_str(), static_cast<int>(strSql.size()),
                                         &pStatement, nullptr);
    if (nCode != SQLITE_OK)
        Fail(nCode);
    m_mapStatements.emplace(strSql, pStatement);
    return pStatement;
}

void CSqliteDatabase::Run(const std::string& strSql, const std::vector<CSqlValue>& listParams,
                          const CSqlRowHandler& fnRow) {
    sqlite3_stmt* pStatement = Prepare(strSql);
    // Left ready for the next run whatever happens here.
    struct CReset {
        sqlite3_stmt* pStatement;
        ~CReset() {
            sqlite3_reset(pStatement);
            sqlite3_clear_bindings(pStatement);
        }
    } reset{pStatement};
    // "$1" is a named parameter to SQLite; bound by its name, so that the
    // numbers mean what they mean to PostgreSQL whatever their order.
    for (size_t i = 0; i < listParams.size(); ++i) {
        const std::string strName = "$" + std::to_string(i + 1);
        const int nIndex = sqlite3_bind_parameter_index(pStatement, strName.c_str());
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
