#pragma once
// Helpers shared by the fuzz targets: a user interaction that shows nothing,
// a check that stops the run with a message, and a scratch folder for the
// targets that read and write files.
//
// A failed check calls abort(), which libFuzzer reports as a crash and saves
// the input that caused it.

#include "sia451/cuserinteraction.h"

#include <bzlib.h>

#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <string_view>
#include <sys/resource.h>
#include <unistd.h>

#define FUZZ_CHECK(cond)                                                                           \
    do {                                                                                           \
        if (!(cond)) {                                                                             \
            std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #cond);          \
            std::abort();                                                                          \
        }                                                                                          \
    } while (0)

namespace tessaro::fuzz {

// Counts the messages and answers every question for a file with "cancel",
// as the command-line tool does, but prints nothing: the fuzzer runs the
// error paths millions of times.
class CSilentInteraction : public CUserInteraction {
public:
    void Message(const std::string& /*strText*/, bool /*bBeep*/) override { ++m_nMessages; }
    std::optional<std::string> AskForFile(const CFileRequest& /*request*/) override {
        ++m_nQuestions;
        return std::nullopt;
    }
    void BeginWaitCursor() override { ++m_nWaitDepth; }
    void EndWaitCursor() override { --m_nWaitDepth; }

    int m_nMessages = 0;
    int m_nQuestions = 0;
    int m_nWaitDepth = 0;
};

// Whether the bytes are well-formed UTF-8 (no overlong forms, no surrogates,
// nothing above U+10FFFF).
inline bool IsValidUtf8(std::string_view str) {
    size_t i = 0;
    while (i < str.size()) {
        const unsigned char ch = static_cast<unsigned char>(str[i]);
        size_t nMore = 0;
        unsigned nCode = 0;
        if (ch < 0x80) {
            ++i;
            continue;
        } else if (ch >= 0xC2 && ch <= 0xDF) {
            nMore = 1;
            nCode = ch & 0x1F;
        } else if (ch >= 0xE0 && ch <= 0xEF) {
            nMore = 2;
            nCode = ch & 0x0F;
        } else if (ch >= 0xF0 && ch <= 0xF4) {
            nMore = 3;
            nCode = ch & 0x07;
        } else {
            return false;
        }
        if (i + nMore >= str.size())
            return false;
        for (size_t k = 1; k <= nMore; ++k) {
            const unsigned char chNext = static_cast<unsigned char>(str[i + k]);
            if ((chNext & 0xC0) != 0x80)
                return false;
            nCode = (nCode << 6) | (chNext & 0x3F);
        }
        if ((nMore == 2 && (nCode < 0x800 || (nCode >= 0xD800 && nCode <= 0xDFFF))) ||
            (nMore == 3 && (nCode < 0x10000 || nCode > 0x10FFFF)))
            return false;
        i += nMore + 1;
    }
    return true;
}

// The number of code points of UTF-8 text (continuation bytes not counted).
inline size_t CountCodePoints(std::string_view str) {
    size_t nCount = 0;
    for (char ch : str)
        if ((static_cast<unsigned char>(ch) & 0xC0) != 0x80)
            ++nCount;
    return nCount;
}

inline std::string ReadWholeFile(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

inline void WriteWholeFile(const std::filesystem::path& path, const uint8_t* pData, size_t nSize) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(pData), static_cast<std::streamsize>(nSize));
    FUZZ_CHECK(file.good());
}

// An independent reading of "one bzip2 stream and nothing after it", with
// the library's own calls and everything in memory, to compare the
// program's file routines with.
enum class EReference { Ok, Bad, TooLarge };

inline EReference ReferenceDecompress(std::string_view strIn, size_t nMaxOut, std::string& strOut) {
    strOut.clear();
    bz_stream stream{};
    if (BZ2_bzDecompressInit(&stream, 0, 0) != BZ_OK)
        std::abort();
    stream.next_in = const_cast<char*>(strIn.data());
    stream.avail_in = static_cast<unsigned>(strIn.size());
    char arrBuffer[65536];
    EReference eResult = EReference::Bad;
    for (;;) {
        stream.next_out = arrBuffer;
        stream.avail_out = sizeof(arrBuffer);
        const int nResult = BZ2_bzDecompress(&stream);
        strOut.append(arrBuffer, sizeof(arrBuffer) - stream.avail_out);
        if (strOut.size() > nMaxOut) {
            eResult = EReference::TooLarge;
            break;
        }
        if (nResult == BZ_STREAM_END) {
            eResult = stream.avail_in == 0 ? EReference::Ok : EReference::Bad;
            break;
        }
        // Out of input without the end of the stream, or damaged.
        if (nResult != BZ_OK || (stream.avail_in == 0 && stream.avail_out != 0))
            break;
    }
    BZ2_bzDecompressEnd(&stream);
    return eResult;
}

