/*
 * Finds positions of the grid's store by text or by number and makes a cell of the match the
 * current one. Typing, the buttons and Enter all lead into one search, which filters the finder's
 * hits down to shown rows and picks one relative to the grid's current row. The grid's current
 * cell is thus the only search position: the bar keeps none, and moving in the grid changes what
 * comes next. The index is built on the first search and kept until it is invalidated, which must
 * happen whenever the store's positions or texts are replaced.
 */
#include "docview/cfindbar.h"

#include "grid/cresourcetext.h"
#include "grid/csia451_grid.h"
#include "res/cresourceids.h"
#include "res/cresourcetable.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QToolButton>

#include <algorithm>

namespace tessaro {

namespace {

// The tooltip part of a command's prompt.
QString TipOf(int nCommand) {
    // Takes the part after the first line break: "Find the next hit\nNext" gives "Next", and a
    // text without a break gives an empty tooltip.
    return ResourceText(nCommand).section('\n', 1, 1);
}

} // namespace

CFindBar::CFindBar(CSIA451_Grid& grid, QWidget* pParent) : QWidget(pParent), m_grid(grid) {
    auto* pLayout = new QHBoxLayout(this);
    pLayout->setContentsMargins(4, 2, 4, 2);
    m_pModeLabel = new QLabel(this);
    m_pField = new QLineEdit(this);
    m_pField->setClearButtonEnabled(true);
    // Lets eventFilter see Enter and Escape before the field handles them.
    m_pField->installEventFilter(this);
    m_pPrevious = new QToolButton(this);
    m_pPrevious->setArrowType(Qt::UpArrow);
    m_pPrevious->setToolTip(TipOf(cmd::kEditFindPrevious));
    m_pNext = new QToolButton(this);
    m_pNext->setArrowType(Qt::DownArrow);
    m_pNext->setToolTip(TipOf(cmd::kEditFindNext));
    m_pStatus = new QLabel(this);
    m_pClose = new QToolButton(this);
    m_pClose->setIcon(style()->standardIcon(QStyle::SP_TitleBarCloseButton));
    m_pClose->setAutoRaise(true);
    m_pClose->setToolTip(ResourceText(kIdFindClose));
    // The buttons leave the focus in the field, so that typing goes on.
    for (QToolButton* pButton : {m_pPrevious, m_pNext, m_pClose})
        pButton->setFocusPolicy(Qt::NoFocus);
    pLayout->addWidget(m_pModeLabel);
    pLayout->addWidget(m_pField, 1);
    pLayout->addWidget(m_pPrevious);
    pLayout->addWidget(m_pNext);
    pLayout->addWidget(m_pStatus, 1);
    pLayout->addWidget(m_pClose);

    // textEdited comes only from the user's typing, not from setText, so Open can put back an old
    // text without starting a search.
    connect(m_pField, &QLineEdit::textEdited, this, &CFindBar::OnTextEdited);
    connect(m_pPrevious, &QToolButton::clicked, this, [this] { Search(EStep::Previous); });
    connect(m_pNext, &QToolButton::clicked, this, [this] { Search(EStep::Next); });
    connect(m_pClose, &QToolButton::clicked, this, &CFindBar::Close);
    hide();
}

void CFindBar::Open(EMode eMode) {
    m_eMode = eMode;
    const bool bFind = eMode == EMode::Find;
    m_pModeLabel->setText(ResourceText(bFind ? kIdFindLabel : kIdGoToLabel));
    m_pPrevious->setVisible(bFind);
    m_pNext->setVisible(bFind);
    m_pField->setText(bFind ? m_strSearch : m_strGoTo);
    ShowStatus(QString());
    show();
    m_pField->setFocus(Qt::ShortcutFocusReason);
    m_pField->selectAll();
}

void CFindBar::Close() {
    hide();
    m_grid.setFocus(Qt::OtherFocusReason);
}

void CFindBar::FindNext() {
    // The folded text is tested, as in Search, so a text that folds to nothing opens the bar
    // instead of ending in a search without effect.
    if (CPositionFinder::Fold(m_strSearch).isEmpty())
        Open(EMode::Find);
    else
        Search(EStep::Next);
}

void CFindBar::FindPrevious() {
    if (CPositionFinder::Fold(m_strSearch).isEmpty())
        Open(EMode::Find);
    else
        Search(EStep::Previous);
}

void CFindBar::Invalidate() {
    m_finder.Clear();
    ShowStatus(QString());
}

QString CFindBar::StatusText() const {
    return m_pStatus->text();
}

void CFindBar::ShowStatus(const QString& strText) {
    m_pStatus->setText(strText);
}

// A position counts as shown when its first row exists and has a height; rows hidden by a view
// option have height 0.
bool CFindBar::IsShown(const CSiaPosition& position) const {
    const int nFirst = m_grid.FirstRowOf(position);
    return nFirst >= 0 && nFirst < m_grid.RowCount() && m_grid.GetRowHeight(nFirst) > 0;
}

// Takes the first editable row of the position that is not hidden; without one, the position
// column of its first row becomes current.
void CFindBar::MoveToPosition(const CSiaPosition& position) {
    for (int nRow = m_grid.FirstRowOf(position); nRow <= m_grid.LastRowOf(position); ++nRow) {
        if (m_grid.IsEditableRow(nRow) && m_grid.GetRowHeight(nRow) > 0) {
            m_grid.GoToCell(m_grid.m_nColPrice, nRow);
            return;
        }
    }
    m_grid.GoToCell(m_grid.m_nColPosition, m_grid.FirstRowOf(position));
}

void CFindBar::OnTextEdited(const QString& strText) {
    if (m_eMode == EMode::GoTo) {
        m_strGoTo = strText;
        ShowStatus(QString());
        return;
    }
    // As the user types, the hit at the current position (or the next one)
    // is shown: a longer text keeps the hit it still matches.
    m_strSearch = strText;
    Search(EStep::Here);
}

void CFindBar::Search(EStep eStep) {
    if (CPositionFinder::Fold(m_strSearch).isEmpty()) {
        ShowStatus(QString());
        return;
    }
    if (!m_finder.IsIndexed())
        m_finder.Index(m_grid.Store());
    std::vector<const CSiaPosition*> listHits = m_finder.Find(m_strSearch);
    // Hidden hits go before anything is counted, so that the "3 of 17" status covers reachable
    // hits only.
    std::erase_if(listHits, [this](const CSiaPosition* pHit) { return !IsShown(*pHit); });
    if (listHits.empty()) {
        ShowStatus(ResourceText(kIdFindNoHits));
        return;
    }

    // A position's rows run from its first row to the separator row after
    // its last one; the current cell in them is "at" that position.
    const int nRow = std::max(0, m_grid.CurrentRow());
    auto endsBefore = [this, nRow](const CSiaPosition* pHit) {
        // With rows 5 to 7 and the separator in row 8, the position still holds row 8 and ends
        // before row 9.
        return m_grid.LastRowOf(*pHit) + 1 < nRow;
    };
    auto startsAfter = [this, nRow](const CSiaPosition* pHit) {
        return m_grid.FirstRowOf(*pHit) > nRow;
    };
    std::vector<const CSiaPosition*>::const_iterator it;
    switch (eStep) {
    case EStep::Here:
        // Takes the first hit that does not end before the current row; this relies on the hits
        // being in row order.
        it = std::find_if_not(listHits.cbegin(), listHits.cend(), endsBefore);
        break;
    case EStep::Next:
        // The hit that holds the current row is passed over, since its first row is not after that
        // row.
        it = std::find_if(listHits.cbegin(), listHits.cend(), startsAfter);
        break;
    case EStep::Previous: {
        const auto itBack = std::find_if(listHits.crbegin(), listHits.crend(), endsBefore);
        // base() points one past the element found, hence std::prev. With nothing before the
        // current row, the search wraps to the last hit; listHits is not empty here.
        it = itBack == listHits.crend() ? listHits.cend() - 1 : std::prev(itBack.base());
        break;
    }
    }
    if (it == listHits.cend())
        it = listHits.cbegin(); // past the last hit: round to the first
    MoveToPosition(**it);
    const qsizetype nIndex = it - listHits.cbegin();
    ShowStatus(QString::fromStdString(
        FormatResource(CResourceTable::Text(kIdFindHitOf),
                       {std::to_string(nIndex + 1), std::to_string(listHits.size())})));
}

// True means the number exists, even when no row could be shown for it; eventFilter then closes
// the bar.
bool CFindBar::GoTo(const QString& strTyped) {
    m_strGoTo = strTyped;
    const CSiaStore& store = m_grid.Store();
    const std::vector<const CSiaPosition*> listFound =
        CPositionFinder::PositionsWithNumber(store, strTyped);
    if (listFound.empty()) {
        ShowStatus(QString::fromStdString(FormatResource(CResourceTable::Text(kIdGoToUnknown),
                                                         {strTyped.trimmed().toStdString()})));
        return false;
    }
    const auto itShown = std::find_if(listFound.begin(), listFound.end(),
                                      [this](const CSiaPosition* p) { return IsShown(*p); });
    if (itShown != listFound.end()) {
        MoveToPosition(**itShown);
        return true;
    }
    // Only hidden positions have the number (a heading while the hierarchy
    // is off): the first shown position after them stands in for them.
    const auto itKey = std::find(store.m_listPositionKeys.begin(), store.m_listPositionKeys.end(),
                                 listFound.back()->m_strKey);
    for (auto it = itKey; it != store.m_listPositionKeys.end(); ++it) {
        const CSiaPosition* pPosition = store.FindPosition(*it);
        if (pPosition && IsShown(*pPosition)) {
            MoveToPosition(*pPosition);
            return true;
        }
    }
    return true; // nothing shown after them: the grid stays where it is
}

bool CFindBar::eventFilter(QObject* pObject, QEvent* pEvent) {
    // Everything but key presses in the field takes the normal path. Returning true further down
    // keeps the handled key from the field.
    if (pObject != m_pField || pEvent->type() != QEvent::KeyPress)
        return QWidget::eventFilter(pObject, pEvent);
    const auto* pKey = static_cast<QKeyEvent*>(pEvent);
    switch (pKey->key()) {
    case Qt::Key_Escape:
        Close();
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (m_eMode == EMode::GoTo) {
            if (GoTo(m_pField->text()))
                Close();
            else
                m_pField->selectAll();
        } else {
            Search(pKey->modifiers() & Qt::ShiftModifier ? EStep::Previous : EStep::Next);
        }
        return true;
    default:
        return QWidget::eventFilter(pObject, pEvent);
    }
}

} // namespace tessaro
