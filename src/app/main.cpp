// Tessaro: price a SIA 451 tender in a grid.
//
//   tessaro [FILE]                     shows FILE in the position grid
//   tessaro --screenshot OUT.png FILE  renders the grid with FILE to a PNG
//                                      and exits (works offscreen)
//
// Exit status 0; 2 when FILE could not be loaded; 1 on a usage error or a
// screenshot that could not be written.

#include "app/cqtinteraction.h"
#include "grid/csia451_grid.h"
#include "packing/cloadhooks.h"
#include "res/cresourcetable.h"
#include "sia451/cconsoleinteraction.h"
#include "sia451/csiareader.h"

#include <QApplication>
#include <QLocale>
#include <QPixmap>

#include <iostream>

using namespace tessaro;

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    CResourceTable::SetLanguage(CResourceTable::LanguageFromLocale(QLocale::system().name().toStdString()));
    QApplication::setApplicationName(QString::fromStdString(CResourceTable::Text(57344)));

    QStringList listArgs = QApplication::arguments();
    listArgs.removeFirst();
    QString strScreenshot;
    if (!listArgs.isEmpty() && listArgs.front() == "--screenshot") {
        if (listArgs.size() != 3) {
            std::cerr << "usage: tessaro --screenshot OUT.png FILE\n";
            return 1;
        }
        strScreenshot = listArgs[1];
        listArgs.remove(0, 2);
    }
    if (listArgs.size() > 1) {
        std::cerr << "usage: tessaro [FILE] | tessaro --screenshot OUT.png FILE\n";
        return 1;
    }

    CSiaStore store;
    CSIA451_Grid grid(store);
    grid.CreateControl(nullptr, QRect(0, 0, 1280, 820), 1234);
    grid.LayoutColumns();
    // Without a window to show, messages go to stderr.
    CConsoleInteraction consoleUi;
    CQtInteraction windowUi(&grid);
    CUserInteraction& ui = strScreenshot.isEmpty() ? static_cast<CUserInteraction&>(windowUi) : consoleUi;
    if (!listArgs.isEmpty()) {
        store.m_strFilePath = listArgs.front().toStdString();
        CSiaReader reader(store, ui, MakeLoadHooks(false, [&grid] { grid.RebuildGrid(); },
                                                   [&grid] { grid.LayoutColumns(); }));
        if (!reader.ReadSiaFile()) return 2;
    }
    grid.setWindowTitle(QString::fromStdString(store.m_strProjectTitle) + " - " + QApplication::applicationName());

    if (!strScreenshot.isEmpty()) {
        grid.resize(1280, 820);
        if (!grid.grab().save(strScreenshot)) {
            std::cerr << strScreenshot.toStdString() << ": cannot be written\n";
            return 1;
        }
        return 0;
    }
    grid.show();
    return QApplication::exec();
}
