#include "ctendergenerator.h"
#include "ctestsupport.h"
#include "packing/chierarchyfile.h"
#include "packing/ctenderloader.h"
#include "platform/cplatformlock.h"
#include "platform/cplatformpath.h"
#include "res/cresourcetable.h"
#include "sia451/cpatchedcopy.h"
#include "sia451/csavemarker.h"
#include "sia451/csiafiles.h"
#include "sia451/csiareader.h"
#include "sia451/csiawriter.h"

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <iterator>
#include <limits>
#include <sys/stat.h>

namespace tessaro {
namespace {

using namespace test;

// The message of a save refused because strFile changed since it was read.
std::string ChangedMessage(const std::string& strFile) {
    return FormatResource(CResourceTable::Text(1102), {strFile}) + "\n" +
           CResourceTable::Text(1292);
}

// The message of a save that failed at strFile for the reason of text nReason.
std::string FailedMessage(const std::string& strFile, int nReason) {
    return FormatResource(CResourceTable::Text(1291), {strFile, CResourceTable::Text(nReason)}) +
           "\n" + CResourceTable::Text(1292);
}

TEST(PriceField, ThirteenCharactersWithSign) {
    const struct {
        long long nCents;
        const char* pszField;
    } arrCases[] = {{1250, "+000000001250"},
                    {0, "+000000000000"},
                    {-1250, "-000000001250"},
                    {999'999'999'999, "+999999999999"},
                    {-999'999'999'999, "-999999999999"},
                    {4550, "+000000004550"},
                    {7, "+000000000007"},
                    {-7, "-000000000007"},
                    {1'000'000'000'000, ""},
                    {-1'000'000'000'000, ""},
                    {std::numeric_limits<long long>::max(), ""},
                    {std::numeric_limits<long long>::min(), ""}};
    for (const auto& c : arrCases)
        EXPECT_EQ(FormatPriceField(c.nCents), c.pszField) << c.nCents;
}

class WriterTest : public testing::Test {
public:
    void SetUp() override {
        CResourceTable::SetLanguage(ELanguage::German);
        m_strFile1 = m_dir.Write(
            "set.01S", Lines({HeaderRecord(), PositionRecord("211 100.100", "Eins"),
                              QuantityRecord("211 100.100", 'A', 10000, 1250),
                              QuantityRecord("211 100.100", 'A', 2000, 0),
                              PositionRecord("211 100.200", "Zwei"),
                              QuantityRecord("211 100.200", 'B', 1000, 99), EndRecord(1)}));
        // The same key again in file 2, with a line of its own.
        m_strFile2 = m_dir.Write(
            "set.02S", Lines({HeaderRecord(), PositionRecord("211 100.100", "Eins"),
                              QuantityRecord("211 100.100", 'A', 5000, 700),
                              PositionRecord("214 100.100", "Drei"),
                              QuantityRecord("214 100.100", 'A', 3000, 300), EndRecord(-1)}));
        // Written long ago, as a tender is: any write now gives a new time.
        SetModified(m_strFile1, 1500000000);
        SetModified(m_strFile2, 1500000000);
        ASSERT_TRUE(Load());
    }

    static void SetModified(const std::string& strPath, long nSeconds) {
#ifdef _WIN32
        std::error_code ec;
        std::filesystem::last_write_time(PathOf(strPath),
                                         std::chrono::file_clock::from_sys(std::chrono::sys_seconds(
                                             std::chrono::seconds(nSeconds))),
                                         ec);
        ASSERT_FALSE(ec) << strPath;
#else
        const struct timespec arrTimes[2] = {{nSeconds, 0}, {nSeconds, 0}};
        ASSERT_EQ(::utimensat(AT_FDCWD, strPath.c_str(), arrTimes, 0), 0) << strPath;
#endif
    }

    bool Load() {
        m_store = CSiaStore();
        m_store.m_strFilePath = m_strFile1;
        return CSiaReader(m_store, m_ui).ReadSiaFile().bLoaded;
    }

    bool Save() {
        m_result = CSiaWriter(m_store, m_ui).SaveSiaFile();
        if (m_result.bSaved)
            ++m_nSaved;
        return m_result.bSaved;
    }

    // Sets every price of the store to a new, distinct value.
    void SetPrices() {
        long long nCents = 125;
        for (const std::string& strKey : m_store.m_listPositionKeys)
            for (auto& pLine : m_store.FindPosition(strKey)->m_listQuantities) {
                pLine->m_nPriceCents = nCents;
                pLine->m_bPriced = true;
                nCents = nCents * 10 + 50;
            }
    }

    std::vector<long long> Prices() {
        std::vector<long long> listPrices;
        for (const std::string& strKey : m_store.m_listPositionKeys)
            for (auto& pLine : m_store.FindPosition(strKey)->m_listQuantities)
                listPrices.push_back(pLine->m_nPriceCents);
        return listPrices;
    }

    std::string LastMessage() const {
        return m_ui.m_listMessages.empty() ? "" : m_ui.m_listMessages.back().strText;
    }

    CTempDir m_dir;
    std::string m_strFile1;
    std::string m_strFile2;
    CSiaStore m_store;
    CScriptedInteraction m_ui;
    int m_nSaved = 0;
    CSiaSaveResult m_result;
};

// Only byte 43 and the price fields may differ between two versions of a file.
void ExpectOnlyKindAndPricesChanged(const std::string& strBefore, const std::string& strAfter,
                                    const std::vector<int>& listOffsets) {
    ASSERT_EQ(strBefore.size(), strAfter.size());
    std::vector<bool> listAllowed(strBefore.size(), false);
    listAllowed[43] = true;
    for (int nOffset : listOffsets)
        for (int i = 0; i < 13; ++i)
            listAllowed[static_cast<size_t>(nOffset + i)] = true;
    for (size_t i = 0; i < strBefore.size(); ++i)
        if (!listAllowed[i]) {
            ASSERT_EQ(strBefore[i], strAfter[i]) << "byte " << i;
        }
    EXPECT_EQ(strAfter[43], 'C');
}

std::vector<int> OffsetsOfFile(const CSiaStore& store, int nFile) {
    std::vector<int> listOffsets;
    for (const auto& [strKey, pPosition] : store.m_mapPositions)
        for (const auto& pLine : pPosition->m_listQuantities)
            if (pLine->m_nFileNo == nFile)
                listOffsets.push_back(pLine->m_nPriceOffset);
    return listOffsets;
}

TEST_F(WriterTest, SaveAndReloadGivesThePrices) {
    const std::string strBefore1 = ReadBytes(m_strFile1);
    const std::string strBefore2 = ReadBytes(m_strFile2);
    SetPrices();
    const std::vector<long long> listPrices = Prices();
    ASSERT_TRUE(Save());
    EXPECT_EQ(m_nSaved, 1);
    EXPECT_EQ(LastMessage(), CResourceTable::Text(1033));
    EXPECT_EQ(m_result.listFiles, (std::vector<std::string>{m_strFile1, m_strFile2}));
    EXPECT_EQ(m_result.listMessages, std::vector<std::string>{CResourceTable::Text(1033)});

    ExpectOnlyKindAndPricesChanged(strBefore1, ReadBytes(m_strFile1), OffsetsOfFile(m_store, 1));
    ExpectOnlyKindAndPricesChanged(strBefore2, ReadBytes(m_strFile2), OffsetsOfFile(m_store, 2));
    ASSERT_TRUE(Load());
    EXPECT_EQ(Prices(), listPrices);

    // The key in both files has the lines of both; each went to its own file.
    const CSiaPosition* pShared = m_store.FindPosition("211 100.100");
    ASSERT_EQ(pShared->m_listQuantities.size(), 3u);
    EXPECT_EQ(pShared->m_listQuantities[2]->m_nFileNo, 2);
}

TEST_F(WriterTest, SavingAgainRewritesTheSameFields) {
    SetPrices();
    ASSERT_TRUE(Save());
    const std::string strFirst = ReadBytes(m_strFile1);
    ASSERT_TRUE(Save());
    EXPECT_EQ(ReadBytes(m_strFile1), strFirst);
}

// A file of the set that changed since it was read (another program, or
// another user who saved the same tender) is not overwritten: the save is
// refused before any file is written, naming the file.
TEST_F(WriterTest, FileChangedSinceReadRefusesTheWholeSave) {
    const std::string strOriginal1 = ReadBytes(m_strFile1);
    const std::string strOriginal2 = ReadBytes(m_strFile2);
    const struct {
        const char* pszName;
        bool bSaveFirst;      // this session saved once before the change
        const char* pszNamed; // the file the message names: the first that changed
        std::function<void(WriterTest&)> fnChange;
    } arrCases[] = {
        {"same bytes, touched", false, "set.02S",
         [](WriterTest& t) { SetModified(t.m_strFile2, 1600000000); }},
        {"a line added, time put back", false, "set.02S",
         [](WriterTest& t) {
             t.m_dir.Write("set.02S", ReadBytes(t.m_strFile2) + "\r\n");
             SetModified(t.m_strFile2, 1500000000);
         }},
        {"a title edited", false, "set.02S",
         [](WriterTest& t) {
             std::string strBytes = ReadBytes(t.m_strFile2);
             strBytes.replace(strBytes.find("Drei"), 4, "Vier");
             t.m_dir.Write("set.02S", strBytes);
         }},
        {"saved by another session", false, "set.01S",
         [](WriterTest& t) {
             CSiaStore other;
             other.m_strFilePath = t.m_strFile1;
             CScriptedInteraction ui;
             ASSERT_TRUE(CSiaReader(other, ui).ReadSiaFile().bLoaded);
             other.FindPosition("214 100.100")->m_listQuantities[0]->m_nPriceCents = 7700;
             other.FindPosition("214 100.100")->m_listQuantities[0]->m_bPriced = true;
             ASSERT_TRUE(CSiaWriter(other, ui).SaveSiaFile().bSaved);
         }},
        {"saved by another session after a save of this one", true, "set.02S",
         [](WriterTest& t) {
             std::string strBytes = ReadBytes(t.m_strFile2);
             strBytes[static_cast<size_t>(OffsetsOfFile(t.m_store, 2).at(0)) + 5] = '9';
             t.m_dir.Write("set.02S", strBytes);
             SetModified(t.m_strFile2, 1600000000);
         }},
    };
    for (const auto& c : arrCases) {
        SCOPED_TRACE(c.pszName);
        m_dir.Write("set.01S", strOriginal1);
        m_dir.Write("set.02S", strOriginal2);
        SetModified(m_strFile1, 1500000000);
        SetModified(m_strFile2, 1500000000);
        ASSERT_TRUE(Load());
        SetPrices();
        if (c.bSaveFirst) {
            ASSERT_TRUE(Save());
            SetPrices();
            m_store.FindPosition("211 100.200")->m_listQuantities[0]->m_nPriceCents = 100;
        }
        c.fnChange(*this);
        const std::string strBefore1 = ReadBytes(m_strFile1);
        const std::string strChanged2 = ReadBytes(m_strFile2);
        m_ui.m_listMessages.clear();
        m_nSaved = 0;
        EXPECT_FALSE(Save());
        EXPECT_EQ(LastMessage(), ChangedMessage(m_dir.Path(c.pszNamed)));
        EXPECT_EQ(m_nSaved, 0);
        EXPECT_EQ(ReadBytes(m_strFile1), strBefore1);
        EXPECT_EQ(ReadBytes(m_strFile2), strChanged2);
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(m_dir.Path("")),
                                std::filesystem::directory_iterator()),
                  2);
    }
}

// Another program changed a file and put back its size and modification
// time, so that its stamp is the store's: each line the save patches is
// checked as the copy passes it, and a line that is no longer the quantity
// line the store names refuses the save. A change in file 2 is found after
// the copy of file 1 was written: that copy goes too.
TEST_F(WriterTest, AChangeUnderAForgedStampIsStillRefused) {
    const std::string strOriginal1 = ReadBytes(m_strFile1);
    const std::string strOriginal2 = ReadBytes(m_strFile2);
    auto lineStart = [](const std::string& strBytes, int nLine) {
        size_t nStart = 0;
        for (int i = 0; i < nLine; ++i)
            nStart = strBytes.find('\n', nStart) + 1;
        return nStart;
    };
    const struct {
        const char* pszName;
        const char* pszFile; // the file changed, which the message names
        std::function<void(std::string&)> fnChange;
    } arrCases[] = {
        {"its two positions swapped", "set.02S",
         [&](std::string& strBytes) {
             const size_t nFirst = lineStart(strBytes, 1);
             const size_t nSecond = lineStart(strBytes, 3);
             const size_t nEnd = lineStart(strBytes, 5);
             ASSERT_EQ(nSecond - nFirst, nEnd - nSecond);
             strBytes = strBytes.substr(0, nFirst) + strBytes.substr(nSecond, nEnd - nSecond) +
                        strBytes.substr(nFirst, nSecond - nFirst) + strBytes.substr(nEnd);
         }},
        {"a quantity line made a text line", "set.01S",
         [&](std::string& strBytes) { strBytes[lineStart(strBytes, 3) + 41] = '3'; }},
        {"the lines moved by a byte", "set.01S",
         [&](std::string& strBytes) {
             strBytes.erase(lineStart(strBytes, 1) + 80, 1);
             strBytes.insert(strBytes.size() - 2, 1, ' ');
         }},
        {"the header record gone", "set.02S", [](std::string& strBytes) { strBytes[0] = 'X'; }},
        {"the line of another position", "set.02S",
         [&](std::string& strBytes) { strBytes.replace(lineStart(strBytes, 4) + 7, 3, "101"); }},
    };
    for (const auto& c : arrCases) {
        SCOPED_TRACE(c.pszName);
        m_dir.Write("set.01S", strOriginal1);
        m_dir.Write("set.02S", strOriginal2);
        SetModified(m_strFile1, 1500000000);
        SetModified(m_strFile2, 1500000000);
        ASSERT_TRUE(Load());
        SetPrices();
        std::string strBytes = ReadBytes(m_dir.Path(c.pszFile));
        const size_t nSize = strBytes.size();
        c.fnChange(strBytes);
        ASSERT_EQ(strBytes.size(), nSize);
        m_dir.Write(c.pszFile, strBytes);
        SetModified(m_dir.Path(c.pszFile), 1500000000);
        const int nFile = std::string(c.pszFile) == "set.01S" ? 1 : 2;
        ASSERT_EQ(StampOfFile(m_dir.Path(c.pszFile)), m_store.m_mapFileStamps.at(nFile));

        const std::string strBefore1 = ReadBytes(m_strFile1);
        const std::string strBefore2 = ReadBytes(m_strFile2);
        m_ui.m_listMessages.clear();
        m_nSaved = 0;
        EXPECT_FALSE(Save());
        EXPECT_EQ(LastMessage(), ChangedMessage(m_dir.Path(c.pszFile)));
        EXPECT_EQ(m_nSaved, 0);
        EXPECT_EQ(ReadBytes(m_strFile1), strBefore1);
        EXPECT_EQ(ReadBytes(m_strFile2), strBefore2);
        EXPECT_EQ(Listing(m_dir.Path("")), (std::set<std::string>{"set.01S", "set.02S"}));
    }
}

// What the check looks at are the lines the save patches: a change
// elsewhere under a forged stamp (a title edited) is copied as it is, with
// the prices.
TEST_F(WriterTest, AChangeOutsideThePatchedLinesIsKept) {
    std::string strBytes = ReadBytes(m_strFile2);
    strBytes.replace(strBytes.find("Drei"), 4, "Vier");
    m_dir.Write("set.02S", strBytes);
    SetModified(m_strFile2, 1500000000);
    SetPrices();
    const std::vector<long long> listPrices = Prices();
    ASSERT_TRUE(Save());
    ExpectOnlyKindAndPricesChanged(strBytes, ReadBytes(m_strFile2), OffsetsOfFile(m_store, 2));
    ASSERT_TRUE(Load());
    EXPECT_EQ(Prices(), listPrices);
    EXPECT_EQ(m_store.FindPosition("214 100.100")->m_strTitle, "Vier");
}

// A store that keeps the files' bytes (the window, for Save As) has the
// bytes written after a save; one that keeps none (the command line) is
// not handed a copy of every file by the save either.
TEST_F(WriterTest, TheStoreKeepsTheBytesWrittenOnlyWhenItKeepsFiles) {
    SetPrices();
    ASSERT_TRUE(Save());
    ASSERT_EQ(m_store.m_mapFileBytes.size(), 2u);
    EXPECT_TRUE(m_store.m_mapFileBytes.at(1) == ReadBytes(m_strFile1));
    EXPECT_TRUE(m_store.m_mapFileBytes.at(2) == ReadBytes(m_strFile2));

    m_store = CSiaStore();
    m_store.m_strFilePath = m_strFile1;
    CLoadOptions options;
    options.bKeepFileBytes = false;
    ASSERT_TRUE(LoadTender(m_store, m_ui, options).bLoaded);
    SetPrices();
    m_store.FindPosition("214 100.100")->m_listQuantities[0]->m_nPriceCents = 4200;
    ASSERT_TRUE(Save());
    EXPECT_TRUE(m_store.m_mapFileBytes.empty());
    ASSERT_TRUE(Load());
    EXPECT_EQ(m_store.FindPosition("214 100.100")->m_listQuantities[0]->m_nPriceCents, 4200);
}

// A generated set whose files are larger than the pieces the save reads
// and writes them in: every price lands in its field, nothing else moves.
TEST_F(WriterTest, ASetOfManyBlocksSavesEveryLine) {
    bench::CTenderOptions tenderOptions;
    tenderOptions.nPositions = 4000;
    tenderOptions.nFiles = 2;
    tenderOptions.bPrices = true;
    const bench::CGeneratedTender tender = bench::GenerateTender(tenderOptions);
    ASSERT_GT(tender.listFiles[0].size(), CPatchedCopy::kBlockSize + CPatchedCopy::kBlockSize / 2);
    std::string strError;
    ASSERT_TRUE(bench::WriteTender(tender, m_dir.Path("gross"), strError)) << strError;
    m_strFile1 = m_dir.Path("gross.01S");
    ASSERT_TRUE(Load());
    // A new price on every line, priced or not before, each its own.
    long long nCents = 0;
    for (const std::string& strKey : m_store.m_listPositionKeys)
        for (auto& pLine : m_store.FindPosition(strKey)->m_listQuantities) {
            pLine->m_nPriceCents = nCents += 37;
            pLine->m_bPriced = true;
        }
    const std::vector<long long> listPrices = Prices();
    ASSERT_TRUE(Save()) << LastMessage();
    for (int nFile : {1, 2}) {
        SCOPED_TRACE(nFile);
        ExpectOnlyKindAndPricesChanged(
            tender.listFiles[static_cast<size_t>(nFile - 1)],
            ReadBytes(m_dir.Path("gross.0" + std::to_string(nFile) + "S")),
            OffsetsOfFile(m_store, nFile));
    }
    ASSERT_TRUE(Load());
    EXPECT_EQ(Prices(), listPrices);
}

// A save stamps the files anew: saving again in the same session writes
// the prices changed in between.
TEST_F(WriterTest, SecondSaveOfTheSameSessionWrites) {
    SetPrices();
    ASSERT_TRUE(Save());
    m_store.FindPosition("214 100.100")->m_listQuantities[0]->m_nPriceCents = 4200;
    ASSERT_TRUE(Save());
    EXPECT_EQ(m_nSaved, 2);
    ASSERT_TRUE(Load());
    EXPECT_EQ(m_store.FindPosition("214 100.100")->m_listQuantities[0]->m_nPriceCents, 4200);
}

TEST_F(WriterTest, KeepsPermissions) {
#ifdef _WIN32
    GTEST_SKIP() << "POSIX modes are a Linux facility";
#else
    ASSERT_EQ(::chmod(m_strFile1.c_str(), 0640), 0);
    ASSERT_TRUE(Save());
    struct stat info {};
    ASSERT_EQ(::stat(m_strFile1.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0640u);
#endif
}

// Every one of these refuses the save before any file is written.
TEST_F(WriterTest, RefusalsLeaveEveryFileUntouched) {
    const std::string strOriginal1 = ReadBytes(m_strFile1);
    const std::string strOriginal2 = ReadBytes(m_strFile2);
    const struct {
        const char* pszName;
        std::function<void(WriterTest&)> fnBreak;
        std::function<std::string(WriterTest&)> fnMessage;
    } arrCases[] = {
        {"price too large",
         [](WriterTest& t) {
             t.m_store.FindPosition("214 100.100")->m_listQuantities[0]->m_nPriceCents =
                 1'000'000'000'000;
         },
         [](WriterTest&) {
             return FormatResource(CResourceTable::Text(1104), {"10000000000.00", "214 100.100"});
         }},
        {"price too large below zero",
         [](WriterTest& t) {
             t.m_store.FindPosition("214 100.100")->m_listQuantities[0]->m_nPriceCents =
                 -1'000'000'000'000;
         },
         [](WriterTest&) {
             return FormatResource(CResourceTable::Text(1104), {"-10000000000.00", "214 100.100"});
         }},
        {"file 2 replaced by another tender",
         [](WriterTest& t) {
             t.m_dir.Write("set.02S",
                           Lines({HeaderRecord(), PositionRecord("300 100.100", "X"),
                                  QuantityRecord("300 100.100", 'A', 1000, 100),
                                  QuantityRecord("300 100.100", 'A', 1000, 100), EndRecord(-1)}));
         },
         [](WriterTest& t) { return ChangedMessage(t.m_strFile2); }},
        {"file 2 shortened",
         [](WriterTest& t) { t.m_dir.Write("set.02S", HeaderRecord() + "\r\n"); },
         [](WriterTest& t) { return ChangedMessage(t.m_strFile2); }},
        {"file 2 without header record",
         [](WriterTest& t) {
             std::string strBytes = ReadBytes(t.m_strFile2);
             strBytes[0] = 'X';
             t.m_dir.Write("set.02S", strBytes);
         },
         [](WriterTest& t) { return ChangedMessage(t.m_strFile2); }},
        {"file 2 read-only", [](WriterTest& t) { ::chmod(t.m_strFile2.c_str(), 0444); },
         [](WriterTest& t) { return FailedMessage(t.m_strFile2, 1293); }},
    };
    for (const auto& c : arrCases) {
        m_dir.Write("set.01S", strOriginal1);
        ::chmod(m_strFile2.c_str(), 0644);
        m_dir.Write("set.02S", strOriginal2);
        ASSERT_TRUE(Load()) << c.pszName;
        SetPrices();
        c.fnBreak(*this);
        const std::string strBroken2 = ReadBytes(m_strFile2);
        m_ui.m_listMessages.clear();
        m_nSaved = 0;
        EXPECT_FALSE(Save()) << c.pszName;
        EXPECT_EQ(LastMessage(), c.fnMessage(*this)) << c.pszName;
        EXPECT_EQ(m_nSaved, 0) << c.pszName;
        EXPECT_EQ(ReadBytes(m_strFile1), strOriginal1) << c.pszName;
        EXPECT_EQ(ReadBytes(m_strFile2), strBroken2) << c.pszName;
    }
    ::chmod(m_strFile2.c_str(), 0644);
}

// The store keeps each file whole as it was read, also what follows a
// Ctrl-Z, which a save writes back; a caller that never saves under a new
// name can leave them out.
TEST_F(WriterTest, TheStoreKeepsTheFilesAsRead) {
    const std::string strFile2 = ReadBytes(m_strFile2) + "\x1A" + "after the end";
    m_dir.Write("set.02S", strFile2);
    ASSERT_TRUE(Load());
    ASSERT_EQ(m_store.m_mapFileBytes.size(), 2u);
    EXPECT_EQ(m_store.m_mapFileBytes.at(1), ReadBytes(m_strFile1));
    EXPECT_EQ(m_store.m_mapFileBytes.at(2), strFile2);

    CSiaStore without;
    without.m_strFilePath = m_strFile1;
    CLoadOptions options;
    options.bKeepFileBytes = false;
    ASSERT_TRUE(LoadTender(without, m_ui, options).bLoaded);
    EXPECT_TRUE(without.m_mapFileBytes.empty());
    CSiaStore headers;
    headers.m_strFilePath = m_strFile1;
    ASSERT_TRUE(CSiaReader(headers, m_ui).ReadSiaFile(true).bLoaded);
    EXPECT_TRUE(headers.m_mapFileBytes.empty());
}

// A save that fails says which file, why, and what to do: each system call
// that replaces a file refused with the errors a user meets (a read-only
// disk, no permission, a full disk, a failing device, anything else), and
// a file marked read-only. Nothing is written.
TEST_F(WriterTest, AFailureNamesTheFileAndTheReason) {
    const std::string strOriginal2 = ReadBytes(m_strFile2);
    const struct {
        ESaveStep eStep;
        int nError;
        int nReason; // the text of the reason
    } arrCases[] = {
        {ESaveStep::CreateTemp, EROFS, 1294},  {ESaveStep::CreateTemp, EACCES, 1295},
        {ESaveStep::CreateTemp, ENOSPC, 1296}, {ESaveStep::CreateTemp, EIO, 1297},
        {ESaveStep::Write, EROFS, 1294},       {ESaveStep::Write, EACCES, 1295},
        {ESaveStep::Write, ENOSPC, 1296},      {ESaveStep::Write, EIO, 1297},
        {ESaveStep::Sync, EROFS, 1294},        {ESaveStep::Sync, EACCES, 1295},
        {ESaveStep::Sync, ENOSPC, 1296},       {ESaveStep::Sync, EIO, 1297},
        {ESaveStep::Rename, EROFS, 1294},      {ESaveStep::Rename, EACCES, 1295},
        {ESaveStep::Rename, ENOSPC, 1296},     {ESaveStep::Rename, EIO, 1297},
        {ESaveStep::Rename, EPERM, 1295},
    };
    for (const auto& c : arrCases) {
        SCOPED_TRACE(std::to_string(static_cast<int>(c.eStep)) + " " + std::strerror(c.nError));
        SetPrices();
        CSiaWriter writer(m_store, m_ui);
        writer.SetFailStep([&c](ESaveStep eStep, int nFile) {
            return eStep == c.eStep && nFile == 2 ? c.nError : 0;
        });
        m_ui.m_listMessages.clear();
        EXPECT_FALSE(writer.SaveSiaFile().bSaved);
        ASSERT_EQ(m_ui.m_listMessages.size(), 1u);
        const std::string strMessage = m_ui.m_listMessages.back().strText;
        EXPECT_NE(strMessage.find(m_strFile2), std::string::npos) << strMessage;
        EXPECT_NE(strMessage.find(CResourceTable::Text(c.nReason)), std::string::npos)
            << strMessage;
        EXPECT_EQ(strMessage, FailedMessage(m_strFile2, c.nReason));
        EXPECT_EQ(ReadBytes(m_strFile2), strOriginal2);
    }

    // An error without a text of its own is told by its number and the
    // system's words for it.
    CSiaWriter writer(m_store, m_ui);
    writer.SetFailStep([](ESaveStep eStep, int nFile) {
        return eStep == ESaveStep::Write && nFile == 1 ? EMLINK : 0;
    });
    EXPECT_FALSE(writer.SaveSiaFile().bSaved);
    EXPECT_EQ(LastMessage(), FormatResource(CResourceTable::Text(1291),
                                            {m_strFile1, FormatResource(CResourceTable::Text(1300),
                                                                        {std::to_string(EMLINK),
                                                                         std::strerror(EMLINK)})}) +
                                 "\n" + CResourceTable::Text(1292));

    // A Save As names the new file it could not write.
    CTempDir target;
    CSiaWriter saveAs(m_store, m_ui);
    saveAs.SetFailStep([](ESaveStep eStep, int nFile) {
        return eStep == ESaveStep::CreateTemp && nFile == 2 ? ENOSPC : 0;
    });
    EXPECT_FALSE(saveAs.SaveSiaFileAs(target.Path("Neu")).bSaved);
    EXPECT_EQ(LastMessage(), FailedMessage(target.Path("Neu.02S"), 1296));

    // A file marked read-only, in French.
    CResourceTable::SetLanguage(ELanguage::French);
    ::chmod(m_strFile1.c_str(), 0444);
    EXPECT_FALSE(Save());
    EXPECT_EQ(LastMessage(), FailedMessage(m_strFile1, 1293));
    EXPECT_NE(LastMessage().find("protégé en écriture"), std::string::npos);
    ::chmod(m_strFile1.c_str(), 0644);
    CResourceTable::SetLanguage(ELanguage::German);
}

// A quantity line cut short before the end of its price field: writing the
// price would run over the line end into the next record.
// A quantity line cut short before the end of its price field does not
// block the save: it is padded with blanks up to the field and gets its
// price, the file grows by those bytes, the later lines' offsets move with
// them, and the message names the positions.
TEST_F(WriterTest, ShortQuantityLinesArePaddedAndLaterOffsetsMove) {
    const std::string strCutInField = QuantityRecord("211 100.100", 'A', 1000, 0).substr(0, 65);
    const std::string strCutBefore = QuantityRecord("211 100.200", 'A', 2000, 0).substr(0, 50);
    const std::string strWhole = QuantityRecord("211 100.300", 'A', 3000, 100);
    const std::vector<std::string> listLines = {
        HeaderRecord(), PositionRecord("211 100.100", "Eins"),
        strCutInField,  PositionRecord("211 100.200", "Zwei"),
        strCutBefore,   PositionRecord("211 100.300", "Drei"),
        strWhole,       EndRecord(-1)};
    m_strFile1 = m_dir.Write("kurz.01S", Lines(listLines));
    ASSERT_TRUE(Load());
    auto line = [this](const char* pszKey) {
        return m_store.FindPosition(pszKey)->m_listQuantities[0].get();
    };
    line("211 100.100")->m_nPriceCents = 1250;
    line("211 100.100")->m_bPriced = true;
    line("211 100.200")->m_nPriceCents = 300;
    line("211 100.200")->m_bPriced = true;
    line("211 100.300")->m_nPriceCents = 700;
    ASSERT_TRUE(Save());
    EXPECT_EQ(LastMessage(),
              CResourceTable::Text(1033) + "\n" +
                  FormatResource(CResourceTable::Text(1125), {"211 100.100, 211 100.200"}));

    std::vector<std::string> listExpected = listLines;
    listExpected[0][kKindOffset] = 'C';
    listExpected[2] = strCutInField.substr(0, 61) + "+000000001250";
    listExpected[4] = strCutBefore + std::string(11, ' ') + "+000000000300";
    listExpected[6].replace(61, 13, "+000000000700");
    EXPECT_EQ(ReadBytes(m_strFile1), Lines(listExpected));

    // The store's offsets are those of the file now: a reload finds the same,
    // and a second save of the session writes where it should.
    std::vector<int> listOffsets;
    for (const char* pszKey : {"211 100.100", "211 100.200", "211 100.300"})
        listOffsets.push_back(line(pszKey)->m_nPriceOffset);
    line("211 100.300")->m_nPriceCents = 800;
    ASSERT_TRUE(Save());
    listExpected[6].replace(61, 13, "+000000000800");
    EXPECT_EQ(ReadBytes(m_strFile1), Lines(listExpected));
    ASSERT_TRUE(Load());
    std::vector<int> listReloaded;
    for (const char* pszKey : {"211 100.100", "211 100.200", "211 100.300"}) {
        listReloaded.push_back(line(pszKey)->m_nPriceOffset);
        EXPECT_TRUE(line(pszKey)->m_bPriceFieldWhole) << pszKey;
    }
    EXPECT_EQ(listReloaded, listOffsets);
}

TEST_F(WriterTest, MovedFileIsAskedForEachTime) {
    std::filesystem::rename(m_strFile2, m_dir.Path("moved.02S"));
    SetPrices();
    const std::vector<long long> listPrices = Prices();
    m_ui.m_listAnswers.push_back(m_dir.Path("moved.02S"));
    ASSERT_TRUE(Save());
    ASSERT_GE(m_ui.m_listMessages.size(), 1u);
    EXPECT_EQ(m_ui.m_listMessages[0].strText,
              FormatResource(CResourceTable::Text(1032), {m_strFile2}));
    EXPECT_FALSE(m_ui.m_listMessages[0].bBeep);
    EXPECT_EQ(m_ui.m_listRequests.at(0).strFilter, "SIA-451-Dateien (*.02S)\t*.02S\t\t");
    // The choice is not remembered.
    EXPECT_EQ(m_store.m_mapSetFiles.at("2"), m_dir.Path("set"));

    std::filesystem::rename(m_dir.Path("moved.02S"), m_strFile2);
    ASSERT_TRUE(Load());
    EXPECT_EQ(Prices(), listPrices);

    // Cancelling the question empties the store; the next save finds no files.
    std::filesystem::rename(m_strFile2, m_dir.Path("moved.02S"));
    m_ui.m_listMessages.clear();
    m_nSaved = 0;
    EXPECT_FALSE(Save());
    EXPECT_TRUE(m_result.bCancelled);
    EXPECT_TRUE(m_store.m_mapPositions.empty());
    EXPECT_TRUE(m_store.m_listPositionKeys.empty());
    EXPECT_TRUE(m_store.m_mapSetFiles.empty());
    EXPECT_EQ(m_nSaved, 0);
    // With nothing loaded a save saves nothing, and says nothing of it.
    m_ui.m_listMessages.clear();
    EXPECT_FALSE(Save());
    EXPECT_FALSE(m_result.bCancelled);
    EXPECT_TRUE(m_ui.m_listMessages.empty());
    EXPECT_TRUE(m_result.listFiles.empty());
}

// What a save writes into the price field of a line, by what the field held
// when it was read and what the user did with the line's price. A field the
// user never priced keeps the planner's bytes; a deleted price becomes the
// sign and blanks planners use for "no price".
TEST_F(WriterTest, PriceFieldOfPricedAndUnpricedLines) {
    enum EAction { None, Price, Clear, PriceThenClear };
    const struct {
        const char* pszName;
        const char* pszRead;
        EAction eAction;
        long long nCents;
        const char* pszWritten;
        bool bPricedAfterLoad;
    } arrCases[] = {
        {"blank with plus, untouched", "+            ", None, 0, "+            ", false},
        {"blank with minus, untouched", "-            ", None, 0, "-            ", false},
        {"all blanks, untouched", "             ", None, 0, "             ", false},
        {"blank, priced", "+            ", Price, 1250, "+000000001250", true},
        {"blank, priced at 0", "             ", Price, 0, "+000000000000", true},
        {"blank, priced then deleted", "-            ", PriceThenClear, 700, "-            ",
         false},
        {"priced, untouched", "+000000001250", None, 0, "+000000001250", true},
        {"priced without sign, untouched", "0000000001840", None, 0, "+000000001840", true},
        {"priced, deleted", "+000000001250", Clear, 0, "+            ", false},
        {"zero, deleted", "+000000000000", Clear, 0, "+            ", false},
        {"priced, repriced", "+000000001250", Price, -300, "-000000000300", true},
    };
    for (const auto& c : arrCases) {
        SCOPED_TRACE(c.pszName);
        const std::string strLine =
            QuantityRecord("211 100.100", 'A', 1000, 0).replace(61, 13, c.pszRead);
        const std::string strBefore =
            Lines({HeaderRecord(), PositionRecord("211 100.100", "Eins"), strLine,
                   QuantityRecord("211 100.100", 'A', 2000, 500), EndRecord(-1)});
        m_strFile1 = m_dir.Write("feld.01S", strBefore);
        ASSERT_TRUE(Load());
        CSiaQuantityLine& line = *m_store.FindPosition("211 100.100")->m_listQuantities.at(0);
        if (c.eAction == Price || c.eAction == PriceThenClear) {
            line.m_nPriceCents = c.nCents;
            line.m_bPriced = true;
        }
        if (c.eAction == Clear || c.eAction == PriceThenClear) {
            line.m_nPriceCents = 0;
            line.m_bPriced = false;
        }
        ASSERT_TRUE(Save());
        const std::string strAfter = ReadBytes(m_strFile1);
        ExpectOnlyKindAndPricesChanged(strBefore, strAfter, {line.m_nPriceOffset});
        EXPECT_EQ(strAfter.substr(static_cast<size_t>(line.m_nPriceOffset), 13), c.pszWritten);
        ASSERT_TRUE(Load());
        const CSiaQuantityLine& reread = *m_store.FindPosition("211 100.100")->m_listQuantities[0];
        EXPECT_EQ(reread.m_bPriced, c.bPricedAfterLoad);
        EXPECT_EQ(m_store.FindPosition("211 100.100")->m_listQuantities[1]->m_nPriceCents, 500);
    }
}

// An unpriced line cut short before its price field is nothing to write:
// the rest of the file is saved.
TEST_F(WriterTest, ShortUnpricedLineDoesNotStopTheSave) {
    const std::string strShort = QuantityRecord("211 100.100", 'A', 1000, 0).substr(0, 60);
    const std::string strBefore =
        Lines({HeaderRecord(), PositionRecord("211 100.100", "Eins"), strShort,
               QuantityRecord("211 100.100", 'A', 2000, 500), EndRecord(-1)});
    m_strFile1 = m_dir.Write("kurz.01S", strBefore);
    ASSERT_TRUE(Load());
    const auto& listLines = m_store.FindPosition("211 100.100")->m_listQuantities;
    ASSERT_FALSE(listLines[0]->m_bPriced);
    listLines[1]->m_nPriceCents = 800;
    ASSERT_TRUE(Save());
    const std::string strAfter = ReadBytes(m_strFile1);
    ExpectOnlyKindAndPricesChanged(strBefore, strAfter, {listLines[1]->m_nPriceOffset});
    EXPECT_EQ(strAfter.substr(static_cast<size_t>(listLines[1]->m_nPriceOffset), 13),
              "+000000000800");
}

TEST_F(WriterTest, LfFilesAndLowerCaseNames) {
#ifdef _WIN32
    GTEST_SKIP()
        << "letter case of file names is told apart on Linux only; Windows finds any case itself";
#else
    m_strFile1 =
        m_dir.Write("lf.01s", Lines({HeaderRecord(), PositionRecord("211 100.100", "Eins"),
                                     QuantityRecord("211 100.100", 'A', 1000, 0), EndRecord(-1)},
                                    "\n"));
    const std::string strBefore = ReadBytes(m_strFile1);
    ASSERT_TRUE(Load());
    m_store.FindPosition("211 100.100")->m_listQuantities[0]->m_nPriceCents = -1250;
    ASSERT_TRUE(Save());
    ExpectOnlyKindAndPricesChanged(strBefore, ReadBytes(m_strFile1), OffsetsOfFile(m_store, 1));
    ASSERT_TRUE(Load());
    EXPECT_EQ(m_store.FindPosition("211 100.100")->m_listQuantities[0]->m_nPriceCents, -1250);
    EXPECT_FALSE(std::filesystem::exists(m_dir.Path("lf.01S")));
#endif
}

TEST_F(WriterTest, NoTemporaryFilesAreLeft) {
    ASSERT_TRUE(Save());
    ::chmod(m_strFile2.c_str(), 0444);
    EXPECT_FALSE(Save());
    ::chmod(m_strFile2.c_str(), 0644);
    size_t nFiles = 0;
    for (const auto& entry : std::filesystem::directory_iterator(m_dir.Path(""))) {
        (void)entry;
        ++nFiles;
    }
    EXPECT_EQ(nFiles, 2u);
}

} // namespace
} // namespace tessaro

namespace tessaro {
namespace {

// A tender of one file with one priced quantity line, loaded into store.
bool LoadOneFile(CSiaStore& store, CScriptedInteraction& ui, const std::string& strPath) {
    std::ofstream(strPath, std::ios::binary)
        << Lines({HeaderRecord(), PositionRecord("211 100.100", "Eins"),
                  QuantityRecord("211 100.100", 'A', 5000, 700), EndRecord(-1)});
    store.m_strFilePath = strPath;
    return CSiaReader(store, ui).ReadSiaFile().bLoaded;
}

// A file name as long as a file name may be, less nothing: the copy a save
// writes first still has a name, and the save goes through.
TEST(WriterNames, TheLongestFileNamesSave) {
    CTempDir dir;
    for (const size_t nBase : {size_t{200}, size_t{240}, size_t{251}}) {
        SCOPED_TRACE(nBase);
        const std::string strPath = dir.Path(std::string(nBase, 'x') + ".01S");
        CSiaStore store;
        CScriptedInteraction ui;
        ASSERT_TRUE(LoadOneFile(store, ui, strPath));
        store.FindPosition("211 100.100")->m_listQuantities[0]->m_nPriceCents = 1250;
        ASSERT_TRUE(CSiaWriter(store, ui).SaveSiaFile().bSaved) << ui.m_listMessages.back().strText;
        EXPECT_NE(ReadBytes(strPath).find("+000000001250"), std::string::npos);
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path("")),
                                std::filesystem::directory_iterator()),
                  1);
        std::filesystem::remove(strPath);
    }
}

