#pragma once
// The bill as an XLSX workbook: the sheet of the bill, one row per quantity
// line with the amount as a formula, the sums of the counted lines below
// it, and the sheet of the chapter totals. The export (cspreadsheetexport)
// decides where the file goes; this writes the workbook's content.

#include "exchange/cbillsheet.h"
#include "exchange/cspreadsheetexport.h"
#include "sia451/csiastore.h"

#include <string>
#include <vector>

namespace tessaro {

// The rows above the bill: three lines of the project header, a blank line,
// then the column headings; the data begin below them.
inline constexpr int kXlsxHeadingRow = 4;
inline constexpr int kXlsxFirstDataRow = 5;
// The rows below the bill: a blank row, a sum per chapter label, the total
// and the total of the rows a filter shows.
inline constexpr int kXlsxRowsAfterBill = 3;

// Writes the workbook of the bill into the file strPath, which the library
// creates by name. False with the library's reason in strReason; the file
// is then of no use.
bool WriteXlsxBook(const CSiaStore& store, const std::vector<CBillRow>& listRows,
                   const std::string& strPath, const CExportOptions& options,
                   std::string& strReason);

// "A" for column 0, "Z" for 25, "AA" for 26.
std::string XlsxColumnName(int nColumn);

} // namespace tessaro
