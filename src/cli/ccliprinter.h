#pragma once
// What tessaro-cli prints of a loaded store: a readable table, or one JSON
// object for scripts (texts in UTF-8, numbers at full double precision;
// amounts are the line amounts and sums rounded to the cent, as the table
// shows them).

#include "sia451/csiastore.h"

#include <nlohmann/json.hpp>
#include <ostream>
#include <string>
#include <string_view>

namespace tessaro {

// A text of the tender as it may go to a terminal: control characters as
// \xNN.
std::string Printable(std::string_view strText);
// An amount or a price as a JSON number in francs (at most two decimals);
// null beyond 64-bit cents.
nlohmann::json AmountValue(long long nCents);

// The version of the shape of the JSON the tool writes (docs/cli-json.md):
// it changes only when a key is renamed or removed or changes its type,
// never for a key added.
inline constexpr int kJsonFormat = 1;
// Writes one JSON object to out, with its "format" key. Paths from the
// command line need not be UTF-8: such bytes never make it fail.
void PrintJson(std::ostream& out, nlohmann::json json);
// "FILE:OFFSET", the notation of a quantity line's price field in every
// command: "1:13057".
std::string LineAt(int nFile, int nOffset);

class CCliPrinter {
public:
    explicit CCliPrinter(const CSiaStore& store) : m_store(store) {}

    // The lists show only positions with a line that has no price yet.
    void SetOnlyUnpriced(bool bOnlyUnpriced) { m_bOnlyUnpriced = bOnlyUnpriced; }

    void PrintInfo(std::ostream& out) const;
    void PrintList(std::ostream& out) const;
    // The amounts per chapter label and the total of the counted lines.
    void PrintTotals(std::ostream& out) const;

    // The JSON forms; "info" has no positions, "list" has everything.
    nlohmann::json InfoJson() const;
    nlohmann::json ListJson() const;
    // {"rows": [{label, designation, amount, amountText}], "total": …}
    nlohmann::json TotalsJson() const;

private:
    bool IsListed(const CSiaPosition& position) const;
    void PrintPosition(std::ostream& out, const CSiaPosition& position) const;
    nlohmann::json PositionJson(const CSiaPosition& position) const;

    const CSiaStore& m_store;
    bool m_bOnlyUnpriced = false;
};

} // namespace tessaro
