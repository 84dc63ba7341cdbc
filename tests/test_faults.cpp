// Faults from outside: a save interrupted at each system call, a full disk,
// a read-only folder, and hostile input to the unpacking code (bzip2 bombs,
// huge declared lengths, links planted where files are written, temporary
// folders prepared by someone else).
//
// Whatever happens, every tender file is wholly old or wholly new, nothing
// half-written is left behind, and the user gets a message.

#include "ctestsupport.h"
#include "packing/cbzip2stream.h"
#include "packing/chierarchyfile.h"
#include "packing/cpackedfile.h"
#include "platform/cplatformlock.h"
#include "res/cresourcetable.h"
#include "sia451/csavemarker.h"
#include "sia451/csiareader.h"
#include "sia451/csiawriter.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <iostream>
#include <memory>
#include <optional>
#include <sched.h>
#include <set>
#include <sstream>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tessaro {
namespace {

using namespace test;
namespace fs = std::filesystem;

constexpr uid_t kOtherUid = 65534; // "nobody"

std::string Message(int nId, const std::string& strArg) {
    return FormatResource(CResourceTable::Text(nId), {strArg});
}

std::string LastMessage(const CScriptedInteraction& ui) {
    return ui.m_listMessages.empty() ? "" : ui.m_listMessages.back().strText;
}

// Bytes that bzip2 cannot make smaller.
std::string RandomBytes(size_t nSize, uint32_t nSeed) {
    std::mt19937 generator(nSeed);
    std::string strBytes(nSize, '\0');
    for (char& ch : strBytes)
        ch = static_cast<char>(generator());
    return strBytes;
}

const std::string kDescription = "Prj-ID:\t1\nPrj-Bezeichnung:\tX\nDok-ID:\t1\nSIA Version:\t12";

// A packed file with the given header fields and stream.
std::string PackedBytes(uint32_t nCount, uint32_t nLength1, uint32_t nLength2,
                        const std::string& strStream,
                        uint32_t nDescriptionLength = kDescription.size()) {
    std::string strBytes =
        "SIA_BZ" + U32(1) + U32(nCount) + U32(nDescriptionLength) + U32(nLength1);
    if (nCount == 3)
        strBytes += U32(nLength2);
    return strBytes + kDescription + strStream;
}

// ---------------------------------------------------------------------------
// Conditions a test sets up and takes down again

// A file system that is full after nBytes, per file: the kernel lets a
// write() go up to the limit (a short write) and refuses the next one, as a
// disk that fills up in the middle of a file does. SIGXFSZ is ignored, so
// the refusal is an error return (EFBIG) instead of the end of the process.
// Nothing may be printed while the limit holds.
class CFileSizeLimit {
public:
    explicit CFileSizeLimit(rlim_t nBytes) {
        if (::getrlimit(RLIMIT_FSIZE, &m_old) != 0)
            return;
        rlimit limit = m_old;
        limit.rlim_cur = nBytes;
        m_pfnOldHandler = std::signal(SIGXFSZ, SIG_IGN);
        m_bActive = ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
        if (!m_bActive)
            std::signal(SIGXFSZ, m_pfnOldHandler);
    }
    ~CFileSizeLimit() { Lift(); }
    CFileSizeLimit(const CFileSizeLimit&) = delete;
    CFileSizeLimit& operator=(const CFileSizeLimit&) = delete;

    bool Active() const { return m_bActive; }
    void Lift() {
        if (!m_bActive)
            return;
        ::setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_pfnOldHandler);
        m_bActive = false;
    }

private:
    rlimit m_old{};
    void (*m_pfnOldHandler)(int) = SIG_DFL;
    bool m_bActive = false;
};

// Runs the code of its scope as an ordinary user. Root passes over
// permission bits, so as root the effective ids become those of "nobody"
// (and come back at the end); an ordinary user stays who it is. The files
// the scope uses must then belong to User().
class CAsOrdinaryUser {
public:
    static uid_t User() { return ::getuid() == 0 ? kOtherUid : ::getuid(); }

    // Gives the entries to User(); nothing for an ordinary user.
    static void Hand(const std::vector<std::string>& listPaths) {
        if (::getuid() != 0)
            return;
        for (const std::string& strPath : listPaths)
            EXPECT_EQ(::lchown(strPath.c_str(), kOtherUid, kOtherUid), 0) << strPath;
    }

    CAsOrdinaryUser() {
        if (::geteuid() != 0) {
            m_bOk = true;
            return;
        }
        m_bSwitched = ::setegid(kOtherUid) == 0 && ::seteuid(kOtherUid) == 0;
        m_bOk = m_bSwitched;
        if (!m_bSwitched)
            Restore();
    }
    ~CAsOrdinaryUser() { Restore(); }
    CAsOrdinaryUser(const CAsOrdinaryUser&) = delete;
    CAsOrdinaryUser& operator=(const CAsOrdinaryUser&) = delete;

    bool Ok() const { return m_bOk; }
    void Restore() {
        if (::getuid() == 0 && ::geteuid() != 0) {
            // Back to root first: only root may set the group again.
            if (::seteuid(0) != 0)
                std::abort(); // the rest of the tests cannot run as nobody
        }
        if (::getuid() == 0)
            ::setegid(0);
    }

private:
    bool m_bOk = false;
    bool m_bSwitched = false;
};

// The peak resident memory of the process from now on, from the kernel's
// high-water mark (reset here when the kernel allows it).
class CPeakMemory {
public:
    CPeakMemory() {
        std::ofstream("/proc/self/clear_refs") << "5";
        m_nStartKb = HighWaterKb();
    }
    long GrowthMb() const { return (HighWaterKb() - m_nStartKb) / 1024; }

    static long HighWaterKb() {
        std::ifstream status("/proc/self/status");
        std::string strLine;
        while (std::getline(status, strLine))
            if (strLine.rfind("VmHWM:", 0) == 0)
                return std::atol(strLine.c_str() + 6);
        rusage usage{};
        ::getrusage(RUSAGE_SELF, &usage);
        return usage.ru_maxrss;
    }

private:
    long m_nStartKb = 0;
};

constexpr long kMemoryBoundMb = 200;

// ---------------------------------------------------------------------------
// A bzip2 bomb: a stream of a few hundred bytes that expands to gigabytes

// nSize zero bytes, made up as they are read.
class CZeroSource : public std::streambuf {
public:
    explicit CZeroSource(uint64_t nSize) : m_nLeft(nSize), m_vecChunk(kStreamChunkSize, '\0') {}

protected:
    int_type underflow() override {
        if (gptr() < egptr())
            return traits_type::to_int_type(*gptr());
        if (m_nLeft == 0)
            return traits_type::eof();
        const size_t nTake = static_cast<size_t>(std::min<uint64_t>(m_nLeft, m_vecChunk.size()));
        m_nLeft -= nTake;
        setg(m_vecChunk.data(), m_vecChunk.data(), m_vecChunk.data() + nTake);
        return traits_type::to_int_type(*gptr());
    }

private:
    uint64_t m_nLeft;
    std::vector<char> m_vecChunk;
};

