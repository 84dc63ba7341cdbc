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

#include "sia451/csiastore.h"

#include <string>

namespace tessaro {

struct CExportOptions {
    bool bLongTextColumn = false; // long text as a wrapped column (else as a cell note)
};

// Writes the bill as XLSX or CSV, chosen by the extension of strOut (.xlsx /
// .csv, any letter case). False with a message in strError when it cannot
// (an unknown extension, a file that cannot be written); nothing is left
// half-written under strOut then.
bool ExportBill(const CSiaStore& store, const std::string& strOut, const CExportOptions& options,
                std::string& strError);

} // namespace tessaro
