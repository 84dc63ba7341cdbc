#include "sia451/cnumberformat.h"

#include "res/cresourceids.h"
#include "res/cresourcetable.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <utility>

namespace tessaro {

namespace {

bool IsBlank(char ch) {
    return ch == ' ' || ch == '\t';
}
bool IsDigit(char ch) {
    return ch >= '0' && ch <= '9';
}

// Formats a cell number: empty for zero, else fixed with separators.
std::string NumberText(double dValue, int nDecimals) {
    if (dValue == 0.0)
        return std::string();
    std::string strText = FormatFixed(dValue, nDecimals);
    FormatThousands(strText);
    return strText;
}

// A factor of an amount in whole units (thousandths of a quantity, cents of
// a price), rounded half away from zero; nothing when it is 2^62 units or
// more, which no product of two factors could be exact with.
std::optional<long long> AmountUnits(double dValue, double dUnitsPerOne) {
    constexpr double kMostUnits = 4611686018427387904.0; // 2^62
    const double dUnits = std::round(dValue * dUnitsPerOne);
    if (std::isnan(dUnits))
        return 0;
    if (dUnits >= kMostUnits || dUnits <= -kMostUnits)
        return std::nullopt;
    return static_cast<long long>(dUnits);
}

// The length of the thousands separator at the start of strText, 0 when
// there is none: the apostrophe, the typographic apostrophe and blanks.
size_t ThousandsSeparatorLength(std::string_view strText) {
    // The text is UTF-8: U+2019, U+00A0 and U+202F are spelt as their bytes.
    for (std::string_view strSeparator : {"'", " ", "\xE2\x80\x99", "\xC2\xA0", "\xE2\x80\xAF"})
        if (strText.substr(0, strSeparator.size()) == strSeparator)
            return strSeparator.size();
    return 0;
}

// The cents, or kOverflowCents when they do not fit (kOverflowCents itself
// is no amount).
long long CheckedCents(__int128 nCents) {
    constexpr long long kMost = std::numeric_limits<long long>::max();
    return nCents > kMost || nCents < -kMost ? kOverflowCents : static_cast<long long>(nCents);
}

} // namespace

long long AmountCents(double dQuantity, double dPrice) {
    const std::optional<long long> nQuantity = AmountUnits(dQuantity, 1000.0);
    const std::optional<long long> nPrice = AmountUnits(dPrice, 100.0);
    if (nQuantity == 0 || nPrice == 0)
        return 0;
    if (!nQuantity || !nPrice)
        return kOverflowCents;
    return AmountCents(*nQuantity, *nPrice);
}

long long FieldUnits(double dValue, double dUnitsPerOne) {
    constexpr long long kMostUnits = (1LL << 62) - 1;
    const std::optional<long long> nUnits = AmountUnits(dValue, dUnitsPerOne);
    if (!nUnits)
        return dValue < 0 ? -kMostUnits : kMostUnits;
    return *nUnits;
}

long long AmountCents(long long nThousandths, long long nCents) {
    // Each below 2^63, the product fits in 128 bits.
    const __int128 nThousandthCents = static_cast<__int128>(nThousandths) * nCents;
    // The division truncates toward zero, so the half added away from zero
    // rounds half away from zero.
    const __int128 nHalf = nThousandthCents < 0 ? -500 : 500;
    return CheckedCents((nThousandthCents + nHalf) / 1000);
}

long long AddCents(long long nA, long long nB) {
    if (IsOverflowCents(nA) || IsOverflowCents(nB))
        return kOverflowCents;
    return CheckedCents(static_cast<__int128>(nA) + nB);
}

std::string FormatCents(long long nCents) {
    if (IsOverflowCents(nCents))
        return CResourceTable::Text(kIdAmountOverflow);
    const unsigned long long nMagnitude = nCents < 0
                                              ? 0ULL - static_cast<unsigned long long>(nCents)
                                              : static_cast<unsigned long long>(nCents);
    char szBuffer[32];
    char* pEnd = szBuffer;
    if (nCents < 0)
        *pEnd++ = '-';
    pEnd = std::to_chars(pEnd, szBuffer + sizeof(szBuffer), nMagnitude / 100).ptr;
    *pEnd++ = '.';
    *pEnd++ = static_cast<char>('0' + nMagnitude / 10 % 10);
    *pEnd++ = static_cast<char>('0' + nMagnitude % 10);
    return std::string(szBuffer, pEnd);
}

std::string FormatThousandths(long long nThousandths) {
    const unsigned long long nMagnitude = nThousandths < 0
                                              ? 0ULL - static_cast<unsigned long long>(nThousandths)
                                              : static_cast<unsigned long long>(nThousandths);
    char szBuffer[32];
    char* pEnd = szBuffer;
    if (nThousandths < 0)
        *pEnd++ = '-';
    pEnd = std::to_chars(pEnd, szBuffer + sizeof(szBuffer), nMagnitude / 1000).ptr;
    *pEnd++ = '.';
    *pEnd++ = static_cast<char>('0' + nMagnitude / 100 % 10);
    *pEnd++ = static_cast<char>('0' + nMagnitude / 10 % 10);
    *pEnd++ = static_cast<char>('0' + nMagnitude % 10);
    return std::string(szBuffer, pEnd);
}

std::string FormatFixed(double dValue, int nDecimals) {
    // Large enough for the longest fixed form of any double.
    char szBuffer[512];
    auto result = std::to_chars(szBuffer, szBuffer + sizeof(szBuffer), dValue,
                                std::chars_format::fixed, nDecimals);
    if (result.ec != std::errc())
        return std::string("0");
    return std::string(szBuffer, result.ptr);
}

void FormatThousands(std::string& strNumber) {
    size_t nPoint = strNumber.find('.');
    if (nPoint == std::string::npos)
        nPoint = strNumber.size();
    long nPos = static_cast<long>(nPoint) - 3;
    while (nPos > 0) {
        if (strNumber[nPos - 1] == '-')
            break;
        strNumber.insert(static_cast<size_t>(nPos), 1, '\'');
        nPos -= 3;
    }
}

int ParseFieldInteger(std::string_view strField) {
    size_t i = 0;
    while (i < strField.size() && IsBlank(strField[i]))
        ++i;
    bool bNegative = false;
    if (i < strField.size() && (strField[i] == '+' || strField[i] == '-')) {
        bNegative = strField[i] == '-';
        ++i;
    }
    long long nValue = 0;
    while (i < strField.size() && IsDigit(strField[i])) {
        nValue = nValue * 10 + (strField[i] - '0');
        if (nValue > INT_MAX)
            nValue = INT_MAX; // fields are short; never overflow
        ++i;
    }
    return static_cast<int>(bNegative ? -nValue : nValue);
}

double ParseFieldNumber(std::string_view strField) {
    size_t i = 0;
    while (i < strField.size() && IsBlank(strField[i]))
        ++i;
    bool bNegative = false;
    if (i < strField.size() && (strField[i] == '+' || strField[i] == '-')) {
        bNegative = strField[i] == '-';
        ++i;
    }
    size_t nStart = i;
    while (i < strField.size() && IsDigit(strField[i]))
        ++i;
    size_t nIntegerDigits = i - nStart;
    size_t nFractionDigits = 0;
    if (i < strField.size() && strField[i] == '.') {
        size_t nFraction = i + 1;
        size_t j = nFraction;
        while (j < strField.size() && IsDigit(strField[j]))
            ++j;
        nFractionDigits = j - nFraction;
        if (nIntegerDigits + nFractionDigits > 0)
            i = j;
    }
    if (nIntegerDigits + nFractionDigits == 0)
        return 0.0;
    if (nFractionDigits == 0 && nIntegerDigits <= 15) {
        // Digits only, as the fields of a file hold them: every integer of
        // up to 15 digits is a double exactly, the one from_chars gives.
        long long nValue = 0;
        for (size_t k = nStart; k < nStart + nIntegerDigits; ++k)
            nValue = nValue * 10 + (strField[k] - '0');
        const double dValue = static_cast<double>(nValue);
        return bNegative ? -dValue : dValue;
    }
    // "12." and ".5" are numbers too; from_chars wants a digit on each side.
    std::string strNumber =
        nIntegerDigits ? std::string(strField.substr(nStart, nIntegerDigits)) : "0";
    if (nFractionDigits) {
        strNumber += '.';
        strNumber += strField.substr(nStart + nIntegerDigits + 1, nFractionDigits);
    }
    double dValue = 0.0;
    auto result = std::from_chars(strNumber.data(), strNumber.data() + strNumber.size(), dValue);
    // from_chars leaves the value alone when it is out of range. Too small
    // is as good as 0, but too large must not read as 0: a price typed with
    // hundreds of digits would quietly become no price at all.
    if (result.ec == std::errc::result_out_of_range &&
        strNumber.find_first_not_of('0') < (nIntegerDigits ? nIntegerDigits : 1))
        dValue = HUGE_VAL;
    return bNegative ? -dValue : dValue;
}

std::optional<long long> ParsePriceCents(std::string_view strText) {
    size_t i = 0;
    bool bNegative = false;
    if (i < strText.size() && (strText[i] == '+' || strText[i] == '-')) {
        bNegative = strText[i] == '-';
        ++i;
    }
    // The integer part, with its groups checked as they end. Beyond
    // kMaxCents the value is held there; the digits are still checked.
    long long nUnits = 0;
    bool bHuge = false;
    size_t nDigits = 0;
    size_t nGroup = 0; // digits since the last separator
    bool bGrouped = false;
    while (i < strText.size()) {
        if (IsDigit(strText[i])) {
            if (!bHuge) {
                nUnits = nUnits * 10 + (strText[i] - '0');
                bHuge = nUnits > kMaxCents / 100;
            }
            ++nDigits;
            ++nGroup;
            ++i;
            continue;
        }
        const size_t nSeparator = ThousandsSeparatorLength(strText.substr(i));
        if (nSeparator == 0)
            break;
        if (nGroup == 0 || nGroup > 3 || (bGrouped && nGroup != 3))
            return std::nullopt;
        bGrouped = true;
        nGroup = 0;
        i += nSeparator;
    }
    if (bGrouped && nGroup != 3)
        return std::nullopt;

    // The decimals: two make the cents, the third rounds them, the rest
    // cannot change a half-away-from-zero rounding.
    long long nCents = 0;
    if (i < strText.size() && (strText[i] == '.' || strText[i] == ',')) {
        size_t nDecimals = 0;
        for (++i; i < strText.size() && IsDigit(strText[i]); ++i, ++nDecimals) {
            const int nDigit = strText[i] - '0';
            if (nDecimals < 2)
                nCents += nDigit * (nDecimals == 0 ? 10 : 1);
            else if (nDecimals == 2 && nDigit >= 5)
                ++nCents;
        }
        nDigits += nDecimals;
    }
    if (i != strText.size() || nDigits == 0)
        return std::nullopt;
    const long long nValue = bHuge ? kMaxCents : std::min(nUnits * 100 + nCents, kMaxCents);
    return bNegative ? -nValue : nValue;
}

bool FitsPriceField(long long nCents) {
    return nCents >= -kMaxPriceCents && nCents <= kMaxPriceCents;
}

namespace {

// A quantity's number text in the brackets of its kind.
std::string DecoratedQuantity(std::string strText, std::string_view strKind) {
    if (strText.empty())
        return strText;
    if (strKind == "B" || strKind == "R")
        return "(" + strText + ")";
    if (strKind == "C" || strKind == "S")
        return "[" + strText + "]";
    return strText;
}

} // namespace

std::string FormatQuantityCell(double dValue, std::string_view strKind) {
    if (strKind == "W")
        return CResourceTable::Text(kIdPer);
    return DecoratedQuantity(NumberText(dValue, 3), strKind);
}

std::string FormatPriceCell(double dValue) {
    return NumberText(dValue, 2);
}

std::string QuantityCellText(long long nThousandths, std::string_view strKind) {
    if (strKind == "W")
        return CResourceTable::Text(kIdPer);
    std::string strText;
    if (nThousandths != 0) {
        strText = FormatThousandths(nThousandths);
        FormatThousands(strText);
    }
    return DecoratedQuantity(std::move(strText), strKind);
}

std::string PriceCellText(long long nCents) {
    if (nCents == 0)
        return std::string();
    std::string strText = FormatCents(nCents);
    FormatThousands(strText);
    return strText;
}

std::string FormatAmountCell(long long nCents, std::string_view strKind, bool bExcluded) {
    if (nCents == 0)
        return std::string();
    std::string strText = FormatCents(nCents);
    if (!IsOverflowCents(nCents))
        FormatThousands(strText);
    if (strKind == "Q" || strKind == "R" || strKind == "S" || bExcluded)
        return "(" + strText + ")";
    return strText;
}

double ReadNumberCellText(std::string_view strText, bool bQuantityColumn,
                          std::string_view strKind) {
    if (bQuantityColumn && strKind == "W")
        return 0.0;
    std::string strClean;
    strClean.reserve(strText.size());
    for (char ch : strText)
        if (ch != '\'' && ch != '(' && ch != ')' && ch != '[' && ch != ']')
            strClean += ch;
    return ParseFieldNumber(strClean);
}

} // namespace tessaro
