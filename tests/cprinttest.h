#pragma once
// Printing tests: PDF output read back as text, and a printer that fails.

#include <QPageSize>
#include <QPrinter>
#include <QProcess>
#include <QString>

#include <string>
#include <vector>

namespace tessaro::test {

// Sends what the printer prints to an A4 PDF file.
inline void ToPdf(QPrinter& printer, const QString& strPath) {
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(strPath);
    printer.setPageSize(QPageSize(QPageSize::A4));
}

// The text of each page of a PDF file, as pdftotext reads it; empty when
// the file cannot be read.
inline std::vector<std::string> PdfPages(const QString& strPdf, bool bLayout = false) {
    QProcess process;
    QStringList listArgs;
    if (bLayout)
        listArgs << "-layout";
    listArgs << strPdf << "-";
    process.start("pdftotext", listArgs);
    if (!process.waitForFinished(120000) || process.exitCode() != 0)
        return {};
    const QString strText = QString::fromUtf8(process.readAllStandardOutput());
    std::vector<std::string> listPages;
    for (const QString& strPage : strText.split(u'\f'))
        listPages.push_back(strPage.toStdString());
    if (!listPages.empty() && listPages.back().find_first_not_of(" \n") == std::string::npos)
        listPages.pop_back();
    return listPages;
}

// A PDF printer that refuses to start the page after nPagesAccepted.
class CRefusingPrinter : public QPrinter {
public:
    explicit CRefusingPrinter(int nPagesAccepted)
        : QPrinter(QPrinter::HighResolution), m_nLeft(nPagesAccepted) {}
    bool newPage() override { return --m_nLeft > 0 && QPrinter::newPage(); }

private:
    int m_nLeft;
};

} // namespace tessaro::test
