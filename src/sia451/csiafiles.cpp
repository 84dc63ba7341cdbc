/*
 * Builds and splits the file names of a tender set, finds the files on disk and clears away old
 * partial copies. FindOrAskForSetFile forms the expected name, looks it up through
 * FindFileAnyCase, and repeats the lookup with each path the user chooses. Paths are handled as
 * UTF-8 strings and converted only for file system calls. RemoveLeftoverCopies works apart from
 * this search and deletes an entry only after its name, kind, owner and age have all been checked.
 */
#include "sia451/csiafiles.h"

#include "platform/cplatformfile.h"
#include "platform/cplatformpath.h"
#include "platform/cplatformreplace.h"
#include "res/cresourceids.h"
#include "res/cresourcetable.h"
#include "sia451/cuserinteraction.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace tessaro {

namespace {

// Changes only A to Z, so the bytes of other UTF-8 characters stay as they are and the locale has
// no influence.
char LowerAscii(char ch) {
    return (ch >= 'A' && ch <= 'Z') ? static_cast<char>(ch - 'A' + 'a') : ch;
}

bool EqualIgnoringAsciiCase(const std::string& strA, const std::string& strB) {
    // The sizes are compared first because std::equal gets no end for strB and would otherwise
    // read past it.
    return strA.size() == strB.size() &&
           std::equal(strA.begin(), strA.end(), strB.begin(),
                      [](char a, char b) { return LowerAscii(a) == LowerAscii(b); });
}

bool Exists(const std::string& strPath) {
    std::error_code ec;
    // Does not follow links, so a link whose target is gone still counts as existing. An entry
    // that cannot be examined counts as missing.
    return fs::symlink_status(PathOf(strPath), ec).type() != fs::file_type::not_found && !ec;
}

size_t LastSeparator(const std::string& strPath) {
    return strPath.find_last_of("/\\");
}

} // namespace

std::optional<std::string> SiaBaseName(const std::string& strPath) {
    size_t nPoint = strPath.rfind('.');
    if (nPoint == std::string::npos)
        return std::nullopt;
    return strPath.substr(0, nPoint);
}

std::string SiaSetFileName(const std::string& strBaseName, int nFile) {
    return strBaseName + ".0" + std::to_string(nFile) + "S";
}

std::optional<CSiaFileStamp> StampOfFile(const std::string& strPath) {
    const std::optional<CFileInfo> info = InfoOf(strPath, true);
    if (!info)
        return std::nullopt;
    // To the nanosecond the file system keeps: a file rewritten with the
    // same length within the same second is still told apart.
    return CSiaFileStamp{info->nSize, info->nSeconds, info->nNanoseconds};
}

std::string FileNameOf(const std::string& strPath) {
    size_t nSeparator = LastSeparator(strPath);
    return nSeparator == std::string::npos ? strPath : strPath.substr(nSeparator + 1);
}

std::string FolderOf(const std::string& strPath) {
    size_t nSeparator = LastSeparator(strPath);
    return nSeparator == std::string::npos ? std::string() : strPath.substr(0, nSeparator);
}

std::optional<std::string> FindFileAnyCase(const std::string& strPath) {
    if (Exists(strPath))
        return strPath;
    const std::string strName = FileNameOf(strPath);
    // Searches the file name alone, so a point in a folder name is not mistaken for the start of
    // an extension.
    size_t nPoint = strName.rfind('.');
    if (nPoint == std::string::npos)
        return std::nullopt;
    // The point stays with the stem. For "X.01S" the stem is "X." and must match exactly, so
    // "X.01s" is found but "x.01S" is not.
    const std::string strStem = strName.substr(0, nPoint + 1);
    const std::string strExtension = strName.substr(nPoint + 1);
    // Keeps the trailing separator, so the result can be joined to the found name just as the
    // caller wrote it.
    const std::string strPrefix = strPath.substr(0, strPath.size() - strName.size());

    std::error_code ec;
    fs::directory_iterator it(strPrefix.empty() ? fs::path(".") : PathOf(strPrefix), ec);
    if (ec)
        return std::nullopt;
    std::vector<std::string> listMatches;
    for (; it != fs::directory_iterator(); it.increment(ec)) {
        // An error while reading the folder ends the search, and the matches found so far are
        // still used.
        if (ec)
            break;
        std::string strCandidate = Utf8Of(it->path().filename());
        // Equal length comes first: it ensures that the candidate is long enough for substr at the
        // end of the stem.
        if (strCandidate.size() == strName.size() &&
            strCandidate.compare(0, strStem.size(), strStem) == 0 &&
            EqualIgnoringAsciiCase(strCandidate.substr(strStem.size()), strExtension))
            listMatches.push_back(strCandidate);
    }
    if (listMatches.empty())
        return std::nullopt;
    // Several spellings in one folder: take the same one every time.
    std::sort(listMatches.begin(), listMatches.end());
    return strPrefix + listMatches.front();
}

std::optional<std::string> FindOrAskForSetFile(const std::string& strBase, int nFile, bool bBeep,
                                               CUserInteraction& ui) {
    std::string strName = SiaSetFileName(strBase, nFile);
    std::optional<std::string> strFound = FindFileAnyCase(strName);
    // Ends only with a file found or a cancelled request. A chosen path that does not exist brings
    // the message again, now with that path.
    while (!strFound) {
        // Without a dialog to answer, the message does not ask for the
        // next diskette.
        const int nMessage = ui.AsksForFiles() ? kIdFileMissing : kIdFileNotFound;
        ui.Message(FormatResource(CResourceTable::Text(nMessage), {strName}), bBeep);
        const std::string strNumber = std::to_string(nFile);
        CFileRequest request;
        request.strFilter =
            FormatResource(CResourceTable::Text(kIdSetFileFilter), {strNumber, strNumber});
        request.strDefaultExtension = "01S";
        request.strInitialFolder = strBase;
        std::optional<std::string> strChosen = ui.AskForFile(request);
        if (!strChosen)
            return std::nullopt;
        strName = *strChosen;
        // The chosen path gets the same tolerance for the case of its extension as the expected
        // name.
        strFound = FindFileAnyCase(strName);
    }
    return strFound;
}

void RemoveLeftoverCopies(const std::string& strTarget, const std::string& strSuffix,
                          size_t nRandom) {
    namespace fs = std::filesystem;
    constexpr auto kLeftoverAge = std::chrono::minutes(10);
    const fs::path target = PathOf(strTarget);
    const std::string strPrefix = Utf8Of(target.filename()) + strSuffix;
    std::error_code ec;
    // A bare file name has no parent path, so the current folder is searched.
    const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
    const auto tLimit = fs::file_time_type::clock::now() - kLeftoverAge;
    // If the folder cannot be opened, the iterator starts at its end and nothing is removed.
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, ec)) {
        const std::string strName = Utf8Of(entry.path().filename());
        // The exact length keeps longer names that merely share the prefix. For "A.01S" with
        // suffix ".new" and six random characters, only names of 9 + 6 = 15 bytes go on.
        if (strName.size() != strPrefix.size() + nRandom || !strName.starts_with(strPrefix))
            continue;
        const std::string strEntry = Utf8Of(entry.path());
        const std::optional<CFileInfo> info = InfoOf(strEntry, false);
        if (!info || info->eKind != EFileKind::Regular || !info->bOwn)
            continue;
        std::error_code ecTime;
        const auto tWritten = fs::last_write_time(entry.path(), ecTime);
        // A copy whose time cannot be read is kept, since its age is unknown.
        if (!ecTime && tWritten < tLimit)
            RemoveFile(strEntry);
    }
}

} // namespace tessaro
