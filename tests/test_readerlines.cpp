// How the lines of a file reach the store: the reader takes the stream in
// large blocks, so a line may lie across two blocks or be longer than one;
// line ends may be CR LF or LF, the last one may be missing, and a Ctrl-Z
// ends the file. Text lines are cut for their text only, and the records of
// one position find it without a look-up. A load of the headers only (for
// packing) must fail and succeed as a full load does.

#include "ctendergenerator.h"
#include "ctestsupport.h"
#include "packing/ctenderloader.h"
#include "res/cresourcetable.h"
#include "sia451/ccodepage.h"
#include "sia451/cnumberformat.h"
#include "sia451/csiareader.h"
#include "sia451/ctextjoiner.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <streambuf>

namespace tessaro {
namespace {

using namespace test;
using bench::CGeneratedTender;
using bench::CTenderOptions;

// Hands out its bytes at most nPiece at a time, as a pipe or a slow disk
// would: every read of the reader then ends inside some line.
class CPieceBuffer : public std::streambuf {
public:
    CPieceBuffer(const std::string& strBytes, size_t nPiece)
        : m_strBytes(strBytes), m_nPiece(nPiece) {}

protected:
    int_type underflow() override {
        if (m_nNext >= m_strBytes.size())
            return traits_type::eof();
        char* pStart = m_strBytes.data() + m_nNext;
        const size_t nCount = std::min(m_nPiece, m_strBytes.size() - m_nNext);
        m_nNext += nCount;
        setg(pStart, pStart, pStart + nCount);
        return traits_type::to_int_type(*pStart);
    }

private:
    std::string m_strBytes;
    size_t m_nPiece;
    size_t m_nNext = 0;
};

std::string Number(double d) {
    char sz[40];
    std::snprintf(sz, sizeof(sz), "%.17g", d);
    return sz;
}

// Everything the store holds, one item a line; price offsets only when asked.
std::string Dump(const CSiaStore& store, bool bOffsets = true) {
    std::ostringstream out;
    out << "header " << store.m_strProjectId << '|' << store.m_strProjectName << '|'
        << store.m_strDocumentId << '|' << store.m_strSiaVersion << '|' << store.m_strProjectTitle
        << '\n';
    out << "flags " << store.m_bLoaded << store.m_bHierarchyLoaded << store.m_bChapterTitlesRead
        << '\n';
    for (const auto& [strNumber, strBase] : store.m_mapSetFiles)
        out << "file " << strNumber << '\n';
    const CSiaCatalogues& cat = store.m_catalogues;
    out << "catalogue " << cat.m_strCatalogueLabel << ' ' << cat.m_nHierarchyColumns << ' '
        << cat.m_bHasPsl << cat.m_bHasVar << '\n';
    for (const auto* pMap :
         {&cat.m_mapChapterTitles, &cat.m_mapOglPslTitles, &cat.m_mapVargVarTitles,
          &cat.m_mapEkgTitles, &cat.m_mapEtTitles, &cat.m_mapChapterYears, &cat.m_mapChapterTexts,
          &cat.m_mapSelectedVariants}) {
        out << "map\n";
        for (const auto& [strKey, strValue] : *pMap)
            out << "  " << strKey << '=' << strValue << '\n';
    }
    EXPECT_EQ(store.m_listPositionKeys.size(), store.m_mapPositions.size());
    for (const std::string& strKey : store.m_listPositionKeys) {
        const CSiaPosition* p = store.FindPosition(strKey);
        if (!p) {
            out << "missing " << strKey << '\n';
            continue;
        }
        out << "position " << p->m_strKey << '|' << p->m_strUnit << '|' << p->m_strMarker << '|'
            << p->m_strTitle << '|' << p->m_strText << '|' << p->m_nTextLines << '|'
            << p->m_strJoinedText << '|' << p->m_nJoinedLines << '\n';
        for (const auto& q : p->m_listQuantities)
            out << "  line " << Number(Units(q->m_nQuantity)) << ' '
                << Number(Francs(q->m_nPriceCents)) << ' ' << q->m_chKind << ' '
                << (bOffsets ? q->m_nPriceOffset : 0) << ' ' << q->m_nFileNo << ' '
                << q->m_bPriceFieldWhole << ' ' << q->m_strChapter << '|' << q->m_strOgl << '|'
                << q->m_strPsl << '|' << q->m_strVarg << '|' << q->m_strVar << '|' << q->m_strLnr
                << '|' << q->m_strEkg << '|' << q->m_strEt << '\n';
        for (const auto& b : p->m_listTextBlocks)
            out << "  block " << b->m_nNumber << ' ' << b->m_nLines << ' ' << b->m_strText << '\n';
    }
    return out.str();
}

// Reads bytes as file 1 of a set through the given stream buffer.
struct CParsed {
    CSiaStore store;
    CScriptedInteraction ui;
    int nContinuation = 0;
};

void Parse(CParsed& parsed, std::streambuf& buffer, bool bHeadersOnly = false) {
    std::istream stream(&buffer);
    CSiaReader reader(parsed.store, parsed.ui);
    parsed.nContinuation = reader.ParseSiaStream(stream, 1, false, bHeadersOnly);
}

void Parse(CParsed& parsed, const std::string& strBytes, bool bHeadersOnly = false) {
    std::stringbuf buffer(strBytes);
    Parse(parsed, buffer, bHeadersOnly);
}

std::string_view Columns(std::string_view strLine, size_t nFirst, size_t nLast) {
    if (strLine.size() < nFirst)
        return {};
    return strLine.substr(nFirst - 1, std::min(nLast, strLine.size()) - (nFirst - 1));
}

std::string_view TrimRight(std::string_view str) {
    while (!str.empty() && str.back() == ' ')
        str.remove_suffix(1);
    return str;
}

// What the store must hold, worked out from the raw lines independently of
// the reader: the full text and the quantity lines of every position, with
// the byte offset of each price field.
struct CExpectedLine {
    int nOffset;
    char chKind;
    double dQuantity;
    double dPrice;
};
struct CExpected {
    std::map<std::string, std::string> mapTexts;
    std::map<std::string, std::vector<CExpectedLine>> mapLines;
};

CExpected ExpectationsOf(const std::string& strBytes) {
    CExpected expected;
    size_t nStart = 0;
    while (nStart < strBytes.size()) {
        size_t nEnd = strBytes.find('\n', nStart);
        if (nEnd == std::string::npos)
            nEnd = strBytes.size();
        std::string_view strLine(strBytes.data() + nStart, nEnd - nStart);
        if (!strLine.empty() && strLine.back() == '\r')
            strLine.remove_suffix(1);
        if (strLine.size() > 41 && strLine[0] == 'G') {
            const std::string strKey = std::string(Columns(strLine, 2, 4)) + " " +
                                       std::string(Columns(strLine, 8, 10)) + "." +
                                       std::string(Columns(strLine, 11, 13));
            if (strLine[41] == '3' && Columns(strLine, 14, 15) == "00") {
                std::string& strText = expected.mapTexts[strKey];
                if (!strText.empty())
                    strText += '\n';
                strText += Cp850ToUtf8(TrimRight(Columns(strLine, 93, 122)));
            } else if (strLine[41] == '6') {
                expected.mapLines[strKey].push_back(
                    {static_cast<int>(nStart) + kPriceFieldOffset, strLine[43],
                     ParseFieldNumber(Columns(strLine, 45, 58)) / 1000.0,
                     ParseFieldNumber(Columns(strLine, 62, 74)) / 100.0});
            }
        }
        nStart = nEnd + 1;
    }
    return expected;
}

void CheckAgainst(const CSiaStore& store, const CExpected& expected, const std::string& strBytes) {
    size_t nTexts = 0, nLines = 0;
    for (const auto& [strView, pPosition] : store.m_mapPositions) {
        const std::string strKey(strView);
        auto itText = expected.mapTexts.find(strKey);
        EXPECT_EQ(pPosition->m_strText, itText == expected.mapTexts.end() ? "" : itText->second)
            << strKey;
        if (!pPosition->m_strText.empty())
            ++nTexts;
        auto itLines = expected.mapLines.find(strKey);
        const size_t nExpected = itLines == expected.mapLines.end() ? 0 : itLines->second.size();
        ASSERT_EQ(pPosition->m_listQuantities.size(), nExpected) << strKey;
        for (size_t i = 0; i < nExpected; ++i) {
            const CSiaQuantityLine& line = *pPosition->m_listQuantities[i];
            const CExpectedLine& want = itLines->second[i];
            EXPECT_EQ(line.m_nPriceOffset, want.nOffset) << strKey;
            EXPECT_EQ(line.m_chKind, want.chKind) << strKey;
            EXPECT_EQ(Units(line.m_nQuantity), want.dQuantity) << strKey;
            EXPECT_EQ(Francs(line.m_nPriceCents), want.dPrice) << strKey;
            // The offset points at the price field of the line in the bytes.
            EXPECT_EQ(ParseFieldNumber(std::string_view(strBytes).substr(line.m_nPriceOffset,
                                                                         kPriceFieldWidth)) /
                          100.0,
                      Francs(line.m_nPriceCents))
                << strKey;
        }
        nLines += nExpected;
    }
    // Every expected text and line found a position.
    EXPECT_EQ(nTexts, expected.mapTexts.size());
    size_t nAllLines = 0;
    for (const auto& [strKey, list] : expected.mapLines)
        nAllLines += list.size();
    EXPECT_EQ(nLines, nAllLines);
}

std::string WithLineEnds(const std::string& strCrLf, const std::string& strEnd) {
    std::string strOut;
    size_t nStart = 0;
    while (nStart < strCrLf.size()) {
        size_t nEnd = strCrLf.find("\r\n", nStart);
        if (nEnd == std::string::npos)
            nEnd = strCrLf.size();
        strOut.append(strCrLf, nStart, nEnd - nStart);
        strOut += strEnd;
        nStart = nEnd + 2;
    }
    return strOut;
}

CGeneratedTender Generated(long nPositions, int nFiles, bool bHierarchy, uint32_t nSeed) {
    CTenderOptions options;
    options.nPositions = nPositions;
    options.nFiles = nFiles;
    options.bHierarchy = bHierarchy;
    options.bPrices = true;
    options.nSeed = nSeed;
    return bench::GenerateTender(options);
}

// ---------------------------------------------------------------------------
// Generated tenders, read through streams that hand out their bytes in
// pieces of every size, in both line ends: the store holds exactly what the
// lines say, and the same whatever the pieces.

TEST(ReaderLines, GeneratedTenderHoldsWhatItsLinesSayInEveryPieceSize) {
    CResourceTable::SetLanguage(ELanguage::German);
    const CGeneratedTender tender = Generated(1000, 1, false, 451);
    // Several of the reader's blocks of 256 KB, so that lines lie across
    // their borders.
    ASSERT_GT(tender.listFiles[0].size(), size_t{3 * 262'144});

    for (const std::string strEnd : {"\r\n", "\n"}) {
        const std::string strBytes = WithLineEnds(tender.listFiles[0], strEnd);
        CParsed whole;
        Parse(whole, strBytes);
        EXPECT_EQ(whole.nContinuation, -1);
        EXPECT_EQ(static_cast<long>(whole.store.m_mapPositions.size()), tender.counts.nPositions);
        CheckAgainst(whole.store, ExpectationsOf(strBytes), strBytes);
        const std::string strDump = Dump(whole.store);

        for (size_t nPiece :
             {size_t{1}, size_t{13}, size_t{4096}, size_t{262'143}, size_t{262'145}}) {
            SCOPED_TRACE("piece " + std::to_string(nPiece));
            CPieceBuffer buffer(strBytes, nPiece);
            CParsed pieces;
            Parse(pieces, buffer);
            EXPECT_EQ(pieces.nContinuation, -1);
            EXPECT_EQ(Dump(pieces.store), strDump);
        }
    }
}

TEST(ReaderLines, CrLfAndLfGiveTheSameStoreButTheirOwnOffsets) {
    CResourceTable::SetLanguage(ELanguage::German);
    const CGeneratedTender tender = Generated(300, 1, false, 17);
    CParsed crlf, lf;
    Parse(crlf, tender.listFiles[0]);
    Parse(lf, WithLineEnds(tender.listFiles[0], "\n"));
    ASSERT_FALSE(crlf.store.m_mapPositions.empty());
    EXPECT_EQ(Dump(crlf.store, false), Dump(lf.store, false));
    EXPECT_NE(Dump(crlf.store, true), Dump(lf.store, true));
}

// ---------------------------------------------------------------------------
// The ends of lines and files, table-driven: each case is a small tender
// whose bytes end or break in a particular way.

struct CEndCase {
    const char* pszName;
    std::string strBytes;
    std::string strText; // full text of 211 112.300
    size_t nLines;       // its quantity lines
    int nContinuation;   // what the reader returns
};

std::vector<CEndCase> EndCases() {
    const std::string strKey = "211 112.300";
    const std::string strHead = HeaderRecord() + "\r\n" + PositionRecord(strKey, "Aushub") +
                                "\r\n" + TextRecord(strKey, 0, "Erste Zeile") + "\r\n";
    const std::string strLine = QuantityRecord(strKey, 'A', 1000, 2550);
    return {
        {"crlf", strHead + strLine + "\r\n" + EndRecord(-1) + "\r\n", "Erste Zeile", 1, -1},
        {"lf", WithLineEnds(strHead + strLine + "\r\n" + EndRecord(-1) + "\r\n", "\n"),
         "Erste Zeile", 1, -1},
        {"last line without end", strHead + strLine + "\r\n" + EndRecord(-1), "Erste Zeile", 1, -1},
        {"a second cr stays in the text",
         strHead + TextRecord(strKey, 0, "Zweite") + "\r\r\n" + EndRecord(1),
         "Erste Zeile\nZweite\r", 0, 1},
        {"ctrl-z after the end record",
         strHead + EndRecord(-1) + "\r\n\x1A" + strLine + "\r\n" + EndRecord(5), "Erste Zeile", 0,
         -1},
        {"ctrl-z inside a text line",
         strHead + TextRecord(strKey, 0, "Abge\x1Aschnitten") + "\r\n" + strLine + "\r\n" +
             EndRecord(-1) + "\r\n",
         "Erste Zeile\nAbge", 0, 0},
        {"ctrl-z right after a line end", strHead + "\x1A" + strLine + "\r\n" + EndRecord(-1),
         "Erste Zeile", 0, 0},
        {"empty lines between records",
         strHead + "\r\n\n\r\n" + strLine + "\n\n" + EndRecord(-1) + "\n", "Erste Zeile", 1, -1},
        {"no end record", strHead + strLine + "\r\n", "Erste Zeile", 1, 0},
    };
}

TEST(ReaderLines, EndsOfLinesAndFiles) {
    for (const CEndCase& test : EndCases()) {
        SCOPED_TRACE(test.pszName);
        for (size_t nPiece : {size_t{1}, size_t{1} << 20}) {
            CPieceBuffer buffer(test.strBytes, nPiece);
            CParsed parsed;
            Parse(parsed, buffer);
            EXPECT_EQ(parsed.nContinuation, test.nContinuation);
            const CSiaPosition* pPosition = parsed.store.FindPosition("211 112.300");
            ASSERT_NE(pPosition, nullptr);
            EXPECT_EQ(pPosition->m_strText, test.strText);
            ASSERT_EQ(pPosition->m_listQuantities.size(), test.nLines);
            if (test.nLines) {
                const CSiaQuantityLine& line = *pPosition->m_listQuantities[0];
                EXPECT_EQ(line.m_nPriceCents, 2550);
                EXPECT_EQ(test.strBytes.substr(line.m_nPriceOffset, kPriceFieldWidth),
                          "+000000002550");
            }
        }
    }
}

// A line longer than a whole block of the reader (here a record kind the
// reader skips) moves the lines after it by its length and nothing else.
TEST(ReaderLines, LineLongerThanABlock) {
    const std::string strKey = "211 112.300";
    for (size_t nLong : {size_t{262'144 - 60}, size_t{262'144}, size_t{600'001}}) {
        SCOPED_TRACE(nLong);
        const std::string strBytes =
            HeaderRecord() + "\r\n" + PositionRecord(strKey, "Aushub") + "\r\n" + "X" +
            std::string(nLong, 'x') + "\r\n" + TextRecord(strKey, 0, "Nach") + "\r\n" +
            QuantityRecord(strKey, 'B', 2000, 123) + "\r\n" + EndRecord(-1);
        CParsed parsed;
        Parse(parsed, strBytes);
        EXPECT_EQ(parsed.nContinuation, -1);
        const CSiaPosition* pPosition = parsed.store.FindPosition(strKey);
        ASSERT_NE(pPosition, nullptr);
        EXPECT_EQ(pPosition->m_strText, "Nach");
        ASSERT_EQ(pPosition->m_listQuantities.size(), 1u);
        EXPECT_EQ(strBytes.substr(pPosition->m_listQuantities[0]->m_nPriceOffset, kPriceFieldWidth),
                  "+000000000123");
    }
}

// A Ctrl-Z ends the file wherever it falls: in the last byte of a block of
// the reader, the first of the next, or inside a line longer than a block
// (whose bytes are moved to the front of the buffer before the next read).
TEST(ReaderLines, CtrlZAtBlockBorders) {
    const std::string strKey = "211 112.300";
    const std::string strHead = HeaderRecord() + "\r\n" + PositionRecord(strKey, "Aushub") + "\r\n";
    const std::string strCut = TextRecord(strKey, 0, "Abge\x1Aschnitten");
    const size_t nCtrlZInLine = strCut.find('\x1A');
    const std::string strAfter =
        "\r\n" + QuantityRecord(strKey, 'B', 2000, 123) + "\r\n" + EndRecord(-1);
    constexpr size_t kBlock = 262'144;
    for (size_t nCtrlZAt : {kBlock - 1, kBlock, kBlock + 1, 2 * kBlock + 7}) {
        // One filler line brings the Ctrl-Z to its place.
        const size_t nFiller = nCtrlZAt - strHead.size() - nCtrlZInLine - 3;
        const std::string strBytes =
            strHead + "X" + std::string(nFiller, 'x') + "\r\n" + strCut + strAfter;
        ASSERT_EQ(strBytes.find('\x1A'), nCtrlZAt);
        // And the same Ctrl-Z at the end of a line longer than a block.
        const std::string strLong = strHead + "X" +
                                    std::string(nCtrlZAt - strHead.size() - 1, 'x') + "\x1A" +
                                    "\r\n" + strCut + strAfter;
        ASSERT_EQ(strLong.find('\x1A'), nCtrlZAt);
        for (const auto& [pszCase, strCase, strText] :
             {std::tuple{"in a text line", strBytes, "Abge"},
              std::tuple{"in a long line", strLong, ""}}) {
            SCOPED_TRACE(std::string(pszCase) + " at " + std::to_string(nCtrlZAt));
            CParsed parsed;
            Parse(parsed, strCase);
            EXPECT_EQ(parsed.nContinuation, 0);
            const CSiaPosition* pPosition = parsed.store.FindPosition(strKey);
            ASSERT_NE(pPosition, nullptr);
            EXPECT_EQ(pPosition->m_strText, strText);
            EXPECT_TRUE(pPosition->m_listQuantities.empty());
        }
    }
}

// A stream that fails in the middle of a tender: the failure reaches the
// caller of the read, after the lines before it were stored.
class CFailingBuffer : public std::streambuf {
public:
    CFailingBuffer(const std::string& strBytes, size_t nFailAt)
        : m_strBytes(strBytes.substr(0, nFailAt)) {}

protected:
    // 4 KB at a time; past nFailAt the disk is gone.
    int_type underflow() override {
        if (m_nNext >= m_strBytes.size())
            throw std::runtime_error("disk gone");
        char* pStart = m_strBytes.data() + m_nNext;
        const size_t nCount = std::min<size_t>(4096, m_strBytes.size() - m_nNext);
        m_nNext += nCount;
        setg(pStart, pStart, pStart + nCount);
        return traits_type::to_int_type(*pStart);
    }

private:
    std::string m_strBytes;
    size_t m_nNext = 0;
};

TEST(ReaderLines, AFailingStreamThrowsToTheCallerAfterTheLinesBefore) {
    CResourceTable::SetLanguage(ELanguage::German);
    const std::string strBytes = Generated(1000, 1, false, 5).listFiles[0];
    // The reader's first read takes 256 KB; a later one fails.
    const size_t nFailAt = 600'000;
    ASSERT_GT(strBytes.size(), nFailAt);
    // Positions whose header line lies whole in the first read, and before
    // the failure.
    auto headersBefore = [&strBytes](size_t nLimit) {
        size_t nCount = 0;
        for (size_t nStart = 0, nEnd; (nEnd = strBytes.find('\n', nStart)) < nLimit;
             nStart = nEnd + 1)
            if (strBytes[nStart] == 'G' && nEnd - nStart > 42 && strBytes[nStart + 41] == '2')
                ++nCount;
        return nCount;
    };
    const size_t nFirstRead = headersBefore(262'144), nBeforeFailure = headersBefore(nFailAt);
    ASSERT_GT(nFirstRead, 100u);
    CSiaStore store;
    CScriptedInteraction ui;
    CSiaReader reader(store, ui);
    CFailingBuffer buffer(strBytes, nFailAt);
    std::istream stream(&buffer);
    stream.exceptions(std::ios::badbit);
    EXPECT_THROW(reader.ParseSiaStream(stream, 1, false), std::runtime_error);
    EXPECT_LE(store.m_mapPositions.size(), nBeforeFailure);
    EXPECT_GE(store.m_mapPositions.size(), nFirstRead);
    EXPECT_EQ(ui.m_nWaitDepth, 0);
}

// Lines that end inside their fields, and texts with the upper characters
// of code page 850, through the cut of text lines and the full cut.
TEST(ReaderLines, ShortLinesAndUpperCharacters) {
    const std::string strKey = "211 112.300";
    std::string strShortLine = QuantityRecord(strKey, 'C', 4500, 1234567);
    strShortLine.resize(kPriceFieldOffset + 5); // "+0000"
    std::string strTextCut = TextRecord(strKey, 0,
                                        "Gr\x81nfl\x84"
                                        "che \xE1"
                                        "mal"); // Grünfläche ßmal
    strTextCut.resize(92 + 9);                  // up to "Grünfläch"
    std::string strManyU;
    for (int i = 0; i < 30; ++i)
        strManyU += "\xC3\xBC";
    const std::string strBytes = Lines(
        {HeaderRecord(),
         PositionRecord(strKey, "\x8E"
                                "nderung"), // Änderung
         TextRecord(strKey, 0,
                    "Stra\xE1"
                    "e und Pl\x84tze"),                              // Straße und Plätze
         strTextCut, TextRecord(strKey, 0, std::string(30, '\x81')), // 30 "ü", 60 bytes in UTF-8
         Record(
             {{1, "G"}, {2, "211"}, {8, "112"}, {11, "300"}, {14, "00"}, {42, "3"}}), // text line
                                                                                      // of nothing
         Record({{1, "G"}, {2, "211"}, {8, "112"}, {11, "300"}, {42, "3"}}).substr(0, 42),
         Record({{1, "G"}, {2, "211"}, {8, "112"}, {11, "300"}, {42, "5"}, {59, "m\xFD"}}), // m²
         strShortLine, QuantityRecord(strKey, 'A', 1000, 100), EndRecord(-1)});
    CParsed parsed;
    Parse(parsed, strBytes);
    const CSiaPosition* pPosition = parsed.store.FindPosition(strKey);
    ASSERT_NE(pPosition, nullptr);
    EXPECT_EQ(pPosition->m_strTitle, "\xC3\x84nderung");
    EXPECT_EQ(pPosition->m_strText, "Stra\xC3\x9F"
                                    "e und Pl\xC3\xA4tze\nGr\xC3\xBCnfl\xC3\xA4"
                                    "ch\n" +
                                        strManyU + "\n\n");
    EXPECT_EQ(pPosition->m_nTextLines, 5);
    EXPECT_EQ(pPosition->m_strUnit, "m\xC2\xB2");
    ASSERT_EQ(pPosition->m_listQuantities.size(), 2u);
    const CSiaQuantityLine& shortLine = *pPosition->m_listQuantities[0];
    EXPECT_FALSE(shortLine.m_bPriceFieldWhole);
    EXPECT_EQ(shortLine.m_nPriceCents, 0); // "+0000"
    EXPECT_EQ(shortLine.m_nQuantity, 4500);
    EXPECT_EQ(shortLine.m_chKind, 'C');
    EXPECT_TRUE(pPosition->m_listQuantities[1]->m_bPriceFieldWhole);
    EXPECT_EQ(pPosition->m_listQuantities[1]->m_nPriceCents, 100);
}

// ---------------------------------------------------------------------------
// The cut of a text line gives what the full cut gives for the fields a
// text line uses, and leaves every other field empty.

TEST(ReaderLines, TextCutMatchesTheFullCut) {
    const std::string arrLines[] = {
        TextRecord("211 112.300", 0, "Aushub von Hand"),
        TextRecord("211 112.300", 7,
                   "Stra\xE1"
                   "e \x81"
                   "ber \x84"
                   "cker"),
        Record({{1, "G"},
                {2, "  1"},
                {6, "98"},
                {8, " 12"},
                {11, "-01"},
                {14, " 3"},
                {16, "05"},
                {18, "OGL001"},
                {42, "3"},
                {44, "C"},
                {45, "00000000125500"},
                {59, "m2"},
                {62, "+000000004550"},
                {82, "21100"},
                {93, std::string(40, '\x81')},
                {135, "Ab "},
                {138, "Zweiter Text"}}),
        TextRecord("211 112.300", 0, "x").substr(0, 42),
        TextRecord("211 112.300", 0, "abgeschnitten").substr(0, 97),
        TextRecord("211 112.300", 0, "lang") + std::string(300, 'z'),
        "G",
        "",
    };
    // A record whose every field is set first: nothing of it may stay.
    const std::string strFull = Record({{1, "G"},
                                        {2, "999"},
                                        {6, "99"},
                                        {8, "999"},
                                        {11, "999"},
                                        {14, "99"},
                                        {16, "99"},
                                        {18, "ABCDEF"},
                                        {24, "GHIJKL"},
                                        {30, "MNO"},
                                        {33, "PQR"},
                                        {36, "STUVWX"},
                                        {42, "6"},
                                        {44, "Z"},
                                        {45, "99999999999999"},
                                        {59, "MM"},
                                        {62, "9999999999999"},
                                        {75, "LNRLNRL"},
                                        {82, "99999"},
                                        {87, "EKGEKG"},
                                        {93, "TEXT"},
                                        {129, "ETETET"},
                                        {135, "XYZ"},
                                        {138, "SECOND"}});
    for (const std::string& strLine : arrLines) {
        SCOPED_TRACE(strLine);
        CSiaRecord full, text;
        full.ParseRecord(strLine);
        text.ParseRecord(strFull);
        text.ParseStoredFields(strLine);
        EXPECT_EQ(text.m_chRecordKind, full.m_chRecordKind);
        EXPECT_EQ(text.m_nChapter, full.m_nChapter);
        EXPECT_EQ(text.m_nCatalogueYear, full.m_nCatalogueYear);
        EXPECT_EQ(text.m_nPosition, full.m_nPosition);
        EXPECT_EQ(text.m_nSubPosition, full.m_nSubPosition);
        EXPECT_EQ(text.m_nTextBlock, full.m_nTextBlock);
        EXPECT_EQ(text.m_nColumn16, full.m_nColumn16);
        EXPECT_EQ(text.m_nLineType, full.m_nLineType);
        EXPECT_EQ(text.m_chKind, full.m_chKind);
        EXPECT_EQ(text.m_strText, full.m_strText);

        EXPECT_EQ(text.m_dQuantity, 0.0);
        EXPECT_EQ(text.m_dPrice, 0.0);
        EXPECT_FALSE(text.m_bPriceFieldWhole);
        const std::string* arrOthers[] = {
            &text.m_strOgl,           &text.m_strPsl,  &text.m_strVarg,    &text.m_strVar,
            &text.m_strCatalogueKind, &text.m_strUnit, &text.m_strLnr,     &text.m_strCatalogueNo,
            &text.m_strEkg,           &text.m_strEt,   &text.m_strVariant, &text.m_strSecondText};
        for (const std::string* pField : arrOthers)
            EXPECT_EQ(*pField, "");
    }
}

// The conversion into a buffer that held a longer field before.
TEST(ReaderLines, ConversionIntoAUsedBuffer) {
    std::string strOut = "ein viel l\xC3\xA4ngerer Inhalt von vorher";
    Cp850ToUtf8("Pl\x84tze", strOut);
    EXPECT_EQ(strOut, "Pl\xC3\xA4tze");
    Cp850ToUtf8("ab", strOut);
    EXPECT_EQ(strOut, "ab");
    Cp850ToUtf8("", strOut);
    EXPECT_EQ(strOut, "");
    Cp850ToUtf8("\x81", strOut);
    EXPECT_EQ(strOut, "\xC3\xBC");
    EXPECT_EQ(Cp850ToUtf8("x\x81y\xE1"), "x\xC3\xBCy\xC3\x9F");
}

// The reader converts its fields into blocks of its own; every byte of the
// code page must come out as the conversion into a string gives it.
TEST(ReaderLines, ConversionIntoABlockMatchesTheStringOne) {
    for (int n = 0; n < 256; ++n) {
        const std::string strByte(1, static_cast<char>(n));
        const std::string strIn = "a" + strByte + strByte + "z";
        char szOut[4 * kMaxUtf8PerCp850Byte] = {};
        const size_t nWritten = Cp850ToUtf8(strIn, szOut);
        EXPECT_EQ(std::string(szOut, nWritten), Cp850ToUtf8(strIn)) << n;
        EXPECT_LE(Cp850ToUtf8(strByte).size(), kMaxUtf8PerCp850Byte) << n;
    }
    char chUntouched = 'x';
    EXPECT_EQ(Cp850ToUtf8("", &chUntouched), 0u);
    EXPECT_EQ(chUntouched, 'x');
}

// A quantity line whose codes all hold characters beyond ASCII, some of them
// three bytes long in UTF-8 (box drawing), stores each code as a record cuts
// it.
TEST(ReaderLines, CodesBeyondAsciiAsTheRecordCutsThem) {
    const std::string strKey = "211 112.300";
    const std::string strQuantity = Record({{1, "G"},
                                            {2, "211"},
                                            {8, "112"},
                                            {11, "300"},
                                            {18, "\x8E\x99\x9A\xB0\xB1\xB2"},
                                            {24, "P\xC9\xCD"},
                                            {30, "\xDB\xDC"},
                                            {33, "\xE1"},
                                            {42, "6"},
                                            {44, "A"},
                                            {45, "00000000001000"},
                                            {59, "m\xFD"},
                                            {62, "+000000000100"},
                                            {75, "L\x81\x84\x94\xBA\xBB\xBC"},
                                            {87, "E\xC4\xC4"},
                                            {129, "\xD5\xB3"}});
    CSiaRecord record;
    record.ParseRecord(strQuantity);
    ASSERT_EQ(record.m_strOgl, "\xC3\x84\xC3\x96\xC3\x9C\xE2\x96\x91\xE2\x96\x92\xE2\x96\x93");
    CParsed parsed;
    Parse(parsed, Lines({HeaderRecord(), PositionRecord(strKey, "T"), strQuantity, EndRecord(-1)}));
    const CSiaPosition* pPosition = parsed.store.FindPosition(strKey);
    ASSERT_NE(pPosition, nullptr);
    ASSERT_EQ(pPosition->m_listQuantities.size(), 1u);
    const CSiaQuantityLine& line = *pPosition->m_listQuantities[0];
    EXPECT_EQ(line.m_strOgl, record.m_strOgl);
    EXPECT_EQ(line.m_strPsl, record.m_strPsl);
    EXPECT_EQ(line.m_strVarg, record.m_strVarg);
    EXPECT_EQ(line.m_strVar, record.m_strVar);
    EXPECT_EQ(line.m_strLnr, record.m_strLnr);
    EXPECT_EQ(line.m_strEkg, record.m_strEkg);
    EXPECT_EQ(line.m_strEt, record.m_strEt);
    EXPECT_EQ(pPosition->m_strUnit, ""); // a unit comes from line type 5 only
    EXPECT_EQ(line.m_nQuantity, 1000);
    EXPECT_EQ(line.m_nPriceCents, 100);
}

// ---------------------------------------------------------------------------
// Records of several positions in any order: each line goes to its own
// position, whichever position the record before belonged to.

TEST(ReaderLines, InterleavedRecordsFindTheirPositions) {
    const std::string strA = "211 112.300", strB = "211 005.400", strC = "211 999.100";
    const std::string strBytes = Lines({
        HeaderRecord(),
        PositionRecord(strA, "A"),
        PositionRecord(strB, "B"),
        TextRecord(strA, 0, "a1"),
        TextRecord(strB, 0, "b1"),
        QuantityRecord(strB, 'A', 1000, 100),
        TextRecord(strC, 0, "lost"), // C has no header (yet)
        QuantityRecord(strA, 'B', 2000, 200),
        PositionRecord(strA, "repeated header changes nothing"),
        TextRecord(strA, 0, "a2"),
        // The same numbers written another way are the same position.
        Record({{1, "G"}, {2, "211"}, {8, "  5"}, {11, "400"}, {42, "3"}, {93, "b2"}}),
        PositionRecord(strC, "C"),
        TextRecord(strC, 0, "c1"),
        PositionRecord(strB, "a header of an earlier position changes nothing either"),
        TextRecord(strB, 3, "block"),
        EndRecord(-1),
    });
    CParsed parsed;
    Parse(parsed, strBytes);
    ASSERT_EQ(parsed.store.m_listPositionKeys, (std::vector<std::string>{strA, strB, strC}));
    const CSiaPosition& a = *parsed.store.FindPosition(strA);
    const CSiaPosition& b = *parsed.store.FindPosition(strB);
    const CSiaPosition& c = *parsed.store.FindPosition(strC);
    EXPECT_EQ(a.m_strTitle, "A");
    EXPECT_EQ(a.m_strText, "a1\na2");
    ASSERT_EQ(a.m_listQuantities.size(), 1u);
    EXPECT_EQ(a.m_listQuantities[0]->m_chKind, 'B');
    EXPECT_EQ(b.m_strTitle, "B");
    EXPECT_EQ(b.m_strText, "b1\nb2");
    ASSERT_EQ(b.m_listQuantities.size(), 1u);
    EXPECT_EQ(b.m_listQuantities[0]->m_chKind, 'A');
    ASSERT_EQ(b.m_listTextBlocks.size(), 1u);
    EXPECT_EQ(b.m_listTextBlocks[0]->m_strText, "block");
    EXPECT_EQ(c.m_strText, "c1");
}

// The reader joins texts while it waits for the cutting thread, so a text
// may be joined before more of it comes: later in the stream, in a later
// file, or from the hierarchy file after the load. Each time the joined
// text must be that of the whole text.
void ExpectJoinedFromWholeText(const CSiaStore& store, const std::string& strWhere) {
    for (const auto& [strKey, pPosition] : store.m_mapPositions) {
        if (pPosition->m_strText.empty())
            continue;
        CTextJoiner joiner(pPosition->m_strText, 50);
        const std::string strExpected = joiner.TakeResult();
        EXPECT_EQ(pPosition->m_strJoinedText, strExpected) << strWhere << ' ' << strKey;
        EXPECT_EQ(pPosition->m_nJoinedLines,
                  1 + std::count(strExpected.begin(), strExpected.end(), '\n'))
            << strWhere << ' ' << strKey;
    }
}

TEST(ReaderLines, TextsGrowingAfterTheyWereJoinedAreJoinedAgain) {
    const std::array<std::string, 3> arrKeys = {"211 112.300", "211 112.400", "211 113.100"};
    std::vector<std::string> listLines = {HeaderRecord()};
    for (const std::string& strKey : arrKeys)
        listLines.push_back(PositionRecord(strKey, "T"));
    // Runs of text lines that alternate between the positions; words broken
    // at a line's end join differently once the next line is there.
    for (int nRun = 0; nRun < 40; ++nRun)
        for (int nLine = 0; nLine < 1 + nRun % 3; ++nLine)
            listLines.push_back(TextRecord(arrKeys[static_cast<size_t>(nRun) % arrKeys.size()], 0,
                                           nLine % 2 ? "Schalungs-" : "arbeiten Wand-"));
    listLines.push_back(EndRecord(1));
    const std::string strFirst = Lines(listLines);
    const std::string strSecond =
        Lines({HeaderRecord(), TextRecord(arrKeys[0], 0, "und Deckenschalung"), EndRecord(-1)});

    // The reader leaves every text joined at the end of each stream.
    CSiaStore store;
    CScriptedInteraction ui;
    CSiaReader reader(store, ui);
    std::istringstream first(strFirst);
    reader.ParseSiaStream(first, 1, false);
    ExpectJoinedFromWholeText(store, "first file");
    const std::string strJoinedBefore = store.FindPosition(arrKeys[0])->m_strJoinedText;

    // A later stream adds to a text joined already.
    std::istringstream second(strSecond);
    reader.ParseSiaStream(second, 2, false);
    ExpectJoinedFromWholeText(store, "second file");
    EXPECT_NE(store.FindPosition(arrKeys[0])->m_strJoinedText, strJoinedBefore);
}

// The chapter label of a quantity line follows whatever it depends on, from
// line to line: the chapter, the catalogue number, whether chapter titles
// were read, the catalogue kind, and the stream (each starts without kind).
TEST(ReaderLines, ChapterLabelsFollowChapterNumberTitlesAndKind) {
    CResourceTable::SetLanguage(ELanguage::German);
    const std::string strA = "211 100.100", strB = "214 100.100";
    const std::string strFirst = Lines({
        HeaderRecord(),
        PositionRecord(strA, "A"),
        PositionRecord(strB, "B"),
        QuantityRecord(strA, 'A', 1000, 100, "21100"), // no titles: the chapter number
        QuantityRecord(strB, 'A', 1000, 100, "21400"),
        Record({{1, "B"}, {42, "1"}, {82, "21100"}, {93, "Titel"}}), // titles read, no kind
        QuantityRecord(strB, 'A', 1000, 100, "21100"),               //   the catalogue number
        QuantityRecord(strB, 'A', 1000, 100, "21400"),
        Record({{1, "B"}, {2, "001"}, {36, "BKP"}, {42, "0"}}), // kind BKP
        QuantityRecord(strB, 'A', 1000, 100, "21400"),          //   with a point
        QuantityRecord(strA, 'A', 1000, 100, "21100"),
        QuantityRecord(strA, 'A', 1000, 100, "21100"),
        EndRecord(1),
    });
    // The next file names no kind.
    const std::string strSecond =
        Lines({HeaderRecord(), QuantityRecord(strA, 'A', 1000, 100, "21100"), EndRecord(-1)});
    CSiaStore store;
    CScriptedInteraction ui;
    CSiaReader reader(store, ui);
    std::istringstream first(strFirst), second(strSecond);
    reader.ParseSiaStream(first, 1, false);
    reader.ParseSiaStream(second, 2, false);
    auto labels = [&store](const std::string& strKey) {
        std::vector<std::string> listLabels;
        if (const CSiaPosition* pPosition = store.FindPosition(strKey))
            for (const auto& pLine : pPosition->m_listQuantities)
                listLabels.push_back(pLine->m_strChapter.Str());
        return listLabels;
    };
    EXPECT_EQ(labels(strA), (std::vector<std::string>{"211", "211.00", "211.00", "21100"}));
    EXPECT_EQ(labels(strB), (std::vector<std::string>{"214", "21100", "21400", "214.00"}));
}

// A reader used for a second stream after the store lost its positions must
// not hand a record to a position of the first stream.
TEST(ReaderLines, ASecondStreamStartsWithoutTheLastPosition) {
    const std::string strKey = "211 112.300";
    CSiaStore store;
    CScriptedInteraction ui;
    CSiaReader reader(store, ui);
    std::istringstream first(
        Lines({HeaderRecord(), PositionRecord(strKey, "Aushub"), EndRecord(-1)}));
    reader.ParseSiaStream(first, 1, false);
    ASSERT_NE(store.FindPosition(strKey), nullptr);
    store.FreePositions();
    store.m_listPositionKeys.clear();

    std::istringstream second(
        Lines({TextRecord(strKey, 0, "verloren"), QuantityRecord(strKey, 'A', 1000, 1),
               PositionRecord(strKey, "Neu"), TextRecord(strKey, 0, "da"), EndRecord(-1)}));
    reader.ParseSiaStream(second, 1, false);
    const CSiaPosition* pPosition = store.FindPosition(strKey);
    ASSERT_NE(pPosition, nullptr);
    EXPECT_EQ(pPosition->m_strTitle, "Neu");
    EXPECT_EQ(pPosition->m_strText, "da");
    EXPECT_TRUE(pPosition->m_listQuantities.empty());
}

// ---------------------------------------------------------------------------
// The load of the headers only, which packing uses, against a full load of
// the same files.

class HeadersOnlyTest : public testing::Test {
protected:
    void SetUp() override {
        CResourceTable::SetLanguage(ELanguage::German);
        std::filesystem::create_directory(m_dir.Path("tmp"));
        m_env.Set("TMPDIR", m_dir.Path("tmp"));
    }

    struct CLoad {
        bool bLoaded = false;
        CSiaStore store;
        CScriptedInteraction ui;
    };

    void Load(CLoad& load, const std::string& strPath, bool bHeadersOnly) {
        load.store.m_strFilePath = strPath;
        CLoadOptions options;
        options.bHeadersOnly = bHeadersOnly;
        load.bLoaded = LoadTender(load.store, load.ui, options).bLoaded;
    }

    // Both loads succeed or fail alike, with the same messages and the same
    // description; the load of the headers only keeps no position.
    void CheckSameOutcome(const std::string& strPath) {
        CLoad full, headers;
        Load(full, strPath, false);
        Load(headers, strPath, true);
        EXPECT_EQ(headers.bLoaded, full.bLoaded);
        ASSERT_EQ(headers.ui.m_listMessages.size(), full.ui.m_listMessages.size());
        for (size_t i = 0; i < full.ui.m_listMessages.size(); ++i) {
            EXPECT_EQ(headers.ui.m_listMessages[i].strText, full.ui.m_listMessages[i].strText);
            EXPECT_EQ(headers.ui.m_listMessages[i].bBeep, full.ui.m_listMessages[i].bBeep);
        }
        EXPECT_EQ(headers.ui.m_listRequests.size(), full.ui.m_listRequests.size());
        EXPECT_EQ(headers.store.m_strProjectId, full.store.m_strProjectId);
        EXPECT_EQ(headers.store.m_strProjectName, full.store.m_strProjectName);
        EXPECT_EQ(headers.store.m_strDocumentId, full.store.m_strDocumentId);
        EXPECT_EQ(headers.store.m_strSiaVersion, full.store.m_strSiaVersion);
        EXPECT_EQ(headers.store.m_strProjectTitle, full.store.m_strProjectTitle);
        EXPECT_EQ(headers.store.m_mapSetFiles, full.store.m_mapSetFiles);
        EXPECT_EQ(headers.store.m_bHierarchyLoaded, full.store.m_bHierarchyLoaded);
        if (full.store.m_bHierarchyLoaded) {
            // Each load has a copy of its own, of the same file.
            EXPECT_NE(headers.store.m_strHierarchyTemp, full.store.m_strHierarchyTemp);
            EXPECT_TRUE(ReadBytes(headers.store.m_strHierarchyTemp) ==
                        ReadBytes(full.store.m_strHierarchyTemp));
        }
        EXPECT_TRUE(headers.store.m_mapPositions.empty());
        EXPECT_TRUE(headers.store.m_listPositionKeys.empty());
        EXPECT_TRUE(headers.store.m_catalogues.m_mapChapterTitles.empty());
        if (full.bLoaded) {
            EXPECT_FALSE(full.store.m_mapPositions.empty());
        }
    }

    CTempDir m_dir;
    CScopedEnvironment m_env;
};

TEST_F(HeadersOnlyTest, GeneratedTenders) {
    struct CCase {
        const char* pszName;
        int nFiles;
        bool bHierarchy;
    };
    for (const CCase& test :
         {CCase{"one file", 1, false}, CCase{"one file with hierarchy", 1, true},
          CCase{"three files with hierarchy", 3, true}}) {
        SCOPED_TRACE(test.pszName);
        const CGeneratedTender tender = Generated(200, test.nFiles, test.bHierarchy, 3);
        std::string strError;
        const std::string strBase = m_dir.Path(std::string("Gen") + std::to_string(test.nFiles) +
                                               (test.bHierarchy ? "h" : ""));
        ASSERT_TRUE(bench::WriteTender(tender, strBase, strError)) << strError;
        CheckSameOutcome(strBase + ".01S");
    }
}

TEST_F(HeadersOnlyTest, FilesThatDoNotLoad) {
    const std::string strKey = "211 112.300";
    const std::string strBody =
        PositionRecord(strKey, "Aushub") + "\r\n" + QuantityRecord(strKey, 'A', 1000, 1) + "\r\n";
    struct CCase {
        const char* pszName;
        std::vector<std::pair<std::string, std::string>> listFiles; // extension, bytes
    };
    const CCase arrCases[] = {
        {"no end record", {{".01S", HeaderRecord() + "\r\n" + strBody}}},
        {"end record of 0", {{".01S", HeaderRecord() + "\r\n" + strBody + EndRecord(0) + "\r\n"}}},
        {"wrong file kind",
         {{".01S", HeaderRecord("X", 'M') + "\r\n" + strBody + EndRecord(-1) + "\r\n"}}},
        {"second file missing",
         {{".01S", HeaderRecord() + "\r\n" + strBody + EndRecord(1) + "\r\n"}}},
        {"second file of the wrong kind",
         {{".01S", HeaderRecord() + "\r\n" + strBody + EndRecord(1) + "\r\n"},
          {".02S", HeaderRecord("Zwei", 'Q') + "\r\n" + EndRecord(-1) + "\r\n"}}},
        {"header after the positions, two files",
         {{".01S", strBody + HeaderRecord("Erst am Ende") + "\r\n" + EndRecord(1) + "\r\n"},
          {".02S", HeaderRecord("Zweite Datei") + "\r\n" + EndRecord(-1) + "\r\n"}}},
        {"ctrl-z before the end record",
         {{".01S", HeaderRecord() + "\r\n" + strBody + "\x1A" + EndRecord(-1)}}},
        {"hierarchy that does not decompress",
         {{".01S", HeaderRecord() + "\r\n" + strBody + EndRecord(-1) + "\r\n"},
          {".01E", "not bzip2"}}},
    };
    int n = 0;
    for (const CCase& test : arrCases) {
        SCOPED_TRACE(test.pszName);
        const std::string strName = "Case" + std::to_string(n++);
        for (const auto& [strExtension, strBytes] : test.listFiles)
            m_dir.Write(strName + strExtension, strBytes);
        CheckSameOutcome(m_dir.Path(strName + ".01S"));
    }
}

// A hierarchy file with a header of its own gives the description its
// fields, in both loads.
TEST_F(HeadersOnlyTest, HierarchyHeaderCounts) {
    CTenderOptions options;
    options.nPositions = 50;
    options.bHierarchy = true;
    CGeneratedTender tender = bench::GenerateTender(options);
    // Its own header record in place of the one the generator writes.
    ASSERT_EQ(tender.strHierarchy[0], 'A');
    tender.strHierarchy.replace(0, tender.strHierarchy.find("\r\n"),
                                HeaderRecord("Aus der Hierarchie"));
    std::string strError;
    ASSERT_TRUE(bench::WriteTender(tender, m_dir.Path("Hier"), strError)) << strError;
    CheckSameOutcome(m_dir.Path("Hier.01S"));
    CLoad headers;
    Load(headers, m_dir.Path("Hier.01S"), true);
    EXPECT_EQ(headers.store.m_strProjectName, "Aus der Hierarchie");
}

// ---------------------------------------------------------------------------
// Full-text lines are collected for the position of the last record and
// appended to its text in one go: when another position comes, at the end
// of the stream, before a wrong header ends the read, and across streams.

TEST(ReaderLines, FullTextLinesReachTheirPositionWhereverTheStreamEnds) {
    const std::string strA = "211 112.300", strB = "211 112.400";
    struct CCase {
        const char* pszName;
        std::vector<std::vector<std::string>> listStreams; // records of each stream
        std::string strTextA;
        int nLinesA;
        std::string strTextB;
        int nLinesB;
    };
    const CCase arrCases[] = {
        {"one position",
         {{HeaderRecord(), PositionRecord(strA, "A"), TextRecord(strA, 0, "a1"),
           TextRecord(strA, 0, "a2"), EndRecord(-1)}},
         "a1\na2",
         2,
         "",
         0},
        {"empty first lines count once each as the first",
         {{HeaderRecord(), PositionRecord(strA, "A"), TextRecord(strA, 0, ""),
           TextRecord(strA, 0, ""), TextRecord(strA, 0, "a"), TextRecord(strA, 0, ""),
           TextRecord(strA, 0, "b"), EndRecord(-1)}},
         "a\n\nb",
         3,
         "",
         0},
        {"positions taking turns",
         {{HeaderRecord(), PositionRecord(strA, "A"), PositionRecord(strB, "B"),
           TextRecord(strA, 0, "a1"), TextRecord(strB, 0, "b1"), TextRecord(strB, 0, "b2"),
           TextRecord(strA, 0, "a2"), TextRecord(strB, 0, "b3"), EndRecord(-1)}},
         "a1\na2",
         2,
         "b1\nb2\nb3",
         3},
        {"other records between the lines",
         {{HeaderRecord(), PositionRecord(strA, "A"), TextRecord(strA, 0, "a1"),
           QuantityRecord(strA, 'A', 1000, 5), TextRecord(strA, 1, "block"),
           TextRecord(strA, 0, "a2"), PositionRecord(strA, "again"), TextRecord(strA, 0, "a3"),
           EndRecord(-1)}},
         "a1\na2\na3",
         3,
         "",
         0},
        {"stream without an end record",
         {{HeaderRecord(), PositionRecord(strA, "A"), TextRecord(strA, 0, "a1"),
           TextRecord(strA, 0, "a2")}},
         "a1\na2",
         2,
         "",
         0},
        {"stream ended by Ctrl-Z",
         {{HeaderRecord(), PositionRecord(strA, "A"), TextRecord(strA, 0, "a1"), "\x1A",
           TextRecord(strA, 0, "no")}},
         "a1",
         1,
         "",
         0},
        {"a wrong header ends the read",
         {{HeaderRecord(), PositionRecord(strA, "A"), TextRecord(strA, 0, "a1"),
           HeaderRecord("x", 'X'), TextRecord(strA, 0, "never")}},
         "a1",
         1,
         "",
         0},
        {"a second stream adds to the text",
         {{HeaderRecord(), PositionRecord(strA, "A"), PositionRecord(strB, "B"),
           TextRecord(strA, 0, "a1"), EndRecord(2)},
          {HeaderRecord(), TextRecord(strA, 0, "a2"), TextRecord(strB, 0, "b1"), EndRecord(-1)}},
         "a1\na2",
         2,
         "b1",
         1},
    };
    for (const CCase& test : arrCases) {
        SCOPED_TRACE(test.pszName);
        CSiaStore store;
        CScriptedInteraction ui;
        CSiaReader reader(store, ui);
        for (size_t i = 0; i < test.listStreams.size(); ++i) {
            std::istringstream stream(Lines(test.listStreams[i]));
            reader.ParseSiaStream(stream, static_cast<int>(i) + 1, false);
        }
        const CSiaPosition* pA = store.FindPosition(strA);
        ASSERT_NE(pA, nullptr);
        EXPECT_EQ(pA->m_strText, test.strTextA);
        EXPECT_EQ(pA->m_nTextLines, test.nLinesA);
        const CSiaPosition* pB = store.FindPosition(strB);
        EXPECT_EQ(pB ? pB->m_strText : "", test.strTextB);
        EXPECT_EQ(pB ? pB->m_nTextLines : 0, test.nLinesB);
    }
}

// Loads into an emptied store and into a store that was moved away give the
// same store, and a position taken out of the map outlives the others.
// The part of a dump from the first position on.
std::string PositionsOf(const std::string& strDump) {
    const size_t nAt = strDump.find("\nposition ");
    return nAt == std::string::npos ? std::string() : strDump.substr(nAt);
}

TEST(ReaderLines, ReloadsIntoEmptiedAndMovedStoresGiveTheSameStore) {
    CResourceTable::SetLanguage(ELanguage::German);
    const CGeneratedTender tender = Generated(1500, 1, false, 8);
    const std::string& strBytes = tender.listFiles[0];
    std::string strFirst;
    {
        CParsed first;
        Parse(first, strBytes);
        strFirst = Dump(first.store);
        ASSERT_NE(PositionsOf(strFirst).find("  line "), std::string::npos);
    }

    for (int nRound = 0; nRound < 3; ++nRound) {
        SCOPED_TRACE("round " + std::to_string(nRound));
        CSiaStore store;
        CScriptedInteraction ui;
        CSiaReader reader(store, ui);
        // A different tender first, then emptied as a load empties it.
        std::istringstream other(Generated(700 + 300 * nRound, 1, false, 99 + nRound).listFiles[0]);
        reader.ParseSiaStream(other, 1, false);
        ASSERT_FALSE(store.m_mapPositions.empty());
        CSiaReader::ClearStore(store);
        store.m_bChapterTitlesRead = 0;
        EXPECT_TRUE(store.m_mapPositions.empty());

        std::istringstream stream(strBytes);
        reader.ParseSiaStream(stream, 1, false);

        // Moved away: the records keep their data.
        CSiaStore moved(std::move(store));
        // The catalogues keep some of what the other tender said; the
        // positions must be the same.
        EXPECT_EQ(PositionsOf(Dump(moved)), PositionsOf(strFirst));

        // A position taken out of the map outlives the map's records.
        const std::string strKey = moved.m_listPositionKeys.at(moved.m_listPositionKeys.size() / 2);
        std::unique_ptr<CSiaPosition> pTaken = std::move(moved.m_mapPositions.at(strKey));
        moved.FreePositions();
        EXPECT_EQ(pTaken->m_strKey, strKey);
    }
}

} // namespace
} // namespace tessaro
