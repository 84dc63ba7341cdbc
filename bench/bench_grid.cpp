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
//   paint_ms    rendering the first screen of the grid afterwards (not in
//               load_ms)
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

#include <chrono>
#include <cstdio>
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

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    CResourceTable::SetLanguage(ELanguage::German);
    const QStringList listArgs = QApplication::arguments();
    if (listArgs.size() != 2) {
        std::cerr << "usage: tessaro-bench-grid FILE\n";
        return 1;
    }

    CSiaStore store;
    CSIA451_Grid grid(store);
    grid.CreateControl(nullptr, QRect(0, 0, 1280, 820), 1234);
    grid.LayoutColumns();
    CConsoleInteraction ui;

    double dRebuildMs = 0.0;
    const auto start = std::chrono::steady_clock::now();
    const double dCpuStart = CpuMilliseconds();
    store.m_strFilePath = listArgs[1].toStdString();
    if (!LoadTender(store, ui).bLoaded)
        return 2;
    const auto rebuildStart = std::chrono::steady_clock::now();
    grid.RebuildGrid();
    dRebuildMs = MillisecondsSince(rebuildStart);
    const double dLoadMs = MillisecondsSince(start);
    const double dLoadCpuMs = CpuMilliseconds() - dCpuStart;

    grid.resize(1280, 820);
    const auto paintStart = std::chrono::steady_clock::now();
    const QPixmap pixmap = grid.grab();
    const double dPaintMs = MillisecondsSince(paintStart);

    struct rusage usage {};
    ::getrusage(RUSAGE_SELF, &usage);
    std::printf("load_ms=%.1f load_cpu_ms=%.1f rebuild_ms=%.1f paint_ms=%.1f rows=%d positions=%zu "
                "maxrss_kb=%ld\n",
                dLoadMs, dLoadCpuMs, dRebuildMs, dPaintMs, grid.RowCount(),
                store.m_listPositionKeys.size(), usage.ru_maxrss);
    return pixmap.isNull() ? 1 : 0;
}
