#pragma once
// Numbers as the program reads them from files and shows them in cells.
//
// Everything here is independent of the C locale: under a French or Italian
// locale printf("%.2f") writes a comma, which would corrupt a tender file or
// an amount. Formatting and parsing use std::to_chars / std::from_chars.

#include <limits>
#include <optional>
#include <string>
#include <string_view>

namespace tessaro {

// The value with exactly nDecimals decimals and "." as decimal point, as
// "%0.*f" writes it in the C locale.
std::string FormatFixed(double dValue, int nDecimals);

// Inserts the apostrophe as thousands separator into a number already
// formatted with "." as decimal point (or without one):
// -1234567.89 -> -1'234'567.89, 123456 -> 123'456, -123.45 unchanged.
void FormatThousands(std::string& strNumber);

// A record field read as an integer: leading blanks skipped, an optional
// sign, then digits up to the first other character; no digits give 0.
int ParseFieldInteger(std::string_view strField);

// A record field read as a decimal number in the same lenient way: leading
// blanks, optional sign, digits, optional point and fraction. Nothing else
// is accepted (no exponent, no "inf"); no digits give 0.0. A number beyond
// the range of double gives infinity with its sign.
double ParseFieldNumber(std::string_view strField);

// Money in whole cents.
//
// A line's amount is its quantity times its unit price, rounded half away
// from zero to the cent, and every view shows that amount and every total
// adds it, so that the amounts printed of a chapter add up to the chapter's
// printed total.
//
// The product of the two doubles is no good for this: a file holds the
// quantity with three decimals and the price with two, but 1.005 as a
// double is 1.00499999…, and whether its half cent goes up or down would
// depend on the binary error. So the quantity is rounded to whole
// thousandths and the price to whole cents first (for a value read from a
// file that only removes the error of its double, which is far below half a
// unit), the two integers are multiplied exactly in 128 bits, and that
// product, in thousandths of a cent, is rounded half away from zero to
// cents.
//
// Amounts and sums of amounts are exact in 64-bit cents, up to
// ±92'233'720'368'547'758.07 francs: far beyond any tender, and beyond the
// ten trillion francs that a hundred thousand lines at the largest prices
// add up to. An amount or a sum that does not fit is kOverflowCents, which
// every view shows as the text 1180 ("Betrag zu gross") instead of a number
// that would be wrong without a word; any sum with it is kOverflowCents too.
// A factor that is not a number counts as 0.
inline constexpr long long kOverflowCents = std::numeric_limits<long long>::min();
inline bool IsOverflowCents(long long nCents) {
    return nCents == kOverflowCents;
}
long long AmountCents(double dQuantity, double dPrice);
// The same for the integers a file holds: a quantity in thousandths and a
// price in cents.
long long AmountCents(long long nThousandths, long long nCents);
// A number read from a file field in whole units (1000 per one for a
// quantity, 100 for a price), rounded half away from zero; 0 for a value
// that is not a number, the largest magnitude that multiplies exactly
// (2^62 - 1 units) for one beyond it.
long long FieldUnits(double dValue, double dUnitsPerOne);
// nA + nB; kOverflowCents when either is, or when the sum does not fit.
long long AddCents(long long nA, long long nB);
// The largest magnitude a typed or imported price is held within (see
// ParsePriceCents); a price field holds far less (kMaxPriceCents).
constexpr long long kMaxCents = 999'999'999'999'999;
// The amount with "." as decimal point and two decimals, without
// separators: 123456 -> "1234.56", -5 -> "-0.05", 0 -> "0.00";
// kOverflowCents gives the text 1180.
std::string FormatCents(long long nCents);
// A quantity in thousandths with "." and three decimals, without
// separators: 85500 -> "85.500", -5 -> "-0.005".
std::string FormatThousandths(long long nThousandths);

// Texts of the number cells of the position grid. strKind is the quantity
// kind letter of the row ("" when the row shows no quantity).
//  - quantity: "%0.3f" with separators, empty for 0; "(…)" for kinds B and R,
//    "[…]" for C and S; kind W shows string 1004 ("per") whatever the value.
//  - price: "%0.2f" with separators, empty for 0.
//  - amount (in cents): FormatCents with separators, empty for 0; "(…)" for
//    kinds Q, R, S and for a line whose variant is not the selected one
//    (bExcluded); kOverflowCents shows the text 1180.
std::string FormatQuantityCell(double dValue, std::string_view strKind);
std::string FormatPriceCell(double dValue);
std::string FormatAmountCell(long long nCents, std::string_view strKind, bool bExcluded);
// The quantity and price cells of the integers a line holds, as the two
// above format them.
std::string QuantityCellText(long long nThousandths, std::string_view strKind);
std::string PriceCellText(long long nCents);
// An amount cell is never made from a double: that would cut the cents off
// an unrounded product.
std::string FormatAmountCell(double, std::string_view, bool) = delete;

// A price as a contractor types or writes it, in whole cents; nothing when
// the text is not one number. The rule, the same in the grid and the
// command-line tool:
//  - an optional sign "+" or "-" in front, then digits with at most one
//    decimal separator, "." or "," ("12,5" and "12.5" are both 12.50;
//    ".5" and "12." are numbers too);
//  - the integer part may be grouped by thousands with the apostrophe "'",
//    the typographic apostrophe U+2019 or a blank (space, no-break space
//    U+00A0, narrow no-break space U+202F): a first group of one to three
//    digits, then groups of exactly three ("1'250.50", "1 250 000");
//  - nothing else: no blanks around the number, no exponent, no second
//    sign or decimal separator, no separator in the decimals. So "1.250,50"
//    and "1,2,3" are refused rather than guessed at, and "12 3" is not 123.
// More decimals than cents are rounded half away from zero on the digits
// themselves (1.005 -> 101, -0.025 -> -3), never on a binary double.
// A number beyond ±kMaxCents gives ±kMaxCents, which no price field holds.
std::optional<long long> ParsePriceCents(std::string_view strText);
// The largest price in cents that the price field of a tender file holds
// (twelve digits: 9'999'999'999.99), whatever its sign.
constexpr long long kMaxPriceCents = 999'999'999'999;
bool FitsPriceField(long long nCents);

// Reads a number cell back: the separators and brackets "'", "(", ")", "["
// and "]" removed, then ParseFieldNumber. A quantity cell of kind W ("per")
// reads as 0.
double ReadNumberCellText(std::string_view strText, bool bQuantityColumn, std::string_view strKind);

} // namespace tessaro
