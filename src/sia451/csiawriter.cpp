#include "sia451/csiawriter.h"

#include "platform/cplatformfile.h"
#include "platform/cplatformlock.h"
#include "platform/cplatformpath.h"
#include "platform/cplatformreplace.h"
#include "res/cresourceids.h"
#include "res/cresourcetable.h"
#include "sia451/cnumberformat.h"
#include "sia451/csavemarker.h"
#include "sia451/csiafiles.h"
#include "sia451/csiaofferfile.h"
#include "sia451/csiarecord.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string_view>

namespace tessaro {

namespace {

constexpr size_t kPriceDigits = 12;
// The offer file, for the fault tests' steps (the hierarchy file is 0).
constexpr int kOfferFileNo = -1;
// A file name holds at most this many bytes.
constexpr size_t kLongestName = 255;

// The template of the copy of strTarget for mkstemp: next to it,
// "<name>.tessaro-XXXXXX", or ".tessaro-XXXXXX" alone when the name leaves
// no room for the suffix.
std::string CopyTemplate(const std::string& strTarget) {
    const std::filesystem::path target = PathOf(strTarget);
    const std::string strSuffix = std::string(kSaveCopySuffix) + std::string(kSaveCopyRandom, 'X');
    if (Utf8Of(target.filename()).size() + strSuffix.size() <= kLongestName)
        return strTarget + strSuffix;
    return Utf8Of(target.parent_path() / PathOf(strSuffix));
}

// A price field without a price, as planners send it.
constexpr std::string_view kNoPriceField = "+            ";
static_assert(kNoPriceField.size() == static_cast<size_t>(kPriceFieldWidth));

// Why a call that replaces a file failed, for the user, from its errno.
std::string ReasonOf(int nError) {
    switch (nError) {
    case 0:
        return CResourceTable::Text(kIdReasonUnknown);
    case EROFS:
        return CResourceTable::Text(kIdReasonReadOnlyDisk);
    case EACCES:
    case EPERM:
        return CResourceTable::Text(kIdReasonNoPermission);
    case ENOSPC:
#ifdef EDQUOT
    case EDQUOT:
#endif
        return CResourceTable::Text(kIdReasonDiskFull);
    case EIO:
        return CResourceTable::Text(kIdReasonDeviceError);
    case ENOENT:
    case ENOTDIR:
        return CResourceTable::Text(kIdReasonGone);
    default:
        return FormatResource(CResourceTable::Text(kIdReasonSystem),
                              {std::to_string(nError), std::strerror(nError)});
    }
}

// The message of a save that failed at strFile: the file, why, and what
// the user can do about it.
std::string SaveFailedMessage(const std::string& strFile, const std::string& strReason) {
    return FormatResource(CResourceTable::Text(kIdSaveFileFailed), {strFile, strReason}) + "\n" +
           CResourceTable::Text(kIdSaveElsewhere);
}

// Why the file may not be written, or empty when it may: it must be a
// regular file that is not marked read-only (also not for an
// administrator, who could open it anyway) and that this user can open
// for writing.
std::string WhyNotWritable(const std::string& strPath) {
    const std::optional<CFileInfo> info = InfoOf(strPath, true);
    if (!info)
        return ReasonOf(errno);
    if (info->eKind != EFileKind::Regular)
        return CResourceTable::Text(kIdReasonNotAFile);
    if (!(info->nMode & 0200))
        return CResourceTable::Text(kIdReasonReadOnlyFile);
    if (!CanOpenForWriting(strPath))
        return ReasonOf(errno);
    return std::string();
}

bool ReadWholeFile(const std::string& strPath, std::string& strBytes) {
    std::ifstream file(PathOf(strPath), std::ios::binary);
    if (!file)
        return false;
    // In chunks into a string of the file's size, not character by
    // character: a tender file has megabytes.
    strBytes.clear();
    std::error_code ec;
    if (const auto nSize = std::filesystem::file_size(PathOf(strPath), ec); !ec)
        strBytes.reserve(static_cast<size_t>(nSize));
    std::vector<char> vecChunk(65536);
    while (file.read(vecChunk.data(), static_cast<std::streamsize>(vecChunk.size())) ||
           file.gcount() > 0)
        strBytes.append(vecChunk.data(), static_cast<size_t>(file.gcount()));
    return !file.bad();
}

// Where the line that starts at nStart ends: its line end, a Ctrl-Z, or the
// end of the bytes.
size_t LineEnd(const std::string& strBytes, size_t nStart) {
    const size_t nEnd = strBytes.find_first_of("\r\n\x1A", nStart);
    return nEnd == std::string::npos ? strBytes.size() : nEnd;
}

// Writes all bytes to an open descriptor; fnMayWrite is asked before each
// write().
bool WriteAll(int nFd, const std::string& strBytes, const std::function<bool()>& fnMayWrite) {
    size_t nDone = 0;
    while (nDone < strBytes.size()) {
        if (!fnMayWrite())
            return false;
        const long long nWritten = WriteToFd(nFd, strBytes.data() + nDone, strBytes.size() - nDone);
        if (nWritten <= 0)
            return false;
        nDone += static_cast<size_t>(nWritten);
    }
    return true;
}

// A path under the resolved base of a Save As, spelt as the user gave the
// new base, for messages and for the names the tender goes on with.
std::string AsGiven(const std::string& strPath, const std::string& strResolvedBase,
                    const std::string& strGivenBase) {
    if (!strPath.starts_with(strResolvedBase))
        return strPath;
    return strGivenBase + strPath.substr(strResolvedBase.size());
}

// Makes the renames in the folders of the files last: a crash right after
// the save must not bring back the old names' contents. A folder that
// cannot be synced leaves the save as done; the files themselves are.
template <class TCopies> void SyncFolders(const TCopies& listCopies) {
    std::vector<std::string> listFolders;
    for (const auto& copy : listCopies) {
        std::string strFolder = Utf8Of(PathOf(copy.strTarget).parent_path());
        if (std::find(listFolders.begin(), listFolders.end(), strFolder) == listFolders.end())
            listFolders.push_back(std::move(strFolder));
    }
    for (const std::string& strFolder : listFolders)
        if (!strFolder.empty())
            SyncFolder(strFolder);
}

} // namespace

std::string FormatPriceField(long long nCents) {
    if (!FitsPriceField(nCents))
        return std::string();
    const unsigned long long nMagnitude = nCents < 0
                                              ? 0ULL - static_cast<unsigned long long>(nCents)
                                              : static_cast<unsigned long long>(nCents);
    std::string strDigits = std::to_string(nMagnitude);
    strDigits.insert(0, kPriceDigits - strDigits.size(), '0');
    return (nCents < 0 ? "-" : "+") + strDigits;
}

CSiaWriter::CSiaWriter(CSiaStore& store, CUserInteraction& ui)
    : m_store(store), m_ui(ui, m_listMessages), m_nLockWaitMilliseconds(kSaveLockWaitMilliseconds) {
}

CSiaSaveResult CSiaWriter::SaveSiaFile() {
    return Save(nullptr);
}

CSiaSaveResult CSiaWriter::SaveSiaFileAs(const std::string& strNewBase) {
    return Save(&strNewBase);
}

CSiaSaveResult CSiaWriter::Save(const std::string* pNewBase) {
    CWaitCursor wait(m_ui);
    CSiaSaveResult result;
    auto finish = [this, &result](bool bSaved) {
        result.bSaved = bSaved;
        result.listMessages = std::move(m_listMessages);
        m_listMessages.clear();
        return std::move(result);
    };
    // Without a tender there is nothing to save, and nothing to report.
    if (m_store.m_mapSetFiles.empty())
        return finish(false);
    std::vector<CSetFile> listFiles;
    m_listNotInRecord.clear();
    if (!FindFiles(listFiles, result) || !CollectPrices(listFiles))
        return finish(false);
    CollectRecordPatches(listFiles);
    const bool bSaveAs = pNewBase != nullptr;

    // The set is locked from the check of its files to the last replace:
    // another save of it, by this program or another, cannot come between
    // the check and the replaces. The lock and the marker lie beside file 1
    // of the set written. A Save As resolves the new folder once, here, and
    // writes there: a link swapped in after the check below does not move
    // the files written away from the files checked.
    const std::string strTargetBase =
        ResolvedSetBase(bSaveAs ? *pNewBase : m_store.m_mapSetFiles.at("1"));
    CFileLock lock;
    if (!lock.Acquire(SaveLockPath(strTargetBase), m_nLockWaitMilliseconds)) {
        const std::string strFile1 =
            bSaveAs
                ? *pNewBase + listFiles.front().strPath.substr(listFiles.front().strPath.rfind('.'))
                : listFiles.front().strPath;
        const int nError = errno;
        m_ui.Message(nError == EWOULDBLOCK
                         ? FormatResource(CResourceTable::Text(kIdSaveBusy), {strFile1})
                         : SaveFailedMessage(strFile1, ReasonOf(nError)),
                     false);
        return finish(false);
    }
    std::string strHierarchyTarget;
    if (bSaveAs && !NameTargets(strTargetBase, *pNewBase, listFiles, strHierarchyTarget))
        return finish(false);

    // Progress in steps: each file is read and checked, then copied.
    const auto nSteps = static_cast<long long>(2 * listFiles.size());
    long long nStep = 0;

    // Check every file before the first one is written. A save in place
    // patches the file as it lies on disk, which must be the file that was
    // read. A Save As writes new files from the bytes the store kept of
    // the files as they were read, which the price offsets fit: another
    // program that changed the originals since does not keep the prices
    // from being saved, and is only named in the message. It does not
    // touch the originals: a set the planner sent read-only can be saved so.
    std::vector<std::string> listBytes(listFiles.size());
    // Whether file i was read from disk now, not taken from the store.
    std::vector<bool> listFromDisk(listFiles.size(), true);
    std::vector<std::string> listChanged;
    for (size_t i = 0; i < listFiles.size(); ++i) {
        m_ui.Progress(nStep++, nSteps);
        const CSetFile& file = listFiles[i];
        const auto itKept = m_store.m_mapFileBytes.find(file.nFile);
        if (bSaveAs && itKept != m_store.m_mapFileBytes.end()) {
            if (!StampMatches(file))
                listChanged.push_back(file.strPath);
            listBytes[i] = itKept->second;
            listFromDisk[i] = false;
        } else {
            if (!IsUnchanged(file))
                return finish(false);
            std::string strWhy = bSaveAs ? std::string() : WhyNotWritable(file.strPath);
            errno = 0;
            if (strWhy.empty() && !ReadWholeFile(file.strPath, listBytes[i]))
                strWhy = ReasonOf(errno);
            if (!strWhy.empty()) {
                m_ui.Message(SaveFailedMessage(file.strPath, strWhy), false);
                return finish(false);
            }
        }
        // Also the kept bytes: they must hold the lines the store names.
        if (!CheckFile(file, listBytes[i]))
            return finish(false);
        CheckPatches(listFiles[i], listBytes[i]);
    }
    std::vector<std::string> listPadded;
    std::string strHierarchyBytes;
    if (!strHierarchyTarget.empty()) {
        errno = 0;
        if (!m_store.m_strHierarchyBytes.empty()) {
            strHierarchyBytes = m_store.m_strHierarchyBytes;
        } else if (!ReadWholeFile(m_store.m_strHierarchyFile, strHierarchyBytes)) {
            m_ui.Message(SaveFailedMessage(m_store.m_strHierarchyFile, ReasonOf(errno)), false);
            return finish(false);
        }
    }

    // An earlier save that stopped between two replaces left copies: this
    // one writes every file anew.
    const bool bMarked = listFiles.size() + (strHierarchyTarget.empty() ? 0 : 1) > 1;
    if (bMarked)
        DiscardInterruptedSave(strTargetBase);

    // Every copy on disk before the first original is replaced: a full disk
    // or a failing device at any file leaves the whole set as it was.
    std::vector<CCopy> listCopies(listFiles.size());
    // The offer file's copy, made with the others; none when the store has
    // nothing to keep in one.
    CCopy offerCopy;
    auto removeCopies = [&listCopies, &offerCopy] {
        for (const CCopy& copy : listCopies)
            if (!copy.strTemp.empty())
                RemoveFile(copy.strTemp);
        if (!offerCopy.strTemp.empty())
            RemoveFile(offerCopy.strTemp);
    };
    // The file as the user knows it: the one read, or its new name.
    auto shown = [&](const std::string& strTarget, const std::string& strRead) {
        return bSaveAs ? AsGiven(strTarget, strTargetBase, *pNewBase) : strRead;
    };
    // The lock goes before a message is shown: the user may take a while to
    // read it, and another save of the set need not wait for that.
    auto failedFor = [&](const std::string& strFile, const std::string& strReason) {
        removeCopies();
        lock.Release();
        m_ui.Message(SaveFailedMessage(strFile, strReason), false);
        return finish(false);
    };
    // nError is taken before the copies are removed, which may set errno.
    auto failed = [&](const std::string& strFile, int nError) {
        return failedFor(strFile, ReasonOf(nError));
    };
    for (size_t i = 0; i < listFiles.size(); ++i) {
        m_ui.Progress(nStep++, nSteps);
        CSetFile& file = listFiles[i];
        // A save in place replaces the file a link points to, not the link.
        std::error_code ec;
        if (!bSaveAs)
            file.strTarget = Utf8Of(std::filesystem::canonical(PathOf(file.strPath), ec));
        std::optional<CFileInfo> info = InfoOf(file.strPath, true);
        // The original of a new file may be gone meanwhile: the new file
        // then gets the mode a tender file usually has.
        if (!info && !listFromDisk[i]) {
            info = CFileInfo();
            info->eKind = EFileKind::Regular;
            info->nMode = 0644;
        }
        if (ec || !info)
            return failed(file.strPath, ec ? ec.value() : errno);
        if (info->eKind != EFileKind::Regular)
            return failedFor(file.strPath, CResourceTable::Text(kIdReasonNotAFile));
        // A new file can be saved again, whatever the planner's was.
        const int nMode = info->nMode | (bSaveAs ? 0200 : 0);
        PatchBytes(file, listBytes[i], listCopies[i]);
        if (!WriteCopy(file.nFile, file.strTarget, listBytes[i], nMode, !bSaveAs, listCopies[i]))
            return failed(shown(file.strTarget, file.strPath), errno);
    }
    if (!strHierarchyTarget.empty()) {
        // The hierarchy file goes along unchanged, as file 0.
        listFiles.push_back(CSetFile{0, m_store.m_strHierarchyFile, {}, strHierarchyTarget, {}});
        listCopies.emplace_back();
        listFromDisk.push_back(m_store.m_strHierarchyBytes.empty());
        const int nMode = InfoOf(m_store.m_strHierarchyFile, true).value_or(CFileInfo{}).nMode;
        listBytes.push_back(std::move(strHierarchyBytes));
        if (!WriteCopy(0, strHierarchyTarget, listBytes.back(), (nMode ? nMode : 0644) | 0200,
                       false, listCopies.back()))
            return failed(shown(strHierarchyTarget, strHierarchyTarget), errno);
    }
    const std::string strOfferTarget = OfferFilePath(strTargetBase);
    if (const std::string strOffer = OfferFileText(m_store); !strOffer.empty()) {
        const int nMode = InfoOf(strOfferTarget, true).value_or(CFileInfo{}).nMode;
        if (!WriteCopy(kOfferFileNo, strOfferTarget, strOffer, (nMode ? nMode : 0644) | 0200, false,
                       offerCopy))
            return failed(shown(strOfferTarget, strOfferTarget), errno);
    }
    // Once more, now that the copies are made: someone may have saved
    // while they were written. The kept bytes of a Save As cannot change.
    for (size_t i = 0; i < listFiles.size(); ++i) {
        if (listFromDisk[i] && !IsUnchanged(listFiles[i])) {
            removeCopies();
            return finish(false);
        }
    }

    // A set of several files is replaced file by file: the marker names
    // every copy, so that a load finishes the replaces should the program be
    // stopped between two.
    std::string strMarker;
    if (bMarked) {
        std::vector<std::pair<std::string, std::string>> listPairs;
        for (const CCopy& copy : listCopies)
            listPairs.emplace_back(copy.strTemp, copy.strTarget);
        strMarker = SaveMarkerPath(strTargetBase);
        if (!MayRun(ESaveStep::Marker, listFiles.front().nFile) ||
            !WriteSaveMarker(strMarker, listPairs))
            return failed(shown(strMarker, strMarker), errno);
    }

    // A new set gets its file 1, which opens it, the last: until then
    // there is no new set to open.
    std::vector<size_t> listOrder(listFiles.size());
    for (size_t i = 0; i < listOrder.size(); ++i)
        listOrder[i] = bSaveAs ? listOrder.size() - 1 - i : i;
    for (size_t nRenamed = 0; nRenamed < listOrder.size(); ++nRenamed) {
        const size_t i = listOrder[nRenamed];
        const CCopy& copy = listCopies[i];
        if (!MayRun(ESaveStep::Rename, listFiles[i].nFile) ||
            !ReplaceFileAtomically(copy.strTemp, copy.strTarget)) {
            const int nError = errno;
            // Before the first replace the set is as it was. After it, the
            // copies left and the marker let the next load finish the set.
            if (nRenamed == 0) {
                removeCopies();
                if (!strMarker.empty())
                    RemoveFile(strMarker);
            }
            lock.Release();
            m_ui.Message(
                SaveFailedMessage(shown(copy.strTarget, listFiles[i].strPath), ReasonOf(nError)),
                false);
            return finish(false);
        }
        result.listFiles.push_back(bSaveAs ? AsGiven(copy.strTarget, strTargetBase, *pNewBase)
                                           : listFiles[i].strPath);
        // The replaced files of a set saved in place are the tender's from
        // now on; a Save As switches the store only when every file is there.
        if (!bSaveAs)
            TakeSavedFile(listFiles[i], copy, listBytes[i], listPadded);
    }
    // The offer file follows the set it belongs to; one left from an
    // earlier save goes when nothing is left to keep in it.
    std::string strOfferFailed;
    if (!offerCopy.strTemp.empty()) {
        if (!MayRun(ESaveStep::Rename, kOfferFileNo) ||
            !ReplaceFileAtomically(offerCopy.strTemp, offerCopy.strTarget)) {
            strOfferFailed =
                FormatResource(CResourceTable::Text(kIdOfferFileNotWritten),
                               {shown(strOfferTarget, strOfferTarget), ReasonOf(errno)});
            RemoveFile(offerCopy.strTemp);
        }
    } else if (InfoOf(strOfferTarget, false)) {
        RemoveFile(strOfferTarget);
    }
    SyncFolders(listCopies);
    if (!strMarker.empty())
        RemoveFile(strMarker);
    lock.Release();

    if (bSaveAs) {
        for (size_t i = 0; i < listFiles.size(); ++i)
            TakeSavedFile(listFiles[i], listCopies[i], listBytes[i], listPadded);
        for (auto& [strFile, strBase] : m_store.m_mapSetFiles)
            strBase = *pNewBase;
        m_store.m_strFilePath = AsGiven(listCopies.front().strTarget, strTargetBase, *pNewBase);
        if (!strHierarchyTarget.empty())
            m_store.m_strHierarchyFile = AsGiven(strHierarchyTarget, strTargetBase, *pNewBase);
        m_store.m_strFileName = FileNameOf(m_store.m_strFilePath);
    }

    std::string strDone = CResourceTable::Text(kIdSaveDone);
    if (!listPadded.empty()) {
        std::string strKeys;
        for (const std::string& strKey : listPadded)
            strKeys += (strKeys.empty() ? "" : ", ") + strKey;
        strDone += "\n" + FormatResource(CResourceTable::Text(kIdLinesPadded), {strKeys});
    }
    if (!listChanged.empty()) {
        std::string strFiles;
        for (const std::string& strFile : listChanged)
            strFiles += (strFiles.empty() ? "" : ", ") + strFile;
        strDone += "\n" + FormatResource(CResourceTable::Text(kIdOriginalsChanged), {strFiles});
    }
    if (!m_listNotInRecord.empty()) {
        std::string strTexts;
        for (const std::string& strText : m_listNotInRecord)
            strTexts += (strTexts.empty() ? "" : ", ") + strText;
        strDone += "\n" + FormatResource(CResourceTable::Text(kIdConditionNotInRecord),
                                         {strTexts, FileNameOf(strOfferTarget)});
    }
    if (!strOfferFailed.empty())
        strDone += "\n" + strOfferFailed;
    m_ui.Message(strDone, true);
    return finish(true);
}

void CSiaWriter::TakeSavedFile(const CSetFile& file, const CCopy& copy, std::string& strBytes,
                               std::vector<std::string>& listPadded) {
    if (file.nFile == 0) {
        m_store.m_strHierarchyFile = copy.strTarget;
        m_store.m_strHierarchyBytes = std::move(strBytes);
        return;
    }
    // What the file holds now, which the moved offsets fit.
    m_store.m_mapFileBytes[file.nFile] = std::move(strBytes);
    for (const CRecordPatch& patch : file.listPatches)
        if (patch.nCondition != kSenderPatch) {
            CSiaCondition& condition = m_store.m_listConditions[patch.nCondition];
            condition.m_nPercentInFile = condition.m_nPercent;
        }
    MoveOffsets(file.nFile, copy.listGrowth);
    for (const CPriceField& field : file.listFields)
        if (field.bPad)
            listPadded.push_back(field.strKey);
    // The file now holds what this program wrote; a later save of the same
    // session must not take it for someone else's.
    if (const std::optional<CSiaFileStamp> stamp = StampOfFile(copy.strTarget))
        m_store.m_mapFileStamps[file.nFile] = *stamp;
    else
        m_store.m_mapFileStamps.erase(file.nFile);
}

bool CSiaWriter::NameTargets(const std::string& strNewBase, const std::string& strGivenBase,
                             std::vector<CSetFile>& listFiles, std::string& strHierarchyTarget) {
    namespace fs = std::filesystem;
    auto sameFile = [](const std::string& strA, const std::string& strB) {
        std::error_code ec;
        return fs::equivalent(PathOf(strA), PathOf(strB), ec) && !ec;
    };
    // The files the tender was read from, which a Save As must not touch.
    std::vector<std::string> listOwn;
    for (const CSetFile& file : listFiles)
        listOwn.push_back(file.strPath);
    const bool bHierarchy = m_store.m_bHierarchyLoaded && !m_store.m_strHierarchyFile.empty();
    if (bHierarchy)
        listOwn.push_back(m_store.m_strHierarchyFile);

    std::vector<std::string> listTargets;
    for (CSetFile& file : listFiles) {
        // The extension as the file that was read spells it (".01S", ".01s").
        const size_t nDot = file.strPath.rfind('.');
        file.strTarget = strNewBase + file.strPath.substr(nDot);
        listTargets.push_back(file.strTarget);
    }
    strHierarchyTarget = bHierarchy ? strNewBase + ".01E" : std::string();
    if (bHierarchy)
        listTargets.push_back(strHierarchyTarget);

    for (const std::string& strTarget : listTargets) {
        // Whatever the letter case the new name is found under.
        const std::string strExisting = FindFileAnyCase(strTarget).value_or(strTarget);
        for (const std::string& strOwn : listOwn) {
            if (sameFile(strExisting, strOwn)) {
                m_ui.Message(FormatResource(CResourceTable::Text(kIdSaveAsOwnFile), {strOwn}),
                             true);
                return false;
            }
        }
    }
    // A file the reader would take for part of the new set, left there by
    // another tender of that name: it would be read with this one.
    std::vector<std::string> listStrangers;
    const int nNextFile = static_cast<int>(listFiles.size()) + 1;
    listStrangers.push_back(SiaSetFileName(strNewBase, nNextFile));
    if (!bHierarchy)
        listStrangers.push_back(strNewBase + ".01E");
    for (const std::string& strStranger : listStrangers) {
        if (std::optional<std::string> strFound = FindFileAnyCase(strStranger)) {
            m_ui.Message(FormatResource(CResourceTable::Text(kIdSaveAsOtherSet),
                                        {AsGiven(*strFound, strNewBase, strGivenBase)}),
                         true);
            return false;
        }
    }
    return true;
}

bool CSiaWriter::FindFiles(std::vector<CSetFile>& listFiles, CSiaSaveResult& result) {
    for (int nFile = 1;; ++nFile) {
        auto it = m_store.m_mapSetFiles.find(std::to_string(nFile));
        if (it == m_store.m_mapSetFiles.end())
            return true;
        std::optional<std::string> strFound = FindOrAskForSetFile(it->second, nFile, false, m_ui);
        if (!strFound) {
            m_store.FreePositions();
            m_store.m_listPositionKeys.clear();
            m_store.m_mapSetFiles.clear();
            result.bCancelled = true;
            return false;
        }
        listFiles.push_back({nFile, *strFound, {}, {}, {}});
    }
}

bool CSiaWriter::CollectPrices(std::vector<CSetFile>& listFiles) {
    // One pass over the positions, each line to the fields of its own file
    // (a key may occur in several files of a set): a lookup per position,
    // not one per position and file. The fields are put in order of their
    // offsets where they are written.
    std::map<int, CSetFile*> mapFiles;
    for (CSetFile& file : listFiles)
        mapFiles[file.nFile] = &file;
    for (const std::string& strKey : m_store.m_listPositionKeys) {
        const CSiaPosition* pPosition = m_store.FindPosition(strKey);
        if (!pPosition)
            continue;
        for (const auto& pLine : pPosition->m_listQuantities) {
            const auto it = mapFiles.find(pLine->m_nFileNo);
            if (it == mapFiles.end())
                continue;
            CSetFile& file = *it->second;
            if (!pLine->m_bPriced) {
                // Nothing to write unless the field holds a price; a
                // line cut short holds none.
                if (pLine->m_bPriceFieldWhole)
                    file.listFields.push_back({pLine->m_nPriceOffset, 0, false, strKey});
                continue;
            }
            if (FormatPriceField(pLine->m_nPriceCents).empty()) {
                m_ui.Message(FormatResource(CResourceTable::Text(kIdPriceTooLarge),
                                            {FormatCents(pLine->m_nPriceCents), strKey}),
                             true);
                return false;
            }
            // A line cut short before the end of its price field is
            // padded with blanks up to it, so that the price has its place.
            file.listFields.push_back({pLine->m_nPriceOffset, pLine->m_nPriceCents, true, strKey,
                                       !pLine->m_bPriceFieldWhole});
        }
    }
    return true;
}

// The file must still be the one that was read: a header record at its start
// that reaches the file kind, and at every price offset the price field of a
// quantity line of the same position, wholly inside its line.
bool CSiaWriter::CheckFile(const CSetFile& file, const std::string& strBytes) {
    auto fail = [&] {
        m_ui.Message(FormatResource(CResourceTable::Text(kIdFileChanged), {file.strPath}) + "\n" +
                         CResourceTable::Text(kIdSaveElsewhere),
                     true);
        return false;
    };
    const size_t nKind = static_cast<size_t>(kKindOffset);
    if (strBytes.size() <= nKind || strBytes[0] != 'A')
        return fail();
    if (strBytes.find_first_of("\r\n\x1A", 0) < nKind + 1)
        return fail();

    CSiaRecord record;
    for (const CPriceField& field : file.listFields) {
        if (field.nOffset < kPriceFieldOffset)
            return fail();
        const size_t nField = static_cast<size_t>(field.nOffset);
        const size_t nLineStart = nField - kPriceFieldOffset;
        if (nLineStart > strBytes.size() || (nLineStart > 0 && strBytes[nLineStart - 1] != '\n'))
            return fail();
        if (field.bPad) {
            // Still cut short: the line ends inside or before its field.
            const size_t nLineEnd = LineEnd(strBytes, nLineStart);
            if (nLineEnd >= nField + kPriceFieldWidth ||
                nLineEnd < nLineStart + static_cast<size_t>(kKindOffset) + 1)
                return fail();
            record.ParseRecord(
                std::string_view(strBytes).substr(nLineStart, nLineEnd - nLineStart));
            if (record.m_chRecordKind != 'G' || record.m_nLineType != 6 ||
                FormatPositionKey(record.m_nChapter, record.m_nPosition, record.m_nSubPosition) !=
                    field.strKey)
                return fail();
            continue;
        }
        if (nField + kPriceFieldWidth > strBytes.size())
            return fail();
        const std::string_view strPrefix(strBytes.data() + nLineStart,
                                         kPriceFieldOffset + kPriceFieldWidth);
        if (strPrefix.find_first_of("\r\n\x1A") != std::string_view::npos)
            return fail();
        record.ParseRecord(strPrefix);
        if (record.m_chRecordKind != 'G' || record.m_nLineType != 6 ||
            FormatPositionKey(record.m_nChapter, record.m_nPosition, record.m_nSubPosition) !=
                field.strKey)
            return fail();
    }
    return true;
}

// A file without a stamp was not read by the reader (a store filled by
// hand); it is checked by its contents alone.
bool CSiaWriter::StampMatches(const CSetFile& file) const {
    auto it = m_store.m_mapFileStamps.find(file.nFile);
    if (it == m_store.m_mapFileStamps.end())
        return true;
    const std::optional<CSiaFileStamp> stamp = StampOfFile(file.strPath);
    return stamp && *stamp == it->second;
}

bool CSiaWriter::IsUnchanged(const CSetFile& file) {
    if (StampMatches(file))
        return true;
    m_ui.Message(FormatResource(CResourceTable::Text(kIdFileChanged), {file.strPath}) + "\n" +
                     CResourceTable::Text(kIdSaveElsewhere),
                 true);
    return false;
}

void CSiaWriter::PatchBytes(const CSetFile& file, std::string& strBytes, CCopy& copy) const {
    strBytes[kKindOffset] = 'C';
    // From the end of the file to its start, so that a padded line, which
    // makes the file longer, moves no field still to be written. Patches of
    // condition and end records are written first when they lie behind the
    // last price, the rest in order with the prices.
    std::vector<CPriceField> listFields = file.listFields;
    std::sort(listFields.begin(), listFields.end(),
              [](const CPriceField& a, const CPriceField& b) { return a.nOffset > b.nOffset; });
    std::vector<CRecordPatch> listPatches = file.listPatches;
    std::sort(
        listPatches.begin(), listPatches.end(),
        [](const CRecordPatch& a, const CRecordPatch& b) { return a.nLineStart > b.nLineStart; });
    copy.listGrowth.clear();
    size_t nNextPatch = 0;
    auto patchDownTo = [&](long long nOffset) {
        for (; nNextPatch < listPatches.size() && listPatches[nNextPatch].nLineStart > nOffset;
             ++nNextPatch) {
            const CRecordPatch& patch = listPatches[nNextPatch];
            const size_t nLineStart = static_cast<size_t>(patch.nLineStart);
            const size_t nLineEnd = LineEnd(strBytes, nLineStart);
            const size_t nFieldEnd = static_cast<size_t>(patch.nColumn) + patch.strBytes.size();
            std::string strLine = strBytes.substr(nLineStart, nLineEnd - nLineStart);
            if (strLine.size() < nFieldEnd) {
                // Noted, as a padded quantity line is, at column 62 of the
                // line: the lines after it move.
                copy.listGrowth.emplace_back(static_cast<int>(nLineStart) + kPriceFieldOffset,
                                             static_cast<int>(nFieldEnd - strLine.size()));
                strLine.resize(nFieldEnd, ' ');
            }
            strLine.replace(static_cast<size_t>(patch.nColumn), patch.strBytes.size(),
                            patch.strBytes);
            strBytes.replace(nLineStart, nLineEnd - nLineStart, strLine);
        }
    };
    for (const CPriceField& field : listFields) {
        patchDownTo(field.nOffset - kPriceFieldOffset);
        const size_t nOffset = static_cast<size_t>(field.nOffset);
        if (field.bPad) {
            const size_t nLineStart = nOffset - kPriceFieldOffset;
            const size_t nLineEnd = LineEnd(strBytes, nLineStart);
            const size_t nKept = std::min(nLineEnd, nOffset) - nLineStart;
            std::string strLine = strBytes.substr(nLineStart, nKept);
            strLine.resize(kPriceFieldOffset, ' ');
            strLine += FormatPriceField(field.nCents);
            copy.listGrowth.emplace_back(
                field.nOffset, static_cast<int>(strLine.size() - (nLineEnd - nLineStart)));
            strBytes.replace(nLineStart, nLineEnd - nLineStart, strLine);
            continue;
        }
        if (field.bPriced) {
            strBytes.replace(nOffset, kPriceFieldWidth, FormatPriceField(field.nCents));
            continue;
        }
        const std::string_view strOld(strBytes.data() + nOffset, kPriceFieldWidth);
        if (strOld.find_first_of("0123456789") != std::string_view::npos)
            strBytes.replace(nOffset, kPriceFieldWidth, kNoPriceField);
    }
    patchDownTo(-1);
}

void CSiaWriter::CollectRecordPatches(std::vector<CSetFile>& listFiles) {
    std::map<int, CSetFile*> mapFiles;
    for (CSetFile& file : listFiles)
        mapFiles[file.nFile] = &file;
    for (size_t i = 0; i < m_store.m_listConditions.size(); ++i) {
        const CSiaCondition& condition = m_store.m_listConditions[i];
        if (!condition.IsFromTender() || !condition.IsPercent() ||
            condition.m_nPercent == condition.m_nPercentInFile)
            continue;
        const auto it = mapFiles.find(condition.m_nFileNo);
        const std::string strField = FormatPercentField(condition.m_nPercent);
        if (!condition.m_bPercentFieldWritable || it == mapFiles.end() || strField.empty()) {
            m_listNotInRecord.push_back(condition.m_strText);
            continue;
        }
        it->second->listPatches.push_back(
            {condition.m_nLineOffset, kConditionPercentOffset, strField, i});
    }
    if (!m_sender.IsSet())
        return;
    for (const auto& [nFile, nLineStart] : m_store.m_mapEndRecordOffsets) {
        const auto it = mapFiles.find(nFile);
        if (it != mapFiles.end())
            it->second->listPatches.push_back(
                {nLineStart, kSenderOffset, SenderFieldBytes(m_sender), kSenderPatch});
    }
}

void CSiaWriter::CheckPatches(CSetFile& file, const std::string& strBytes) {
    // Each patch must find the line it was made for: a condition record
    // of the same number and form, whose percentage field still looks as
    // it did; an end record.
    auto fits = [&](const CRecordPatch& patch) {
        if (patch.nLineStart < 0 || static_cast<size_t>(patch.nLineStart) >= strBytes.size())
            return false;
        const size_t nStart = static_cast<size_t>(patch.nLineStart);
        if (nStart > 0 && strBytes[nStart - 1] != '\n')
            return false;
        const std::string_view strLine(strBytes.data() + nStart,
                                       LineEnd(strBytes, nStart) - nStart);
        if (patch.nCondition == kSenderPatch)
            return strLine.starts_with("Z");
        const CSiaCondition& condition = m_store.m_listConditions[patch.nCondition];
        const std::optional<CSiaCondition> read = ParseConditionRecord(strLine);
        return read && read->m_nNumber == condition.m_nNumber &&
               read->m_eForm == condition.m_eForm && read->m_bPercentFieldWritable;
    };
    std::vector<CRecordPatch> listKept;
    for (const CRecordPatch& patch : file.listPatches) {
        if (fits(patch)) {
            listKept.push_back(patch);
        } else if (patch.nCondition != kSenderPatch) {
            // The offer file keeps the value instead, from now on.
            CSiaCondition& condition = m_store.m_listConditions[patch.nCondition];
            condition.m_bPercentFieldWritable = false;
            m_listNotInRecord.push_back(condition.m_strText);
        }
    }
    file.listPatches = std::move(listKept);
}

bool CSiaWriter::WriteCopy(int nFile, const std::string& strTarget, const std::string& strBytes,
                           int nMode, bool bKeepOwner, CCopy& copy) {
    RemoveLeftoverCopies(strTarget, kSaveCopySuffix, kSaveCopyRandom);
    std::string strTemp = CopyTemplate(strTarget);
    int nFd = MayRun(ESaveStep::CreateTemp, nFile) ? CreateUniqueFile(strTemp) : -1;
    if (nFd < 0)
        return false;
    copy.strTemp = strTemp;
    copy.strTarget = strTarget;
    bool bOk = WriteAll(nFd, strBytes, [&] { return MayRun(ESaveStep::Write, nFile); }) &&
               MayRun(ESaveStep::Chmod, nFile) && SetModeOfFd(nFd, nMode);
    if (bOk && bKeepOwner && MustKeepOwner())
        bOk = MayRun(ESaveStep::Chown, nFile) && CopyOwner(nFd, strTarget);
    bOk = bOk && MayRun(ESaveStep::Sync, nFile) && SyncFd(nFd);
    // The first failure is the one the user is told of: its errno is kept
    // across the close.
    const int nError = errno;
    const bool bMayClose = MayRun(ESaveStep::Close, nFile);
    const bool bClosed = CloseFd(nFd);
    if (!bOk)
        errno = nError;
    return bClosed && bMayClose && bOk;
}

void CSiaWriter::MoveOffsets(int nFile, const std::vector<std::pair<int, int>>& listGrowth) {
    if (listGrowth.empty())
        return;
    // The lines of conditions and end records after a padded line move as
    // well: those that start after the padded line's start.
    auto moved = [&listGrowth](long long nLineStart) {
        long long nMove = 0;
        for (const auto& [nPadded, nGrowth] : listGrowth)
            if (nLineStart > nPadded - kPriceFieldOffset)
                nMove += nGrowth;
        return nLineStart + nMove;
    };
    for (CSiaCondition& condition : m_store.m_listConditions)
        if (condition.m_nFileNo == nFile)
            condition.m_nLineOffset = moved(condition.m_nLineOffset);
    if (auto it = m_store.m_mapEndRecordOffsets.find(nFile);
        it != m_store.m_mapEndRecordOffsets.end())
        it->second = moved(it->second);
    for (auto& [strKey, pPosition] : m_store.m_mapPositions)
        for (auto& pLine : pPosition->m_listQuantities) {
            if (pLine->m_nFileNo != nFile)
                continue;
            int nMove = 0;
            for (const auto& [nPadded, nGrowth] : listGrowth) {
                if (pLine->m_nPriceOffset > nPadded)
                    nMove += nGrowth;
                else if (pLine->m_nPriceOffset == nPadded)
                    pLine->m_bPriceFieldWhole = true;
            }
            pLine->m_nPriceOffset += nMove;
        }
}

bool CSiaWriter::MayRun(ESaveStep eStep, int nFile) const {
    if (!m_fnFailStep)
        return true;
    const int nError = m_fnFailStep(eStep, nFile);
    if (nError == 0)
        return true;
    errno = nError;
    return false;
}

} // namespace tessaro
