#include "grid/cgriddelegate.h"

#include "grid/cgridmodel.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

namespace tessaro {

namespace {

// Room between a cell's edge and its text, in pixels.
constexpr int kPaddingX = 2;
constexpr int kPaddingY = 1;

// Ctrl (without Alt, which with Ctrl is AltGr on some systems) or Meta makes
// a key an editor command such as copy or paste, not a typed character.
bool IsCommand(const QKeyEvent* pEvent) {
    const Qt::KeyboardModifiers mods = pEvent->modifiers();
    return (mods & Qt::MetaModifier) || ((mods & Qt::ControlModifier) && !(mods & Qt::AltModifier));
}

// Alt alone with a printable character is a menu key: the menu bar takes
// those that are mnemonics; the others must not end up in a price either.
bool IsMenuKey(const QKeyEvent* pEvent) {
    const Qt::KeyboardModifiers mods = pEvent->modifiers();
    const QString strText = pEvent->text();
    return (mods & Qt::AltModifier) && !(mods & (Qt::ControlModifier | Qt::MetaModifier)) &&
           !strText.isEmpty() && strText.front().isPrint();
}

QString FromCode(unsigned nChar) {
    const char32_t ch = static_cast<char32_t>(nChar);
    return QString::fromUcs4(&ch, 1);
}

} // namespace

CGridDelegate::CGridDelegate(CGridControl* pGrid, CGridModel* pStore)
    : QStyledItemDelegate(pGrid), m_pGrid(pGrid), m_pStore(pStore) {}

int CGridDelegate::TextFlags(const GridCell& cell) {
    const int nWrap = cell.nTextStyle == kTextWordWrap ? Qt::TextWordWrap : Qt::TextSingleLine;
    return static_cast<int>(QtAlignmentOf(cell.nAlignment)) | nWrap;
}

QString CGridDelegate::FitNumber(QPainter& painter, const QRect& rectText, const GridCell& cell,
                                 QFont& font) {
    if (cell.nValueType != kValueNumber || cell.nTextStyle == kTextWordWrap)
        return cell.strText;
    // Measured as the painter draws, so that the printer (whose painter is
    // scaled) decides as the screen does.
    auto width = [&painter, &rectText, &cell](const QFont& fontTried, const QString& strText) {
        painter.setFont(fontTried);
        return painter.boundingRect(rectText, TextFlags(cell), strText).width();
    };
    const int nRoom = rectText.width();
    if (width(font, cell.strText) <= nRoom)
        return cell.strText;
    // A number cut at the cell's edge reads as a smaller, valid one
    // (".23'456'800.00"): it is drawn whole in a smaller font, down to two
    // thirds of the cell's, or else as "###", as spreadsheets do.
    const bool bPixels = font.pixelSize() > 0;
    const double dSize = bPixels ? font.pixelSize() : font.pointSizeF();
    for (double dTried = dSize - 1; dTried >= dSize * 2 / 3 && dTried >= 1; dTried -= 1) {
        QFont fontSmaller = font;
        if (bPixels)
            fontSmaller.setPixelSize(static_cast<int>(dTried));
        else
            fontSmaller.setPointSizeF(dTried);
        if (width(fontSmaller, cell.strText) <= nRoom) {
            font = fontSmaller;
            return cell.strText;
        }
    }
    const int nHash = std::max(1, width(font, QStringLiteral("#")));
    return QString(std::clamp(nRoom / nHash, 1, 3), u'#');
}

void CGridDelegate::PaintCell(QPainter& painter, const QRect& rect, const GridCell& cell,
                              const QFont& font, const QColor& crDefaultBack) {
    if (rect.width() <= 0 || rect.height() <= 0)
        return;
    painter.fillRect(rect, cell.crBackColour.isValid() ? cell.crBackColour : crDefaultBack);
    if (cell.strText.isEmpty())
        return;
    painter.save();
    painter.setClipRect(rect, Qt::IntersectClip);
    const QRect rectText = rect.adjusted(kPaddingX, kPaddingY, -kPaddingX, -kPaddingY);
    QFont fontUsed = font;
    const QString strShown = FitNumber(painter, rectText, cell, fontUsed);
    painter.setFont(fontUsed);
    painter.setPen(Qt::black);
    painter.drawText(rectText, TextFlags(cell), strShown);
    painter.restore();
}

void CGridDelegate::paint(QPainter* pPainter, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const {
    if (m_pStore->RowSource()) {
        PaintSourceCell(*pPainter, option, index);
        return;
    }
    GridCell cell = m_pStore->Cell(index.column(), index.row());
    if (option.state & QStyle::State_Selected)
        cell.crBackColour = QColor(204, 224, 255);
    PaintCell(*pPainter, option.rect, cell, m_pStore->CellFont(cell), Qt::white);
    if (cell.nTextStyle == kTextUnpriced && cell.strText.isEmpty())
        PaintUnpricedMark(*pPainter, option.rect, m_pStore->CellFont(cell));
}

// A grid whose rows a source computes has no spans: the view draws no grid
// lines, and each cell of a merge paints its part of the merge (the origin's
// cell over the merge's rectangle) and the lines on the merge's right and
// bottom edge, where the view draws them around a span.
void CGridDelegate::PaintSourceCell(QPainter& painter, const QStyleOptionViewItem& option,
                                    const QModelIndex& index) const {
    QRect rect = option.rect;
    QModelIndex origin = index;
    bool bRightEdge = true;
    bool bBottomEdge = true;
    if (const std::optional<CGridMerge> merge = m_pStore->MergeAt(index.column(), index.row())) {
        rect = m_pGrid->MergedRect(*merge);
        origin = m_pStore->index(merge->nTop, merge->nLeft);
        for (int nColumn = index.column() + 1; nColumn <= merge->nRight && bRightEdge; ++nColumn)
            bRightEdge = m_pGrid->isColumnHidden(nColumn) || m_pGrid->columnWidth(nColumn) <= 0;
        for (int nRow = index.row() + 1; nRow <= merge->nBottom && bBottomEdge; ++nRow)
            bBottomEdge = m_pGrid->isRowHidden(nRow) || m_pGrid->rowHeight(nRow) <= 0;
    }
    // The last pixel column and row of a cell are its grid lines.
    rect.adjust(0, 0, -1, -1);
    GridCell cell = m_pStore->Cell(origin.column(), origin.row());
    const bool bSelected = origin == index ? (option.state & QStyle::State_Selected) != 0
                                           : m_pGrid->selectionModel()->isSelected(origin);
    if (bSelected)
        cell.crBackColour = QColor(204, 224, 255);
    painter.save();
    painter.setClipRect(option.rect.adjusted(0, 0, bRightEdge ? -1 : 0, bBottomEdge ? -1 : 0),
                        Qt::IntersectClip);
    PaintCell(painter, rect, cell, m_pStore->CellFont(cell), Qt::white);
    if (cell.nTextStyle == kTextUnpriced && cell.strText.isEmpty())
        PaintUnpricedMark(painter, rect, m_pStore->CellFont(cell));
    painter.restore();
    const int nGridHint =
        m_pGrid->style()->styleHint(QStyle::SH_Table_GridLineColor, &option, m_pGrid);
    painter.save();
    painter.setPen(QPen(QColor::fromRgba(static_cast<QRgb>(nGridHint)), 0, m_pGrid->gridStyle()));
    const QRect& cellRect = option.rect;
    if (bRightEdge)
        painter.drawLine(cellRect.topRight(), cellRect.bottomRight());
    if (bBottomEdge)
        painter.drawLine(cellRect.bottomLeft(), cellRect.bottomRight());
    painter.restore();
}

void CGridDelegate::PaintUnpricedMark(QPainter& painter, const QRect& rect, const QFont& font) {
    // A dashed frame and a question mark: a shape that reads without
    // colour, dark enough for the grey input column too.
    if (rect.width() < 6 || rect.height() < 6)
        return;
    const QColor crMark(150, 70, 0);
    painter.save();
    painter.setClipRect(rect, Qt::IntersectClip);
    painter.setPen(QPen(crMark, 1, Qt::DashLine));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(rect.adjusted(2, 2, -3, -3));
    QFont fontMark = font;
    fontMark.setBold(true);
    painter.setFont(fontMark);
    painter.setPen(crMark);
    painter.drawText(rect.adjusted(kPaddingX + 2, 0, -kPaddingX - 2, 0),
                     Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine, QStringLiteral("?"));
    painter.restore();
}

QWidget* CGridDelegate::createEditor(QWidget* pParent, const QStyleOptionViewItem&,
                                     const QModelIndex& index) const {
    const GridCell cell = m_pStore->Cell(index.column(), index.row());
    auto* pEditor = new QLineEdit(pParent);
    pEditor->setFrame(false);
    pEditor->setFont(m_pStore->CellFont(cell));
    pEditor->setAlignment((QtAlignmentOf(cell.nAlignment) & Qt::AlignHorizontal_Mask) |
                          Qt::AlignVCenter);
    pEditor->setTextMargins(kPaddingX - 1, 0, kPaddingX - 1, 0);
    return pEditor;
}

void CGridDelegate::updateEditorGeometry(QWidget* pEditor, const QStyleOptionViewItem& option,
                                         const QModelIndex&) const {
    pEditor->setGeometry(option.rect);
}

// ---------------------------------------------------------------------------
// The editing flow

bool CGridDelegate::Begin(int nColumn, int nRow, unsigned nKey) {
    if (IsEditing())
        return false;
    const QModelIndex index = m_pStore->index(nRow, nColumn);
    if (!index.isValid() || !m_pGrid->CanStartEdit(nColumn, nRow))
        return false;
    m_pGrid->scrollTo(index);
    m_nColumn = nColumn;
    m_nRow = nRow;
    if (!m_pGrid->OpenEditor(index))
        return false;
    m_pEditor = qobject_cast<QLineEdit*>(m_pGrid->indexWidget(index));
    if (!m_pEditor)
        return false;
    m_pEditor->setText(m_pStore->Text(nColumn, nRow));
    if (nKey == 0) {
        m_pEditor->selectAll();
    } else if (nKey < 32) {
        m_pEditor->deselect();
        m_pEditor->end(false);
    } else {
        m_pEditor->selectAll();
        Type(nKey);
    }
    return true;
}

// One character typed into the editor, through the grid's filter.
void CGridDelegate::Type(unsigned nChar) {
    unsigned nFiltered = nChar;
    if (!m_pGrid->FilterEditChar(m_nColumn, m_nRow, &nFiltered) || !IsEditing())
        return;
    if (nFiltered == 8)
        m_pEditor->backspace();
    else if (nFiltered >= 32 && nFiltered != 127)
        m_pEditor->insert(FromCode(nFiltered));
}

bool CGridDelegate::IsEndingKey(int nKey) {
    switch (nKey) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_F2:
    case Qt::Key_Escape:
        return true;
    default:
        return false;
    }
}

bool CGridDelegate::eventFilter(QObject* pObject, QEvent* pEvent) {
    if (pObject == m_pEditor && IsEditing()) {
        if (pEvent->type() == QEvent::KeyPress)
            return HandleKey(static_cast<QKeyEvent*>(pEvent));
        // The keys that end an edit reach the editor even where a window
        // has a shortcut on them.
        if (pEvent->type() == QEvent::ShortcutOverride &&
            IsEndingKey(static_cast<QKeyEvent*>(pEvent)->key())) {
            pEvent->accept();
            return true;
        }
    }
    return QStyledItemDelegate::eventFilter(pObject, pEvent);
}

// True when the key was dealt with here; false lets the line edit have it.
bool CGridDelegate::HandleKey(QKeyEvent* pEvent) {
    const int nKey = pEvent->key();
    if (nKey == Qt::Key_Escape) {
        Cancel();
        return true;
    }
    if (IsEndingKey(nKey)) {
        Finish(nKey);
        return true;
    }
    if (IsMenuKey(pEvent))
        return true;
    const QString strText = pEvent->text();
    if (strText.isEmpty() || nKey == Qt::Key_Delete || IsCommand(pEvent))
        return false;
    // Every typed character passes the filter. When it lets all of them
    // through unchanged, the line edit handles the key as usual (Backspace
    // included); otherwise what is left is typed here.
    std::vector<unsigned> listAccepted;
    bool bChanged = false;
    for (uint nChar : strText.toUcs4()) {
        if (nChar == 127)
            continue;
        unsigned nFiltered = nChar;
        if (!m_pGrid->FilterEditChar(m_nColumn, m_nRow, &nFiltered)) {
            bChanged = true;
            continue;
        }
        bChanged = bChanged || nFiltered != nChar;
        listAccepted.push_back(nFiltered);
    }
    if (!bChanged)
        return false;
    for (unsigned nChar : listAccepted) {
        if (!IsEditing())
            break;
        if (nChar == 8)
            m_pEditor->backspace();
        else if (nChar >= 32 && nChar != 127)
            m_pEditor->insert(FromCode(nChar));
    }
    return true;
}

// Asks EndEdit while watching whether the handler writes the edited cell.
int CGridDelegate::AskEndEdit(bool bCancelled) {
    const QString strText = m_pEditor->text();
    m_bEnding = true;
    m_pStore->WatchCell(m_nColumn, m_nRow);
    const int nResult = m_pGrid->EndEdit(m_nColumn, m_nRow, strText, bCancelled);
    m_pStore->StopWatching();
    m_bEnding = false;
    return nResult;
}

void CGridDelegate::Finish(int nKey) {
    if (!IsEditing() || m_bEnding)
        return;
    const int nColumn = m_nColumn;
    const int nRow = m_nRow;
    const QString strText = m_pEditor->text();
    if (!AskEndEdit(false)) {
        // Refused: the editor stays open on what was typed, selected so that
        // the next key replaces it. The message that said why took the focus
        // while it was shown; the keys must reach the editor again.
        if (IsEditing()) {
            m_pEditor->setFocus(Qt::OtherFocusReason);
            m_pEditor->selectAll();
        }
        return;
    }
    const bool bWritten = m_pStore->WatchedCellWritten();
    if (IsEditing())
        Close();
    if (!bWritten)
        m_pGrid->PutText(nColumn, nRow, strText);

    // The next cell offered to ContinueEdit: the same column in the next
    // shown row below (Enter, Down, Tab) or above (Up, Shift+Tab); F2 offers
    // the same cell.
    int nNextColumn = nColumn;
    int nNextRow = nRow;
    const int nStep =
        (nKey == Qt::Key_Up || nKey == Qt::Key_Backtab) ? -1 : (nKey == Qt::Key_F2 ? 0 : 1);
    if (nStep != 0) {
        nNextRow = nRow + nStep;
        for (int nTry = nRow + nStep; nTry >= 0 && nTry < m_pGrid->RowCount(); nTry += nStep) {
            if (!m_pGrid->isRowHidden(nTry)) {
                nNextRow = nTry;
                break;
            }
        }
    }
    if (m_pGrid->ContinueEdit(nColumn, nRow, &nNextColumn, &nNextRow)) {
        m_pGrid->MoveTo(nNextColumn, nNextRow);
        if (m_pGrid->CurrentColumn() == nNextColumn && m_pGrid->CurrentRow() == nNextRow)
            m_pGrid->BeginEdit(0);
    }
}

void CGridDelegate::Cancel() {
    if (!IsEditing() || m_bEnding)
        return;
    if (AskEndEdit(true) && IsEditing())
        Close();
}

void CGridDelegate::CancelForShapeChange() {
    if (!IsEditing())
        return;
    if (!m_bEnding)
        AskEndEdit(true);
    if (IsEditing())
        Close();
}

void CGridDelegate::ViewClosesEditor(QWidget* pEditor) {
    if (m_bClosing || pEditor != m_pEditor) {
        m_pGrid->CloseEditorWidget(pEditor);
        return;
    }
    // While EndEdit runs the flow that asked it closes the editor.
    if (m_bEnding)
        return;
    const int nColumn = m_nColumn;
    const int nRow = m_nRow;
    const QString strText = m_pEditor->text();
    const int nResult = AskEndEdit(false);
    const bool bWritten = m_pStore->WatchedCellWritten();
    if (IsEditing())
        Close();
    if (nResult && !bWritten)
        m_pGrid->PutText(nColumn, nRow, strText);
}

void CGridDelegate::Close() {
    QPointer<QLineEdit> pEditor = m_pEditor;
    m_pEditor = nullptr;
    m_bClosing = true;
    if (pEditor)
        m_pGrid->CloseEditorWidget(pEditor);
    m_bClosing = false;
}

void CGridDelegate::Abandon() {
    if (QLineEdit* pEditor = m_pEditor.data()) {
        m_pEditor = nullptr;
        pEditor->removeEventFilter(this);
        delete pEditor;
    }
}

// ---------------------------------------------------------------------------
// The grid's keyboard and editing plumbing

void CGridControl::BeginEdit(int nKey) {
    int nColumn = CurrentColumn();
    int nRow = CurrentRow();
    if (nColumn < 0 || nRow < 0 || !ViewInSync())
        return;
    MergeOrigin(nColumn, nRow);
    m_pDelegate->Begin(nColumn, nRow, static_cast<unsigned>(std::max(0, nKey)));
}

bool CGridControl::IsEditing() const {
    return m_pDelegate->IsEditing();
}

void CGridControl::EndEditing() {
    if (QWidget* pEditor = EditorWidget())
        m_pDelegate->ViewClosesEditor(pEditor);
}

QWidget* CGridControl::EditorWidget() const {
    return m_pDelegate->Editor();
}

bool CGridControl::OpenEditor(const QModelIndex& index) {
    return edit(index, QAbstractItemView::AllEditTriggers, nullptr);
}

void CGridControl::CloseEditorWidget(QWidget* pEditor) {
    QTableView::closeEditor(pEditor, QAbstractItemDelegate::NoHint);
}

// The delegate never writes through the model; an accepted text is put into
// the store by the editing flow.
void CGridControl::commitData(QWidget*) {}

void CGridControl::closeEditor(QWidget* pEditor, QAbstractItemDelegate::EndEditHint) {
    m_pDelegate->ViewClosesEditor(pEditor);
}

// Keys go to OnGridKey first, printable characters then to OnGridChar;
// what neither handles gets the kit's behaviour: a character starts an edit
// with it, F2 edits the text as it is, other keys move as in any table.
void CGridControl::keyPressEvent(QKeyEvent* pEvent) {
    if (IsEditing()) {
        QTableView::keyPressEvent(pEvent);
        return;
    }
    unsigned nKey = static_cast<unsigned>(pEvent->key());
    // Shift+Tab is Backtab, however the platform sends it.
    if (nKey == Qt::Key_Tab && (pEvent->modifiers() & Qt::ShiftModifier))
        nKey = Qt::Key_Backtab;
    if (OnGridKey(&nKey, true)) {
        pEvent->accept();
        return;
    }
    const QString strText = pEvent->text();
    const QList<uint> listChars = strText.toUcs4();
    if (!listChars.isEmpty() && listChars.first() >= 32 && listChars.first() != 127 &&
        !IsCommand(pEvent) && !IsMenuKey(pEvent)) {
        unsigned nChar = listChars.first();
        if (!OnGridChar(&nChar, true))
            BeginEdit(static_cast<int>(nChar));
        pEvent->accept();
        return;
    }
    if (nKey == Qt::Key_F2) {
        BeginEdit(13);
        pEvent->accept();
        return;
    }
    if (nKey != static_cast<unsigned>(pEvent->key())) {
        QKeyEvent changed(pEvent->type(), static_cast<int>(nKey), pEvent->modifiers());
        QTableView::keyPressEvent(&changed);
        pEvent->setAccepted(changed.isAccepted());
        return;
    }
    QTableView::keyPressEvent(pEvent);
}

void CGridControl::mouseDoubleClickEvent(QMouseEvent* pEvent) {
    QTableView::mouseDoubleClickEvent(pEvent);
    if (pEvent->button() == Qt::LeftButton && !IsEditing() &&
        indexAt(pEvent->position().toPoint()).isValid())
        BeginEdit(13);
}

int CGridControl::OnGridKey(unsigned*, bool) {
    return 0;
}

int CGridControl::OnGridChar(unsigned*, bool) {
    return 0;
}

int CGridControl::CanStartEdit(int, int) {
    return 0;
}

int CGridControl::FilterEditChar(int, int, unsigned*) {
    return 1;
}

int CGridControl::EndEdit(int, int, const QString&, bool) {
    return 1;
}

int CGridControl::ContinueEdit(int, int, int*, int*) {
    return 0;
}

} // namespace tessaro
