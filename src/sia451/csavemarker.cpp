#include "sia451/csavemarker.h"

#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace tessaro {

namespace {

// Whether strCopy is a name a save gives the copy of strTarget.
bool IsCopyOf(const std::string& strCopy, const std::string& strTarget) {
    namespace fs = std::filesystem;
    const fs::path copy(strCopy), target(strTarget);
    if (copy.parent_path() != target.parent_path())
        return false;
    const std::string strName = copy.filename().string();
    for (const std::string& strPrefix :
         {target.filename().string() + kSaveCopySuffix, std::string(kSaveCopySuffix)})
        if (strName.size() == strPrefix.size() + kSaveCopyRandom && strName.starts_with(strPrefix))
            return true;
    return false;
}

bool IsRegularFile(const std::string& strPath, bool bOwn) {
    struct stat info {};
    return ::lstat(strPath.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
           (!bOwn || info.st_uid == ::geteuid());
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
    const int nFd =
        ::open(strMarker.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (nFd < 0)
        return false;
    bool bOk = ::write(nFd, strText.data(), strText.size()) == static_cast<ssize_t>(strText.size());
    bOk = ::fsync(nFd) == 0 && bOk;
    bOk = ::close(nFd) == 0 && bOk;
    // The marker's name must be on disk before the first replace.
    const std::string strFolder = std::filesystem::path(strMarker).parent_path().string();
    if (const int nDir =
            ::open(strFolder.empty() ? "." : strFolder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        nDir >= 0) {
        ::fsync(nDir);
        ::close(nDir);
    }
    if (!bOk)
        ::unlink(strMarker.c_str());
    return bOk;
}

namespace {

// The (copy, target) pairs of the marker that a save wrote and whose copy is
// still there; a copy already moved into place is gone.
std::vector<std::pair<std::string, std::string>> PendingCopies(const std::string& strMarker) {
    std::vector<std::pair<std::string, std::string>> listPairs;
    if (!IsRegularFile(strMarker, true))
        return listPairs;
    std::ifstream marker(strMarker, std::ios::binary);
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
        if (::rename(strCopy.c_str(), strTarget.c_str()) == 0)
            listReplaced.push_back(strTarget);
    ::unlink(strMarker.c_str());
    return listReplaced;
}

void DiscardInterruptedSave(const std::string& strMarker) {
    if (!IsRegularFile(strMarker, true))
        return;
    for (const auto& [strCopy, strTarget] : PendingCopies(strMarker))
        ::unlink(strCopy.c_str());
    ::unlink(strMarker.c_str());
}

} // namespace tessaro
