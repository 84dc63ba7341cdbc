#include "library/cpostgresdatabase.h"

#include <libpq-fe.h>

#include <charconv>
#include <memory>

namespace tessaro {

namespace {

// The key of the advisory lock that guards the library's schema: any
// number, the same in every Tessaro.
constexpr const char* kSchemaLockKey = "745100451";
// Seconds a connection may take before the server counts as unreachable.
constexpr const char* kConnectTimeout = "5";

// libpq's messages end in a line feed and may span lines.
std::string OneLine(std::string strText) {
    while (!strText.empty() && (strText.back() == '\n' || strText.back() == ' '))
        strText.pop_back();
    std::string strLine;
    for (const char ch : strText) {
        const bool bBlank = ch == '\n' || ch == '\t' || ch == ' ';
        if (!bBlank)
            strLine += ch;
        else if (!strLine.empty() && strLine.back() != ' ')
            strLine += ' ';
    }
    return strLine;
}

class CPostgresRow : public CSqlRow {
public:
    CPostgresRow(const PGresult* pResult, int nRow) : m_pResult(pResult), m_nRow(nRow) {}
    bool IsNull(int nColumn) const override { return PQgetisnull(m_pResult, m_nRow, nColumn); }
    std::string_view Text(int nColumn) const override {
        return {PQgetvalue(m_pResult, m_nRow, nColumn),
                static_cast<size_t>(PQgetlength(m_pResult, m_nRow, nColumn))};
    }
    long long Integer(int nColumn) const override {
        if (IsNull(nColumn))
            return 0;
        const std::string_view strText = Text(nColumn);
        long long nValue = 0;
        const auto result =
            std::from_chars(strText.data(), strText.data() + strText.size(), nValue);
        if (result.ec != std::errc() || result.ptr != strText.data() + strText.size())
            throw CLibraryError("column " + std::to_string(nColumn) + " holds no integer");
        return nValue;
    }

private:
    const PGresult* m_pResult;
    int m_nRow;
};

} // namespace

CPostgresDatabase::CPostgresDatabase(const CPostgresTarget& target) : m_target(target) {
    // Only the parts that are given; the rest is libpq's default. The
    // database name is never read as a connection string of its own
    // (expand_dbname 0).
    std::vector<const char*> listKeys;
    std::vector<const char*> listValues;
    auto add = [&](const char* pszKey, const std::string& strValue) {
        if (strValue.empty())
            return;
        listKeys.push_back(pszKey);
        listValues.push_back(strValue.c_str());
    };
    add("host", m_target.strHost);
    add("port", m_target.strPort);
    add("dbname", m_target.strDatabase);
    add("user", m_target.strUser);
    listKeys.push_back("connect_timeout");
    listValues.push_back(kConnectTimeout);
    listKeys.push_back("client_encoding");
    listValues.push_back("UTF8");
    listKeys.push_back("application_name");
    listValues.push_back("Tessaro");
    listKeys.push_back(nullptr);
    listValues.push_back(nullptr);
    m_pConnection = PQconnectdbParams(listKeys.data(), listValues.data(), 0);
    if (!m_pConnection)
        throw CLibraryError(Describe() + ": out of memory");
    if (PQstatus(m_pConnection) != CONNECTION_OK) {
        const std::string strError = OneLine(PQerrorMessage(m_pConnection));
        PQfinish(m_pConnection);
        m_pConnection = nullptr;
        throw CLibraryError(Describe() + ": " + strError);
    }
    // The notices of CREATE TABLE IF NOT EXISTS are of no interest to a
    // user of the command line.
    PQsetNoticeProcessor(
        m_pConnection, [](void*, const char*) {}, nullptr);
}

CPostgresDatabase::~CPostgresDatabase() {
    PQfinish(m_pConnection);
}

void CPostgresDatabase::Run(const std::string& strSql, const std::vector<CSqlValue>& listParams,
                            const CSqlRowHandler& fnRow) {
    // Every value goes as text in its own parameter; the server gives each
    // the type its place in the statement needs.
    std::vector<std::string> listTexts(listParams.size());
    std::vector<const char*> listValues(listParams.size(), nullptr);
    for (size_t i = 0; i < listParams.size(); ++i) {
        const CSqlValue& value = listParams[i];
        if (value.eType == CSqlValue::EType::Null)
            continue;
        listTexts[i] = value.eType == CSqlValue::EType::Integer ? std::to_string(value.nInteger)
                                                                : value.strText;
        listValues[i] = listTexts[i].c_str();
    }
    std::unique_ptr<PGresult, decltype(&PQclear)> pResult(
        PQexecParams(m_pConnection, strSql.c_str(), static_cast<int>(listValues.size()), nullptr,
                     listValues.data(), nullptr, nullptr, 0),
        &PQclear);
    const ExecStatusType eStatus = pResult ? PQresultStatus(pResult.get()) : PGRES_FATAL_ERROR;
    if (eStatus != PGRES_COMMAND_OK && eStatus != PGRES_TUPLES_OK) {
        const std::string strError =
            OneLine(pResult ? PQresultErrorMessage(pResult.get()) : PQerrorMessage(m_pConnection));
        throw CLibraryError(Describe() + ": " +
                            (strError.empty() ? OneLine(PQerrorMessage(m_pConnection)) : strError));
    }
    if (!fnRow)
        return;
    const int nRows = PQntuples(pResult.get());
    for (int nRow = 0; nRow < nRows; ++nRow)
        fnRow(CPostgresRow(pResult.get(), nRow));
}

void CPostgresDatabase::BeginWriting() {
    Run("BEGIN", {});
}

void CPostgresDatabase::Commit() {
    Run("COMMIT", {});
}

void CPostgresDatabase::Rollback() noexcept {
    if (m_pConnection && PQtransactionStatus(m_pConnection) != PQTRANS_IDLE)
        PQclear(PQexec(m_pConnection, "ROLLBACK"));
}

void CPostgresDatabase::LockSchema() {
    Run("SELECT pg_advisory_xact_lock($1::bigint)", {std::string(kSchemaLockKey)});
}

std::string CPostgresDatabase::TextListQuery(int nParameter) const {
    return "SELECT json_array_elements_text($" + std::to_string(nParameter) + "::json) AS value";
}

std::string CPostgresDatabase::Describe() const {
    return DescribeTarget(m_target);
}

} // namespace tessaro
