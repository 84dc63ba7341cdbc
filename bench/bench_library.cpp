// tessaro-bench-library: the price library at the size of a company's
// years of offers. It fills a library with at least 500,000 recorded lines
// (a generated tender of 20,000 positions recorded as many offers, each with
// prices of its own), then times, for the same tender without prices, the
// load and the suggestions (one query of the library for every position,
// and the plan from its answer), latest price and median of five, as the
// window and "tessaro-cli library suggest" make them.
//
//   tessaro-bench-library [--library sqlite:PATH|postgresql://...] [--positions N]
//                         [--lines N] [--runs R] [--work DIR]
//
// Without --library, an SQLite file in the work folder. The library named
// is filled afresh: use an empty database. scripts/bench-library.sh builds
// and runs it on both back ends.

#include "ctendergenerator.h"
#include "library/clibrarylocation.h"
#include "library/cpricelibrary.h"
#include "library/cpricesuggestion.h"
#include "packing/chierarchyfile.h"
#include "packing/ctenderloader.h"
#include "sia451/cconsoleinteraction.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <string>
#include <unistd.h>
#include <vector>

using namespace tessaro;

namespace {

double Seconds(const std::chrono::steady_clock::time_point& start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double Median(std::vector<double> list) {
    std::sort(list.begin(), list.end());
    return list.empty() ? 0.0 : list[list.size() / 2];
}

bool Load(CSiaStore& store, const std::string& strPath) {
    CConsoleInteraction ui;
    store.m_strFilePath = strPath;
    CLoadOptions options;
    options.bKeepFileBytes = false;
    const bool bLoaded = LoadTender(store, ui, options).bLoaded;
    RemoveHierarchyCopy(store.m_strHierarchyTemp);
    return bLoaded;
}

} // namespace

int main(int nArgc, char** pArgv) {
    std::string strLibrary;
    long nPositions = 20000;
    long nLines = 500000;
    int nRuns = 5;
    std::string strWork = (std::filesystem::temp_directory_path() /
                           ("tessaro-bench-library-" + std::to_string(::getpid())))
                              .string();
    for (int i = 1; i + 1 < nArgc; i += 2) {
        const std::string strArg = pArgv[i];
        if (strArg == "--library")
            strLibrary = pArgv[i + 1];
        else if (strArg == "--positions")
            nPositions = std::stol(pArgv[i + 1]);
        else if (strArg == "--lines")
            nLines = std::stol(pArgv[i + 1]);
        else if (strArg == "--runs")
            nRuns = std::stoi(pArgv[i + 1]);
        else if (strArg == "--work")
            strWork = pArgv[i + 1];
        else {
            std::cerr << "unknown option " << strArg << "\n";
            return 1;
        }
    }
    std::filesystem::create_directories(strWork);
    CLibraryLocation location;
    location.strPath = strWork + "/bibliothek.sqlite";
    std::filesystem::remove(location.strPath);
    if (!strLibrary.empty()) {
        std::string strError;
        std::optional<CLibraryLocation> parsed = CLibraryLocation::Parse(strLibrary, strError);
        if (!parsed) {
            std::cerr << strError << "\n";
            return 1;
        }
        location = *parsed;
    }

    // The old offers and the new tender: the same generated bill with and
    // without prices.
    bench::CTenderOptions options;
    options.nPositions = nPositions;
    std::string strError;
    if (!bench::WriteTender(bench::GenerateTender(options), strWork + "/Neu", strError))
        return std::cerr << strError << "\n", 1;
    options.bPrices = true;
    if (!bench::WriteTender(bench::GenerateTender(options), strWork + "/Alt", strError))
        return std::cerr << strError << "\n", 1;
    CSiaStore old;
    if (!Load(old, strWork + "/Alt.01S"))
        return std::cerr << "the old offer did not load\n", 1;

    try {
        CPriceLibrary library(OpenLibraryDatabase(location));
        // Offers of the same bill, each a few percent off the one before,
        // until the library holds the lines asked for.
        const CLibraryTender base = TenderOf(old);
        if (base.listLines.empty())
            return std::cerr << "the old offer has no prices\n", 1;
        long nRecorded = 0;
        int nOffer = 0;
        const auto fillStart = std::chrono::steady_clock::now();
        while (nRecorded < nLines) {
            CLibraryTender offer = base;
            offer.id.strFileName = "Angebot-" + std::to_string(++nOffer) + ".01S";
            offer.nDate = base.nDate - 86400L * 30 * nOffer;
            for (size_t i = 0; i < offer.listLines.size(); ++i) {
                const long long nPercent = 90 + static_cast<long long>((i * 7 + nOffer * 13) % 21);
                offer.listLines[i].nPriceCents = offer.listLines[i].nPriceCents * nPercent / 100;
            }
            nRecorded += static_cast<long>(library.Record(offer));
        }
        const double dFill = Seconds(fillStart);
        const CLibraryStats stats = library.Stats();

        std::vector<double> listLoad, listLatest, listMedian;
        size_t nSuggested = 0;
        for (int nRun = 0; nRun < nRuns; ++nRun) {
            CSiaStore store;
            auto start = std::chrono::steady_clock::now();
            if (!Load(store, strWork + "/Neu.01S"))
                return std::cerr << "the new tender did not load\n", 1;
            listLoad.push_back(Seconds(start));
            for (const int nMedianOf : {0, 5}) {
                start = std::chrono::steady_clock::now();
                const CLibraryTenderId own = TenderIdOf(store);
                const CLibraryPriceIndex index = library.PricesFor(KeysToPrice(store), &own);
                CSuggestOptions suggest;
                suggest.nMedianOf = nMedianOf;
                const CImportPlan plan = PlanSuggestions(store, index, suggest);
                (nMedianOf ? listMedian : listLatest).push_back(Seconds(start));
                nSuggested = plan.listLines.size();
            }
        }
        std::printf("library: %s\n", library.Database().Describe().c_str());
        std::printf("recorded: %lld lines of %lld offers, %lld positions (filled in %.1f s)\n",
                    stats.nLines, stats.nTenders, stats.nPositions, dFill);
        std::printf("tender: %ld positions, %zu lines suggested\n", nPositions, nSuggested);
        std::printf("medians of %d runs: load %.3f s, suggest latest %.3f s, median of 5 %.3f s\n",
                    nRuns, Median(listLoad), Median(listLatest), Median(listMedian));
    } catch (const CLibraryError& error) {
        std::cerr << error.what() << "\n";
        return 1;
    }
    if (strLibrary.empty())
        std::filesystem::remove_all(strWork);
    return 0;
}
