#pragma once
// Numbers as the cells of a sheet hold them, for the price import: a number
// cell by the value its writer stored, a text as a contractor or a
// spreadsheet of any locale writes numbers. Independent of the C locale.

#include "exchange/csheetreader.h"

#include <optional>
#include <string>
#include <string_view>

namespace tessaro {

// The text of a cell without the blanks and tabs around it, and without the
// carriage return a CSV line may end in.
std::string TrimmedCellText(std::string_view str);

// A number cell holds the binary value as its writer printed it, up to 17
// digits ("11.770000000000001"). Excel shows and computes with 15
// significant digits, so the cents are taken from the value cut to those:
// a price the user sees as 1.005 is 1.01, as when typed into the grid.
std::optional<long long> NumberCellCents(const std::string& strText);

// Whether a text writes a number with a decimal comma: one comma, after
// any point, followed by digits alone ("18.500,00", "85,5", "1 250,50").
bool HasDecimalComma(std::string_view str);

// A number written by a contractor or a spreadsheet of any locale, as
// "[-]digits[.digits]": grouped by apostrophes, blanks or the separator
// that is not the decimal one ("1'250.50", "1 250,5", "18.500,00",
// "1,250.50"); our CSV's "=855/10". With one point or comma alone, that is
// the decimal separator, but in a column written with decimal commas a
// point before three digits groups thousands ("18.500" is 18500 there).
// Groups are of three digits after the first; anything else is no number.
std::optional<std::string> PlainNumber(std::string_view str, bool bCommaColumn);

// A number of a cell: a number cell by its value, a text as PlainNumber
// reads it; nothing for an empty cell or a text that is no number.
std::optional<double> CellNumber(const CSheetCell& cell, bool bCommaColumn = false);

} // namespace tessaro
