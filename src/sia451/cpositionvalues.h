#pragma once
// Values derived from one position that the position grid shows. They read
// only the position's own fields.

#include "sia451/csiaposition.h"

#include <string>

namespace tessaro {

// Sum of the quantities in thousandths; 0 without lines. A quantity field
// holds at most 14 digits, so the sum of a position's lines fits.
long long TotalQuantity(const CSiaPosition& position);
// Every line has exactly the price of the first, and has a price when the
// first has one; true without lines.
bool HasUniformPrice(const CSiaPosition& position);
// Every line has the same kind letter; true without lines.
bool HasUniformKind(const CSiaPosition& position);
// Price of the first line in cents; 0 without lines.
long long FirstPrice(const CSiaPosition& position);
// The sum of the lines' amounts (AmountCents of each) in cents, whatever
// their kinds; 0 without lines. A position's amount is this sum, never its
// total quantity times its price, so that it adds up with the amounts of the
// lines and the totals.
long long TotalAmountCents(const CSiaPosition& position);

// The text a position's header row shows. nTextArt 1: the full text (the
// joined one when bWide), 2: its first two lines, other: none; an empty
// result falls back to the title.
std::string DisplayText(const CSiaPosition& position, int nTextArt, bool bWide);
// Lines of that text: all for text art 1, at most two for 2, else 1.
int DisplayLineCount(const CSiaPosition& position, int nTextArt, bool bWide);

} // namespace tessaro