// Copies that a save cut off left behind are removed at the next save of the
// same file; a copy of a save that may still be running, and files that only
// look alike, stay.
TEST(WriterNames, LeftoverCopiesGoAtTheNextSave) {
    CTempDir dir;
    const std::string strPath = dir.Path("set.01S");
    CSiaStore store;
    CScriptedInteraction ui;
    ASSERT_TRUE(LoadOneFile(store, ui, strPath));
    const std::string strOld = dir.Write("set.01S.tessaro-a1B2c3", "cut off an hour ago");
    const std::string strRecent = dir.Write("set.01S.tessaro-d4E5f6", "a save running now");
    const std::string strOther = dir.Write("set.01S.tessaro-notacopy", "the user's");
    const std::string strOtherFile = dir.Write("set.02S.tessaro-a1B2c3", "another file's");
    const auto tHourAgo = std::filesystem::file_time_type::clock::now() - std::chrono::hours(1);
    for (const std::string& str : {strOld, strOther, strOtherFile})
        std::filesystem::last_write_time(str, tHourAgo);

    store.FindPosition("211 100.100")->m_listQuantities[0]->m_nPriceCents = 1250;
    ASSERT_TRUE(CSiaWriter(store, ui).SaveSiaFile().bSaved);
    EXPECT_FALSE(std::filesystem::exists(strOld));
    EXPECT_TRUE(std::filesystem::exists(strRecent));
    EXPECT_TRUE(std::filesystem::exists(strOther));
    EXPECT_TRUE(std::filesystem::exists(strOtherFile));
    // None is ever taken for a file of the tender.
    CSiaStore reloaded;
    reloaded.m_strFilePath = strPath;
    ASSERT_TRUE(CSiaReader(reloaded, ui).ReadSiaFile().bLoaded);
    EXPECT_EQ(reloaded.m_mapSetFiles.size(), 1u);
}

