/*
 * Turns the text of sheet cells into numbers, either as cents or as a double. Text cells go
 * through PlainNumber, which brings grouping, decimal sign and the "=digits/power of ten" form
 * down to one plain spelling that CellNumber then parses. Number cells skip that step, since their
 * text is already the writer's plain value. NumberCellCents is a path of its own: it prints the
 * value again with 15 significant digits and lets ParsePriceCents make the cents. No function
 * keeps state, and input that does not parse yields nullopt.
 */
#include "exchange/csheetnumber.h"

#include "sia451/cnumberformat.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace tessaro {

std::string TrimmedCellText(std::string_view str) {
    while (!str.empty() && (str.front() == ' ' || str.front() == '\t'))
        str.remove_prefix(1);
    while (!str.empty() && (str.back() == ' ' || str.back() == '\t' || str.back() == '\r'))
        str.remove_suffix(1);
    return std::string(str);
}

namespace {

// A number as our CSV writes it where a decimal point could be misread:
// "=855/10" (85.5), "=-25/10", "=18500": digits over a power of ten.
std::optional<std::string> FormulaNumber(std::string_view str) {
    // The caller has already seen the "=", so the view is not empty here.
    str.remove_prefix(1);
    std::string strSign;
    if (!str.empty() && str.front() == '-') {
        strSign = "-";
        str.remove_prefix(1);
    }
    const size_t nSlash = str.find('/');
    const std::string_view strDigits = str.substr(0, nSlash);
    const std::string_view strDivisor =
        nSlash == std::string_view::npos ? std::string_view("1") : str.substr(nSlash + 1);
    // The divisor must be 1 followed by at most six zeros. A second slash or any other operator
    // fails the digit checks, so no real formula is taken for a number.
    if (strDigits.empty() || strDigits.size() > 20 ||
        strDigits.find_first_not_of("0123456789") != std::string_view::npos || strDivisor.empty() ||
        strDivisor.size() > 7 || strDivisor.front() != '1' ||
        strDivisor.find_first_not_of('0', 1) != std::string_view::npos)
        return std::nullopt;
    const size_t nDecimals = strDivisor.size() - 1;
    std::string strNumber(strDigits);
    // Pads with zeros so that a digit is left before the point: "=5/100" has two decimals, "5"
    // becomes "005" and then "0.05".
    if (strNumber.size() <= nDecimals)
        strNumber.insert(0, nDecimals + 1 - strNumber.size(), '0');
    if (nDecimals)
        strNumber.insert(strNumber.size() - nDecimals, ".");
    return strSign + strNumber;
}

} // namespace

std::optional<long long> NumberCellCents(const std::string& strText) {
    double dValue = 0.0;
    const char* pEnd = strText.data() + strText.size();
    auto result = std::from_chars(strText.data(), pEnd, dValue);
    // The whole text must be consumed, so blanks around the number refuse it. from_chars also
    // accepts "inf" and "nan", which the last test rejects.
    if (result.ec != std::errc() || result.ptr != pEnd || !std::isfinite(dValue))
        return std::nullopt;
    char szDigits[64];
    auto printed = std::to_chars(szDigits, szDigits + sizeof(szDigits), dValue,
                                 std::chars_format::scientific, 14);
    // "-1.23450000000000e+03": sign, 15 digits, exponent.
    std::string_view strSci(szDigits, static_cast<size_t>(printed.ptr - szDigits));
    // The sign is taken off here and put back on the cents, so a negative amount is rounded by its
    // magnitude, like the positive one.
    const bool bNegative = strSci.front() == '-';
    if (bNegative)
        strSci.remove_prefix(1);
    const size_t nE = strSci.find('e');
    std::string strDigits(strSci.substr(0, 1));
    strDigits += strSci.substr(2, nE - 2);
    int nExponent = 0;
    // from_chars takes a minus but no plus, so the "+" of the exponent has to be skipped.
    std::from_chars(strSci.data() + nE + 1 + (strSci[nE + 1] == '+'), strSci.data() + strSci.size(),
                    nExponent);
    // From 1e15 on, the 15 digits are all before the point (and the value is
    // far beyond any price field).
    if (nExponent >= 15)
        return bNegative ? -kMaxCents : kMaxCents;
    // Place the point after digit nExponent + 1.
    std::string strPlain;
    // 1234.5 has exponent 3 and gives "1234.50000000000"; 0.05 has exponent -2 and gets one zero
    // after "0." before its digits. The return above keeps both substr positions within the 15
    // digits.
    if (nExponent < 0)
        strPlain = "0." + std::string(static_cast<size_t>(-nExponent - 1), '0') + strDigits;
    else
        strPlain = strDigits.substr(0, static_cast<size_t>(nExponent) + 1) + "." +
                   strDigits.substr(static_cast<size_t>(nExponent) + 1);
    std::optional<long long> nCents = ParsePriceCents(strPlain);
    if (nCents && bNegative)
        *nCents = -*nCents;
    return nCents;
}

bool HasDecimalComma(std::string_view str) {
    // What stands before the comma is not checked, and "1,250" counts as a decimal comma too.
    const size_t nComma = str.rfind(',');
    if (nComma == std::string_view::npos || str.find(',') != nComma ||
        str.find('.', nComma) != std::string_view::npos || nComma + 1 == str.size())
        return false;
    return str.substr(nComma + 1).find_first_not_of("0123456789 ") == std::string_view::npos;
}