// Counts what it is given and keeps nothing.
class CCountingSink : public std::streambuf {
public:
    uint64_t m_nCount = 0;
    bool m_bAllZero = true;

protected:
    std::streamsize xsputn(const char* pData, std::streamsize nCount) override {
        static const std::vector<char> s_vecZeros(kStreamChunkSize, '\0');
        for (std::streamsize nDone = 0; nDone < nCount && m_bAllZero;) {
            const size_t nPart =
                std::min<size_t>(static_cast<size_t>(nCount - nDone), s_vecZeros.size());
            m_bAllZero = std::memcmp(pData + nDone, s_vecZeros.data(), nPart) == 0;
            nDone += static_cast<std::streamsize>(nPart);
        }
        m_nCount += static_cast<uint64_t>(nCount);
        return nCount;
    }
    int_type overflow(int_type ch) override {
        if (!traits_type::eq_int_type(ch, traits_type::eof())) {
            const char c = traits_type::to_char_type(ch);
            xsputn(&c, 1);
        }
        return traits_type::not_eof(ch);
    }
};

// One bzip2 block holds this many zero bytes (bzip2 stores runs of up to
// 255 equal bytes in five, and a block takes 900 000 of those).
constexpr uint64_t kZerosPerBlock = 40'000'000;
constexpr uint64_t kEndOfStreamMagic = 0x177245385090;

bool BitAt(const std::string& strBytes, uint64_t nBit) {
    return (static_cast<unsigned char>(strBytes[nBit / 8]) >> (7 - nBit % 8)) & 1;
}

uint64_t BitsAt(const std::string& strBytes, uint64_t nBit, int nCount) {
    uint64_t nValue = 0;
    for (int i = 0; i < nCount; ++i)
        nValue = nValue << 1 | (BitAt(strBytes, nBit + static_cast<uint64_t>(i)) ? 1 : 0);
    return nValue;
}

class CBitWriter {
public:
    void PutBit(bool bBit) {
        if (m_nBits % 8 == 0)
            m_strBytes += '\0';
        if (bBit)
            m_strBytes.back() = static_cast<char>(m_strBytes.back() | (0x80 >> (m_nBits % 8)));
        ++m_nBits;
    }
    void Put(uint64_t nValue, int nCount) {
        for (int i = nCount - 1; i >= 0; --i)
            PutBit((nValue >> i) & 1);
    }
    std::string m_strBytes;
    uint64_t m_nBits = 0;
};

// A bzip2 stream of nBlocks × kZerosPerBlock zero bytes. Compressing two
// gigabytes takes half a minute; so one block is compressed (by our own
// CompressStream, from zeros made up as they are read) and repeated: blocks
// stand bit to bit one after the other, and the stream's CRC at the end
// combines theirs. Empty when the compressed block is not as expected.
std::string ZeroBomb(int nBlocks) {
    static const std::string s_strOneBlock = [] {
        CZeroSource zeros(kZerosPerBlock);
        std::istream in(&zeros);
        std::ostringstream out;
        return CompressStream(in, out) ? out.str() : std::string();
    }();
    const std::string& strOne = s_strOneBlock;
    if (strOne.size() < 14)
        return {};
    // The stream ends with the end-of-stream magic, the combined CRC and up
    // to seven bits of padding.
    const uint64_t nBits = strOne.size() * 8;
    uint64_t nEnd = 0;
    for (uint64_t nPad = 0; nPad < 8 && nEnd == 0; ++nPad)
        if (BitsAt(strOne, nBits - 80 - nPad, 48) == kEndOfStreamMagic)
            nEnd = nBits - 80 - nPad;
    if (nEnd == 0)
        return {};
    const uint32_t nBlockCrc = static_cast<uint32_t>(BitsAt(strOne, 32 + 48, 32));
    if (BitsAt(strOne, nEnd + 48, 32) != nBlockCrc) // more than one block
        return {};

    CBitWriter writer;
    writer.Put(BitsAt(strOne, 0, 32), 32); // "BZh9"
    uint32_t nCombined = 0;
    for (int n = 0; n < nBlocks; ++n) {
        for (uint64_t nBit = 32; nBit < nEnd; ++nBit)
            writer.PutBit(BitAt(strOne, nBit));
        nCombined = ((nCombined << 1) | (nCombined >> 31)) ^ nBlockCrc;
    }
    writer.Put(kEndOfStreamMagic, 48);
    writer.Put(nCombined, 32);
    return writer.m_strBytes;
}

// Blocks for more than two gibibytes.
constexpr int kBombBlocks = static_cast<int>((uint64_t{2} << 30) / kZerosPerBlock + 1);

TEST(FaultBomb, IsARealBzip2StreamThatExpandsToGigabytes) {
    for (int nBlocks : {1, 2}) {
        SCOPED_TRACE(nBlocks);
        const std::string strBomb = ZeroBomb(nBlocks);
        ASSERT_FALSE(strBomb.empty());
        std::istringstream in(strBomb);
        CCountingSink sink;
        std::ostream out(&sink);
        std::vector<CUnpackTarget> targets{{"sink", "", kRestOfStream, false, &out}};
        EStreamResult eResult = EStreamResult::InitFailed;
        EXPECT_TRUE(DecompressStream(in, targets, &eResult));
        EXPECT_EQ(eResult, EStreamResult::Ok);
        EXPECT_EQ(sink.m_nCount, nBlocks * kZerosPerBlock);
        EXPECT_TRUE(sink.m_bAllZero);
    }
    static_assert(kBombBlocks * kZerosPerBlock > uint64_t{2} << 30);
    EXPECT_LT(ZeroBomb(kBombBlocks).size(), 4096u);
}

// However much the stream holds, the targets get their declared lengths and
// not a byte more.
TEST(FaultBomb, DecompressionWritesNoMoreThanTheDeclaredLengths) {
    const std::string strBomb = ZeroBomb(kBombBlocks);
    ASSERT_FALSE(strBomb.empty());
    const std::vector<std::vector<uint32_t>> listCases = {
        {1000}, {1000, 1000}, {0, 65536}, {static_cast<uint32_t>(kZerosPerBlock) + 1}};
    for (const std::vector<uint32_t>& listLengths : listCases) {
        SCOPED_TRACE(testing::PrintToString(listLengths));
        std::vector<CCountingSink> vecSinks(listLengths.size());
        std::vector<std::unique_ptr<std::ostream>> vecOut;
        std::vector<CUnpackTarget> targets;
        for (size_t i = 0; i < listLengths.size(); ++i) {
            vecOut.push_back(std::make_unique<std::ostream>(&vecSinks[i]));
            targets.push_back({"t", "", listLengths[i], false, vecOut.back().get()});
        }
        std::istringstream in(strBomb);
        const CPeakMemory memory;
        EStreamResult eResult = EStreamResult::Ok;
        EXPECT_FALSE(DecompressStream(in, targets, &eResult));
        EXPECT_EQ(eResult, EStreamResult::TooMuchData);
        for (size_t i = 0; i < listLengths.size(); ++i)
            EXPECT_EQ(vecSinks[i].m_nCount, listLengths[i]) << "target " << i;
        EXPECT_LT(memory.GrowthMb(), kMemoryBoundMb);
    }
}