// Save As: the example tender (two files and a hierarchy file) with prices,
// written under a new name in another folder.
class SaveAsTest : public testing::Test {
public:
    void SetUp() override {
        CResourceTable::SetLanguage(ELanguage::German);
        std::filesystem::create_directories(m_dir.Path("sent"));
        std::filesystem::create_directories(m_dir.Path("offer"));
        CopyExample(m_dir.Path("sent"));
        for (const char* pszName : {"Muster.01S", "Muster.02S", "Muster.01E"}) {
            m_listOriginals.push_back(ReadBytes(Sent(pszName)));
            // As planners often send them: read-only.
            ::chmod(Sent(pszName).c_str(), 0444);
        }
        m_store.m_strFilePath = Sent("Muster.01S");
        ASSERT_TRUE(LoadTender(m_store, m_ui).bLoaded);
        ASSERT_TRUE(m_store.m_bHierarchyLoaded);
        m_store.FindPosition("211 151.100")->m_listQuantities[0]->m_nPriceCents = 1250;
        m_store.FindPosition("211 151.100")->m_listQuantities[0]->m_bPriced = true;
    }
    void TearDown() override {
        for (const char* pszName : {"Muster.01S", "Muster.02S", "Muster.01E"})
            ::chmod(Sent(pszName).c_str(), 0644);
        RemoveHierarchyCopy(m_store.m_strHierarchyTemp);
    }
    std::string Sent(const std::string& strName) const { return m_dir.Path("sent/" + strName); }
    std::string Offer(const std::string& strName) const { return m_dir.Path("offer/" + strName); }
    void ExpectOriginalsUntouched() const {
        const char* arrNames[] = {"Muster.01S", "Muster.02S", "Muster.01E"};
        for (size_t i = 0; i < std::size(arrNames); ++i)
            EXPECT_EQ(ReadBytes(Sent(arrNames[i])), m_listOriginals[i]) << arrNames[i];
    }

