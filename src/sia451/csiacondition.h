#pragma once
// The conditions of an offer: discount (Rabatt), further deductions, cash
// discount (Skonto) and VAT, as the planner sets them up in the tender's
// condition (C) records, and as the user adds them to a tender without any.
//
// What is known of a C record's columns (1-based): 1 "C"; 2-4 its running
// number (000 is a head record, line type 0); 5-7 a code of the kind of
// condition; 16-17 the subtotal it applies to; 42 the line type (1 for a
// condition); 44 "%" for a percentage, "P" for a lump sum; 62-74 a signed
// amount (sign and twelve digits, two decimals); 75-81 the signed
// percentage (sign and six digits, two decimals: "+000800" is 8.00 %);
// 93-122 the condition's text. Only the percentage is ever written back
// (into columns 75-81 of the condition's own record): the meaning of the
// other fields is not documented, so they stay as the planner wrote them.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tessaro {

// The form of a condition: a percentage of the amount before it, or a lump
// sum (column 44).
enum class EConditionForm : char { Percent = '%', LumpSum = 'P' };

struct CSiaCondition {
    int m_nNumber = 0;         // running number (columns 2-4); 0 for one the user added
    std::string m_strKindCode; // columns 5-7 as written
    std::string m_strSubtotal; // columns 16-17 as written
    EConditionForm m_eForm = EConditionForm::Percent;
    long long m_nPercent = 0;     // hundredths of a percent: 250 is 2.50 %
    long long m_nAmountCents = 0; // the lump sum
    std::string m_strText;        // columns 93-122, UTF-8

    // Where the record lies: its file of the set (0 for a condition the
    // user added, which lives in the offer file beside the set) and the
    // byte offset at which its line starts.
    int m_nFileNo = 0;
    long long m_nLineOffset = 0;
    // Columns 75-81 of the line hold a sign and six digits: a percentage
    // can be written there.
    bool m_bPercentFieldWritable = false;
    // The values as the file holds them, since the last load or save: a
    // value that differs from them is to be saved.
    long long m_nPercentInFile = 0;
    long long m_nAmountInFile = 0;

    bool IsPercent() const { return m_eForm == EConditionForm::Percent; }
    bool IsFromTender() const { return m_nFileNo > 0; }
    // The value changed and must be written somewhere.
    bool IsChanged() const {
        return m_nPercent != m_nPercentInFile || m_nAmountCents != m_nAmountInFile;
    }
    // The change goes into the condition's own record (a percentage whose
    // field looks as it should); otherwise the offer file keeps it.
    bool IsWrittenToRecord() const { return IsPercent() && m_bPercentFieldWritable; }
    bool operator==(const CSiaCondition&) const = default;
};

// First byte of the percentage field within its line (column 75), and its
// width; the writer checks the number (columns 2-4) and the form letter
// (column 44) before it writes.
constexpr int kConditionPercentOffset = 74;
constexpr int kConditionPercentWidth = 7;
constexpr int kConditionFormOffset = 43;

// A condition from one C record line (code page 850, without its line end):
// a record of line type 1 with "%" or "P" in column 44. A head record, or
// a line that is not such a record, gives nothing. A value field that does
// not hold a sign and digits reads as 0 (and the percentage is then not
// writable).
std::optional<CSiaCondition> ParseConditionRecord(std::string_view strLine);

// Whether a field holds a sign ("+", "-" or a blank) followed by digits
// only, or by blanks only (no value yet).
bool IsSignedDigitsField(std::string_view strField);

// The seven characters of columns 75-81 for a percentage in hundredths:
// "+000250" for 2.50 %. Empty when it does not fit (9999.99 % or more).
std::string FormatPercentField(long long nPercent);
constexpr long long kMaxPercent = 999'999;

// A percentage as the user types it ("2.5", "2,5", "-0.50", "8.1 %") in
// hundredths, by the rules of a typed price; nothing when it is not one
// number or does not fit the field.
std::optional<long long> ParsePercent(std::string_view strText);
// "2.50" for 250, "-0.50" for -50.
std::string FormatPercent(long long nPercent);

// Puts the values of listValues into listTarget: the percentages and lump
// sums of its tender conditions (the k-th of listValues' tender conditions
// to the k-th of listTarget's), then the conditions the user added, as
// listValues has them. Where each record lies and what its file holds stay
// as listTarget knows them, so that a change undone after a save is saved
// again.
void TakeConditionValues(std::vector<CSiaCondition>& listTarget,
                         const std::vector<CSiaCondition>& listValues);

} // namespace tessaro
