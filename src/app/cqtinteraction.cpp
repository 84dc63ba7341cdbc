/*
 * Carries out the program's messages, questions and file choices with Qt's modal dialogs,
 * translating between the UTF-8 strings of the callers and Qt's own. The calls block until the
 * user has answered, and a dismissed dialog comes back as the answer that does the least: Cancel,
 * No or no file. AskForFile also remembers the folder of the last choice, in memory and, where
 * settings are given, beyond the end of the program.
 */
#include "app/cqtinteraction.h"

#include "res/cresourceids.h"
#include "res/cresourcetable.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>

namespace tessaro {

// The beep comes first because the box blocks until it is closed.
void CQtInteraction::Message(const std::string& strText, bool bBeep) {
    if (bBeep)
        QApplication::beep();
    QMessageBox::information(m_pParent,
                             QString::fromStdString(CResourceTable::Text(kIdApplicationTitle)),
                             QString::fromStdString(strText), QMessageBox::Ok);
}

// Enter means Yes here. Whatever is neither Yes nor No, such as Escape, counts as Cancel.
CUserInteraction::EAnswer CQtInteraction::AskYesNoCancel(const std::string& strText) {
    const auto nButton = QMessageBox::question(
        m_pParent, QString::fromStdString(CResourceTable::Text(kIdApplicationTitle)),
        QString::fromStdString(strText), QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel,
        QMessageBox::Yes);
    return nButton == QMessageBox::Yes  ? EAnswer::Yes
           : nButton == QMessageBox::No ? EAnswer::No
                                        : EAnswer::Cancel;
}

// The default is No, unlike in AskYesNoCancel, so a hasty Enter does not agree.
CUserInteraction::EAnswer CQtInteraction::AskYesNo(const std::string& strText) {
    const auto nButton = QMessageBox::question(
        m_pParent, QString::fromStdString(CResourceTable::Text(kIdApplicationTitle)),
        QString::fromStdString(strText), QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
    return nButton == QMessageBox::Yes ? EAnswer::Yes : EAnswer::No;
}

// Built by hand because the button carries a text of our own, which the static question functions
// do not offer with standard buttons. A click on it is reported as Yes.
CUserInteraction::EAnswer CQtInteraction::AskSaveAsOrCancel(const std::string& strText) {
    QMessageBox box(QMessageBox::Question,
                    QString::fromStdString(CResourceTable::Text(kIdApplicationTitle)),
                    QString::fromStdString(strText), QMessageBox::Cancel, m_pParent);
    QPushButton* pSaveAs = box.addButton(
        QString::fromStdString(CResourceTable::Text(kIdSaveAsButton)), QMessageBox::AcceptRole);
    box.setDefaultButton(pSaveAs);
    box.setEscapeButton(QMessageBox::Cancel);
    box.exec();
    return box.clickedButton() == pSaveAs ? EAnswer::Yes : EAnswer::Cancel;
}

// The filter is a tab-separated row of description and pattern pairs. "Offers\t*.01s;*.txt"
// becomes "Offers (*.01s *.01S *.txt *.TXT)": both cases are listed so that files are found where
// names are case-sensitive. An empty description ends the list, and a last part without a partner
// is ignored.
QStringList CQtInteraction::DialogFilters(const std::string& strFilter) {
    const QStringList listParts = QString::fromStdString(strFilter).split('\t');
    QStringList listFilters;
    for (qsizetype i = 0; i + 1 < listParts.size(); i += 2) {
        const QString& strDescription = listParts[i];
        if (strDescription.isEmpty())
            break;
        QStringList listPatterns;
        for (const QString& strPattern : listParts[i + 1].split(';', Qt::SkipEmptyParts)) {
            listPatterns << strPattern;
            for (const QString& strCase : {strPattern.toLower(), strPattern.toUpper()})
                if (!listPatterns.contains(strCase))
                    listPatterns << strCase;
        }
        // Qt takes the patterns from the last parentheses of a filter.
        listFilters << strDescription + " (" + listPatterns.join(' ') + ")";
    }
    return listFilters;
}

namespace {
constexpr char kLastFolderKey[] = "Settings/LastFolder";
} // namespace

// The folder chosen in this run wins; the stored one serves until the first choice. Without either
// the result is empty.
QString CQtInteraction::LastFolder() const {
    if (m_strLastFolder.isEmpty() && m_pSettings)
        return m_pSettings->value(kLastFolderKey).toString();
    return m_strLastFolder;
}

std::optional<std::string> CQtInteraction::AskForFile(const CFileRequest& request) {
    QFileDialog dialog(m_pParent);
    // A file about to be saved need not exist yet, so bMustExist counts for opening only.
    const bool bMustExist = request.bMustExist && !request.bForSaving;
    dialog.setFileMode(bMustExist ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    dialog.setAcceptMode(request.bForSaving ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setNameFilters(DialogFilters(request.strFilter));
    dialog.setDefaultSuffix(QString::fromStdString(request.strDefaultExtension));
    if (request.bForSaving && !request.bConfirmReplace)
        dialog.setOption(QFileDialog::DontConfirmOverwrite);
    if (!request.strInitialFolder.empty()) {
        // The base name of a tender: start in its folder.
        const QFileInfo info(QString::fromStdString(request.strInitialFolder));
        // A base name such as "/offers/bridge" is no folder, so the dialog starts in "/offers". A
        // folder from the request takes precedence over the last one used.
        dialog.setDirectory(info.isDir() ? info.filePath() : info.path());
    } else if (const QString strLast = LastFolder(); !strLast.isEmpty() && QDir(strLast).exists()) {
        dialog.setDirectory(strLast);
    }
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    const QString strChosen = dialog.selectedFiles().front();
    // Remembered as soon as the file is chosen, whatever the caller then does with it. A cancelled
    // dialog has returned above and leaves the folder unchanged.
    m_strLastFolder = QFileInfo(strChosen).absolutePath();
    if (m_pSettings)
        m_pSettings->setValue(kLastFolderKey, m_strLastFolder);
    return strChosen.toStdString();
}

// Qt keeps override cursors on a stack, so each call needs its own EndWaitCursor, also when the
// work in between fails.
void CQtInteraction::BeginWaitCursor() {
    QApplication::setOverrideCursor(Qt::WaitCursor);
}

void CQtInteraction::EndWaitCursor() {
    QApplication::restoreOverrideCursor();
}

} // namespace tessaro