    CTempDir m_dir;
    std::vector<std::string> m_listOriginals;
    CSiaStore m_store;
    CScriptedInteraction m_ui;
};

TEST_F(SaveAsTest, WritesTheWholeSetUnderTheNewNameAndGoesOnWithIt) {
    const CSiaSaveResult result = CSiaWriter(m_store, m_ui).SaveSiaFileAs(Offer("Angebot"));
    ASSERT_TRUE(result.bSaved) << m_ui.m_listMessages.back().strText;
    EXPECT_EQ(m_ui.m_listMessages.back().strText, CResourceTable::Text(1033));
    // File 1, which opens the set, is the last to appear.
    EXPECT_EQ(result.listFiles,
              (std::vector<std::string>{Offer("Angebot.01E"), Offer("Angebot.02S"),
                                        Offer("Angebot.01S")}));
    EXPECT_EQ(Listing(m_dir.Path("offer")),
              (std::set<std::string>{"Angebot.01S", "Angebot.02S", "Angebot.01E"}));
    ExpectOriginalsUntouched();
    EXPECT_EQ(ReadBytes(Offer("Angebot.01E")), m_listOriginals[2]);
    ExpectOnlyKindAndPricesChanged(m_listOriginals[0], ReadBytes(Offer("Angebot.01S")),
                                   OffsetsOfFile(m_store, 1));
    EXPECT_NE(ReadBytes(Offer("Angebot.01S")).find("+000000001250"), std::string::npos);

    // The store names the new set: the next save writes there, and can,
    // although the planner's files were read-only.
    EXPECT_EQ(m_store.m_strFilePath, Offer("Angebot.01S"));
    EXPECT_EQ(m_store.m_strFileName, "Angebot.01S");
    EXPECT_EQ(m_store.m_strHierarchyFile, Offer("Angebot.01E"));
    for (const auto& [strFile, strBase] : m_store.m_mapSetFiles)
        EXPECT_EQ(strBase, Offer("Angebot")) << strFile;
    m_store.FindPosition("211 151.100")->m_listQuantities[0]->m_nPriceCents = 9900;
    ASSERT_TRUE(CSiaWriter(m_store, m_ui).SaveSiaFile().bSaved)
        << m_ui.m_listMessages.back().strText;
    ExpectOriginalsUntouched();

    // The new set loads whole, with its hierarchy file and its prices.
    CSiaStore reloaded;
    reloaded.m_strFilePath = Offer("Angebot.01S");
    ASSERT_TRUE(LoadTender(reloaded, m_ui).bLoaded);
    EXPECT_TRUE(reloaded.m_bHierarchyLoaded);
    EXPECT_EQ(reloaded.m_mapSetFiles.size(), 2u);
    EXPECT_EQ(reloaded.FindPosition("211 151.100")->m_listQuantities[0]->m_nPriceCents, 9900);
    RemoveHierarchyCopy(reloaded.m_strHierarchyTemp);
}

