// Tessaro: price a SIA 451 tender.
//
//   tessaro [FILE]                     the main window, with FILE loaded
//   tessaro --screenshot OUT.png FILE  renders the main window with FILE to
//                                      a PNG and exits (works offscreen)
//   tessaro --print-pdf OUT.pdf FILE   prints the bill of FILE into a PDF
//   tessaro --print-totals-pdf OUT.pdf FILE
//                                      prints the totals list of FILE into a PDF
//   tessaro --help, tessaro --version  the usage and the version, on stdout
//   tessaro --print-offer-pdf OUT.pdf FILE
//                                      prints the offer of FILE into a PDF: cover
//                                      page, totals per chapter, then the bill
//
// Only the window form registers the program with the user's desktop, and
// only when it runs from a build folder or from the home folder
// (app/cfileassociation.h).
// The batch forms show no window or dialog; messages go to stderr. On Linux
// they run without a display, on Qt's offscreen platform, unless
// QT_QPA_PLATFORM names another. Exit 0 done, 1 usage or refused file, 2 FILE could not be
// read, 3 the output could not be written.

#include "app/cfileassociation.h"
#include "app/ctessaroapp.h"
#include "res/cresourceids.h"
#include "res/cresourcetable.h"
#include "sia451/cconsoleinteraction.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QLocale>
#include <QPageSize>
#include <QPixmap>
#include <QPrinter>
#include <QTimer>

#include <cstdio>
#include <iostream>
#include <string_view>

#ifdef _WIN32
#include <windows.h>
#endif

using namespace tessaro;

namespace {

// Whether the first argument asks for one of the forms that show no window:
// the batch forms, the usage and the version.
bool IsBatchForm(int argc, char** argv) {
    if (argc < 2)
        return false;
    const std::string_view strOption = argv[1];
    return strOption == "--screenshot" || strOption == "--print-pdf" ||
           strOption == "--print-totals-pdf" || strOption == "--print-offer-pdf" ||
           strOption == "--help" || strOption == "-h" || strOption == "--version";
}

// The forms that show no window, each with its option and what it does.
struct CBatchForm {
    const char* pszOption;
    const char* pszValue;
    int nText;
};
constexpr CBatchForm kBatchForms[] = {{"screenshot", "OUT.png", kIdAppUsageScreenshot},
                                      {"print-pdf", "OUT.pdf", kIdAppUsageBill},
                                      {"print-totals-pdf", "OUT.pdf", kIdAppUsageTotals},
                                      {"print-offer-pdf", "OUT.pdf", kIdAppUsageOffer}};

void PrintUsage() {
    std::cout << CResourceTable::Text(kIdUsage) << "\n  tessaro [FILE]\n      "
              << CResourceTable::Text(kIdAppUsageWindow) << '\n';
    for (const CBatchForm& form : kBatchForms)
        std::cout << "  tessaro --" << form.pszOption << ' ' << form.pszValue << " FILE\n      "
                  << CResourceTable::Text(form.nText) << '\n';
    std::cout << "  tessaro -h, --help\n      " << CResourceTable::Text(kIdCliOptionHelp)
              << "\n  tessaro --version\n      " << CResourceTable::Text(kIdCliOptionVersion)
              << '\n';
}

} // namespace

