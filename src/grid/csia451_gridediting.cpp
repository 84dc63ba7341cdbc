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
#include <QScrollBar>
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

bool CSIA451_Grid::IsEditableRow(int nRow) const {
    return m_rows.ShowsPrice(nRow);
}

int CSIA451_Grid::NextPriceRow(int nRow, bool bForward) const {
    const int nRows = RowCount();
    if (nRows <= 0)
        return nRow;
    // Round the end of the grid; the last row is the space below a position.
    int r = nRow;
    for (int i = 0; i < nRows; ++i) {
        if (bForward)
            r = r + 1 < nRows - 1 ? r + 1 : 0;
        else
            r = r > 0 ? r - 1 : nRows - 1;
        if (r == nRow)
            break;
        if (IsEditableRow(r) && GetRowHeight(r) > 0)
            return r;
    }
    return nRow;
}

int CSIA451_Grid::OnGridKey(unsigned* pKey, bool /*bProcess*/) {
    if (m_nColPrice < 0)
        return 0;
    const int nRow = CurrentRow();
    // Tab and Shift+Tab go from price to price, wherever the cursor is: the
    // other columns and the rows between hold nothing to type.
    if (*pKey == Qt::Key_Tab || *pKey == Qt::Key_Backtab) {
        const bool bForward = *pKey == Qt::Key_Tab;
        const bool bThisRow =
            IsEditableRow(nRow) && GetRowHeight(nRow) > 0 &&
            (bForward ? CurrentColumn() < m_nColPrice : CurrentColumn() > m_nColPrice);
        GoToCell(m_nColPrice, bThisRow ? nRow : NextPriceRow(nRow, bForward));
        return 1;
    }
    if (CurrentColumn() != m_nColPrice)
        return 0;
    switch (*pKey) {
    case Qt::Key_Up:
        if (!IsEditableRow(nRow))
            return 0;
        GoToCell(m_nColPrice, NextPriceRow(nRow, false));
        return 1;
    case Qt::Key_Down:
        if (!IsEditableRow(nRow))
            return 0;
        GoToCell(m_nColPrice, NextPriceRow(nRow, true));
        return 1;
    // Enter without an edit moves on as Enter after a typed price does.
    case Qt::Key_Return:
    case Qt::Key_Enter:
        GoToCell(m_nColPrice, NextPriceRow(nRow, true));
        return 1;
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

const CSiaPosition* CSIA451_Grid::PositionOfRow(int nRow) const {
    return m_rows.PositionOfRow(nRow);
}

void CSIA451_Grid::GoToCell(int nColumn, int nRow) {
    MoveTo(nColumn, nRow);
    if (CurrentRow() != nRow || !updatesEnabled())
        return;
    // The view scrolls only as far as the cell; a price reached from below
    // then stands at the top, its position's number and text above it out
    // of sight. They come into view as far as the cell stays in it.
    const CSiaPosition* pPosition = PositionOfRow(nRow);
    if (!pPosition)
        return;
    const int nTop = rowViewportPosition(m_rows.FirstRow(*pPosition));
    if (nTop >= 0)
        return;
    const int nCellBottom = rowViewportPosition(nRow) + rowHeight(nRow);
    const int nShift = std::min(-nTop, viewport()->height() - nCellBottom);
    if (nShift > 0)
        verticalScrollBar()->setValue(verticalScrollBar()->value() - nShift);
}

CSIA451_Grid::CPlace CSIA451_Grid::CurrentPlace() {
    CPlace place;
    place.nColumn = CurrentColumn();
    const int nRow = CurrentRow();
    place.pPosition = PositionOfRow(nRow);
    if (place.pPosition && IsEditableRow(nRow)) {
        const std::vector<CSiaQuantityLine*> listLines = LinesOfRow(nRow);
        if (!listLines.empty())
            place.pLine = listLines.front();
    }
    return place;
}

void CSIA451_Grid::RestorePlace(const CPlace& place) {
    if (!place.pPosition || place.nColumn < 0)
        return;
    const CSiaPosition& position = *place.pPosition;
    int nRow = place.pLine ? RowOfLine(position, *place.pLine) : m_rows.FirstRow(position);
    // On a price cell the cursor stays on a price of the position.
    if (place.nColumn == m_nColPrice && (!IsEditableRow(nRow) || GetRowHeight(nRow) <= 0)) {
        for (int r = m_rows.FirstRow(position); r <= m_rows.LastRow(position); ++r) {
            if (IsEditableRow(r) && GetRowHeight(r) > 0) {
                nRow = r;
                break;
            }
        }
    }
    // A position hidden now (a heading without the hierarchy) gives its
    // place to the next row shown.
    while (nRow + 1 < RowCount() && GetRowHeight(nRow) <= 0)
        ++nRow;
    GoToCell(place.nColumn, nRow);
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
    const CSiaPosition* pPosition = PositionOfRow(nRow);
    const std::string strKey = pPosition ? pPosition->m_strKey : std::string();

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
    const CTypedPrice price = ReadTypedPrice(strTyped);
    if (price.nRefusal) {
        if (m_pUi)
            m_pUi->Message(FormatResource(CResourceTable::Text(price.nRefusal), {strTyped, strKey}),
                           true);
        else
            QApplication::beep();
        return 0;
    }
    ChangePrices(StepName(strKey), PricesOfRow(nRow, price.nCents));
    // The file holds cents: a third decimal is rounded, and the user sees how.
    const QString strNote = RoundingNote(strTyped, *price.nCents);
    if (!strNote.isEmpty() && m_fnNote)
        m_fnNote(strNote);
    return 1;
}

QString CSIA451_Grid::RoundingNote(const std::string& strTyped, long long nCents) {
    // In a text that reads as a price the last point or comma is the
    // decimal separator; the thousands separators are apostrophes and blanks.
    const size_t nPoint = strTyped.find_last_of(".,");
    if (nPoint == std::string::npos)
        return QString();
    const std::string strBeyond = strTyped.size() > nPoint + 3 ? strTyped.substr(nPoint + 3) : "";
    if (strBeyond.find_first_not_of('0') == std::string::npos)
        return QString();
    std::string strRounded = FormatCents(nCents);
    FormatThousands(strRounded);
    return Q(FormatResource(CResourceTable::Text(kIdPriceRounded), {strTyped, strRounded}));
}

CSiaPosition* CSIA451_Grid::MutablePositionOfRow(int nRow) const {
    return m_rows.PositionOfRow(nRow);
}

std::vector<CSiaQuantityLine*> CSIA451_Grid::LinesOfRow(int nRow) const {
    return m_rows.LinesOfRow(nRow);
}

// A deleted price is no price at all, not 0.00: the line is written back
// as the planner sent an unpriced one, and the offer shows it as open.
void CSIA451_Grid::ClearPrice(int nRow) {
    const CSiaPosition* pPosition = PositionOfRow(nRow);
    if (pPosition)
        ChangePrices(StepName(pPosition->m_strKey), PricesOfRow(nRow, std::nullopt));
}

std::vector<CLinePrice> CSIA451_Grid::PricesOfRow(int nRow, std::optional<long long> nCents) const {
    std::vector<CLinePrice> listPrices;
    CSiaPosition* pPosition = MutablePositionOfRow(nRow);
    for (CSiaQuantityLine* pLine : LinesOfRow(nRow))
        listPrices.push_back({pLine, nCents, pPosition});
    return listPrices;
}

void CSIA451_Grid::RefreshPriceCellsOf(const std::vector<CLinePrice>& listPrices) {
    std::vector<CSiaPosition*> listPositions;
    for (const CLinePrice& price : listPrices)
        if (price.pPosition && std::find(listPositions.begin(), listPositions.end(),
                                         price.pPosition) == listPositions.end())
            listPositions.push_back(price.pPosition);
    for (CSiaPosition* pPosition : listPositions)
        RefreshPriceCells(*pPosition);
}

void CSIA451_Grid::ChangePrices(const QString& strName, const std::vector<CLinePrice>& listPrices) {
    if (m_doc.ChangePrices(strName, listPrices))
        return;
    // Nothing to undo; the cells show the price as stored, "12,5" typed
    // again over 12.50 as 12.50.
    RefreshPriceCellsOf(listPrices);
    viewport()->update();
}

void CSIA451_Grid::OnPricesChanged(const std::vector<CLinePrice>& listPrices, bool bShow) {
    RefreshPriceCellsOf(listPrices);
    if (bShow && !listPrices.empty() && listPrices.front().pPosition) {
        const int nRow = RowOfLine(*listPrices.front().pPosition, *listPrices.front().pLine);
        if (nRow >= 0)
            MoveTo(m_nColPrice, nRow);
    }
    viewport()->update();
}

int CSIA451_Grid::RowOfLine(const CSiaPosition& position, const CSiaQuantityLine& line) const {
    for (size_t j = 0; j < position.m_listQuantities.size(); ++j) {
        if (position.m_listQuantities[j].get() != &line)
            continue;
        const int nRow = m_rows.LineRow(position, j);
        // Lines hidden behind their position's row are priced there.
        return nRow >= 0 && GetRowHeight(nRow) > 0 ? nRow : m_rows.FirstRow(position);
    }
    return -1;
}

void CSIA451_Grid::RefreshPriceCells(CSiaPosition& position) {
    // A position shown as one row while its lines were alike gets rows of
    // its own when they differ, and the other way round.
    const auto [nFirst, nLast] = m_rows.RelayoutPosition(position);
    RowCellsChanged(nFirst, nLast);
}

bool CSIA451_Grid::GoToUnpricedRow(bool bForward) {
    const int nRow = FindUnpricedRow(CurrentRow(), bForward);
    if (nRow < 0)
        return false;
    GoToCell(m_nColPrice, nRow);
    return true;
}

int CSIA451_Grid::ContinueEdit(int /*nColumn*/, int /*nRow*/, int* /*pNextColumn*/,
                               int* /*pNextRow*/) {
    // The cell shows the price the row's lines now have, or none.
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
        } else if (const CSiaPosition* pPosition = PositionOfRow(nRow); pPosition && m_fnPriceTip) {
            const QString strLibrary = m_fnPriceTip(*pPosition);
            if (!strLibrary.isEmpty())
                *pText = pText->isEmpty() ? strLibrary : *pText + "\n" + strLibrary;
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
