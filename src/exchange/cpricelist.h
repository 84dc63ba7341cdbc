#pragma once
// A price list: the TSV file that "tessaro-cli price --from" and the price
// import read, one price a line, "key<TAB>price" or
// "key<TAB>offset<TAB>price" (the offset also as "file:offset"). Both read
// it here, so that a file means the same to both: fields are split at tabs
// only, whatever the first line holds; blank lines are skipped; blanks
// around a field are dropped. Nothing is matched against a tender here;
// LinesNamed and FindPositionByNumber do that for both.

#include "sia451/csiastore.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tessaro {

struct CPriceListEntry {
    int nRow = 0;               // the line of the file, from 1
    std::string strKey;         // as written
    std::string strPrice;       // as written
    long long nCents = 0;       // fits the price field
    std::optional<int> nFile;   // the file of the set, when the offset names it
    std::optional<int> nOffset; // one line of the position; every line when absent
};

enum class EPriceListError {
    None,
    Unreadable,   // no such file, or no text
    TooLarge,     // larger than a sheet may be
    Fields,       // neither two nor three fields
    NoOffset,     // three fields, the second empty
    BadOffset,    // strField is no offset
    NotAPrice,    // strField is no price
    PriceTooLarge // strField does not fit the price field
};

struct CPriceList {
    EPriceListError eError = EPriceListError::None;
    int nErrorRow = 0;                        // the line at fault
    std::string strField;                     // the field at fault
    std::string strKey;                       // the key of that line
    std::vector<CPriceListEntry> listEntries; // in file order; empty on error
};

// Reads the whole list; the first fault ends it.
CPriceList ReadPriceList(const std::string& strPath);
// The same of a list already read (standard input).
CPriceList ReadPriceListText(std::string strBytes);

// The message for a line at fault (Fields to PriceTooLarge) in the
// program's language, naming the list by strName and the line by its row:
// "prices.tsv, Zeile 2: …". Empty for the other errors, which the caller
// names as it names the file.
std::string PriceListErrorText(const CPriceList& list, const std::string& strName);

// "OFFSET" or "FILE:OFFSET" (file 1 or more). False for anything else.
bool ParseLineOffset(std::string_view strText, std::optional<int>& nFile, int& nOffset);

// The quantity lines of a position that a price names: every line without
// an offset, else the lines at that offset (in that file, when given). An
// offset without its file that matches lines in two files is ambiguous:
// then both are listed and bAmbiguous is set, and nothing may be priced.
struct CNamedLines {
    std::vector<const CSiaQuantityLine*> listLines;
    bool bAmbiguous = false;
};
CNamedLines LinesNamed(const CSiaPosition& position, std::optional<int> nFile,
                       std::optional<int> nOffset);

} // namespace tessaro
