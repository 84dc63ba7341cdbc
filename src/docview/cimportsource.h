#pragma once
// The prices of a price-import source as the source writes them, so that
// the preview can show where the import rounds one to the cent
// ("0.125 → 0.13"). The plan holds the cents only; this reads the same
// spreadsheet, CSV or TSV file again with the same readers and finds its
// price column by the same headings.

#include <map>
#include <string>

namespace tessaro {

// The price text of every row that names one, by the row's name as the
// plan gives it in CImportLine::strSource ("Zeile 12"); the text of a
// number cell carries a mark that IsRoundedPrice and ShownSourceText read.
// Empty for a tender (its prices are cents already) and for a file that
// cannot be read.
std::map<std::string, std::string> SourcePriceTexts(const std::string& strSource);

// Whether a price written as strText has digits beyond the cents that are
// not zeros, so that taking it means rounding it: "0.125", "12.3456", not
// "12.50" or "12.500". A number cell's stored value ("11.770000000000001")
// is judged by its value.
bool IsRoundedPrice(const std::string& strText, bool bNumberCell = false);
// A text of SourcePriceTexts as the user reads it in the source.
std::string ShownSourceText(const std::string& strText);

} // namespace tessaro
