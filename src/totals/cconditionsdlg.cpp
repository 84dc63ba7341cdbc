/*
 * Lets the user edit the conditions of a tender in a table and shows what each condition amounts
 * to and the resulting sum. The dialog works on its own copy of the list, and table row i stands
 * for entry i of that copy, so rows and entries have to be added and removed together. An edit
 * goes from the cell into the copy, and Recompute then refreshes the amounts, the sum and the VAT
 * line from it. Cells the code writes itself raise the same signal as typing, so m_bFilling is set
 * around such writes to keep them from being read back as input.
 */
#include "totals/cconditionsdlg.h"

#include "grid/cresourcetext.h"
#include "res/cresourceids.h"
#include "res/cresourcetable.h"
#include "sia451/cnumberformat.h"
#include "totals/ctotals.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace tessaro {

namespace {

// The form decides which of the two number fields counts: the percentage, or else the amount in
// cents.
QString ValueText(const CSiaCondition& condition) {
    return QString::fromStdString(condition.IsPercent() ? FormatPercent(condition.m_nPercent)
                                                        : FormatCents(condition.m_nAmountCents));
}

QString FormText(EConditionForm eForm) {
    return ResourceText(eForm == EConditionForm::Percent ? kIdFormPercent : kIdFormLumpSum);
}

// The flags replace the item's default ones, which would make any cell editable. The caller passes
// the item to setItem, and the table then owns it.
QTableWidgetItem* Item(const QString& strText, bool bEditable, bool bRight = false) {
    auto* pItem = new QTableWidgetItem(strText);
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (bEditable)
        flags |= Qt::ItemIsEditable;
    pItem->setFlags(flags);
    if (bRight)
        pItem->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return pItem;
}

} // namespace