// ---------------------------------------------------------------------------
// Saving

// A set of two files; file 2 is several times longer than file 1, so that
// a disk can have room for the one and not the other.
class FaultSaveFixture {
public:
    FaultSaveFixture() { CResourceTable::SetLanguage(ELanguage::German); }

    // Writes the set into strFolder and loads it.
    void WriteSet(const std::string& strFolder) {
        m_strFolder = strFolder;
        m_strFile1 = (fs::path(strFolder) / "set.01S").string();
        m_strFile2 = (fs::path(strFolder) / "set.02S").string();
        WriteFile(m_strFile1, Old1());
        WriteFile(m_strFile2, Old2());
        ASSERT_TRUE(Load());
        SetPrices();
    }

    static void WriteFile(const std::string& strPath, const std::string& strBytes) {
        std::ofstream file(strPath, std::ios::binary | std::ios::trunc);
        file << strBytes;
        ASSERT_TRUE(file.flush()) << strPath;
    }

    static const std::string& Old1() {
        static const std::string s_str = Lines(
            {HeaderRecord(), PositionRecord("211 100.100", "Eins"),
             QuantityRecord("211 100.100", 'A', 10000, 1250),
             QuantityRecord("211 100.100", 'A', 2000, 0), PositionRecord("211 100.200", "Zwei"),
             QuantityRecord("211 100.200", 'B', 1000, 99), EndRecord(1)});
        return s_str;
    }
    static const std::string& Old2() {
        static const std::string s_str = [] {
            std::vector<std::string> listLines{HeaderRecord()};
            for (int i = 0; i < 60; ++i) {
                char szKey[16];
                std::snprintf(szKey, sizeof(szKey), "214 %03d.100", 100 + i);
                listLines.push_back(PositionRecord(szKey, "Position " + std::to_string(i)));
                listLines.push_back(QuantityRecord(szKey, 'A', 1000 + i, 300 + i));
            }
            listLines.push_back(EndRecord(-1));
            return Lines(listLines);
        }();
        return s_str;
    }

    bool Load() {
        m_store = CSiaStore();
        m_store.m_strFilePath = m_strFile1;
        CScriptedInteraction ui;
        return CSiaReader(m_store, ui).ReadSiaFile().bLoaded;
    }

    // Gives every price of the store a new, distinct value.
    void SetPrices() {
        long long nCents = 125;
        for (const std::string& strKey : m_store.m_listPositionKeys)
            for (auto& pLine : m_store.FindPosition(strKey)->m_listQuantities) {
                pLine->m_nPriceCents = nCents;
                pLine->m_bPriced = true;
                nCents += 350;
            }
    }

    std::vector<long long> Prices() {
        std::vector<long long> listPrices;
        for (const std::string& strKey : m_store.m_listPositionKeys)
            for (auto& pLine : m_store.FindPosition(strKey)->m_listQuantities)
                listPrices.push_back(pLine->m_nPriceCents);
        return listPrices;
    }

    bool Save(std::function<int(ESaveStep, int)> fnFailStep = {}) {
        m_ui.m_listMessages.clear();
        CSiaWriter writer(m_store, m_ui);
        writer.SetFailStep(std::move(fnFailStep));
        const CSiaSaveResult result = writer.SaveSiaFile();
        if (result.bSaved)
            ++m_nSaved;
        return result.bSaved;
    }

    // The files as a save of the new prices writes them, found once by
    // saving a copy of the set.
    static const std::pair<std::string, std::string>& New() {
        static const std::pair<std::string, std::string> s_new = [] {
            CTempDir dir;
            FaultSaveFixture set;
            set.WriteSet(dir.Path(""));
            EXPECT_TRUE(set.Save());
            return std::make_pair(ReadBytes(set.m_strFile1), ReadBytes(set.m_strFile2));
        }();
        return s_new;
    }

    // The save failed and said so, and told nobody it had saved; the store
    // still holds the new prices; each file is as expected (wholly old or
    // wholly new) and no temporary file is left.
    void ExpectFailedSave(bool bSaved, bool bFile1New, bool bMarkerLeft = false) {
        EXPECT_FALSE(bSaved);
        // The message names a file of the set (or its marker) and says
        // what to do.
        const std::string strMessage = LastMessage(m_ui);
        EXPECT_NE(strMessage.find(m_strFolder), std::string::npos) << strMessage;
        EXPECT_TRUE(strMessage.ends_with("\n" + CResourceTable::Text(1292))) << strMessage;
        EXPECT_EQ(m_nSaved, 0);
        EXPECT_TRUE(ReadBytes(m_strFile1) == (bFile1New ? New().first : Old1())) << "file 1";
        EXPECT_TRUE(ReadBytes(m_strFile2) == Old2()) << "file 2";
        std::set<std::string> setListing = Listing(m_strFolder);
        if (bMarkerLeft) {
            EXPECT_EQ(setListing.erase("set.tessaro-save"), 1u);
            EXPECT_EQ(std::erase_if(setListing,
                                    [](const std::string& str) {
                                        return str.starts_with("set.02S.tessaro-");
                                    }),
                      1u);
        }
        EXPECT_EQ(setListing, (std::set<std::string>{"set.01S", "set.02S"}));
        EXPECT_EQ(Prices(), m_listNewPrices);
    }

    // A save without faults now writes everything.
    void ExpectRetrySaves() {
        EXPECT_TRUE(Save());
        EXPECT_EQ(LastMessage(m_ui), CResourceTable::Text(1033));
        EXPECT_EQ(m_nSaved, 1);
        EXPECT_TRUE(ReadBytes(m_strFile1) == New().first);
        EXPECT_TRUE(ReadBytes(m_strFile2) == New().second);
        EXPECT_EQ(Listing(m_strFolder), (std::set<std::string>{"set.01S", "set.02S"}));
    }

    std::string m_strFolder;
    std::string m_strFile1;
    std::string m_strFile2;
    CSiaStore m_store;
    CScriptedInteraction m_ui;
    std::vector<long long> m_listNewPrices;
    int m_nSaved = 0;
};

class FaultSave : public testing::Test, public FaultSaveFixture {
protected:
    void SetUp() override {
        WriteSet(m_dir.Path(""));
        m_listNewPrices = Prices();
        ASSERT_NE(New().first, Old1());
        ASSERT_NE(New().second, Old2());
    }
    CTempDir m_dir;
};