// A new name that would overwrite a file of the open tender, or next to
// which lies a file that would be read with the new set, is refused with
// nothing written anywhere.
TEST_F(SaveAsTest, RefusedNames) {
#ifdef _WIN32
    GTEST_SKIP() << "symbolic links are a Linux facility here (wine has none)";
#else
    std::filesystem::create_directory_symlink(m_dir.Path("sent"), m_dir.Path("link"));
    const struct {
        const char* pszName;
        std::string strBase;
        std::function<void()> fnPrepare;
        int nMessage;
        std::string strNamed;
    } arrCases[] = {
        {"the set itself", Sent("Muster"), [] {}, 1128, Sent("Muster.01S")},
        {"the set through a link to its folder", m_dir.Path("link/Muster"), [] {}, 1128,
         Sent("Muster.01S")},
        {"a third file of another tender of that name", Offer("Alt"),
         [this] { m_dir.Write("offer/Alt.03s", "another offer's third file"); }, 1129,
         Offer("Alt.03s")},
    };
    for (const auto& c : arrCases) {
        c.fnPrepare();
        const std::set<std::string> setSent = Listing(m_dir.Path("sent"));
        const std::set<std::string> setOffer = Listing(m_dir.Path("offer"));
        m_ui.m_listMessages.clear();
        EXPECT_FALSE(CSiaWriter(m_store, m_ui).SaveSiaFileAs(c.strBase).bSaved) << c.pszName;
        ASSERT_FALSE(m_ui.m_listMessages.empty()) << c.pszName;
        EXPECT_EQ(m_ui.m_listMessages.back().strText,
                  FormatResource(CResourceTable::Text(c.nMessage), {c.strNamed}))
            << c.pszName;
        EXPECT_EQ(Listing(m_dir.Path("sent")), setSent) << c.pszName;
        EXPECT_EQ(Listing(m_dir.Path("offer")), setOffer) << c.pszName;
        EXPECT_EQ(m_store.m_strFilePath, Sent("Muster.01S")) << c.pszName;
    }
#endif
}

