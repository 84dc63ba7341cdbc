#pragma once
// Printing tests read their PDF output back as text.

#include <QProcess>
#include <QString>

#include <string>
#include <vector>

namespace tessaro::test {

// The text of each page of a PDF file, as pdftotext reads it; empty when
// the file cannot be read.
inline std::vector<std::string> PdfPages(const QString& strPdf, bool bLayout = false) {
    QProcess process;
    QStringList listArgs;
    if (bLayout) listArgs << "-layout";
    listArgs << strPdf << "-";
    process.start("pdftotext", listArgs);
    if (!process.waitForFinished(120000) || process.exitCode() != 0) return {};
    const QString strText = QString::fromUtf8(process.readAllStandardOutput());
    std::vector<std::string> listPages;
    for (const QString& strPage : strText.split(u'\f')) listPages.push_back(strPage.toStdString());
    if (!listPages.empty() && listPages.back().find_first_not_of(" \n") == std::string::npos) listPages.pop_back();
    return listPages;
}

} // namespace tessaro::test
