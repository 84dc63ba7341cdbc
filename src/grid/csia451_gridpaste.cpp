// The clipboard of the position grid: copying rows and pasting prices.

#include "grid/csia451_grid.h"

#include "res/cresourceids.h"
#include "res/cresourcetable.h"
#include "sia451/cnumberformat.h"
#include "sia451/cpositionvalues.h"

#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QRegularExpression>

#include <algorithm>
#include <optional>

namespace tessaro {

namespace {

// The columns of a row as CopySelection writes it.
constexpr int kCopyCells = 7;
constexpr int kCopyPriceCell = 5;
// A position's first row without a price of its own: key and title only.
constexpr int kCopyHeadingCells = 2;

std::string Std(const QString& str) {
    return str.toStdString();
}

QString Q(const std::string& str) {
    return QString::fromStdString(str);
}

// A position number as this program writes it ("211 113.100"). Read as a
// number it would be a price of 211'113.10: such a cell is never a price.
bool IsKeyText(const QString& strText) {
    static const QRegularExpression reKey(QStringLiteral("^\\d{3} \\d{3}\\.\\d{3}$"));
    return reKey.match(strText).hasMatch();
}

// The cells of the clipboard's lines, trimmed; empty lines at the end dropped.
std::vector<QStringList> ClipboardTable(const QString& strText) {
    std::vector<QStringList> listTable;
    for (QString strLine : strText.split('\n')) {
        strLine.remove('\r');
        QStringList listCells = strLine.split('\t');
        for (QString& strCell : listCells)
            strCell = strCell.trimmed();
        listTable.push_back(listCells);
    }
    auto isEmpty = [](const QStringList& listCells) {
        return std::all_of(listCells.begin(), listCells.end(),
                           [](const QString& str) { return str.isEmpty(); });
    };
    while (!listTable.empty() && isEmpty(listTable.back()))
        listTable.pop_back();
    return listTable;
}

// The one column from nFirstColumn on whose cells are all prices (or
// empty, at least one not): -1 when there is none or more than one, so
// that a paste never guesses between a quantity and a price.
int OnlyPriceColumn(const std::vector<QStringList>& listTable, int nFirstColumn) {
    qsizetype nColumns = 0;
    for (const QStringList& listCells : listTable)
        nColumns = std::max(nColumns, listCells.size());
    int nFound = -1;
    for (int nColumn = nFirstColumn; nColumn < nColumns; ++nColumn) {
        bool bAny = false;
        bool bAll = true;
        for (const QStringList& listCells : listTable) {
            if (nColumn >= listCells.size() || listCells[nColumn].isEmpty())
                continue;
            bAny = true;
            const QString& strCell = listCells[nColumn];
            if (IsKeyText(strCell) || !ParsePriceCents(Std(strCell))) {
                bAll = false;
                break;
            }
        }
        if (!bAny || !bAll)
            continue;
        if (nFound != -1)
            return -1;
        nFound = nColumn;
    }
    return nFound;
}

} // namespace

std::vector<int> CSIA451_Grid::SelectedRows() const {
    std::vector<int> listRows;
    if (selectionModel()) {
        for (const QModelIndex& index : selectionModel()->selectedIndexes())
            listRows.push_back(index.row());
    }
    if (listRows.empty() && CurrentRow() >= 0)
        listRows.push_back(CurrentRow());
    std::sort(listRows.begin(), listRows.end());
    listRows.erase(std::unique(listRows.begin(), listRows.end()), listRows.end());
    return listRows;
}

QString CSIA451_Grid::RowsAsText(const std::vector<int>& listRows) {
    // A tab or a line break inside a text would start a new cell or row.
    auto cell = [](const std::string& strText) {
        QString str = QString::fromStdString(strText);
        str.replace(QRegularExpression(QStringLiteral("[\\t\\r\\n]+")), QStringLiteral(" "));
        return str.trimmed();
    };
    QString strText;
    for (int nRow : listRows) {
        if (nRow < 0 || nRow >= RowCount() || GetRowHeight(nRow) <= 0)
            continue;
        const CSiaPosition* pPosition = PositionOfRow(nRow);
        if (!pPosition)
            continue;
        QStringList listCells{cell(pPosition->m_strKey), cell(pPosition->m_strTitle)};
        if (IsEditableRow(nRow)) {
            const std::vector<CSiaQuantityLine*> listLines = LinesOfRow(nRow);
            long long nQuantity = 0;
            long long nCents = 0;
            for (const CSiaQuantityLine* pLine : listLines) {
                nQuantity += pLine->m_nQuantity;
                nCents = AddCents(nCents, LineAmountCents(*pLine));
            }
            const bool bPriced = !listLines.empty() && listLines.front()->m_bPriced;
            listCells << GetText(-3, nRow) << Q(FormatThousandths(nQuantity))
                      << cell(pPosition->m_strUnit.Str())
                      << (bPriced ? Q(FormatCents(listLines.front()->m_nPriceCents)) : QString())
                      << (bPriced ? Q(FormatCents(nCents)) : QString());
        } else if (nRow != m_rows.FirstRow(*pPosition)) {
            continue; // a text block or the space below a position
        }
        strText += listCells.join('\t') + '\n';
    }
    return strText;
}

void CSIA451_Grid::CopySelection() {
    const QString strText = RowsAsText(SelectedRows());
    if (!strText.isEmpty())
        QGuiApplication::clipboard()->setText(strText);
}

bool CSIA451_Grid::CanPastePrices() const {
    return CurrentColumn() == m_nColPrice && m_nColPrice >= 0 && IsEditableRow(CurrentRow()) &&
           GetRowHeight(CurrentRow()) > 0;
}

void CSIA451_Grid::TellUser(const std::string& strText, bool bBeep) {
    if (m_pUi)
        m_pUi->Message(strText, bBeep);
    else if (bBeep)
        QApplication::beep();
}

std::optional<std::vector<CLinePrice>>
CSIA451_Grid::PasteEdits(int nRow, const QString& strValue, qsizetype nLine, QString* pRounded) {
    const CSiaPosition* pPosition = PositionOfRow(nRow);
    const std::string strKey = pPosition ? pPosition->m_strKey : std::string();
    const std::string strText = Std(strValue);
    std::optional<long long> nCents;
    if (!strText.empty()) {
        // Typed and pasted prices follow one rule; a pasted one also must
        // not be a position number.
        const CTypedPrice price = ReadTypedPrice(strText);
        if (price.nRefusal == kIdNotAPrice || IsKeyText(strValue)) {
            TellUser(FormatResource(CResourceTable::Text(kIdPasteNotAPrice),
                                    {strText, std::to_string(nLine + 1), strKey}),
                     true);
            return std::nullopt;
        }
        if (price.nRefusal) {
            TellUser(FormatResource(CResourceTable::Text(price.nRefusal), {strText, strKey}), true);
            return std::nullopt;
        }
        nCents = price.nCents;
        if (pRounded && pRounded->isEmpty())
            *pRounded = RoundingNote(strText, *nCents);
    }
    return PricesOfRow(nRow, nCents);
}

bool CSIA451_Grid::PastePrices(const QString& strText) {
    if (!CanPastePrices())
        return false;
    const std::vector<QStringList> listTable = ClipboardTable(strText);
    if (listTable.empty())
        return false;
    // Rows copied from a bill carry their position numbers: they go back to
    // those positions, wherever the cursor is.
    size_t nKeyed = 0;
    size_t nFilled = 0;
    for (const QStringList& listCells : listTable) {
        if (IsKeyText(listCells.front()))
            ++nKeyed;
        if (!listCells.join(QString()).isEmpty())
            ++nFilled;
    }
    if (nKeyed > 0) {
        if (nKeyed == nFilled)
            return PasteByKey(listTable);
        TellUser(CResourceTable::Text(kIdPasteNoPriceColumn), true);
        return false;
    }
    // Otherwise a column of a spreadsheet, from the current row on. Of
    // several columns only one may hold prices.
    qsizetype nColumns = 0;
    for (const QStringList& listCells : listTable)
        nColumns = std::max(nColumns, listCells.size());
    const int nColumn = nColumns == 1 ? 0 : OnlyPriceColumn(listTable, 0);
    if (nColumn < 0) {
        TellUser(CResourceTable::Text(kIdPasteNoPriceColumn), true);
        return false;
    }
    QStringList listValues;
    for (const QStringList& listCells : listTable)
        listValues << (nColumn < listCells.size() ? listCells[nColumn] : QString());

    std::vector<CLinePrice> listEdits;
    QString strRounded;
    int nRow = CurrentRow();
    int nPasted = 0;
    for (qsizetype i = 0; i < listValues.size(); ++i) {
        while (nRow < RowCount() && (!IsEditableRow(nRow) || GetRowHeight(nRow) <= 0))
            ++nRow;
        if (nRow >= RowCount())
            break; // the bill ends: what is left has no line to go to
        const std::optional<std::vector<CLinePrice>> listRow =
            PasteEdits(nRow, listValues[i], i, &strRounded);
        if (!listRow)
            return false;
        listEdits.insert(listEdits.end(), listRow->begin(), listRow->end());
        ++nPasted;
        ++nRow;
    }
    if (nPasted == 0)
        return false;
    ChangePrices(QString::fromStdString(
                     FormatResource(CResourceTable::Text(kIdStepPaste), {std::to_string(nPasted)})),
                 listEdits);
    if (!strRounded.isEmpty() && m_fnNote)
        m_fnNote(strRounded);
    // Values beyond the last line of the bill are not lost without a word.
    const qsizetype nLeftOver = listValues.size() - nPasted;
    if (nLeftOver > 0)
        TellUser(
            FormatResource(CResourceTable::Text(kIdPasteLeftOver), {std::to_string(nLeftOver)}),
            false);
    return true;
}

bool CSIA451_Grid::PasteByKey(const std::vector<QStringList>& listTable) {
    // Rows as CopySelection writes them: the price in its known column, a
    // position's first row without a price of its own passed over. Other
    // rows with position numbers need one column of prices besides them.
    const bool bOwnCopy = std::all_of(listTable.begin(), listTable.end(),
                                      [](const auto& list) {
                                          return list.size() == kCopyCells ||
                                                 list.size() == kCopyHeadingCells ||
                                                 list.join(QString()).isEmpty();
                                      }) &&
                          std::any_of(listTable.begin(), listTable.end(),
                                      [](const auto& list) { return list.size() == kCopyCells; });
    const int nPriceCell = bOwnCopy ? kCopyPriceCell : OnlyPriceColumn(listTable, 1);
    if (nPriceCell < 0) {
        TellUser(CResourceTable::Text(kIdPasteNoPriceColumn), true);
        return false;
    }
    // The values of each position in the order of the clipboard.
    struct CValue {
        QString strValue;
        qsizetype nLine;
    };
    std::vector<std::pair<std::string, std::vector<CValue>>> listPositions;
    for (qsizetype i = 0; i < static_cast<qsizetype>(listTable.size()); ++i) {
        const QStringList& listCells = listTable[static_cast<size_t>(i)];
        if (!IsKeyText(listCells.front()) || nPriceCell >= listCells.size())
            continue;
        const std::string strKey = Std(listCells.front());
        auto it = std::find_if(listPositions.begin(), listPositions.end(),
                               [&strKey](const auto& entry) { return entry.first == strKey; });
        if (it == listPositions.end())
            it = listPositions.insert(listPositions.end(), {strKey, {}});
        it->second.push_back({listCells[nPriceCell], i});
    }

    // Each position's values go to its price rows on screen, in order; a
    // position that is not there, or shows another number of rows, cannot
    // be matched, and then nothing is pasted.
    std::vector<CLinePrice> listEdits;
    QString strRounded;
    int nPasted = 0;
    for (const auto& [strKey, listValues] : listPositions) {
        const CSiaPosition* pPosition = m_store.FindPosition(strKey);
        if (!pPosition) {
            TellUser(FormatResource(CResourceTable::Text(kIdPasteUnknownKey), {strKey}), true);
            return false;
        }
        std::vector<int> listRows;
        for (int nRow = m_rows.FirstRow(*pPosition); nRow <= m_rows.LastRow(*pPosition); ++nRow)
            if (IsEditableRow(nRow) && GetRowHeight(nRow) > 0)
                listRows.push_back(nRow);
        if (listRows.size() != listValues.size()) {
            TellUser(FormatResource(CResourceTable::Text(kIdPasteRowCount),
                                    {strKey, std::to_string(listValues.size()),
                                     std::to_string(listRows.size())}),
                     true);
            return false;
        }
        for (size_t j = 0; j < listRows.size(); ++j) {
            const std::optional<std::vector<CLinePrice>> listRow =
                PasteEdits(listRows[j], listValues[j].strValue, listValues[j].nLine, &strRounded);
            if (!listRow)
                return false;
            listEdits.insert(listEdits.end(), listRow->begin(), listRow->end());
            ++nPasted;
        }
    }
    if (nPasted == 0)
        return false;
    ChangePrices(QString::fromStdString(
                     FormatResource(CResourceTable::Text(kIdStepPaste), {std::to_string(nPasted)})),
                 listEdits);
    if (!strRounded.isEmpty() && m_fnNote)
        m_fnNote(strRounded);
    return true;
}

void CSIA451_Grid::PasteFromClipboard() {
    if (!CanPastePrices()) {
        QApplication::beep();
        return;
    }
    PastePrices(QGuiApplication::clipboard()->text());
}

} // namespace tessaro
