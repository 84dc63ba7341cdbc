#pragma once
// Numbers as the program reads them from files and shows them in cells.
//
// Everything here is independent of the C locale: under a French or Italian
// locale printf("%.2f") writes a comma, which would corrupt a tender file or
// an amount. Formatting and parsing use std::to_chars / std::from_chars.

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

// Texts of the number cells of the position grid. strKind is the quantity
// kind letter of the row ("" when the row shows no quantity).
//  - quantity: "%0.3f" with separators, empty for 0; "(…)" for kinds B and R,
//    "[…]" for C and S; kind W shows string 1004 ("per") whatever the value.
//  - price: "%0.2f" with separators, empty for 0.
//  - amount: "%0.2f" with separators, empty for 0; "(…)" for kinds Q, R, S
//    and for a line whose variant is not the selected one (bExcluded).
std::string FormatQuantityCell(double dValue, std::string_view strKind);
std::string FormatPriceCell(double dValue);
std::string FormatAmountCell(double dValue, std::string_view strKind, bool bExcluded);

// Reads a number cell back: the separators and brackets "'", "(", ")", "["
// and "]" removed, then ParseFieldNumber. A quantity cell of kind W ("per")
// reads as 0.
double ReadNumberCellText(std::string_view strText, bool bQuantityColumn, std::string_view strKind);

} // namespace tessaro