// The seam asks before every system call, in the order the writer makes
// them, so that the table below fails each one.
TEST_F(FaultSave, EveryStepIsOfferedToTheSeamInOrder) {
    std::vector<std::pair<ESaveStep, int>> listSteps;
    ASSERT_TRUE(Save([&](ESaveStep eStep, int nFile) {
        listSteps.emplace_back(eStep, nFile);
        return 0;
    }));
    // The copies of all files are on disk before the first file is replaced.
    std::vector<std::pair<ESaveStep, int>> listExpected;
    for (int nFile : {1, 2}) {
        for (ESaveStep eStep : {ESaveStep::CreateTemp, ESaveStep::Write, ESaveStep::Chmod})
            listExpected.emplace_back(eStep, nFile);
        if (::geteuid() == 0)
            listExpected.emplace_back(ESaveStep::Chown, nFile);
        for (ESaveStep eStep : {ESaveStep::Sync, ESaveStep::Close})
            listExpected.emplace_back(eStep, nFile);
    }
    listExpected.emplace_back(ESaveStep::Marker, 1);
    for (int nFile : {1, 2})
        listExpected.emplace_back(ESaveStep::Rename, nFile);
    EXPECT_EQ(listSteps, listExpected);
}

struct CStepFault {
    const char* pszName;
    ESaveStep eStep;
    int nFile;
    int nError;
};

class FaultSaveStep : public FaultSave, public testing::WithParamInterface<CStepFault> {};

TEST_P(FaultSaveStep, LeavesEveryFileWholeAndTheStoreModified) {
    const CStepFault& fault = GetParam();
    if (fault.eStep == ESaveStep::Chown && ::geteuid() != 0)
        GTEST_SKIP() << "only root hands a new file to the old file's owner";
    int nFailed = 0;
    const bool bSaved = Save([&](ESaveStep eStep, int nFile) {
        if (eStep != fault.eStep || nFile != fault.nFile || nFailed > 0)
            return 0;
        ++nFailed;
        return fault.nError;
    });
    ASSERT_EQ(nFailed, 1) << "the step was never taken";
    // Every fault before the first replace leaves both files old. Only a
    // failed replace of file 2 comes after file 1 has been replaced: file 1
    // is new, file 2 old, and the marker and the copy of file 2 stay for the
    // next load to finish the set. The document stays modified either way,
    // and the next save writes both.
    const bool bAfterFirstReplace = fault.eStep == ESaveStep::Rename && fault.nFile == 2;
    ExpectFailedSave(bSaved, bAfterFirstReplace, bAfterFirstReplace);
    ExpectRetrySaves();
}

// The program stopped between the two replaces of a save (here: the second
// replace failed, which leaves the disk as a kill at that moment would): the
// next load finishes the set from the copy before it reads, says so, and
// reads the prices of the save whole.
TEST_F(FaultSave, ALoadFinishesASaveStoppedBetweenTwoReplaces) {
    EXPECT_FALSE(Save([](ESaveStep eStep, int nFile) {
        return eStep == ESaveStep::Rename && nFile == 2 ? EXDEV : 0;
    }));
    ASSERT_TRUE(ReadBytes(m_strFile1) == New().first);
    ASSERT_TRUE(ReadBytes(m_strFile2) == Old2());
    m_ui.m_listMessages.clear();
    m_store = CSiaStore();
    m_store.m_strFilePath = m_strFile1;
    ASSERT_TRUE(CSiaReader(m_store, m_ui).ReadSiaFile().bLoaded);
    ASSERT_EQ(m_ui.m_listMessages.size(), 1u);
    EXPECT_EQ(m_ui.m_listMessages[0].strText,
              FormatResource(CResourceTable::Text(1126),
                             {std::filesystem::canonical(m_strFile2).string()}));
    EXPECT_TRUE(ReadBytes(m_strFile2) == New().second);
    EXPECT_EQ(Listing(m_strFolder), (std::set<std::string>{"set.01S", "set.02S"}));
    EXPECT_EQ(Prices(), m_listNewPrices);
}

// A marker that names files a save never writes is not followed.
TEST_F(FaultSave, AMarkerNamingOtherFilesIsNotFollowed) {
    const std::string strVictim = m_dir.Write("victim", "not to be touched");
    const std::string strOther = m_dir.Write("other", "not a copy");
    std::ofstream(m_strFolder + "/set.tessaro-save") << strOther << "\t" << m_strFile1 << "\n"
                                                     << m_strFile2 + ".tessaro-abcdef"
                                                     << "\t" << strVictim << "\n";
    std::ofstream(m_strFile2 + ".tessaro-abcdef") << "planted";
    ASSERT_TRUE(Load());
    EXPECT_EQ(ReadBytes(strVictim), "not to be touched");
    EXPECT_TRUE(ReadBytes(m_strFile1) == Old1());
    EXPECT_FALSE(std::filesystem::exists(m_strFolder + "/set.tessaro-save"));
}

// Another program saving the set holds its lock (here: the test): a save
// waits for it, is refused with a message that names file 1, and writes
// nothing; once the lock is let go, the same save goes through.
TEST_F(FaultSave, ASaveIsRefusedWhileAnotherHoldsTheSetsLock) {
    CFileLock other;
    ASSERT_TRUE(other.Acquire(SaveLockPath(ResolvedSetBase(m_strFolder + "/set")), 0));
    m_ui.m_listMessages.clear();
    CSiaWriter writer(m_store, m_ui);
    writer.SetLockWait(50);
    EXPECT_FALSE(writer.SaveSiaFile().bSaved);
    EXPECT_EQ(LastMessage(m_ui), FormatResource(CResourceTable::Text(1170), {m_strFile1}));
    EXPECT_TRUE(ReadBytes(m_strFile1) == Old1());
    EXPECT_TRUE(ReadBytes(m_strFile2) == Old2());
    EXPECT_EQ(Listing(m_strFolder),
              (std::set<std::string>{"set.01S", "set.02S", "set.tessaro-lock"}));
    EXPECT_EQ(Prices(), m_listNewPrices);

    other.Release();
    ExpectRetrySaves();
}

// A load that finds a marker while the save that wrote it still holds the
// lock leaves marker and copies alone; once the lock is let go, the next
// load finishes the save.
TEST_F(FaultSave, ALoadLeavesTheMarkerOfASaveStillRunning) {
    ASSERT_FALSE(Save([](ESaveStep eStep, int nFile) {
        return eStep == ESaveStep::Rename && nFile == 2 ? EIO : 0;
    }));
    const std::set<std::string> setStopped = Listing(m_strFolder);
    ASSERT_EQ(setStopped.count("set.tessaro-save"), 1u);
    {
        CFileLock running;
        ASSERT_TRUE(running.Acquire(SaveLockPath(ResolvedSetBase(m_strFolder + "/set")), 0));
        ASSERT_TRUE(Load());
        EXPECT_TRUE(ReadBytes(m_strFile2) == Old2());
        std::set<std::string> setNow = Listing(m_strFolder);
        EXPECT_EQ(setNow.erase("set.tessaro-lock"), 1u);
        EXPECT_EQ(setNow, setStopped);
    }
    ASSERT_TRUE(Load());
    EXPECT_TRUE(ReadBytes(m_strFile2) == New().second);
    EXPECT_EQ(Listing(m_strFolder), (std::set<std::string>{"set.01S", "set.02S"}));
    EXPECT_EQ(Prices(), m_listNewPrices);
}

