/*
 * Turns the plan that m_fnPlan returns into a table, a line of counts and the state of the OK
 * button. Replan is the one path for this: it runs at the end of the constructor and on each
 * toggle of the two boxes, stores the result in m_plan and fills the widgets from it. The rows of
 * kOutcomes decide the wording, whether a price is taken and how lines are counted, so the table,
 * the counts and the button follow the same rules. The dialog holds the store by reference, so the
 * store must outlive it.
 */
#include "docview/cimportdlg.h"

#include "grid/cresourcetext.h"
#include "res/cresourceids.h"
#include "res/cresourcetable.h"
#include "sia451/cnumberformat.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <iterator>

namespace tessaro {

namespace {

// Each outcome of the plan: what the preview says happens to its line
// (%s the plan's reason), whether the line's price is taken, and its count
// for one and for many. A new outcome is a new row.
// A text 0 shows the reason alone; the counts of the last outcomes appear
// only where there are any.
constexpr struct {
    // The key that OutcomeOf and CountsText compare; an action without a row here is shown by its
    // reason alone, is not taken and is not counted.
    EImportAction eAction;
    int nText;
    bool bTaken;
    int nCountOne;
    int nCountMany;
    bool bCountAlways;
} kOutcomes[] = {
    {EImportAction::Price, kIdOutcomePrice, true, kIdCountNewOne, kIdCountNewMany, true},
    {EImportAction::Change, kIdOutcomeChange, true, kIdCountChangedOne, kIdCountChangedMany, true},
    {EImportAction::Unmatched, kIdOutcomeUnmatched, false, kIdCountUnmatched, kIdCountUnmatched,
     true},
    {EImportAction::Conflict, kIdOutcomeConflict, false, kIdCountConflictOne, kIdCountConflictMany,
     true},
    {EImportAction::Clear, kIdOutcomeClear, true, kIdCountClearOne, kIdCountClearMany, false},
    {EImportAction::Note, 0, false, kIdCountNoteOne, kIdCountNoteMany, false},
};

// Gives null for an action that has no row, so callers test the pointer before they read it. The
// row type has no name, hence auto.
const auto* OutcomeOf(EImportAction eAction) {
    const auto* pOutcome = std::begin(kOutcomes);
    while (pOutcome != std::end(kOutcomes) && pOutcome->eAction != eAction)
        ++pOutcome;
    return pOutcome != std::end(kOutcomes) ? pOutcome : nullptr;
}

// FormatThousands changes the string in place, so it has to run on the finished text of
// FormatCents.
std::string Price(long long nCents) {
    std::string strText = FormatCents(nCents);
    FormatThousands(strText);
    return strText;
}

// One of a count takes the singular; French takes it for none too.
bool IsSingular(size_t nCount) {
    // With a count of 0, French picks nCountOne and the other languages nCountMany; 1 is singular
    // in all of them, 2 in none.
    return nCount == 1 || (nCount == 0 && CResourceTable::Language() == ELanguage::French);
}

QString Q(const std::string& str) {
    return QString::fromStdString(str);
}

} // namespace

// The constructor calls fnPlan itself through Replan, so whatever the function captures must be
// ready before the dialog is built. The function is moved into m_fnPlan; the parameter is not to
// be used in the body.
CImportDlg::CImportDlg(const CSiaStore& store,
                       std::function<CImportPlan(const CImportOptions&)> fnPlan, QWidget* pParent)
    : QDialog(pParent), m_store(store), m_fnPlan(std::move(fnPlan)),
      m_pTable(new QTableWidget(this)), m_pCounts(new QLabel(this)),
      m_pOnlyUnpriced(new QCheckBox(ResourceText(kIdImportOnlyUnpriced), this)),
      m_pClearEmptied(new QCheckBox(ResourceText(kIdImportClearEmptied), this)),
      m_pButtons(new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this)) {
    setWindowTitle(ResourceText(kIdImportTitle));
    setModal(true);
    // The columns must exist before the labels are set, since QTableWidget labels only columns it
    // has.
    m_pTable->setColumnCount(kColumns);
    m_pTable->setHorizontalHeaderLabels(
        {ResourceText(kIdHeadingPosition), ResourceText(kIdHeadingDesignation),
         ResourceText(kIdImportOldPrice), ResourceText(kIdImportNewPrice),
         ResourceText(kIdImportOutcome)});
    m_pTable->verticalHeader()->hide();
    m_pTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_pTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_pTable->setWordWrap(false);
    m_pTable->horizontalHeader()->setStretchLastSection(true);
    m_pButtons->button(QDialogButtonBox::Ok)->setText(ResourceText(kIdImportApply));
    auto* pLayout = new QVBoxLayout(this);
    pLayout->addWidget(m_pTable);
    pLayout->addWidget(m_pCounts);
    pLayout->addWidget(m_pOnlyUnpriced);
    pLayout->addWidget(m_pClearEmptied);
    pLayout->addWidget(m_pButtons);
    resize(860, 480);
    connect(m_pButtons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(m_pButtons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_pOnlyUnpriced, &QCheckBox::toggled, this, &CImportDlg::Replan);
    connect(m_pClearEmptied, &QCheckBox::toggled, this, &CImportDlg::Replan);
    // Comes last because it reads both boxes and fills the table, the counts and the button. Both
    // boxes are still unchecked here, so the first plan is made with both options false.
    Replan();
}

// The cast holds because the constructor installs a QVBoxLayout. The index is looked up on each
// call, so a second widget lands below the first one and directly above the box.
void CImportDlg::AddOptions(QWidget* pOptions) {
    auto* pLayout = static_cast<QVBoxLayout*>(layout());
    pLayout->insertWidget(pLayout->indexOf(m_pOnlyUnpriced), pOptions);
}

// Builds the text in up to three parts joined by "; ": the outcome, the rounding and the note. An
// outcome with nText 0, or an action without a row, gives the bare reason.
std::string CImportDlg::OutcomeText(const CImportLine& line) const {
    const auto* pOutcome = OutcomeOf(line.eAction);
    std::string strText =
        pOutcome && pOutcome->nText
            ? FormatResource(CResourceTable::Text(pOutcome->nText), {line.strReason})
            : line.strReason;
    // Rounding and note are added only where the price is taken. With strRounded "0.125" and
    // nNewCents 13, the text names both the source's 0.125 and the price of 13 cents.
    if (pOutcome && pOutcome->bTaken) {
        if (!line.strRounded.empty())
            strText += "; " + FormatResource(CResourceTable::Text(kIdOutcomeRounded),
                                             {line.strRounded, Price(line.nNewCents)});
        if (!line.strNote.empty())
            strText += "; " + line.strNote;
    }
    return strText;
}

// Goes through the outcomes in the order of kOutcomes and counts the plan's lines for each. An
// empty plan still gives the four counts marked bCountAlways, each with 0, while clears and notes
// are left out.
std::string CImportDlg::CountsText(const CImportPlan& plan) {
    std::string strText;
    for (const auto& outcome : kOutcomes) {
        size_t nCount = 0;
        // The comparison adds 1 for a match and 0 otherwise.
        for (const CImportLine& line : plan.listLines)
            nCount += line.eAction == outcome.eAction;
        if (!nCount && !outcome.bCountAlways)
            continue;
        const int nId = IsSingular(nCount) ? outcome.nCountOne : outcome.nCountMany;
        strText += (strText.empty() ? "" : ", ") +
                   FormatResource(CResourceTable::Text(nId), {std::to_string(nCount)});
    }
    return strText;
}

// Replaces m_plan as a whole and rebuilds the preview from it, so pointers or references into the
// earlier plan do not survive this call.
void CImportDlg::Replan() {
    CImportOptions options;
    options.bOnlyUnpriced = m_pOnlyUnpriced->isChecked();
    options.bClearEmptied = m_pClearEmptied->isChecked();
    m_plan = m_fnPlan(options);
    // Deletes the items of the earlier plan first, so a plan that fails below leaves an empty
    // table and no stale rows.
    m_pTable->setRowCount(0);
    // The error takes the place of the counts, and OK stays off until a later Replan gets a plan
    // that was read and takes at least one line.
    if (!m_plan.bRead) {
        m_pCounts->setText(Q(m_plan.strError));
        m_pButtons->button(QDialogButtonBox::Ok)->setEnabled(false);
        return;
    }
    // The rows must exist before setItem is called; QTableWidget drops an item for a row it does
    // not have.
    m_pTable->setRowCount(static_cast<int>(m_plan.listLines.size()));
    bool bChanges = false;
    for (size_t i = 0; i < m_plan.listLines.size(); ++i) {
        const CImportLine& line = m_plan.listLines[i];
        const auto* pOutcome = OutcomeOf(line.eAction);
        const bool bTaken = pOutcome && pOutcome->bTaken;
        // Stays true once a single line is taken; it decides below whether OK can be pressed.
        bChanges = bChanges || bTaken;
        // Null when the store has no position of this key; the title cell is then left empty.
        const CSiaPosition* pPosition = m_store.FindPosition(line.strKey);
        const bool bLine = line.eAction != EImportAction::Unmatched;
        // The cells stand in the order of EColumn. An old price shows only for a matched line that
        // had one, so a missing price is not mistaken for zero. Clear is tested before bTaken
        // because it counts as taken too, and would otherwise show nNewCents as its new price.
        const QString arrCells[kColumns] = {
            Q(line.strKey),
            pPosition ? Q(pPosition->m_strTitle) : QString(),
            bLine && line.bOldPriced ? Q(Price(line.nOldCents)) : QString(),
            line.eAction == EImportAction::Clear ? ResourceText(kIdImportWithoutPrice)
            : bTaken                             ? Q(Price(line.nNewCents))
                                                 : QString(),
            Q(OutcomeText(line)),
        };
        // The table takes ownership of each item it is given, so the items are not deleted here.
        for (int nColumn = 0; nColumn < kColumns; ++nColumn) {
            auto* pItem = new QTableWidgetItem(arrCells[nColumn]);
            if (nColumn == kColOldPrice || nColumn == kColNewPrice)
                pItem->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            // Where the value came from, on the whole row.
            if (!line.strSource.empty())
                pItem->setToolTip(Q(line.strSource));
            m_pTable->setItem(static_cast<int>(i), nColumn, pItem);
        }
    }
    // Measures the cells, so it has to follow the filling.
    m_pTable->resizeColumnsToContents();
    m_pCounts->setText(Q(CountsText(m_plan)));
    // Nothing to take over: only Cancel is left.
    m_pButtons->button(QDialogButtonBox::Ok)->setEnabled(bChanges);
}

} // namespace tessaro
