#pragma once
// Unit prices taken into the open tender from elsewhere: our own XLSX or CSV
// export after the contractor priced it in a spreadsheet, a TSV file as
// "tessaro-cli price --from" reads it, or another SIA 451 tender (a set or a
// packed .VSIA) priced earlier.
//
// The import is made in two steps: PlanPriceImport reads the source and
// matches it against the store without changing anything, so that the
// caller can show the preview (DescribeImport) first; ApplyPriceImport then
// puts the planned prices into the store. Saving them is the caller's.

#include "sia451/clineprices.h"
#include "sia451/csiastore.h"
#include "sia451/cuserinteraction.h"

#include <string>
#include <vector>

namespace tessaro {

enum class EImportAction {
    Price,     // an unpriced line gets a price
    Change,    // a priced line gets another price
    Unmatched, // a row or position of the source that matches no line
    Conflict,  // the source names different prices for one line
    Clear,     // a priced line loses its price (an emptied cell, when asked for)
    Note       // an edit of the source that is not taken (a changed quantity …)
};

struct CImportLine {
    EImportAction eAction = EImportAction::Unmatched;
    std::string strKey; // position key; for Unmatched the key the row names, if any
    int nFileNo = 0;    // the line (Price, Change, Clear, Note): file number and price offset
    int nPriceOffset = 0;
    bool bOldPriced = false;
    long long nOldCents = 0;
    long long nNewCents = 0;
    std::string
        strSource; // where the value came from: "Zeile 12", a position of the earlier tender
    // The same for a program: the row of the sheet or price list (from 1;
    // 0 for another source), the file name of the earlier tender (empty for
    // another source).
    int nSourceRow = 0;
    std::string strSourceFile;
    std::string strReason; // for Conflict, Unmatched and Note: why, or what was not taken
    // The price as the source wrote it (a cell's or a field's text), for a
    // price rounded to the cent on the way in: "0.125" became 13 cents.
    // Empty when the source held cents already (an earlier tender) or the
    // price needed no rounding.
    std::string strRounded;
    // A remark the preview adds to what happens to a line that gets its
    // price ("Preise streuen stark: …" for a suggestion from the library);
    // empty for none.
    std::string strNote;
};

struct CImportOptions {
    bool bOnlyUnpriced = false; // lines that have a price keep it
    // A price cell emptied in the sheet takes the line's price away; else
    // the line keeps its price and the plan notes the emptied cell.
    bool bClearEmptied = false;
};

struct CImportPlan {
    bool bRead = false;   // false: the source could not be read; nothing may change
    std::string strError; // then: the message naming the row, line or file
    std::vector<CImportLine> listLines;
};

// Reads the source and matches it against the store. Changes nothing. The
// kind of source is told by its content (a ZIP is an XLSX, a packed file or
// a file of a tender set is a tender) and otherwise by its extension (.tsv
// for the price list of "price --from", else CSV). ui is asked only while
// another tender is loaded (a missing file of its set).
CImportPlan PlanPriceImport(const CSiaStore& store, const std::string& strSource,
                            const CImportOptions& options, CUserInteraction& ui);

// The same of a text handed over instead of a file (standard input), named
// strName in the messages: a CSV sheet when it has the bill's heading row,
// as the export writes it, else a price list as "price --from" reads it.
CImportPlan PlanPriceImportText(const CSiaStore& store, std::string strBytes,
                                const std::string& strName, const CImportOptions& options);

// Whether a price written as strText has digits beyond the cents that are
// not zeros, so that taking it rounds it: "0.125", "12.3456", not "12.50"
// or "12.500". A number cell's stored value ("11.770000000000001", the
// writer's last binary digits) is judged by its value to a thousandth of a
// cent.
bool IsRoundedPrice(const std::string& strText, bool bNumberCell);

// The lines of the plan's Price and Change lines with the prices they get,
// and of its Clear lines with none; nothing for a plan that was not read.
std::vector<CLinePrice> ImportedPrices(CSiaStore& store, const CImportPlan& plan);
// Gives those lines their prices (SetLinePrices).
void ApplyPriceImport(CSiaStore& store, const CImportPlan& plan);

// The name of an action in the command-line tool's JSON: "price",
// "change", "unmatched", "conflict", "clear", "note".
const char* ImportActionName(EImportAction eAction);

// The preview as text lines in the program's language, the same the
// command-line tool prints: the lines that get a price, those whose price
// changes old -> new or is taken away, the rows that match nothing, the
// conflicts, the edits not taken, and the counts of each.
std::vector<std::string> DescribeImport(const CImportPlan& plan);

} // namespace tessaro
