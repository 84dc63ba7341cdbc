#pragma once
// The offer file: what the user decided about the offer's conditions that
// the planner's files cannot hold, in a small JSON file beside file 1 of the
// set, "<base>.tessaro-offer.json". It travels with the tender's files and
// never changes them:
//   - the conditions the user added to a tender (file 0 in the store);
//   - the values of the tender's own conditions that do not go into their
//     records: lump sums, and percentages whose record is too short or does
//     not look as expected; each is matched to its record again by file,
//     number, form and text when the tender is read;
//   - whether the offer sum is rounded to 5 Rappen, when it is not.
// A tender for which none of these holds has no offer file.
//
// The writer (csiawriter.h) writes it with the set, atomically, under the
// set's lock; the loader reads it after the set. A file that cannot be read
// is passed over with a message: it never keeps the tender from opening.

#include "sia451/csiastore.h"
#include "sia451/cuserinteraction.h"

#include <string>

namespace tessaro {

// "<base>.tessaro-offer.json" of the set whose file 1 has this base.
std::string OfferFilePath(const std::string& strBase);

// The text of the offer file of the store; empty when the store has
// nothing to keep in one.
std::string OfferFileText(const CSiaStore& store);

// Applies the offer file beside the store's set, when there is one, to
// the conditions read from the tender. A damaged file is named in a
// message (no beep) and changes nothing; false then.
bool ReadOfferFile(CSiaStore& store, CUserInteraction& ui);

// Applies an offer file's text to the store; false (the store as it was)
// when it is not one.
bool ApplyOfferFileText(CSiaStore& store, const std::string& strText);

} // namespace tessaro
