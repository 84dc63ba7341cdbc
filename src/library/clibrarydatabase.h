#pragma once
// The one small interface through which the price library talks to its
// database: SQLite on one desk (csqlitedatabase.h), PostgreSQL for a team
// (cpostgresdatabase.h). The SQL of the library is written once against it
// (cpricelibrary.cpp); where the two dialects differ, the back end gives
// the piece that differs.
//
// Every value reaches a statement as a bound parameter ($1, $2, …), never
// as text pasted into the SQL, so that nothing a tender or a user names can
// change what a statement does.
//
// Errors are thrown as CLibraryError with the database's own message; the
// callers show it as "Preisbibliothek nicht erreichbar: …".

#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace tessaro {

class CLibraryError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A value bound to a parameter: an integer, a text or NULL.
struct CSqlValue {
    enum class EType { Null, Integer, Text };
    EType eType = EType::Null;
    long long nInteger = 0;
    std::string strText;

    CSqlValue() = default;
    CSqlValue(long long n) : eType(EType::Integer), nInteger(n) {}
    CSqlValue(int n) : eType(EType::Integer), nInteger(n) {}
    CSqlValue(std::string str) : eType(EType::Text), strText(std::move(str)) {}
    CSqlValue(const char* psz) : eType(EType::Text), strText(psz) {}
};

// One row of a result, valid while the row handler runs.
class CSqlRow {
public:
    virtual ~CSqlRow() = default;
    virtual bool IsNull(int nColumn) const = 0;
    virtual std::string_view Text(int nColumn) const = 0;
    // The column as an integer; 0 for NULL. A text that is no integer is
    // an error of the library's schema, thrown as CLibraryError.
    virtual long long Integer(int nColumn) const = 0;
};
using CSqlRowHandler = std::function<void(const CSqlRow& row)>;

class CLibraryDatabase {
public:
    virtual ~CLibraryDatabase() = default;

    // Runs one statement with its parameters; fnRow is called for every
    // row of its result, in order.
    virtual void Run(const std::string& strSql, const std::vector<CSqlValue>& listParams,
                     const CSqlRowHandler& fnRow = {}) = 0;
    // A transaction that is going to write. SQLite takes its write lock at
    // once, so that a second writer waits at the start instead of failing
    // in the middle; PostgreSQL serialises on the rows it touches.
    virtual void BeginWriting() = 0;
    virtual void Commit() = 0;
    // Never throws: called on the way out of a failure.
    virtual void Rollback() noexcept = 0;
    // Held until the end of the transaction, so that two programs opening a
    // new library at once do not both create its tables.
    virtual void LockSchema() = 0;

    // The dialects. The column type of an id that numbers itself.
    virtual std::string IdColumnType() const = 0;
    // A query of one column "value": the texts of the JSON array bound to
    // parameter nParameter.
    virtual std::string TextListQuery(int nParameter) const = 0;
    // Where the library is, for messages (never a password).
    virtual std::string Describe() const = 0;
};

// Runs fnWork in a writing transaction: committed when it returns, rolled
// back when it throws (and the exception passed on).
void InWritingTransaction(CLibraryDatabase& database, const std::function<void()>& fnWork);

} // namespace tessaro