// A marker names copies for files that are not this set's in this folder:
// another tender's beside it, or a file of this set's name in another
// folder. Reading the set replaces none of them, and the planted copies stay.
TEST_F(FaultSave, AMarkerIsFollowedOnlyForTheFilesOfItsOwnSetInItsFolder) {
    fs::create_directories(m_strFolder + "/sub");
    const std::string strOther = m_strFolder + "/other.01S";
    const std::string strSub = m_strFolder + "/sub/set.01S";
    for (const std::string& strTarget : {strOther, strSub}) {
        SCOPED_TRACE(strTarget);
        WriteFile(strTarget, "not to be touched");
        WriteFile(strTarget + ".tessaro-abcdef", Old1());
        std::ofstream(m_strFolder + "/set.tessaro-save") << strTarget + ".tessaro-abcdef"
                                                         << "\t" << strTarget << "\n";
        ASSERT_TRUE(Load());
        EXPECT_EQ(ReadBytes(strTarget), "not to be touched");
        EXPECT_TRUE(ReadBytes(strTarget + ".tessaro-abcdef") == Old1());
        EXPECT_TRUE(ReadBytes(m_strFile1) == Old1());
    }
}

const CStepFault kStepFaults[] = {
    {"CreateTempNoSpace1", ESaveStep::CreateTemp, 1, ENOSPC},
    {"CreateTempNoSpace2", ESaveStep::CreateTemp, 2, ENOSPC},
    {"CreateTempReadOnlyFolder1", ESaveStep::CreateTemp, 1, EACCES},
    {"CreateTempReadOnlyFolder2", ESaveStep::CreateTemp, 2, EROFS},
    {"WriteDiskFull1", ESaveStep::Write, 1, ENOSPC},
    {"WriteDiskFull2", ESaveStep::Write, 2, ENOSPC},
    {"WriteIoError2", ESaveStep::Write, 2, EIO},
    {"Chmod1", ESaveStep::Chmod, 1, EPERM},
    {"Chmod2", ESaveStep::Chmod, 2, EPERM},
    {"Chown1", ESaveStep::Chown, 1, EPERM},
    {"Chown2", ESaveStep::Chown, 2, EPERM},
    {"Fsync1", ESaveStep::Sync, 1, EIO},
    {"Fsync2", ESaveStep::Sync, 2, ENOSPC},
    {"Close1", ESaveStep::Close, 1, EIO},
    {"Close2", ESaveStep::Close, 2, EDQUOT},
    {"Marker", ESaveStep::Marker, 1, ENOSPC},
    {"Rename1", ESaveStep::Rename, 1, EBUSY},
    {"Rename2", ESaveStep::Rename, 2, EXDEV},
};

INSTANTIATE_TEST_SUITE_P(FaultEachStep, FaultSaveStep, testing::ValuesIn(kStepFaults),
                         [](const testing::TestParamInfo<CStepFault>& info) {
                             return std::string(info.param.pszName);
                         });

// ---------------------------------------------------------------------------
// A full disk

// The disk fills up while a file is written: a short write, then an error.
TEST_F(FaultSave, DiskFullInTheMiddleOfAFile) {
    ASSERT_LT(Old1().size() * 2, Old2().size());
    const struct {
        const char* pszName;
        size_t nRoom; // bytes per file
        bool bFile1New;
    } arrCases[] = {
        {"no room at all", 0, false},
        {"half of file 1", Old1().size() / 2, false},
        {"room for file 1, half of file 2", Old2().size() / 2, false},
        {"one byte short of file 2", Old2().size() - 1, false},
    };
    for (const auto& c : arrCases) {
        SCOPED_TRACE(c.pszName);
        m_nSaved = 0;
        WriteFile(m_strFile1, Old1());
        WriteFile(m_strFile2, Old2());
        ASSERT_TRUE(Load());
        SetPrices();
        bool bSaved = true;
        {
            CFileSizeLimit limit(c.nRoom);
            ASSERT_TRUE(limit.Active());
            bSaved = Save();
        }
        ExpectFailedSave(bSaved, c.bFile1New);
        ExpectRetrySaves();
    }
}

// A real file system that is full, where this process may mount one (as
// root, in a mount namespace of its own; the rest of the system never sees
// it). Elsewhere the disk-full cases above stand in for it.
class CSmallFileSystem {
public:
    // An empty string when mounted, else why not.
    std::string Mount(const std::string& strFolder, size_t nBytes) {
        m_nOldNamespace = ::open("/proc/self/ns/mnt", O_RDONLY | O_CLOEXEC);
        if (m_nOldNamespace < 0 || ::unshare(CLONE_NEWNS) != 0)
            return std::string("no mount namespace of our own: ") + std::strerror(errno);
        if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
            return std::string("mounts cannot be made private: ") + std::strerror(errno);
        const std::string strOptions = "size=" + std::to_string(nBytes) + ",mode=0755";
        if (::mount("tmpfs", strFolder.c_str(), "tmpfs", MS_NOSUID | MS_NODEV,
                    strOptions.c_str()) != 0)
            return std::string("no tmpfs: ") + std::strerror(errno);
        m_strFolder = strFolder;
        return {};
    }
    ~CSmallFileSystem() {
        if (!m_strFolder.empty())
            ::umount2(m_strFolder.c_str(), MNT_DETACH);
        if (m_nOldNamespace >= 0) {
            ::setns(m_nOldNamespace, CLONE_NEWNS);
            ::close(m_nOldNamespace);
        }
    }

    // Fills the file system with a file of its own, leaving nFreePages.
    static bool Fill(const std::string& strFolder, size_t nFreePages) {
        const int nFd = ::open((strFolder + "/filler").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (nFd < 0)
            return false;
        const std::string strPage(kPage, 'f');
        off_t nSize = 0;
        for (;;) {
            const ssize_t nWritten = ::write(nFd, strPage.data(), strPage.size());
            if (nWritten <= 0)
                break;
            nSize += nWritten;
        }
        const bool bFull = errno == ENOSPC;
        const off_t nKeep = nSize - static_cast<off_t>(nFreePages * kPage);
        const bool bOk = bFull && nKeep >= 0 && ::ftruncate(nFd, nKeep) == 0;
        ::close(nFd);
        return bOk;
    }

    static constexpr size_t kPage = 4096;

private:
    int m_nOldNamespace = -1;
    std::string m_strFolder;
};

TEST_F(FaultSave, OnAFullFileSystem) {
    const size_t nPages1 = (Old1().size() + CSmallFileSystem::kPage - 1) / CSmallFileSystem::kPage;
    const size_t nPages2 = (Old2().size() + CSmallFileSystem::kPage - 1) / CSmallFileSystem::kPage;
    ASSERT_GT(nPages2, nPages1);
    const struct {
        const char* pszName;
        size_t nFreePages;
        bool bFile1New;
    } arrCases[] = {
        {"full", 0, false},
        {"room for file 1 only", nPages1, false},
    };
    for (const auto& c : arrCases) {
        SCOPED_TRACE(c.pszName);
        const std::string strSmall = m_dir.Path("small");
        fs::create_directory(strSmall);
        CSmallFileSystem small;
        const std::string strWhy = small.Mount(strSmall, 64 * CSmallFileSystem::kPage);
        if (!strWhy.empty())
            GTEST_SKIP() << "cannot mount a small file system here (" << strWhy
                         << "); FaultSave.DiskFullInTheMiddleOfAFile covers the full disk";
        WriteSet(strSmall);
        m_listNewPrices = Prices();
        m_nSaved = 0;
        ASSERT_TRUE(CSmallFileSystem::Fill(strSmall, c.nFreePages));
        const bool bSaved = Save();
        ::unlink((strSmall + "/filler").c_str());
        ExpectFailedSave(bSaved, c.bFile1New);
        ExpectRetrySaves();
    }
}

// ---------------------------------------------------------------------------
// Unpacking onto a full disk or into a read-only folder

class FaultUnpack : public testing::Test {
protected:
    void SetUp() override {
        CResourceTable::SetLanguage(ELanguage::German);
        fs::create_directory(m_dir.Path("tmp"));
        fs::create_directory(m_dir.Path("work"));
        fs::create_directory(m_dir.Path("outside"));
        m_env.Set("TMPDIR", m_dir.Path("tmp"));
    }

