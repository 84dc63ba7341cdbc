#pragma once
// What the price library keeps of a tender: who it is (project number,
// document id and the name of its file 1, which together tell an offer
// recorded again from a new one), its designation, its date, and every
// priced quantity line with the position key, unit, kind, quantity, price,
// the position's title and the chapter's catalogue year.

#include "sia451/csiastore.h"

#include <string>
#include <vector>

namespace tessaro {

struct CLibraryTenderId {
    std::string strProjectNo;
    std::string strDocumentId;
    std::string strFileName;
    bool operator==(const CLibraryTenderId&) const = default;
};

struct CLibraryLine {
    std::string strKey;
    std::string strUnit;
    std::string strKind; // the quantity kind letter
    std::string strTitle;
    long long nQuantity = 0; // thousandths
    long long nPriceCents = 0;
    int nCatalogueYear = 0; // 0: the tender gives none for the chapter
};

struct CLibraryTender {
    CLibraryTenderId id;
    std::string strProjectName;
    // When the offer was last saved: the modification time of its file 1,
    // in seconds since 1970 (UTC).
    long long nDate = 0;
    std::vector<CLibraryLine> listLines;
};

// The identity of the loaded tender; its file name is that of file 1 as it
// lies on disk.
CLibraryTenderId TenderIdOf(const CSiaStore& store);
// The tender with its priced lines, in display order.
CLibraryTender TenderOf(const CSiaStore& store);

// Seconds since 1970 as "05.2026" and "17.05.2026" (UTC: a day's hours
// matter to no one's prices).
std::string MonthText(long long nSeconds);
std::string DayText(long long nSeconds);

} // namespace tessaro
