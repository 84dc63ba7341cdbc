// The bzip2 stream routines and packed files: round trips, the exact header
// layout, and packed files that are damaged in one way each.

#include "ctestsupport.h"
#include "packing/cbzip2stream.h"
#include "packing/cpackedfile.h"
#include "platform/cplatformfolder.h"
#include "res/cresourcetable.h"

#include <gtest/gtest.h>

#include <chrono>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace tessaro {
namespace {

using namespace test;
namespace fs = std::filesystem;

// Exercises compression and packing from two sides. The stream tests work mainly in memory: they
// compress generated bytes, decompress them into a list of targets that split the output by
// length, and compare contents and result code. The packed-file tests use a fixture that writes a
// packed file into a temporary folder, unpack it there, then compare the bytes, the folder
// listings and the messages recorded by a scripted user interface. Many tests loop over a table of
// cases whose order can matter, because files and recorded messages carry over. The resource
// language and TMPDIR are process-wide, so the fixture sets both before each of its tests.
constexpr uint32_t kRest = kRestOfStream;

// Bytes that do not repeat in a short cycle, with stretches of text between
// them, so that the compressed stream is not trivially small.
std::string VariedBytes(size_t nSize, uint32_t nSeed = 1) {
    // A linear congruential generator drives the choice, so the same size and seed give the same
    // bytes on each run. The top four bits are below 4 in about a quarter of the steps, which
    // append the 27-byte text; the other steps append one byte from bits 16 to 23, because the low
    // bits of such a generator repeat quickly.
    std::string strBytes;
    strBytes.reserve(nSize);
    uint32_t nState = nSeed;
    while (strBytes.size() < nSize) {
        nState = nState * 1103515245u + 12345u;
        if ((nState >> 28) < 4)
            strBytes += "G 211 112.300 Beton C25/30 ";
        else
            strBytes += static_cast<char>(nState >> 16);
    }
    // The last step may have appended a whole text beyond the wanted size; this cuts the result to
    // exactly nSize.
    strBytes.resize(nSize);
    return strBytes;
}

bool Bzip2Accepts(const std::string& strPath) {
    // Asks the installed bzip2 program to test the file, as a judge independent of the code under
    // test. The path goes to a shell inside single quotes, so it must not contain one itself. A
    // missing bzip2 program also gives false.
    return std::system(("bzip2 -t '" + strPath + "' 2>/dev/null").c_str()) == 0;
}

std::string Message(int nId, const std::string& strArg) {
    // Looks the text up when called, so the expected message follows the language that is set at
    // that moment. A test that switches language must do so before it builds its expectation.
    return FormatResource(CResourceTable::Text(nId), {strArg});
}

// ---------------------------------------------------------------------------
// Stream routines

TEST(Bzip2Stream, RoundTripThroughOneTarget) {
    // The sizes sit on both sides of 65536, where a loop that works in chunks is most likely to
    // lose or repeat a byte. The last case expands a very small stream to 2,000,003 bytes, so
    // output must go on being drained long after the input has been read.
    const struct {
        const char* pszName;
        std::string strPlain;
    } arrCases[] = {
        {"empty", ""},
        {"one byte", "A"},
        {"one byte short of a chunk", VariedBytes(65535)},
        {"one chunk", VariedBytes(65536)},
        {"one byte over a chunk", VariedBytes(65537)},
        {"several chunks", VariedBytes(250000, 7)},
        {"more than a bzip2 block, repetitive", std::string(2000000, 'x') + "end"},
    };
    for (const auto& c : arrCases) {
        SCOPED_TRACE(c.pszName);
        const std::string strCompressed = Compress(c.strPlain);
        ASSERT_GE(strCompressed.size(), 4u);
        // Holds for empty input too: bzip2 still writes a stream header and an end marker when
        // there is no content.
        EXPECT_EQ(strCompressed.substr(0, 4), "BZh9"); // block size 9
        std::istringstream in(strCompressed);
        std::ostringstream out;
        std::vector<CUnpackTarget> targets{{"out", "", kRest, false, &out}};
        // Starts as a failure value, so that Ok below can come only from the call.
        EStreamResult eResult = EStreamResult::InitFailed;
        EXPECT_TRUE(DecompressStream(in, targets, &eResult));
        EXPECT_EQ(eResult, EStreamResult::Ok);
        // Compared inside EXPECT_TRUE so that a mismatch prints the size and not up to two million
        // bytes.
        EXPECT_TRUE(out.str() == c.strPlain) << "size " << out.str().size();
    }
}

TEST(Bzip2Stream, SplitsIntoTargetsByLength) {
    const std::string strPlain = VariedBytes(200000, 3);
    const std::string strCompressed = Compress(strPlain);
    // Each list must account for exactly 200000 bytes, with kRest standing for what the targets
    // before it leave over. In the chunk-edge case 65536 + 65536 = 131072 bytes go to the first
    // two targets and 68928 to the third. Zero-length targets must stay empty without disturbing
    // their neighbours.
    const struct {
        const char* pszName;
        std::vector<uint32_t> listLengths;
    } arrCases[] = {
        {"boundary inside a chunk", {100000, kRest}},
        {"boundary inside a chunk, both exact", {100000, 100000}},
        {"boundary on a chunk edge", {65536, 65536, kRest}},
        {"empty first", {0, kRest}},
        {"empty last", {200000, 0}},
        {"one byte, then the rest", {1, 199999}},
        {"all but one byte", {199999, 1}},
        {"rest, then an empty one", {kRest, 0}},
    };
    for (const auto& c : arrCases) {
        SCOPED_TRACE(c.pszName);
        // Sized once and not grown afterwards, because the targets keep pointers to its elements.
        std::vector<std::ostringstream> vecOut(c.listLengths.size());
        std::vector<CUnpackTarget> targets;
        for (size_t i = 0; i < c.listLengths.size(); ++i)
            targets.push_back({"t" + std::to_string(i), "", c.listLengths[i], false, &vecOut[i]});
        std::istringstream in(strCompressed);
        ASSERT_TRUE(DecompressStream(in, targets));
        // Walks through the plain text in step with the targets. For {kRest, 0} the first target
        // takes 200000 bytes and moves the offset to 200000; substr at exactly the end is allowed
        // and gives the empty string expected of the second.
        size_t nOffset = 0;
        for (size_t i = 0; i < c.listLengths.size(); ++i) {
            const size_t nLength =
                c.listLengths[i] == kRest ? strPlain.size() - nOffset : c.listLengths[i];
            EXPECT_TRUE(vecOut[i].str() == strPlain.substr(nOffset, nLength)) << "target " << i;
            nOffset += nLength;
        }
        // Checks the table itself: a list that left part of the text uncovered would otherwise
        // pass unnoticed.
        EXPECT_EQ(nOffset, strPlain.size());
    }
}

TEST(Bzip2Stream, RefusesBadStreamsAndNeverWritesPastTheTargets) {
    const std::string strPlain = VariedBytes(1000, 5);
    const std::string strStream = Compress(strPlain);
    std::string strFlipped = strStream;
    // Flips one bit in the middle of the stream. The four header bytes stay intact, so the refusal
    // has to come from decoding the block or from its checksum.
    strFlipped[strFlipped.size() / 2] ^= 0x10;
    // Truncated means that the stream ran out before its end marker or before the declared lengths
    // were filled: {600, 500} asks for 1100 bytes of 1000. TooMuchData means that something was
    // left over, either content, as with {400, 500}, or input after the end marker, even when the
    // target takes the rest. A length of 0xFFFFFFF0 counts as a real length and not as kRest.
    const struct {
        const char* pszName;
        std::string strInput;
        std::vector<uint32_t> listLengths;
        EStreamResult eExpected;
    } arrCases[] = {
        {"declared longer than the content", strStream, {1001}, EStreamResult::Truncated},
        {"second target not reached", strStream, {600, 500}, EStreamResult::Truncated},
        {"huge declared length", strStream, {0xFFFFFFF0u}, EStreamResult::Truncated},
        {"declared shorter than the content", strStream, {999}, EStreamResult::TooMuchData},
        {"two targets, too short", strStream, {400, 500}, EStreamResult::TooMuchData},
        {"stream cut in the middle",
         strStream.substr(0, strStream.size() / 2),
         {kRest},
         EStreamResult::Truncated},
        {"last byte missing",
         strStream.substr(0, strStream.size() - 1),
         {kRest},
         EStreamResult::Truncated},
        {"empty input", "", {kRest}, EStreamResult::Truncated},
        {"not bzip2", "SIA 451 tender, not compressed at all", {kRest}, EStreamResult::Damaged},
        {"corrupt byte", strFlipped, {kRest}, EStreamResult::Damaged},
        {"a byte after the stream", strStream + "x", {kRest}, EStreamResult::TooMuchData},
        {"a second stream after the stream",
         strStream + strStream,
         {kRest},
         EStreamResult::TooMuchData},
    };
    for (const auto& c : arrCases) {
        SCOPED_TRACE(c.pszName);
        std::vector<std::ostringstream> vecOut(c.listLengths.size());
        std::vector<CUnpackTarget> targets;
        for (size_t i = 0; i < c.listLengths.size(); ++i)
            targets.push_back({"t" + std::to_string(i), "", c.listLengths[i], false, &vecOut[i]});
        std::istringstream in(c.strInput);
        // Starts as Ok, the one value that no case expects, so a failing call that leaves the
        // result unset is noticed.
        EStreamResult eResult = EStreamResult::Ok;
        EXPECT_FALSE(DecompressStream(in, targets, &eResult));
        EXPECT_EQ(eResult, c.eExpected);
        // A refused stream may already have delivered part of its content, so just the upper bound
        // is checked. Targets with kRest have no bound to exceed.
        for (size_t i = 0; i < c.listLengths.size(); ++i)
            if (c.listLengths[i] != kRest) {
                EXPECT_LE(vecOut[i].str().size(), c.listLengths[i]) << "target " << i;
            }
    }
}

// An output that takes nLimit bytes and then refuses.
class CLimitedBuf : public std::streambuf {
public:
    explicit CLimitedBuf(size_t nLimit) : m_nLimit(nLimit) {}
    // Bytes still accepted; it counts down with each write and stays at zero once used up.
    size_t m_nLimit;

protected:
    // Reports fewer bytes than it was offered when the limit is reached, which makes
    // std::ostream::write set badbit. With a limit of 1000, a write of 4096 takes 1000 and leaves
    // 0, and the next write takes nothing. The data pointer is never read.
    std::streamsize xsputn(const char*, std::streamsize nCount) override {
        const std::streamsize nTake = std::min<std::streamsize>(nCount, m_nLimit);
        m_nLimit -= static_cast<size_t>(nTake);
        return nTake;
    }
    // The buffer sets up no put area, so single characters arrive here. They draw on the same
    // limit through xsputn, which accepts a null pointer because it does not look at the data.
    int_type overflow(int_type ch) override {
        return xsputn(nullptr, 1) == 1 ? ch : traits_type::eof();
    }
};

TEST(Bzip2Stream, FailedWritesFail) {
    const std::string strPlain = VariedBytes(300000, 9);
    {
        SCOPED_TRACE("compress into a full output");
        std::istringstream in(strPlain);
        // The pseudo-random bytes in the text do not compress, so the stream is far longer than
        // 1000 bytes and the limit is sure to be hit.
        CLimitedBuf buffer(1000);
        std::ostream out(&buffer);
        EXPECT_FALSE(CompressStream(in, out));
    }
    {
        SCOPED_TRACE("decompress into a full output");
        std::istringstream in(Compress(strPlain));
        // Takes a third of the 300000 bytes, so the failure comes in the middle of a valid stream
        // and must be reported as WriteFailed, not as a fault of the input.
        CLimitedBuf buffer(100000);
        std::ostream out(&buffer);
        std::vector<CUnpackTarget> targets{{"t", "", kRest, false, &out}};
        EStreamResult eResult = EStreamResult::Ok;
        EXPECT_FALSE(DecompressStream(in, targets, &eResult));
        EXPECT_EQ(eResult, EStreamResult::WriteFailed);
    }
}

TEST(Bzip2Stream, CompressFileTo) {
#ifdef _WIN32
    GTEST_SKIP() << "the bzip2 tool it is checked with is a Linux program";
#else
    CTempDir dir;
    const std::string strPlain = VariedBytes(70000, 11);
    const std::string strSource = dir.Write("source", strPlain);
    fs::create_directory(dir.Path("out"));
    const std::string strTarget = dir.Write("out/target.01E", "older file");
    // The failing cases come first, while the target still holds "older file"; the last case
    // replaces it, and the checks after the loop read what that case wrote.
    const struct {
        const char* pszName;
        std::string strSource;
        std::string strTarget;
        bool bOk;
        std::string strMessagePath; // empty: no message
    } arrCases[] = {
        {"missing source", dir.Path("missing"), strTarget, false, dir.Path("missing")},
        {"target folder missing", strSource, dir.Path("gone/target.01E"), false,
         dir.Path("gone/target.01E")},
        {"replaces the target", strSource, strTarget, true, ""},
    };
    for (const auto& c : arrCases) {
        SCOPED_TRACE(c.pszName);
        CScriptedInteraction ui;
        // Reads the existing target even in the case that names another one, so a failure is shown
        // to leave it alone whichever path could not be opened.
        const std::string strBefore = ReadBytes(strTarget);
        EXPECT_EQ(CompressFileTo(c.strSource, c.strTarget, ui), c.bOk);
        if (c.strMessagePath.empty()) {
            EXPECT_TRUE(ui.m_listMessages.empty());
        } else {
            ASSERT_EQ(ui.m_listMessages.size(), 1u);
            EXPECT_EQ(ui.m_listMessages[0].strText, Message(1036, c.strMessagePath));
        }
        // Also proves that no partly written or temporary file stays behind in the target folder,
        // after success or failure.
        EXPECT_EQ(Listing(dir.Path("out")), std::set<std::string>{"target.01E"});
        if (!c.bOk) {
            EXPECT_EQ(ReadBytes(strTarget), strBefore);
        }
    }
    std::istringstream in(ReadBytes(strTarget));
    std::ostringstream out;
    std::vector<CUnpackTarget> targets{{"t", "", kRest, false, &out}};
    EXPECT_TRUE(DecompressStream(in, targets));
    EXPECT_TRUE(out.str() == strPlain);
    EXPECT_TRUE(Bzip2Accepts(strTarget));
#endif
}

// ---------------------------------------------------------------------------
// Packed files

// Points the temporary directory at a folder of the test and restores it.
class PackedFileTest : public testing::Test {
protected:
    // The language is set first because both the messages and the description in the header depend
    // on it. The four store fields are the values that kDescription spells out, so a change here
    // needs the same change there.
    void SetUp() override {
        CResourceTable::SetLanguage(ELanguage::German);
        fs::create_directory(m_dir.Path("tmp"));
        fs::create_directory(m_dir.Path("work"));
        m_env.Set("TMPDIR", m_dir.Path("tmp"));
        m_store.m_strProjectId = "24031";
        m_store.m_strProjectName = "ZFH Im Grütacker";
        m_store.m_strDocumentId = "000001";
        m_store.m_strSiaVersion = "12";
    }
    // The language is static state; without this the French test would pass its setting on to
    // whatever test runs next in the process.
    void TearDown() override { CResourceTable::SetLanguage(ELanguage::German); }

