/*
 * A table view that keeps its cells, merges and fonts in a grid model and carries sizes, spans and
 * the current cell over to Qt. SetPainting(false) freezes the model, so that bulk changes can run
 * ahead of the view; SetPainting(true) thaws it, brings sizes and spans up to date and carries out
 * the last move asked for. Stored merges become Qt spans, while those of a row source are looked
 * up whenever a cell is located, measured or left with an arrow key. Tips and the popup menu get
 * their content from hook methods, whose defaults here supply nothing.
 */
#include "grid/cgridcontrol.h"

#include "grid/cgriddelegate.h"
#include "grid/cgridheader.h"
#include "grid/cgridmodel.h"
#include "grid/cgridprinter.h"

#include <QContextMenuEvent>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QScrollBar>
#include <QTextDocument>
#include <QToolTip>

#include <algorithm>

namespace tessaro {

namespace {

// Plain text keeps its line breaks in a tooltip; text that Qt would take
// for markup is converted so that it shows as typed.
QString TipMarkup(const QString& strText) {
    // A cell text typed as <b>12</b> would otherwise appear as a bold 12 without its tags.
    return Qt::mightBeRichText(strText) ? Qt::convertFromPlainText(strText, Qt::WhiteSpacePre)
                                        : strText;
}

} // namespace

// The model is made in the initializer list because the header and the delegate created below both
// take it. OnGridSetup is not called here but from CreateControl or AttachToDialogItem, when the
// widget has its parent and place.
CGridControl::CGridControl(QWidget* pParent)
    : QTableView(pParent), m_pModel(new CGridModel(this)),
      m_pPrinter(std::make_unique<CGridPrinter>()) {
    m_pHeader = new CGridHeader(m_pModel, this);
    m_pDelegate = new CGridDelegate(this, m_pModel);
    setModel(m_pModel);
    setHorizontalHeader(m_pHeader);
    setItemDelegate(m_pDelegate);
    m_pHeader->setDefaultSectionSize(m_pModel->DefaultColumnWidth());
    verticalHeader()->hide();
    // Qt's style-dependent minimum would otherwise limit how low a row can be. With the Fixed mode
    // below, the user cannot drag row heights; they change only from code.
    verticalHeader()->setMinimumSectionSize(1);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(m_pModel->DefaultRowHeight());
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::NoSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setCornerButtonEnabled(false);
    setTabKeyNavigation(true);
    setWordWrap(false);
    m_pModel->SetDefaultFont(font());
    m_pHeader->UpdateHeight();
    connect(m_pHeader, &QHeaderView::sectionResized, this,
            [this](int nColumn, int, int nNewSize) { OnSectionResized(nColumn, nNewSize); });
    connect(verticalScrollBar(), &QAbstractSlider::valueChanged, this, [this] { OnScrolled(); });
    // OnScrolled shows a tip only while the slider is down, and letting go need not change the
    // scroll value, so the last tip has to be taken away here.
    connect(verticalScrollBar(), &QAbstractSlider::sliderReleased, this,
            [] { QToolTip::hideText(); });
}

// The delegate is told while this class's members still exist. The child objects are destroyed
// only later, in the base class destructors.
CGridControl::~CGridControl() {
    m_pDelegate->Abandon();
}

// ---------------------------------------------------------------------------
// Creation

bool CGridControl::CreateControl(QWidget* pParent, const QRect& rect, int nId) {
    // setParent hides a widget, hence the show() below. Without a parent the grid stays a hidden
    // top-level window until the caller shows it.
    setParent(pParent);
    setGeometry(rect);
    // Number 7 gives the object name "grid7"; the bare number is kept in the gridId property.
    setObjectName(QStringLiteral("grid%1").arg(nId));
    setProperty("gridId", nId);
    if (pParent)
        show();
    // Runs last, so that the setup code finds parent, geometry and name in place.
    OnGridSetup();
    return true;
}

// Puts the grid where a placeholder widget stands, in the same parent and, if there is one, the
// same layout slot. Returns false and changes nothing for null, for the grid itself and for a
// placeholder without a parent.
bool CGridControl::AttachToDialogItem(QWidget* pPlaceholder) {
    if (!pPlaceholder || pPlaceholder == this || !pPlaceholder->parentWidget())
        return false;
    QWidget* pParent = pPlaceholder->parentWidget();
    setParent(pParent);
    setGeometry(pPlaceholder->geometry());
    // replaceWidget hands back the layout item of the replaced widget, which the caller must
    // delete; it is null when the placeholder was not in the layout. The placeholder itself is not
    // deleted, only hidden.
    if (QLayout* pLayout = pParent->layout())
        delete pLayout->replaceWidget(pPlaceholder, this);
    pPlaceholder->hide();
    show();
    OnGridSetup();
    return true;
}

// ---------------------------------------------------------------------------
// Columns and rows

void CGridControl::SetColumnCount(int nColumns, bool bRedraw) {
    // A count of -5 becomes 0 and one of 40000 becomes 32000, without an error.
    nColumns = std::clamp(nColumns, 0, 32000);
    const int nOld = ColumnCount();
    if (nColumns == nOld)
        return;
    // Only a shrinking grid can take away the column being edited, so growing leaves an open
    // editor alone.
    if (nColumns < nOld)
        m_pDelegate->CancelForShapeChange();
    const bool bMerges = m_pModel->SetColumns(nColumns);
    // Only the added columns need a width: going from 3 to 5 sets columns 3 and 4, and shrinking
    // sets none. Out of step with the model, the view does not have these columns yet; SetPainting
    // applies all sizes after a reset.
    if (ViewInSync()) {
        for (int nColumn = nOld; nColumn < nColumns; ++nColumn)
            ApplyColumnWidth(nColumn);
        if (bMerges)
            SyncSpans();
    }
    if (bRedraw)
        RepaintAll();
}

int CGridControl::ColumnCount() const {
    return m_pModel->Columns();
}

int CGridControl::RowCount() const {
    return m_pModel->Rows();
}

int CGridControl::AddRow() {
    return m_pModel->AppendRow();
}

void CGridControl::ReserveRows(int nRows) {
    m_pModel->ReserveRows(nRows);
}

void CGridControl::RemoveRow(int nRow) {
    if (nRow < 0 || nRow >= RowCount())
        return;
    // Comes before the removal, while the editor's row still has its old number. The range check
    // above lets a call with a bad row leave the editor untouched.
    m_pDelegate->CancelForShapeChange();
    // RemoveRow must stand first in the condition: the row has to go even when the view is out of
    // step, and only the span update depends on ViewInSync.
    if (m_pModel->RemoveRow(nRow) && ViewInSync())
        SyncSpans();
}

void CGridControl::RemoveColumn(int nColumn) {
    if (nColumn < 0 || nColumn >= ColumnCount())
        return;
    m_pDelegate->CancelForShapeChange();
    if (m_pModel->RemoveColumn(nColumn) && ViewInSync())
        SyncSpans();
}

void CGridControl::SetRowSource(const CGridRowSource* pSource) {
    m_pDelegate->CancelForShapeChange();
    m_pModel->SetRowSource(pSource);
    // The delegate draws the lines, leaving them out inside merges.
    setShowGrid(pSource == nullptr);
    // Switching between a source and stored cells changes both the row heights and the way merges
    // are shown. While the view is out of step this is left to SetPainting.
    if (ViewInSync()) {
        ApplyAllSizes();
        SyncSpans();
    }
}

// To be called when the source's set of rows has changed; RowCellsChanged is enough when only
// contents or heights have. Spans need no update, because SyncSpans keeps none for a source.
void CGridControl::RowSourceChanged() {
    m_pDelegate->CancelForShapeChange();
    m_pModel->SourceRowsChanged();
    if (m_bPainting) {
        ApplyAllSizes();
        RepaintAll();
    }
}

void CGridControl::RowCellsChanged(int nFirst, int nLast) {
    // The range is clipped to the existing rows for the heights: with 10 rows, 8 to 12 sets rows 8
    // and 9. The model below receives the numbers as passed.
    if (ViewInSync())
        for (int nRow = std::max(0, nFirst); nRow <= nLast && nRow < RowCount(); ++nRow)
            ApplyRowHeight(nRow);
    m_pModel->SourceCellsChanged(nFirst, nLast);
}

QRect CGridControl::MergedRect(const CGridMerge& merge) const {
    // From the first to the last of its rows and columns shown.
    int nTop = -1;
    int nBottom = -1;
    for (int nRow = merge.nTop; nRow <= merge.nBottom; ++nRow) {
        if (isRowHidden(nRow) || rowHeight(nRow) <= 0)
            continue;
        if (nTop < 0)
            nTop = rowViewportPosition(nRow);
        nBottom = rowViewportPosition(nRow) + rowHeight(nRow);
    }
    int nLeft = -1;
    int nRight = -1;
    for (int nColumn = merge.nLeft; nColumn <= merge.nRight; ++nColumn) {
        if (isColumnHidden(nColumn) || columnWidth(nColumn) <= 0)
            continue;
        if (nLeft < 0)
            nLeft = columnViewportPosition(nColumn);
        nRight = columnViewportPosition(nColumn) + columnWidth(nColumn);
    }
    if (nTop < 0 || nLeft < 0)
        return QRect();
    return QRect(nLeft, nTop, nRight - nLeft, nBottom - nTop);
}

// The base class knows only spans, and a source's merges are not spans, so it would return the
// rectangle of the single cell.
QRect CGridControl::visualRect(const QModelIndex& index) const {
    if (index.isValid() && m_pModel->RowSource() && ViewInSync())
        if (const std::optional<CGridMerge> merge = m_pModel->MergeAt(index.column(), index.row()))
            return MergedRect(*merge);
    return QTableView::visualRect(index);
}

// A point anywhere in a source's merge yields the index of its top left cell, so clicks, tips and
// the popup menu all work on the origin. Spans are already resolved this way by the base class.
QModelIndex CGridControl::indexAt(const QPoint& point) const {
    const QModelIndex index = QTableView::indexAt(point);
    if (index.isValid() && m_pModel->RowSource())
        if (const std::optional<CGridMerge> merge = m_pModel->MergeAt(index.column(), index.row()))
            return m_pModel->index(merge->nTop, merge->nLeft);
    return index;
}

// Moves the current cell out of a source's merge in one step. The base class sees separate cells
// there and would stop at the next one inside the same merge.
QModelIndex CGridControl::moveCursor(CursorAction eAction, Qt::KeyboardModifiers modifiers) {
    const QModelIndex current = currentIndex();
    const std::optional<CGridMerge> merge = current.isValid() && m_pModel->RowSource()
                                                ? m_pModel->MergeAt(current.column(), current.row())
                                                : std::nullopt;
    if (!merge)
        return QTableView::moveCursor(eAction, modifiers);
    // From the edge of the merge to the next cell shown beyond it, then to
    // the origin of the merge that cell lies in.
    int nRow = current.row();
    int nColumn = current.column();
    // Searches from nFrom in the direction of nStep for a row that is not hidden and has a height,
    // and returns -1 when it runs off the grid.
    auto shownRow = [this](int nFrom, int nStep) {
        for (int nRow = nFrom; nRow >= 0 && nRow < RowCount(); nRow += nStep)
            if (!isRowHidden(nRow) && rowHeight(nRow) > 0)
                return nRow;
        return -1;
    };
    auto shownColumn = [this](int nFrom, int nStep) {
        for (int nColumn = nFrom; nColumn >= 0 && nColumn < ColumnCount(); nColumn += nStep)
            if (!isColumnHidden(nColumn) && columnWidth(nColumn) > 0)
                return nColumn;
        return -1;
    };
    switch (eAction) {
    case MoveDown:
        // For a merge over rows 4 to 6 the search starts at row 7, whichever of its rows is
        // current. The column stays that of the current cell.
        nRow = shownRow(merge->nBottom + 1, 1);
        break;
    case MoveUp:
        nRow = shownRow(merge->nTop - 1, -1);
        break;
    case MoveRight:
        nColumn = shownColumn(merge->nRight + 1, 1);
        break;
    case MoveLeft:
        nColumn = shownColumn(merge->nLeft - 1, -1);
        break;
    default:
        // Other moves, such as Home or Page Down, are left to the base class even from inside a
        // merge.
        return QTableView::moveCursor(eAction, modifiers);
    }
    // No shown cell lies beyond the merge in that direction, so the cursor stays where it is.
    if (nRow < 0 || nColumn < 0)
        return current;
    if (const std::optional<CGridMerge> next = m_pModel->MergeAt(nColumn, nRow))
        return m_pModel->index(next->nTop, next->nLeft);
    return m_pModel->index(nRow, nColumn);
}

// ---------------------------------------------------------------------------
// Cells

void CGridControl::PutText(int nColumn, int nRow, const QString& strText) {
    m_pModel->SetText(nColumn, nRow, strText);
}

QString CGridControl::GetText(int nColumn, int nRow) const {
    return m_pModel->Text(nColumn, nRow);
}

void CGridControl::PutBackColour(int nColumn, int nRow, const QColor& crColour) {
    m_pModel->SetBackColour(nColumn, nRow, crColour);
}

void CGridControl::PutAlignment(int nColumn, int nRow, int nAlignment) {
    m_pModel->SetAlignment(nColumn, nRow, nAlignment);
}

void CGridControl::PutTextStyle(int nColumn, int nRow, int nTextStyle) {
    m_pModel->SetTextStyle(nColumn, nRow, nTextStyle);
}

void CGridControl::ReadCell(int nColumn, int nRow, GridCell& cell) const {
    cell = m_pModel->Cell(nColumn, nRow);
}

void CGridControl::WriteCell(int nColumn, int nRow, const GridCell& cell) {
    m_pModel->SetCell(nColumn, nRow, cell);
}

void CGridControl::ReadColumnDefault(int nColumn, GridCell& cell) const {
    cell = m_pModel->ColumnDefault(nColumn);
}

void CGridControl::WriteColumnDefault(int nColumn, const GridCell& cell) {
    m_pModel->SetColumnDefault(nColumn, cell);
}

// ---------------------------------------------------------------------------
// Merges

void CGridControl::AllowMerging(bool bAllow) {
    // Affects later MergeCells calls only; merges already made stay.
    m_bAllowMerging = bAllow;
}

void CGridControl::MergeCells(int nColumn1, int nRow1, int nColumn2, int nRow2) {
    if (!m_bAllowMerging)
        return;
    const CGridModel::EMergeResult eResult = m_pModel->Merge(nColumn1, nRow1, nColumn2, nRow2);
    // Heading merges are painted by the header; the view knows only cell spans.
    if (eResult == CGridModel::kMergeUnchanged || std::min(nRow1, nRow2) < 0 || !ViewInSync())
        return;
    // setSpan cannot take back the spans of merges that were replaced, so all of them are rebuilt.
    // With painting off the rebuild is only noted, and a run of such merges costs one rebuild in
    // SetPainting.
    if (eResult == CGridModel::kMergeReplaced) {
        if (m_bPainting)
            SyncSpans();
        else
            m_bSpansDirty = true;
        return;
    }
    // A merge that replaced nothing needs just its own span. The corners are read back from the
    // model because the arguments may name them in either order; rows 2 to 4 give a span of 3.
    if (const std::optional<CGridMerge> pMerge = m_pModel->MergeAt(nColumn1, nRow1))
        setSpan(pMerge->nTop, pMerge->nLeft, pMerge->nBottom - pMerge->nTop + 1,
                pMerge->nRight - pMerge->nLeft + 1);
}

// Moves the two arguments to the origin of the merge around them and leaves them unchanged when
// there is none. The return value is always 0 and says nothing about whether a merge was found.
int CGridControl::MergeOrigin(int& nColumn, int& nRow) const {
    if (const std::optional<CGridMerge> pMerge = m_pModel->MergeAt(nColumn, nRow)) {
        nColumn = pMerge->nLeft;
        nRow = pMerge->nTop;
    }
    return 0;
}

// ---------------------------------------------------------------------------
// Fonts

int CGridControl::RegisterFont(const QString& strFace, int nHeight, int nWeight) {
    CGridFont font;
    font.strFace = strFace;
    font.nHeight = nHeight;
    font.nWeight = nWeight;
    return RegisterFontEx(font);
}

int CGridControl::RegisterFontEx(const CGridFont& font) {
    return m_pModel->RegisterFont(font);
}

QFont CGridControl::FontAt(int nIndex) const {
    return m_pModel->Font(nIndex);
}

CGridFont CGridControl::FontDescriptionAt(int nIndex) const {
    return m_pModel->FontDescription(nIndex);
}

void CGridControl::SetDefaultFont(int nIndex) {
    if (nIndex < 0 || nIndex >= m_pModel->FontCount())
        return;
    m_nDefaultFont = nIndex;
    setFont(m_pModel->Font(nIndex));
    // Passes font() and not the registered font: Qt fills attributes left unset from the font the
    // widget inherits, and the model should measure with the result.
    m_pModel->SetDefaultFont(font());
    RepaintAll();
}

int CGridControl::DefaultFontIndex() const {
    return m_nDefaultFont;
}

// ---------------------------------------------------------------------------
// Flags and the popup menu

void CGridControl::SetMultipleSelection(bool bAllow) {
    // Without multiple selection nothing is ever selected; the current cell still moves, and
    // MoveTo takes account of this mode.
    setSelectionMode(bAllow ? QAbstractItemView::ExtendedSelection
                            : QAbstractItemView::NoSelection);
}

void CGridControl::AllowTextSpill(bool bAllow) {
    m_bTextSpill = bAllow;
}

void CGridControl::AllowPopupMenu(bool bAllow) {
    m_bPopupMenu = bAllow;
}

void CGridControl::ShowCellTips(bool bShow) {
    m_bCellTips = bShow;
}

void CGridControl::ShowScrollTips(bool bShow) {
    m_bScrollTips = bShow;
}

QMenu* CGridControl::PopupMenu() {
    // Made on first use and owned by the grid. The same menu serves every opening, so its entries
    // remain until ClearPopupMenu.
    if (!m_pPopupMenu)
        m_pPopupMenu = new QMenu(this);
    return m_pPopupMenu;
}

void CGridControl::ClearPopupMenu() {
    PopupMenu()->clear();
}

// ---------------------------------------------------------------------------
// Current cell, editing and painting

int CGridControl::CurrentColumn() const {
    // A move asked for while the view was out of step counts as done, so callers read back the
    // cell they set. The row is tested for the column too, since MoveTo sets and clears both
    // together.
    if (m_nPendingRow >= 0)
        return m_nPendingColumn;
    const QModelIndex index = currentIndex();
    return index.isValid() ? index.column() : -1;
}

int CGridControl::CurrentRow() const {
    if (m_nPendingRow >= 0)
        return m_nPendingRow;
    const QModelIndex index = currentIndex();
    return index.isValid() ? index.row() : -1;
}

void CGridControl::MoveToRow(int nRow) {
    // With no current cell the column is -1, and the move goes to column 0.
    MoveTo(std::max(0, CurrentColumn()), nRow);
}

void CGridControl::MoveTo(int nColumn, int nRow) {
    if (nColumn < 0 || nColumn >= ColumnCount() || nRow < 0 || nRow >= RowCount())
        return;
    // The view may not know this row yet, so the target is kept until SetPainting(true). A later
    // call replaces it; only the last one is carried out.
    if (!ViewInSync()) {
        m_nPendingColumn = nColumn;
        m_nPendingRow = nRow;
        return;
    }
    m_nPendingColumn = m_nPendingRow = -1;
    const QModelIndex index = m_pModel->index(nRow, nColumn);
    // NoUpdate moves the current cell without touching the selection, which must stay empty in the
    // NoSelection mode.
    selectionModel()->setCurrentIndex(index, selectionMode() == QAbstractItemView::NoSelection
                                                 ? QItemSelectionModel::NoUpdate
                                                 : QItemSelectionModel::ClearAndSelect);
    if (m_bPainting)
        scrollTo(index);
}

// Calls do not nest: after two calls with false, a single call with true resumes painting.
void CGridControl::SetPainting(bool bPaint) {
    if (bPaint == m_bPainting)
        return;
    if (!bPaint) {
        m_bPainting = false;
        setUpdatesEnabled(false);
        m_pModel->Freeze();
        return;
    }
    // The target is read before Thaw because a model reset clears the view's current index. The
    // pending pair is then emptied so that CurrentColumn and CurrentRow follow the view again.
    const bool bPending = m_nPendingRow >= 0;
    const int nColumn = CurrentColumn();
    const int nRow = CurrentRow();
    m_nPendingColumn = m_nPendingRow = -1;
    if (!m_pModel->InSync())
        m_pDelegate->CancelForShapeChange(); // a reset drops editors
    const bool bReset = m_pModel->Thaw();
    // Must be set before the steps below: MoveTo scrolls and RepaintAll repaints only while it is
    // true.
    m_bPainting = true;
    if (bReset) {
        ApplyAllSizes();
        SyncSpans();
    } else if (m_bSpansDirty) {
        SyncSpans();
    }
    ApplyHeadings();
    // Restores the cell after a reset or makes the pending move. If there was no current cell, or
    // its row is gone, MoveTo ignores the numbers.
    if (bReset || bPending)
        MoveTo(nColumn, nRow);
    setUpdatesEnabled(true);
    updateGeometries();
    RepaintAll();
}

void CGridControl::RepaintAll() {
    // Nothing is lost by returning here, since SetPainting(true) ends with a full repaint.
    if (!m_bPainting)
        return;
    viewport()->update();
    m_pHeader->viewport()->update();
}

void CGridControl::RepaintCell(int nColumn, int nRow) {
    if (!m_bPainting)
        return;
    // Negative rows are heading cells, which the header paints in its own viewport.
    if (nRow < 0) {
        m_pHeader->viewport()->update(m_pHeader->HeadingCellRect(nColumn, nRow));
        return;
    }
    const QModelIndex index = m_pModel->index(nRow, nColumn);
    if (index.isValid())
        viewport()->update(visualRect(index));
}

// ---------------------------------------------------------------------------
// Keeping the view in step with the store

bool CGridControl::ViewInSync() const {
    // While this is false, methods such as MergeCells and MoveTo change the model or note the
    // request, but do not address the view by row or column.
    return m_pModel->InSync();
}

void CGridControl::SyncSpans() {
    m_bSpansDirty = false;
    CHoldUpdates hold(this);
    // Spans are rebuilt from nothing, so those of merges that have been dissolved disappear as
    // well.
    clearSpans();
    // A source's merges are painted by the delegate, not kept as spans.
    if (m_pModel->RowSource())
        return;
    // The list can hold slots no longer in use, marked by bAlive, and heading merges, whose top
    // row is negative; neither may become a span.
    for (const CGridMerge& merge : m_pModel->MergeSlots())
        if (merge.bAlive && merge.nTop >= 0)
            setSpan(merge.nTop, merge.nLeft, merge.nBottom - merge.nTop + 1,
                    merge.nRight - merge.nLeft + 1);
}

// ---------------------------------------------------------------------------
// Tips, the popup menu and the focus frame

QString CGridControl::WithLineBreaks(const QString& strText) const {
    QString strOut;
    strOut.reserve(strText.size());
    for (qsizetype i = 0; i < strText.size(); ++i) {
        const QChar ch = strText.at(i);
        const QChar chNext = i + 1 < strText.size() ? strText.at(i + 1) : QChar();
        // Either order of the pair counts as one break, and the second character is skipped:
        // "A\r\n\r\nB" becomes "A\n\nB". Two equal characters in a row remain two breaks, and a
        // lone \r is kept as it is.
        if ((ch == u'\r' && chNext == u'\n') || (ch == u'\n' && chNext == u'\r')) {
            strOut += u'\n';
            ++i;
        } else {
            strOut += ch;
        }
    }
    return strOut;
}

QString CGridControl::CellTipAt(const QPoint& ptViewport) {
    if (!m_bCellTips)
        return {};
    const QModelIndex index = indexAt(ptViewport);
    if (!index.isValid())
        return {};
    int nColumn = index.column();
    int nRow = index.row();
    MergeOrigin(nColumn, nRow);
    QString strText;
    if (!CellTipText(nColumn, nRow, 1, &strText))
        return {};
    return WithLineBreaks(strText);
}

bool CGridControl::viewportEvent(QEvent* pEvent) {
    // With cell tips off, the event goes to the base class, which passes it to the delegate. With
    // them on it is finished here, whether or not there is a text.
    if (pEvent->type() == QEvent::ToolTip && m_bCellTips) {
        const auto* pHelp = static_cast<QHelpEvent*>(pEvent);
        const QString strTip = CellTipAt(pHelp->pos());
        if (strTip.isEmpty()) {
            QToolTip::hideText();
            pEvent->ignore();
        } else {
            // The rectangle belongs to the cell under the mouse; Qt hides the tip as soon as the
            // mouse leaves it.
            QToolTip::showText(pHelp->globalPos(), TipMarkup(strTip), viewport(),
                               visualRect(indexAt(pHelp->pos())));
        }
        return true;
    }
    return QTableView::viewportEvent(pEvent);
}

// While the scroll bar's slider is dragged, a tip beside it names the row
// at the top of the view.
void CGridControl::OnScrolled() {
    QScrollBar* pBar = verticalScrollBar();
    if (!m_bScrollTips || !pBar->isSliderDown())
        return;
    const int nRow = rowAt(0);
    QString strText;
    if (nRow < 0 || !ScrollTipText(nRow, &strText) || strText.isEmpty()) {
        QToolTip::hideText();
        return;
    }
    strText = WithLineBreaks(strText);
    // The page step is added because the scroll value ends one page short of the full content.
    // With values 0 to 900, a page of 100 and a bar 300 high, value 500 puts the tip at 300 * 500
    // / 1000 = 150. The lower limit of 1 prevents a division by zero.
    const int nRange = std::max(1, pBar->maximum() - pBar->minimum() + pBar->pageStep());
    // Scrolling is per pixel, so the value grows with the total height of all rows: 1000 *
    // 3,000,000 no longer fits an int, hence the wider type.
    const int nY = static_cast<int>(static_cast<long long>(pBar->height()) *
                                    (pBar->value() - pBar->minimum()) / nRange);
    const int nTextWidth = pBar->fontMetrics().horizontalAdvance(strText) + 24;
    QToolTip::showText(pBar->mapToGlobal(QPoint(-nTextWidth, nY)), TipMarkup(strText), pBar);
}

// Section 1: a cell (the current cell moves there first); 2: a heading cell;
// 0: the grid outside any cell. Only for a cell is the menu emptied before
// OnPopupMenu; elsewhere it shows what it holds from the last build.
void CGridControl::contextMenuEvent(QContextMenuEvent* pEvent) {
    if (!m_bPopupMenu) {
        pEvent->ignore();
        return;
    }
    // Cells and headings have separate viewports, so the position is converted for each.
    const QPoint ptGlobal = pEvent->globalPos();
    const QPoint ptView = viewport()->mapFromGlobal(ptGlobal);
    const QPoint ptHeader = m_pHeader->viewport()->mapFromGlobal(ptGlobal);
    int nSection = 0;
    int nColumn = -1;
    int nRow = -1;
    if (viewport()->rect().contains(ptView) && indexAt(ptView).isValid()) {
        nSection = 1;
        nColumn = indexAt(ptView).column();
        nRow = indexAt(ptView).row();
        MergeOrigin(nColumn, nRow);
        // Happens before OnPopupMenu, which can therefore rely on the current cell being the one
        // clicked. A click on a heading leaves the current cell alone.
        if (CurrentColumn() != nColumn || CurrentRow() != nRow)
            MoveTo(nColumn, nRow);
        ClearPopupMenu();
    } else if (m_pHeader->isVisible() && m_pHeader->viewport()->rect().contains(ptHeader) &&
               m_pHeader->HeadingCellAt(ptHeader, &nColumn, &nRow)) {
        nSection = 2;
    }
    pEvent->accept();
    // A result of 0 means no menu. The default returns 0, so a derived class has to build the menu
    // and return another value.
    if (!OnPopupMenu(nColumn, nRow, nSection))
        return;
    QMenu* pMenu = PopupMenu();
    if (pMenu->isEmpty())
        return;
    QAction* pChosen = ExecPopupMenu(pMenu, ptGlobal);
    if (!pChosen)
        return;
    // Only an entry whose data is a number of 1000 or more is passed on; the choice of any other
    // entry ends here without a notification.
    bool bNumber = false;
    const int nId = pChosen->data().toInt(&bNumber);
    if (bNumber && nId > 999)
        OnPopupCommand(nColumn, nRow, nSection, nId);
}

void CGridControl::paintEvent(QPaintEvent* pEvent) {
    // The cells are painted first so that the frame lies on top of them.
    QTableView::paintEvent(pEvent);
    const QModelIndex index = currentIndex();
    if (!index.isValid() || !ViewInSync())
        return;
    // The frame is drawn only if it touches the area being repainted; elsewhere it is still on the
    // screen from before.
    const QRect rect = visualRect(index);
    if (rect.width() <= 0 || rect.height() <= 0 || !rect.intersects(pEvent->rect()))
        return;
    QPainter painter(viewport());
    DrawFocusFrame(painter, rect);
}

// ---------------------------------------------------------------------------
// Default notifications

void CGridControl::OnColumnResizing(int, int*) {}

void CGridControl::OnPopupCommand(int, int, int, int) {}

int CGridControl::OnPopupMenu(int, int, int) {
    return 0;
}

// A result of 0 means no tip, whatever the text argument holds; CellTipAt then returns an empty
// string.
int CGridControl::CellTipText(int, int, int, QString*) {
    return 0;
}

int CGridControl::ScrollTipText(int, QString*) {
    return 0;
}

void CGridControl::DrawFocusFrame(QPainter& painter, const QRect& rect) {
    painter.save();
    painter.setPen(QPen(QColor(32, 32, 32), 1));
    painter.setBrush(Qt::NoBrush);
    // With a pen one pixel wide, drawRect covers one pixel more than the given width and height. A
    // cell 100 wide is drawn as 99, which keeps the frame inside it.
    painter.drawRect(rect.adjusted(0, 0, -1, -1));
    painter.restore();
}

QAction* CGridControl::ExecPopupMenu(QMenu* pMenu, const QPoint& ptGlobal) {
    // Waits until the menu closes and returns null when it is dismissed without a choice.
    return pMenu->exec(ptGlobal);
}

} // namespace tessaro
