/*
 * Takes a gross amount through the conditions of an offer and records the way as a list of steps,
 * which are then turned into labels and a status text. RoleOfCondition sorts a condition into one
 * of four roles by the words of its text, and Compute applies the roles in the fixed order
 * discount, deduction, cash discount, VAT. One running amount is carried from condition to
 * condition, so the order decides the cents. Amounts are integers, and the marker kOverflowCents
 * stands in for a number too big to hold.
 */
#include "totals/coffersum.h"

#include "res/cresourceids.h"
#include "res/cresourcetable.h"
#include "sia451/cnumberformat.h"
#include "totals/ctotals.h"

#include <cctype>
#include <limits>
#include <string_view>

namespace tessaro {

namespace {

// The words of a text in lower case: runs of ASCII letters. The names
// looked for are ASCII; an accented letter ends a word, which only keeps
// such words from matching.
std::vector<std::string> Words(const std::string& strText) {
    // "Rabatt 2.5% (MwSt.)" gives "rabatt" and "mwst": digits, blanks and signs end a word just as
    // accented letters do.
    std::vector<std::string> listWords;
    std::string strWord;
    for (char ch : strText) {
        // std::isalpha is undefined for negative values, which a plain char can have.
        const unsigned char uch = static_cast<unsigned char>(ch);
        if (uch < 0x80 && std::isalpha(uch)) {
            strWord += static_cast<char>(std::tolower(uch));
        } else if (!strWord.empty()) {
            listWords.push_back(std::move(strWord));
            // A moved-from string has no defined content, so it is emptied before the next word
            // starts.
            strWord.clear();
        }
    }
    if (!strWord.empty())
        listWords.push_back(std::move(strWord));
    return listWords;
}

// German joins words: "Mengenrabatt" and "Skontoabzug" name a discount and
// a cash discount too.
bool ContainsAny(const std::string& strWord, std::initializer_list<std::string_view> listParts) {
    for (std::string_view strPart : listParts)
        if (strWord.find(strPart) != std::string::npos)
            return true;
    return false;
}

// The lower limit is -kMost, not the type's minimum, so a result that passes can be negated in 64
// bits.
long long CheckedCents(__int128 nCents) {
    constexpr long long kMost = std::numeric_limits<long long>::max();
    return nCents > kMost || nCents < -kMost ? kOverflowCents : static_cast<long long>(nCents);
}

// The marker is not an amount: it goes through unchanged, since with its sign turned it would no
// longer be recognised.
long long Negated(long long nCents) {
    return IsOverflowCents(nCents) ? kOverflowCents : -nCents;
}

long long Magnitude(long long nValue) {
    return nValue < 0 ? -nValue : nValue;
}

} // namespace

// The first word that names a role decides, not the order of the tests across words: "Skonto nach
// Rabatt" is a cash discount. A text without such a word, the empty text included, is a deduction.
EConditionRole RoleOfCondition(const std::string& strText) {
    for (const std::string& strWord : Words(strText)) {
        // VAT: MWST, MwSt., Mehrwertsteuer; TVA; IVA. The short names only
        // as words of their own: "iva" is part of many Italian words.
        if (strWord == "mwst" || strWord == "tva" || strWord == "iva" ||
            ContainsAny(strWord, {"mehrwertsteuer"}))
            return EConditionRole::Vat;
        if (ContainsAny(strWord, {"skonto", "escompte", "sconto"}))
            return EConditionRole::CashDiscount;
        if (ContainsAny(strWord, {"rabatt", "rabais", "ribasso"}))
            return EConditionRole::Discount;
    }
    return EConditionRole::Deduction;
}

// 12345 cents at 250 (2.50 %) give 3086250, with the half 3091250, and divided 309 cents. At -50
// they give -617250, then -622250, and so -62.
long long COfferCalculator::PercentOf(long long nBaseCents, long long nPercent) {
    if (IsOverflowCents(nBaseCents))
        return kOverflowCents;
    // In hundredths of a percent of a cent; the division truncates toward
    // zero, so the half added away from zero rounds half away from zero.
    const __int128 nProduct = static_cast<__int128>(nBaseCents) * nPercent;
    const __int128 nHalf = nProduct < 0 ? -5000 : 5000;
    return CheckedCents((nProduct + nHalf) / 10000);
}

// 1082 has a rest of 2 and becomes 1080; 1083 has a rest of 3 and becomes 1085; -1083 has a rest
// of -3 and becomes -1085.
long long COfferCalculator::RoundTo5Rappen(long long nCents) {
    if (IsOverflowCents(nCents))
        return kOverflowCents;
    const long long nRest = nCents % 5; // sign of nCents
    if (nRest == 0)
        return nCents;
    // A rest of 1 or 2 goes down, 3 or 4 up, away from zero: with whole
    // cents there is no half.
    const long long nDown = nCents - nRest;
    const bool bUp = Magnitude(nRest) >= 3;
    return CheckedCents(static_cast<__int128>(nDown) + (bUp ? (nCents < 0 ? -5 : 5) : 0));
}

// Example with a gross of 100000 cents: "Rabatt" 10 % takes off 10000, leaving 90000;
// "Baureinigung" -0.50 % of that is -450, leaving 89550; "Skonto" 2 % takes off 1791, so the net
// is 87759; "MWST" 8.1 % adds 7108, giving 94867. Rounding to 5 Rappen is a step of -2, and the
// offer sum is 94865.
COfferSum COfferCalculator::Compute(long long nGrossCents,
                                    const std::vector<CSiaCondition>& listConditions,
                                    bool bRoundTo5Rappen) {
    COfferSum sum;
    sum.nGrossCents = nGrossCents;
    sum.listSteps.push_back({EOfferStepKind::Gross, -1, EConditionRole::Deduction, 0, nGrossCents});
    long long nRunning = nGrossCents;

    // The conditions of one role, each on the amount before it.
    auto applyRole = [&](EConditionRole eRole) {
        bool bAny = false;
        // The whole list is searched once per role. A text has exactly one role, so a condition is
        // applied once, wherever it stands in the list.
        for (size_t i = 0; i < listConditions.size(); ++i) {
            const CSiaCondition& condition = listConditions[i];
            if (RoleOfCondition(condition.m_strText) != eRole)
                continue;
            bAny = true;
            long long nAmount = 0;
            if (condition.IsPercent()) {
                // Only a deduction keeps the sign it was typed with. For the other roles the sign
                // is dropped, so a discount of 2 % and one of -2 % both take off.
                const long long nPercent = eRole == EConditionRole::Deduction
                                               ? condition.m_nPercent
                                               : Magnitude(condition.m_nPercent);
                nAmount = PercentOf(nRunning, nPercent);
            } else {
                nAmount = eRole == EConditionRole::Deduction ? condition.m_nAmountCents
                                                             : Magnitude(condition.m_nAmountCents);
            }
            if (eRole == EConditionRole::Discount || eRole == EConditionRole::CashDiscount)
                nAmount = Negated(nAmount);
            if (eRole == EConditionRole::Vat)
                sum.nVatCents = AddCents(sum.nVatCents, nAmount);
            // Recorded before nRunning changes, because the step's base is the amount the
            // condition was applied to.
            sum.listSteps.push_back(
                {EOfferStepKind::Condition, static_cast<int>(i), eRole, nRunning, nAmount});
            // Conditions of the same role compound: two discounts of 10 % on 100000 take off 10000
            // and then 9000, leaving 81000.
            nRunning = AddCents(nRunning, nAmount);
        }
        return bAny;
    };
    auto total = [&](EOfferStepKind eKind) {
        sum.listSteps.push_back({eKind, -1, EConditionRole::Deduction, 0, nRunning});
    };

    // A discount of 0 % still brings its subtotal, since what counts is that such a condition
    // exists, not its amount.
    if (applyRole(EConditionRole::Discount))
        total(EOfferStepKind::Subtotal);
    if (applyRole(EConditionRole::Deduction))
        total(EOfferStepKind::BeforeSkonto);
    applyRole(EConditionRole::CashDiscount);
    total(EOfferStepKind::Net);
    sum.nNetCents = nRunning;
    // The net must be stored before this call, which moves nRunning on to the sum including VAT.
    sum.bHasVat = applyRole(EConditionRole::Vat);
    if (bRoundTo5Rappen) {
        const long long nRounded = RoundTo5Rappen(nRunning);
        // The marker cannot be used in a subtraction, so it is tested first.
        sum.nRoundingCents = IsOverflowCents(nRounded) ? kOverflowCents : nRounded - nRunning;
        if (sum.nRoundingCents != 0)
            sum.listSteps.push_back(
                {EOfferStepKind::Rounding, -1, EConditionRole::Deduction, 0, sum.nRoundingCents});
        nRunning = nRounded;
    }
    total(EOfferStepKind::OfferSum);
    sum.nOfferCents = nRunning;
    return sum;
}

COfferSum COfferCalculator::OfStore(const CSiaStore& store) {
    return Compute(CTotals::Pricing(store).nTotalCents, store.m_listConditions,
                   store.m_bRoundTo5Rappen);
}

std::string COfferCalculator::RoleText(EConditionRole eRole) {
    switch (eRole) {
    case EConditionRole::Discount:
        return CResourceTable::Text(kIdRoleDiscount);
    case EConditionRole::Deduction:
        return CResourceTable::Text(kIdRoleDeduction);
    case EConditionRole::CashDiscount:
        return CResourceTable::Text(kIdRoleCashDiscount);
    case EConditionRole::Vat:
        return CResourceTable::Text(kIdRoleVat);
    }
    return std::string();
}

// listConditions must be the list the steps were computed from, as a step holds only an index into
// it.
std::string COfferCalculator::StepText(const COfferStep& step,
                                       const std::vector<CSiaCondition>& listConditions,
                                       const COfferSum& sum) {
    switch (step.eKind) {
    case EOfferStepKind::Gross:
        return CResourceTable::Text(kIdOfferGross);
    case EOfferStepKind::Subtotal:
        return CResourceTable::Text(kIdOfferSubtotal);
    case EOfferStepKind::BeforeSkonto:
        return CResourceTable::Text(kIdOfferBeforeSkonto);
    case EOfferStepKind::Net:
        return CResourceTable::Text(kIdOfferNet);
    case EOfferStepKind::Rounding:
        return CResourceTable::Text(kIdOfferRounding);
    case EOfferStepKind::OfferSum:
        return CResourceTable::Text(sum.bHasVat ? kIdOfferSumInclVat : kIdOfferSumExclVat);
    case EOfferStepKind::Condition:
        break;
    }
    // The totals carry the index -1; an index outside the list gives an empty label rather than a
    // read past its end.
    if (step.nCondition < 0 || static_cast<size_t>(step.nCondition) >= listConditions.size())
        return std::string();
    const CSiaCondition& condition = listConditions[static_cast<size_t>(step.nCondition)];
    std::string strText = condition.m_strText.empty() ? RoleText(step.eRole) : condition.m_strText;
    // Shows the percentage with the sign it is stored with, although Compute may have dropped that
    // sign. A lump sum has no addition.
    if (condition.IsPercent())
        strText += " " + FormatPercent(condition.m_nPercent) + " %";
    return strText;
}

// Takes the gross total from the caller, so the lines need not be priced again for the status bar,
// as OfStore would do.
std::string COfferCalculator::StatusText(const CSiaStore& store, long long nGrossCents) {
    if (store.m_listConditions.empty())
        return std::string();
    const COfferSum sum = Compute(nGrossCents, store.m_listConditions, store.m_bRoundTo5Rappen);
    return FormatResource(
        CResourceTable::Text(sum.bHasVat ? kIdOfferStatusInclVat : kIdOfferStatusExclVat),
        {CTotals::GrandTotalText(sum.nOfferCents)});
}

std::string COfferCalculator::StatusSuffix(const CSiaStore& store, long long nGrossCents) {
    const std::string strText = StatusText(store, nGrossCents);
    return strText.empty() ? strText : " \u00B7 " + strText;
}

} // namespace tessaro
