/*
 * Reads conditions from fixed-column C records, converts percentages between hundredths, the
 * record field and typed text, and carries values from one list of conditions to another.
 * ParseConditionRecord checks the line's shape first, then cuts the fields by column and keeps a
 * second copy of both values, against which later changes are detected. FormatPercentField
 * produces the text for the same field that the parser reads, so both depend on the same width.
 */
#include "sia451/csiacondition.h"

#include "sia451/ccodepage.h"
#include "sia451/cnumberformat.h"

#include <algorithm>
#include <cstdlib>

namespace tessaro {

namespace {

// Columns nFirst to nLast (1-based, inclusive) as far as the line holds them.
std::string_view Columns(std::string_view strLine, size_t nFirst, size_t nLast) {
    // A start beyond the line must be caught here, since substr would throw. A line that ends
    // inside the field gives the part it has: columns 93 to 122 of a 100-byte line are 8 bytes.
    if (strLine.size() < nFirst)
        return std::string_view();
    const size_t nEnd = std::min(nLast, strLine.size());
    return strLine.substr(nFirst - 1, nEnd - (nFirst - 1));
}

std::string_view TrimRight(std::string_view strText) {
    while (!strText.empty() && strText.back() == ' ')
        strText.remove_suffix(1);
    return strText;
}

bool IsDigit(char ch) {
    return ch >= '0' && ch <= '9';
}

// The value of a signed-digits field of nWidth characters (sign and
// digits); nothing when the line does not hold the whole field or it
// holds something else.
std::optional<long long> SignedField(std::string_view strLine, size_t nFirst, size_t nWidth) {
    const std::string_view strField = Columns(strLine, nFirst, nFirst + nWidth - 1);
    if (strField.size() != nWidth || !IsSignedDigitsField(strField))
        return std::nullopt;
    long long nValue = 0;
    // "+000800" gives 800. A field of blanks passes the check but has no digits to add, so it
    // gives 0 rather than nothing.
    for (char ch : strField.substr(1))
        if (IsDigit(ch))
            nValue = nValue * 10 + (ch - '0');
    return strField[0] == '-' ? -nValue : nValue;
}

} // namespace

bool IsSignedDigitsField(std::string_view strField) {
    if (strField.size() < 2)
        return false;
    if (strField[0] != '+' && strField[0] != '-' && strField[0] != ' ')
        return false;
    const std::string_view strDigits = strField.substr(1);
    return std::all_of(strDigits.begin(), strDigits.end(), IsDigit) ||
           std::all_of(strDigits.begin(), strDigits.end(), [](char ch) { return ch == ' '; });
}

std::optional<CSiaCondition> ParseConditionRecord(std::string_view strLine) {
    // The length check also covers the reads at indexes 41 and 43 below, so it has to come first.
    if (strLine.size() <= static_cast<size_t>(kConditionFormOffset) || strLine[0] != 'C')
        return std::nullopt;
    if (strLine[41] != '1')
        return std::nullopt;
    const char chForm = strLine[kConditionFormOffset];
    if (chForm != '%' && chForm != 'P')
        return std::nullopt;
    const std::string_view strNumber = Columns(strLine, 2, 4);
    if (strNumber.size() != 3 || !std::all_of(strNumber.begin(), strNumber.end(), IsDigit))
        return std::nullopt;

    CSiaCondition condition;
    condition.m_nNumber = std::atoi(std::string(strNumber).c_str());
    condition.m_strKindCode = Cp850ToUtf8(TrimRight(Columns(strLine, 5, 7)));
    condition.m_strSubtotal = Cp850ToUtf8(TrimRight(Columns(strLine, 16, 17)));
    condition.m_eForm = chForm == '%' ? EConditionForm::Percent : EConditionForm::LumpSum;
    condition.m_strText = Cp850ToUtf8(TrimRight(Columns(strLine, 93, 122)));
    const std::optional<long long> nAmount = SignedField(strLine, 62, 13);
    // The offset counts from 0 and SignedField counts columns from 1, hence the + 1.
    const std::optional<long long> nPercent =
        SignedField(strLine, kConditionPercentOffset + 1, kConditionPercentWidth);
    condition.m_nAmountCents = nAmount.value_or(0);
    condition.m_nPercent = nPercent.value_or(0);
    // A blank field counts as writable because it reads as 0. A line that ends before the field
    // does is not, so there is no full field to write into.
    condition.m_bPercentFieldWritable = nPercent.has_value();
    // Equal copies make a freshly read condition count as unchanged. The file number and line
    // offset are left at 0 here, and until the file number is set the condition does not count as
    // one from the tender.
    condition.m_nAmountInFile = condition.m_nAmountCents;
    condition.m_nPercentInFile = condition.m_nPercent;
    return condition;
}

std::string FormatPercentField(long long nPercent) {
    // Besides refusing large values, this keeps the padding count below from wrapping around: at
    // most six digits remain. For -50 the digits "50" get four zeros, giving "-000050".
    if (nPercent > kMaxPercent || nPercent < -kMaxPercent)
        return std::string();
    std::string strDigits = std::to_string(nPercent < 0 ? -nPercent : nPercent);
    strDigits.insert(0, static_cast<size_t>(kConditionPercentWidth - 1) - strDigits.size(), '0');
    return (nPercent < 0 ? "-" : "+") + strDigits;
}

std::optional<long long> ParsePercent(std::string_view strText) {
    while (!strText.empty() && strText.front() == ' ')
        strText.remove_prefix(1);
    while (!strText.empty() && strText.back() == ' ')
        strText.remove_suffix(1);
    // "8.1 %" and "8.1%" as a contractor may write them.
    if (!strText.empty() && strText.back() == '%') {
        // Blanks are trimmed again after the sign is gone, so "8.1 %" becomes "8.1". Only one "%"
        // is taken off.
        strText.remove_suffix(1);
        while (!strText.empty() && strText.back() == ' ')
            strText.remove_suffix(1);
    }
    const std::optional<long long> nHundredths = ParsePriceCents(strText);
    if (!nHundredths || *nHundredths > kMaxPercent || *nHundredths < -kMaxPercent)
        return std::nullopt;
    return nHundredths;
}

std::string FormatPercent(long long nPercent) {
    // Hundredths of a percent have the same scale as cents, so the price format fits.
    return FormatCents(nPercent);
}

// Two tender conditions T1, T2 and an added U, given values V1, W, V2 with W added, become T1 with
// V1, T2 with V2, then W. The result is built apart and moved in at the end, so listTarget is
// unchanged while it is being read.
void TakeConditionValues(std::vector<CSiaCondition>& listTarget,
                         const std::vector<CSiaCondition>& listValues) {
    std::vector<CSiaCondition> listResult;
    size_t nValue = 0;
    for (const CSiaCondition& target : listTarget) {
        // The target's own added conditions are dropped, as those of listValues replace them
        // below.
        if (!target.IsFromTender())
            continue;
        while (nValue < listValues.size() && !listValues[nValue].IsFromTender())
            ++nValue;
        CSiaCondition condition = target;
        // When listValues has fewer tender conditions, the remaining targets keep their own
        // values. Surplus ones are ignored.
        if (nValue < listValues.size()) {
            condition.m_nPercent = listValues[nValue].m_nPercent;
            condition.m_nAmountCents = listValues[nValue].m_nAmountCents;
            ++nValue;
        }
        listResult.push_back(std::move(condition));
    }
    for (const CSiaCondition& value : listValues)
        if (!value.IsFromTender())
            listResult.push_back(value);
    listTarget = std::move(listResult);
}

} // namespace tessaro
