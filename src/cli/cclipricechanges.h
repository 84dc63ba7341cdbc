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
        std::optional<int> nFile;   // the file of the set that line is in, when given
        long long nCents = 0;
        std::string strWhere; // names the change in a message: "--set …", "prices.tsv, Zeile 2"
    };
    // A line whose price was changed.
    struct CChanged {
        std::string strKey;
        int nFile = 0;
        int nOffset = 0;
        bool bOldPriced = false;
        long long nOldCents = 0;
        long long nNewCents = 0;
    };

    // Prices are read by ParsePriceCents ("12,5", "1'250.50", "-7"); one
    // that is not a number or does not fit the file's price field is bad
    // input.
    // "KEY=PRICE", "KEY@OFFSET=PRICE" or "KEY@FILE:OFFSET=PRICE". False with
    // strError set on bad input.
    bool AddSetArgument(const std::string& strArgument, std::string& strError);
    // Lines "key<TAB>price" or "key<TAB>offset<TAB>price" (the offset also as
    // "file:offset"), read by ReadPriceList as the price import reads them;
    // blank lines are skipped. "-" reads them from standard input.
    bool AddFromTsv(const std::string& strPath, std::string& strError);

    // Checks every change against the store (the key exists, also as
    // FindPositionByNumber reads it: "211151200"; the offset is
    // that of exactly one of its lines, in any file of the set unless the
    // file is given) before changing any price. listChanged gets the lines
    // whose price changed, in the order of the changes.
    bool Apply(CSiaStore& store, std::vector<CChanged>& listChanged, std::string& strError) const;
    // What changed, a line each: "KEY@FILE:OFFSET old -> new".
    static std::vector<std::string> Report(const std::vector<CChanged>& listChanged);

    bool Empty() const { return m_listChanges.empty(); }

private:
    static std::string OffsetText(const CChange& change);
    bool Add(const std::string& strKey, const std::string& strOffset, const std::string& strPrice,
             const std::string& strWhere, std::string& strError);

    std::vector<CChange> m_listChanges;
};

} // namespace tessaro
