#pragma once
// The preview of a price import: what the source would change in the open
// tender, line by line, before anything changes, as a table (position,
// title, old price, new price, what happens) with the counts below it. The
// user takes it over or leaves it; "only lines without a price" and "take
// emptied prices" (off at first) plan the import again.

#include "exchange/cpriceimport.h"

#include <QDialog>

#include <functional>
#include <map>
#include <string>

class QCheckBox;
class QDialogButtonBox;
class QLabel;
class QTableWidget;

namespace tessaro {

class CImportDlg : public QDialog {
    Q_OBJECT

public:
    // The columns of the preview.
    enum EColumn { kColPosition, kColTitle, kColOldPrice, kColNewPrice, kColOutcome, kColumns };

    // fnPlan plans the import with the options the dialog shows; the store
    // gives the titles.
    CImportDlg(const CSiaStore& store, std::function<CImportPlan(const CImportOptions&)> fnPlan,
               QWidget* pParent = nullptr);

    // The plan as last made and shown.
    const CImportPlan& Plan() const { return m_plan; }
    QCheckBox* OnlyUnpricedBox() const { return m_pOnlyUnpriced; }
    QCheckBox* ClearEmptiedBox() const { return m_pClearEmptied; }
    QTableWidget* PreviewTable() const { return m_pTable; }
    QLabel* CountsLabel() const { return m_pCounts; }
    QDialogButtonBox* Buttons() const { return m_pButtons; }

    // What happens to a line of the plan, in the program's language; with
    // the rounding of its price when the source wrote more than cents.
    std::string OutcomeText(const CImportLine& line) const;
    // "2 neue Preise, 1 geänderter Preis, 0 ohne Treffer, 0 Konflikte".
    static std::string CountsText(const CImportPlan& plan);

    // Options of the caller's own above the box "only lines without a
    // price" (the dialog takes the widget); when they change, the caller
    // plans again through Replan.
    void AddOptions(QWidget* pOptions);
    // Plans with the options shown and fills the preview.
    void Replan();

private:
    const CSiaStore& m_store;
    std::function<CImportPlan(const CImportOptions&)> m_fnPlan;
    CImportPlan m_plan;
    QTableWidget* m_pTable;
    QLabel* m_pCounts;
    QCheckBox* m_pOnlyUnpriced;
    QCheckBox* m_pClearEmptied;
    QDialogButtonBox* m_pButtons;
};

} // namespace tessaro
