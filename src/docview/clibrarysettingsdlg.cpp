/*
 * Edits a copy of a library location: the constructor fills the fields from it, and Location
 * builds a new one from what they show. Nothing is saved here; the caller reads Location and
 * decides what to do with it. UpdateFields keeps the enabled fields and the OK button in step with
 * the chosen kind and the database name.
 */
#include "docview/clibrarysettingsdlg.h"

#include "grid/cresourcetext.h"
#include "res/cresourceids.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace tessaro {

namespace {

QString Q(const std::string& str) {
    return QString::fromStdString(str);
}

// Blanks around an entry are dropped, so a field of blanks alone counts as empty.
std::string Trimmed(const QLineEdit* pEdit) {
    return pEdit->text().trimmed().toStdString();
}

} // namespace

// The fields of both kinds are filled, also those of the kind not chosen, so the user can switch
// between them without typing again.
CLibrarySettingsDlg::CLibrarySettingsDlg(const CLibraryLocation& location, QWidget* pParent)
    : QDialog(pParent), m_pDesk(new QRadioButton(ResourceText(kIdLibraryDesk), this)),
      m_pTeam(new QRadioButton(ResourceText(kIdLibraryTeam), this)),
      m_pFile(new QLineEdit(Q(location.strPath), this)),
      m_pHost(new QLineEdit(Q(location.postgres.strHost), this)),
      m_pPort(new QLineEdit(Q(location.postgres.strPort), this)),
      m_pDatabase(new QLineEdit(Q(location.postgres.strDatabase), this)),
      m_pUser(new QLineEdit(Q(location.postgres.strUser), this)),
      m_pButtons(new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this)) {
    setWindowTitle(ResourceText(kIdLibrarySettingsTitle));
    setModal(true);
    // A placeholder is only shown, not entered: with the field empty, Location returns an empty
    // path and not this one.
    m_pFile->setPlaceholderText(Q(DeskLibraryPath()));
    m_pPort->setPlaceholderText("5432");
    // Takes digits only, five at most, and accepts an empty field.
    m_pPort->setValidator(
        new QRegularExpressionValidator(QRegularExpression("[0-9]{0,5}"), m_pPort));
    auto* pLayout = new QVBoxLayout(this);
    pLayout->addWidget(m_pDesk);
    auto* pDeskForm = new QFormLayout;
    pDeskForm->addRow(ResourceText(kIdLibraryFile), m_pFile);
    pLayout->addLayout(pDeskForm);
    pLayout->addWidget(m_pTeam);
    auto* pTeamForm = new QFormLayout;
    pTeamForm->addRow(ResourceText(kIdLibraryHost), m_pHost);
    pTeamForm->addRow(ResourceText(kIdLibraryPort), m_pPort);
    pTeamForm->addRow(ResourceText(kIdLibraryDatabase), m_pDatabase);
    pTeamForm->addRow(ResourceText(kIdLibraryUser), m_pUser);
    pLayout->addLayout(pTeamForm);
    auto* pNote = new QLabel(ResourceText(kIdLibraryPasswordNote), this);
    pNote->setWordWrap(true);
    pLayout->addWidget(pNote);
    pLayout->addWidget(m_pButtons);
    (location.eKind == CLibraryLocation::EKind::Postgres ? m_pTeam : m_pDesk)->setChecked(true);
    connect(m_pButtons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(m_pButtons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Watching one button is enough: radio buttons of the same parent exclude each other, so
    // choosing the desk also toggles m_pTeam.
    connect(m_pTeam, &QRadioButton::toggled, this, &CLibrarySettingsDlg::UpdateFields);
    connect(m_pDatabase, &QLineEdit::textChanged, this, &CLibrarySettingsDlg::UpdateFields);
    // The button was checked before the signals were connected, so the first state has to be set
    // by hand.
    UpdateFields();
    // The size hint is right only once the layout holds all its widgets.
    resize(520, sizeHint().height());
}

// Returns the entries of disabled fields too, so the kind not in use keeps its values.
CLibraryLocation CLibrarySettingsDlg::Location() const {
    CLibraryLocation location;
    location.eKind =
        m_pTeam->isChecked() ? CLibraryLocation::EKind::Postgres : CLibraryLocation::EKind::Sqlite;
    location.strPath = Trimmed(m_pFile);
    location.postgres.strHost = Trimmed(m_pHost);
    location.postgres.strPort = Trimmed(m_pPort);
    location.postgres.strDatabase = Trimmed(m_pDatabase);
    location.postgres.strUser = Trimmed(m_pUser);
    return location;
}

void CLibrarySettingsDlg::UpdateFields() {
    const bool bTeam = m_pTeam->isChecked();
    m_pFile->setEnabled(!bTeam);
    for (QLineEdit* pEdit : {m_pHost, m_pPort, m_pDatabase, m_pUser})
        pEdit->setEnabled(bTeam);
    // The desk's library can be accepted with every field empty. For the team a database name is
    // required; host, port and user may stay empty.
    m_pButtons->button(QDialogButtonBox::Ok)
        ->setEnabled(!bTeam || !m_pDatabase->text().trimmed().isEmpty());
}

} // namespace tessaro