    // Lies below the redirected TMPDIR. SetUp does not create it, so a test can tell whether
    // unpacking did.
    std::string PrivateFolder() const { return m_dir.Path("tmp/" + PrivateFolderName()); }

    // Packs the bytes (and the hierarchy bytes, when given) into
    // work/tender.VSIA and returns its path.
    std::string Pack(const std::string& strSia, const std::optional<std::string>& strHierarchy) {
        const std::string strSiaPath = m_dir.Write("sources.01S", strSia);
        // An empty path stands for "no hierarchy". An optional that holds an empty string is a
        // different case: it gives a real file of length 0, which is packed as a second file.
        const std::string strHierarchyPath =
            strHierarchy ? m_dir.Write("sources.01E.plain", *strHierarchy) : "";
        const std::string strPacked = m_dir.Path("work/tender.VSIA");
        // The hierarchy is the first argument, although the tender comes first in the stream.
        // EXPECT is used because the ASSERT macros return without a value and do not compile in a
        // function that returns a string.
        EXPECT_TRUE(WritePackedFile(strHierarchyPath, strSiaPath, strPacked, m_dir.Path("pack"),
                                    m_store, m_ui));
        EXPECT_TRUE(m_ui.m_listMessages.empty());
        return strPacked;
    }

    CTempDir m_dir;
    CSiaStore m_store;
    // Collects messages over the whole test. Pack expects it to be empty, so a test that provokes
    // a message must clear the list before it expects silence again.
    CScriptedInteraction m_ui;
    // Declared after m_dir and therefore destroyed before it, while the folder TMPDIR points to
    // still exists.
    CScopedEnvironment m_env;
};

// Name and value are separated by a tab, lines by a single line feed, and nothing follows the last
// value. Its size in bytes enters the header and the offsets below, so it must match the packed
// text byte for byte.
const std::string kDescription = "Prj-ID:\t24031\nPrj-Bezeichnung:\tZFH Im Grütacker\n"
                                 "Dok-ID:\t000001\nSIA Version:\t12";

TEST_F(PackedFileTest, IsPackedFileLooksAtTheFirstSixBytes) {
    fs::create_directory(m_dir.Path("folder"));
    const struct {
        const char* pszName;
        std::optional<std::string> strBytes; // nothing: no such file
        bool bPacked;
    } arrCases[] = {
        {"magic only", "SIA_BZ", true},
        {"magic and more", "SIA_BZ\x01\x00\x00\x00 whatever", true},
        {"five bytes", "SIA_B", false},
        {"empty", "", false},
        {"lower case", "sia_bz\x01\x00\x00\x00", false},
        {"a tender", "A        001002", false},
        {"no such file", std::nullopt, false},
    };
    for (const auto& c : arrCases) {
        SCOPED_TRACE(c.pszName);
        // The names are chosen against the content: a file with a foreign extension can be packed,
        // and the .VSIA name of an absent file does not help it.
        const std::string strPath =
            c.strBytes ? m_dir.Write("probe.anything", *c.strBytes) : m_dir.Path("missing.VSIA");
        EXPECT_EQ(IsPackedFile(strPath), c.bPacked);
    }
    EXPECT_FALSE(IsPackedFile(m_dir.Path("folder")));
}

TEST_F(PackedFileTest, HeaderLayout) {
    // The count includes the description: 2 for description and tender, 3 with a hierarchy. The
    // lengths are four bytes each, lowest byte first: description, tender (5 for "A 1\r\n"),
    // hierarchy (7 for "BKP 2\r\n"). The strings are built with an explicit size because a plain
    // literal would end at its first zero byte.
    const struct {
        const char* pszName;
        std::optional<std::string> strHierarchy;
        std::string strLengths; // count, description length, file lengths
    } arrCases[] = {
        {"without hierarchy", std::nullopt,
         std::string("\x02\0\0\0", 4) + U32(kDescription.size()) + std::string("\x05\0\0\0", 4)},
        {"with hierarchy", std::string("BKP 2\r\n"),
         std::string("\x03\0\0\0", 4) + U32(kDescription.size()) + std::string("\x05\0\0\0", 4) +
             std::string("\x07\0\0\0", 4)},
    };
    for (const auto& c : arrCases) {
        SCOPED_TRACE(c.pszName);
        const std::string strPacked = Pack("A 1\r\n", c.strHierarchy);
        // Six bytes of magic and four of version make 10. Count, description length and one file
        // length bring the description to offset 22, and a second file length moves it to 26.
        const std::string strExpected =
            std::string("SIA_BZ\x01\0\0\0", 10) + c.strLengths + kDescription;
        const std::string strBytes = ReadBytes(strPacked);
        // Must stop the test on failure, since substr throws when its start lies beyond the end.
        ASSERT_GT(strBytes.size(), strExpected.size());
        EXPECT_EQ(strBytes.substr(0, strExpected.size()), strExpected);
        // The stream follows the description directly.
        EXPECT_EQ(strBytes.substr(strExpected.size(), 4), "BZh9");
        // The work file holds both files, for the caller to delete.
        EXPECT_EQ(ReadBytes(m_dir.Path("pack")), "A 1\r\n" + c.strHierarchy.value_or(""));
    }
    EXPECT_EQ(Listing(m_dir.Path("work")), std::set<std::string>{"tender.VSIA"});
}

TEST_F(PackedFileTest, DescriptionInTheRunningLanguage) {
    CResourceTable::SetLanguage(ELanguage::French);
    const std::string strBytes = ReadBytes(Pack("A 1\r\n", std::nullopt));
    const std::string strFrench = "ID proj.:\t24031\nDésignation proj.:\tZFH Im Grütacker\n"
                                  "ID doc.:\t000001\nVersion SIA:\t12";
    // The description length follows magic, version and count: 6 + 4 + 4 = 14. With a tender
    // alone, one more length follows and the text starts at 14 + 4 + 4 = 22.
    EXPECT_EQ(strBytes.substr(14, 4), U32(strFrench.size()));
    EXPECT_EQ(strBytes.substr(22, strFrench.size()), strFrench);
}

TEST_F(PackedFileTest, StreamPartIsStandardBzip2) {
#ifdef _WIN32
    GTEST_SKIP() << "the bzip2 tool it is checked with is a Linux program";
#else
    const std::string strSia = VariedBytes(100000, 21);
    const std::string strHierarchy = VariedBytes(30000, 22);
    const std::string strBytes = ReadBytes(Pack(strSia, strHierarchy));
    // Two file lengths are present, so the header takes 26 bytes before the description. What
    // follows must be one bzip2 stream over the tender and then the hierarchy, with no mark
    // between them; the boundary is known from the header alone.
    const std::string strStream =
        m_dir.Write("stream.bz2", strBytes.substr(26 + kDescription.size()));
    EXPECT_TRUE(Bzip2Accepts(strStream));
    const std::string strCommand =
        "bzip2 -dc '" + strStream + "' > '" + m_dir.Path("stream.out") + "'";
    ASSERT_EQ(std::system(strCommand.c_str()), 0);
    EXPECT_TRUE(ReadBytes(m_dir.Path("stream.out")) == strSia + strHierarchy);
#endif
}

TEST_F(PackedFileTest, WriteReportsFilesThatCannotBeOpened) {
    const std::string strSia = m_dir.Write("t.01S", "A 1\r\n");
    const std::string strHierarchy = m_dir.Write("t.01E.plain", "B 1\r\n");
    const std::string strPacked = m_dir.Path("work/t.VSIA");
    // Each case makes exactly one of the four paths unusable and expects one message that names
    // it. In the last case the packed file's own path is fine, yet nothing may be left there
    // either.
    const struct {
        const char* pszName;
        std::string strHierarchy, strSia, strPacked, strWork;
        std::string strReported;
    } arrCases[] = {
        {"tender missing", "", m_dir.Path("gone.01S"), strPacked, m_dir.Path("pack"),
         m_dir.Path("gone.01S")},
        {"hierarchy missing", m_dir.Path("gone.01E"), strSia, strPacked, m_dir.Path("pack"),
         m_dir.Path("gone.01E")},
        {"packed file's folder missing", strHierarchy, strSia, m_dir.Path("gone/t.VSIA"),
         m_dir.Path("pack"), m_dir.Path("gone/t.VSIA")},
        {"work file's folder missing", strHierarchy, strSia, strPacked, m_dir.Path("gone/pack"),
         m_dir.Path("gone/pack")},
    };
    for (const auto& c : arrCases) {
        SCOPED_TRACE(c.pszName);
        CScriptedInteraction ui;
        EXPECT_FALSE(
            WritePackedFile(c.strHierarchy, c.strSia, c.strPacked, c.strWork, m_store, ui));
        ASSERT_EQ(ui.m_listMessages.size(), 1u);
        EXPECT_EQ(ui.m_listMessages[0].strText, Message(1036, c.strReported));
        EXPECT_TRUE(Listing(m_dir.Path("work")).empty());
    }
}

TEST_F(PackedFileTest, PacksAReadOnlyTender) {
    if (::geteuid() == 0)
        GTEST_SKIP() << "root writes read-only files anyway";
    const std::string strSia = m_dir.Write("ro.01S", "A 1\r\n");
    // Takes away write permission, so packing succeeds only if it opens the tender for reading
    // alone. Root is skipped because the permission bits would not stop it.
    fs::permissions(strSia, fs::perms::owner_read | fs::perms::group_read);
    EXPECT_TRUE(
        WritePackedFile("", strSia, m_dir.Path("work/ro.VSIA"), m_dir.Path("pack"), m_store, m_ui));
    EXPECT_TRUE(m_ui.m_listMessages.empty());
}

TEST_F(PackedFileTest, RoundTrip) {
    const struct {
        const char* pszName;
        std::string strSia;
        std::optional<std::string> strHierarchy;
    } arrCases[] = {
        {"tender only", Lines({HeaderRecord(), EndRecord(-1)}), std::nullopt},
        {"larger tender only", VariedBytes(200000, 31), std::nullopt},
        {"boundary inside a decompressed chunk", VariedBytes(100000, 32), VariedBytes(40000, 33)},
        {"empty hierarchy file", Lines({HeaderRecord(), EndRecord(-1)}), std::string()},
    };
    for (const auto& c : arrCases) {
        SCOPED_TRACE(c.pszName);
        // The private folder of the case before would hide whether this one created it; a tender
        // without a hierarchy must not.
        fs::remove_all(PrivateFolder());
        std::string strPath = Pack(c.strSia, c.strHierarchy);
        ASSERT_TRUE(IsPackedFile(strPath));
        // Takes the path by reference: on success it names the unpacked tender instead of the
        // packed file, and the packed file itself is gone, as the listings below show.
        ASSERT_TRUE(UnpackPackedFile(strPath, m_ui));
        EXPECT_TRUE(m_ui.m_listMessages.empty());
        EXPECT_EQ(strPath, m_dir.Path("work/tender.01S"));
        EXPECT_TRUE(ReadBytes(strPath) == c.strSia);
        if (!c.strHierarchy) {
            EXPECT_EQ(Listing(m_dir.Path("work")), std::set<std::string>{"tender.01S"});
            EXPECT_FALSE(fs::exists(PrivateFolder()));
        } else {
            EXPECT_EQ(Listing(m_dir.Path("work")),
                      (std::set<std::string>{"tender.01E", "tender.01S"}));
            // The hierarchy is delivered twice: plain as TMP.01E in the private folder, and
            // compressed again as tender.01E next to the tender.
            EXPECT_EQ(Listing(PrivateFolder()), std::set<std::string>{"TMP.01E"});
            EXPECT_TRUE(ReadBytes(PrivateFolder() + "/TMP.01E") == *c.strHierarchy);
            std::istringstream in(ReadBytes(m_dir.Path("work/tender.01E")));
            std::ostringstream out;
            std::vector<CUnpackTarget> targets{{"t", "", kRest, false, &out}};
            EXPECT_TRUE(DecompressStream(in, targets));
            EXPECT_TRUE(out.str() == *c.strHierarchy);
        }
        // A tender.01S left here would make the next case fail, since unpacking refuses to replace
        // an existing tender.
        fs::remove_all(m_dir.Path("work"));
        fs::create_directory(m_dir.Path("work"));
    }
}

// Copies that an unpack cut off left next to the files it writes go at the
// next unpack of the same file; a copy of an unpack that may still run stays.
TEST_F(PackedFileTest, LeftoverCopiesOfAnUnpackGoAtTheNext) {
    const std::string strSia = Lines({HeaderRecord(), EndRecord(-1)});
    std::string strPath = Pack(strSia, Lines({HeaderRecord("Hierarchie"), EndRecord(-1)}));
    const std::string strOldSia = m_dir.Write("work/tender.01S.tessaro-0123456789ab", "cut off");
    const std::string strOldHierarchy =
        m_dir.Write("work/tender.01E.tessaro-0123456789ab", "cut off");
    const std::string strRecent = m_dir.Write("work/tender.01S.tessaro-ba9876543210", "running");
    // Age is what separates the two kinds of copy. The first two are set back an hour and must go;
    // the third keeps the time at which it was just written and must stay, although its name has
    // the same form.
    const auto tHourAgo = fs::file_time_type::clock::now() - std::chrono::hours(1);
    fs::last_write_time(strOldSia, tHourAgo);
    fs::last_write_time(strOldHierarchy, tHourAgo);
    ASSERT_TRUE(UnpackPackedFile(strPath, m_ui));
    EXPECT_TRUE(ReadBytes(strPath) == strSia);
    EXPECT_EQ(
        Listing(m_dir.Path("work")),
        (std::set<std::string>{"tender.01E", "tender.01S", "tender.01S.tessaro-ba9876543210"}));
}

// A packed file named like the hierarchy file it holds: the unpacked
// hierarchy file takes its place and stays.
TEST_F(PackedFileTest, APackedFileNamedLikeItsHierarchyFileLeavesTheHierarchy) {
    const std::string strSia = Lines({HeaderRecord(), EndRecord(-1)});
    const std::string strHierarchy = Lines({HeaderRecord("Hierarchie"), EndRecord(-1)});
    std::string strPath = Pack(strSia, strHierarchy);
    // The path of the packed file is now also the path the hierarchy is written to. Removing the
    // packed file after a successful unpack must therefore not remove the new file that took its
    // place.
    fs::rename(strPath, m_dir.Path("work/tender.01E"));
    strPath = m_dir.Path("work/tender.01E");
    ASSERT_TRUE(UnpackPackedFile(strPath, m_ui));
    EXPECT_TRUE(m_ui.m_listMessages.empty());
    EXPECT_EQ(strPath, m_dir.Path("work/tender.01S"));
    EXPECT_EQ(Listing(m_dir.Path("work")), (std::set<std::string>{"tender.01E", "tender.01S"}));
    EXPECT_FALSE(IsPackedFile(m_dir.Path("work/tender.01E")));
    std::istringstream in(ReadBytes(m_dir.Path("work/tender.01E")));
    std::ostringstream out;
    std::vector<CUnpackTarget> targets{{"t", "", kRest, false, &out}};
    EXPECT_TRUE(DecompressStream(in, targets));
    EXPECT_TRUE(out.str() == strHierarchy);
}

// A valid packed file with a hierarchy, taken apart so that each case can
// spoil one piece of it.
struct CPackedParts {
    std::string strSia = VariedBytes(3000, 41);
    std::string strHierarchy = VariedBytes(2000, 42);
    // Members are initialised in the order of declaration, so this one must stay below the two
    // strings it compresses.
    std::string strStream = Compress(strSia + strHierarchy);

