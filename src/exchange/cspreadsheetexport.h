#pragma once
// The bill of quantities written as a spreadsheet, for contractors who
// calculate in Excel: one row per quantity line with unit price and amount
// columns, and (in XLSX) a second sheet with the chapter totals.
//
// The amount cells are formulas (quantity × unit price rounded to the cent)
// that carry the amount the program computes, so that a price typed in the
// spreadsheet computes at once and a viewer that does not recalculate still
// shows the right amount. Hidden columns hold the file number and the price
// offset of each line, so that the price import finds the line again
// however the user sorts or filters the rows.

#include "exchange/cbillsheet.h"
#include "sia451/csiastore.h"

#include <ostream>
#include <string>

namespace tessaro {

struct CExportOptions {
    // The long text: a hidden column by default (notes only when asked
    // for, as they slow the opening of a large workbook). A CSV has no
    // hidden columns and no notes: it holds the text only as a column shown.
    ELongText eLongText = ELongText::HiddenColumn;
    // A read-only file at the target is replaced only when the user said so.
    bool bReplaceReadOnly = false;
};

// Whether strOut names a file that exists and is read-only: one without a
// write permission, or one this user cannot open for writing. The export
// refuses to replace it unless bReplaceReadOnly is set.
bool ExportTargetIsReadOnly(const std::string& strOut);

// Writes the bill as XLSX or CSV, chosen by the extension of strOut (.xlsx /
// .csv, any letter case). False with a message in strError when it cannot
// (an unknown extension, a read-only target, a file that cannot be written,
// a bill longer than a sheet holds); nothing is left half-written under
// strOut then, and a file that was there stays as it was.
bool ExportBill(const CSiaStore& store, const std::string& strOut, const CExportOptions& options,
                std::string& strError);

// The CSV of the bill written to out (standard output, for
// "tessaro-cli export FILE -"): the same bytes ExportBill writes to a .csv
// file. False when out failed.
bool WriteBillCsv(const CSiaStore& store, const CExportOptions& options, std::ostream& out);

} // namespace tessaro
