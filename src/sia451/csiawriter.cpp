#include "sia451/csiawriter.h"

#include "platform/cplatformfile.h"
#include "platform/cplatformlock.h"
#include "platform/cplatformpath.h"
#include "platform/cplatformreplace.h"
#include "res/cresourceids.h"
#include "res/cresourcetable.h"
#include "sia451/cnumberformat.h"
#include "sia451/cpatchedcopy.h"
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

// The message of a file that changed since it was read.
std::string ChangedMessage(const std::string& strFile) {
    return FormatResource(CResourceTable::Text(kIdFileChanged), {strFile}) + "\n" +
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

// Writes all bytes to an open descriptor; fnMayWrite is asked before each
// write().
bool WriteAll(int nFd, const char* pData, size_t nSize, const std::function<bool()>& fnMayWrite) {
    size_t nDone = 0;
    while (nDone < nSize) {
        if (!fnMayWrite())
            return false;
        const long long nWritten = WriteToFd(nFd, pData + nDone, nSize - nDone);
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
    // Digit by digit into the field: a save formats every price of the
    // tender.
    std::string strField(1 + kPriceDigits, '0');
    strField[0] = nCents < 0 ? '-' : '+';
    unsigned long long nMagnitude = nCents < 0 ? 0ULL - static_cast<unsigned long long>(nCents)
                                               : static_cast<unsigned long long>(nCents);
    for (size_t i = kPriceDigits; nMagnitude > 0; --i, nMagnitude /= 10)
        strField[i] = static_cast<char>('0' + nMagnitude % 10);
    return strField;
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

    // Progress in steps: the first and the second half of each file copied.
    const auto nSteps = static_cast<long long>(2 * listFiles.size());
    long long nStep = 0;

    // Every file is looked at before the first one is written. A save in
    // place patches the file as it lies on disk, which must be the file
    // that was read: its stamp is compared here, under the lock, and each
    // line it patches is checked as the copy passes it. A Save As writes
    // new files from the bytes the store kept of the files as they were
    // read, which the price offsets fit: another program that changed the
    // originals since does not keep the prices from being saved, and is
    // only named in the message. It does not touch the originals: a set the
    // planner sent read-only can be saved so.
    // Whether file i is copied from disk, not from the bytes the store kept.
    std::vector<bool> listFromDisk(listFiles.size(), true);
    // Whether the store keeps the bytes of file i, and so gets those written.
    std::vector<bool> listKeep(listFiles.size(), false);
    std::vector<std::string> listChanged;
    for (size_t i = 0; i < listFiles.size(); ++i) {
        const CSetFile& file = listFiles[i];
        const auto itKept = m_store.m_mapFileBytes.find(file.nFile);
        listKeep[i] = itKept != m_store.m_mapFileBytes.end();
        if (bSaveAs && listKeep[i]) {
            if (!StampMatches(file))
                listChanged.push_back(file.strPath);
            listFromDisk[i] = false;
            continue;
        }
        if (!IsUnchanged(file))
            return finish(false);
        if (const std::string strWhy = bSaveAs ? std::string() : WhyNotWritable(file.strPath);
            !strWhy.empty()) {
            m_ui.Message(SaveFailedMessage(file.strPath, strWhy), false);
            return finish(false);
        }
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
    // The bytes written of the files whose bytes the store keeps.
    std::vector<std::string> listBytes(listFiles.size());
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

        // Where the bytes come from: the file on disk, or the bytes kept.
        std::ifstream stream;
        std::string_view strKept;
        if (listFromDisk[i]) {
            errno = 0;
            stream.open(PathOf(file.strPath), std::ios::binary);
            if (!stream)
                return failed(file.strPath, errno);
        } else {
            strKept = m_store.m_mapFileBytes.at(file.nFile);
        }
        const long long nSize =
            listFromDisk[i] ? info->nSize : static_cast<long long>(strKept.size());
        long long nRead = 0;
        bool bHalfShown = false;
        auto read = [&](char* pData, size_t nMost) -> long long {
            long long nGot = 0;
            if (listFromDisk[i]) {
                errno = 0;
                stream.read(pData, static_cast<std::streamsize>(nMost));
                if (stream.bad())
                    return -1;
                nGot = static_cast<long long>(stream.gcount());
            } else {
                nGot = static_cast<long long>(std::min(nMost, strKept.size()));
                std::memcpy(pData, strKept.data(), static_cast<size_t>(nGot));
                strKept.remove_prefix(static_cast<size_t>(nGot));
            }
            nRead += nGot;
            if (!bHalfShown && 2 * nRead >= nSize) {
                bHalfShown = true;
                m_ui.Progress(nStep, nSteps);
            }
            return nGot;
        };
        CPatchedCopy::EOutcome eOutcome = CPatchedCopy::EOutcome::Written;
        auto fill = [&](int nFd) {
            CPatchedCopy patched(file.listPatches, file.listRecordPatches, read,
                                 [&](const char* pData, size_t nBytes) {
                                     return WriteAll(nFd, pData, nBytes, [&] {
                                         return MayRun(ESaveStep::Write, file.nFile);
                                     });
                                 });
            if (listKeep[i])
                listBytes[i].reserve(static_cast<size_t>(nSize));
            eOutcome = patched.Run(listKeep[i] ? &listBytes[i] : nullptr);
            listCopies[i].listGrowth = patched.Growth();
            // Before the offer file is made: it keeps what its records
            // could not take.
            DropRecordPatches(file, patched.Dropped());
            return eOutcome == CPatchedCopy::EOutcome::Written;
        };
        // A new file can be saved again, whatever the planner's was.
        const int nMode = info->nMode | (bSaveAs ? 0200 : 0);
        const bool bWritten =
            WriteCopy(file.nFile, file.strTarget, nMode, !bSaveAs, listCopies[i], fill);
        if (!bHalfShown)
            m_ui.Progress(nStep, nSteps);
        ++nStep;
        if (bWritten)
            continue;
        if (eOutcome == CPatchedCopy::EOutcome::Changed) {
            removeCopies();
            lock.Release();
            m_ui.Message(ChangedMessage(file.strPath), true);
            return finish(false);
        }
        if (eOutcome == CPatchedCopy::EOutcome::ReadFailed)
            return failed(file.strPath, errno);
        return failed(shown(file.strTarget, file.strPath), errno);
    }
    if (!strHierarchyTarget.empty()) {
        // The hierarchy file goes along unchanged, as file 0.
        listFiles.push_back(CSetFile{0, m_store.m_strHierarchyFile, {}, strHierarchyTarget, {}});
        listCopies.emplace_back();
        listFromDisk.push_back(m_store.m_strHierarchyBytes.empty());
        const int nMode = InfoOf(m_store.m_strHierarchyFile, true).value_or(CFileInfo{}).nMode;
        listKeep.push_back(true);
        listBytes.push_back(std::move(strHierarchyBytes));
        auto fill = [&](int nFd) {
            const std::string& strBytes = listBytes.back();
            return WriteAll(nFd, strBytes.data(), strBytes.size(),
                            [&] { return MayRun(ESaveStep::Write, 0); });
        };
        if (!WriteCopy(0, strHierarchyTarget, (nMode ? nMode : 0644) | 0200, false,
                       listCopies.back(), fill))
            return failed(shown(strHierarchyTarget, strHierarchyTarget), errno);
    }
    const std::string strOfferTarget = OfferFilePath(strTargetBase);
    if (const std::string strOffer = OfferFileText(m_store); !strOffer.empty()) {
        const int nMode = InfoOf(strOfferTarget, true).value_or(CFileInfo{}).nMode;
        auto fill = [&](int nFd) {
            return WriteAll(nFd, strOffer.data(), strOffer.size(),
                            [&] { return MayRun(ESaveStep::Write, kOfferFileNo); });
        };
        if (!WriteCopy(kOfferFileNo, strOfferTarget, (nMode ? nMode : 0644) | 0200, false,
                       offerCopy, fill))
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
            TakeSavedFile(listFiles[i], copy, listKeep[i], listBytes[i], listPadded);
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
            TakeSavedFile(listFiles[i], listCopies[i], listKeep[i], listBytes[i], listPadded);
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

void CSiaWriter::TakeSavedFile(const CSetFile& file, const CCopy& copy, bool bKeep,
                               std::string& strBytes, std::vector<std::string>& listPadded) {
    if (file.nFile == 0) {
        m_store.m_strHierarchyFile = copy.strTarget;
        m_store.m_strHierarchyBytes = std::move(strBytes);
        return;
    }
    // What the file holds now, which the moved offsets fit.
    if (bKeep)
        m_store.m_mapFileBytes[file.nFile] = std::move(strBytes);
    for (const CRecordPatch& patch : file.listRecordPatches)
        if (patch.nCondition != CRecordPatch::kEndRecord) {
            CSiaCondition& condition = m_store.m_listConditions[patch.nCondition];
            condition.m_nPercentInFile = condition.m_nPercent;
        }
    MoveOffsets(file.nFile, copy.listGrowth);
    for (const CPricePatch& patch : file.listPatches)
        if (patch.bPad)
            listPadded.emplace_back(patch.Key());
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
    // One pass over the positions as the map holds them, each line to the
    // patches of its own file (a key may occur in several files of a set):
    // no lookup by key at all. Each file's patches are then put in the
    // order of their offsets, in which the copy passes them.
    std::map<int, CSetFile*> mapFiles;
    for (CSetFile& file : listFiles) {
        mapFiles[file.nFile] = &file;
        // Room for as many patches as the file can hold lines that reach
        // the file kind: the list never moves while it is filled.
        const auto itStamp = m_store.m_mapFileStamps.find(file.nFile);
        if (itStamp != m_store.m_mapFileStamps.end())
            file.listPatches.reserve(static_cast<size_t>(itStamp->second.nSize) /
                                     (kKindOffset + 2));
    }
    // A price too large for its field refuses the save; the message names
    // the first such line in the order the tender shows them.
    auto tooLarge = [](const CSiaQuantityLine& line) {
        return line.m_bPriced && !FitsPriceField(line.m_nPriceCents);
    };
    bool bTooLarge = false;
    for (const auto& [strKey, pPosition] : m_store.m_mapPositions) {
        for (const auto& pLine : pPosition->m_listQuantities) {
            const auto it = mapFiles.find(pLine->m_nFileNo);
            if (it == mapFiles.end())
                continue;
            CPricePatch patch;
            patch.nOffset = pLine->m_nPriceOffset;
            patch.SetKey(strKey);
            if (!pLine->m_bPriced) {
                // Nothing to write unless the field holds a price; a
                // line cut short holds none.
                if (pLine->m_bPriceFieldWhole)
                    it->second->listPatches.push_back(patch);
                continue;
            }
            const std::string strField = FormatPriceField(pLine->m_nPriceCents);
            if (strField.size() != patch.arrField.size()) {
                bTooLarge = true;
                continue;
            }
            std::copy(strField.begin(), strField.end(), patch.arrField.begin());
            patch.bPriced = true;
            // A line cut short before the end of its price field is
            // padded with blanks up to it, so that the price has its place.
            patch.bPad = !pLine->m_bPriceFieldWhole;
            it->second->listPatches.push_back(patch);
        }
    }
    if (bTooLarge) {
        for (const std::string& strKey : m_store.m_listPositionKeys) {
            const CSiaPosition* pPosition = m_store.FindPosition(strKey);
            if (!pPosition)
                continue;
            for (const auto& pLine : pPosition->m_listQuantities) {
                if (mapFiles.count(pLine->m_nFileNo) && tooLarge(*pLine)) {
                    m_ui.Message(FormatResource(CResourceTable::Text(kIdPriceTooLarge),
                                                {FormatCents(pLine->m_nPriceCents), strKey}),
                                 true);
                    return false;
                }
            }
        }
        return false;
    }
    for (CSetFile& file : listFiles)
        std::sort(file.listPatches.begin(), file.listPatches.end(),
                  [](const CPricePatch& a, const CPricePatch& b) { return a.nOffset < b.nOffset; });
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
    m_ui.Message(ChangedMessage(file.strPath), true);
    return false;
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
        it->second->listRecordPatches.push_back({condition.m_nLineOffset, kConditionPercentOffset,
                                                 strField, i, condition.m_nNumber,
                                                 condition.m_eForm});
    }
    if (m_sender.IsSet()) {
        const std::string strSender = SenderFieldBytes(m_sender);
        for (const auto& [nFile, nLineStart] : m_store.m_mapEndRecordOffsets) {
            const auto it = mapFiles.find(nFile);
            if (it != mapFiles.end())
                it->second->listRecordPatches.push_back({nLineStart, kSenderOffset, strSender});
        }
    }
    // In the order in which the copy passes their lines.
    for (CSetFile& file : listFiles)
        std::stable_sort(file.listRecordPatches.begin(), file.listRecordPatches.end(),
                         [](const CRecordPatch& a, const CRecordPatch& b) {
                             return a.nLineStart < b.nLineStart;
                         });
}

void CSiaWriter::DropRecordPatches(CSetFile& file, const std::vector<size_t>& listDropped) {
    if (listDropped.empty())
        return;
    std::vector<CRecordPatch> listKept;
    size_t nNext = 0;
    for (size_t i = 0; i < file.listRecordPatches.size(); ++i) {
        if (nNext < listDropped.size() && listDropped[nNext] == i) {
            ++nNext;
            const CRecordPatch& patch = file.listRecordPatches[i];
            if (patch.nCondition != CRecordPatch::kEndRecord) {
                // The offer file keeps the value instead, from now on.
                CSiaCondition& condition = m_store.m_listConditions[patch.nCondition];
                condition.m_bPercentFieldWritable = false;
                m_listNotInRecord.push_back(condition.m_strText);
            }
            continue;
        }
        listKept.push_back(std::move(file.listRecordPatches[i]));
    }
    file.listRecordPatches = std::move(listKept);
}

bool CSiaWriter::WriteCopy(int nFile, const std::string& strTarget, int nMode, bool bKeepOwner,
                           CCopy& copy, const std::function<bool(int nFd)>& fnFill) {
    RemoveLeftoverCopies(strTarget, kSaveCopySuffix, kSaveCopyRandom);
    std::string strTemp = CopyTemplate(strTarget);
    int nFd = MayRun(ESaveStep::CreateTemp, nFile) ? CreateUniqueFile(strTemp) : -1;
    if (nFd < 0)
        return false;
    copy.strTemp = strTemp;
    copy.strTarget = strTarget;
    bool bOk = fnFill(nFd) && MayRun(ESaveStep::Chmod, nFile) && SetModeOfFd(nFd, nMode);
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
    // The growth up to and including each padded line, in order of the
    // offsets: a line moves by what the padded lines before it grew.
    std::vector<std::pair<int, int>> listTotals;
    listTotals.reserve(listGrowth.size());
    int nTotal = 0;
    for (const auto& [nPadded, nGrowth] : listGrowth)
        listTotals.emplace_back(nPadded, nTotal += nGrowth);
    // The first total noted at nOffset or after it.
    auto from = [&listTotals](long long nOffset) {
        return std::lower_bound(
            listTotals.begin(), listTotals.end(), nOffset,
            [](const std::pair<int, int>& total, long long n) { return total.first < n; });
    };
    // The lines of conditions and end records after a padded line move as
    // well: those that start after the padded line's start, whose growth
    // is noted at column 62 of its line.
    auto moved = [&](long long nLineStart) {
        const auto it = from(nLineStart + kPriceFieldOffset);
        return it == listTotals.begin() ? nLineStart : nLineStart + std::prev(it)->second;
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
            const int nOffset = pLine->m_nPriceOffset;
            const auto it = from(nOffset);
            if (it != listTotals.end() && it->first == nOffset)
                pLine->m_bPriceFieldWhole = true;
            if (it != listTotals.begin())
                pLine->m_nPriceOffset += std::prev(it)->second;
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
