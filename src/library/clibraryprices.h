#pragma once
// The library's prices of the positions of one tender, as one query brings
// them: for each position key and unit, the offers that priced it, newest
// first, each with one price (the median of its lines of that key and
// unit, which are nearly always one price), and the tenders they come from.

#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace tessaro {

struct CLibraryOffer {
    long long nTenderId = 0;
    long long nDate = 0; // of the tender, seconds since 1970
    long long nCents = 0;
};

struct CLibraryPrices {
    std::vector<CLibraryOffer> listOffers; // newest first
    long long nLowestCents = 0;            // of the offers
    long long nHighestCents = 0;
};

struct CLibraryTenderInfo {
    std::string strFileName;
    std::string strProjectName;
    std::string strProjectNo;
    long long nDate = 0;
};

class CLibraryPriceIndex {
public:
    // The prices of a key and unit; null when the library has none.
    const CLibraryPrices* Find(const std::string& strKey, const std::string& strUnit) const;
    // The units the library knows the key with, in order.
    std::vector<std::string> UnitsOf(const std::string& strKey) const;
    // The tender an offer comes from; null when unknown.
    const CLibraryTenderInfo* Tender(long long nTenderId) const;
    bool Empty() const { return m_mapKeys.empty(); }

    // Filled by the library: every tender first, then every line, then
    // Finish, which makes the offers.
    void AddTender(long long nTenderId, CLibraryTenderInfo info);
    void AddLine(std::string_view strKey, std::string_view strUnit, long long nTenderId,
                 long long nCents);
    void Finish();

private:
    struct CUnitPrices {
        std::string strUnit;
        struct CLine {
            long long nDate;
            long long nTenderId;
            long long nCents;
        };
        std::vector<CLine> listLines;
        CLibraryPrices prices;
    };
    std::unordered_map<std::string, std::vector<CUnitPrices>> m_mapKeys;
    std::unordered_map<long long, CLibraryTenderInfo> m_mapTenders;
    // Where the line added last went: the lines of a key come one after the
    // other, as the index hands them out.
    std::string m_strLastKey;
    std::vector<CUnitPrices>* m_pLastUnits = nullptr;
};

// The median of the prices in cents: the middle one, or of an even number
// the mean of the two middle ones rounded half away from zero to the cent.
// 0 for none.
long long MedianCents(std::vector<long long> listCents);

} // namespace tessaro
