#pragma once
// Synthetic SIA 451 tenders for benchmarks and tests: a bill of quantities of
// any size that looks like one a planner's software writes. Chapters of the
// building cost plan (BKP) with their chapter headers and titles, positions
// grouped under heading positions, full texts of 2 to 8 lines of at most 30
// characters with umlauts and hyphenated words, numbered text blocks, 1 to 4
// quantity lines of every quantity kind with hierarchy codes (OGL/PSL,
// VARG/VAR with the variant that counts, EKG, ET, LNR) and their titles,
// optionally prices, a set of several files and a compressed hierarchy file
// that brings further titles, texts and positions.
//
// The same options give the same bytes: the only source of randomness is
// std::mt19937 (fully specified by the standard), and every draw from it is
// turned into a number by plain integer arithmetic here, not by the
// library's distributions, which differ between implementations.
//
// Needs no Qt; links the core only for the code page and the bzip2 stream.

#include <cstdint>
#include <string>
#include <vector>

namespace tessaro::bench {

struct CTenderOptions {
    long nPositions = 2000; // positions in the tender files, at least 1
    int nFiles = 1;         // files of the set, 1 to 9
    bool bHierarchy = false;
    bool bPrices = false; // without: every price field blank
    uint32_t nSeed = 1;
};

// The most positions GenerateTender makes: 648 chapters of up to 3,000.
constexpr long kMaxPositions = 1'900'000;

struct CTenderCounts {
    long nPositions = 0;          // in the tender files
    long nHierarchyPositions = 0; // new positions the hierarchy file adds
    long nPositionsWithLines = 0; // positions with quantity lines
    long nQuantityLines = 0;
    long nTextBlocks = 0;
    int nChapters = 0;
    int nFiles = 0;
    long long nTenderBytes = 0;    // all tender files
    long long nHierarchyBytes = 0; // the hierarchy file, uncompressed
};

struct CGeneratedTender {
    std::vector<std::string> listFiles; // bytes of file 1 (".01S"), 2, …
    std::string strHierarchy;           // the hierarchy file uncompressed; empty without
    // The key of every position with quantity lines, in file order, and a
    // new unit price (in hundredths) for it: a price list that sets every
    // position.
    std::vector<std::pair<std::string, long long>> listNewPrices;
    CTenderCounts counts;
};

// Makes a tender; throws std::invalid_argument for options out of range.
CGeneratedTender GenerateTender(const CTenderOptions& options);

// Writes strBase + ".01S", ".02S", … and, when the tender has one, the
// hierarchy file strBase + ".01E" as one bzip2 stream. False with strError
// set when a file cannot be written.
bool WriteTender(const CGeneratedTender& tender, const std::string& strBase, std::string& strError);

// The price list as "key<TAB>price" lines, as "tessaro-cli price --from"
// reads it.
std::string PriceListTsv(const CGeneratedTender& tender);

// One line summing up the counts.
std::string Summary(const CTenderCounts& counts);

} // namespace tessaro::bench