// The store is only read here: the gross total is taken once and stays fixed while the dialog is
// open, and changes go to the copied list.
CConditionsDlg::CConditionsDlg(const CSiaStore& store, long long nStandardVat, CUserInteraction& ui,
                               QWidget* pParent)
    : QDialog(pParent), m_nGrossCents(CTotals::Pricing(store).nTotalCents),
      m_nStandardVat(nStandardVat), m_ui(ui), m_listConditions(store.m_listConditions),
      m_pTable(new QTableWidget(0, kColumns, this)),
      m_pAdd(new QPushButton(ResourceText(kIdConditionsAdd), this)),
      m_pRemove(new QPushButton(ResourceText(kIdConditionsRemove), this)),
      m_pRound(new QCheckBox(ResourceText(kIdConditionsRound), this)),
      m_pVatLabel(new QLabel(this)), m_pVatButton(new QPushButton(this)),
      m_pSumLabel(new QLabel(this)),
      m_pButtons(new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this)) {
    setWindowTitle(ResourceText(kIdConditionsTitle));
    setModal(true);
    m_pTable->setHorizontalHeaderLabels(
        {ResourceText(kIdConditionsColumnText), ResourceText(kIdConditionsColumnForm),
         ResourceText(kIdConditionsColumnValue), ResourceText(kIdHeadingAmount)});
    m_pTable->verticalHeader()->setVisible(false);
    m_pTable->horizontalHeader()->setSectionResizeMode(kColText, QHeaderView::Stretch);
    m_pTable->setSelectionMode(QAbstractItemView::SingleSelection);
    // A double click, F2 or a key typed on a cell edits it.
    m_pTable->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                              QAbstractItemView::AnyKeyPressed);
    m_pTable->setMinimumWidth(560);
    // Set before toggled is connected further down; otherwise a ticked box would call Recompute
    // while the table has no rows yet.
    m_pRound->setChecked(store.m_bRoundTo5Rappen);
    QFont fontSum = m_pSumLabel->font();
    fontSum.setBold(true);
    m_pSumLabel->setFont(fontSum);
    m_pVatLabel->setWordWrap(true);

    auto* pLayout = new QVBoxLayout(this);
    pLayout->addWidget(m_pTable);
    auto* pRowButtons = new QHBoxLayout;
    pRowButtons->addWidget(m_pAdd);
    pRowButtons->addWidget(m_pRemove);
    pRowButtons->addStretch();
    pRowButtons->addWidget(m_pRound);
    pLayout->addLayout(pRowButtons);
    auto* pVat = new QHBoxLayout;
    pVat->addWidget(m_pVatLabel, 1);
    pVat->addWidget(m_pVatButton);
    pLayout->addLayout(pVat);
    pLayout->addWidget(m_pSumLabel);
    pLayout->addWidget(m_pButtons);

    connect(m_pTable, &QTableWidget::cellChanged, this, &CConditionsDlg::OnItemChanged);
    connect(m_pTable, &QTableWidget::currentCellChanged, this, [this] { UpdateRemoveButton(); });
    connect(m_pAdd, &QPushButton::clicked, this, &CConditionsDlg::OnAdd);
    connect(m_pRemove, &QPushButton::clicked, this, &CConditionsDlg::OnRemove);
    connect(m_pVatButton, &QPushButton::clicked, this, &CConditionsDlg::OnVatButton);
    connect(m_pRound, &QCheckBox::toggled, this, [this] { Recompute(); });
    connect(m_pButtons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(m_pButtons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    FillRows();
    // No cell has become current so far, so currentCellChanged has not set the button; this call
    // gives it its first state, disabled.
    UpdateRemoveButton();
}

bool CConditionsDlg::RoundTo5Rappen() const {
    return m_pRound->isChecked();
}

// Recompute comes last, after m_bFilling is cleared, because it writes into the amount items that
// FillRow creates and clears the flag itself.
void CConditionsDlg::FillRows() {
    m_bFilling = true;
    m_pTable->setRowCount(static_cast<int>(m_listConditions.size()));
    for (int nRow = 0; nRow < m_pTable->rowCount(); ++nRow)
        FillRow(nRow);
    m_bFilling = false;
    Recompute();
}

// Builds the cells of one row from its list entry, which must exist already. The amount stays
// blank until the next Recompute.
void CConditionsDlg::FillRow(int nRow) {
    const CSiaCondition& condition = m_listConditions[static_cast<size_t>(nRow)];
    // The planner's text and form are the tender's; a condition the user
    // added is the user's to name and to make a lump sum.
    const bool bOwn = !condition.IsFromTender();
    // The former state is restored at the end instead of false: FillRows calls this in a loop with
    // the flag set, and clearing it after the first row would end its protection early.
    const bool bWasFilling = m_bFilling;
    m_bFilling = true;
    m_pTable->setItem(nRow, kColText, Item(QString::fromStdString(condition.m_strText), bOwn));
    m_pTable->setItem(nRow, kColValue, Item(ValueText(condition), true, true));
    m_pTable->setItem(nRow, kColAmount, Item(QString(), false, true));
    m_pTable->removeCellWidget(nRow, kColForm);
    if (bOwn) {
        // An empty, read-only item lies under the combo box, so that the cell behind it cannot be
        // typed into.
        m_pTable->setItem(nRow, kColForm, Item(QString(), false));
        auto* pForm = new QComboBox;
        // The order of the entries is a contract with OnFormChosen, which reads index 0 as percent
        // and anything else as lump sum.
        pForm->addItems({FormText(EConditionForm::Percent), FormText(EConditionForm::LumpSum)});
        pForm->setCurrentIndex(condition.IsPercent() ? 0 : 1);
        // The row is looked up when the user chooses, not captured, because removing a row shifts
        // those below. With own conditions in rows 2 and 3 of four, removing row 2 moves the other
        // to row 2; a remembered 3 would then lie past the end of the list. The signal activated
        // comes only from the user, so setCurrentIndex above does not trigger it.
        connect(pForm, &QComboBox::activated, this, [this, pForm](int nIndex) {
            for (int r = 0; r < m_pTable->rowCount(); ++r)
                if (m_pTable->cellWidget(r, kColForm) == pForm)
                    OnFormChosen(r, nIndex);
        });
        m_pTable->setCellWidget(nRow, kColForm, pForm);
    } else {
        m_pTable->setItem(nRow, kColForm, Item(FormText(condition.m_eForm), false));
    }
    m_bFilling = bWasFilling;
}

// Takes a typed text or value into the list. A value that does not parse, or an amount that does
// not fit the price field, leaves the entry untouched.
void CConditionsDlg::OnItemChanged(int nRow, int nColumn) {
    if (m_bFilling || nRow < 0 || static_cast<size_t>(nRow) >= m_listConditions.size())
        return;
    CSiaCondition& condition = m_listConditions[static_cast<size_t>(nRow)];
    QTableWidgetItem* pItem = m_pTable->item(nRow, nColumn);
    if (!pItem)
        return;
    const std::string strTyped = pItem->text().toStdString();
    if (nColumn == kColText) {
        condition.m_strText = strTyped;
        // The name has a bearing on the VAT line: Recompute finds the VAT condition by the role of
        // its text, so renaming can make one appear or vanish.
        Recompute();
        return;
    }
    if (nColumn != kColValue)
        return;
    if (condition.IsPercent()) {
        const std::optional<long long> nPercent = ParsePercent(strTyped);
        if (nPercent)
            condition.m_nPercent = *nPercent;
        else
            m_ui.Message(FormatResource(CResourceTable::Text(kIdNotAPercent), {strTyped}), true);
    } else {
        const std::optional<long long> nCents = ParsePriceCents(strTyped);
        if (nCents && FitsPriceField(*nCents))
            condition.m_nAmountCents = *nCents;
        else
            m_ui.Message(FormatResource(CResourceTable::Text(kIdNotAnAmount), {strTyped}), true);
    }
    // A value refused shows what holds again; one taken shows as the
    // offer file and the record write it.
    m_bFilling = true;
    pItem->setText(ValueText(condition));
    m_bFilling = false;
    Recompute();
}

// The row must be valid, which the search in the combo box's handler ensures. Choosing the form
// already set returns early and so keeps the value.
void CConditionsDlg::OnFormChosen(int nRow, int nIndex) {
    CSiaCondition& condition = m_listConditions[static_cast<size_t>(nRow)];
    const EConditionForm eForm = nIndex == 0 ? EConditionForm::Percent : EConditionForm::LumpSum;
    if (condition.IsFromTender() || condition.m_eForm == eForm)
        return;
    condition.m_eForm = eForm;
    // Both numbers start again from zero, since a percentage has no meaning as an amount or the
    // other way round.
    condition.m_nPercent = 0;
    condition.m_nAmountCents = 0;
    m_bFilling = true;
    m_pTable->item(nRow, kColValue)->setText(ValueText(condition));
    m_bFilling = false;
    Recompute();
}

void CConditionsDlg::OnAdd() {
    // The entry comes first, as FillRow reads it. With three conditions the new one has index 3
    // and the table grows to 4 rows.
    m_listConditions.emplace_back();
    const int nRow = static_cast<int>(m_listConditions.size()) - 1;
    m_pTable->setRowCount(nRow + 1);
    FillRow(nRow);
    Recompute();
    // The new condition is named first.
    m_pTable->setCurrentCell(nRow, kColText);
    m_pTable->setFocus();
    m_pTable->editItem(m_pTable->item(nRow, kColText));
}

// Only conditions the user added can go; the test is repeated here although UpdateRemoveButton
// disables the button for the others.
void CConditionsDlg::OnRemove() {
    const int nRow = m_pTable->currentRow();
    if (nRow < 0 || static_cast<size_t>(nRow) >= m_listConditions.size() ||
        m_listConditions[static_cast<size_t>(nRow)].IsFromTender())
        return;
    m_listConditions.erase(m_listConditions.begin() + nRow);
    m_pTable->removeRow(nRow);
    Recompute();
    // Asked again once list and table agree: currentCellChanged can arrive while the row is still
    // being removed, when the current row may not yet match the shortened list.
    UpdateRemoveButton();
}

// Sets all percentage conditions with the VAT role to the standard rate, or appends one if there
// is none. VAT given as a lump sum does not count as present and is left as it is.
void CConditionsDlg::OnVatButton() {
    bool bHasVat = false;
    for (size_t i = 0; i < m_listConditions.size(); ++i) {
        CSiaCondition& condition = m_listConditions[i];
        if (RoleOfCondition(condition.m_strText) != EConditionRole::Vat || !condition.IsPercent())
            continue;
        bHasVat = true;
        condition.m_nPercent = m_nStandardVat;
        m_bFilling = true;
        m_pTable->item(static_cast<int>(i), kColValue)->setText(ValueText(condition));
        m_bFilling = false;
    }
    if (!bHasVat) {
        CSiaCondition vat;
        vat.m_strText = CResourceTable::Text(kIdRoleVat);
        vat.m_nPercent = m_nStandardVat;
        m_listConditions.push_back(vat);
        m_pTable->setRowCount(static_cast<int>(m_listConditions.size()));
        FillRow(m_pTable->rowCount() - 1);
    }
    Recompute();
}

// Every change to the list or to the rounding ends here. It clears m_bFilling at the end without
// restoring it, so callers finish their own filling first.
void CConditionsDlg::Recompute() {
    m_sum = COfferCalculator::Compute(m_nGrossCents, m_listConditions, RoundTo5Rappen());
    m_bFilling = true;
    // A step names its condition by list index, which is also the table row. Steps of other kinds
    // have no row and are passed over.
    for (const COfferStep& step : m_sum.listSteps)
        if (step.eKind == EOfferStepKind::Condition)
            if (QTableWidgetItem* pItem = m_pTable->item(step.nCondition, kColAmount))
                pItem->setText(QString::fromStdString(CTotals::GrandTotalText(step.nAmountCents)));
    m_bFilling = false;
    // The label takes its wording from the last step, so Compute has to deliver at least one, even
    // for an empty list.
    m_pSumLabel->setText(QString::fromStdString(
        COfferCalculator::StepText(m_sum.listSteps.back(), m_listConditions, m_sum) + " " +
        CTotals::GrandTotalText(m_sum.nOfferCents)));

    // The VAT the tender names, against the standard rate of the settings.
    const CSiaCondition* pVat = nullptr;
    // The first percentage condition with the VAT role decides the text; there are three cases:
    // none, a differing rate, and the standard rate, where the button has nothing to do and is
    // hidden.
    for (const CSiaCondition& condition : m_listConditions)
        if (RoleOfCondition(condition.m_strText) == EConditionRole::Vat && condition.IsPercent()) {
            pVat = &condition;
            break;
        }
    const std::string strStandard = FormatPercent(m_nStandardVat);
    if (!pVat) {
        m_pVatLabel->setText(ResourceText(kIdVatMissing));
        m_pVatButton->setText(
            QString::fromStdString(FormatResource(CResourceTable::Text(kIdVatAdd), {strStandard})));
        m_pVatButton->setVisible(true);
    } else if (pVat->m_nPercent != m_nStandardVat) {
        m_pVatLabel->setText(
            QString::fromStdString(FormatResource(CResourceTable::Text(kIdVatNotStandard),
                                                  {FormatPercent(pVat->m_nPercent), strStandard})));
        m_pVatButton->setText(
            QString::fromStdString(FormatResource(CResourceTable::Text(kIdVatSet), {strStandard})));
        m_pVatButton->setVisible(true);
    } else {
        m_pVatLabel->setText(QString::fromStdString(
            FormatResource(CResourceTable::Text(kIdVatStandard), {strStandard})));
        m_pVatButton->setVisible(false);
    }
}

// Without a current cell currentRow is -1, which the first test catches before the list is
// indexed.
void CConditionsDlg::UpdateRemoveButton() {
    const int nRow = m_pTable->currentRow();
    m_pRemove->setEnabled(nRow >= 0 && static_cast<size_t>(nRow) < m_listConditions.size() &&
                          !m_listConditions[static_cast<size_t>(nRow)].IsFromTender());
}

} // namespace tessaro