// Every entry below a folder, as paths relative to it (folders end in "/").
inline std::set<std::string> TreeOf(const std::filesystem::path& folder) {
    std::set<std::string> setEntries;
    std::error_code ec;
    for (auto it = std::filesystem::recursive_directory_iterator(folder, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
        std::string strEntry = std::filesystem::relative(it->path(), folder).string();
        if (it->is_directory(ec))
            strEntry += '/';
        setEntries.insert(strEntry);
    }
    return setEntries;
}

// The folder tree the file targets work in, made once per process:
//
//   <base>/tessaro-fuzz.XXXXXX/        the root; nothing else may appear here
//       tmp/                          TMPDIR, home of the private folder
//       work.d/                       where the input file is written
//
// The folder names contain points on purpose: a base name cut at a point in
// a folder name would write beside work.d, into the root, and be caught.
// <base> is $TESSARO_FUZZ_SCRATCH, else /dev/shm (where the sync after
// every file costs nothing), else the system temporary folder.
//
// Files are limited to kMaxFileSize bytes, so that a small input that
// decompresses to gigabytes fails with a write error instead of filling the
// disk; the fuzzer's -rss_limit_mb watches memory.
class CScratchTree {
public:
    static constexpr size_t kMaxFileSize = size_t{16} << 20;

    static CScratchTree& Get();

    const std::filesystem::path& Root() const { return m_root; }
    const std::filesystem::path& Work() const { return m_work; }
    const std::filesystem::path& Tmp() const { return m_tmp; }

    // Checks that nothing was created outside work.d and tmp, then empties
    // both.
    void CheckAndClear();

private:
    CScratchTree();
    ~CScratchTree();

    std::filesystem::path m_root, m_work, m_tmp;
};

inline CScratchTree& CScratchTree::Get() {
    static CScratchTree s_tree;
    return s_tree;
}

inline CScratchTree::CScratchTree() {
    namespace fs = std::filesystem;
    fs::path base;
    if (const char* pszBase = std::getenv("TESSARO_FUZZ_SCRATCH"); pszBase && *pszBase)
        base = pszBase;
    else if (::access("/dev/shm", W_OK | X_OK) == 0)
        base = "/dev/shm";
    else
        base = fs::temp_directory_path();
    std::string strTemplate = (base / "tessaro-fuzz.XXXXXX").string();
    FUZZ_CHECK(::mkdtemp(strTemplate.data()) != nullptr);
    m_root = strTemplate;
    m_tmp = m_root / "tmp";
    m_work = m_root / "work.d";
    fs::create_directory(m_tmp);
    fs::create_directory(m_work);
    FUZZ_CHECK(::setenv("TMPDIR", m_tmp.c_str(), 1) == 0);

    // A write beyond the limit then fails with EFBIG instead of killing us.
    std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit limit {};
    FUZZ_CHECK(::getrlimit(RLIMIT_FSIZE, &limit) == 0);
    if (limit.rlim_cur == RLIM_INFINITY || limit.rlim_cur > kMaxFileSize) {
        limit.rlim_cur = kMaxFileSize;
        FUZZ_CHECK(::setrlimit(RLIMIT_FSIZE, &limit) == 0);
    }
}

inline CScratchTree::~CScratchTree() {
    std::error_code ec;
    std::filesystem::remove_all(m_root, ec);
}

inline void CScratchTree::CheckAndClear() {
    namespace fs = std::filesystem;
    std::set<std::string> setRoot;
    for (const auto& entry : fs::directory_iterator(m_root))
        setRoot.insert(entry.path().filename().string());
    const std::set<std::string> setExpected{"tmp", "work.d"};
    if (setRoot != setExpected) {
        for (const std::string& strName : setRoot)
            std::fprintf(stderr, "in the scratch root: %s\n", strName.c_str());
        FUZZ_CHECK(!"something was written outside the work and temporary folders");
    }
    for (const fs::path& folder : {m_work, m_tmp}) {
        for (const auto& entry : fs::directory_iterator(folder)) {
            // The private folder is left at mode 0700; that is ours to remove.
            std::error_code ec;
            fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add, ec);
            fs::remove_all(entry.path());
        }
    }
}

} // namespace tessaro::fuzz
