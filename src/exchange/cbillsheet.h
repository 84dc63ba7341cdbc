#pragma once
// The layout of the bill as a spreadsheet, shared by the export that writes
// it and the import that reads it back: which columns there are, their
// headings, and one row per quantity line (a heading row for a position that
// carries only text).
//
// The hierarchy columns are those the position grid shows for the tender;
// the chapter column is always there, since the totals sheet sums by it.
// Three hidden columns close the row: whether the line counts in the totals
// (1 or 0), and the file number and price offset that name the line in the
// tender. Their headings are the same in every language, so that a sheet
// exported in French imports under a German program.

#include "sia451/csiastore.h"

#include <string>
#include <string_view>
#include <vector>

namespace tessaro {

enum class EBillColumn {
    Key,
    Title,
    Chapter,
    Ogl,
    Psl,
    Varg,
    Var,
    Lnr,
    Ekg,
    Et,
    Kind,
    Quantity,
    Unit,
    Price,
    Amount,
    Counted, // whether the line counts in the totals, for the user and the sums
    LongText,
    Counts,
    File,
    Offset
};

struct CBillColumn {
    EBillColumn eColumn;
    std::string strHeading;
    bool bHidden = false;
};

// One row of the bill: a quantity line of a position, or (pLine null) the
// heading row of a position without quantity lines.
struct CBillRow {
    const CSiaPosition* pPosition = nullptr;
    const CSiaQuantityLine* pLine = nullptr;
    bool bFirstOfPosition = false;
    bool bCounts = false; // the line counts in the totals (CTotals::Counts)
};

inline constexpr std::string_view kHeadingCounts = "tessaro-counts";
inline constexpr std::string_view kHeadingFile = "tessaro-file";
inline constexpr std::string_view kHeadingOffset = "tessaro-offset";

// Where the workbook puts a position's long text. A note per position
// makes a large workbook slow to open (Calc builds a drawing shape for
// each); a column costs no more than its cells.
enum class ELongText {
    HiddenColumn, // a column, hidden and wrapped, that the user may show
    Column,       // a column shown, the rows as high as their text
    Notes         // a note on the title (no column)
};

// The columns of the tender's bill, headings in the program's language;
// the long text is a column unless it goes into notes.
std::vector<CBillColumn> BillColumns(const CSiaStore& store,
                                     ELongText eLongText = ELongText::HiddenColumn);

// Every row in display order.
std::vector<CBillRow> BillRows(const CSiaStore& store);

// The text of a column that holds text (key, title, hierarchy codes, kind,
// unit, long text, whether the line counts) for the row; empty for the
// number columns.
std::string BillCellText(const CBillRow& row, EBillColumn eColumn);

// The heading of a column as the export writes it in any of the three
// languages: the import finds its columns by these.
bool IsBillHeading(std::string_view strCell, EBillColumn eColumn);

// Whether the text is the heading the export writes over a column other
// than the chapter column, in any language. A catalogue of that name heads
// its chapter column with the plain chapter heading instead.
bool IsReservedHeading(std::string_view strCell);

// A text written where a spreadsheet would read a formula (a CSV field):
// one that begins with "=", "+", "-" or "@", or with a tab or a carriage
// return that a spreadsheet may skip before it looks, gets a leading
// apostrophe, so that Excel and LibreOffice keep it as text (what OWASP
// advises against formula injection). Any other text stays as it is.
std::string TextOnlyCell(std::string_view strText);

// The text of such a cell as the tender has it: the apostrophe that
// TextOnlyCell put before it is taken off again.
std::string_view WithoutTextGuard(std::string_view strCell);

} // namespace tessaro
