// Price editing, keys, tooltips, the context menu and the focus frame of the
// position grid.

#include "grid/csia451_grid.h"

#include "grid/cresourcetext.h"
#include "res/cresourceids.h"
#include "res/cresourcetable.h"
#include "sia451/cnumberformat.h"
#include "sia451/cpositionvalues.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QMenu>
#include <QPainter>
#include <QRegularExpression>
#include <QUndoCommand>
#include <algorithm>
#include <cmath>
#include <iterator>
#include <optional>

namespace tessaro {

namespace {

// The tooltip of the price and amount of a quantity line, by its kind.
constexpr struct {
    char chKind;
    int nText;
} kKindTips[] = {{'A', kIdQuantityKindA}, {'B', kIdQuantityKindB}, {'C', kIdQuantityKindC},
                 {'J', kIdQuantityKindJ}, {'K', kIdQuantityKindK}, {'L', kIdQuantityKindL},
                 {'Q', kIdQuantityKindQ}, {'R', kIdQuantityKindR}, {'S', kIdQuantityKindS},
                 {'W', kIdQuantityKindW}};

// The view command of each item of the context menu.
constexpr struct {
    int nItem;
    int nCommand;
} kPopupCommands[] = {{cmd::kPopupFullText, cmd::kViewFullText},
                      {cmd::kPopupShortText, cmd::kViewShortText},
                      {cmd::kPopupSearchTitle, cmd::kViewSearchTitle},
                      {cmd::kPopupUnitColumn, cmd::kViewUnitColumn},
                      {cmd::kPopupQuantityLines, cmd::kViewQuantityLines},
                      {cmd::kPopupHierarchy, cmd::kViewHierarchy},
                      {cmd::kPopup60CharText, cmd::kView60CharText},
                      {cmd::kPopupGreyInput, cmd::kViewGreyInput}};

std::string Std(const QString& str) {
    return str.toStdString();
}

// The title of a chapter on one line: a hyphenated first line is closed up.
QString OneLineTitle(const std::string& strTitle) {
    const size_t nBreak = strTitle.find('\n');
    if (nBreak == std::string::npos)
        return QString::fromStdString(strTitle);
    std::string strFirst = strTitle.substr(0, nBreak);
    while (!strFirst.empty() && strFirst.back() == ' ')
        strFirst.pop_back();
    if (!strFirst.empty() && strFirst.back() == '-')
        strFirst.pop_back();
    else if (!strFirst.empty())
        strFirst += ' ';
    return QString::fromStdString(strFirst + strTitle.substr(nBreak + 1));
}

QString Lookup(const CSiaCatalogues::CStringMap& map, const std::string& strKey) {
    auto it = map.find(strKey);
    return it == map.end() ? QString() : QString::fromStdString(it->second);
}

QString Q(const std::string& str) {
    return QString::fromStdString(str);
}

// The name of the step of a price change of one position: "Preis 211 151.200".
QString StepName(const std::string& strKey) {
    return QString::fromStdString(FormatResource(CResourceTable::Text(kIdStepPrice), {strKey}));
}

QString WithoutColon(QString str) {
    if (str.startsWith(':'))
        str.remove(0, 1);
    return str;
}

} // namespace

// One step of the undo stack: its redo puts the new prices, its undo the old
// ones, and both show the changed cell but for the first redo, which is the
// change the user has just made where the grid is.
class CPriceStep : public QUndoCommand {
public:
    CPriceStep(CSIA451_Grid& grid, const QString& strName,
               std::vector<CSIA451_Grid::CPriceEdit> listEdits)
        : QUndoCommand(strName), m_grid(grid), m_listEdits(std::move(listEdits)) {}
    void redo() override {
        m_grid.ApplyPrices(m_listEdits, true, !m_bFirst);
        m_bFirst = false;
    }
    void undo() override { m_grid.ApplyPrices(m_listEdits, false, true); }

private:
    CSIA451_Grid& m_grid;
    std::vector<CSIA451_Grid::CPriceEdit> m_listEdits;
    bool m_bFirst = true;
};

bool CSIA451_Grid::IsEditableRow(int nRow) const {
    return nRow >= 0 && !GetText(-3, nRow).isEmpty();
}

int CSIA451_Grid::OnGridKey(unsigned* pKey, bool /*bProcess*/) {
    if (CurrentColumn() != m_nColPrice || m_nColPrice < 0)
        return 0;
    const int nRow = CurrentRow();
    const int nRows = RowCount();
    switch (*pKey) {
    case Qt::Key_Up: {
        if (!IsEditableRow(nRow))
            return 0;
        int r = nRow;
        do
            r = r > 0 ? r - 1 : nRows - 1;
        while (!IsEditableRow(r) && r != nRow);
        MoveToRow(r);
        return 1;
    }
    case Qt::Key_Down: {
        if (!IsEditableRow(nRow))
            return 0;
        int r = nRow;
        do
            r = r + 1 < nRows - 1 ? r + 1 : 0;
        while (!IsEditableRow(r) && r != nRow);
        MoveToRow(r);
        return 1;
    }
    case Qt::Key_F2:
        BeginEdit(13);
        return 1;
    case Qt::Key_Delete:
        if (!IsEditableRow(nRow))
            return 0;
        ClearPrice(nRow);
        return 1;
    default:
        return 0;
    }
}

// The key that starts an edit is the first character of the new price,
// whatever it is: a sign or a decimal separator typed first must not be lost.
int CSIA451_Grid::OnGridChar(unsigned* pChar, bool /*bProcess*/) {
    BeginEdit(static_cast<int>(*pChar));
    return 1;
}

int CSIA451_Grid::CanStartEdit(int nColumn, int nRow) {
    return nColumn == m_nColPrice && IsEditableRow(nRow) ? 1 : 0;
}

int CSIA451_Grid::EndEdit(int /*nColumn*/, int nRow, const QString& strText, bool bCancelled) {
    if (bCancelled)
        return 1;
    int nColumn = m_nColPosition;
    int nOrigin = nRow;
    MergeOrigin(nColumn, nOrigin);
    const std::string strKey = Std(GetText(m_nColPosition, nOrigin));

    // The price is kept in cents, as the tender file holds it: an amount
    // shown before saving is the amount the saved offer gives. An empty text
    // takes the price away, as Delete does. Every typed character reaches the editor (the grid
    // filters none: dropping a stray letter would turn "1e3" into 13), and
    // the whole text is judged here. One that is not one number, or a price
    // the file cannot hold, is refused now rather than at the save, and the
    // editor stays open on it.
    if (strText.isEmpty()) {
        ClearPrice(nRow);
        return 1;
    }
    const std::string strTyped = Std(strText);
    const std::optional<long long> nPriceCents = ParsePriceCents(strTyped);
    const int nRefusal = !nPriceCents                    ? kIdNotAPrice
                         : !FitsPriceField(*nPriceCents) ? kIdPriceTooLarge
                                                         : 0;
    if (nRefusal) {
        if (m_pUi)
            m_pUi->Message(FormatResource(CResourceTable::Text(nRefusal), {strTyped, strKey}),
                           true);
        else
            QApplication::beep();
        return 0;
    }
    const double dPrice = static_cast<double>(*nPriceCents) / 100.0;
    ChangePrices(StepName(strKey), EditsOfRow(nRow, dPrice, true));
    return 1;
}

std::vector<CSiaQuantityLine*> CSIA451_Grid::LinesOfRow(int nRow) {
    int nColumn = m_nColPosition;
    int nOrigin = nRow;
    MergeOrigin(nColumn, nOrigin);
    std::vector<CSiaQuantityLine*> listLines;
    CSiaPosition* pPosition = m_store.FindPosition(Std(GetText(m_nColPosition, nOrigin)));
    if (!pPosition)
        return listLines;
    const QString strSelector = GetText(-2, nRow);
    const int nSelector = strSelector.isEmpty() ? -1 : ParseFieldInteger(Std(strSelector));
    for (auto& pLine : pPosition->m_listQuantities)
        if (nSelector == -1 || pLine->m_nPriceOffset == nSelector)
            listLines.push_back(pLine.get());
    return listLines;
}

// A deleted price is no price at all, not 0.00: the line is written back
// as the planner sent an unpriced one, and the offer shows it as open.
void CSIA451_Grid::ClearPrice(int nRow) {
    int nColumn = m_nColPosition;
    int nOrigin = nRow;
    MergeOrigin(nColumn, nOrigin);
    ChangePrices(StepName(Std(GetText(m_nColPosition, nOrigin))), EditsOfRow(nRow, 0.0, false));
}

std::vector<CSIA451_Grid::CPriceEdit> CSIA451_Grid::EditsOfRow(int nRow, double dPrice,
                                                               bool bPriced) {
    int nColumn = m_nColPosition;
    int nOrigin = nRow;
    MergeOrigin(nColumn, nOrigin);
    std::vector<CPriceEdit> listEdits;
    CSiaPosition* pPosition = m_store.FindPosition(Std(GetText(m_nColPosition, nOrigin)));
    for (CSiaQuantityLine* pLine : LinesOfRow(nRow))
        listEdits.push_back(
            {pPosition, pLine, pLine->m_dPrice, pLine->m_bPriced, bPriced ? dPrice : 0.0, bPriced});
    return listEdits;
}

void CSIA451_Grid::ChangePrices(const QString& strName, std::vector<CPriceEdit> listEdits) {
    std::vector<CSiaPosition*> listUnchanged;
    std::erase_if(listEdits, [&listUnchanged](const CPriceEdit& edit) {
        const bool bSame = edit.bOldPriced == edit.bNewPriced && edit.dOldPrice == edit.dNewPrice;
        if (bSame && edit.pPosition)
            listUnchanged.push_back(edit.pPosition);
        return edit.pPosition == nullptr || bSame;
    });
    if (listEdits.empty()) {
        // Nothing to undo; the cells show the price as stored, "12,5"
        // typed again over 12.50 as 12.50.
        for (CSiaPosition* pPosition : listUnchanged)
            RefreshPriceCells(*pPosition);
        viewport()->update();
        return;
    }
    // The stack runs the step's redo, which makes the change.
    m_undoStack.push(new CPriceStep(*this, strName, std::move(listEdits)));
}

void CSIA451_Grid::ApplyPrices(const std::vector<CPriceEdit>& listEdits, bool bNew, bool bShow) {
    std::vector<CSiaPosition*> listPositions;
    for (const CPriceEdit& edit : listEdits) {
        edit.pLine->m_dPrice = bNew ? edit.dNewPrice : edit.dOldPrice;
        edit.pLine->m_bPriced = bNew ? edit.bNewPriced : edit.bOldPriced;
        if (std::find(listPositions.begin(), listPositions.end(), edit.pPosition) ==
            listPositions.end())
            listPositions.push_back(edit.pPosition);
    }
    for (CSiaPosition* pPosition : listPositions)
        RefreshPriceCells(*pPosition);
    if (bShow && !listEdits.empty()) {
        const int nRow = RowOfLine(*listEdits.front().pPosition, *listEdits.front().pLine);
        if (nRow >= 0)
            MoveTo(m_nColPrice, nRow);
    }
    viewport()->update();
    if (m_fnModified)
        m_fnModified();
}

int CSIA451_Grid::RowOfLine(const CSiaPosition& position, const CSiaQuantityLine& line) const {
    for (size_t j = 0; j < position.m_listQuantities.size(); ++j) {
        if (position.m_listQuantities[j].get() != &line)
            continue;
        const int nRow = position.m_nFirstQuantityRow + static_cast<int>(j);
        // Lines hidden behind their position's row are priced there.
        return GetRowHeight(nRow) > 0 ? nRow : position.m_nFirstRow;
    }
    return -1;
}

void CSIA451_Grid::RefreshPriceCells(CSiaPosition& position) {
    // A position shown as one row while its lines were alike gets rows of
    // its own when they differ, and the other way round.
    const bool bSplit =
        m_bShowQuantityLines || !HasUniformPrice(position) || !HasUniformKind(position);
    const bool bShownSplit = GetText(-3, position.m_nFirstRow).isEmpty();
    if (bSplit != bShownSplit) {
        FillPositionRows(position);
        return;
    }
    if (!bSplit) {
        PutPriceCell(position.m_nFirstRow, FirstPrice(position),
                     position.m_listQuantities.front()->m_bPriced);
        PutAmountCell(position.m_nFirstRow, TotalAmountCents(position));
        return;
    }
    for (size_t j = 0; j < position.m_listQuantities.size(); ++j) {
        const CSiaQuantityLine& line = *position.m_listQuantities[j];
        const int nRow = position.m_nFirstQuantityRow + static_cast<int>(j);
        PutPriceCell(nRow, line.m_dPrice, line.m_bPriced);
        PutAmountCell(nRow, AmountCents(line.m_dQuantity, line.m_dPrice));
    }
}

bool CSIA451_Grid::GoToUnpricedRow(bool bForward) {
    const int nRow = FindUnpricedRow(CurrentRow(), bForward);
    if (nRow < 0)
        return false;
    MoveTo(m_nColPrice, nRow);
    return true;
}

// ---------------------------------------------------------------------------
// The clipboard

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
        int nColumn = m_nColPosition;
        int nOrigin = nRow;
        MergeOrigin(nColumn, nOrigin);
        const CSiaPosition* pPosition = m_store.FindPosition(Std(GetText(m_nColPosition, nOrigin)));
        if (!pPosition)
            continue;
        QStringList listCells{cell(pPosition->m_strKey), cell(pPosition->m_strTitle)};
        if (IsEditableRow(nRow)) {
            const std::vector<CSiaQuantityLine*> listLines = LinesOfRow(nRow);
            double dQuantity = 0.0;
            long long nCents = 0;
            for (const CSiaQuantityLine* pLine : listLines) {
                dQuantity += pLine->m_dQuantity;
                nCents = AddCents(nCents, AmountCents(pLine->m_dQuantity, pLine->m_dPrice));
            }
            const bool bPriced = !listLines.empty() && listLines.front()->m_bPriced;
            listCells << GetText(-3, nRow) << Q(FormatFixed(dQuantity, 3))
                      << cell(pPosition->m_strUnit.Str())
                      << (bPriced ? Q(FormatFixed(listLines.front()->m_dPrice, 2)) : QString())
                      << (bPriced ? Q(FormatCents(nCents)) : QString());
        } else if (nRow != pPosition->m_nFirstRow) {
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

bool CSIA451_Grid::PastePrices(const QString& strText) {
    if (!CanPastePrices())
        return false;
    // One value per line, from the first column of what a spreadsheet copied.
    QStringList listLines = strText.split('\n');
    for (QString& strLine : listLines)
        strLine = strLine.section('\t', 0, 0).remove('\r').trimmed();
    while (!listLines.isEmpty() && listLines.back().isEmpty())
        listLines.removeLast();
    std::vector<CPriceEdit> listEdits;
    int nRow = CurrentRow();
    int nPasted = 0;
    for (qsizetype i = 0; i < listLines.size(); ++i) {
        while (nRow < RowCount() && (!IsEditableRow(nRow) || GetRowHeight(nRow) <= 0))
            ++nRow;
        if (nRow >= RowCount())
            break; // the bill ends: what is left has no line to go to
        int nColumn = m_nColPosition;
        int nOrigin = nRow;
        MergeOrigin(nColumn, nOrigin);
        const std::string strKey = Std(GetText(m_nColPosition, nOrigin));
        const std::string strValue = Std(listLines[i]);
        std::optional<long long> nCents;
        if (!strValue.empty()) {
            nCents = ParsePriceCents(strValue);
            const int nRefusal = !nCents                    ? kIdPasteNotAPrice
                                 : !FitsPriceField(*nCents) ? kIdPriceTooLarge
                                                            : 0;
            if (nRefusal) {
                if (m_pUi) {
                    const std::string strLine = std::to_string(i + 1);
                    m_pUi->Message(
                        nRefusal == kIdPasteNotAPrice
                            ? FormatResource(CResourceTable::Text(nRefusal),
                                             {strValue, strLine, strKey})
                            : FormatResource(CResourceTable::Text(nRefusal), {strValue, strKey}),
                        true);
                } else {
                    QApplication::beep();
                }
                return false;
            }
        }
        const double dPrice = nCents ? static_cast<double>(*nCents) / 100.0 : 0.0;
        for (CPriceEdit& edit : EditsOfRow(nRow, dPrice, nCents.has_value()))
            listEdits.push_back(edit);
        ++nPasted;
        ++nRow;
    }
    if (nPasted == 0)
        return false;
    ChangePrices(QString::fromStdString(
                     FormatResource(CResourceTable::Text(kIdStepPaste), {std::to_string(nPasted)})),
                 std::move(listEdits));
    // Values beyond the last line of the bill are not lost without a word.
    const qsizetype nLeftOver = listLines.size() - nPasted;
    if (nLeftOver > 0 && m_pUi)
        m_pUi->Message(
            FormatResource(CResourceTable::Text(kIdPasteLeftOver), {std::to_string(nLeftOver)}),
            false);
    return true;
}

void CSIA451_Grid::PasteFromClipboard() {
    if (!CanPastePrices()) {
        QApplication::beep();
        return;
    }
    PastePrices(QGuiApplication::clipboard()->text());
}

int CSIA451_Grid::ContinueEdit(int /*nColumn*/, int nRow, int* /*pNextColumn*/, int* /*pNextRow*/) {
    // The cell shows the price the row's lines now have, or none.
    const std::vector<CSiaQuantityLine*> listLines = LinesOfRow(nRow);
    const bool bPriced = !listLines.empty() && listLines.front()->m_bPriced;
    PutPriceCell(nRow, bPriced ? listLines.front()->m_dPrice : 0.0, bPriced);
    unsigned nKey = Qt::Key_Down;
    OnGridKey(&nKey, true);
    viewport()->update();
    return 0;
}

int CSIA451_Grid::OnPopupMenu(int /*nColumn*/, int /*nRow*/, int nSection) {
    if (nSection != 1)
        return 1;
    viewport()->update();
    ClearPopupMenu();
    QMenu* pMenu = PopupMenu();
    const struct {
        int nId;
        int nText;
        bool bChecked;
    } arrItems[] = {{cmd::kPopupFullText, kIdPopupFullText, m_nTextArt == 1},
                    {cmd::kPopupShortText, kIdPopupShortText, m_nTextArt == 2},
                    {cmd::kPopupSearchTitle, kIdPopupSearchTitle, m_nTextArt == 3},
                    {0, 0, false},
                    {cmd::kPopupUnitColumn, kIdPopupUnitColumn, m_bShowUnitColumn != 0},
                    {cmd::kPopupQuantityLines, kIdPopupQuantityLines, m_bShowQuantityLines != 0},
                    {cmd::kPopupHierarchy, kIdPopupHierarchy, m_bShowHierarchy != 0},
                    {cmd::kPopup60CharText, kIdPopup60CharText, m_b60CharText != 0},
                    {0, 0, false},
                    {cmd::kPopupGreyInput, kIdPopupGreyInput, m_bGreyInputColumn != 0}};
    for (const auto& item : arrItems) {
        if (item.nId == 0) {
            pMenu->addSeparator();
            continue;
        }
        QAction* pAction = pMenu->addAction(ResourceText(item.nText));
        pAction->setData(item.nId);
        pAction->setCheckable(true);
        pAction->setChecked(item.bChecked);
    }
    return 1;
}

void CSIA451_Grid::OnPopupCommand(int /*nColumn*/, int /*nRow*/, int /*nSection*/, int nId) {
    for (const auto& popup : kPopupCommands) {
        if (popup.nItem == nId && m_fnViewCommand)
            m_fnViewCommand(popup.nCommand);
    }
    viewport()->update();
}

int CSIA451_Grid::CellTipText(int nColumn, int nRow, int /*nSection*/, QString* pText) {
    const CSiaCatalogues& catalogues = m_store.m_catalogues;
    if (nColumn == m_nColPosition) {
        int nOriginColumn = m_nColPosition;
        int nOrigin = nRow;
        MergeOrigin(nOriginColumn, nOrigin);
        const std::string strKey = Std(GetText(m_nColPosition, nOrigin));
        const size_t nBlank = strKey.find(' ');
        if (nBlank == std::string::npos)
            return 0;
        const std::string strChapter = strKey.substr(0, nBlank);
        *pText = QString::fromStdString(
            FormatResource(CResourceTable::Text(kIdChapterTip),
                           {strChapter, Std(Lookup(catalogues.m_mapChapterYears, strChapter)),
                            Std(Lookup(catalogues.m_mapChapterTexts, strChapter))}));
        return 1;
    }
    const int nFirst = m_nColFirstHierarchy;
    if (nColumn >= nFirst && nColumn < nFirst + catalogues.m_nHierarchyColumns) {
        if (GetText(-2, nRow).isEmpty())
            return 0;
        const QString strLabel = WithoutColon(GetText(nColumn, -1));
        const QString strCode = WithoutColon(GetText(nColumn, nRow));
        if (strCode.isEmpty())
            return 0;
        const int nOffset = nColumn - nFirst;
        const std::string strKey = Std(strCode);
        const std::string strLeft = Std(WithoutColon(GetText(nColumn - 1, nRow)));
        QString strTitle;
        if (nOffset == catalogues.m_nColChapter) {
            auto it = catalogues.m_mapChapterTitles.find(strKey);
            if (it != catalogues.m_mapChapterTitles.end())
                strTitle = OneLineTitle(it->second);
        } else if (nOffset == catalogues.m_nColOgl) {
            strTitle = Lookup(catalogues.m_mapOglPslTitles, strKey + "_");
        } else if (nOffset == catalogues.m_nColPsl) {
            strTitle = Lookup(catalogues.m_mapOglPslTitles, strLeft + "_" + strKey);
        } else if (nOffset == catalogues.m_nColVarg) {
            strTitle = Lookup(catalogues.m_mapVargVarTitles, strKey + "_");
        } else if (nOffset == catalogues.m_nColVar) {
            strTitle = Lookup(catalogues.m_mapVargVarTitles, strLeft + "_" + strKey);
        } else if (nOffset == catalogues.m_nColEkg) {
            strTitle = Lookup(catalogues.m_mapEkgTitles, strKey);
        } else if (nOffset == catalogues.m_nColEt) {
            strTitle = Lookup(catalogues.m_mapEtTitles, strKey);
        }
        if (strTitle.isEmpty())
            return 0;
        *pText = strLabel + " " + strCode + ": " + strTitle;
        return 1;
    }
    if (nColumn == m_nColPrice || nColumn == m_nColAmount || nColumn == m_nColQuantity) {
        const QString strKind = GetText(-3, nRow);
        if (strKind.isEmpty())
            return 0;
        const char chKind = strKind.front().toLatin1();
        const auto* pTip = std::find_if(std::begin(kKindTips), std::end(kKindTips),
                                        [chKind](const auto& tip) { return tip.chKind == chKind; });
        *pText = pTip != std::end(kKindTips) ? ResourceText(pTip->nText) : QString();
        // The quantity and the amount say what their brackets mean, as the
        // printed bill's legend does.
        if (nColumn != m_nColPrice) {
            const QString strLegend =
                ResourceText(nColumn == m_nColQuantity ? kIdLegendQuantity : kIdLegendAmount);
            *pText = pText->isEmpty() ? strLegend : *pText + "\n" + strLegend;
        }
        return 1;
    }
    return 0;
}

int CSIA451_Grid::ScrollTipText(int nRow, QString* pText) {
    for (int r = nRow; r >= 0 && r >= nRow - 1; --r) {
        int nColumn = m_nColPosition;
        int nOrigin = r;
        MergeOrigin(nColumn, nOrigin);
        *pText = GetText(m_nColPosition, nOrigin);
        if (!pText->isEmpty())
            break;
    }
    return 1;
}

void CSIA451_Grid::DrawFocusFrame(QPainter& painter, const QRect& rect) {
    painter.save();
    painter.setPen(QPen(QColor(0, 0, 255), 1));
    painter.setBrush(Qt::NoBrush);
    // The frame's right and bottom lines lie on the cell's last pixels.
    painter.drawRect(QRect(rect.left(), rect.top(), rect.width() - 1, rect.height() - 1));
    painter.restore();
}

} // namespace tessaro
