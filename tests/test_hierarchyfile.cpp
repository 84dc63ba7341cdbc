// The private temporary folder and the decompression of hierarchy files.

#include "ctestsupport.h"
#include "packing/cbzip2stream.h"
#include "packing/chierarchyfile.h"
#include "packing/ctempfolder.h"
#include "platform/cplatformfolder.h"
#include "res/cresourcetable.h"

#include <gtest/gtest.h>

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

#ifndef _WIN32
// Uses lstat, so a symbolic link reports its own mode and not that of its target. The mask drops
// the file type and keeps the permission bits. If lstat fails, the failure is recorded and the
// zeroed struct gives 0.
mode_t ModeOf(const std::string& strPath) {
    struct stat info {};
    EXPECT_EQ(::lstat(strPath.c_str(), &info), 0) << strPath;
    return info.st_mode & 07777;
}
#endif

// Builds the expected text from the same resource table as the program, so the comparison covers
// the message number and its argument, not a wording copied into the test.
std::string Message(int nId, const std::string& strArg) {
    return FormatResource(CResourceTable::Text(nId), {strArg});
}

// A folder of the test as the temporary directory; the old one comes back
// at the end.
class TempFolderTest : public testing::Test {
protected:
    // The directory is made before TMPDIR names it. The language is fixed first because messages
    // are compared as text.
    void SetUp() override {
        CResourceTable::SetLanguage(ELanguage::German);
        fs::create_directory(m_dir.Path("tmp"));
        m_env.Set("TMPDIR", m_dir.Path("tmp"));
    }

    // Only puts the path together. Nothing is created, so a test can plant something there before
    // it calls PrivateTempFolder.
    std::string PrivateFolder() const { return m_dir.Path("tmp/" + PrivateFolderName()); }

    CTempDir m_dir;
    CScriptedInteraction m_ui;
    // Declared after m_dir and so destroyed before it: TMPDIR has its old value back by the time
    // m_dir goes.
    CScopedEnvironment m_env;
};

TEST_F(TempFolderTest, CreatedForTheUserAlone) {
#ifdef _WIN32
    GTEST_SKIP() << "POSIX modes and the umask are Linux facilities";
#else
    // With an empty umask nothing is masked out for the caller, so a mode of 0700 has to come from
    // PrivateTempFolder itself. The old mask is put back before the first ASSERT, which could
    // leave the test early and pass the empty mask on to later tests.
    const mode_t nOldMask = ::umask(0);
    std::optional<std::string> strFolder = PrivateTempFolder(m_ui);
    ::umask(nOldMask);
    ASSERT_TRUE(strFolder);
    EXPECT_EQ(*strFolder, PrivateFolder());
    EXPECT_TRUE(fs::is_directory(*strFolder));
    EXPECT_EQ(ModeOf(*strFolder), 0700u);
    EXPECT_TRUE(m_ui.m_listMessages.empty());
#endif
}

TEST_F(TempFolderTest, ExistingFolderIsClosedAgain) {
#ifdef _WIN32
    GTEST_SKIP() << "POSIX modes are a Linux facility";
#else
    // The mode given at creation depends on the umask, so chmod sets 0755 exactly. The file "kept"
    // shows that the folder is closed in place and not removed and made anew.
    fs::create_directory(PrivateFolder());
    ::chmod(PrivateFolder().c_str(), 0755);
    m_dir.Write("tmp/" + PrivateFolderName() + "/kept", "x");
    // Compares the optional itself, so a refusal fails here without an empty optional being read.
    ASSERT_EQ(PrivateTempFolder(m_ui), PrivateFolder());
    EXPECT_EQ(ModeOf(PrivateFolder()), 0700u);
    EXPECT_EQ(Listing(PrivateFolder()), std::set<std::string>{"kept"});
    EXPECT_TRUE(m_ui.m_listMessages.empty());
#endif
}

