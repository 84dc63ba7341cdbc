#pragma once
// What the planning of a price import shares, whatever the source: the
// prices the source names for each line of the store, collected so that a
// line named with different prices is a conflict and never a guess, and the
// texts of the plan's lines.

#include "exchange/cpriceimport.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace tessaro {

// The text nId in the program's language with its arguments.
std::string ImportText(int nId, const std::vector<std::string>& listArgs = {});
// Cents with two decimals and the apostrophe between thousands.
std::string ImportPriceText(long long nCents);
// A line of the plan for a row or position of the source that matches
// nothing (or, with eAction, a conflict of a position).
CImportLine UnmatchedLine(const std::string& strKey, const std::string& strSource,
                          const std::string& strReason);
// A plan that was not read: nothing may change.
CImportPlan FailedPlan(const std::string& strError);

// Collects the prices per line in the order the lines were first named.
class CPriceCollector {
public:
    // The source names this price for the line; strRounded is the price as
    // written where taking it rounds it to the cent.
    // nSourceRow is the row of a sheet or list the price is in (0 for none).
    void Add(const CSiaPosition& position, const CSiaQuantityLine& line, long long nCents,
             const std::string& strSource, const std::string& strRounded = std::string(),
             int nSourceRow = 0);
    // The source names the line without a price: its price is taken away.
    void AddClear(const CSiaPosition& position, const CSiaQuantityLine& line,
                  const std::string& strSource, int nSourceRow = 0);

    // Adds the plan's lines: a price (or none) for each line named, a
    // conflict for a line named with different prices.
    void Finish(const CImportOptions& options, CImportPlan& plan) const;

private:
    struct CCandidate {
        std::optional<long long> nCents; // none: the price is taken away
        std::string strSource;
        std::string strRounded;
        int nSourceRow = 0;
    };
    struct CLinePrices {
        const CSiaPosition* pPosition = nullptr;
        const CSiaQuantityLine* pLine = nullptr;
        std::vector<CCandidate> listCandidates;
    };
    void AddCandidate(const CSiaPosition& position, const CSiaQuantityLine& line,
                      CCandidate candidate);

    std::vector<CLinePrices> m_listLines;
    std::map<const CSiaQuantityLine*, size_t> m_mapIndex;
};

} // namespace tessaro
