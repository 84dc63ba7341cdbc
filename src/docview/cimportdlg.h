#pragma once
// The preview of a price import: what the source would change in the open
// tender, line by line, before anything changes. The user takes it over or
// leaves it; "only lines without a price" plans the import again.

#include "exchange/cpriceimport.h"

#include <QDialog>

#include <functional>

class QCheckBox;
class QDialogButtonBox;
class QLabel;
class QPlainTextEdit;

namespace tessaro {

class CImportDlg : public QDialog {
    Q_OBJECT

public:
    // fnPlan plans the import with the options the dialog shows.
    CImportDlg(std::function<CImportPlan(const CImportOptions&)> fnPlan,
               QWidget* pParent = nullptr);

    // The plan as last made and shown.
    const CImportPlan& Plan() const { return m_plan; }
    QCheckBox* OnlyUnpricedBox() const { return m_pOnlyUnpriced; }
    QPlainTextEdit* PreviewText() const { return m_pText; }
    QDialogButtonBox* Buttons() const { return m_pButtons; }

private:
    void Replan();

    std::function<CImportPlan(const CImportOptions&)> m_fnPlan;
    CImportPlan m_plan;
    QCheckBox* m_pOnlyUnpriced;
    QPlainTextEdit* m_pText;
    QDialogButtonBox* m_pButtons;
};

} // namespace tessaro