TEST_F(TempFolderTest, RefusesWhatIsNotTheUsersOwnFolder) {
#ifdef _WIN32
    GTEST_SKIP()
        << "symbolic links, POSIX modes and folders of another user (chown) are Linux facilities";
#else
    // Each fnPlant puts something in the way at strName, the private folder's path. strOther is an
    // ordinary folder for the links to point to.
    const struct {
        const char* pszName;
        void (*fnPlant)(const std::string& strName, const std::string& strOther);
        bool bNeedsRoot;
    } arrCases[] = {
        {"a link to a folder",
         [](const std::string& strName, const std::string& strOther) {
             fs::create_directory_symlink(strOther, strName);
         },
         false},
        {"a dangling link",
         [](const std::string& strName, const std::string& strOther) {
             // A check that follows links would find nothing at this path, so the link itself has
             // to be noticed.
             fs::create_directory_symlink(strOther + "/none", strName);
         },
         false},
        {"a file",
         [](const std::string& strName, const std::string&) { std::ofstream(strName) << "x"; },
         false},
        {"someone else's folder",
         [](const std::string& strName, const std::string&) {
             fs::create_directory(strName);
             ::chmod(strName.c_str(), 0777);
             // A failed ASSERT leaves only this lambda, and the loop would still run its checks.
             // The owner is changed last, after the mode is set.
             ASSERT_EQ(::chown(strName.c_str(), 65534, 65534), 0);
         },
         true},
    };
    const std::string strOther = m_dir.Path("other");
    for (const auto& c : arrCases) {
        SCOPED_TRACE(c.pszName);
        // Giving a folder to another user takes root, so without it this case is passed over and
        // the others still run.
        if (c.bNeedsRoot && ::geteuid() != 0) {
            std::cout << "skipped without root: " << c.pszName << "\n";
            continue;
        }
        // remove_all deletes a link but not its target, so strOther is cleared separately. Both
        // must be gone before the next case is planted.
        fs::remove_all(PrivateFolder());
        fs::remove_all(strOther);
        fs::create_directory(strOther);
        ::chmod(strOther.c_str(), 0755);
        c.fnPlant(PrivateFolder(), strOther);
        // A fresh interaction for each case, so that the count of one message below belongs to
        // this case alone.
        CScriptedInteraction ui;
        EXPECT_FALSE(PrivateTempFolder(ui));
        ASSERT_EQ(ui.m_listMessages.size(), 1u);
        EXPECT_EQ(ui.m_listMessages[0].strText, Message(1039, PrivateFolder()));
        EXPECT_TRUE(ui.m_listMessages[0].bBeep);
        // What the link points to is left alone.
        EXPECT_EQ(ModeOf(strOther), 0755u);
        if (c.bNeedsRoot) {
            EXPECT_EQ(ModeOf(PrivateFolder()), 0777u); // not taken over
        }
    }
#endif
}

// ---------------------------------------------------------------------------
// Hierarchy files

class HierarchyFileTest : public TempFolderTest {
protected:
    // Whether a path names a copy of a load's own in the private folder.
    // Compared as paths, so that either separator counts.
    bool IsOwnCopy(const std::string& strPath) const {
        const fs::path path(strPath);
        const std::string strName = path.filename().string();
        return path.parent_path() == fs::path(PrivateFolder()) &&
               strName.starts_with("hierarchy-") && strName.ends_with(".01E");
    }

    // Serves as the expected result of decompressing and, stored as it is, as the damaged file
    // that is not bzip2.
    const std::string m_strPlain =
        Lines({HeaderRecord("Hierarchie"), Record({{1, "B"}, {2, "001"}, {42, "0"}, {36, "BKP"}}),
               EndRecord(-1)});
};

// A missing file and a folder bearing the file's name both return false quietly: no message, the
// path unchanged and no copy left, even though the uncompressed copy is asked for.
TEST_F(HierarchyFileTest, MissingFileIsNoHierarchy) {
    fs::create_directory(m_dir.Path("folder.01E"));
    for (const std::string& strGiven : {m_dir.Path("none.01E"), m_dir.Path("folder.01E")}) {
        SCOPED_TRACE(strGiven);
        std::string strPath = strGiven;
        EXPECT_FALSE(DecompressHierarchyFile(strPath, true, m_ui));
        EXPECT_EQ(strPath, strGiven);
        EXPECT_TRUE(m_ui.m_listMessages.empty());
        // The private folder may or may not have been made by then. The order of the test keeps
        // Listing away from a folder that does not exist.
        EXPECT_TRUE(!fs::exists(PrivateFolder()) || Listing(PrivateFolder()).empty());
    }
}

