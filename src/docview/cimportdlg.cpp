#include "docview/cimportdlg.h"

#include "grid/cresourcetext.h"
#include "res/cresourceids.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace tessaro {

CImportDlg::CImportDlg(std::function<CImportPlan(const CImportOptions&)> fnPlan, QWidget* pParent)
    : QDialog(pParent), m_fnPlan(std::move(fnPlan)),
      m_pOnlyUnpriced(new QCheckBox(ResourceText(kIdImportOnlyUnpriced), this)),
      m_pText(new QPlainTextEdit(this)),
      m_pButtons(new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this)) {
    setWindowTitle(ResourceText(kIdImportTitle));
    setModal(true);
    m_pText->setReadOnly(true);
    m_pText->setLineWrapMode(QPlainTextEdit::NoWrap);
    // Old and new prices stand in columns.
    m_pText->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    m_pButtons->button(QDialogButtonBox::Ok)->setText(ResourceText(kIdImportApply));
    auto* pLayout = new QVBoxLayout(this);
    pLayout->addWidget(m_pText);
    pLayout->addWidget(m_pOnlyUnpriced);
    pLayout->addWidget(m_pButtons);
    resize(720, 480);
    connect(m_pButtons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(m_pButtons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_pOnlyUnpriced, &QCheckBox::toggled, this, &CImportDlg::Replan);
    Replan();
}

void CImportDlg::Replan() {
    CImportOptions options;
    options.bOnlyUnpriced = m_pOnlyUnpriced->isChecked();
    m_plan = m_fnPlan(options);
    QStringList listLines;
    for (const std::string& strLine : DescribeImport(m_plan))
        listLines << QString::fromStdString(strLine);
    m_pText->setPlainText(listLines.join('\n'));
    // Nothing to take over: only Cancel is left.
    bool bChanges = false;
    for (const CImportLine& line : m_plan.listLines)
        bChanges = bChanges || line.eAction == EImportAction::Price ||
                   line.eAction == EImportAction::Change;
    m_pButtons->button(QDialogButtonBox::Ok)->setEnabled(m_plan.bRead && bChanges);
}

} // namespace tessaro