int main(int argc, char** argv) {
    // Chosen before the application object connects to a display: a batch
    // run from a script, a cron job or over ssh has none, and Qt would end
    // the program when it finds none.
    // On Windows the system's own platform needs no display and has the
    // system's fonts, which the offscreen one would not find there.
#ifndef _WIN32
    if (IsBatchForm(argc, argv) && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
#else
    // A window program has no console of its own: the batch forms write
    // their messages to the console they were started from, unless their
    // output goes elsewhere already (a file, a pipe).
    if (IsBatchForm(argc, argv) && ::GetStdHandle(STD_ERROR_HANDLE) == nullptr &&
        ::AttachConsole(ATTACH_PARENT_PROCESS)) {
        std::freopen("CONOUT$", "w", stdout);
        std::freopen("CONOUT$", "w", stderr);
    }
#endif
    QApplication app(argc, argv);
    QCoreApplication::setApplicationVersion(QStringLiteral(TESSARO_VERSION));
    CResourceTable::SetLanguage(
        CResourceTable::LanguageFromLocale(QLocale::system().name().toStdString()));

    // The arguments as Qt's parser reads them; the batch forms keep their
    // order "--form OUT FILE".
    QCommandLineParser parser;
    const QCommandLineOption help(QStringList{"h", "help"});
    const QCommandLineOption version("version");
    parser.addOption(help);
    parser.addOption(version);
    for (const CBatchForm& form : kBatchForms)
        parser.addOption(QCommandLineOption(form.pszOption, QString(), form.pszValue));
    parser.addPositionalArgument("FILE", QString(), "[FILE]");
    if (!parser.parse(QApplication::arguments())) {
        const QStringList listUnknown = parser.unknownOptionNames();
        std::cerr << "tessaro: "
                  << (listUnknown.isEmpty()
                          ? parser.errorText().toStdString()
                          : FormatResource(CResourceTable::Text(kIdCliUnknownOption),
                                           {"--" + listUnknown.front().toStdString()}))
                  << '\n';
        return 1;
    }
    if (parser.isSet(help)) {
        PrintUsage();
        return std::cout.flush() ? 0 : 3;
    }
    if (parser.isSet(version)) {
        std::cout << "tessaro " << QCoreApplication::applicationVersion().toStdString() << '\n';
        return std::cout.flush() ? 0 : 3;
    }

    QStringList listArgs = QApplication::arguments();
    listArgs.removeFirst();
    if (!listArgs.isEmpty() && listArgs.front() == "--screenshot") {
        if (listArgs.size() != 3) {
            std::cerr << "usage: tessaro --screenshot OUT.png FILE\n";
            return 1;
        }
        const QString strPng = listArgs[1];
        // Without a window to look at, messages go to stderr.
        CConsoleInteraction ui;
        CTessaroApp tessaro(&ui);
        if (int nStatus = tessaro.InitInstance({listArgs[2]}))
            return nStatus;
        tessaro.MainFrame()->resize(1280, 820);
        if (!tessaro.MainFrame()->grab().save(strPng)) {
            std::cerr << strPng.toStdString() << ": cannot be written\n";
            return 1;
        }
        return 0;
    }

    if (!listArgs.isEmpty() &&
        (listArgs.front() == "--print-pdf" || listArgs.front() == "--print-totals-pdf" ||
         listArgs.front() == "--print-offer-pdf")) {
        if (listArgs.size() != 3) {
            std::cerr << "usage: tessaro " << listArgs.front().toStdString() << " OUT.pdf FILE\n";
            return 1;
        }
        CConsoleInteraction ui;
        CTessaroApp tessaro(&ui);
        if (int nStatus = tessaro.InitInstance({listArgs[2]}, false))
            return nStatus;
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(listArgs[1]);
        printer.setPageSize(QPageSize(QPageSize::A4));
        CSIA451_View& view = tessaro.MainFrame()->View();
        const bool bPrinted = listArgs.front() == "--print-pdf"         ? view.PrintBill(printer)
                              : listArgs.front() == "--print-offer-pdf" ? view.PrintOffer(printer)
                                                                        : view.PrintTotals(printer);
        return bPrinted ? 0 : 3;
    }

    CTessaroApp tessaro;
    // Opened from a file manager: a file that cannot be read leaves the
    // window open with the message, rather than ending without a word.
    if (int nStatus = tessaro.InitInstance(listArgs, true, true))
        return nStatus;
#ifndef _WIN32
    // Only a window the user opens registers the program on the desktop (a
    // build or a copy in the home folder; an installed one has its package's
    // files), and only once the window is up, so that the desktop's tools
    // do not hold up its first picture.
    QTimer::singleShot(
        0, [] { CFileAssociation::RegisterAtStart(QCoreApplication::applicationFilePath()); });
#endif
    return QApplication::exec();
}
