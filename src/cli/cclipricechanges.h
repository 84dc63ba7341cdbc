#pragma once
// The price changes of "tessaro-cli price": from --set arguments or a TSV
// file, checked against the store before anything is changed.

#include "sia451/csiastore.h"

#include <optional>
#include <string>
#include <vector>

namespace tessaro {

class CCliPriceChanges {
public:
    struct CChange {
        std::string strKey;
        std::optional<int> nOffset; // one line of the position; all lines when absent
        double dPrice = 0.0;
    };

    // Prices are read by ParsePriceCents ("12,5", "1'250.50", "-7"); one
    // that is not a number or does not fit the file's price field is bad
    // input.
    // "KEY=PRICE" or "KEY@OFFSET=PRICE". False with strError set on bad input.
    bool AddSetArgument(const std::string& strArgument, std::string& strError);
    // Lines "key<TAB>price" or "key<TAB>offset<TAB>price"; empty lines are
    // skipped.
    bool AddFromTsv(const std::string& strPath, std::string& strError);

    // Checks every change against the store (the key exists; the offset is
    // one of its lines) before changing any price. The lines printed say
    // what changed: "KEY@OFFSET old -> new".
    bool Apply(CSiaStore& store, std::vector<std::string>& listReport, std::string& strError) const;

    bool Empty() const { return m_listChanges.empty(); }

private:
    bool Add(const std::string& strKey, const std::string& strOffset, const std::string& strPrice,
             const std::string& strWhere, std::string& strError);

    std::vector<CChange> m_listChanges;
};

} // namespace tessaro
