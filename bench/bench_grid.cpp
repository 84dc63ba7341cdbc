// tessaro-bench-grid: loads a tender into the position grid the way the
// program does (src/app/main.cpp) and times it.
//
//   tessaro-bench-grid FILE
//
// Prints one line of "name=value" pairs:
//   load_ms     from the start of the load to the rebuilt grid (read, merge
//               the hierarchy file, join the texts, RebuildGrid)
//   load_cpu_ms the processor time of the same (user and system)
//   rebuild_ms  of that, the RebuildGrid call alone
//   usable_ms   from the start of the load to a usable grid: the window is
//               shown before the load, as the program shows it, and the
//               time ends when the first screen of the rebuilt grid is
//               painted in it
//   paint_ms    rendering the first screen of the grid once more, into a
//               pixmap (not in load_ms)
//   option_ms   the rows for another view option: the quantity lines folded
//               into their positions' rows and shown again, the mean of the
//               two (RefreshRows, as the View menu runs it)
//   price_ms    one price changed as typing changes it, with the grid's
//               cells and the document's count and total brought up to date
//   grid_bytes  resident memory the rebuilt grid added to the loaded store,
//               per position
//   rows        rows of the grid; positions  positions in the store
//   maxrss_kb   peak resident memory of the process at the end
// Set QT_QPA_PLATFORM=offscreen to run without a display. Exit status 0,
// 2 when FILE could not be loaded.

#include "grid/csia451_grid.h"
#include "packing/ctenderloader.h"
#include "res/cresourcetable.h"
#include "sia451/cconsoleinteraction.h"
#include "sia451/csiareader.h"

#include <QApplication>
#include <QPixmap>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sys/resource.h>
#include <time.h>

using namespace tessaro;

namespace {

double MillisecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
        .count();
}

double CpuMilliseconds() {
    struct timespec time {};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &time);
    return static_cast<double>(time.tv_sec) * 1000.0 + static_cast<double>(time.tv_nsec) / 1e6;
}

// Resident memory of the process now, in bytes.
long long ResidentBytes() {
    std::ifstream statm("/proc/self/statm");
    long long nPages = 0;
    long long nResident = 0;
    statm >> nPages >> nResident;
    return nResident * 4096;
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    CResourceTable::SetLanguage(ELanguage::German);
    const QStringList listArgs = QApplication::arguments();
    if (listArgs.size() != 2) {
        std::cerr << "usage: tessaro-bench-grid FILE\n";
        return 1;
    }

    CTessaroDoc doc;
    CSiaStore& store = doc.Store();
    CSIA451_Grid grid(doc);
    grid.CreateControl(nullptr, QRect(0, 0, 1280, 820), 1234);
    grid.LayoutColumns();
    grid.resize(1280, 820);
    grid.show();
    QApplication::processEvents();
    CConsoleInteraction ui;

    double dRebuildMs = 0.0;
    const auto start = std::chrono::steady_clock::now();
    const double dCpuStart = CpuMilliseconds();
    store.m_strFilePath = listArgs[1].toStdString();
    if (!LoadTender(store, ui).bLoaded)
        return 2;
    const long long nLoadedBytes = ResidentBytes();
    const auto rebuildStart = std::chrono::steady_clock::now();
    grid.RebuildGrid();
    dRebuildMs = MillisecondsSince(rebuildStart);
    const double dLoadMs = MillisecondsSince(start);
    const double dLoadCpuMs = CpuMilliseconds() - dCpuStart;
    const long long nGridBytes = ResidentBytes() - nLoadedBytes;
    // What is left for the window to do before the user sees the rows.
    QApplication::processEvents();
    grid.repaint();
    grid.viewport()->repaint();
    const double dUsableMs = MillisecondsSince(start);

    const auto paintStart = std::chrono::steady_clock::now();
    const QPixmap pixmap = grid.grab();
    const double dPaintMs = MillisecondsSince(paintStart);

    // A view option that changes the rows, there and back.
    const auto optionStart = std::chrono::steady_clock::now();
    for (int nShow : {0, 1}) {
        grid.m_bShowQuantityLines = nShow;
        grid.RefreshRows();
    }
    const double dOptionMs = MillisecondsSince(optionStart) / 2;

    // One price of a line in the middle of the bill.
    double dPriceMs = 0.0;
    doc.ResetPrices();
    const std::string& strMiddle = store.m_listPositionKeys[store.m_listPositionKeys.size() / 2];
    if (CSiaPosition* pPosition = store.FindPosition(strMiddle);
        pPosition && !pPosition->m_listQuantities.empty()) {
        const auto priceStart = std::chrono::steady_clock::now();
        grid.ChangePrices("bench", {{pPosition->m_listQuantities[0].get(), 123456, pPosition}});
        QApplication::processEvents();
        dPriceMs = MillisecondsSince(priceStart);
    }

    struct rusage usage {};
    ::getrusage(RUSAGE_SELF, &usage);
    const size_t nPositions = std::max<size_t>(1, store.m_listPositionKeys.size());
    std::printf("load_ms=%.1f load_cpu_ms=%.1f rebuild_ms=%.1f usable_ms=%.1f paint_ms=%.1f "
                "option_ms=%.1f price_ms=%.2f rows=%d positions=%zu grid_bytes=%lld "
                "maxrss_kb=%ld\n",
                dLoadMs, dLoadCpuMs, dRebuildMs, dUsableMs, dPaintMs, dOptionMs, dPriceMs,
                grid.RowCount(), store.m_listPositionKeys.size(),
                nGridBytes / static_cast<long long>(nPositions), usage.ru_maxrss);
    return pixmap.isNull() ? 1 : 0;
}
