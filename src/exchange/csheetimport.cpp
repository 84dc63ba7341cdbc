#include "exchange/csheetimport.h"

#include "exchange/cbillsheet.h"
#include "exchange/cpricecollector.h"
#include "exchange/cpricelist.h"
#include "exchange/csheetnumber.h"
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

std::optional<int> IntegerCell(const CSheetCell& cell) {
    const std::string strText = TrimmedCellText(cell.strText);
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

// Quantities are kept to the thousandth.
bool SameQuantity(std::optional<double> dQuantity, const CSiaQuantityLine& line) {
    return dQuantity && FieldUnits(*dQuantity, 1000.0) == line.m_nQuantity;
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
                 (!strChapterHeading.empty() && TrimmedCellText(strCell) == strChapterHeading))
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
    return pCell ? TrimmedCellText(WithoutTextGuard(TrimmedCellText(pCell->strText)))
                 : std::string();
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
    if (pQuantity && !TrimmedCellText(pQuantity->strText).empty() &&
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
    note.nOldCents = line.m_nPriceCents;
    return note;
}

} // namespace

namespace {

// The heading row lies among a sheet's first rows, as the export writes it
// and users insert a few above it: a sheet of a million rows without one is
// not searched to its end, comparing every cell with every heading.
constexpr size_t kHeadingRowsSearched = 1000;

} // namespace

bool HasBillHeading(const CSheetTable& table) {
    const size_t nSearched = std::min(table.listRows.size(), kHeadingRowsSearched);
    return std::any_of(table.listRows.begin(), table.listRows.begin() + nSearched,
                       [](const CSheetRow& row) {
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
        if (nHeading + 1 == kHeadingRowsSearched) {
            // No heading among the rows searched: as in a sheet without one.
            columns = CTableColumns();
            nHeading = table.listRows.size();
            break;
        }
    }
    // A column written with decimal commas (a sheet saved as CSV in a
    // German, French or Italian locale) groups thousands with points.
    for (size_t i = nHeading + 1; i < table.listRows.size(); ++i)
        for (auto [nColumn, pbComma] : {std::pair(columns.nPrice, &columns.bCommaPrices),
                                        std::pair(columns.nQuantity, &columns.bCommaQuantities)})
            if (const CSheetCell* pCell = CellAt(table.listRows[i], nColumn);
                pCell && !pCell->bNumber && HasDecimalComma(TrimmedCellText(pCell->strText)))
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
                           std::string, int>>
        listNamed;
    std::vector<std::tuple<const CSiaPosition*, const CSiaQuantityLine*, std::string, int>>
        listCleared;
    CImportPlan plan;
    for (size_t i = nHeading + 1; i < table.listRows.size(); ++i) {
        const CSheetRow& row = table.listRows[i];
        const CSheetCell* pKey = CellAt(row, columns.nKey);
        const CSheetCell* pPrice = CellAt(row, columns.nPrice);
        // The export guarded texts that a spreadsheet would take for a formula.
        const std::string strKey =
            pKey ? TrimmedCellText(WithoutTextGuard(TrimmedCellText(pKey->strText)))
                 : std::string();
        const std::string strPrice = pPrice ? TrimmedCellText(pPrice->strText) : std::string();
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
            const std::string strWritten =
                pQuantity ? TrimmedCellText(pQuantity->strText) : std::string();
            const std::optional<double> dWritten =
                pQuantity ? CellNumber(*pQuantity, columns.bCommaQuantities) : std::nullopt;
            listRowLines.push_back(
                {row.nRow,
                 NoteLine(*pPosition, *pLine, strRow,
                          CResourceTable::Text(kIdNoteQuantityChanged) + " (" +
                              QuantityText(static_cast<double>(pLine->m_nQuantity) / 1000.0) +
                              " → " + (dWritten ? QuantityText(*dWritten) : strWritten) + ")")});
        }
        if (nCents) {
            listNamed.emplace_back(pPosition, pLine, *nCents, strRow, strRounded, row.nRow);
        } else if (pLine->m_bPriced) {
            // An emptied price cell: the line keeps its price, unless the
            // user chose to take such a line as unpriced.
            if (options.bClearEmptied && !options.bOnlyUnpriced)
                listCleared.emplace_back(pPosition, pLine, strRow, row.nRow);
            else
                listRowLines.push_back(
                    {row.nRow, NoteLine(*pPosition, *pLine, strRow,
                                        CResourceTable::Text(kIdNotePriceEmptied))});
        }
    }
    CPriceCollector collector;
    for (const auto& [pPosition, pLine, nCents, strRow, strRounded, nRow] : listNamed)
        collector.Add(*pPosition, *pLine, nCents, strRow, strRounded, nRow);
    for (const auto& [pPosition, pLine, strRow, nRow] : listCleared)
        collector.AddClear(*pPosition, *pLine, strRow, nRow);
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
            collector.Add(position, line, *priceRow.nCents, priceRow.strRow, priceRow.strRounded,
                          row.nRow);
        else if (options.bClearEmptied && !options.bOnlyUnpriced)
            collector.AddClear(position, line, priceRow.strRow, row.nRow);
        else
            listRowLines.push_back({row.nRow, NoteLine(position, line, priceRow.strRow,
                                                       CResourceTable::Text(kIdNotePriceEmptied))});
    }
    std::stable_sort(listRowLines.begin(), listRowLines.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (auto& [nRow, line] : listRowLines) {
        line.nSourceRow = nRow;
        plan.listLines.push_back(std::move(line));
    }
    collector.Finish(options, plan);
    plan.bRead = true;
    return plan;
}

} // namespace tessaro
