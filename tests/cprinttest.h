#pragma once
// Printing tests: PDF output read back as text, and a printer that fails.
// On Windows the tests run under wine, where the text is read by the build
// machine's pdftotext; on a Windows without it they cannot read PDFs.

#include <QDeadlineTimer>
#include <QFile>
#include <QPageSize>
#include <QPrinter>
#include <QProcess>
#include <QString>
#include <QThread>

#include <string>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#endif

namespace tessaro::test {

// Sends what the printer prints to an A4 PDF file.
inline void ToPdf(QPrinter& printer, const QString& strPath) {
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(strPath);
    printer.setPageSize(QPageSize(QPageSize::A4));
}

#ifdef _WIN32
// The Unix path of a file under wine; empty elsewhere.
inline QString UnixPathUnderWine(const QString& strPath) {
    using FnUnixName = char*(__cdecl*)(const wchar_t*);
    const auto fnUnixName = reinterpret_cast<FnUnixName>(reinterpret_cast<void*>(
        ::GetProcAddress(::GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
    if (!fnUnixName)
        return {};
    char* pszUnix = fnUnixName(QString(strPath).replace('/', '\\').toStdWString().c_str());
    if (!pszUnix)
        return {};
    const QString strUnix = QString::fromUtf8(pszUnix);
    ::HeapFree(::GetProcessHeap(), 0, pszUnix);
    return strUnix;
}

// Whether pdftotext can read the PDFs: under wine the build machine's own,
// which wine's start.exe runs as a Unix program.
inline bool CanReadPdfs() {
    return !UnixPathUnderWine("C:/").isEmpty();
}

// The text pdftotext reads from the PDF file. start.exe does not wait for
// a Unix program: the text is written under another name and renamed when
// complete, which is waited for (at most two minutes).
inline QByteArray PdfText(const QString& strPdf, bool bLayout) {
    const QString strText = strPdf + ".txt";
    const QString strFailed = strPdf + ".failed";
    QFile::remove(strText);
    QFile::remove(strFailed);
    const QString strUnixPdf = UnixPathUnderWine(strPdf);
    if (strUnixPdf.isEmpty())
        return {};
    const QString strScript = QString("/usr/bin/pdftotext %1 \"$1\" \"$1.part\" && "
                                      "mv \"$1.part\" \"$1.txt\" || : > \"$1.failed\"")
                                  .arg(bLayout ? "-layout" : "");
    if (QProcess::execute("start.exe", {"/unix", "/bin/sh", "-c", strScript, "sh", strUnixPdf}) !=
        0)
        return {};
    for (QDeadlineTimer deadline(120000); !deadline.hasExpired(); QThread::msleep(20)) {
        if (QFile::exists(strFailed))
            return {};
        QFile file(strText);
        if (file.open(QIODevice::ReadOnly))
            return file.readAll();
    }
    return {};
}
#else
inline bool CanReadPdfs() {
    return true;
}

// The text pdftotext reads from the PDF file; empty when it cannot.
inline QByteArray PdfText(const QString& strPdf, bool bLayout) {
    QProcess process;
    QStringList listArgs;
    if (bLayout)
        listArgs << "-layout";
    listArgs << strPdf << "-";
    process.start("pdftotext", listArgs);
    if (!process.waitForFinished(120000) || process.exitCode() != 0)
        return {};
    return process.readAllStandardOutput();
}
#endif

// The text of each page of a PDF file, as pdftotext reads it; empty when
// the file cannot be read.
inline std::vector<std::string> PdfPages(const QString& strPdf, bool bLayout = false) {
    const QString strText = QString::fromUtf8(PdfText(strPdf, bLayout));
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