    std::string PrivateFolder(uid_t nUid = ::geteuid()) const {
        return m_dir.Path("tmp/tessaro-" + std::to_string(nUid));
    }
    void ClearWork() {
        fs::remove_all(m_dir.Path("work"));
        fs::create_directory(m_dir.Path("work"));
        fs::remove_all(PrivateFolder());
    }

    CTempDir m_dir;
    CScopedEnvironment m_env;
    const std::string m_strSia = Lines({HeaderRecord(), EndRecord(-1)}) + RandomBytes(3000, 1);
    const std::string m_strHierarchy = RandomBytes(100000, 2);
    const std::string m_strValid =
        PackedBytes(3, m_strSia.size(), m_strHierarchy.size(), Compress(m_strSia + m_strHierarchy));
};

// The disk fills up at each file the unpack writes in turn: the user is
// told which one, and the folder is as before.
TEST_F(FaultUnpack, DiskFullAtEachFileItWrites) {
    const size_t nCompressed = Compress(m_strHierarchy).size();
    ASSERT_GT(nCompressed, m_strHierarchy.size() + 16);
    ASSERT_LT(m_strSia.size(), m_strHierarchy.size());
    const struct {
        const char* pszName;
        size_t nRoom;
        std::string strReported;
    } arrCases[] = {
        {"the tender file", m_strSia.size() / 2, m_dir.Path("work/t.01S")},
        {"the hierarchy copy", m_strHierarchy.size() / 2, PrivateFolder() + "/TMP.01E"},
        {"the compressed hierarchy file",
         m_strHierarchy.size() + (nCompressed - m_strHierarchy.size()) / 2,
         m_dir.Path("work/t.01E")},
    };
    for (const auto& c : arrCases) {
        SCOPED_TRACE(c.pszName);
        ClearWork();
        const std::string strPacked = m_dir.Write("work/t.VSIA", m_strValid);
        std::string strPath = strPacked;
        CScriptedInteraction ui;
        bool bUnpacked = true;
        {
            CFileSizeLimit limit(c.nRoom);
            ASSERT_TRUE(limit.Active());
            bUnpacked = UnpackPackedFile(strPath, ui);
        }
        EXPECT_FALSE(bUnpacked);
        EXPECT_EQ(strPath, strPacked);
        ASSERT_EQ(ui.m_listMessages.size(), 1u);
        EXPECT_EQ(ui.m_listMessages[0].strText, Message(1036, c.strReported));
        EXPECT_EQ(Listing(m_dir.Path("work")), std::set<std::string>{"t.VSIA"});
        EXPECT_TRUE(ReadBytes(strPacked) == m_strValid);
        EXPECT_TRUE(Listing(PrivateFolder()).empty());
        // With room on the disk the same file unpacks.
        EXPECT_TRUE(UnpackPackedFile(strPath, ui));
    }
}

TEST_F(FaultUnpack, OnAFullFileSystem) {
    const std::string strSmall = m_dir.Path("small");
    fs::create_directory(strSmall);
    CSmallFileSystem small;
    const std::string strWhy = small.Mount(strSmall, 64 * CSmallFileSystem::kPage);
    if (!strWhy.empty())
        GTEST_SKIP() << "cannot mount a small file system here (" << strWhy
                     << "); FaultUnpack.DiskFullAtEachFileItWrites covers the full disk";
    const std::string strPacked = m_dir.Write("small/t.VSIA", m_strValid);
    ASSERT_TRUE(CSmallFileSystem::Fill(strSmall, 0));
    std::string strPath = strPacked;
    CScriptedInteraction ui;
    EXPECT_FALSE(UnpackPackedFile(strPath, ui));
    ASSERT_EQ(ui.m_listMessages.size(), 1u);
    EXPECT_EQ(ui.m_listMessages[0].strText, Message(1036, m_dir.Path("small/t.01S")));
    EXPECT_EQ(Listing(strSmall), (std::set<std::string>{"filler", "t.VSIA"}));
    EXPECT_TRUE(ReadBytes(strPacked) == m_strValid);
    EXPECT_TRUE(Listing(PrivateFolder()).empty());
}

// A folder that cannot be written: where the tender is, or the temporary
// directory. Root writes into any folder, so as root the operations run as
// "nobody".
TEST_F(FaultUnpack, ReadOnlyFolders) {
    const uid_t nUser = CAsOrdinaryUser::User();
    const std::string strOwnPrivate = PrivateFolder(nUser);
    const std::string strHierarchyFile = m_dir.Write("work/h.01E", Compress(m_strHierarchy));
    FaultSaveFixture set;
    set.WriteSet(m_dir.Path("work"));
    const std::string strPacked = m_dir.Write("work/t.VSIA", m_strValid);
    const struct {
        const char* pszName;
        const char* pszReadOnly; // the folder of the test made read-only
        std::function<bool(CScriptedInteraction&)> fnRun;
        std::string strMessage;
    } arrCases[] = {
        {"save into a read-only folder", "work",
         [&](CScriptedInteraction& ui) { return CSiaWriter(set.m_store, ui).SaveSiaFile().bSaved; },
         FormatResource(CResourceTable::Text(1291), {set.m_strFile1, CResourceTable::Text(1295)}) +
             "\n" + CResourceTable::Text(1292)},
        {"unpack into a read-only folder", "work",
         [&](CScriptedInteraction& ui) {
             std::string strPath = strPacked;
             return UnpackPackedFile(strPath, ui);
         },
         Message(1036, m_dir.Path("work/t.01S"))},
        {"unpack with a read-only temporary directory", "tmp",
         [&](CScriptedInteraction& ui) {
             std::string strPath = strPacked;
             return UnpackPackedFile(strPath, ui);
         },
         Message(1039, strOwnPrivate)},
        {"hierarchy file with a read-only temporary directory", "tmp",
         [&](CScriptedInteraction& ui) {
             std::string strPath = strHierarchyFile;
             return DecompressHierarchyFile(strPath, true, ui);
         },
         Message(1039, strOwnPrivate)},
    };
    const std::set<std::string> setWork = Listing(m_dir.Path("work"));
    for (const auto& c : arrCases) {
        SCOPED_TRACE(c.pszName);
        fs::remove_all(strOwnPrivate);
        std::vector<std::string> listOwned{m_dir.Path("work"), m_dir.Path("tmp")};
        for (const std::string& strName : setWork)
            listOwned.push_back(m_dir.Path("work/" + strName));
        CAsOrdinaryUser::Hand(listOwned);
        const std::string strReadOnly = m_dir.Path(c.pszReadOnly);
        ASSERT_EQ(::chmod(strReadOnly.c_str(), 0555), 0);
        CScriptedInteraction ui;
        bool bDone = true;
        {
            CAsOrdinaryUser user;
            if (!user.Ok()) {
                ::chmod(strReadOnly.c_str(), 0755);
                GTEST_SKIP() << "root cannot take the ids of nobody here: " << std::strerror(errno);
            }
            bDone = c.fnRun(ui);
        }
        ::chmod(strReadOnly.c_str(), 0755);
        EXPECT_FALSE(bDone);
        EXPECT_EQ(LastMessage(ui), c.strMessage);
        EXPECT_EQ(Listing(m_dir.Path("work")), setWork);
        EXPECT_TRUE(ReadBytes(set.m_strFile1) == FaultSaveFixture::Old1());
        EXPECT_TRUE(ReadBytes(set.m_strFile2) == FaultSaveFixture::Old2());
        EXPECT_TRUE(ReadBytes(strPacked) == m_strValid);
        EXPECT_TRUE(Listing(strOwnPrivate).empty());
    }
}

// ---------------------------------------------------------------------------
// Hostile packed files

// A tiny packed file that expands to gigabytes, or declares lengths far
// beyond its content: refused as damaged once the declared lengths are
// exceeded (or before anything is written), with bounded memory and nothing
// left behind. The disk takes no more than 16 MiB per file meanwhile; a
// larger file would be reported as not writable instead.
TEST_F(FaultUnpack, BombsAndHugeLengthsAreRefused) {
    const std::string strBomb = ZeroBomb(kBombBlocks);
    ASSERT_FALSE(strBomb.empty());
    const uint32_t nOverLimit = static_cast<uint32_t>(kMaxHierarchySize) + 1;
    const struct {
        const char* pszName;
        std::string strBytes;
    } arrCases[] = {
        {"bomb, tender and hierarchy", PackedBytes(3, 1000, 1000, strBomb)},
        {"bomb, tender only", PackedBytes(2, 1000, 0, strBomb)},
        {"bomb, empty tender", PackedBytes(2, 0, 0, strBomb)},
        {"bomb, hierarchy part over the hierarchy limit",
         PackedBytes(3, 1000, nOverLimit, strBomb)},
        {"bomb, huge description", PackedBytes(3, 1000, 1000, strBomb, 0xFFFFFFF0u)},
        {"huge lengths on a small stream",
         PackedBytes(3, 0xFFFFFFFEu, 0xFFFFFFFEu, Compress(m_strSia + m_strHierarchy))},
        {"huge tender length on a small stream",
         PackedBytes(2, 0xFFFFFFFEu, 0, Compress(m_strSia))},
        // Refused before anything is written: writing it would first meet
        // the disk's limit and be reported as a file that cannot be written.
        {"bomb, tender part beyond the 2 GiB the reader reads",
         PackedBytes(2, static_cast<uint32_t>(kMaxTenderSize) + 1, 0, strBomb)},
    };
    for (const auto& c : arrCases) {
        SCOPED_TRACE(c.pszName);
        ClearWork();
        const std::string strPacked = m_dir.Write("work/bomb.VSIA", c.strBytes);
        std::string strPath = strPacked;
        CScriptedInteraction ui;
        bool bUnpacked = true;
        const CPeakMemory memory;
        {
            CFileSizeLimit limit(16 << 20);
            ASSERT_TRUE(limit.Active());
            bUnpacked = UnpackPackedFile(strPath, ui);
        }
        EXPECT_LT(memory.GrowthMb(), kMemoryBoundMb);
        EXPECT_FALSE(bUnpacked);
        ASSERT_EQ(ui.m_listMessages.size(), 1u);
        EXPECT_EQ(ui.m_listMessages[0].strText, Message(1106, strPacked));
        EXPECT_EQ(Listing(m_dir.Path("work")), std::set<std::string>{"bomb.VSIA"});
        EXPECT_TRUE(Listing(PrivateFolder()).empty());
    }
}

// Unpacking puts files in place by renaming, which never writes through a
// link; and a link at either name is refused before anything is written,
// so neither the link nor what it points to changes.
TEST_F(FaultUnpack, NeverWritesThroughALink) {
    const std::string strVictim = m_dir.Write("outside/victim", "not to be touched");
    const struct {
        const char* pszLink;
        std::string strTarget;
    } arrCases[] = {
        {"t.01S", strVictim},
        {"t.01s", strVictim},
        {"t.01S", m_dir.Path("outside/new.01S")}, // dangling: would create it
        {"t.01E", strVictim},
        {"t.01E", m_dir.Path("outside/new.01E")},
    };
    for (const auto& c : arrCases) {
        SCOPED_TRACE(std::string(c.pszLink) + " -> " + c.strTarget);
        ClearWork();
        const std::string strPacked = m_dir.Write("work/t.VSIA", m_strValid);
        const std::string strLink = m_dir.Path(std::string("work/") + c.pszLink);
        fs::create_symlink(c.strTarget, strLink);
        std::string strPath = strPacked;
        CScriptedInteraction ui;
        EXPECT_FALSE(UnpackPackedFile(strPath, ui));
        ASSERT_EQ(ui.m_listMessages.size(), 1u);
        EXPECT_EQ(ui.m_listMessages[0].strText, Message(1035, strLink));
        EXPECT_TRUE(fs::is_symlink(strLink));
        EXPECT_EQ(fs::read_symlink(strLink), c.strTarget);
        EXPECT_EQ(ReadBytes(strVictim), "not to be touched");
        EXPECT_EQ(Listing(m_dir.Path("outside")), std::set<std::string>{"victim"});
        EXPECT_EQ(Listing(m_dir.Path("work")), (std::set<std::string>{"t.VSIA", c.pszLink}));
        EXPECT_TRUE(ReadBytes(strPacked) == m_strValid);
        EXPECT_TRUE(Listing(PrivateFolder()).empty());
    }
}

// The private folder prepared by someone else before we came: refused, and
// nothing written into it or where it points. (A link to a folder for the
// unpack is in test_packing.cpp.)
TEST_F(FaultUnpack, PrivateFolderPreparedBySomeoneElse) {
    const std::string strHierarchyFile = m_dir.Write("work/h.01E", Compress(m_strHierarchy));
    const std::string strPacked = m_dir.Write("work/t.VSIA", m_strValid);
    auto decompress = [&](CScriptedInteraction& ui) {
        std::string strPath = strHierarchyFile;
        return DecompressHierarchyFile(strPath, true, ui);
    };
    auto unpack = [&](CScriptedInteraction& ui) {
        std::string strPath = strPacked;
        return UnpackPackedFile(strPath, ui);
    };
    const std::string strElsewhere = m_dir.Path("outside");
    auto plantLink = [&] { fs::create_directory_symlink(strElsewhere, PrivateFolder()); };
    auto plantForeign = [&] {
        fs::create_directory(PrivateFolder());
        ::chmod(PrivateFolder().c_str(), 0777);
        ASSERT_EQ(::chown(PrivateFolder().c_str(), kOtherUid, kOtherUid), 0);
    };
    const struct {
        const char* pszName;
        std::function<void()> fnPlant;
        std::function<bool(CScriptedInteraction&)> fnRun;
        bool bNeedsRoot;
    } arrCases[] = {
        {"hierarchy file, link to a folder", plantLink, decompress, false},
        {"hierarchy file, someone else's folder", plantForeign, decompress, true},
        {"packed file, someone else's folder", plantForeign, unpack, true},
    };
    for (const auto& c : arrCases) {
        SCOPED_TRACE(c.pszName);
        if (c.bNeedsRoot && ::geteuid() != 0) {
            std::cout << "skipped without root (only root can give a folder away): " << c.pszName
                      << "\n";
            continue;
        }
        fs::remove_all(PrivateFolder());
        c.fnPlant();
        CScriptedInteraction ui;
        EXPECT_FALSE(c.fnRun(ui));
        ASSERT_EQ(ui.m_listMessages.size(), 1u);
        EXPECT_EQ(ui.m_listMessages[0].strText, Message(1039, PrivateFolder()));
        EXPECT_TRUE(Listing(PrivateFolder()).empty());
        EXPECT_TRUE(Listing(strElsewhere).empty());
        EXPECT_EQ(Listing(m_dir.Path("work")), (std::set<std::string>{"h.01E", "t.VSIA"}));
        if (c.bNeedsRoot) {
            struct stat info {};
            ASSERT_EQ(::lstat(PrivateFolder().c_str(), &info), 0);
            EXPECT_EQ(info.st_uid, kOtherUid);
            EXPECT_EQ(info.st_mode & 07777, 0777u);
        }
    }
}

// Our own folder, left open to others for a while, where someone planted a
// link at the name of a copy: the copy replaces the link, or is written
// under a name of its own; what the link points to is never written, and a
// failed decompression leaves no copy.
TEST_F(FaultUnpack, LinkPlantedInAnOpenedPrivateFolder) {
    const std::string strVictim = m_dir.Write("outside/victim", "not to be touched");
    const std::string strGood = m_dir.Write("work/good.01E", Compress(m_strHierarchy));
    const std::string strDamaged = m_dir.Write("work/bad.01E", "no bzip2 at all");
    const std::string strLink = PrivateFolder() + "/TMP.01E";
    const struct {
        const char* pszName;
        // Runs the case; strCopy is the path of the copy it made, if any.
        std::function<bool(CScriptedInteraction&, std::string& strCopy)> fnRun;
        std::optional<std::string> strCopy; // the copy afterwards; nothing: none
    } arrCases[] = {
        {"hierarchy file",
         [&](CScriptedInteraction& ui, std::string& strCopy) {
             strCopy = strGood;
             return DecompressHierarchyFile(strCopy, false, ui);
         },
         m_strHierarchy},
        {"damaged hierarchy file",
         [&](CScriptedInteraction& ui, std::string& strCopy) {
             std::string strPath = strDamaged;
             strCopy.clear();
             return !DecompressHierarchyFile(strPath, false, ui) &&
                    LastMessage(ui) == Message(1105, strDamaged);
         },
         std::nullopt},
        {"packed file",
         [&](CScriptedInteraction& ui, std::string& strCopy) {
             std::string strPath = m_dir.Write("work/t.VSIA", m_strValid);
             strCopy = strLink;
             return UnpackPackedFile(strPath, ui);
         },
         m_strHierarchy},
    };
    for (const auto& c : arrCases) {
        SCOPED_TRACE(c.pszName);
        fs::remove_all(PrivateFolder());
        fs::create_directory(PrivateFolder());
        ::chmod(PrivateFolder().c_str(), 0777);
        fs::create_symlink(strVictim, strLink);
        CScriptedInteraction ui;
        std::string strCopy;
        EXPECT_TRUE(c.fnRun(ui, strCopy));
        EXPECT_EQ(ReadBytes(strVictim), "not to be touched");
        struct stat info {};
        ASSERT_EQ(::lstat(PrivateFolder().c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 07777, 0700u);
        std::set<std::string> setExpected;
        if (c.strCopy) {
            EXPECT_FALSE(fs::is_symlink(strCopy));
            EXPECT_TRUE(ReadBytes(strCopy) == *c.strCopy);
            setExpected.insert(fs::path(strCopy).filename().string());
        }
        // A link that is not at the name of a copy stays, harmless.
        if (strCopy != strLink)
            setExpected.insert("TMP.01E");
        EXPECT_EQ(Listing(PrivateFolder()), setExpected);
    }
}

// ---------------------------------------------------------------------------
// Hierarchy files that expand beyond the limit

TEST_F(FaultUnpack, HierarchyFileOverTheLimitIsRefused) {
    constexpr uint64_t nLimit = 1 << 20;
    const struct {
        const char* pszName;
        std::string strStream;
        bool bOk;
    } arrCases[] = {
        {"exactly the limit", Compress(std::string(nLimit, 'B')), true},
        {"one byte over", Compress(std::string(nLimit + 1, 'B')), false},
        {"bomb of gigabytes", ZeroBomb(kBombBlocks), false},
    };
    for (const auto& c : arrCases) {
        SCOPED_TRACE(c.pszName);
        ASSERT_FALSE(c.strStream.empty());
        fs::remove_all(PrivateFolder());
        fs::remove(m_dir.Path("work/h.01EE"));
        const std::string strFile = m_dir.Write("work/h.01E", c.strStream);
        std::string strPath = strFile;
        CScriptedInteraction ui;
        bool bDone = false;
        const CPeakMemory memory;
        {
            // More than the limit would be reported as a full disk.
            CFileSizeLimit limit(2 * nLimit);
            ASSERT_TRUE(limit.Active());
            bDone = DecompressHierarchyFile(strPath, true, ui, nLimit);
        }
        EXPECT_LT(memory.GrowthMb(), kMemoryBoundMb);
        EXPECT_EQ(bDone, c.bOk);
        if (c.bOk) {
            EXPECT_TRUE(ui.m_listMessages.empty());
            EXPECT_EQ(fs::file_size(strPath), nLimit);
            EXPECT_EQ(fs::file_size(m_dir.Path("work/h.01EE")), nLimit);
        } else {
            ASSERT_EQ(ui.m_listMessages.size(), 1u);
            EXPECT_EQ(ui.m_listMessages[0].strText, Message(1105, strFile));
            EXPECT_EQ(strPath, strFile);
            EXPECT_TRUE(Listing(PrivateFolder()).empty());
            EXPECT_EQ(Listing(m_dir.Path("work")), std::set<std::string>{"h.01E"});
        }
    }
}

} // namespace
} // namespace tessaro
