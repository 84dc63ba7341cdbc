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
    std::vector<size_t> listDropped;
};

// Runs the copy over strBytes read nChunk bytes at a time.
CRun CopyWithRecords(const std::string& strBytes, const std::vector<CPricePatch>& listPatches,
                     const std::vector<CRecordPatch>& listRecordPatches, size_t nChunk,
                     std::function<bool(size_t nWrite)> fnMayWrite = nullptr,
                     long long nFailReadAt = -1) {
    CRun run;
    size_t nRead = 0;
    CPatchedCopy copy(
        listPatches, listRecordPatches,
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
    run.listDropped = copy.Dropped();
    return run;
}

CRun Copy(const std::string& strBytes, const std::vector<CPricePatch>& listPatches, size_t nChunk,
          std::function<bool(size_t nWrite)> fnMayWrite = nullptr, long long nFailReadAt = -1) {
    return CopyWithRecords(strBytes, listPatches, {}, nChunk, std::move(fnMayWrite), nFailReadAt);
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

// A condition record with its percentage in columns 75-81.
std::string ConditionLine(const std::string& strNumber, char chForm, const std::string& strPercent,
                          const std::string& strText) {
    return Record({{1, "C" + strNumber},
                   {5, "501"},
                   {42, "1"},
                   {44, std::string(1, chForm)},
                   {62, "+000000000000"},
                   {75, strPercent},
                   {93, strText}});
}

// A file with condition records between quantity lines and an end record
// cut short before its sender fields: the record patches come in turn
// with the prices, as the copy passes their lines.
struct CRecordFixture : CFixture {
    CRecordFixture() {
        listLines = {HeaderRecord(),
                     PositionRecord("211 100.100", "Eins"),
                     QuantityRecord("211 100.100", 'A', 10000, 1250),
                     ConditionLine("001", '%', "+000000", "Rabatt"),
                     PositionRecord("211 100.200", "Zwei"),
                     QuantityRecord("211 100.200", 'A', 3000, 0).substr(0, 50),
                     ConditionLine("002", '%', "+000800", "Mehrwertsteuer"),
                     EndRecord(-1)};
        listEnds = {"\r\n", "\r\n", "\n", "\r\n", "\r\n", "\r\n", "\n", "\r\n"};
    }
};

const std::string kSender = std::string("Bau AG") + std::string(64, ' ');

std::vector<CPricePatch> PricePatches(const CRecordFixture& fixture) {
    return {Priced(fixture.Field(2), "211 100.100", 9900),
            Priced(fixture.Field(5), "211 100.200", 450, true)};
}

// Percentages of both conditions and the sender.
std::vector<CRecordPatch> RecordPatches(const CRecordFixture& fixture) {
    return {{fixture.Start(3), kConditionPercentOffset, "+000250", 0, 1, EConditionForm::Percent},
            {fixture.Start(6), kConditionPercentOffset, "-000050", 1, 2, EConditionForm::Percent},
            {fixture.Start(7), kSenderOffset, kSender}};
}

// The record fixture as a save of those patches writes it, the record
// patches of listWritten only.
std::string SavedRecords(const CRecordFixture& fixture, const std::vector<size_t>& listWritten) {
    CRecordFixture saved = fixture;
    saved.listLines[0][kKindOffset] = 'C';
    saved.listLines[2].replace(61, 13, "+000000009900");
    saved.listLines[5] += std::string(11, ' ') + "+000000000450";
    auto written = [&](size_t n) {
        return std::find(listWritten.begin(), listWritten.end(), n) != listWritten.end();
    };
    if (written(0))
        saved.listLines[3].replace(74, 7, "+000250");
    if (written(1))
        saved.listLines[6].replace(74, 7, "-000050");
    if (written(2)) {
        // Columns 138-207, the line padded up to them when it is shorter.
        std::string& strEnd = saved.listLines[7];
        const size_t nFieldEnd = kSenderOffset + kSenderWidth;
        const std::string strRest = strEnd.size() > nFieldEnd ? strEnd.substr(nFieldEnd) : "";
        strEnd.resize(kSenderOffset, ' ');
        strEnd += kSender + strRest;
    }
    return saved.Bytes();
}

TEST(PatchedCopy, WritesRecordFieldsAsTheirLinesPass) {
    const CRecordFixture fixture;
    const std::string strExpected = SavedRecords(fixture, {0, 1, 2});
    // The short quantity line, then the end record, padded up to the end of
    // its sender: each noted at column 62 of its line.
    const int nEndLength = static_cast<int>(fixture.listLines[7].size());
    const std::vector<std::pair<int, int>> listGrowth = {
        {fixture.Field(5), 74 - 50}, {fixture.Field(7), kSenderOffset + kSenderWidth - nEndLength}};
    ASSERT_LT(nEndLength, kSenderOffset);
    for (size_t nChunk : {size_t(1), size_t(2), size_t(7), size_t(61), size_t(74), size_t(75),
                          size_t(81), size_t(82), size_t(137), size_t(207), size_t(208),
                          size_t(4096), CPatchedCopy::kBlockSize}) {
        SCOPED_TRACE(nChunk);
        const CRun run =
            CopyWithRecords(fixture.Bytes(), PricePatches(fixture), RecordPatches(fixture), nChunk);
        ASSERT_EQ(run.eOutcome, CPatchedCopy::EOutcome::Written);
        EXPECT_EQ(run.strWritten, strExpected);
        EXPECT_EQ(run.strKept, strExpected);
        EXPECT_EQ(run.listGrowth, listGrowth);
        EXPECT_TRUE(run.listDropped.empty());
    }

    // An end record that reaches into its sender fields, or beyond them,
    // is not padded: the field takes the place of what stood there.
    for (size_t nLength : {size_t(150), size_t(207), size_t(230)}) {
        SCOPED_TRACE(nLength);
        CRecordFixture longer;
        longer.listLines[7].resize(nLength, 'x');
        const CRun run =
            CopyWithRecords(longer.Bytes(), PricePatches(longer), RecordPatches(longer), 13);
        ASSERT_EQ(run.eOutcome, CPatchedCopy::EOutcome::Written);
        EXPECT_EQ(run.strWritten, SavedRecords(longer, {0, 1, 2}));
        const int nGrowth = std::max(0, kSenderOffset + kSenderWidth - static_cast<int>(nLength));
        std::vector<std::pair<int, int>> listExpected = {{longer.Field(5), 74 - 50}};
        if (nGrowth > 0)
            listExpected.emplace_back(longer.Field(7), nGrowth);
        EXPECT_EQ(run.listGrowth, listExpected);
    }
}

// A condition or end record that is no longer the one the store names
// goes unpatched: the copy goes on with the prices and the other records,
// and names the patches it left. A quantity line that changed still
// stops it.
TEST(PatchedCopy, LeavesARecordThatIsNotTheOneReadAndGoesOn) {
    using FnLines = std::function<void(CRecordFixture&)>;
    using FnPatches = std::function<void(const CRecordFixture&, std::vector<CRecordPatch>&)>;
    const struct {
        const char* pszName;
        FnLines fnLines;     // what another program changed in the file
        FnPatches fnPatches; // what the patches name instead
        std::vector<size_t> listDropped;
    } arrCases[] = {
        {"another condition number",
         [](CRecordFixture& f) { f.listLines[3].replace(1, 3, "009"); },
         nullptr,
         {0}},
        {"a lump sum now",
         [](CRecordFixture& f) { f.listLines[6][kConditionFormOffset] = 'P'; },
         nullptr,
         {1}},
        {"a percentage field that is not a sign and six digits",
         [](CRecordFixture& f) { f.listLines[3].replace(74, 7, "+00.250"); },
         nullptr,
         {0}},
        {"a condition line cut short inside its percentage",
         [](CRecordFixture& f) { f.listLines[6].resize(78); },
         nullptr,
         {1}},
        {"a head record in its place",
         [](CRecordFixture& f) { f.listLines[3][41] = '0'; },
         nullptr,
         {0}},
        {"a text line in its place",
         [](CRecordFixture& f) {
             f.listLines[6] = TextRecord("211 100.200", 1, std::string(100, 'x'));
         },
         nullptr,
         {1}},
        {"no end record any more",
         [](CRecordFixture& f) { f.listLines[7][0] = 'X'; },
         nullptr,
         {2}},
        {"an end record where a condition was",
         [](CRecordFixture& f) { f.listLines[6] = EndRecord(-1) + std::string(30, ' '); },
         nullptr,
         {1}},
        {"a line that starts elsewhere",
         nullptr,
         [](const CRecordFixture&, std::vector<CRecordPatch>& list) { list[0].nLineStart += 1; },
         {0}},
        {"a line inside the header",
         nullptr,
         [](const CRecordFixture&, std::vector<CRecordPatch>& list) {
             list.insert(list.begin(), CRecordPatch{0, kSenderOffset, kSender});
         },
         {0}},
        {"a line named twice",
         nullptr,
         [](const CRecordFixture&, std::vector<CRecordPatch>& list) {
             list.insert(list.begin() + 1, list[0]);
         },
         {1}},
        {"a position line",
         nullptr,
         [](const CRecordFixture& f, std::vector<CRecordPatch>& list) {
             list.insert(list.begin(), CRecordPatch{f.Start(1), kSenderOffset, kSender});
         },
         {0}},
        {"the quantity line of a price",
         nullptr,
         [](const CRecordFixture& f, std::vector<CRecordPatch>& list) {
             list.insert(list.begin(), CRecordPatch{f.Start(2), kSenderOffset, kSender});
         },
         {0}},
        {"a line past the end of the file",
         nullptr,
         [](const CRecordFixture& f, std::vector<CRecordPatch>& list) {
             list.push_back(CRecordPatch{static_cast<long long>(f.Bytes().size()) + 5,
                                         kSenderOffset, kSender});
         },
         {3}},
    };
    for (const auto& c : arrCases) {
        SCOPED_TRACE(c.pszName);
        CRecordFixture fixture;
        if (c.fnLines)
            c.fnLines(fixture);
        const std::vector<CRecordPatch> listNamed = RecordPatches(fixture);
        std::vector<CRecordPatch> listRecords = listNamed;
        if (c.fnPatches)
            c.fnPatches(fixture, listRecords);
        // What is written: the fixture's record patches that are not dropped.
        std::vector<size_t> listWritten;
        for (size_t i = 0; i < listRecords.size(); ++i)
            if (std::find(c.listDropped.begin(), c.listDropped.end(), i) == c.listDropped.end())
                for (size_t n = 0; n < listNamed.size(); ++n)
                    if (listRecords[i].nLineStart == listNamed[n].nLineStart)
                        listWritten.push_back(n);
        const std::string strExpected = SavedRecords(fixture, listWritten);
        for (size_t nChunk : {size_t(1), size_t(64), CPatchedCopy::kBlockSize}) {
            SCOPED_TRACE(nChunk);
            const CRun run =
                CopyWithRecords(fixture.Bytes(), PricePatches(fixture), listRecords, nChunk);
            ASSERT_EQ(run.eOutcome, CPatchedCopy::EOutcome::Written);
            EXPECT_EQ(run.listDropped, c.listDropped);
            EXPECT_EQ(run.strWritten, strExpected);
        }
    }

    CRecordFixture fixture;
    fixture.listLines[3].replace(1, 3, "009");
    fixture.listLines[5].replace(10, 3, "900");
    const CRun run =
        CopyWithRecords(fixture.Bytes(), PricePatches(fixture), RecordPatches(fixture), 64);
    EXPECT_EQ(run.eOutcome, CPatchedCopy::EOutcome::Changed);
}

} // namespace
} // namespace tessaro
