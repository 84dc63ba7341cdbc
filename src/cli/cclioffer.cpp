/*
 * Shows a tender's conditions and the way from its gross total to the offer sum, as text or JSON,
 * and changes conditions from NAME=VALUE arguments. Each output works the sum out afresh from the
 * store and then walks its steps, so a change made to the store shows in the next output. A step
 * names its condition by index into the store's list, so that list must stay as it is while a sum
 * is being read. Changes are first collected, then tried on a copy of the conditions, which
 * replaces the store's list only when all of them went through.
 */
#include "cli/cclioffer.h"

#include "cli/ccliprinter.h"
#include "res/cresourceids.h"
#include "res/cresourcetable.h"
#include "sia451/cnumberformat.h"
#include "totals/coffersum.h"
#include "totals/ctotals.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <iomanip>

namespace tessaro {

namespace {

// These words are fixed keys of the JSON, not resource texts, so programs can compare them. The
// switch has no default, so that a compiler can warn when a new kind is missing here; such a kind
// would go out as an empty text.
const char* StepName(EOfferStepKind eKind) {
    switch (eKind) {
    case EOfferStepKind::Gross:
        return "gross";
    case EOfferStepKind::Condition:
        return "condition";
    case EOfferStepKind::Subtotal:
        return "subtotal";
    case EOfferStepKind::BeforeSkonto:
        return "beforeSkonto";
    case EOfferStepKind::Net:
        return "net";
    case EOfferStepKind::Rounding:
        return "rounding";
    case EOfferStepKind::OfferSum:
        return "offerSum";
    }
    return "";
}

// Fixed words for the JSON, as with StepName; the printed table takes COfferCalculator::RoleText
// instead.
const char* RoleName(EConditionRole eRole) {
    switch (eRole) {
    case EConditionRole::Discount:
        return "discount";
    case EConditionRole::Deduction:
        return "deduction";
    case EConditionRole::CashDiscount:
        return "cashDiscount";
    case EConditionRole::Vat:
        return "vat";
    }
    return "";
}

// The value as the table shows it: "2.50 %", or the lump sum.
std::string ValueText(const CSiaCondition& condition) {
    // Percentages are held in hundredths of a percent, lump sums in cents: 250 reads "2.50 %".
    return condition.IsPercent() ? FormatPercent(condition.m_nPercent) + " %"
                                 : CTotals::GrandTotalText(condition.m_nAmountCents);
}

// The cast matters: where char is signed, the bytes of a UTF-8 umlaut are negative, and tolower is
// undefined for those.
std::string Lower(std::string strText) {
    for (char& ch : strText)
        ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    return strText;
}

// setw pads but never cuts, so a long text pushes its amount to the right rather than losing
// characters.
void PrintStep(std::ostream& out, const std::string& strText, long long nCents) {
    out << std::left << std::setw(44) << Printable(strText) << ' ' << std::right << std::setw(16)
        << CTotals::GrandTotalText(nCents) << '\n';
}

} // namespace

// Goes through the same steps twice: first only the conditions, as a table with what each applies
// to, then every step with its amount.
void CCliOffer::PrintConditions(std::ostream& out) const {
    const COfferSum sum = COfferCalculator::OfStore(m_store);
    for (const COfferStep& step : sum.listSteps) {
        if (step.eKind != EOfferStepKind::Condition)
            continue;
        // The index is read only after the check of the kind, and it fits the list because the sum
        // was just computed from this store.
        const CSiaCondition& condition =
            m_store.m_listConditions[static_cast<size_t>(step.nCondition)];
        // A condition the user added has no number of the tender: "+".
        const std::string strNumber =
            condition.IsFromTender() ? std::to_string(condition.m_nNumber) : std::string("+");
        // A width holds for the next field only, while left and right stay in force until changed;
        // hence the switches between the text and the amount columns.
        out << std::right << std::setw(3) << strNumber << ' ' << std::left << std::setw(30)
            << Printable(condition.m_strText) << ' ' << std::setw(8)
            << COfferCalculator::RoleText(step.eRole) << ' ' << std::right << std::setw(14)
            << ValueText(condition) << ' ' << std::setw(16)
            << CTotals::GrandTotalText(step.nBaseCents) << ' ' << std::setw(16)
            << CTotals::GrandTotalText(step.nAmountCents) << '\n';
    }
    out << '\n';
    // The conditions come again here, now in their place between the subtotals, so that the column
    // reads from the gross total down to the offer sum.
    for (const COfferStep& step : sum.listSteps)
        PrintStep(out, COfferCalculator::StepText(step, m_store.m_listConditions, sum),
                  step.nAmountCents);
}

void CCliOffer::PrintOfferSteps(std::ostream& out) const {
    // Returns before the blank line is written, so that a tender without conditions adds nothing
    // at all to the output.
    if (m_store.m_listConditions.empty())
        return;
    const COfferSum sum = COfferCalculator::OfStore(m_store);
    out << '\n';
    for (const COfferStep& step : sum.listSteps)
        PrintStep(out, COfferCalculator::StepText(step, m_store.m_listConditions, sum),
                  step.nAmountCents);
}

nlohmann::json CCliOffer::OfferJson() const {
    const COfferSum sum = COfferCalculator::OfStore(m_store);
    nlohmann::json json;
    json["steps"] = nlohmann::json::array();
    for (const COfferStep& step : sum.listSteps) {
        nlohmann::json item = {
            {"step", StepName(step.eKind)},
            {"text", COfferCalculator::StepText(step, m_store.m_listConditions, sum)},
            {"amount", AmountValue(step.nAmountCents)}};
        // Only condition steps carry these two keys. "condition" counts from 0 and is also the
        // place of the condition in the "conditions" array of ConditionsJson, which keeps the
        // order of the store.
        if (step.eKind == EOfferStepKind::Condition) {
            item["condition"] = step.nCondition;
            item["appliesTo"] = AmountValue(step.nBaseCents);
        }
        json["steps"].push_back(std::move(item));
    }
    json["gross"] = AmountValue(sum.nGrossCents);
    json["net"] = AmountValue(sum.nNetCents);
    json["vat"] = AmountValue(sum.nVatCents);
    json["rounding"] = AmountValue(sum.nRoundingCents);
    json["offerSum"] = AmountValue(sum.nOfferCents);
    json["inclVat"] = sum.bHasVat;
    json["roundTo5Rappen"] = m_store.m_bRoundTo5Rappen;
    return json;
}

// Lists the conditions in the order of the store, where PrintConditions follows the order of the
// computation.
nlohmann::json CCliOffer::ConditionsJson() const {
    const COfferSum sum = COfferCalculator::OfStore(m_store);
    nlohmann::json json;
    json["conditions"] = nlohmann::json::array();
    for (size_t i = 0; i < m_store.m_listConditions.size(); ++i) {
        const CSiaCondition& condition = m_store.m_listConditions[i];
        // What a condition applies to and what it comes to are held by its step, not by the
        // condition. This counts on the sum having a Condition step for every entry of the list.
        const auto itStep =
            std::find_if(sum.listSteps.begin(), sum.listSteps.end(), [i](const COfferStep& step) {
                return step.eKind == EOfferStepKind::Condition &&
                       step.nCondition == static_cast<int>(i);
            });
        // The role is not stored with the condition but worked out from its text, so another text
        // can mean another role.
        nlohmann::json item = {{"text", condition.m_strText},
                               {"role", RoleName(RoleOfCondition(condition.m_strText))},
                               {"form", condition.IsPercent() ? "percent" : "lumpSum"},
                               {"file", condition.m_nFileNo},
                               {"number", condition.m_nNumber},
                               {"kindCode", condition.m_strKindCode},
                               {"subtotalCode", condition.m_strSubtotal},
                               {"appliesTo", AmountValue(itStep->nBaseCents)},
                               {"amount", AmountValue(itStep->nAmountCents)},
                               {"amountText", CTotals::GrandTotalText(itStep->nAmountCents)}};
        // "form" tells which of the keys to expect: 250 gives "percent" 2.5 and "percentText"
        // "2.50", a lump sum gives "lumpSum" alone.
        if (condition.IsPercent()) {
            item["percent"] = static_cast<double>(condition.m_nPercent) / 100.0;
            item["percentText"] = FormatPercent(condition.m_nPercent);
        } else {
            item["lumpSum"] = AmountValue(condition.m_nAmountCents);
        }
        json["conditions"].push_back(std::move(item));
    }
    json["offer"] = OfferJson();
    return json;
}

bool CCliConditionChanges::AddSetArgument(const std::string& strArgument, std::string& strError) {
    // Splits at the last '=', so that a condition's text may hold one itself: "A=B=5" is the name
    // "A=B" and the value "5". An empty name is refused here, an empty value is left to the
    // parsing in Apply.
    const size_t nEquals = strArgument.rfind('=');
    if (nEquals == std::string::npos || nEquals == 0) {
        strError =
            FormatResource(CResourceTable::Text(kIdCliConditionForm), {"--set " + strArgument});
        return false;
    }
    m_listChanges.push_back({strArgument.substr(0, nEquals), strArgument.substr(nEquals + 1)});
    return true;
}

bool CCliConditionChanges::Apply(CSiaStore& store, std::vector<std::string>& listReport,
                                 std::string& strError) const {
    // Every change works on this copy, so a failure at the third leaves the store without the
    // first two. A later change of the same condition sees the value the earlier one gave it.
    std::vector<CSiaCondition> listConditions = store.m_listConditions;
    std::vector<std::string> listLines;
    for (const CChange& change : m_listChanges) {
        const std::string strWhere = "--set " + change.strName + "=" + change.strValue;
        // A number of columns 2-4 has three digits at most.
        const bool bNumber = change.strName.size() <= 3 &&
                             std::all_of(change.strName.begin(), change.strName.end(),
                                         [](char ch) { return ch >= '0' && ch <= '9'; });
        std::vector<size_t> listFound;
        for (size_t i = 0; i < listConditions.size(); ++i) {
            const CSiaCondition& condition = listConditions[i];
            // A name of digits is compared with numbers only, as integers, so "7" and "007" find
            // the same condition. One the user added has no number and can be named by its text
            // alone.
            const bool bMatch = bNumber
                                    ? condition.IsFromTender() &&
                                          condition.m_nNumber == std::atoi(change.strName.c_str())
                                    : Lower(condition.m_strText) == Lower(change.strName);
            if (bMatch)
                listFound.push_back(i);
        }
        // None and several are both refused, each with its own message, since picking one of
        // several would change a condition the user may not have meant.
        if (listFound.size() != 1) {
            strError =
                FormatResource(CResourceTable::Text(listFound.empty() ? kIdCliNoCondition
                                                                      : kIdCliConditionAmbiguous),
                               {strWhere});
            return false;
        }
        CSiaCondition& condition = listConditions[listFound.front()];
        const std::string strOld = ValueText(condition);
        // The condition's present form decides how the value is read; a change cannot turn a
        // percentage into a lump sum or back.
        if (condition.IsPercent()) {
            const std::optional<long long> nPercent = ParsePercent(change.strValue);
            if (!nPercent) {
                strError = FormatResource(CResourceTable::Text(kIdCliNotPercent), {strWhere});
                return false;
            }
            condition.m_nPercent = *nPercent;
        } else {
            const std::optional<long long> nCents = ParsePriceCents(change.strValue);
            if (!nCents || !FitsPriceField(*nCents)) {
                strError = FormatResource(CResourceTable::Text(kIdCliNotAmount), {strWhere});
                return false;
            }
            condition.m_nAmountCents = *nCents;
        }
        // The new value is written from what was stored, not from what was typed: "2.5" is
        // reported as "2.50 %".
        listLines.push_back(condition.m_strText + ": " + strOld + " -> " + ValueText(condition));
    }
    // The first write to the store and to the caller's report, after the last point that can fail.
    store.m_listConditions = std::move(listConditions);
    listReport.insert(listReport.end(), listLines.begin(), listLines.end());
    return true;
}

} // namespace tessaro