// Checks the format in both directions against the bzip2 command, which must be installed: its
// output is read here, and it tests what CompressFileTo wrote. An empty text inside a valid stream
// succeeds and gives an empty copy, unlike a file of no bytes, which counts as damaged.
TEST_F(HierarchyFileTest, DecompressesToThePrivateCopy) {
#ifdef _WIN32
    GTEST_SKIP() << "the bzip2 tool and POSIX modes are Linux facilities";
#else
    const std::string strToolMade = m_dir.Write("tool.plain", m_strPlain);
    ASSERT_EQ(
        std::system(("bzip2 -c '" + strToolMade + "' > '" + m_dir.Path("tool.01E") + "'").c_str()),
        0);
    const std::string strOurs = m_dir.Path("ours.01E");
    ASSERT_TRUE(CompressFileTo(strToolMade, strOurs, m_ui));
    EXPECT_EQ(std::system(("bzip2 -t '" + strOurs + "'").c_str()), 0);
    const struct {
        const char* pszName;
        std::string strFile;
        std::string strPlain;
    } arrCases[] = {
        {"made by the bzip2 tool", m_dir.Path("tool.01E"), m_strPlain},
        {"made by CompressFileTo", strOurs, m_strPlain},
        {"empty hierarchy", m_dir.Write("empty.01E", Compress("")), ""},
    };
    for (const auto& c : arrCases) {
        SCOPED_TRACE(c.pszName);
        // A copy of another load stays as it is.
        fs::create_directories(PrivateFolder());
        m_dir.Write("tmp/" + PrivateFolderName() + "/TMP.01E", "another's copy");
        std::string strPath = c.strFile;
        // The path goes in naming the compressed file and comes out naming the private copy, hence
        // the fresh strPath for each call.
        ASSERT_TRUE(DecompressHierarchyFile(strPath, false, m_ui));
        EXPECT_TRUE(IsOwnCopy(strPath)) << strPath;
        EXPECT_EQ(ReadBytes(strPath), c.strPlain);
#ifndef _WIN32
        EXPECT_EQ(ModeOf(strPath), 0600u); // POSIX modes; Windows inherits the folder's list
#endif
        // The exact listing also shows that no working file is left beside the copy.
        EXPECT_EQ(Listing(PrivateFolder()),
                  (std::set<std::string>{"TMP.01E", fs::path(strPath).filename().string()}));
        EXPECT_TRUE(m_ui.m_listMessages.empty());
        // Each decompression makes a copy of its own.
        std::string strSecond = c.strFile;
        ASSERT_TRUE(DecompressHierarchyFile(strSecond, false, m_ui));
        EXPECT_NE(strSecond, strPath);
        // Read again after the second call, to show that it did not write over the first copy.
        EXPECT_EQ(ReadBytes(strPath), c.strPlain);
        // A tender closed removes its copy, and only its own.
        RemoveHierarchyCopy(strPath);
        RemoveHierarchyCopy(strSecond);
        // Removing a copy also empties the caller's path, so it no longer names a deleted file.
        EXPECT_TRUE(strPath.empty());
        EXPECT_EQ(Listing(PrivateFolder()), std::set<std::string>{"TMP.01E"});
        EXPECT_EQ(ReadBytes(PrivateFolder() + "/TMP.01E"), "another's copy");
        std::string strForeign = m_dir.Write("foreign.01E", "not a copy");
        // This path lies outside the private folder, so the call must leave the file alone.
        RemoveHierarchyCopy(strForeign);
        EXPECT_TRUE(fs::exists(m_dir.Path("foreign.01E")));
    }
#endif
}

// Unlike a missing file, a damaged one gives one message naming the file. Garbage after a complete
// stream is refused too, although the whole text could be read by then.
TEST_F(HierarchyFileTest, DamagedFileIsReportedAndLeavesNoCopy) {
    const std::string strStream = Compress(m_strPlain);
    const struct {
        const char* pszName;
        std::string strBytes;
    } arrCases[] = {
        {"not bzip2", m_strPlain},
        {"cut short", strStream.substr(0, strStream.size() - 5)},
        {"empty", ""},
        {"garbage after the stream", strStream + "garbage"},
    };
    for (const auto& c : arrCases) {
        SCOPED_TRACE(c.pszName);
        fs::create_directories(PrivateFolder());
        const std::string strFile = m_dir.Write("bad.01E", c.strBytes);
        CScriptedInteraction ui;
        std::string strPath = strFile;
        EXPECT_FALSE(DecompressHierarchyFile(strPath, true, ui));
        EXPECT_EQ(strPath, strFile);
        ASSERT_EQ(ui.m_listMessages.size(), 1u);
        EXPECT_EQ(ui.m_listMessages[0].strText, Message(1105, strFile));
        // A stream cut short may yield some text before the error, and none of it may stay behind,
        // here or as the uncompressed copy beside the file.
        EXPECT_TRUE(Listing(PrivateFolder()).empty());
        EXPECT_FALSE(fs::exists(m_dir.Path("bad.01EE")));
    }
}

