#include "app/cqtinteraction.h"

#include "res/cresourceids.h"
#include "res/cresourcetable.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>

namespace tessaro {

void CQtInteraction::Message(const std::string& strText, bool bBeep) {
    if (bBeep)
        QApplication::beep();
    QMessageBox::information(m_pParent,
                             QString::fromStdString(CResourceTable::Text(kIdApplicationTitle)),
                             QString::fromStdString(strText), QMessageBox::Ok);
}

CUserInteraction::EAnswer CQtInteraction::AskYesNoCancel(const std::string& strText) {
    const auto nButton = QMessageBox::question(
        m_pParent, QString::fromStdString(CResourceTable::Text(kIdApplicationTitle)),
        QString::fromStdString(strText), QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel,
        QMessageBox::Yes);
    return nButton == QMessageBox::Yes  ? EAnswer::Yes
           : nButton == QMessageBox::No ? EAnswer::No
                                        : EAnswer::Cancel;
}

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

std::optional<std::string> CQtInteraction::AskForFile(const CFileRequest& request) {
    QFileDialog dialog(m_pParent);
    dialog.setFileMode(request.bMustExist ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setNameFilters(DialogFilters(request.strFilter));
    dialog.setDefaultSuffix(QString::fromStdString(request.strDefaultExtension));
    if (!request.strInitialFolder.empty()) {
        // The base name of a tender: start in its folder.
        const QFileInfo info(QString::fromStdString(request.strInitialFolder));
        dialog.setDirectory(info.isDir() ? info.filePath() : info.path());
    }
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().front().toStdString();
}

void CQtInteraction::BeginWaitCursor() {
    QApplication::setOverrideCursor(Qt::WaitCursor);
}

void CQtInteraction::EndWaitCursor() {
    QApplication::restoreOverrideCursor();
}

} // namespace tessaro
