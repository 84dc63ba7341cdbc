// Number cells and number fields.
//
// Input: 8 bytes of a double (and of an amount in cents), one byte that
// picks the quantity kind and the "excluded" flag, then arbitrary bytes read
// as a record field or a typed cell. Shorter inputs are field bytes only.
//
// Checks: the thousands separators sit every three digits of the integer
// part and nothing else changes; a cell of a finite value of sane size reads
// back as the value rounded to the cell's decimals, with the brackets its
// kind asks for; an amount cell shows its cents, and reads back as them;
// fields read as integers and decimals agree with a plain reference reading
// (saturating integers, correctly rounded decimals).

#include "fuzzsupport.h"
#include "res/cresourceids.h"
#include "res/cresourcetable.h"
#include "sia451/cnumberformat.h"

#include <cfloat>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

using namespace tessaro;

namespace {

// Beyond this a cell's decimals are lost in the double anyway.
constexpr double kSaneMagnitude = 1e15;

constexpr std::string_view kKinds[] = {"", "A", "B", "C", "Q", "R", "S", "W", "G", "X"};

bool IsDigit(char ch) {
    return ch >= '0' && ch <= '9';
}

// The apostrophes of FormatThousands: removed they give the number back,
// and they split the integer digits into groups of three from the right.
void CheckThousands(const std::string& strPlain) {
    std::string strGrouped = strPlain;
    FormatThousands(strGrouped);
    std::string strUngrouped;
    for (char ch : strGrouped)
        if (ch != '\'')
            strUngrouped += ch;
    FUZZ_CHECK(strUngrouped == strPlain);

    const size_t nPoint = std::min(strGrouped.find('.'), strGrouped.size());
    size_t nFirstDigit = 0;
    while (nFirstDigit < nPoint && !IsDigit(strGrouped[nFirstDigit]))
        ++nFirstDigit;
    size_t nRun = 0;
    for (size_t i = nPoint; i-- > nFirstDigit;) {
        if (strGrouped[i] == '\'') {
            FUZZ_CHECK(nRun == 3 && i > nFirstDigit);
            nRun = 0;
        } else {
            ++nRun;
        }
    }
    FUZZ_CHECK(nRun <= 3);
    FUZZ_CHECK(strGrouped.find('\'', nPoint) == std::string::npos);
}

double ExactlyRead(const std::string& strFixed) {
    double dValue = 0.0;
    const auto result = std::from_chars(strFixed.data(), strFixed.data() + strFixed.size(), dValue);
    FUZZ_CHECK(result.ec == std::errc() && result.ptr == strFixed.data() + strFixed.size());
    return dValue;
}

// A cell of a finite value: empty for 0, the fixed form with separators in
// the given brackets otherwise, read back as that fixed form.
void CheckCell(const std::string& strCell, double dValue, int nDecimals,
               std::string_view strBrackets, bool bQuantityColumn, std::string_view strKind) {
    if (dValue == 0.0) {
        FUZZ_CHECK(strCell.empty());
        FUZZ_CHECK(ReadNumberCellText(strCell, bQuantityColumn, strKind) == 0.0);
        return;
    }
    const std::string strFixed = FormatFixed(dValue, nDecimals);
    std::string strExpected = strFixed;
    FormatThousands(strExpected);
    if (!strBrackets.empty())
        strExpected = strBrackets[0] + strExpected + strBrackets[1];
    FUZZ_CHECK(strCell == strExpected);

    const double dBack = ReadNumberCellText(strCell, bQuantityColumn, strKind);
    FUZZ_CHECK(dBack == ExactlyRead(strFixed));
    // Rounded to the decimals, up to the spacing of doubles near the value.
    const double dHalfStep = 0.5 * std::pow(10.0, -nDecimals);
    FUZZ_CHECK(std::abs(dBack - dValue) <=
               dHalfStep * (1 + 1e-9) + 4 * DBL_EPSILON * std::abs(dValue));
}

// An amount cell of any number of cents: empty for 0, else the cents with
// two decimals and separators, in the brackets its kind or variant asks for.
void CheckAmountCell(long long nCents, std::string_view strKind, bool bExcluded) {
    const std::string strAmount = FormatAmountCell(nCents, strKind, bExcluded);
    if (nCents == 0) {
        FUZZ_CHECK(strAmount.empty());
        return;
    }
    // An amount beyond 64-bit cents is a text, never a number.
    if (IsOverflowCents(nCents)) {
        FUZZ_CHECK(FormatCents(nCents) == CResourceTable::Text(kIdAmountOverflow));
        FUZZ_CHECK(strAmount.find_first_of("0123456789") == std::string::npos);
        return;
    }
    const std::string strPlain = FormatCents(nCents);
    CheckThousands(strPlain);
    FUZZ_CHECK((strPlain[0] == '-') == (nCents < 0));
    const size_t nPoint = strPlain.find('.');
    FUZZ_CHECK(nPoint != std::string::npos && nPoint + 3 == strPlain.size());
    std::string strDigits;
    for (char ch : strPlain)
        if (IsDigit(ch))
            strDigits += ch;
    const unsigned long long nMagnitude = nCents < 0
                                              ? 0ULL - static_cast<unsigned long long>(nCents)
                                              : static_cast<unsigned long long>(nCents);
    FUZZ_CHECK(strDigits.substr(std::min(strDigits.find_first_not_of('0'), strDigits.size())) ==
               std::to_string(nMagnitude));

    std::string strExpected = strPlain;
    FormatThousands(strExpected);
    if (bExcluded || strKind == "Q" || strKind == "R" || strKind == "S")
        strExpected = "(" + strExpected + ")";
    FUZZ_CHECK(strAmount == strExpected);
    // Within the limit of amounts the cents are exact in a double.
    if (nCents >= -kMaxCents && nCents <= kMaxCents)
        FUZZ_CHECK(ReadNumberCellText(strAmount, false, strKind) ==
                   static_cast<double>(nCents) / 100);
}

void CheckCells(double dValue, std::string_view strKind) {
    // Whatever the value, a cell is text without surprises.
    const std::string strQuantity = FormatQuantityCell(dValue, strKind);
    const std::string strPrice = FormatPriceCell(dValue);
    for (const std::string* pCell : {&strQuantity, &strPrice})
        FUZZ_CHECK(fuzz::IsValidUtf8(*pCell));
    for (int nDecimals : {0, 2, 3})
        CheckThousands(FormatFixed(dValue, nDecimals));

    if (!std::isfinite(dValue) || std::abs(dValue) >= kSaneMagnitude)
        return;
    if (strKind == "W") {
        FUZZ_CHECK(strQuantity == CResourceTable::Text(1004));
        FUZZ_CHECK(ReadNumberCellText(strQuantity, true, strKind) == 0.0);
    } else {
        const std::string_view strBrackets = (strKind == "B" || strKind == "R")   ? "()"
                                             : (strKind == "C" || strKind == "S") ? "[]"
                                                                                  : "";
        CheckCell(strQuantity, dValue, 3, strBrackets, true, strKind);
    }
    CheckCell(strPrice, dValue, 2, "", false, "");
}

// The lenient readings, done the plain way.
struct CReference {
    bool bNegative = false;
    std::string strDigits;   // integer digits as written
    std::string strFraction; // fraction digits when the number has a point
};

CReference ReadReference(std::string_view strField) {
    CReference reference;
    size_t i = 0;
    while (i < strField.size() && (strField[i] == ' ' || strField[i] == '\t'))
        ++i;
    if (i < strField.size() && (strField[i] == '+' || strField[i] == '-'))
        reference.bNegative = strField[i++] == '-';
    while (i < strField.size() && IsDigit(strField[i]))
        reference.strDigits += strField[i++];
    if (i < strField.size() && strField[i] == '.')
        for (++i; i < strField.size() && IsDigit(strField[i]); ++i)
            reference.strFraction += strField[i];
    return reference;
}

void CheckFieldReading(std::string_view strField) {
    const CReference reference = ReadReference(strField);

    long long nMagnitude = 0;
    for (char ch : reference.strDigits)
        nMagnitude = std::min<long long>(nMagnitude * 10 + (ch - '0'), INT_MAX);
    const int nInteger = ParseFieldInteger(strField);
    FUZZ_CHECK(nInteger == (reference.bNegative ? -nMagnitude : nMagnitude));

    const double dNumber = ParseFieldNumber(strField);
    if (reference.strDigits.empty() && reference.strFraction.empty()) {
        FUZZ_CHECK(dNumber == 0.0);
        return;
    }
    // strtod rounds correctly and gives infinity beyond the largest double.
    const std::string strPlain =
        (reference.strDigits.empty() ? std::string("0") : reference.strDigits) + "." +
        (reference.strFraction.empty() ? std::string("0") : reference.strFraction);
    double dExpected = std::strtod(strPlain.c_str(), nullptr);
    if (reference.bNegative)
        dExpected = -dExpected;
    if (std::abs(dExpected) < DBL_MIN)
        FUZZ_CHECK(std::abs(dNumber) < DBL_MIN); // below the normal range: any tiny value will do
    else
        FUZZ_CHECK(dNumber == dExpected);
    // The integer part agrees, up to a fraction of nines that rounds up.
    if (nInteger != INT_MAX && nInteger != -INT_MAX)
        FUZZ_CHECK(std::abs(dNumber - nInteger) <= 1.0);

    // A typed cell is read the same way once its separators and brackets are gone.
    if (strField.find_first_of("'()[]") != std::string_view::npos)
        return;
    std::string strWithSeparators;
    for (char ch : strField) {
        strWithSeparators += ch;
        if (IsDigit(ch))
            strWithSeparators += '\'';
    }
    FUZZ_CHECK(ReadNumberCellText("(" + strWithSeparators + "]", false, "") == dNumber);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
    if (nSize >= 9) {
        double dValue = 0.0;
        std::memcpy(&dValue, pData, sizeof(dValue));
        long long nCents = 0;
        std::memcpy(&nCents, pData, sizeof(nCents));
        const uint8_t nSelector = pData[8];
        const std::string_view strKind = kKinds[nSelector % std::size(kKinds)];
        CheckCells(dValue, strKind);
        CheckAmountCell(nCents, strKind, (nSelector & 0x80) != 0);
        pData += 9;
        nSize -= 9;
    }
    CheckFieldReading(std::string_view(reinterpret_cast<const char*>(pData), nSize));
    return 0;
}
