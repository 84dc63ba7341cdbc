#include "sia451/csavemarker.h"

#include "platform/cplatformfile.h"
#include "platform/cplatformpath.h"
#include "platform/cplatformreplace.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace tessaro {

namespace {

// Whether strCopy is a name a save gives the copy of strTarget.
bool IsCopyOf(const std::string& strCopy, const std::string& strTarget) {
    namespace fs = std::filesystem;
    const fs::path copy = PathOf(strCopy), target = PathOf(strTarget);
    if (copy.parent_path() != target.parent_path())
        return false;
    const std::string strName = Utf8Of(copy.filename());
    for (const std::string& strPrefix :
         {Utf8Of(target.filename()) + kSaveCopySuffix, std::string(kSaveCopySuffix)})
        if (strName.size() == strPrefix.size() + kSaveCopyRandom && strName.starts_with(strPrefix))
            return true;
    return false;
}

bool IsRegularFile(const std::string& strPath, bool bOwn) {
    const std::optional<CFileInfo> info = InfoOf(strPath, false);
    return info && info->eKind == EFileKind::Regular && (!bOwn || info->bOwn);
}

} // namespace

std::string SaveMarkerPath(const std::string& strBase) {
    return strBase + ".tessaro-save";
}

bool WriteSaveMarker(const std::string& strMarker,
                     const std::vector<std::pair<std::string, std::string>>& listCopies) {
    std::string strText;
    for (const auto& [strCopy, strTarget] : listCopies)
        strText += strCopy + "\t" + strTarget + "\n";
    const int nFd = CreateOrTruncate(strMarker, 0600);
    if (nFd < 0)
        return false;
    bool bOk = ::write(nFd, strText.data(), strText.size()) == static_cast<ssize_t>(strText.size());
    bOk = SyncFd(nFd) && bOk;
    bOk = ::close(nFd) == 0 && bOk;
    // The marker's name must be on disk before the first replace.
    SyncFolder(Utf8Of(PathOf(strMarker).parent_path()));
    if (!bOk)
        RemoveFile(strMarker);
    return bOk;
}

namespace {

// The (copy, target) pairs of the marker that a save wrote and whose copy is
// still there; a copy already moved into place is gone.
std::vector<std::pair<std::string, std::string>> PendingCopies(const std::string& strMarker) {
    std::vector<std::pair<std::string, std::string>> listPairs;
    if (!IsRegularFile(strMarker, true))
        return listPairs;
    std::ifstream marker(PathOf(strMarker), std::ios::binary);
    std::string strLine;
    while (std::getline(marker, strLine)) {
        const size_t nTab = strLine.find('\t');
        if (nTab == std::string::npos)
            continue;
        std::string strCopy = strLine.substr(0, nTab);
        std::string strTarget = strLine.substr(nTab + 1);
        if (IsCopyOf(strCopy, strTarget) && IsRegularFile(strCopy, true) &&
            IsRegularFile(strTarget, false))
            listPairs.emplace_back(std::move(strCopy), std::move(strTarget));
    }
    return listPairs;
}

} // namespace

std::vector<std::string> FinishInterruptedSave(const std::string& strMarker) {
    std::vector<std::string> listReplaced;
    if (!IsRegularFile(strMarker, true))
        return listReplaced;
    for (const auto& [strCopy, strTarget] : PendingCopies(strMarker))
        if (ReplaceFileAtomically(strCopy, strTarget))
            listReplaced.push_back(strTarget);
    RemoveFile(strMarker);
    return listReplaced;
}

void DiscardInterruptedSave(const std::string& strMarker) {
    if (!IsRegularFile(strMarker, true))
        return;
    for (const auto& [strCopy, strTarget] : PendingCopies(strMarker))
        RemoveFile(strCopy);
    RemoveFile(strMarker);
}

} // namespace tessaro
