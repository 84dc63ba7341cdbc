// The one pass that writes a file of a save: the bytes it writes whatever
// pieces the file is read in, and every kind of line it refuses to patch.

#include "ctestsupport.h"
#include "sia451/cpatchedcopy.h"
#include "sia451/csiawriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <functional>
#include <string>
#include <vector>

namespace tessaro {
namespace {

using namespace test;

// A small file with every kind of line the copy patches: a priced line
// (CR LF), an unpriced line whose field holds a price (LF), an unpriced
// line left blank, a line cut short before its field, the end record, and
// bytes after a Ctrl-Z.
struct CFixture {
    std::vector<std::string> listLines;
    std::vector<std::string> listEnds;
    std::string strTail = "\x1A"
                          "after the end";

    CFixture() {
        listLines = {HeaderRecord(),
                     PositionRecord("211 100.100", "Eins"),
                     QuantityRecord("211 100.100", 'A', 10000, 1250),
                     QuantityRecord("211 100.100", 'A', 2000, 0),
                     PositionRecord("211 100.200", "Zwei"),
                     QuantityRecord("211 100.200", 'B', 1000, 99),
                     PositionRecord("211 100.300", "Drei"),
                     QuantityRecord("211 100.300", 'A', 3000, 0).substr(0, 50),
                     EndRecord(1)};
        // The unpriced line 5 as planners send it: sign and blanks.
        listLines[5].replace(61, 13, "+            ");
        listEnds = {"\r\n", "\r\n", "\r\n", "\n", "\n", "\r\n", "\r\n", "\r\n", "\r\n"};
    }

