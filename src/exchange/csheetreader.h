#pragma once
// Reads the cells of a spreadsheet as text, for the price import: a sheet
// of an XLSX workbook (as written by us, Excel or LibreOffice) or of an
// OpenDocument spreadsheet, or a CSV file. The file is outside input: sizes are capped before
// anything is unpacked, and nothing in it names a path that is opened.

#include <functional>
#include <string>
#include <vector>

namespace tessaro {

// What a workbook's cell holds. Only text and numbers can be prices: a truth
// value reads as 1 or 0 and a date as its count of days, which would pass
// for a price without a word.
enum class ESheetCellKind { Text, Number, Boolean, Error, Date };

struct CSheetCell {
    std::string strText;  // a number cell: its value as the file stores it ("1250.5")
    bool bNumber = false; // eKind is Number
    // A CSV holds text only; an XLSX cell as its type and style say. A
    // truth value keeps "1" or "0", an error its code ("#DIV/0!"), a date
    // the number or text the file stores.
    ESheetCellKind eKind = ESheetCellKind::Text;
};

struct CSheetRow {
    int nRow = 0; // the row number the user sees (CSV: the line the record starts on)
    std::vector<CSheetCell> listCells; // by column, from column A; missing cells are empty
};

struct CSheetTable {
    std::string strName;             // a workbook's sheet: its name
    std::vector<CSheetRow> listRows; // in file order
};

// The largest sheet of a workbook and the largest CSV file read; a ZIP
// bomb ends here instead of filling memory. Our own export of 100,000
// positions has a sheet of some 80 MB; this admits three times that. The
// sheet is parsed whole, at some eight times its size in memory: more
// would need a reader that streams it.
inline constexpr unsigned long long kMaxSheetBytes = 256ull << 20;
// The largest other part (the shared strings, the styles, the workbook):
// the shared strings of that export take some 3 MB.
inline constexpr unsigned long long kMaxPartBytes = 64ull << 20;
// The most text the cells of a table may hold together: a shared string is
// copied into every cell that names it, so a small workbook could ask for
// gigabytes.
inline constexpr unsigned long long kMaxSheetTextBytes = 256ull << 20;
// The most cells kept of a table (a bill of 100,000 positions has some
// two and a half million, as many as a sheet at the size limit), and the
// last column read of a sheet: a few bytes of a file must not make a table
// of gigabytes.
inline constexpr size_t kMaxSheetCells = 8'000'000;
inline constexpr int kMaxSheetColumns = 1024;

// OtherFormat: a workbook of a kind that is not read, named in strDetail
// by its usual extension ("xls" for Excel 97 to 2003, "fods" for a flat
// OpenDocument file).
enum class ESheetError { None, Unreadable, Protected, Damaged, TooLarge, OtherFormat };

// A sheet of an XLSX workbook: the first that fnWanted accepts, in the
// workbook's order (the first sheet when none is accepted, or without
// fnWanted). On failure the kind of error and, for a damaged file, what
// is wrong in strDetail; for a sheet too large to read, strDetail is the
// sheet's name (empty when the workbook is too large before its sheet is
// known).
ESheetError ReadXlsxTable(const std::string& strPath, CSheetTable& table, std::string& strDetail,
                          const std::function<bool(const CSheetTable&)>& fnWanted = {});

// A sheet of an OpenDocument spreadsheet (.ods, as LibreOffice saves it),
// chosen and failing as ReadXlsxTable does. A cell of a number, currency
// or percentage is a number by its value, as is a formula by the value
// LibreOffice computed; repeated rows and columns are read as many times
// as they hold something.
ESheetError ReadOdsTable(const std::string& strPath, CSheetTable& table, std::string& strDetail,
                         const std::function<bool(const CSheetTable&)>& fnWanted = {});

// A CSV file: UTF-8 with or without a byte-order mark, fields separated by
// ";" (as a Swiss Excel writes them), or by a tab or "," when the first
// line that is not blank holds no ";"; fields in double quotes may hold
// separators, quotes ("") and line breaks.
ESheetError ReadCsvTable(const std::string& strPath, CSheetTable& table, std::string& strDetail);

// A TSV file read as a CSV file whose fields are always separated by tabs,
// whatever its lines hold.
ESheetError ReadTsvTable(const std::string& strPath, CSheetTable& table, std::string& strDetail);

// The same of a text already read (standard input), its bytes as the file
// would hold them.
ESheetError ReadCsvText(std::string strBytes, CSheetTable& table, std::string& strDetail);
ESheetError ReadTsvText(std::string strBytes, CSheetTable& table, std::string& strDetail);

// The first bytes of a file (fewer when it is shorter; empty when it
// cannot be read).
std::string FileStart(const std::string& strPath, size_t nBytes);

} // namespace tessaro
