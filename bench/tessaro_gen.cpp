// tessaro-gen: writes a synthetic SIA 451 tender for benchmarks and tests.
//
//   tessaro-gen --positions N [--files K] [--hierarchy] [--prices] [--seed S]
//               [--price-list FILE] [--quiet] OUT_BASE
//
// Writes OUT_BASE.01S (and .02S … for K files) and, with --hierarchy, the
// compressed hierarchy file OUT_BASE.01E. --price-list writes a TSV that
// sets a new unit price on every position with quantity lines, for
// "tessaro-cli price FILE --from FILE.tsv". The same options give the same
// bytes. Exit status 0, 1 on a usage error, 3 when a file cannot be written.

#include "ctendergenerator.h"

#include <charconv>
#include <fstream>
#include <iostream>
#include <stdexcept>
#include <string>

using namespace tessaro::bench;

namespace {

int Usage() {
    std::cerr
        << "usage: tessaro-gen --positions N [--files K] [--hierarchy] [--prices] [--seed S]\n"
           "                   [--price-list FILE] [--quiet] OUT_BASE\n"
           "  N from 1 to "
        << kMaxPositions << ", K from 1 to 9 (default 1), S a 32-bit number (default 1)\n";
    return 1;
}

template <class T> bool ParseNumber(const char* psz, T& nValue) {
    const std::string str = psz;
    auto result = std::from_chars(str.data(), str.data() + str.size(), nValue);
    return result.ec == std::errc() && result.ptr == str.data() + str.size();
}

} // namespace

int main(int argc, char** argv) {
    CTenderOptions options;
    std::string strBase;
    std::string strPriceList;
    bool bPositions = false;
    bool bQuiet = false;
    for (int i = 1; i < argc; ++i) {
        const std::string strArg = argv[i];
        const bool bHasValue = i + 1 < argc;
        if (strArg == "--positions" && bHasValue) {
            if (!ParseNumber(argv[++i], options.nPositions))
                return Usage();
            bPositions = true;
        } else if (strArg == "--files" && bHasValue) {
            if (!ParseNumber(argv[++i], options.nFiles))
                return Usage();
        } else if (strArg == "--seed" && bHasValue) {
            if (!ParseNumber(argv[++i], options.nSeed))
                return Usage();
        } else if (strArg == "--price-list" && bHasValue) {
            strPriceList = argv[++i];
        } else if (strArg == "--hierarchy") {
            options.bHierarchy = true;
        } else if (strArg == "--prices") {
            options.bPrices = true;
        } else if (strArg == "--quiet") {
            bQuiet = true;
        } else if (strArg == "--help" || strArg == "-h") {
            Usage();
            return 0;
        } else if (!strArg.empty() && strArg[0] != '-' && strBase.empty()) {
            strBase = strArg;
        } else {
            return Usage();
        }
    }
    if (!bPositions || strBase.empty())
        return Usage();

    CGeneratedTender tender;
    try {
        tender = GenerateTender(options);
    } catch (const std::exception& e) {
        std::cerr << "tessaro-gen: " << e.what() << '\n';
        return 1;
    }
    std::string strError;
    if (!WriteTender(tender, strBase, strError)) {
        std::cerr << "tessaro-gen: " << strError << '\n';
        return 3;
    }
    if (!strPriceList.empty()) {
        std::ofstream file(strPriceList, std::ios::binary | std::ios::trunc);
        const std::string strTsv = PriceListTsv(tender);
        if (!file || !file.write(strTsv.data(), static_cast<std::streamsize>(strTsv.size())) ||
            !file.flush()) {
            std::cerr << "tessaro-gen: " << strPriceList << ": cannot be written\n";
            return 3;
        }
    }
    if (!bQuiet)
        std::cout << strBase << ": " << Summary(tender.counts) << '\n';
    return 0;
}