    std::string Bytes() const {
        std::string strBytes;
        for (size_t i = 0; i < listLines.size(); ++i)
            strBytes += listLines[i] + listEnds[i];
        return strBytes + strTail;
    }
    // Where line n starts in Bytes().
    int Start(size_t nLine) const {
        size_t nStart = 0;
        for (size_t i = 0; i < nLine; ++i)
            nStart += listLines[i].size() + listEnds[i].size();
        return static_cast<int>(nStart);
    }
    // The price field of line n.
    int Field(size_t nLine) const { return Start(nLine) + 61; }
};

CPricePatch Priced(int nOffset, const std::string& strKey, long long nCents, bool bPad = false) {
    CPricePatch patch;
    patch.nOffset = nOffset;
    patch.SetKey(strKey);
    const std::string strField = FormatPriceField(nCents);
    std::copy(strField.begin(), strField.end(), patch.arrField.begin());
    patch.bPriced = true;
    patch.bPad = bPad;
    return patch;
}

CPricePatch Unpriced(int nOffset, const std::string& strKey) {
    CPricePatch patch;
    patch.nOffset = nOffset;
    patch.SetKey(strKey);
    return patch;
}

// The patches of a save of the fixture: new prices on lines 2 and 7 (cut
// short), lines 3 and 5 without a price.
std::vector<CPricePatch> Patches(const CFixture& fixture) {
    return {Priced(fixture.Field(2), "211 100.100", 9900),
            Unpriced(fixture.Field(3), "211 100.100"), Unpriced(fixture.Field(5), "211 100.200"),
            Priced(fixture.Field(7), "211 100.300", 450, true)};
}

// The fixture as that save writes it.
std::string Saved(const CFixture& fixture) {
    CFixture saved = fixture;
    saved.listLines[0][kKindOffset] = 'C';
    saved.listLines[2].replace(61, 13, "+000000009900");
    saved.listLines[3].replace(61, 13, "+            ");
    saved.listLines[7] += std::string(11, ' ') + "+000000000450";
    return saved.Bytes();
}

struct CRun {
    CPatchedCopy::EOutcome eOutcome = CPatchedCopy::EOutcome::Written;
    std::string strWritten; // what the writer got
    std::string strKept;    // what the copy handed back
    std::vector<size_t> listWrites;
    std::vector<std::pair<int, int>> listGrowth;
};

// Runs the copy over strBytes read nChunk bytes at a time.
CRun Copy(const std::string& strBytes, const std::vector<CPricePatch>& listPatches, size_t nChunk,
          std::function<bool(size_t nWrite)> fnMayWrite = nullptr, long long nFailReadAt = -1) {
    CRun run;
    size_t nRead = 0;
    CPatchedCopy copy(
        listPatches,
        [&](char* pData, size_t nMost) -> long long {
            if (nFailReadAt >= 0 && nRead >= static_cast<size_t>(nFailReadAt)) {
                errno = EIO;
                return -1;
            }
            const size_t nGot = std::min({nMost, nChunk, strBytes.size() - nRead});
            std::copy_n(strBytes.data() + nRead, nGot, pData);
            nRead += nGot;
            return static_cast<long long>(nGot);
        },
        [&](const char* pData, size_t nSize) {
            if (fnMayWrite && !fnMayWrite(run.listWrites.size()))
                return false;
            run.listWrites.push_back(nSize);
            run.strWritten.append(pData, nSize);
            return true;
        });
    run.eOutcome = copy.Run(&run.strKept);
    run.listGrowth = copy.Growth();
    return run;
}

TEST(PatchedCopy, WritesTheSameBytesWhateverPiecesTheFileIsReadIn) {
    const CFixture fixture;
    const std::string strExpected = Saved(fixture);
    const std::vector<std::pair<int, int>> listGrowth = {{fixture.Field(7), 74 - 50}};
    for (size_t nChunk : {size_t(1), size_t(2), size_t(3), size_t(7), size_t(13), size_t(60),
                          size_t(61), size_t(62), size_t(74), size_t(75), size_t(100), size_t(4096),
                          CPatchedCopy::kBlockSize}) {
        SCOPED_TRACE(nChunk);
        const CRun run = Copy(fixture.Bytes(), Patches(fixture), nChunk);
        ASSERT_EQ(run.eOutcome, CPatchedCopy::EOutcome::Written);
        EXPECT_EQ(run.strWritten, strExpected);
        EXPECT_EQ(run.strKept, strExpected);
        EXPECT_EQ(run.listGrowth, listGrowth);
        // A small file goes out in one write.
        EXPECT_EQ(run.listWrites.size(), 1u);
    }
}

// A file of several blocks, every quantity line patched: the patches that
// fall on the edges of the pieces read are written where they belong, and
// the bytes go out in blocks, not line by line.
TEST(PatchedCopy, AFileOfManyBlocksGoesOutInBlocks) {
    std::string strBytes = HeaderRecord() + "\r\n";
    std::string strExpected = strBytes;
    strExpected[kKindOffset] = 'C';
    std::vector<CPricePatch> listPatches;
    for (int n = 0; strBytes.size() < 3 * CPatchedCopy::kBlockSize; ++n) {
        char szKey[16];
        std::snprintf(szKey, sizeof(szKey), "%03d %03d.%03d", 211 + n / 1000000, n / 1000 % 1000,
                      n % 1000);
        const std::string strPosition = PositionRecord(szKey, "Position") + "\r\n";
        strBytes += strPosition;
        strExpected += strPosition;
        std::string strLine = QuantityRecord(szKey, 'A', 1000, n);
        const long long nCents = 25LL * n;
        listPatches.push_back(Priced(static_cast<int>(strBytes.size()) + 61, szKey, nCents));
        strBytes += strLine + "\r\n";
        strExpected += strLine.replace(61, 13, FormatPriceField(nCents)) + "\r\n";
    }
    for (size_t nChunk : {size_t(4093), size_t(65537), CPatchedCopy::kBlockSize}) {
        SCOPED_TRACE(nChunk);
        const CRun run = Copy(strBytes, listPatches, nChunk);
        ASSERT_EQ(run.eOutcome, CPatchedCopy::EOutcome::Written);
        EXPECT_TRUE(run.strWritten == strExpected);
        EXPECT_TRUE(run.strKept == run.strWritten);
        ASSERT_GE(run.listWrites.size(), 3u);
        for (size_t i = 0; i + 1 < run.listWrites.size(); ++i)
            EXPECT_GE(run.listWrites[i], CPatchedCopy::kBlockSize) << "write " << i;
    }
}

// A line that is not the quantity line the store names any more: the copy
// stops there, whatever changed.
TEST(PatchedCopy, RefusesEveryLineThatIsNotTheOneRead) {
    const struct {
        const char* pszName;
        std::function<void(CFixture&, std::vector<CPricePatch>&)> fnChange;
    } arrCases[] = {
        {"no header record", [](CFixture& f, auto&) { f.listLines[0][0] = 'X'; }},
        {"a header that ends before the file kind",
         [](CFixture& f, auto&) { f.listLines[0].resize(kKindOffset); }},
        {"a file shorter than its header",
         [](CFixture& f, auto&) {
             f.listLines = {"A   "};
             f.listEnds = {""};
             f.strTail.clear();
         }},
        {"a line that starts elsewhere", [](CFixture& f, auto&) { f.listLines[1].erase(10, 1); }},
        {"a text line in its place", [](CFixture& f, auto&) { f.listLines[2][41] = '3'; }},
        {"a position record in its place",
         [](CFixture& f, auto&) {
             f.listLines[2] = PositionRecord("211 100.100", std::string(80, 'x'));
         }},
        {"the line of another position",
         [](CFixture& f, auto&) { f.listLines[5].replace(10, 3, "900"); }},
        {"a line that ends inside its field",
         [](CFixture& f, auto&) { f.listLines[2].resize(70); }},
        {"a Ctrl-Z before the field", [](CFixture& f, auto&) { f.listLines[2][30] = '\x1A'; }},
        {"a file that ends inside a field",
         [](CFixture& f, auto&) {
             f.listLines.resize(3);
             f.listLines[2].resize(65);
             f.listEnds.resize(3);
             f.listEnds[2].clear();
             f.strTail.clear();
         }},
        {"a file that ends before a line",
         [](CFixture& f, auto&) {
             f.listLines.resize(5);
             f.listEnds.resize(5);
             f.strTail.clear();
         }},
        {"a short line that is whole now",
         [](CFixture& f, auto&) { f.listLines[7] = QuantityRecord("211 100.300", 'A', 3000, 0); }},
        {"a short line that ends before its kind",
         [](CFixture& f, auto&) { f.listLines[7].resize(kKindOffset); }},
        {"a line named twice",
         [](CFixture&, std::vector<CPricePatch>& listPatches) {
             listPatches.insert(listPatches.begin() + 1, listPatches[0]);
         }},
        {"an offset inside the header",
         [](CFixture&, std::vector<CPricePatch>& listPatches) {
             listPatches.insert(listPatches.begin(), Priced(61, "211 100.100", 100));
         }},
        {"an offset before any price field",
         [](CFixture&, std::vector<CPricePatch>& listPatches) { listPatches[0].nOffset = 60; }},
        {"a key no record makes",
         [](CFixture&, std::vector<CPricePatch>& listPatches) {
             listPatches[0].SetKey("211 100.100 and more");
         }},
    };
    for (const auto& c : arrCases) {
        SCOPED_TRACE(c.pszName);
        CFixture fixture;
        std::vector<CPricePatch> listPatches = Patches(fixture);
        c.fnChange(fixture, listPatches);
        for (size_t nChunk : {size_t(1), size_t(64), CPatchedCopy::kBlockSize}) {
            SCOPED_TRACE(nChunk);
            const CRun run = Copy(fixture.Bytes(), listPatches, nChunk);
            EXPECT_EQ(run.eOutcome, CPatchedCopy::EOutcome::Changed);
        }
    }
}

// Numbers written with blanks before their digits, as the reader takes
// them (" 99" is 99, the key's "099"): the line is the one of its key, and
// not of another.
TEST(PatchedCopy, NumbersWithBlanksAreReadAsTheReaderReadsThem) {
    std::string strLine = QuantityRecord("211 099.400", 'A', 1000, 500);
    ASSERT_EQ(strLine.substr(7, 3), "099");
    strLine.replace(7, 3, " 99");
    strLine.replace(10, 3, "400");
    std::string strChapter = strLine;
    strChapter.replace(1, 3, " 21");
    const std::string strHeader = HeaderRecord() + "\r\n";
    const int nField = static_cast<int>(strHeader.size()) + 61;
    const struct {
        const std::string* pLine;
        const char* pszKey;
        bool bTheLine;
    } arrCases[] = {{&strLine, "211 099.400", true},
                    {&strLine, "211 098.400", false},
                    {&strLine, "211 990.400", false},
                    {&strChapter, "021 099.400", true},
                    {&strChapter, "211 099.400", false}};
    for (const auto& c : arrCases) {
        SCOPED_TRACE(*c.pLine + " " + c.pszKey);
        const std::string strBytes = strHeader + *c.pLine + "\r\n";
        const CRun run = Copy(strBytes, {Priced(nField, c.pszKey, 1234)}, 5);
        if (!c.bTheLine) {
            EXPECT_EQ(run.eOutcome, CPatchedCopy::EOutcome::Changed);
            continue;
        }
        ASSERT_EQ(run.eOutcome, CPatchedCopy::EOutcome::Written);
        std::string strExpected = strBytes;
        strExpected[kKindOffset] = 'C';
        strExpected.replace(static_cast<size_t>(nField), 13, "+000000001234");
        EXPECT_EQ(run.strWritten, strExpected);
    }
}

TEST(PatchedCopy, AFailedReadOrWriteStopsTheCopy) {
    const CFixture fixture;
    for (long long nFailAt : {0LL, 10LL, 200LL, static_cast<long long>(fixture.Bytes().size())}) {
        SCOPED_TRACE(nFailAt);
        const CRun run = Copy(fixture.Bytes(), Patches(fixture), 7, nullptr, nFailAt);
        EXPECT_EQ(run.eOutcome, CPatchedCopy::EOutcome::ReadFailed);
        EXPECT_TRUE(run.listWrites.empty());
    }
    const CRun run = Copy(fixture.Bytes(), Patches(fixture), 7, [](size_t) { return false; });
    EXPECT_EQ(run.eOutcome, CPatchedCopy::EOutcome::WriteFailed);
    EXPECT_TRUE(run.strKept.empty());
}

} // namespace
} // namespace tessaro
