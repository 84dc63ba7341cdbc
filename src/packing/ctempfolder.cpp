/*
 * Supplies the user's private temporary folder and carries a file from temporary name to final
 * name. CScratchFile::Create opens a randomly named file beside the target, the caller writes
 * through Stream, and then Commit renames it or Discard deletes it. An open m_pStream marks the
 * temporary file as owned; without one Commit fails and Discard does nothing.
 */
#include "packing/ctempfolder.h"

#include "platform/cplatformfile.h"
#include "platform/cplatformfolder.h"
#include "platform/cplatformpath.h"
#include "platform/cplatformreplace.h"
#include "res/cresourceids.h"
#include "res/cresourcetable.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <unistd.h>

namespace fs = std::filesystem;

namespace tessaro {

namespace {

constexpr int kCreateAttempts = 100;

std::string TempBase() {
    std::error_code ec;
    fs::path pathBase = fs::temp_directory_path(ec);
    if (!ec)
        return Utf8Of(pathBase);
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
    // The mask keeps 48 bits, which is 12 hexadecimal digits, and the padding holds the length at
    // kScratchRandom: the value 0xABC becomes "000000000abc".
    std::snprintf(szSuffix, sizeof(szSuffix), "%012llx",
                  static_cast<unsigned long long>(s_generator() & 0xFFFFFFFFFFFFull));
    return szSuffix;
}

} // namespace

std::optional<std::string> PrivateTempFolder(CUserInteraction& ui) {
    const std::string strFolder = Utf8Of(PathOf(TempBase()) / PathOf(PrivateFolderName()));
    auto fail = [&]() -> std::optional<std::string> {
        ui.Message(FormatResource(CResourceTable::Text(kIdFolderNotCreated), {strFolder}), true);
        return std::nullopt;
    };

    if (!MakePrivateFolder(strFolder))
        return fail();
    return strFolder;
}

bool CScratchFile::Create(const std::string& strFinalPath, int nMode) {
    // A reused object first gives up the temporary file it still holds.
    Discard();
    for (int nAttempt = 0; nAttempt < kCreateAttempts; ++nAttempt) {
        std::string strTemp = strFinalPath + kScratchSuffix + RandomSuffix();
        const int nFd = CreateNewFile(strTemp, nMode);
        if (nFd >= 0) {
            m_pStream = std::make_unique<CFdStream>(nFd);
            m_strTempPath = std::move(strTemp);
            m_strFinalPath = strFinalPath;
            return true;
        }
        // Only a name already taken is worth another suffix; another error, such as a missing
        // folder, would come back each time.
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
    // Without this a leftover failbit would make the flush below count as failed.
    m_pStream->clear();
    bOk = bOk && m_pStream->flush() && (!bSync || SyncFd(m_pStream->Fd()));
    // Close stands first so that it runs even when the flush or sync failed.
    bOk = m_pStream->Close() && bOk;
    if (bOk) {
        bOk = bReplace ? ReplaceFileAtomically(m_strTempPath, m_strFinalPath)
                       : MoveWithoutReplacing(m_strTempPath, m_strFinalPath);
    }
    if (!bOk) {
        // Discard makes system calls of its own that can change errno, and the caller needs the
        // error of the commit.
        const int nError = errno;
        Discard();
        errno = nError;
        return false;
    }
    // With the stream gone, the destructor's Discard returns at once and looks for no temporary
    // file.
    m_pStream.reset();
    m_strTempPath.clear();
    return true;
}

void CScratchFile::Discard() {
    if (!m_pStream)
        return;
    m_pStream->Close();
    m_pStream.reset();
    RemoveFile(m_strTempPath);
    m_strTempPath.clear();
}

std::unique_ptr<CFdStream> OpenFileForReading(const std::string& strPath, bool bFollowLink) {
    const int nFd = OpenRegularForReading(strPath, bFollowLink);
    if (nFd < 0)
        return nullptr;
    return std::make_unique<CFdStream>(nFd);
}

} // namespace tessaro
