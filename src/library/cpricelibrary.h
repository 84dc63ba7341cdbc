#pragma once
// The price library: the company's own unit prices by position, filled by
// every offer saved and asked for prices when a new tender is priced.
//
// It lives in a database behind CLibraryDatabase (an SQLite file on one
// desk, or PostgreSQL for a team). Opening it brings its schema up to the
// version this program knows, step by step from an empty database on; a
// library of a newer version is refused rather than changed.
//
// A tender recorded again replaces its own earlier entries (it is known by
// project number, document id and file name), in one transaction, so that
// saving an offer ten times counts it once, and two programs recording the
// same tender at once leave it recorded once.
//
// Every method throws CLibraryError when the database fails (unreachable,
// damaged, locked for too long); the library is then as it was before.

#include "library/clibrarydatabase.h"
#include "library/clibraryprices.h"
#include "library/clibrarytender.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tessaro {

struct CLibraryStats {
    long long nTenders = 0;
    long long nLines = 0;
    long long nPositions = 0; // distinct position keys
    long long nOldestDate = 0;
    long long nNewestDate = 0;
    int nSchemaVersion = 0;
};

// One recorded line as "library show" lists it.
struct CLibraryEntry {
    CLibraryLine line;
    CLibraryTenderInfo tender;
};

class CPriceLibrary {
public:
    // The schema version this program writes.
    static constexpr int kSchemaVersion = 1;

    // Takes the database and brings its schema up to date.
    explicit CPriceLibrary(std::unique_ptr<CLibraryDatabase> pDatabase);

    // Records the tender, replacing its earlier entries; a tender without
    // priced lines leaves no entry. Returns the lines recorded.
    size_t Record(const CLibraryTender& tender);
    // Takes the tender out of the library; true when it was in it.
    bool Remove(const CLibraryTenderId& id);

    // The prices of the keys, over every recorded tender but pExclude (the
    // tender being priced, whose own last save is in the library too).
    CLibraryPriceIndex PricesFor(const std::vector<std::string>& listKeys,
                                 const CLibraryTenderId* pExclude = nullptr);
    // The recorded lines of a key (of one unit, when given), newest first.
    std::vector<CLibraryEntry> Entries(const std::string& strKey,
                                       const std::optional<std::string>& strUnit);
    CLibraryStats Stats();
    int SchemaVersion();

    CLibraryDatabase& Database() { return *m_pDatabase; }

private:
    void Migrate();

    std::unique_ptr<CLibraryDatabase> m_pDatabase;
};

// The texts as a JSON array, for a parameter that lists them.
std::string JsonTextArray(const std::vector<std::string>& listTexts);

} // namespace tessaro
