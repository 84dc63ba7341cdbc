#pragma once
// The planning of a price import from a sheet: our XLSX or CSV export (or
// a sheet saved from it by Excel or LibreOffice) read into a table, matched
// row by row against the tender. Changes nothing; see cpriceimport.h.

#include "exchange/cpriceimport.h"
#include "exchange/csheetreader.h"

#include <string>

namespace tessaro {

// The plan of the table read from strSource (named in the messages). Every
// row that names a price ends as matched, unmatched or in a conflict; an
// edit the import does not take (a changed quantity, an emptied price) is
// a note of the plan.
CImportPlan PlanFromSheetTable(const CSiaStore& store, const CSheetTable& table,
                               const std::string& strSource, const CImportOptions& options);

// Whether the table has the bill's heading row (the key and the price
// column): of a workbook's sheets, the bill is the one that has it.
bool HasBillHeading(const CSheetTable& table);

} // namespace tessaro