// A tender without hierarchy file saved where one of that name lies: the
// stranger's hierarchy would be merged into this offer when it is opened.
TEST_F(WriterTest, SaveAsRefusesANameWithAStrangersHierarchyFile) {
    CTempDir target;
    const std::string strStranger = target.Write("Neu.01E", "another tender's hierarchy");
    EXPECT_FALSE(CSiaWriter(m_store, m_ui).SaveSiaFileAs(target.Path("Neu")).bSaved);
    EXPECT_EQ(LastMessage(), FormatResource(CResourceTable::Text(1129), {strStranger}));
    EXPECT_EQ(Listing(target.Path("")), std::set<std::string>{"Neu.01E"});

    // Elsewhere it saves, with the planner's letter case of the extension.
    ASSERT_TRUE(CSiaWriter(m_store, m_ui).SaveSiaFileAs(target.Path("sub-Neu")).bSaved);
    EXPECT_EQ(Listing(target.Path("")),
              (std::set<std::string>{"Neu.01E", "sub-Neu.01S", "sub-Neu.02S"}));
}

// A Save As that fails on the way leaves the planner's files as they were
// and the store on them; file 1 of the new set, which opens it, never
// appears before every other file is in place.
TEST_F(SaveAsTest, AFailureKeepsTheTenderOnTheFilesItWasReadFrom) {
    const struct {
        ESaveStep eStep;
        int nFile;
        const char* pszNamed; // the new file the message names, or the marker
    } arrCases[] = {{ESaveStep::Write, 2, ".02S"},   {ESaveStep::Sync, 0, ".01E"},
                    {ESaveStep::Marker, 1, nullptr}, {ESaveStep::Rename, 0, ".01E"},
                    {ESaveStep::Rename, 2, ".02S"},  {ESaveStep::Rename, 1, ".01S"}};
    int nCase = 0;
    for (const auto& c : arrCases) {
        const std::string strBase = Offer("Fehler" + std::to_string(++nCase));
        CSiaWriter writer(m_store, m_ui);
        writer.SetFailStep([&c](ESaveStep eStep, int nFile) {
            return eStep == c.eStep && nFile == c.nFile ? EIO : 0;
        });
        m_ui.m_listMessages.clear();
        EXPECT_FALSE(writer.SaveSiaFileAs(strBase).bSaved) << nCase;
        EXPECT_EQ(m_ui.m_listMessages.back().strText,
                  FailedMessage(c.pszNamed ? strBase + c.pszNamed : SaveMarkerPath(strBase), 1297))
            << nCase;
        EXPECT_FALSE(std::filesystem::exists(strBase + ".01S")) << nCase;
        EXPECT_EQ(m_store.m_strFilePath, Sent("Muster.01S")) << nCase;
        EXPECT_EQ(m_store.m_mapSetFiles.at("2"), Sent("Muster")) << nCase;
        ExpectOriginalsUntouched();
    }
}

