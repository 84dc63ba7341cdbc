#pragma once
// Extras > "Preisbibliothek einrichten...": the library on this desk (an
// SQLite file, the desk's own unless another is named) or shared by the
// team on a PostgreSQL server (host, port, database, user). It asks for no
// password and keeps none; a note says where libpq finds it.

#include "library/clibrarylocation.h"

#include <QDialog>

class QDialogButtonBox;
class QLineEdit;
class QRadioButton;

namespace tessaro {

class CLibrarySettingsDlg : public QDialog {
    Q_OBJECT

public:
    CLibrarySettingsDlg(const CLibraryLocation& location, QWidget* pParent = nullptr);

    // The library as the dialog shows it now.
    CLibraryLocation Location() const;

    QRadioButton* DeskButton() const { return m_pDesk; }
    QRadioButton* TeamButton() const { return m_pTeam; }
    QLineEdit* FileEdit() const { return m_pFile; }
    QLineEdit* HostEdit() const { return m_pHost; }
    QLineEdit* PortEdit() const { return m_pPort; }
    QLineEdit* DatabaseEdit() const { return m_pDatabase; }
    QLineEdit* UserEdit() const { return m_pUser; }
    QDialogButtonBox* Buttons() const { return m_pButtons; }

private:
    // The fields of the kind not chosen are off; a shared library needs
    // its database named before OK takes it.
    void UpdateFields();

    QRadioButton* m_pDesk;
    QRadioButton* m_pTeam;
    QLineEdit* m_pFile;
    QLineEdit* m_pHost;
    QLineEdit* m_pPort;
    QLineEdit* m_pDatabase;
    QLineEdit* m_pUser;
    QDialogButtonBox* m_pButtons;
};

} // namespace tessaro