    // Writes the numbers as given, whether or not they fit the stream. The second length goes in
    // for a count of 3 and no other, so the cases with count 0, 1 or 4 have a single length. The
    // description length is always right.
    std::string Bytes(uint32_t nVersion, uint32_t nCount, uint32_t nLength1, uint32_t nLength2,
                      const std::string& strStreamPart) const {
        std::string strBytes =
            "SIA_BZ" + U32(nVersion) + U32(nCount) + U32(kDescription.size()) + U32(nLength1);
        if (nCount == 3)
            strBytes += U32(nLength2);
        return strBytes + kDescription + strStreamPart;
    }
    std::string Valid() const { return Bytes(1, 3, strSia.size(), strHierarchy.size(), strStream); }
};

TEST_F(PackedFileTest, BadFilesAreRefusedAndLeaveNothing) {
    const CPackedParts p;
    const uint32_t n1 = p.strSia.size();
    const uint32_t n2 = p.strHierarchy.size();
    const std::string strValid = p.Valid();
    const std::string strOneFile = Compress(p.strSia);
    // Without the magic the file is simply not a packed one and no message appears; an unknown
    // version has its own message, and the rest share 1106. The cuts follow the layout: 8 splits
    // the version, 12 the count, 20 the first length, and 22 ends just before the second. The
    // lengths add up to 5000, so one more asks for too much and one less leaves a byte over. A
    // length of all ones must not pass as "whatever is left".
    const struct {
        const char* pszName;
        std::string strBytes;
        int nMessage; // 0: none
    } arrCases[] = {
        {"wrong magic", "SIA_BX" + strValid.substr(6), 0},
        {"empty file", "", 0},
        {"five bytes", "SIA_B", 0},
        {"version 2", p.Bytes(2, 3, n1, n2, p.strStream), 1037},
        {"version cut short", strValid.substr(0, 8), 1106},
        {"count 0", p.Bytes(1, 0, n1, n2, p.strStream), 1106},
        {"count 1", p.Bytes(1, 1, n1, n2, p.strStream), 1106},
        {"count 4", p.Bytes(1, 4, n1, n2, p.strStream), 1106},
        {"count all ones", p.Bytes(1, 0xFFFFFFFF, n1, n2, p.strStream), 1106},
        {"header cut before the count", strValid.substr(0, 12), 1106},
        {"header cut in the lengths", strValid.substr(0, 20), 1106},
        {"header cut before length 2", strValid.substr(0, 22), 1106},
        {"description runs past the end", strValid.substr(0, 26 + kDescription.size() - 1), 1106},
        {"header only, no stream", strValid.substr(0, 26 + kDescription.size()), 1106},
        {"length 1 too large", p.Bytes(1, 3, n1 + 1, n2, p.strStream), 1106},
        {"length 1 too small", p.Bytes(1, 3, n1 - 1, n2, p.strStream), 1106},
        {"length 2 too large", p.Bytes(1, 3, n1, n2 + 1, p.strStream), 1106},
        {"length 2 too small", p.Bytes(1, 3, n1, n2 - 1, p.strStream), 1106},
        {"one file, length too small", p.Bytes(1, 2, n1 - 1, 0, strOneFile), 1106},
        {"one file, length too large", p.Bytes(1, 2, n1 + 1, 0, strOneFile), 1106},
        {"huge length", p.Bytes(1, 3, n1, 0xFFFFFFF0u, p.strStream), 1106},
        {"length all ones", p.Bytes(1, 2, 0xFFFFFFFF, 0, strOneFile), 1106},
        {"garbage after the stream", strValid + "garbage", 1106},
        {"stream cut in the middle", strValid.substr(0, strValid.size() - p.strStream.size() / 2),
         1106},
        {"garbage instead of a stream", p.Bytes(1, 3, n1, n2, VariedBytes(5000, 43)), 1106},
    };
    for (const auto& c : arrCases) {
        SCOPED_TRACE(c.pszName);
        // Starts each case from empty folders, so that the listings below show what this case
        // alone left behind.
        fs::remove_all(m_dir.Path("work"));
        fs::create_directory(m_dir.Path("work"));
        fs::remove_all(PrivateFolder());
        CScriptedInteraction ui;
        const std::string strPacked = m_dir.Write("work/bad.VSIA", c.strBytes);
        EXPECT_EQ(IsPackedFile(strPacked), c.nMessage != 0);
        std::string strPath = strPacked;
        EXPECT_FALSE(UnpackPackedFile(strPath, ui));
        // The path changes on success only; after a refusal the caller still holds the file it
        // asked for.
        EXPECT_EQ(strPath, strPacked);
        if (c.nMessage == 0) {
            EXPECT_TRUE(ui.m_listMessages.empty());
        } else {
            ASSERT_EQ(ui.m_listMessages.size(), 1u);
            EXPECT_EQ(ui.m_listMessages[0].strText,
                      c.nMessage == 1037 ? CResourceTable::Text(1037) : Message(1106, strPacked));
            EXPECT_TRUE(ui.m_listMessages[0].bBeep);
        }
        EXPECT_EQ(Listing(m_dir.Path("work")), std::set<std::string>{"bad.VSIA"});
        EXPECT_EQ(ReadBytes(strPacked), c.strBytes);
        EXPECT_TRUE(Listing(PrivateFolder()).empty());
    }
    // The valid file the cases were made from does unpack.
    std::string strPath = m_dir.Write("work/good.VSIA", strValid);
    // Shows that the refusals above come from the damage and not from a mistake in how the parts
    // are put together.
    EXPECT_TRUE(UnpackPackedFile(strPath, m_ui));
    EXPECT_TRUE(ReadBytes(strPath) == p.strSia);
}

TEST_F(PackedFileTest, ExistingFilesNextToThePackedFile) {
#ifdef _WIN32
    GTEST_SKIP()
        << "letter case of file names is told apart on Linux only; Windows finds any case itself";
#else
    const CPackedParts p;
    {
        SCOPED_TRACE("a tender file of the name is kept, in any letter case");
        const std::string strPacked = m_dir.Write("work/t.VSIA", p.Valid());
        // Differs from the t.01S that unpacking would write in the case of one letter, and still
        // blocks it. The message names the file as found, not the name that was wanted.
        m_dir.Write("work/t.01s", "mine");
        std::string strPath = strPacked;
        EXPECT_FALSE(UnpackPackedFile(strPath, m_ui));
        ASSERT_EQ(m_ui.m_listMessages.size(), 1u);
        EXPECT_EQ(m_ui.m_listMessages[0].strText, Message(1035, m_dir.Path("work/t.01s")));
        EXPECT_EQ(ReadBytes(m_dir.Path("work/t.01s")), "mine");
        EXPECT_EQ(Listing(m_dir.Path("work")), (std::set<std::string>{"t.01s", "t.VSIA"}));
    }
    {
        SCOPED_TRACE("a hierarchy file of the name is replaced");
        // The refusal above left its message in the shared list.
        m_ui.m_listMessages.clear();
        std::string strPath = m_dir.Write("work/u.VSIA", p.Valid());
        m_dir.Write("work/u.01E", "older hierarchy");
        EXPECT_TRUE(UnpackPackedFile(strPath, m_ui));
        EXPECT_TRUE(m_ui.m_listMessages.empty());
        std::istringstream in(ReadBytes(m_dir.Path("work/u.01E")));
        std::ostringstream out;
        std::vector<CUnpackTarget> targets{{"t", "", kRest, false, &out}};
        EXPECT_TRUE(DecompressStream(in, targets));
        EXPECT_TRUE(out.str() == p.strHierarchy);
    }
#endif
}

TEST_F(PackedFileTest, StaysInItsFolderWhenOnlyAFolderNameHasAPoint) {
    fs::create_directory(m_dir.Path("work/my.files"));
    // The file name has no extension, so .01S has to be appended. A search for the last point in
    // the whole path would find the one in "my.files" and put the result at work/my.01S; the
    // listing of the outer folder rules that out.
    std::string strPath = m_dir.Write("work/my.files/packed", CPackedParts().Valid());
    ASSERT_TRUE(UnpackPackedFile(strPath, m_ui));
    EXPECT_EQ(strPath, m_dir.Path("work/my.files/packed.01S"));
    EXPECT_EQ(Listing(m_dir.Path("work/my.files")),
              (std::set<std::string>{"packed.01E", "packed.01S"}));
    EXPECT_EQ(Listing(m_dir.Path("work")), std::set<std::string>{"my.files"});
}

TEST_F(PackedFileTest, RefusedPrivateFolderStopsTheUnpack) {
#ifdef _WIN32
    GTEST_SKIP() << "symbolic links to folders are a Linux facility here (wine has none)";
#else
    fs::create_directory(m_dir.Path("elsewhere"));
    // Puts a link where the private folder belongs. Unpacking must refuse it and not write through
    // it, hence the check that "elsewhere" stays empty and that no tender appears beside the
    // packed file.
    fs::create_directory_symlink(m_dir.Path("elsewhere"), PrivateFolder());
    const std::string strPacked = m_dir.Write("work/t.VSIA", CPackedParts().Valid());
    std::string strPath = strPacked;
    EXPECT_FALSE(UnpackPackedFile(strPath, m_ui));
    ASSERT_EQ(m_ui.m_listMessages.size(), 1u);
    EXPECT_EQ(m_ui.m_listMessages[0].strText, Message(1039, PrivateFolder()));
    EXPECT_EQ(Listing(m_dir.Path("work")), std::set<std::string>{"t.VSIA"});
    EXPECT_TRUE(Listing(m_dir.Path("elsewhere")).empty());
#endif
}

} // namespace
} // namespace tessaro
