#include "packing/ctempfolder.h"

#include "res/cresourceids.h"
#include "res/cresourcetable.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace tessaro {

namespace {

constexpr mode_t kPrivateMode = 0700;
constexpr int kCreateAttempts = 100;

std::string TempBase() {
    std::error_code ec;
    fs::path pathBase = fs::temp_directory_path(ec);
    if (!ec)
        return pathBase.string();
    // TMPDIR names no folder: keep its value, so that the message shows the
    // folder that could not be made.
    const char* pszTmp = std::getenv("TMPDIR");
    return (pszTmp && *pszTmp) ? pszTmp : "/tmp";
}

std::string RandomSuffix() {
    static std::random_device s_random;
    static std::mt19937_64 s_generator((static_cast<uint64_t>(s_random()) << 32) ^ s_random() ^
                                       static_cast<uint64_t>(::getpid()));
    char szSuffix[24];
    std::snprintf(szSuffix, sizeof(szSuffix), "%012llx",
                  static_cast<unsigned long long>(s_generator() & 0xFFFFFFFFFFFFull));
    return szSuffix;
}

} // namespace

std::optional<std::string> PrivateTempFolder(CUserInteraction& ui) {
    const uid_t nUid = ::geteuid();
    const std::string strFolder =
        (fs::path(TempBase()) / ("tessaro-" + std::to_string(nUid))).string();
    auto fail = [&]() -> std::optional<std::string> {
        ui.Message(FormatResource(CResourceTable::Text(kIdFolderNotCreated), {strFolder}), true);
        return std::nullopt;
    };

    if (::mkdir(strFolder.c_str(), kPrivateMode) != 0 && errno != EEXIST)
        return fail();
    // Whatever stands at the name now, new or old, is checked through a
    // descriptor: a link is not followed, and what we check is what we chmod.
    const int nFd = ::open(strFolder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (nFd < 0)
        return fail();
    struct stat info {};
    bool bOk = ::fstat(nFd, &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == nUid;
    // mkdir's mode went through the umask, and an old folder may have been
    // opened up since: set it every time.
    if (bOk && (info.st_mode & 07777) != kPrivateMode)
        bOk = ::fchmod(nFd, kPrivateMode) == 0;
    ::close(nFd);
    if (!bOk)
        return fail();
    return strFolder;
}

bool CScratchFile::Create(const std::string& strFinalPath, mode_t nMode) {
    Discard();
    for (int nAttempt = 0; nAttempt < kCreateAttempts; ++nAttempt) {
        std::string strTemp = strFinalPath + kScratchSuffix + RandomSuffix();
        const int nFd =
            ::open(strTemp.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, nMode);
        if (nFd >= 0) {
            m_pStream = std::make_unique<CFdStream>(nFd);
            m_strTempPath = std::move(strTemp);
            m_strFinalPath = strFinalPath;
            return true;
        }
        if (errno != EEXIST)
            return false;
    }
    errno = EEXIST;
    return false;
}

bool CScratchFile::Commit(bool bReplace, bool bSync) {
    if (!m_pStream)
        return false;
    // A file that was read back (to compress it) stands at its end with
    // failbit set; only a failed read or write (badbit) spoils it.
    bool bOk = !m_pStream->bad();
    m_pStream->clear();
    bOk = bOk && m_pStream->flush() && (!bSync || ::fsync(m_pStream->Fd()) == 0);
    bOk = m_pStream->Close() && bOk;
    if (bOk) {
        if (bReplace) {
            bOk = ::rename(m_strTempPath.c_str(), m_strFinalPath.c_str()) == 0;
        } else {
            bOk = ::renameat2(AT_FDCWD, m_strTempPath.c_str(), AT_FDCWD, m_strFinalPath.c_str(),
                              RENAME_NOREPLACE) == 0;
            if (!bOk && (errno == EINVAL || errno == ENOSYS)) {
                // The file system cannot rename without replacing; a hard
                // link fails on an existing name just the same.
                bOk = ::link(m_strTempPath.c_str(), m_strFinalPath.c_str()) == 0;
                if (bOk)
                    ::unlink(m_strTempPath.c_str());
            }
        }
    }
    if (!bOk) {
        const int nError = errno;
        Discard();
        errno = nError;
        return false;
    }
    m_pStream.reset();
    m_strTempPath.clear();
    return true;
}

void CScratchFile::Discard() {
    if (!m_pStream)
        return;
    m_pStream->Close();
    m_pStream.reset();
    ::unlink(m_strTempPath.c_str());
    m_strTempPath.clear();
}

std::unique_ptr<CFdStream> OpenFileForReading(const std::string& strPath, bool bFollowLink) {
    // Opened without waiting: a pipe named like a tender would otherwise
    // block the open until someone writes to it. Anything but a regular file
    // is refused before a byte is read; the file then reads as usual.
    const int nFlags = O_RDONLY | O_CLOEXEC | O_NONBLOCK | (bFollowLink ? 0 : O_NOFOLLOW);
    const int nFd = ::open(strPath.c_str(), nFlags);
    if (nFd < 0)
        return nullptr;
    struct stat info {};
    if (::fstat(nFd, &info) != 0 || !S_ISREG(info.st_mode) ||
        ::fcntl(nFd, F_SETFL, ::fcntl(nFd, F_GETFL) & ~O_NONBLOCK) != 0) {
        ::close(nFd);
        return nullptr;
    }
    return std::make_unique<CFdStream>(nFd);
}

} // namespace tessaro
