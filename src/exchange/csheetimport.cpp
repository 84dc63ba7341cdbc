#include "exchange/csheetimport.h"

#include "exchange/cbillsheet.h"
#include "exchange/cpricecollector.h"
#include "exchange/cpricelist.h"
#include "res/cresourceids.h"
#include "res/cresourcetable.h"
#include "sia451/cnumberformat.h"
#include "sia451/csiafiles.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <map>
#include <optional>
#include <set>
#include <tuple>

namespace tessaro {

namespace {

std::string Trim(std::string_view str) {
    while (!str.empty() && (str.front() == ' ' || str.front() == '\t'))
        str.remove_prefix(1);
    while (!str.empty() && (str.back() == ' ' || str.back() == '\t' || str.back() == '\r'))
        str.remove_suffix(1);
    return std::string(str);
}

// A number cell holds the binary value as its writer printed it, up to 17
// digits ("11.770000000000001"). Excel shows and computes with 15
// significant digits, so the cents are taken from the value cut to those:
// a price the user sees as 1.005 is 1.01, as when typed into the grid.
std::optional<long long> NumberCellCents(const std::string& strText) {
    double dValue = 0.0;
    const char* pEnd = strText.data() + strText.size();
    auto result = std::from_chars(strText.data(), pEnd, dValue);
    if (result.ec != std::errc() || result.ptr != pEnd || !std::isfinite(dValue))
        return std::nullopt;
    char szDigits[64];
    auto printed = std::to_chars(szDigits, szDigits + sizeof(szDigits), dValue,
                                 std::chars_format::scientific, 14);
    // "-1.23450000000000e+03": sign, 15 digits, exponent.
    std::string_view strSci(szDigits, static_cast<size_t>(printed.ptr - szDigits));
    const bool bNegative = strSci.front() == '-';
    if (bNegative)
        strSci.remove_prefix(1);
    const size_t nE = strSci.find('e');
    std::string strDigits =
        std::string(strSci.substr(0, 1)) + std::string(strSci.substr(2, nE - 2));
    int nExponent = 0;
    std::from_chars(strSci.data() + nE + 1 + (strSci[nE + 1] == '+'), strSci.data() + strSci.size(),
                    nExponent);
    // From 1e15 on, the 15 digits are all before the point (and the value is
    // far beyond any price field).
    if (nExponent >= 15)
        return bNegative ? -kMaxCents : kMaxCents;
    // Place the point after digit nExponent + 1.
    std::string strPlain;
    if (nExponent < 0)
        strPlain = "0." + std::string(static_cast<size_t>(-nExponent - 1), '0') + strDigits;
    else
        strPlain = strDigits.substr(0, static_cast<size_t>(nExponent) + 1) + "." +
                   strDigits.substr(static_cast<size_t>(nExponent) + 1);
    std::optional<long long> nCents = ParsePriceCents(strPlain);
    if (nCents && bNegative)
        *nCents = -*nCents;
    return nCents;
}

std::optional<int> IntegerCell(const CSheetCell& cell) {
    const std::string strText = Trim(cell.strText);
    double dValue = 0.0;
    const char* pEnd = strText.data() + strText.size();
    auto result = std::from_chars(strText.data(), pEnd, dValue);
    if (strText.empty() || result.ec != std::errc() || result.ptr != pEnd ||
        dValue != std::floor(dValue) || dValue < 0 || dValue > 2147483647.0)
        return std::nullopt;
    return static_cast<int>(dValue);
}

const CSheetCell* CellAt(const CSheetRow& row, int nColumn) {
    if (nColumn < 0 || static_cast<size_t>(nColumn) >= row.listCells.size())
        return nullptr;
    return &row.listCells[static_cast<size_t>(nColumn)];
}

// A number as our CSV writes it where a decimal point could be misread:
// "=855/10" (85.5), "=-25/10", "=18500": digits over a power of ten.
std::optional<std::string> FormulaNumber(std::string_view str) {
    str.remove_prefix(1);
    std::string strSign;
    if (!str.empty() && str.front() == '-') {
        strSign = "-";
        str.remove_prefix(1);
    }
    const size_t nSlash = str.find('/');
    const std::string_view strDigits = str.substr(0, nSlash);
    const std::string_view strDivisor =
        nSlash == std::string_view::npos ? std::string_view("1") : str.substr(nSlash + 1);
    if (strDigits.empty() || strDigits.size() > 20 ||
        strDigits.find_first_not_of("0123456789") != std::string_view::npos || strDivisor.empty() ||
        strDivisor.size() > 7 || strDivisor.front() != '1' ||
        strDivisor.find_first_not_of('0', 1) != std::string_view::npos)
        return std::nullopt;
    const size_t nDecimals = strDivisor.size() - 1;
    std::string strNumber(strDigits);
    if (strNumber.size() <= nDecimals)
        strNumber.insert(0, nDecimals + 1 - strNumber.size(), '0');
    if (nDecimals)
        strNumber.insert(strNumber.size() - nDecimals, ".");
    return strSign + strNumber;
}

// Whether a text writes a number with a decimal comma: one comma, after
// any point, followed by digits alone ("18.500,00", "85,5", "1 250,50").
bool HasDecimalComma(std::string_view str) {
    const size_t nComma = str.rfind(',');
    if (nComma == std::string_view::npos || str.find(',') != nComma ||
        str.find('.', nComma) != std::string_view::npos || nComma + 1 == str.size())
        return false;
    return str.substr(nComma + 1).find_first_not_of("0123456789 ") == std::string_view::npos;
}

// A number written by a contractor or a spreadsheet of any locale, as
// "[-]digits[.digits]": grouped by apostrophes, blanks or the separator
// that is not the decimal one ("1'250.50", "1 250,5", "18.500,00",
// "1,250.50"); our CSV's "=855/10". With one point or comma alone, that is
// the decimal separator, but in a column written with decimal commas a
// point before three digits groups thousands ("18.500" is 18500 there).
// Groups are of three digits after the first; anything else is no number.
std::optional<std::string> PlainNumber(std::string_view str, bool bCommaColumn) {
    while (!str.empty() && str.front() == ' ')
        str.remove_prefix(1);
    while (!str.empty() && str.back() == ' ')
        str.remove_suffix(1);
    if (!str.empty() && str.front() == '=')
        return FormulaNumber(str);
    std::string strSign;
    if (!str.empty() && (str.front() == '-' || str.front() == '+')) {
        if (str.front() == '-')
            strSign = "-";
        str.remove_prefix(1);
    }
    // The characters, with the blanks and apostrophes of grouping as 'g'.
    std::string strMarks;
    for (size_t i = 0; i < str.size(); ++i) {
        const std::string_view strRest = str.substr(i);
        if (strRest.rfind("\xC2\xA0", 0) == 0 || strRest.rfind("\xE2\x80\xAF", 0) == 0 ||
            strRest.rfind("\xE2\x80\x99", 0) == 0) {
            strMarks += 'g';
            i += strRest[0] == '\xC2' ? 1 : 2;
        } else if (str[i] == '\'' || str[i] == ' ') {
            strMarks += 'g';
        } else if ((str[i] >= '0' && str[i] <= '9') || str[i] == '.' || str[i] == ',') {
            strMarks += str[i];
        } else {
            return std::nullopt;
        }
    }
    const size_t nPoints = static_cast<size_t>(std::count(strMarks.begin(), strMarks.end(), '.'));
    const size_t nCommas = static_cast<size_t>(std::count(strMarks.begin(), strMarks.end(), ','));
    char chDecimal = 0;
    if (nPoints && nCommas) {
        chDecimal = strMarks.find_last_of(".,") == strMarks.rfind('.') ? '.' : ',';
        if ((chDecimal == '.' ? nPoints : nCommas) != 1)
            return std::nullopt;
    } else if (nPoints == 1 || nCommas == 1) {
        chDecimal = nPoints ? '.' : ',';
        const size_t nAt = strMarks.find(chDecimal);
        if (chDecimal == '.' && bCommaColumn && strMarks.size() - nAt - 1 == 3 &&
            strMarks.find_first_not_of("0123456789", nAt + 1) == std::string::npos)
            chDecimal = 0;
    }
    const size_t nDecimal = chDecimal ? strMarks.find(chDecimal) : std::string::npos;
    std::string strInteger = strMarks.substr(0, nDecimal);
    const std::string strFraction =
        nDecimal == std::string::npos ? std::string() : strMarks.substr(nDecimal + 1);
    if (strFraction.find_first_not_of("0123456789") != std::string::npos)
        return std::nullopt;
    // The groups of the integer part: 1 to 3 digits, then 3 each.
    std::string strDigits;
    size_t nGroup = 0, nGroups = 0;
    for (size_t i = 0; i <= strInteger.size(); ++i) {
        if (i == strInteger.size() || !(strInteger[i] >= '0' && strInteger[i] <= '9')) {
            if (nGroup == 0 && (i < strInteger.size() || nGroups))
                return std::nullopt;
            if ((nGroups && nGroup != 3) || (!nGroups && i < strInteger.size() && nGroup > 3))
                return std::nullopt;
            ++nGroups;
            nGroup = 0;
            continue;
        }
        strDigits += strInteger[i];
        ++nGroup;
    }
    if (strDigits.empty() && strFraction.empty())
        return std::nullopt;
    return strSign + strDigits + (nDecimal == std::string::npos ? "" : "." + strFraction);
}

// A number of a cell: a number cell by its value, a text as PlainNumber
// reads it; nothing for an empty cell or a text that is no number.
std::optional<double> CellNumber(const CSheetCell& cell, bool bCommaColumn = false) {
    std::string strText = Trim(cell.strText);
    if (!cell.bNumber) {
        const std::optional<std::string> strPlain = PlainNumber(strText, bCommaColumn);
        if (!strPlain)
            return std::nullopt;
        strText = *strPlain;
    }
    double dValue = 0.0;
    const char* pEnd = strText.data() + strText.size();
    auto result = std::from_chars(strText.data(), pEnd, dValue);
    if (strText.empty() || result.ec != std::errc() || result.ptr != pEnd || !std::isfinite(dValue))
        return std::nullopt;
    return dValue;
}

// Quantities are kept to the thousandth.
bool SameQuantity(std::optional<double> dQuantity, const CSiaQuantityLine& line) {
    return dQuantity && std::fabs(*dQuantity - line.m_dQuantity) < 0.0005;
}

std::string QuantityText(double dQuantity) {
    std::string strText = FormatFixed(dQuantity, 3);
    FormatThousands(strText);
    return strText;
}

// A price as a cell holds it; the error names where it is.
std::optional<long long> ReadPrice(const std::string& strText, bool bNumber, bool bCommaColumn,
                                   const std::string& strKey, const std::string& strWhere,
                                   std::string& strError) {
    std::optional<long long> nCents;
    if (bNumber) {
        nCents = NumberCellCents(strText);
    } else if (const std::optional<std::string> strPlain = PlainNumber(strText, bCommaColumn)) {
        nCents = ParsePriceCents(*strPlain);
    }
    if (!nCents) {
        strError = ImportText(kIdImportNotAPrice, {strWhere, strText});
        return std::nullopt;
    }
    if (!FitsPriceField(*nCents)) {
        strError = strWhere + ": " + ImportText(kIdPriceTooLarge, {strText, strKey});
        return std::nullopt;
    }
    return nCents;
}

// The columns of the sheet, by the heading row. The codes are those the
// export writes: they tell the lines of a position apart where the hidden
// columns were removed.
struct CTableColumns {
    int nKey = -1, nPrice = -1, nFile = -1, nOffset = -1, nKind = -1, nQuantity = -1, nUnit = -1;
    std::vector<std::pair<EBillColumn, int>> listCodes; // chapter, OGL … ET found
    // The price and quantity columns hold numbers with decimal commas.
    bool bCommaPrices = false, bCommaQuantities = false;
};

// The columns of a heading row as the export writes them: the key is the
// first column so headed, every other the last. The export writes the
// chapter column, whose heading the tender's catalogue names, between the
// key and all the others, and an older export headed it "Preis" when the
// catalogue was so called: the price is never taken from it.
CTableColumns ColumnsOf(const CSheetRow& row, const std::string& strChapterHeading) {
    CTableColumns columns;
    std::map<EBillColumn, int> mapCodes;
    for (size_t i = 0; i < row.listCells.size(); ++i) {
        const std::string& strCell = row.listCells[i].strText;
        const int nColumn = static_cast<int>(i);
        if (columns.nKey < 0 && IsBillHeading(strCell, EBillColumn::Key))
            columns.nKey = nColumn;
        else if (IsBillHeading(strCell, EBillColumn::Price))
            columns.nPrice = nColumn;
        else if (IsBillHeading(strCell, EBillColumn::File))
            columns.nFile = nColumn;
        else if (IsBillHeading(strCell, EBillColumn::Offset))
            columns.nOffset = nColumn;
        else if (IsBillHeading(strCell, EBillColumn::Kind))
            columns.nKind = nColumn;
        else if (IsBillHeading(strCell, EBillColumn::Quantity))
            columns.nQuantity = nColumn;
        else if (IsBillHeading(strCell, EBillColumn::Unit))
            columns.nUnit = nColumn;
        else if (IsBillHeading(strCell, EBillColumn::Chapter) ||
                 (!strChapterHeading.empty() && Trim(strCell) == strChapterHeading))
            mapCodes[EBillColumn::Chapter] = nColumn;
        for (EBillColumn eCode :
             {EBillColumn::Ogl, EBillColumn::Psl, EBillColumn::Varg, EBillColumn::Var,
              EBillColumn::Lnr, EBillColumn::Ekg, EBillColumn::Et})
            if (IsBillHeading(strCell, eCode))
                mapCodes[eCode] = nColumn;
    }
    columns.listCodes.assign(mapCodes.begin(), mapCodes.end());
    return columns;
}

// A text cell as the export wrote it: trimmed, without the guard against
// formulas.
std::string CellText(const CSheetCell* pCell) {
    return pCell ? Trim(WithoutTextGuard(Trim(pCell->strText))) : std::string();
}

// Whether the row shows the line: every code the sheet has equal to the
// line's, the kind and the quantity too where the row gives them (a cell
// emptied there says nothing).
bool RowShowsLine(const CSheetRow& row, const CTableColumns& columns, const CSiaPosition& position,
                  const CSiaQuantityLine& line) {
    const CSheetCell* pKind = CellAt(row, columns.nKind);
    const std::string strKind = CellText(pKind);
    if (!strKind.empty() && strKind != std::string(1, line.m_chKind))
        return false;
    const CSheetCell* pQuantity = CellAt(row, columns.nQuantity);
    if (pQuantity && !Trim(pQuantity->strText).empty() &&
        !SameQuantity(CellNumber(*pQuantity, columns.bCommaQuantities), line))
        return false;
    for (const auto& [eCode, nColumn] : columns.listCodes) {
        CBillRow billRow;
        billRow.pPosition = &position;
        billRow.pLine = &line;
        if (CellText(CellAt(row, nColumn)) != BillCellText(billRow, eCode))
            return false;
    }
    return true;
}

// The lines of the position a row without its hidden columns shows, of
// those no other row names by its hidden columns. bTaken: lines that the
// row shows are named by others.
std::vector<const CSiaQuantityLine*> LinesShown(const CSheetRow& row, const CTableColumns& columns,
                                                const CSiaPosition& position,
                                                const std::set<const CSiaQuantityLine*>& setTaken,
                                                bool& bTaken) {
    std::vector<const CSiaQuantityLine*> listLines;
    bTaken = false;
    for (const auto& pLine : position.m_listQuantities) {
        if (!RowShowsLine(row, columns, position, *pLine))
            continue;
        if (setTaken.count(pLine.get()))
            bTaken = true;
        else
            listLines.push_back(pLine.get());
    }
    return listLines;
}

CImportLine NoteLine(const CSiaPosition& position, const CSiaQuantityLine& line,
                     const std::string& strRow, const std::string& strReason) {
    CImportLine note = UnmatchedLine(position.m_strKey, strRow, strReason);
    note.eAction = EImportAction::Note;
    note.nFileNo = line.m_nFileNo;
    note.nPriceOffset = line.m_nPriceOffset;
    note.bOldPriced = line.m_bPriced;
    note.nOldCents = std::llround(line.m_dPrice * 100.0);
    return note;
}

} // namespace

bool HasBillHeading(const CSheetTable& table) {
    return std::any_of(table.listRows.begin(), table.listRows.end(), [](const CSheetRow& row) {
        const CTableColumns columns = ColumnsOf(row, std::string());
        return columns.nKey >= 0 && columns.nPrice >= 0;
    });
}

CImportPlan PlanFromSheetTable(const CSiaStore& store, const CSheetTable& table,
                               const std::string& strSource, const CImportOptions& options) {
    const std::string strName = FileNameOf(strSource);
    // The heading row: the first with the key and the price column.
    CTableColumns columns;
    std::string strChapterHeading;
    for (const CBillColumn& column : BillColumns(store))
        if (column.eColumn == EBillColumn::Chapter)
            strChapterHeading = column.strHeading;
    size_t nHeading = 0;
    for (; nHeading < table.listRows.size(); ++nHeading) {
        columns = ColumnsOf(table.listRows[nHeading], strChapterHeading);
        if (columns.nKey >= 0 && columns.nPrice >= 0)
            break;
    }
    // A column written with decimal commas (a sheet saved as CSV in a
    // German, French or Italian locale) groups thousands with points.
    for (size_t i = nHeading + 1; i < table.listRows.size(); ++i)
        for (auto [nColumn, pbComma] : {std::pair(columns.nPrice, &columns.bCommaPrices),
                                        std::pair(columns.nQuantity, &columns.bCommaQuantities)})
            if (const CSheetCell* pCell = CellAt(table.listRows[i], nColumn);
                pCell && !pCell->bNumber && HasDecimalComma(Trim(pCell->strText)))
                *pbComma = true;
    if (nHeading == table.listRows.size())
        return FailedPlan(
            ImportText(kIdImportNoHeading, {strName, CResourceTable::Text(kIdHeadingPosition),
                                            CResourceTable::Text(kIdHeadingPrice)}));

    // Every row that names a price ends as matched, unmatched or in a
    // conflict. Rows whose hidden columns name their line are matched
    // first, so that a row without them never takes a line another row
    // names. Those find their line by what the sheet shows of it: the
    // position and every code; a row that two lines fit is a conflict,
    // never a guess (and so is a line that two rows give different prices).
    struct CPriceRow {
        const CSheetRow* pRow = nullptr;
        const CSiaPosition* pPosition = nullptr;
        std::optional<long long> nCents;
        std::string strRow;
        std::string strRounded;
    };
    std::vector<CPriceRow> listByContent;
    // The lines of the plan that belong to one row (unmatched, notes), by
    // row number.
    std::vector<std::pair<int, CImportLine>> listRowLines;
    std::set<const CSiaQuantityLine*> setTaken;
    std::vector<std::tuple<const CSiaPosition*, const CSiaQuantityLine*, long long, std::string,
                           std::string>>
        listNamed;
    std::vector<std::tuple<const CSiaPosition*, const CSiaQuantityLine*, std::string>> listCleared;
    CImportPlan plan;
    for (size_t i = nHeading + 1; i < table.listRows.size(); ++i) {
        const CSheetRow& row = table.listRows[i];
        const CSheetCell* pKey = CellAt(row, columns.nKey);
        const CSheetCell* pPrice = CellAt(row, columns.nPrice);
        // The export guarded texts that a spreadsheet would take for a formula.
        const std::string strKey =
            pKey ? Trim(WithoutTextGuard(Trim(pKey->strText))) : std::string();
        const std::string strPrice = pPrice ? Trim(pPrice->strText) : std::string();
        // Blank rows and the sums below the bill name no line.
        if (strKey.empty())
            continue;
        const std::string strWhere =
            strName + ", " + ImportText(kIdImportRow, {std::to_string(row.nRow)});
        const std::string strRow = ImportText(kIdImportRow, {std::to_string(row.nRow)});
        std::optional<long long> nCents;
        std::string strRounded;
        if (!strPrice.empty()) {
            // A truth value or a date in the price column would read as a
            // number (1, 0, a count of days): refused as a text is that is
            // no price.
            if (pPrice->eKind == ESheetCellKind::Boolean)
                return FailedPlan(ImportText(kIdImportBooleanCell, {strWhere}));
            if (pPrice->eKind == ESheetCellKind::Date)
                return FailedPlan(ImportText(kIdImportDateCell, {strWhere}));
            nCents = ReadPrice(strPrice, pPrice->bNumber, columns.bCommaPrices, strKey, strWhere,
                               plan.strError);
            if (!nCents)
                return FailedPlan(plan.strError);
            const std::string strPlain =
                pPrice->bNumber ? strPrice
                                : PlainNumber(strPrice, columns.bCommaPrices).value_or(strPrice);
            if (IsRoundedPrice(strPlain, pPrice->bNumber))
                strRounded = strPrice;
        }
        const CSiaPosition* pPosition = FindPositionByNumber(store, strKey);
        if (!pPosition) {
            if (nCents)
                listRowLines.push_back(
                    {row.nRow, UnmatchedLine(strKey, strRow, ImportText(kIdReasonNoPosition))});
            continue;
        }
        // The hidden columns name the line; where they were removed or
        // emptied, the row is matched by its content below.
        const CSheetCell* pFile = CellAt(row, columns.nFile);
        const CSheetCell* pOffset = CellAt(row, columns.nOffset);
        std::optional<int> nFileNo = pFile ? IntegerCell(*pFile) : std::nullopt;
        std::optional<int> nPriceOffset = pOffset ? IntegerCell(*pOffset) : std::nullopt;
        if (!nFileNo || !nPriceOffset) {
            listByContent.push_back({&row, pPosition, nCents, strRow, strRounded});
            continue;
        }
        const CNamedLines named = LinesNamed(*pPosition, nFileNo, nPriceOffset);
        if (named.listLines.empty()) {
            if (nCents)
                listRowLines.push_back({row.nRow, UnmatchedLine(pPosition->m_strKey, strRow,
                                                                ImportText(kIdReasonNoLine))});
            continue;
        }
        const CSiaQuantityLine* pLine = named.listLines.front();
        setTaken.insert(pLine);
        // A quantity is the planner's: one changed in the sheet is not
        // taken, and the preview says so.
        if (const CSheetCell* pQuantity = CellAt(row, columns.nQuantity);
            columns.nQuantity >= 0 &&
            !SameQuantity(pQuantity ? CellNumber(*pQuantity, columns.bCommaQuantities)
                                    : std::nullopt,
                          *pLine)) {
            const std::string strWritten = pQuantity ? Trim(pQuantity->strText) : std::string();
            const std::optional<double> dWritten =
                pQuantity ? CellNumber(*pQuantity, columns.bCommaQuantities) : std::nullopt;
            listRowLines.push_back(
                {row.nRow, NoteLine(*pPosition, *pLine, strRow,
                                    CResourceTable::Text(kIdNoteQuantityChanged) + " (" +
                                        QuantityText(pLine->m_dQuantity) + " → " +
                                        (dWritten ? QuantityText(*dWritten) : strWritten) + ")")});
        }
        if (nCents) {
            listNamed.emplace_back(pPosition, pLine, *nCents, strRow, strRounded);
        } else if (pLine->m_bPriced) {
            // An emptied price cell: the line keeps its price, unless the
            // user chose to take such a line as unpriced.
            if (options.bClearEmptied && !options.bOnlyUnpriced)
                listCleared.emplace_back(pPosition, pLine, strRow);
            else
                listRowLines.push_back(
                    {row.nRow, NoteLine(*pPosition, *pLine, strRow,
                                        CResourceTable::Text(kIdNotePriceEmptied))});
        }
    }
    CPriceCollector collector;
    for (const auto& [pPosition, pLine, nCents, strRow, strRounded] : listNamed)
        collector.Add(*pPosition, *pLine, nCents, strRow, strRounded);
    for (const auto& [pPosition, pLine, strRow] : listCleared)
        collector.AddClear(*pPosition, *pLine, strRow);
    for (const CPriceRow& priceRow : listByContent) {
        const CSheetRow& row = *priceRow.pRow;
        const CSiaPosition& position = *priceRow.pPosition;
        bool bTaken = false;
        const std::vector<const CSiaQuantityLine*> listLines =
            LinesShown(row, columns, position, setTaken, bTaken);
        // A row without a price changes nothing, unless it empties the
        // price of the one line it shows.
        const bool bEmptied =
            !priceRow.nCents && std::any_of(listLines.begin(), listLines.end(),
                                            [](const auto* pLine) { return pLine->m_bPriced; });
        if (!priceRow.nCents && !bEmptied)
            continue;
        // A price per another unit is not this position's price.
        const std::string strUnit = CellText(CellAt(row, columns.nUnit));
        if (!strUnit.empty() && strUnit != position.m_strUnit.Str()) {
            listRowLines.push_back(
                {row.nRow,
                 UnmatchedLine(position.m_strKey, priceRow.strRow,
                               ImportText(kIdReasonUnit, {strUnit, position.m_strUnit.Str()}))});
            continue;
        }
        if (listLines.empty()) {
            listRowLines.push_back(
                {row.nRow,
                 UnmatchedLine(position.m_strKey, priceRow.strRow,
                               ImportText(bTaken ? kIdReasonLinesTaken : kIdReasonNoLineShown))});
            continue;
        }
        if (listLines.size() > 1) {
            if (!priceRow.nCents && !(options.bClearEmptied && !options.bOnlyUnpriced))
                continue;
            CImportLine conflict = UnmatchedLine(
                position.m_strKey, priceRow.strRow,
                ImportText(kIdReasonSeveralLines, {std::to_string(listLines.size())}));
            conflict.eAction = EImportAction::Conflict;
            listRowLines.push_back({row.nRow, conflict});
            continue;
        }
        const CSiaQuantityLine& line = *listLines.front();
        if (priceRow.nCents)
            collector.Add(position, line, *priceRow.nCents, priceRow.strRow, priceRow.strRounded);
        else if (options.bClearEmptied && !options.bOnlyUnpriced)
            collector.AddClear(position, line, priceRow.strRow);
        else
            listRowLines.push_back({row.nRow, NoteLine(position, line, priceRow.strRow,
                                                       CResourceTable::Text(kIdNotePriceEmptied))});
    }
    std::stable_sort(listRowLines.begin(), listRowLines.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (auto& [nRow, line] : listRowLines)
        plan.listLines.push_back(std::move(line));
    collector.Finish(options, plan);
    plan.bRead = true;
    return plan;
}

} // namespace tessaro
