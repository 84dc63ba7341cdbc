#pragma once
// The dialog "Absender": the contractor's firm, address, phone, contact
// person and e-mail, and whether a save writes firm, phone and contact into
// the tender's end records. It edits a copy; the caller stores Sender()
// when the user accepts.

#include "docview/csendersettings.h"

#include <QDialog>

class QCheckBox;
class QDialogButtonBox;
class QLineEdit;
class QPlainTextEdit;

namespace tessaro {

class CSenderDlg : public QDialog {
    Q_OBJECT

public:
    explicit CSenderDlg(const CSenderSettings& sender, QWidget* pParent = nullptr);

    // What the fields hold now.
    CSenderSettings Sender() const;

    QLineEdit* FirmEdit() const { return m_pFirm; }
    QPlainTextEdit* AddressEdit() const { return m_pAddress; }
    QLineEdit* PhoneEdit() const { return m_pPhone; }
    QLineEdit* ContactEdit() const { return m_pContact; }
    QLineEdit* EmailEdit() const { return m_pEmail; }
    QCheckBox* EndRecordBox() const { return m_pEndRecord; }
    QDialogButtonBox* Buttons() const { return m_pButtons; }

private:
    QLineEdit* m_pFirm;
    QPlainTextEdit* m_pAddress;
    QLineEdit* m_pPhone;
    QLineEdit* m_pContact;
    QLineEdit* m_pEmail;
    QCheckBox* m_pEndRecord;
    QDialogButtonBox* m_pButtons;
};

} // namespace tessaro