std::optional<std::string> PlainNumber(std::string_view str, bool bCommaColumn) {
    while (!str.empty() && str.front() == ' ')
        str.remove_prefix(1);
    while (!str.empty() && str.back() == ' ')
        str.remove_suffix(1);
    if (!str.empty() && str.front() == '=')
        return FormulaNumber(str);
    std::string strSign;
    if (!str.empty() && (str.front() == '-' || str.front() == '+')) {
        if (str.front() == '-')
            strSign = "-";
        str.remove_prefix(1);
    }
    // The characters, with the blanks and apostrophes of grouping as 'g'.
    std::string strMarks;
    for (size_t i = 0; i < str.size(); ++i) {
        const std::string_view strRest = str.substr(i);
        // UTF-8 no-break space, narrow no-break space and typographic apostrophe. Each becomes a
        // single mark, so the counts of characters below are not thrown off by their two or three
        // bytes.
        if (strRest.rfind("\xC2\xA0", 0) == 0 || strRest.rfind("\xE2\x80\xAF", 0) == 0 ||
            strRest.rfind("\xE2\x80\x99", 0) == 0) {
            strMarks += 'g';
            i += strRest[0] == '\xC2' ? 1 : 2;
        } else if (str[i] == '\'' || str[i] == ' ') {
            strMarks += 'g';
        } else if ((str[i] >= '0' && str[i] <= '9') || str[i] == '.' || str[i] == ',') {
            strMarks += str[i];
        } else {
            return std::nullopt;
        }
    }
    const size_t nPoints = static_cast<size_t>(std::count(strMarks.begin(), strMarks.end(), '.'));
    const size_t nCommas = static_cast<size_t>(std::count(strMarks.begin(), strMarks.end(), ','));
    char chDecimal = 0;
    if (nPoints && nCommas) {
        // With both signs present the last one is the decimal sign and may occur only once:
        // "1.250,50" is 1250.50, while "1,250.50.3" is refused.
        chDecimal = strMarks.find_last_of(".,") == strMarks.rfind('.') ? '.' : ',';
        if ((chDecimal == '.' ? nPoints : nCommas) != 1)
            return std::nullopt;
    } else if (nPoints == 1 || nCommas == 1) {
        // A sign that occurs several times without the other is left as grouping, so "1.250.000"
        // is 1250000.
        chDecimal = nPoints ? '.' : ',';
        const size_t nAt = strMarks.find(chDecimal);
        if (chDecimal == '.' && bCommaColumn && strMarks.size() - nAt - 1 == 3 &&
            strMarks.find_first_not_of("0123456789", nAt + 1) == std::string::npos)
            chDecimal = 0;
    }
    const size_t nDecimal = chDecimal ? strMarks.find(chDecimal) : std::string::npos;
    std::string strInteger = strMarks.substr(0, nDecimal);
    const std::string strFraction =
        nDecimal == std::string::npos ? std::string() : strMarks.substr(nDecimal + 1);
    // Grouping marks are not accepted after the decimal sign.
    if (strFraction.find_first_not_of("0123456789") != std::string::npos)
        return std::nullopt;
    // The groups of the integer part: 1 to 3 digits, then 3 each.
    std::string strDigits;
    size_t nGroup = 0, nGroups = 0;
    // The loop runs one step past the end so that the last group is checked like the others.
    for (size_t i = 0; i <= strInteger.size(); ++i) {
        if (i == strInteger.size() || !(strInteger[i] >= '0' && strInteger[i] <= '9')) {
            // An empty group means a separator in front, at the end or doubled. Only a wholly
            // empty integer part passes, for ".5".
            if (nGroup == 0 && (i < strInteger.size() || nGroups))
                return std::nullopt;
            // "12'50" fails on its last group and "1250'000" on its first; "18500" without
            // separators may be of any length.
            if ((nGroups && nGroup != 3) || (!nGroups && i < strInteger.size() && nGroup > 3))
                return std::nullopt;
            ++nGroups;
            nGroup = 0;
            continue;
        }
        strDigits += strInteger[i];
        ++nGroup;
    }
    if (strDigits.empty() && strFraction.empty())
        return std::nullopt;
    // The result may begin or end with the point (".5", "5."), which from_chars accepts.
    return strSign + strDigits + (nDecimal == std::string::npos ? "" : "." + strFraction);
}

std::optional<double> CellNumber(const CSheetCell& cell, bool bCommaColumn) {
    std::string strText = TrimmedCellText(cell.strText);
    // bCommaColumn matters for text cells only; the point in a number cell is always the decimal
    // one.
    if (!cell.bNumber) {
        const std::optional<std::string> strPlain = PlainNumber(strText, bCommaColumn);
        if (!strPlain)
            return std::nullopt;
        strText = *strPlain;
    }
    double dValue = 0.0;
    const char* pEnd = strText.data() + strText.size();
    auto result = std::from_chars(strText.data(), pEnd, dValue);
    if (strText.empty() || result.ec != std::errc() || result.ptr != pEnd || !std::isfinite(dValue))
        return std::nullopt;
    return dValue;
}

} // namespace tessaro
