/*
 * Edits the sender settings in a form. The constructor copies the settings into the fields, and
 * Sender() builds a new object from what the fields hold, so the settings passed in stay unchanged
 * and Cancel has nothing to undo.
 */
#include "docview/csenderdlg.h"

#include "grid/cresourcetext.h"
#include "res/cresourceids.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace tessaro {

// The fields are created in the order of their declaration in the class, which is also the order
// in which Tab visits them; moving a member there changes both.
CSenderDlg::CSenderDlg(const CSenderSettings& sender, QWidget* pParent)
    : QDialog(pParent), m_pFirm(new QLineEdit(this)), m_pAddress(new QPlainTextEdit(this)),
      m_pPhone(new QLineEdit(this)), m_pContact(new QLineEdit(this)), m_pEmail(new QLineEdit(this)),
      m_pEndRecord(new QCheckBox(ResourceText(kIdSenderToEndRecord), this)),
      m_pButtons(new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this)) {
    setWindowTitle(ResourceText(kIdSenderTitle));
    setModal(true);
    m_pFirm->setText(QString::fromStdString(sender.sender.m_strFirm));
    m_pAddress->setPlainText(QString::fromStdString(sender.strAddress));
    // Tab goes on to the phone field instead of putting a tab character into the address.
    m_pAddress->setTabChangesFocus(true);
    m_pAddress->setFixedHeight(m_pFirm->sizeHint().height() * 3);
    m_pPhone->setText(QString::fromStdString(sender.sender.m_strPhone));
    m_pContact->setText(QString::fromStdString(sender.sender.m_strContact));
    m_pEmail->setText(QString::fromStdString(sender.strEmail));
    m_pEndRecord->setChecked(sender.bWriteToEndRecord);

    auto* pForm = new QFormLayout;
    auto row = [pForm, this](int nId, QWidget* pField) {
        auto* pLabel = new QLabel(ResourceText(nId), this);
        // The buddy lets a shortcut letter in the label's text move the focus to the field.
        pLabel->setBuddy(pField);
        pForm->addRow(pLabel, pField);
    };
    row(kIdSenderFirm, m_pFirm);
    row(kIdSenderAddress, m_pAddress);
    row(kIdSenderPhone, m_pPhone);
    row(kIdSenderContact, m_pContact);
    row(kIdSenderEmail, m_pEmail);
    auto* pLayout = new QVBoxLayout(this);
    pLayout->addLayout(pForm);
    pLayout->addWidget(m_pEndRecord);
    pLayout->addWidget(m_pButtons);
    setMinimumWidth(420);
    connect(m_pButtons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(m_pButtons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

// Blanks and line breaks are cut at both ends only: an address "\nA\nB\n" comes back as "A\nB",
// and a field of blanks comes back empty.
CSenderSettings CSenderDlg::Sender() const {
    CSenderSettings sender;
    sender.sender.m_strFirm = m_pFirm->text().trimmed().toStdString();
    sender.sender.m_strPhone = m_pPhone->text().trimmed().toStdString();
    sender.sender.m_strContact = m_pContact->text().trimmed().toStdString();
    sender.strAddress = m_pAddress->toPlainText().trimmed().toStdString();
    sender.strEmail = m_pEmail->text().trimmed().toStdString();
    sender.bWriteToEndRecord = m_pEndRecord->isChecked();
    return sender;
}

} // namespace tessaro
