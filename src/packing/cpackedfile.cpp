#include "packing/cpackedfile.h"

#include "packing/cbzip2stream.h"
#include "packing/chierarchyfile.h"
#include "packing/ctempfolder.h"
#include "platform/cplatformfile.h"
#include "platform/cplatformpath.h"
#include "platform/cplatformreplace.h"
#include "res/cresourceids.h"
#include "res/cresourcetable.h"
#include "sia451/csiafiles.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>

namespace tessaro {

namespace {

constexpr size_t kMagicSize = sizeof(kPackedMagic) - 1;
constexpr size_t kHeaderSizeTwo = kMagicSize + 4 * 4;   // up to length 1
constexpr size_t kHeaderSizeThree = kHeaderSizeTwo + 4; // with length 2

void AppendU32(std::string& strBytes, uint32_t nValue) {
    for (int i = 0; i < 4; ++i)
        strBytes += static_cast<char>((nValue >> (8 * i)) & 0xFF);
}

bool ReadU32(std::istream& in, uint32_t& nValue) {
    unsigned char arrBytes[4];
    if (!in.read(reinterpret_cast<char*>(arrBytes), 4))
        return false;
    nValue = static_cast<uint32_t>(arrBytes[0]) | static_cast<uint32_t>(arrBytes[1]) << 8 |
             static_cast<uint32_t>(arrBytes[2]) << 16 | static_cast<uint32_t>(arrBytes[3]) << 24;
    return true;
}

std::string Description(const CSiaStore& store) {
    const struct {
        int nLabel;
        const std::string& strValue;
    } arrLines[] = {{kIdLabelProjectId, store.m_strProjectId},
                    {kIdLabelProjectName, store.m_strProjectName},
                    {kIdLabelDocumentId, store.m_strDocumentId},
                    {kIdLabelSiaVersion, store.m_strSiaVersion}};
    std::string strDescription;
    for (const auto& line : arrLines) {
        if (!strDescription.empty())
            strDescription += '\n';
        strDescription += CResourceTable::Text(line.nLabel) + '\t' + line.strValue;
    }
    return strDescription;
}

// Copies in to its end onto out; the count copied, or nothing after a read
// or write error (the streams tell which).
std::optional<uint64_t> CopyAll(std::istream& in, std::ostream& out) {
    std::vector<char> vecBuffer(kStreamChunkSize);
    uint64_t nTotal = 0;
    for (;;) {
        in.read(vecBuffer.data(), static_cast<std::streamsize>(vecBuffer.size()));
        if (in.bad())
            return std::nullopt;
        const std::streamsize nRead = in.gcount();
        if (nRead == 0)
            return nTotal;
        if (!out.write(vecBuffer.data(), nRead))
            return std::nullopt;
        nTotal += static_cast<uint64_t>(nRead);
    }
}

// The path up to the last "." of its file name; a "." in a folder name does
// not count, so that the unpacked files stay next to the packed one.
std::string PackedBase(const std::string& strPath) {
    const size_t nPoint = strPath.rfind('.');
    const size_t nSeparator = strPath.find_last_of("/\\");
    if (nPoint == std::string::npos || (nSeparator != std::string::npos && nPoint < nSeparator))
        return strPath;
    return strPath.substr(0, nPoint);
}

// The header after the magic, as far as it was read.
struct CPackedHeader {
    uint32_t nCount = 0;
    uint32_t nDescriptionLength = 0;
    uint32_t nLength1 = 0;
    uint32_t nLength2 = 0;
};

bool ReadLengths(std::istream& in, CPackedHeader& header) {
    if (!ReadU32(in, header.nCount) || (header.nCount != 2 && header.nCount != 3))
        return false;
    if (!ReadU32(in, header.nDescriptionLength) || !ReadU32(in, header.nLength1))
        return false;
    if (header.nCount == 3 && !ReadU32(in, header.nLength2))
        return false;
    // A real length is below the all-ones value, which a target would take
    // as "everything that is left".
    return header.nLength1 != kRestOfStream && header.nLength2 != kRestOfStream;
}

} // namespace

bool IsPackedFile(const std::string& strPath) {
    std::unique_ptr<CFdStream> pIn = OpenFileForReading(strPath, true);
    char arrMagic[kMagicSize];
    return pIn && pIn->read(arrMagic, kMagicSize) &&
           std::memcmp(arrMagic, kPackedMagic, kMagicSize) == 0;
}

bool WritePackedFile(const std::string& strHierarchyPath, const std::string& strSiaPath,
                     const std::string& strPackedPath, const std::string& strWorkPath,
                     const CSiaStore& store, CUserInteraction& ui) {
    CWaitCursor wait(ui);
    auto cannotOpen = [&](const std::string& strPath) {
        ui.Message(FormatResource(CResourceTable::Text(kIdCannotOpen), {strPath}), false);
        return false;
    };
    const std::string strDescription = Description(store);

    // The sources are only read: a read-only tender can be packed.
    std::unique_ptr<CFdStream> pSia = OpenFileForReading(strSiaPath, true);
    if (!pSia)
        return cannotOpen(strSiaPath);
    std::unique_ptr<CFdStream> pHierarchy;
    if (!strHierarchyPath.empty() && !(pHierarchy = OpenFileForReading(strHierarchyPath, true)))
        return cannotOpen(strHierarchyPath);
    const int nWorkFd = CreateOrTruncate(strWorkPath, 0600);
    if (nWorkFd < 0)
        return cannotOpen(strWorkPath);
    CFdStream work(nWorkFd);
    CScratchFile packed;
    if (!packed.Create(strPackedPath, 0666))
        return cannotOpen(strPackedPath);

    // The lengths are what was copied, so that they match the stream even
    // when a file changes while it is packed.
    std::optional<uint64_t> nLength1 = CopyAll(*pSia, work);
    if (!nLength1)
        return cannotOpen(pSia->bad() ? strSiaPath : strWorkPath);
    std::optional<uint64_t> nLength2 = uint64_t{0};
    if (pHierarchy && !(nLength2 = CopyAll(*pHierarchy, work)))
        return cannotOpen(pHierarchy->bad() ? strHierarchyPath : strWorkPath);
    if (*nLength1 >= kRestOfStream)
        return cannotOpen(strSiaPath);
    if (*nLength2 >= kRestOfStream)
        return cannotOpen(strHierarchyPath);
    if (!work.seekg(0))
        return cannotOpen(strWorkPath);

    std::string strHeader(kPackedMagic, kMagicSize);
    AppendU32(strHeader, kPackedVersion);
    AppendU32(strHeader, pHierarchy ? 3 : 2);
    AppendU32(strHeader, static_cast<uint32_t>(strDescription.size()));
    AppendU32(strHeader, static_cast<uint32_t>(*nLength1));
    if (pHierarchy)
        AppendU32(strHeader, static_cast<uint32_t>(*nLength2));
    strHeader += strDescription;

    if (!packed.Stream().write(strHeader.data(), static_cast<std::streamsize>(strHeader.size())) ||
        !CompressStream(work, packed.Stream()))
        return cannotOpen(work.bad() ? strWorkPath : strPackedPath);
    if (!packed.Commit(true))
        return cannotOpen(strPackedPath);
    return true;
}

bool UnpackPackedFile(std::string& strPath, CUserInteraction& ui) {
    const std::string strPacked = strPath;
    auto show = [&](int nId, const std::string& strArg, bool bBeep) {
        ui.Message(FormatResource(CResourceTable::Text(nId), {strArg}), bBeep);
        return false;
    };
    auto damaged = [&] { return show(kIdPackedDamaged, strPacked, true); };

    std::unique_ptr<CFdStream> pIn = OpenFileForReading(strPacked, true);
    if (!pIn)
        return show(kIdCannotOpen, strPacked, false);
    char arrMagic[kMagicSize];
    if (!pIn->read(arrMagic, kMagicSize) || std::memcmp(arrMagic, kPackedMagic, kMagicSize) != 0)
        return false;
    uint32_t nVersion = 0;
    if (!ReadU32(*pIn, nVersion))
        return damaged();
    if (nVersion != kPackedVersion) {
        ui.Message(CResourceTable::Text(kIdWrongVersion), true);
        return false;
    }
    CPackedHeader header;
    if (!ReadLengths(*pIn, header))
        return damaged();
    const bool bHierarchy = header.nCount == 3;
    // A hierarchy part larger than any hierarchy file we read is refused
    // before anything is written: it would only fill the disk.
    if (bHierarchy && header.nLength2 > kMaxHierarchySize)
        return damaged();
    // Nor a tender part larger than the reader reads: its lines end at 2 GiB.
    if (header.nLength1 > kMaxTenderSize)
        return damaged();

    // Skip the description, which must lie inside the file.
    const std::optional<CFileInfo> info = InfoOfFd(pIn->Fd());
    if (!info)
        return damaged();
    const uint64_t nStreamStart =
        (bHierarchy ? kHeaderSizeThree : kHeaderSizeTwo) + uint64_t{header.nDescriptionLength};
    if (nStreamStart > static_cast<uint64_t>(info->nSize) ||
        !pIn->seekg(static_cast<std::streamoff>(nStreamStart)))
        return damaged();

    const std::string strBase = PackedBase(strPacked);
    const std::string strSia = strBase + ".01S";
    const std::string strCompressed = strBase + ".01E";
    // An existing tender file is never overwritten by unpacking.
    if (std::optional<std::string> strExisting = FindFileAnyCase(strSia))
        return show(kIdUnpackTargetExists, *strExisting, true);
    // A hierarchy file of the name is replaced, but not a link: the user
    // put it there, and where it points is none of the packed file's business.
    if (const std::optional<CFileInfo> infoHierarchy =
            bHierarchy ? InfoOf(strCompressed, false) : std::nullopt;
        infoHierarchy && infoHierarchy->eKind == EFileKind::Link)
        return show(kIdUnpackTargetExists, strCompressed, true);
    std::optional<std::string> strTempFolder;
    if (bHierarchy && !(strTempFolder = PrivateTempFolder(ui)))
        return false;

    // Copies an unpack of the same file left when it was cut off.
    RemoveLeftoverCopies(strSia, kScratchSuffix, kScratchRandom);
    RemoveLeftoverCopies(strCompressed, kScratchSuffix, kScratchRandom);

    CScratchFile sia, hierarchy, compressed;
    std::vector<CUnpackTarget> targets;
    if (!sia.Create(strSia, 0666))
        return show(kIdCannotOpen, strSia, true);
    targets.push_back({strSia, "", header.nLength1, false, &sia.Stream()});
    if (bHierarchy) {
        const std::string strTemp = *strTempFolder + "/TMP.01E";
        if (!hierarchy.Create(strTemp, 0600))
            return show(kIdCannotOpen, strTemp, true);
        targets.push_back({strTemp, strCompressed, header.nLength2, true, &hierarchy.Stream()});
    }

    EStreamResult eResult = EStreamResult::Ok;
    if (!DecompressStream(*pIn, targets, &eResult)) {
        if (eResult != EStreamResult::WriteFailed)
            return damaged();
        for (const CUnpackTarget& target : targets)
            if (target.m_pStream->bad())
                return show(kIdCannotOpen, target.m_strPath, true);
        return damaged();
    }
    pIn.reset();

    if (bHierarchy) {
        if (!compressed.Create(strCompressed, 0666))
            return show(kIdCannotOpen, strCompressed, true);
        if (!hierarchy.Stream().seekg(0) ||
            !CompressStream(hierarchy.Stream(), compressed.Stream()))
            return show(kIdCannotOpen, strCompressed, true);
    }

    // A packed file named like the hierarchy file it holds is replaced by
    // that file below, and must then not be deleted.
    std::error_code ecSame;
    const bool bPackedIsHierarchy =
        bHierarchy &&
        std::filesystem::equivalent(PathOf(strPacked), PathOf(strCompressed), ecSame) && !ecSame;

    // Into place: the tender file first, as it must not exist yet; then the
    // compressed hierarchy file, which replaces an older one.
    if (!sia.Commit(false)) {
        const bool bExists = errno == EEXIST;
        return show(bExists ? kIdUnpackTargetExists : kIdCannotOpen, strSia, true);
    }
    if (bHierarchy) {
        if (!compressed.Commit(true)) {
            RemoveFile(strSia);
            return show(kIdCannotOpen, strCompressed, true);
        }
        // The reader makes its own copy from the ".01E" right afterwards, so
        // a copy that cannot be put in place costs nothing.
        hierarchy.Commit(true);
    }
    if (!bPackedIsHierarchy)
        RemoveFile(strPacked);
    strPath = strSia;
    return true;
}

} // namespace tessaro
