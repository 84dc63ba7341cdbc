#pragma once
// LibreOffice as the real client of our spreadsheets, for the tests: one
// private profile per test program, with recalculation on load forced, so
// that what LibreOffice reads back is what our formulas compute and never
// the values we cached. A sheet is edited as a contractor edits it, by a
// Basic macro that LibreOffice runs through its UNO interface (open, type,
// delete columns, sort, filter, save as XLSX, ODS, CSV); the values it
// computed come back as CSV files, one per sheet.
//
// tessaro-cli runs as a separate process in the folder of the test, as a
// contractor's script runs it.

#include "cprocessrun.h"
#include "ctestsupport.h"

#include <nlohmann/json.hpp>

#include <map>
#include <string>
#include <vector>

namespace tessaro::test {

using CCliRun = CProcessResult;

// One quantity line of the tender as "tessaro-cli --json list" shows it.
struct CTenderLine {
    std::string strKey;
    std::string strKind;
    double dQuantity = 0;
    bool bPriced = false;
    double dPrice = 0;
    int nFile = 0;
    long long nOffset = 0;
    std::map<std::string, std::string> mapCodes; // "chapter", "ogl", … as listed
};

// A CSV file as rows of fields (double quotes and doubled quotes undone).
std::vector<std::vector<std::string>> ParseCsvText(const std::string& strText, char chSeparator);

class CSheetClient {
public:
    // False when LibreOffice is not installed or its profile could not be
    // made: the caller skips then.
    static bool Start();
    static void Stop();

    // Runs the Basic statements strBody as the macro "Run" of the profile's
    // library, with the helpers below at hand, in a LibreOffice of its own.
    // True when it ran to its end; strError holds LibreOffice's error.
    //
    // Helpers of the macro: OpenDoc(path) opens a document hidden,
    // OpenDocWith(path, filter, options) with an import filter;
    // SaveWithPassword(doc, path, filter, password) stores it encrypted;
    // SaveAs(doc, path, filter, options) stores it; SaveValues(doc, path)
    // writes every sheet's values as CSV (comma, UTF-8) to
    // PATH-without-".csv"-SHEETNAME.csv; Bill(doc) is the sheet of the bill,
    // HeadingRow(sheet) its row of headings (0-based), ColumnOf(sheet,
    // heading) a column by its heading (-1 when there is none),
    // RowOf(sheet, key, n) the n-th row (from 0) of a position key, and
    // Fact(text) appends a line to the facts file (see Facts).
    static bool RunMacro(const std::string& strBody, std::string& strError);
    // The lines the last macro wrote with Fact.
    static std::vector<std::string> Facts();

    // soffice --convert-to FILTER FILE into OUT, as a user opens it;
    // strInFilter names the import filter (and its options).
    static bool Convert(const std::string& strFile, const std::string& strFilter,
                        const std::string& strOut, const std::string& strInFilter = "");

    // A text as a Basic string literal.
    static std::string BasicString(const std::string& strText);

private:
    static std::string ProfileUrl();
};

// tessaro-cli in the folder strDir, in German unless listEnv sets a
// language; HOME is a folder of the test's own.
CCliRun RunCli(const std::vector<std::string>& listArgs, const std::string& strDir,
               const std::vector<std::string>& listEnv = {});

// Every quantity line of the tender, by "tessaro-cli --json list".
std::vector<CTenderLine> TenderLines(const std::string& strDir, const std::string& strTender);

// "tessaro-cli --json totals": the total and the amount per chapter label.
struct CTenderTotals {
    double dTotal = 0;
    std::map<std::string, double> mapChapters;
};
CTenderTotals TenderTotals(const std::string& strDir, const std::string& strTender);

// The sheets of a workbook as SaveValues wrote them: the bill and the totals.
struct CSheetValues {
    std::vector<std::vector<std::string>> listBill;
    std::vector<std::vector<std::string>> listTotals;
    size_t nHeading = 0; // the row of the bill's headings
    // The column of a heading in the bill; npos when there is none.
    size_t Column(const std::string& strHeading) const;
    // The field of a row, empty beyond its end.
    static std::string Field(const std::vector<std::string>& listRow, size_t nColumn);
};
CSheetValues ReadValues(const std::string& strBase);

} // namespace tessaro::test
