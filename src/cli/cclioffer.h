#pragma once
// The offer's conditions and sum from the command line: "tessaro-cli
// conditions FILE" lists them (text, kind, percentage or lump sum, what each
// applies to, its amount) with the steps to the offer sum, "--set
// NAME=VALUE" changes them before the tender is saved, and "totals" adds the
// steps below the chapters.

#include "sia451/csiastore.h"

#include <nlohmann/json.hpp>
#include <ostream>
#include <string>
#include <vector>

namespace tessaro {

class CCliOffer {
public:
    explicit CCliOffer(const CSiaStore& store) : m_store(store) {}

    // One line per condition in the order of the computation, then the
    // steps from the total of the counted lines to the offer sum.
    void PrintConditions(std::ostream& out) const;
    // {"conditions": [...], "offer": {...}}
    nlohmann::json ConditionsJson() const;
    // The steps to the offer sum, one line each; nothing without conditions.
    void PrintOfferSteps(std::ostream& out) const;
    // {"steps": [{step, text, amount, …}], "net", "vat", "rounding",
    // "offerSum", "inclVat", "roundTo5Rappen"}.
    nlohmann::json OfferJson() const;

private:
    const CSiaStore& m_store;
};

// The changes of "conditions --set": each names a condition by its text
// (any letter case) or its number and gives a percentage ("2.5", "8.1 %")
// or, for a lump sum, an amount ("-500", "1'250.50").
class CCliConditionChanges {
public:
    // "NAME=VALUE"; false with strError set when it is not of that form.
    bool AddSetArgument(const std::string& strArgument, std::string& strError);
    // Checks every change against the store before changing any: the name
    // must find exactly one condition, the value must be one of its form.
    // The lines of listReport say what changed ("Rabatt: 0.00 % -> 2.50 %").
    bool Apply(CSiaStore& store, std::vector<std::string>& listReport, std::string& strError) const;
    bool Empty() const { return m_listChanges.empty(); }

private:
    struct CChange {
        std::string strName;
        std::string strValue;
    };
    std::vector<CChange> m_listChanges;
};

} // namespace tessaro