// A Save As killed in its last steps, after the new files 2 and the
// hierarchy file were in place but before file 1 (here: the replace of file
// 1 failed, which leaves the disk as a kill at that moment would): opening
// the new set by its file 2 finishes the Save As from its marker, although
// the new file 1 did not exist yet, and reads the whole new set.
TEST_F(SaveAsTest, AnInterruptedSaveAsIsFinishedByTheNextLoad) {
    CSiaWriter writer(m_store, m_ui);
    writer.SetFailStep([](ESaveStep eStep, int nFile) {
        return eStep == ESaveStep::Rename && nFile == 1 ? EIO : 0;
    });
    ASSERT_FALSE(writer.SaveSiaFileAs(Offer("Neu")).bSaved);
    ASSERT_FALSE(std::filesystem::exists(Offer("Neu.01S")));
    ASSERT_TRUE(std::filesystem::exists(Offer("Neu.02S")));
    ASSERT_TRUE(std::filesystem::exists(Offer("Neu.01E")));

    m_ui.m_listMessages.clear();
    CSiaStore reopened;
    reopened.m_strFilePath = Offer("Neu.02S");
    ASSERT_TRUE(LoadTender(reopened, m_ui).bLoaded);
    ASSERT_FALSE(m_ui.m_listMessages.empty());
    EXPECT_EQ(m_ui.m_listMessages.front().strText,
              FormatResource(CResourceTable::Text(1126),
                             {Utf8Of(std::filesystem::canonical(PathOf(Offer("Neu.01S"))))}));
    EXPECT_EQ(Listing(m_dir.Path("offer")),
              (std::set<std::string>{"Neu.01S", "Neu.02S", "Neu.01E"}));
    EXPECT_EQ(reopened.m_mapSetFiles.size(), 2u);
    EXPECT_TRUE(reopened.m_bHierarchyLoaded);
    EXPECT_EQ(reopened.FindPosition("211 151.100")->m_listQuantities[0]->m_nPriceCents, 1250);
    RemoveHierarchyCopy(reopened.m_strHierarchyTemp);
    ExpectOriginalsUntouched();
}

