/*
 * Keeps tenders and their priced lines in a SQL database and reads them back as a price index, as
 * single entries or as counts. The constructor brings the schema up to date, so the other methods
 * can rely on its tables. Schema changes, Record and Remove go through InWritingTransaction and
 * take effect whole or not at all, while the reading methods open no transaction. Statements use
 * numbered parameters for their values, and what differs between databases is asked of
 * CLibraryDatabase.
 */
#include "library/cpricelibrary.h"

#include "res/cresourceids.h"
#include "res/cresourcetable.h"

#include <chrono>
#include <cstdio>

namespace tessaro {

namespace {

// How many lines one insert statement carries: a tender of 20,000 lines is
// a hundred statements, not twenty thousand round trips to a server.
constexpr size_t kLinesPerInsert = 200;
// Must agree with the column list in InsertLinesSql and the values Record adds per line. The
// tender id is shared by all rows, so a full statement binds 1 + 200 * 7 = 1401 parameters.
constexpr int kLineColumns = 8;

// The steps from one schema version to the next; step n makes version n.
// A new version is a new step at the end; a step once released never
// changes, so that every library takes the same road.
std::vector<std::string> SchemaStep(int nVersion, const CLibraryDatabase& database) {
    switch (nVersion) {
    // Record's ON CONFLICT names exactly the columns of the UNIQUE constraint and fails without
    // it. The first index holds all four columns PricesFor reads; the second serves the deletions
    // by tender.
    case 1:
        return {
            "CREATE TABLE tenders (id " + database.IdColumnType() +
                ", project_no TEXT NOT NULL, document_id TEXT NOT NULL,"
                " file_name TEXT NOT NULL, project_name TEXT NOT NULL,"
                " tender_date BIGINT NOT NULL, recorded_at BIGINT NOT NULL,"
                " UNIQUE (project_no, document_id, file_name))",
            "CREATE TABLE price_lines (tender_id BIGINT NOT NULL REFERENCES tenders (id)"
            " ON DELETE CASCADE, pos_key TEXT NOT NULL, unit TEXT NOT NULL, kind TEXT NOT NULL,"
            " quantity BIGINT NOT NULL, price_cents BIGINT NOT NULL, catalogue_year INTEGER,"
            " title TEXT NOT NULL)",
            "CREATE INDEX price_lines_by_key ON price_lines (pos_key, unit, tender_id, "
            "price_cents)",
            "CREATE INDEX price_lines_by_tender ON price_lines (tender_id)",
        };
    // A version without a case yields no statements, yet Migrate would record it as reached, so
    // raising kSchemaVersion needs a case here as well.
    default:
        return {};
    }
}

long long Now() {
    using namespace std::chrono;
    return duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
}

// For two lines the rows are ($1, $2 to $8) and ($1, $9 to $15). nLines must be at least 1, since
// VALUES needs a row.
std::string InsertLinesSql(size_t nLines) {
    std::string strSql = "INSERT INTO price_lines (tender_id, pos_key, unit, kind, quantity,"
                         " price_cents, catalogue_year, title) VALUES ";
    int nParameter = 2; // $1 is the tender
    for (size_t i = 0; i < nLines; ++i) {
        strSql += i ? ", ($1" : "($1";
        for (int nColumn = 1; nColumn < kLineColumns; ++nColumn)
            strSql += ", $" + std::to_string(nParameter++);
        strSql += ")";
    }
    return strSql;
}

} // namespace

// Runs fnWork between begin and commit. BeginWriting stands outside the try because a transaction
// that never began needs no rollback; a failure in fnWork or in the commit itself undoes the work
// and reaches the caller unchanged.
void InWritingTransaction(CLibraryDatabase& database, const std::function<void()>& fnWork) {
    database.BeginWriting();
    try {
        fnWork();
        database.Commit();
    } catch (...) {
        database.Rollback();
        throw;
    }
}

// Takes over the database. When the migration throws, no library object comes into being.
CPriceLibrary::CPriceLibrary(std::unique_ptr<CLibraryDatabase> pDatabase)
    : m_pDatabase(std::move(pDatabase)) {
    Migrate();
}

// Throws when the table does not exist, which Migrate relies on for a new database. In an empty
// table MAX still yields one row, holding null, and CPostgresRow reads that as 0: no step taken
// yet.
int CPriceLibrary::SchemaVersion() {
    int nVersion = 0;
    m_pDatabase->Run(
        "SELECT MAX(version) FROM library_schema", {},
        [&nVersion](const CSqlRow& row) { nVersion = static_cast<int>(row.Integer(0)); });
    return nVersion;
}

void CPriceLibrary::Migrate() {
    // An up-to-date library is only read: opening it for a tooltip must not
    // wait for another program's write.
    try {
        // This first look runs outside a transaction, so on PostgreSQL its failure leaves no
        // aborted transaction behind for the work below.
        if (SchemaVersion() == kSchemaVersion)
            return;
    } catch (const CLibraryError&) {
        // A new database has no schema table yet; a damaged one fails
        // again below, with its own message.
    }
    InWritingTransaction(*m_pDatabase, [this] {
        // The lock comes before the table is created, since two programs opening a new library at
        // once could otherwise collide even with IF NOT EXISTS.
        m_pDatabase->LockSchema();
        m_pDatabase->Run("CREATE TABLE IF NOT EXISTS library_schema (version INTEGER NOT NULL)",
                         {});
        // Read again under the lock: another program may have finished the migration since the
        // first look, and then no step is run and nothing is written.
        const int nFound = SchemaVersion();
        if (nFound > kSchemaVersion)
            throw CLibraryError(FormatResource(
                CResourceTable::Text(kIdLibrarySchemaNewer),
                {m_pDatabase->Describe(), std::to_string(nFound), std::to_string(kSchemaVersion)}));
        // An empty library has version 0 and takes every step from 1; one at version n begins with
        // step n + 1.
        for (int nVersion = nFound + 1; nVersion <= kSchemaVersion; ++nVersion)
            for (const std::string& strSql : SchemaStep(nVersion, *m_pDatabase))
                m_pDatabase->Run(strSql, {});
        if (nFound != kSchemaVersion) {
            // The table keeps a single row. It changes in the same transaction as the steps, so
            // the version and the tables cannot drift apart when a step fails.
            m_pDatabase->Run("DELETE FROM library_schema", {});
            m_pDatabase->Run("INSERT INTO library_schema (version) VALUES ($1)", {kSchemaVersion});
        }
    });
}

size_t CPriceLibrary::Record(const CLibraryTender& tender) {
    // A tender that no longer has any price must not leave its earlier lines in the library, so it
    // is taken out instead.
    if (tender.listLines.empty()) {
        Remove(tender.id);
        return 0;
    }
    InWritingTransaction(*m_pDatabase, [&] {
        // The tender's row, new or the one recorded before: a second writer
        // of the same tender waits here until the first has committed, and
        // then replaces what that one wrote.
        long long nTenderId = 0;
        // DO UPDATE makes RETURNING give the id for a known tender too; with DO NOTHING a conflict
        // would return no row. A tender recorded again keeps its id.
        m_pDatabase->Run(
            "INSERT INTO tenders (project_no, document_id, file_name, project_name, tender_date,"
            " recorded_at) VALUES ($1, $2, $3, $4, $5, $6)"
            " ON CONFLICT (project_no, document_id, file_name) DO UPDATE SET"
            " project_name = excluded.project_name, tender_date = excluded.tender_date,"
            " recorded_at = excluded.recorded_at RETURNING id",
            {tender.id.strProjectNo, tender.id.strDocumentId, tender.id.strFileName,
             tender.strProjectName, tender.nDate, Now()},
            [&nTenderId](const CSqlRow& row) { nTenderId = row.Integer(0); });
        if (nTenderId == 0)
            throw CLibraryError(m_pDatabase->Describe() + ": the tender was not recorded");
        // Lines have no identity of their own to compare, so the old ones all go before the new
        // are inserted; the transaction keeps other readers from seeing the gap.
        m_pDatabase->Run("DELETE FROM price_lines WHERE tender_id = $1", {nTenderId});
        std::vector<CSqlValue> listParams;
        // 450 lines go out as 200, 200 and 50, so the statement is built for the count of each
        // batch.
        for (size_t nFirst = 0; nFirst < tender.listLines.size(); nFirst += kLinesPerInsert) {
            const size_t nCount = std::min(kLinesPerInsert, tender.listLines.size() - nFirst);
            listParams.clear();
            // The order is fixed by InsertLinesSql: the tender id once as $1, then seven values
            // per line in the order of its columns.
            listParams.emplace_back(nTenderId);
            for (size_t i = nFirst; i < nFirst + nCount; ++i) {
                const CLibraryLine& line = tender.listLines[i];
                listParams.emplace_back(line.strKey);
                listParams.emplace_back(line.strUnit);
                listParams.emplace_back(line.strKind);
                listParams.emplace_back(line.nQuantity);
                listParams.emplace_back(line.nPriceCents);
                // Year 0 means unknown and is stored as null.
                listParams.push_back(line.nCatalogueYear ? CSqlValue(line.nCatalogueYear)
                                                         : CSqlValue());
                listParams.emplace_back(line.strTitle);
            }
            m_pDatabase->Run(InsertLinesSql(nCount), listParams);
        }
    });
    return tender.listLines.size();
}

// Tells whether the tender was in the library; an unknown one changes nothing and is no error.
bool CPriceLibrary::Remove(const CLibraryTenderId& id) {
    bool bFound = false;
    InWritingTransaction(*m_pDatabase, [&] {
        const std::vector<CSqlValue> listId = {id.strProjectNo, id.strDocumentId, id.strFileName};
        const std::string strWhere =
            " WHERE project_no = $1 AND document_id = $2 AND file_name = $3";
        // The lines are deleted by hand, and before the tender that identifies them, because
        // SQLite follows ON DELETE CASCADE only when foreign keys are switched on for the
        // connection.
        m_pDatabase->Run("DELETE FROM price_lines WHERE tender_id IN (SELECT id FROM tenders" +
                             strWhere + ")",
                         listId);
        m_pDatabase->Run("DELETE FROM tenders" + strWhere + " RETURNING id", listId,
                         [&bFound](const CSqlRow&) { bFound = true; });
    });
    return bFound;
}

// Builds the index in the order it asks for: tenders, lines, Finish. The tender in pExclude stays
// known to the index, but its lines are left out, so an offer need not be compared with its own
// prices.
CLibraryPriceIndex CPriceLibrary::PricesFor(const std::vector<std::string>& listKeys,
                                            const CLibraryTenderId* pExclude) {
    CLibraryPriceIndex index;
    if (listKeys.empty())
        return index;
    // Stays -1, for no exclusion, when pExclude is null or names a tender the library does not
    // hold.
    long long nExcluded = -1;
    m_pDatabase->Run(
        "SELECT id, tender_date, file_name, project_name, project_no, document_id FROM tenders", {},
        [&](const CSqlRow& row) {
            CLibraryTenderInfo info;
            info.nDate = row.Integer(1);
            info.strFileName = std::string(row.Text(2));
            info.strProjectName = std::string(row.Text(3));
            info.strProjectNo = std::string(row.Text(4));
            // Compared before the AddTender call below, which moves the texts out of info.
            if (pExclude && pExclude->strProjectNo == info.strProjectNo &&
                pExclude->strDocumentId == row.Text(5) && pExclude->strFileName == info.strFileName)
                nExcluded = row.Integer(0);
            index.AddTender(row.Integer(0), std::move(info));
        });
    // All keys travel as one JSON parameter, so the number of parameters does not grow with the
    // tender. A key listed twice does not bring its lines twice, as IN only tests membership.
    m_pDatabase->Run("SELECT pos_key, unit, tender_id, price_cents FROM price_lines"
                     " WHERE pos_key IN (" +
                         m_pDatabase->TextListQuery(1) + ")",
                     {JsonTextArray(listKeys)}, [&](const CSqlRow& row) {
                         const long long nTenderId = row.Integer(2);
                         if (nTenderId != nExcluded)
                             index.AddLine(row.Text(0), row.Text(1), nTenderId, row.Integer(3));
                     });
    index.Finish();
    return index;
}

// Gives single lines, not medians, newest tender first and by the same date and id order as the
// index. Without strUnit the lines of every unit come; an empty string is a unit like another and
// matches only lines stored with it.
std::vector<CLibraryEntry> CPriceLibrary::Entries(const std::string& strKey,
                                                  const std::optional<std::string>& strUnit) {
    std::vector<CLibraryEntry> listEntries;
    // The cast gives PostgreSQL a type for $2, which IS NULL alone does not tell.
    m_pDatabase->Run("SELECT l.unit, l.kind, l.quantity, l.price_cents, l.catalogue_year, l.title,"
                     " t.file_name, t.project_name, t.project_no, t.tender_date"
                     " FROM price_lines l JOIN tenders t ON t.id = l.tender_id"
                     " WHERE l.pos_key = $1 AND (CAST($2 AS TEXT) IS NULL OR l.unit = $2)"
                     " ORDER BY t.tender_date DESC, t.id DESC, l.unit",
                     {strKey, strUnit ? CSqlValue(*strUnit) : CSqlValue()},
                     [&](const CSqlRow& row) {
                         CLibraryEntry entry;
                         entry.line.strKey = strKey;
                         entry.line.strUnit = std::string(row.Text(0));
                         entry.line.strKind = std::string(row.Text(1));
                         entry.line.nQuantity = row.Integer(2);
                         entry.line.nPriceCents = row.Integer(3);
                         entry.line.nCatalogueYear = static_cast<int>(row.Integer(4));
                         entry.line.strTitle = std::string(row.Text(5));
                         entry.tender.strFileName = std::string(row.Text(6));
                         entry.tender.strProjectName = std::string(row.Text(7));
                         entry.tender.strProjectNo = std::string(row.Text(8));
                         entry.tender.nDate = row.Integer(9);
                         listEntries.push_back(std::move(entry));
                     });
    return listEntries;
}

// Each query is an aggregate and yields one row even for empty tables; there the counts are 0 and
// the dates null, which CPostgresRow reads as 0.
CLibraryStats CPriceLibrary::Stats() {
    CLibraryStats stats;
    stats.nSchemaVersion = SchemaVersion();
    m_pDatabase->Run("SELECT COUNT(*), MIN(tender_date), MAX(tender_date) FROM tenders", {},
                     [&stats](const CSqlRow& row) {
                         stats.nTenders = row.Integer(0);
                         stats.nOldestDate = row.Integer(1);
                         stats.nNewestDate = row.Integer(2);
                     });
    m_pDatabase->Run("SELECT COUNT(*), COUNT(DISTINCT pos_key) FROM price_lines", {},
                     [&stats](const CSqlRow& row) {
                         stats.nLines = row.Integer(0);
                         stats.nPositions = row.Integer(1);
                     });
    return stats;
}

// Writes the list as a JSON array for TextListQuery to unpack; an empty list gives "[]".
std::string JsonTextArray(const std::vector<std::string>& listTexts) {
    std::string strJson = "[";
    for (const std::string& strText : listTexts) {
        // More than the opening bracket means an element is already there; even an empty text has
        // added its two quotes.
        if (strJson.size() > 1)
            strJson += ',';
        strJson += '"';
        for (const char ch : strText) {
            // Where char is signed, the bytes of a UTF-8 umlaut are negative and would pass for
            // control characters; as unsigned they are 0x80 or more and go through unchanged.
            const auto nByte = static_cast<unsigned char>(ch);
            if (ch == '"' || ch == '\\') {
                strJson += '\\';
                strJson += ch;
            } else if (nByte < 0x20) {
                char szEscape[8];
                std::snprintf(szEscape, sizeof(szEscape), "\\u%04x", nByte);
                strJson += szEscape;
            } else {
                strJson += ch;
            }
        }
        strJson += '"';
    }
    return strJson + "]";
}

} // namespace tessaro
