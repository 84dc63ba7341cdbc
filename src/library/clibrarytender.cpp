/*
 * Turns a loaded tender into the record the price library stores, and writes dates as text.
 * TenderOf takes the identity from TenderIdOf, then walks the position keys in the store's order
 * and makes one line of each quantity that has a price. Both text functions get their calendar day
 * from DateOf.
 */
#include "library/clibrarytender.h"

#include "sia451/clineprices.h"
#include "sia451/cnumberformat.h"
#include "sia451/csiafiles.h"

#include <chrono>
#include <cstdio>

namespace tessaro {

namespace {

std::chrono::year_month_day DateOf(long long nSeconds) {
    using namespace std::chrono;
    // floor rounds down before 1970 too: -1 second is 31 December 1969, where a truncating cast
    // would give 1 January 1970.
    return year_month_day(floor<days>(sys_seconds(seconds(nSeconds))));
}

} // namespace

CLibraryTenderId TenderIdOf(const CSiaStore& store) {
    CLibraryTenderId id;
    id.strProjectNo = store.m_strProjectId;
    id.strDocumentId = store.m_strDocumentId;
    auto it = store.m_mapSetFiles.find("1");
    if (it != store.m_mapSetFiles.end()) {
        const std::string strName = SiaSetFileName(it->second, 1);
        // The library tells tenders apart by exact text, so the name found on disk comes first;
        // the composed name serves when no file is found.
        id.strFileName = FileNameOf(FindFileAnyCase(strName).value_or(strName));
    } else {
        id.strFileName = store.m_strFileName;
    }
    return id;
}

CLibraryTender TenderOf(const CSiaStore& store) {
    CLibraryTender tender;
    tender.id = TenderIdOf(store);
    tender.strProjectName = store.m_strProjectName;
    // Without a stamp for file 1 the date stays 0.
    auto itStamp = store.m_mapFileStamps.find(1);
    if (itStamp != store.m_mapFileStamps.end())
        tender.nDate = itStamp->second.nModifiedSeconds;
    for (const std::string& strKey : store.m_listPositionKeys) {
        const CSiaPosition* pPosition = store.FindPosition(strKey);
        if (!pPosition)
            continue;
        int nYear = 0;
        // The chapter of "211 151.200" is "211".
        if (strKey.size() > 3 && strKey[3] == ' ') {
            auto itYear = store.m_catalogues.m_mapChapterYears.find(strKey.substr(0, 3));
            if (itYear != store.m_catalogues.m_mapChapterYears.end())
                nYear = ParseFieldInteger(itYear->second);
        }
        for (const auto& pLine : pPosition->m_listQuantities) {
            const std::optional<long long> nCents = PriceOf(*pLine);
            // Only a missing price is skipped: an optional that holds 0 cents still makes a line.
            if (!nCents)
                continue;
            CLibraryLine line;
            line.strKey = strKey;
            line.strUnit = pPosition->m_strUnit.Str();
            line.strKind = std::string(1, pLine->m_chKind);
            line.strTitle = pPosition->m_strTitle;
            line.nQuantity = pLine->m_nQuantity;
            line.nPriceCents = *nCents;
            line.nCatalogueYear = nYear;
            tender.listLines.push_back(std::move(line));
        }
    }
    return tender;
}

std::string MonthText(long long nSeconds) {
    const std::chrono::year_month_day date = DateOf(nSeconds);
    char szText[16];
    std::snprintf(szText, sizeof(szText), "%02u.%04d", static_cast<unsigned>(date.month()),
                  static_cast<int>(date.year()));
    return szText;
}

// 1778976000 gives "17.05.2026", one second less "16.05.2026".
std::string DayText(long long nSeconds) {
    const std::chrono::year_month_day date = DateOf(nSeconds);
    char szText[16];
    std::snprintf(szText, sizeof(szText), "%02u.%02u.%04d", static_cast<unsigned>(date.day()),
                  static_cast<unsigned>(date.month()), static_cast<int>(date.year()));
    return szText;
}

} // namespace tessaro
