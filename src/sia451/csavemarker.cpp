#include "sia451/csavemarker.h"

#include "platform/cplatformfile.h"
#include "platform/cplatformlock.h"
#include "platform/cplatformpath.h"
#include "platform/cplatformreplace.h"

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>

namespace tessaro {

namespace {

namespace fs = std::filesystem;

// A file name holds at most this many bytes.
constexpr size_t kLongestName = 255;

// The path beside the set named strBase plus strSuffix; when that name is
// too long, a name of its own made from a hash of the base's name, so that
// each set still has one marker and one lock file.
std::string PathBesideSet(const std::string& strBase, const std::string& strSuffix) {
    const fs::path base = PathOf(strBase);
    const std::string strName = Utf8Of(base.filename());
    if (strName.size() + strSuffix.size() <= kLongestName)
        return strBase + strSuffix;
    // FNV-1a: the same name gives the same hash in every program and run.
    std::uint64_t nHash = 14695981039346656037ULL;
    for (const unsigned char ch : strName) {
        nHash ^= ch;
        nHash *= 1099511628211ULL;
    }
    char szHash[17];
    std::snprintf(szHash, sizeof(szHash), "%016llx", static_cast<unsigned long long>(nHash));
    return Utf8Of(base.parent_path() / PathOf(strSuffix + "-" + szHash));
}

// Whether strName is the name of a file of the set whose base name is
// strBaseName: file n ("<base>.0<n>S", the extension in any letter case)
// or the hierarchy file ("<base>.01E").
bool IsSetFileName(const std::string& strName, const std::string& strBaseName) {
    if (!strName.starts_with(strBaseName + ".0"))
        return false;
    std::string strRest = strName.substr(strBaseName.size() + 2);
    for (char& ch : strRest)
        ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    if (strRest == "1e")
        return true;
    if (strRest.size() < 2 || strRest.back() != 's' || strRest.front() == '0')
        return false;
    for (size_t i = 0; i + 1 < strRest.size(); ++i)
        if (!std::isdigit(static_cast<unsigned char>(strRest[i])))
            return false;
    return true;
}

// Whether strCopy is a name a save gives the copy of strTarget: beside it,
// the target's name followed by the suffix and six characters, or the
// suffix and six characters alone where the target's name leaves no room.
bool IsCopyOf(const std::string& strCopy, const std::string& strTarget) {
    const fs::path copy = PathOf(strCopy), target = PathOf(strTarget);
    if (copy.parent_path() != target.parent_path())
        return false;
    const std::string strName = Utf8Of(copy.filename());
    std::string strPrefix = Utf8Of(target.filename()) + kSaveCopySuffix;
    if (strPrefix.size() + kSaveCopyRandom > kLongestName)
        strPrefix = kSaveCopySuffix;
    return strName.size() == strPrefix.size() + kSaveCopyRandom && strName.starts_with(strPrefix) &&
           strName.find_first_of("/\\", strPrefix.size()) == std::string::npos;
}

bool IsRegularFile(const std::string& strPath, bool bOwn) {
    const std::optional<CFileInfo> info = InfoOf(strPath, false);
    return info && info->eKind == EFileKind::Regular && (!bOwn || info->bOwn);
}

// The target of a pair: a file of the set in the marker's folder, and
// either a regular file or not there yet.
bool IsTargetOfSet(const std::string& strTarget, const std::string& strBase) {
    const fs::path target = PathOf(strTarget), base = PathOf(strBase);
    if (target.parent_path() != base.parent_path() ||
        !IsSetFileName(Utf8Of(target.filename()), Utf8Of(base.filename())))
        return false;
    const std::optional<CFileInfo> info = InfoOf(strTarget, false);
    return !info || info->eKind == EFileKind::Regular;
}

// The (copy, target) pairs of the set's marker that a save wrote and whose
// copy is still there; a copy already moved into place is gone.
std::vector<std::pair<std::string, std::string>> PendingCopies(const std::string& strBase) {
    std::vector<std::pair<std::string, std::string>> listPairs;
    std::ifstream marker(PathOf(SaveMarkerPath(strBase)), std::ios::binary);
    std::string strLine;
    while (std::getline(marker, strLine)) {
        const size_t nTab = strLine.find('\t');
        if (nTab == std::string::npos)
            continue;
        std::string strCopy = strLine.substr(0, nTab);
        std::string strTarget = strLine.substr(nTab + 1);
        if (IsTargetOfSet(strTarget, strBase) && IsCopyOf(strCopy, strTarget) &&
            IsRegularFile(strCopy, true))
            listPairs.emplace_back(std::move(strCopy), std::move(strTarget));
    }
    return listPairs;
}

} // namespace

std::string ResolvedSetBase(const std::string& strBase) {
    const fs::path base = PathOf(strBase);
    std::error_code ec;
    const fs::path folder =
        fs::canonical(base.has_parent_path() ? base.parent_path() : fs::path("."), ec);
    if (ec)
        return strBase;
    return Utf8Of(folder / base.filename());
}

std::string SaveMarkerPath(const std::string& strBase) {
    return PathBesideSet(strBase, ".tessaro-save");
}

std::string SaveLockPath(const std::string& strBase) {
    return PathBesideSet(strBase, ".tessaro-lock");
}

bool WriteSaveMarker(const std::string& strMarker,
                     const std::vector<std::pair<std::string, std::string>>& listCopies) {
    std::string strText;
    for (const auto& [strCopy, strTarget] : listCopies)
        strText += strCopy + "\t" + strTarget + "\n";
    const int nFd = CreateOrTruncate(strMarker, 0600);
    if (nFd < 0)
        return false;
    bool bOk =
        WriteToFd(nFd, strText.data(), strText.size()) == static_cast<long long>(strText.size());
    bOk = SyncFd(nFd) && bOk;
    bOk = CloseFd(nFd) && bOk;
    // The marker's name must be on disk before the first replace.
    SyncFolder(Utf8Of(PathOf(strMarker).parent_path()));
    if (!bOk)
        RemoveFile(strMarker);
    return bOk;
}

std::vector<std::string> FinishInterruptedSave(const std::string& strGivenBase) {
    std::vector<std::string> listReplaced;
    const std::string strBase = ResolvedSetBase(strGivenBase);
    const std::string strMarker = SaveMarkerPath(strBase);
    // Most loads find no marker: they neither lock nor write anything, so
    // that a tender on a read-only medium opens as well.
    if (!InfoOf(strMarker, false))
        return listReplaced;
    CFileLock lock;
    if (!lock.Acquire(SaveLockPath(strBase), kSaveLockWaitMilliseconds))
        return listReplaced;
    // The save may have ended while the lock was waited for.
    if (!IsRegularFile(strMarker, true))
        return listReplaced;
    for (const auto& [strCopy, strTarget] : PendingCopies(strBase))
        if (ReplaceFileAtomically(strCopy, strTarget))
            listReplaced.push_back(strTarget);
    if (!listReplaced.empty())
        SyncFolder(Utf8Of(PathOf(strBase).parent_path()));
    RemoveFile(strMarker);
    return listReplaced;
}

void DiscardInterruptedSave(const std::string& strBase) {
    const std::string strMarker = SaveMarkerPath(strBase);
    if (!IsRegularFile(strMarker, true))
        return;
    for (const auto& [strCopy, strTarget] : PendingCopies(strBase))
        RemoveFile(strCopy);
    RemoveFile(strMarker);
}

} // namespace tessaro
