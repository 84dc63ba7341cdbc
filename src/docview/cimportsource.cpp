/*
 * Reads a price source a second time to get the text of each price, and judges whether such a text
 * has more digits than cents can hold. SourcePriceTexts puts kNumberMark before the text of a
 * spreadsheet's number cell; IsRoundedPrice then goes by the value, and ShownSourceText takes the
 * mark off for display. A text from the map should therefore pass through ShownSourceText before a
 * user sees it.
 */
#include "docview/cimportsource.h"

#include "exchange/cbillsheet.h"
#include "exchange/csheetreader.h"
#include "packing/cpackedfile.h"
#include "res/cresourceids.h"
#include "res/cresourcetable.h"

#include <charconv>
#include <cmath>

namespace tessaro {

namespace {

// For "  12.5 " the first kept character is at 2 and the last at 5, so 4 characters are copied.
// Text of blanks alone returns early, which ensures that the second search finds something.
std::string Trim(const std::string& strText) {
    const size_t nStart = strText.find_first_not_of(" \t\r\n");
    if (nStart == std::string::npos)
        return {};
    return strText.substr(nStart, strText.find_last_not_of(" \t\r\n") - nStart + 1);
}

// Changes ASCII letters only, whatever the locale, and leaves the bytes of other UTF-8 letters as
// they are.
std::string Lower(std::string str) {
    for (char& ch : str)
        if (ch >= 'A' && ch <= 'Z')
            ch = static_cast<char>(ch - 'A' + 'a');
    return str;
}

std::string RowName(int nRow) {
    return FormatResource(CResourceTable::Text(kIdImportRow), {std::to_string(nRow)});
}

// A number cell's text marked as such, so that IsRoundedPrice judges its value.
constexpr char kNumberMark = '\x01';

} // namespace

// Any read error gives an empty map, and strDetail is dropped.
std::map<std::string, std::string> SourcePriceTexts(const std::string& strSource) {
    std::map<std::string, std::string> mapTexts;
    if (IsPackedFile(strSource))
        return mapTexts;
    CSheetTable table;
    std::string strDetail;
    // An xlsx file is a ZIP archive and starts with "PK", so the content and not the extension
    // chooses the reader.
    const bool bXlsx = FileStart(strSource, 2) == "PK";
    const ESheetError eError = bXlsx ? ReadXlsxTable(strSource, table, strDetail)
                                     : ReadCsvTable(strSource, table, strDetail);
    if (eError != ESheetError::None)
        return mapTexts;
    const size_t nDot = strSource.rfind('.');
    const bool bTsv =
        !bXlsx && nDot != std::string::npos && Lower(strSource.substr(nDot)) == ".tsv";
    // A TSV has no heading row, so its rows count from the first one on. Rows with another number
    // of cells are passed over, and no text gets the number mark.
    if (bTsv) {
        // key<TAB>price or key<TAB>offset<TAB>price.
        for (const CSheetRow& row : table.listRows)
            if (row.listCells.size() == 2 || row.listCells.size() == 3)
                mapTexts[RowName(row.nRow)] = Trim(row.listCells.back().strText);
        return mapTexts;
    }
    // The heading row: the first with the key and the price column.
    size_t nHeading = 0;
    int nKey = -1, nPrice = -1;
    for (; nHeading < table.listRows.size(); ++nHeading) {
        // Both are reset for each row, so the two headings must stand in the same row. Within a
        // row the first match of each wins, and one cell cannot serve as both.
        nKey = nPrice = -1;
        const CSheetRow& row = table.listRows[nHeading];
        for (size_t i = 0; i < row.listCells.size(); ++i) {
            if (nKey < 0 && IsBillHeading(row.listCells[i].strText, EBillColumn::Key))
                nKey = static_cast<int>(i);
            else if (nPrice < 0 && IsBillHeading(row.listCells[i].strText, EBillColumn::Price))
                nPrice = static_cast<int>(i);
        }
        if (nKey >= 0 && nPrice >= 0)
            break;
    }
    // Without a heading row nHeading equals the number of rows, so the loop does not run and an
    // nPrice of -1 is never used as an index.
    for (size_t i = nHeading + 1; i < table.listRows.size(); ++i) {
        const CSheetRow& row = table.listRows[i];
        // A row may end before the price column.
        if (static_cast<size_t>(nPrice) >= row.listCells.size())
            continue;
        const CSheetCell& cell = row.listCells[static_cast<size_t>(nPrice)];
        const std::string strText = Trim(cell.strText);
        if (!strText.empty())
            mapTexts[RowName(row.nRow)] = cell.bNumber ? kNumberMark + strText : strText;
    }
    return mapTexts;
}

// A marked text calls the function once more without its mark and as a number cell, so callers
// need not pass bNumberCell for texts from the map.
bool IsRoundedPrice(const std::string& strText, bool bNumberCell) {
    if (!strText.empty() && strText.front() == kNumberMark)
        return IsRoundedPrice(strText.substr(1), true);
    if (bNumberCell) {
        // The writer's last digits of a binary value are no decimals of
        // the price; a rest of a thousandth of a cent and more is.
        double dValue = 0.0;
        // from_chars reads a decimal point in every locale; text that does not start with a number
        // counts as not rounded.
        const auto result =
            std::from_chars(strText.data(), strText.data() + strText.size(), dValue);
        if (result.ec != std::errc() || !std::isfinite(dValue))
            return false;
        // 0.125 gives 12.5 cents, half a cent from a whole one, so it is rounded.
        // 11.770000000000001 differs from 1177 cents by far less than 0.001 and is not.
        const double dCents = std::fabs(dValue) * 100.0;
        return std::fabs(dCents - std::round(dCents)) > 1e-3 && dCents < 1e15;
    }
    // The last point or comma counts as the decimal sign, so in "1.234,50" the decimals are "50".
    const size_t nPoint = strText.find_last_of(".,");
    if (nPoint == std::string::npos)
        return false;
    size_t nEnd = nPoint + 1;
    while (nEnd < strText.size() && strText[nEnd] >= '0' && strText[nEnd] <= '9')
        ++nEnd;
    // nPoint + 3 is the third decimal. In "0.125" that is the 5, so the price is rounded; in
    // "12.500" it is a 0 and nothing follows. Text after the digits is not looked at.
    for (size_t i = nPoint + 3; i < nEnd; ++i)
        if (strText[i] != '0')
            return true;
    return false;
}

// The text as the user reads it, without the mark of a number cell.
std::string ShownSourceText(const std::string& strText) {
    return !strText.empty() && strText.front() == kNumberMark ? strText.substr(1) : strText;
}

} // namespace tessaro