// Another program changed the originals after they were read: a line put
// in after file 1's header, which moves every price offset, and a title
// edited in file 2. A save in place is refused, but Save As writes the
// tender as it was read, with the prices where they belong, names the
// changed files in its message, and goes on with bytes that fit the new
// files.
TEST_F(SaveAsTest, ChangedOriginalsDoNotBlockSaveAs) {
    std::string strChanged1 = m_listOriginals[0];
    strChanged1.insert(strChanged1.find('\n') + 1, "\r\n");
    std::string strChanged2 = m_listOriginals[1];
    const size_t nTitle = strChanged2.find("Holzelementbau");
    ASSERT_NE(nTitle, std::string::npos);
    strChanged2.replace(nTitle, 4, "Stahl");
    for (const auto& [pszName, strBytes] :
         {std::pair{"Muster.01S", strChanged1}, std::pair{"Muster.02S", strChanged2}}) {
        ::chmod(Sent(pszName).c_str(), 0644);
        m_dir.Write(std::string("sent/") + pszName, strBytes);
        ::chmod(Sent(pszName).c_str(), 0444);
    }
    EXPECT_FALSE(CSiaWriter(m_store, m_ui).SaveSiaFile().bSaved);

    m_ui.m_listMessages.clear();
    const CSiaSaveResult result = CSiaWriter(m_store, m_ui).SaveSiaFileAs(Offer("Angebot"));
    ASSERT_TRUE(result.bSaved) << m_ui.m_listMessages.back().strText;
    ASSERT_EQ(m_ui.m_listMessages.size(), 1u);
    EXPECT_EQ(m_ui.m_listMessages.back().strText,
              CResourceTable::Text(1033) + "\n" +
                  FormatResource(CResourceTable::Text(1290),
                                 {Sent("Muster.01S") + ", " + Sent("Muster.02S")}));
    ExpectOnlyKindAndPricesChanged(m_listOriginals[0], ReadBytes(Offer("Angebot.01S")),
                                   OffsetsOfFile(m_store, 1));
    ExpectOnlyKindAndPricesChanged(m_listOriginals[1], ReadBytes(Offer("Angebot.02S")),
                                   OffsetsOfFile(m_store, 2));
    EXPECT_EQ(ReadBytes(Offer("Angebot.01E")), m_listOriginals[2]);
    EXPECT_EQ(ReadBytes(Sent("Muster.01S")), strChanged1);
    EXPECT_EQ(ReadBytes(Sent("Muster.02S")), strChanged2);

    CSiaStore reloaded;
    reloaded.m_strFilePath = Offer("Angebot.01S");
    ASSERT_TRUE(LoadTender(reloaded, m_ui).bLoaded);
    EXPECT_EQ(reloaded.FindPosition("211 151.100")->m_listQuantities[0]->m_nPriceCents, 1250);
    RemoveHierarchyCopy(reloaded.m_strHierarchyTemp);

    // The store goes on with the new files' bytes: another Save As, after
    // a save in place, gives the same files again, without a word about
    // changed originals.
    m_store.FindPosition("211 151.100")->m_listQuantities[0]->m_nPriceCents = 9900;
    ASSERT_TRUE(CSiaWriter(m_store, m_ui).SaveSiaFile().bSaved);
    m_ui.m_listMessages.clear();
    std::filesystem::create_directories(m_dir.Path("again"));
    ASSERT_TRUE(CSiaWriter(m_store, m_ui).SaveSiaFileAs(m_dir.Path("again/Zwei")).bSaved);
    EXPECT_EQ(m_ui.m_listMessages.back().strText, CResourceTable::Text(1033));
    EXPECT_EQ(ReadBytes(m_dir.Path("again/Zwei.01S")), ReadBytes(Offer("Angebot.01S")));
    EXPECT_EQ(ReadBytes(m_dir.Path("again/Zwei.02S")), ReadBytes(Offer("Angebot.02S")));
}

#ifndef _WIN32
// The new folder is reached through a link, which someone points at the
// planner's folder after the names were checked (here: as the first copy
// is created). The files go where the names were checked, never over the
// originals.
TEST_F(SaveAsTest, ALinkSwappedAfterTheCheckMovesNothing) {
    const std::filesystem::path link = m_dir.Path("link");
    std::filesystem::create_directory_symlink(m_dir.Path("offer"), link);
    CSiaWriter writer(m_store, m_ui);
    bool bSwapped = false;
    writer.SetFailStep([&](ESaveStep eStep, int) {
        if (eStep == ESaveStep::CreateTemp && !bSwapped) {
            bSwapped = true;
            std::filesystem::remove(link);
            std::filesystem::create_directory_symlink(m_dir.Path("sent"), link);
        }
        return 0;
    });
    const CSiaSaveResult result = writer.SaveSiaFileAs(m_dir.Path("link/Muster"));
    ASSERT_TRUE(bSwapped);
    EXPECT_TRUE(result.bSaved) << m_ui.m_listMessages.back().strText;
    ExpectOriginalsUntouched();
    EXPECT_EQ(Listing(m_dir.Path("sent")),
              (std::set<std::string>{"Muster.01S", "Muster.02S", "Muster.01E"}));
    EXPECT_EQ(Listing(m_dir.Path("offer")),
              (std::set<std::string>{"Muster.01S", "Muster.02S", "Muster.01E"}));
    EXPECT_NE(ReadBytes(Offer("Muster.01S")).find("+000000001250"), std::string::npos);
}
#endif

// A set of two files whose base name leaves no room for the marker's and
// the lock's suffix, up to the longest a set file's name may have: it saves,
// and a save stopped between its two replaces is finished by the next load.
TEST(WriterNames, TheLongestNamesOfASetOfTwoFilesSave) {
    CResourceTable::SetLanguage(ELanguage::German);
    for (const size_t nBase : {size_t{242}, size_t{243}, size_t{251}}) {
        SCOPED_TRACE(nBase);
        CTempDir dir;
        const std::string strBase = dir.Path(std::string(nBase, 'y'));
        std::filesystem::copy_file(std::string(TESSARO_EXAMPLES) + "/Muster.01S", strBase + ".01S");
        std::filesystem::copy_file(std::string(TESSARO_EXAMPLES) + "/Muster.02S", strBase + ".02S");
        const std::set<std::string> setNames = Listing(dir.Path(""));
        CScriptedInteraction ui;
        CSiaStore store;
        store.m_strFilePath = strBase + ".01S";
        ASSERT_TRUE(CSiaReader(store, ui).ReadSiaFile().bLoaded);
        ASSERT_EQ(store.m_mapSetFiles.size(), 2u);
        store.FindPosition("211 151.100")->m_listQuantities[0]->m_nPriceCents = 1250;
        store.FindPosition("211 151.100")->m_listQuantities[0]->m_bPriced = true;
        ASSERT_TRUE(CSiaWriter(store, ui).SaveSiaFile().bSaved) << ui.m_listMessages.back().strText;
        EXPECT_EQ(Listing(dir.Path("")), setNames);

        // Stopped before file 2 was replaced; the next load finishes it.
        store.FindPosition("211 151.100")->m_listQuantities[0]->m_nPriceCents = 775;
        CSiaWriter writer(store, ui);
        writer.SetFailStep([](ESaveStep eStep, int nFile) {
            return eStep == ESaveStep::Rename && nFile == 2 ? EIO : 0;
        });
        ASSERT_FALSE(writer.SaveSiaFile().bSaved);
        ASSERT_NE(Listing(dir.Path("")), setNames);
        CSiaStore reloaded;
        reloaded.m_strFilePath = strBase + ".02S";
        ui.m_listMessages.clear();
        ASSERT_TRUE(CSiaReader(reloaded, ui).ReadSiaFile().bLoaded);
        ASSERT_FALSE(ui.m_listMessages.empty());
        EXPECT_EQ(ui.m_listMessages.front().strText,
                  FormatResource(CResourceTable::Text(1126),
                                 {Utf8Of(std::filesystem::canonical(PathOf(strBase + ".02S")))}));
        EXPECT_EQ(Listing(dir.Path("")), setNames);
        EXPECT_EQ(reloaded.FindPosition("211 151.100")->m_listQuantities[0]->m_nPriceCents, 775);
    }
}

// The lock of a set, as two saves see it: the second is refused while the
// first holds it, also in the same process, and takes it once it is let
// go; the lock file goes with the last holder.
TEST(SaveLock, OneHolderAtATime) {
    CTempDir dir;
    const std::string strLock = SaveLockPath(ResolvedSetBase(dir.Path("set")));
    CFileLock first, second;
    ASSERT_TRUE(first.Acquire(strLock, 0));
    EXPECT_TRUE(std::filesystem::exists(PathOf(strLock)));
    errno = 0;
    EXPECT_FALSE(second.Acquire(strLock, 30));
    EXPECT_EQ(errno, EWOULDBLOCK);
    EXPECT_FALSE(second.IsHeld());
    first.Release();
    EXPECT_FALSE(std::filesystem::exists(PathOf(strLock)));
    ASSERT_TRUE(second.Acquire(strLock, 0));
    EXPECT_FALSE(first.Acquire(strLock, 0));
    second.Release();
    EXPECT_EQ(Listing(dir.Path("")), std::set<std::string>{});
}

} // namespace
} // namespace tessaro
