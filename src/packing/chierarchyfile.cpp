#include "packing/chierarchyfile.h"

#include "packing/cbzip2stream.h"
#include "packing/ctempfolder.h"
#include "platform/cplatformfolder.h"
#include "platform/cplatformpath.h"
#include "platform/cplatformreplace.h"
#include "res/cresourceids.h"
#include "res/cresourcetable.h"
#include "sia451/csiafiles.h"

#include <filesystem>
#include <optional>
#include <ostream>
#include <streambuf>

namespace tessaro {

namespace {

// Passes the decompressed bytes on to the copy up to a limit. A write that
// would go past it is refused whole, which the decompression reports as a
// failed write; Exceeded() tells that apart from a full disk.
class CLimitedOutput : public std::streambuf {
public:
    CLimitedOutput(std::ostream& out, uint64_t nLimit) : m_out(out), m_nLeft(nLimit) {}
    bool Exceeded() const { return m_bExceeded; }

protected:
    std::streamsize xsputn(const char* pData, std::streamsize nCount) override {
        if (static_cast<uint64_t>(nCount) > m_nLeft) {
            m_bExceeded = true;
            return 0;
        }
        if (!m_out.write(pData, nCount))
            return 0;
        m_nLeft -= static_cast<uint64_t>(nCount);
        return nCount;
    }
    int_type overflow(int_type ch) override {
        if (traits_type::eq_int_type(ch, traits_type::eof()))
            return traits_type::not_eof(ch);
        const char c = traits_type::to_char_type(ch);
        return xsputn(&c, 1) == 1 ? ch : traits_type::eof();
    }
    int sync() override { return m_out.flush() ? 0 : -1; }

private:
    std::ostream& m_out;
    uint64_t m_nLeft;
    bool m_bExceeded = false;
};

// Copies the private temporary copy to the uncompressed copy next to the
// hierarchy file; that file is replaced only when complete.
bool WriteUncompressedCopy(const std::string& strTemp, const std::string& strCopy) {
    std::unique_ptr<CFdStream> pIn = OpenFileForReading(strTemp, false);
    CScratchFile copy;
    if (!pIn || !copy.Create(strCopy, 0666))
        return false;
    std::vector<char> vecBuffer(kStreamChunkSize);
    for (;;) {
        pIn->read(vecBuffer.data(), static_cast<std::streamsize>(vecBuffer.size()));
        if (pIn->bad())
            return false;
        if (pIn->gcount() == 0)
            break;
        if (!copy.Stream().write(vecBuffer.data(), pIn->gcount()))
            return false;
    }
    return copy.Commit(true);
}

} // namespace

std::string HierarchyFileOf(const std::string& strTenderPath) {
    const std::string strName = SiaBaseName(strTenderPath).value_or(strTenderPath) + ".01E";
    return FindFileAnyCase(strName).value_or(strName);
}

std::string UncompressedCopyPath(const std::string& strHierarchyPath) {
    return SiaBaseName(strHierarchyPath).value_or(strHierarchyPath) + ".01EE";
}

bool DecompressHierarchyFile(std::string& strPath, bool bKeepUncompressedCopy, CUserInteraction& ui,
                             uint64_t nMaxSize) {
    auto show = [&](int nId, const std::string& strArg, bool bBeep) {
        ui.Message(FormatResource(CResourceTable::Text(nId), {strArg}), bBeep);
        return false;
    };
    std::unique_ptr<CFdStream> pIn = OpenFileForReading(strPath, true);
    if (!pIn)
        return false;
    const std::optional<std::string> strFolder = PrivateTempFolder(ui);
    if (!strFolder)
        return false;
    // A copy of this load's own: another window or a command-line run
    // loading another tender at the same time makes its own, so no tender
    // ever shows, packs or mails another's hierarchy.
    static unsigned s_nCopies = 0;
    const std::string strTemp = *strFolder + "/" + kHierarchyCopyPrefix +
                                std::to_string(::getpid()) + "-" + std::to_string(++s_nCopies) +
                                ".01E";

    CScratchFile temp;
    if (!temp.Create(strTemp, 0600))
        return show(kIdCannotOpen, strTemp, true);
    CLimitedOutput limited(temp.Stream(), nMaxSize);
    std::ostream out(&limited);
    std::vector<CUnpackTarget> targets{{strTemp, "", kRestOfStream, false, &out}};
    EStreamResult eResult = EStreamResult::Ok;
    DecompressStream(*pIn, targets, &eResult);
    pIn.reset();
    if (eResult != EStreamResult::Ok) {
        temp.Discard();
        if ((eResult == EStreamResult::WriteFailed && !limited.Exceeded()) ||
            eResult == EStreamResult::InitFailed)
            return show(kIdCannotOpen, strTemp, true);
        return show(kIdHierarchyDamaged, strPath, true);
    }
    // The copy lives in the private temporary folder and is made again at
    // every load: no need to wait for the disk (an fsync per load). A file
    // of the name left by an ended process of the same number is replaced.
    if (!temp.Commit(true, false))
        return show(kIdCannotOpen, strTemp, true);

    if (bKeepUncompressedCopy) {
        // Only a help for looking into the file: the tender loads without it.
        const std::string strCopy = UncompressedCopyPath(strPath);
        if (!WriteUncompressedCopy(strTemp, strCopy))
            show(kIdCannotOpen, strCopy, false);
    }
    strPath = strTemp;
    return true;
}

void RemoveHierarchyCopy(std::string& strCopyPath) {
    if (strCopyPath.empty())
        return;
    const std::filesystem::path path = PathOf(strCopyPath);
    const std::string strName = Utf8Of(path.filename());
    std::error_code ec;
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path(ec) / PathOf(PrivateFolderName());
    // Only a copy this program made: a path a caller put there by hand is
    // left alone.
    if (!ec && path.parent_path() == folder && strName.starts_with(kHierarchyCopyPrefix))
        RemoveFile(strCopyPath);
    strCopyPath.clear();
}

} // namespace tessaro
