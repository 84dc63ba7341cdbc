#pragma once
// The offer sum: from the total of the counted lines (gross, excl. VAT)
// through the offer's conditions to the sum incl. VAT, in the order a Swiss
// offer is compared in:
//
//     total of the counted lines
//   - discount (Rabatt) %                       = subtotal
//   - each further deduction (% of the amount before it, or a lump sum)
//                                               = total before cash discount
//   - cash discount (Skonto) %                  = net excl. VAT
//   + VAT %                                     = offer sum incl. VAT
//   (+ rounding to 5 Rappen, as its own step)
//
// A condition's role comes from its text (the planner's code in columns 5-7
// is not documented): "Rabatt", "Skonto", "MWST" or "Mehrwertsteuer" and
// their French and Italian names; any other text is a further deduction
// (or surcharge). Discount and cash discount always take off, VAT always
// adds; a further condition takes off when its percentage or lump sum is
// negative, as planners write them ("Baureinigung -0.50 %"), and adds when
// it is positive.
//
// Every step is in integer cents, a percentage of an amount rounded half
// away from zero to the cent; the rounding to 5 Rappen goes half away from
// zero too. An amount beyond 64-bit cents is kOverflowCents, and so is
// every step after it.

#include "sia451/csiacondition.h"
#include "sia451/csiastore.h"

#include <string>
#include <vector>

namespace tessaro {

enum class EConditionRole { Discount, Deduction, CashDiscount, Vat };

// The role of a condition by its text, whatever its letter case.
EConditionRole RoleOfCondition(const std::string& strText);

enum class EOfferStepKind {
    Gross,        // the total of the counted lines
    Condition,    // a condition's amount
    Subtotal,     // after the discounts
    BeforeSkonto, // after the further deductions
    Net,          // after the cash discounts: excl. VAT
    Rounding,     // to 5 Rappen
    OfferSum,     // the offer sum (incl. VAT when there is a VAT condition)
};

struct COfferStep {
    EOfferStepKind eKind = EOfferStepKind::Gross;
    // For a condition step: its index in the condition list and its role.
    int nCondition = -1;
    EConditionRole eRole = EConditionRole::Deduction;
    // What a condition's percentage applies to: the amount before it.
    long long nBaseCents = 0;
    // The step's amount (signed: a deduction is negative), or the total the
    // line shows for Gross, Subtotal, BeforeSkonto, Net and OfferSum.
    long long nAmountCents = 0;
};

struct COfferSum {
    std::vector<COfferStep> listSteps;
    long long nGrossCents = 0;
    long long nNetCents = 0; // excl. VAT
    long long nVatCents = 0;
    long long nRoundingCents = 0;
    long long nOfferCents = 0;
    bool bHasVat = false;
};

class COfferCalculator {
public:
    // The steps for the gross total and the conditions (in their order of
    // the list within each role). Subtotal and BeforeSkonto steps appear
    // when there is a discount or a further deduction before them; Net and
    // OfferSum always; a Rounding step when bRoundTo5Rappen rounded the
    // sum by anything.
    static COfferSum Compute(long long nGrossCents,
                             const std::vector<CSiaCondition>& listConditions,
                             bool bRoundTo5Rappen);
    // The same for the store: its total of the counted lines, its
    // conditions and its rounding.
    static COfferSum OfStore(const CSiaStore& store);

    // nPercent hundredths of a percent of nBase, rounded half away from
    // zero to the cent.
    static long long PercentOf(long long nBaseCents, long long nPercent);
    // Rounded half away from zero to 5 Rappen.
    static long long RoundTo5Rappen(long long nCents);

    // The label of a step: the condition's text (with its percentage,
    // "Rabatt 2.50 %") or the text of the subtotal.
    static std::string StepText(const COfferStep& step,
                                const std::vector<CSiaCondition>& listConditions,
                                const COfferSum& sum);
    // The name of a role ("Rabatt", "Abzug", "Skonto", "MWST").
    static std::string RoleText(EConditionRole eRole);

    // What the status bar adds to the total of the counted lines
    // (nGrossCents, as the caller keeps it): "Angebot inkl. MWST
    // 1'234'567.85" (or "exkl." without a VAT condition); empty for a
    // tender without conditions.
    static std::string StatusText(const CSiaStore& store, long long nGrossCents);
    // The same after the separator of the status bar (" · "), or empty.
    static std::string StatusSuffix(const CSiaStore& store, long long nGrossCents);
};

} // namespace tessaro
