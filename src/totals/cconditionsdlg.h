#pragma once
// The dialog "Konditionen": the offer's conditions with their texts, the
// percentages (and lump sums) the user types, the amount of each, and the
// offer sum as it follows; conditions the user adds to a tender (kept in the
// offer file beside the set) can be removed again, the planner's cannot. The
// VAT rate the tender names is shown; when it is not the standard rate of
// the settings, or the tender names none, the dialog says so and offers to
// set it. The store is only read: the caller takes Conditions() over.

#include "sia451/csiastore.h"
#include "sia451/cuserinteraction.h"
#include "totals/coffersum.h"

#include <QDialog>

#include <vector>

class QCheckBox;
class QDialogButtonBox;
class QLabel;
class QPushButton;
class QTableWidget;

namespace tessaro {

class CConditionsDlg : public QDialog {
    Q_OBJECT

public:
    enum EColumn { kColText, kColForm, kColValue, kColAmount, kColumns };

    // nStandardVat: the standard VAT rate in hundredths of a percent (810
    // for 8.1 %), from the settings. A value typed that is not one is
    // refused through ui.
    CConditionsDlg(const CSiaStore& store, long long nStandardVat, CUserInteraction& ui,
                   QWidget* pParent = nullptr);

    // The conditions and the rounding as the dialog holds them now.
    const std::vector<CSiaCondition>& Conditions() const { return m_listConditions; }
    bool RoundTo5Rappen() const;
    // The offer sum of what the dialog shows.
    const COfferSum& Sum() const { return m_sum; }

    QTableWidget* Table() const { return m_pTable; }
    QPushButton* AddButton() const { return m_pAdd; }
    QPushButton* RemoveButton() const { return m_pRemove; }
    QCheckBox* RoundBox() const { return m_pRound; }
    QLabel* VatLabel() const { return m_pVatLabel; }
    QPushButton* VatButton() const { return m_pVatButton; }
    QLabel* SumLabel() const { return m_pSumLabel; }
    QDialogButtonBox* Buttons() const { return m_pButtons; }

private:
    void FillRows();
    void FillRow(int nRow);
    void OnItemChanged(int nRow, int nColumn);
    void OnFormChosen(int nRow, int nIndex);
    void OnAdd();
    void OnRemove();
    void OnVatButton();
    // The amounts, the offer sum and the VAT note from the conditions.
    void Recompute();
    void UpdateRemoveButton();

    long long m_nGrossCents;
    long long m_nStandardVat;
    CUserInteraction& m_ui;
    std::vector<CSiaCondition> m_listConditions;
    COfferSum m_sum;
    bool m_bFilling = false;
    QTableWidget* m_pTable;
    QPushButton* m_pAdd;
    QPushButton* m_pRemove;
    QCheckBox* m_pRound;
    QLabel* m_pVatLabel;
    QPushButton* m_pVatButton;
    QLabel* m_pSumLabel;
    QDialogButtonBox* m_pButtons;
};

} // namespace tessaro
