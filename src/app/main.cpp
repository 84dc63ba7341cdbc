// Tessaro: price a SIA 451 tender.
//
//   tessaro [FILE]                     the main window, with FILE loaded
//   tessaro --screenshot OUT.png FILE  renders the main window with FILE to
//                                      a PNG and exits (works offscreen)

#include "app/ctessaroapp.h"
#include "res/cresourcetable.h"
#include "sia451/cconsoleinteraction.h"

#include <QApplication>
#include <QLocale>
#include <QPixmap>

#include <iostream>

using namespace tessaro;

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    CResourceTable::SetLanguage(CResourceTable::LanguageFromLocale(QLocale::system().name().toStdString()));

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
        if (int nStatus = tessaro.InitInstance({listArgs[2]})) return nStatus;
        tessaro.MainFrame()->resize(1280, 820);
        if (!tessaro.MainFrame()->grab().save(strPng)) {
            std::cerr << strPng.toStdString() << ": cannot be written\n";
            return 1;
        }
        return 0;
    }

    CTessaroApp tessaro;
    if (int nStatus = tessaro.InitInstance(listArgs)) return nStatus;
    return QApplication::exec();
}