TEST_F(HierarchyFileTest, UncompressedCopyOnlyWhenAskedFor) {
    const std::string strFile = m_dir.Write("t.01E", Compress(m_strPlain));
    {
        SCOPED_TRACE("not asked for: an older copy stays as it was");
        m_dir.Write("t.01EE", "older");
        std::string strPath = strFile;
        ASSERT_TRUE(DecompressHierarchyFile(strPath, false, m_ui));
        EXPECT_EQ(ReadBytes(m_dir.Path("t.01EE")), "older");
        fs::remove(m_dir.Path("t.01EE"));
        // The first call left strPath naming its private copy, so it is set back to the compressed
        // file.
        strPath = strFile;
        ASSERT_TRUE(DecompressHierarchyFile(strPath, false, m_ui));
        EXPECT_FALSE(fs::exists(m_dir.Path("t.01EE")));
    }
    {
        SCOPED_TRACE("asked for: written, replacing an older one");
        m_dir.Write("t.01EE", "older");
        std::string strPath = strFile;
        ASSERT_TRUE(DecompressHierarchyFile(strPath, true, m_ui));
        EXPECT_TRUE(IsOwnCopy(strPath)) << strPath;
        EXPECT_EQ(ReadBytes(m_dir.Path("t.01EE")), m_strPlain);
    }
    EXPECT_TRUE(m_ui.m_listMessages.empty());
    // Nothing else may appear beside the tender's files; the private copies lie below "tmp".
    EXPECT_EQ(Listing(m_dir.Path("")), (std::set<std::string>{"t.01E", "t.01EE", "tmp"}));
}

// The ending is cut at the last dot and ".01EE" put in its place: "/d/x.y.01E" is cut to "/d/x.y"
// and becomes "/d/x.y.01EE". Without a dot the ending is simply added.
TEST(HierarchyFileNames, UncompressedCopyPath) {
    const struct {
        const char* pszIn;
        const char* pszOut;
    } arrCases[] = {
        {"/d/X.01E", "/d/X.01EE"},        {"/d/x.01e", "/d/x.01EE"}, {"/d/x.y.01E", "/d/x.y.01EE"},
        {"/my.files/tender", "/my.01EE"}, // the last "." of the whole path counts
        {"tender", "tender.01EE"},
    };
    for (const auto& c : arrCases)
        EXPECT_EQ(UncompressedCopyPath(c.pszIn), c.pszOut) << c.pszIn;
}

TEST(HierarchyFileNames, HierarchyFileOfFindsAnyLetterCase) {
#ifdef _WIN32
    GTEST_SKIP()
        << "letter case of file names is told apart on Linux only; Windows finds any case itself";
#else
    // Only the hierarchy file is looked for on disk: "upper.01s" is never written, yet "upper.01E"
    // is found. When no file matches, or the folder does not exist, the answer is the name with
    // ".01E".
    CTempDir dir;
    dir.Write("lower.01S", "");
    dir.Write("lower.01e", "");
    dir.Write("upper.01E", "");
    const struct {
        std::string strTender;
        std::string strExpected;
    } arrCases[] = {
        {dir.Path("lower.01S"), dir.Path("lower.01e")},
        {dir.Path("upper.01s"), dir.Path("upper.01E")},
        {dir.Path("none.01S"), dir.Path("none.01E")},
        {"no-such-folder/tender", "no-such-folder/tender.01E"},
    };
    for (const auto& c : arrCases)
        EXPECT_EQ(HierarchyFileOf(c.strTender), c.strExpected) << c.strTender;
#endif
}

} // namespace
} // namespace tessaro
