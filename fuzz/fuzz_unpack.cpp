// Unpacks arbitrary bytes as a packed file "Tender.VSIA" in a folder of its
// own (see CScratchTree in fuzzsupport.h).
//
// Checks: the result agrees with an independent reading of the header and
// of the bzip2 stream; after success the tender file holds exactly the first
// part, the hierarchy file compressed again and its private copy exactly
// the second, and the packed file is gone; after a failure the folder is as
// before and no temporary file is left anywhere; a message is shown for
// every failure except a file that is not packed at all; nothing is ever
// written outside the folder of the packed file and the private folder.

#include "fuzzsupport.h"
#include "packing/cpackedfile.h"

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <string_view>
#include <unistd.h>

using namespace tessaro;
using namespace tessaro::fuzz;
namespace fs = std::filesystem;

namespace {

// Decompressing more than this for the comparison is not worth the time;
// such inputs are only checked for what happens on disk.
constexpr size_t kMaxReference = size_t{4} << 20;

uint32_t U32At(std::string_view str, size_t nOffset) {
    uint32_t nValue = 0;
    for (int i = 3; i >= 0; --i)
        nValue = (nValue << 8) | static_cast<unsigned char>(str[nOffset + size_t(i)]);
    return nValue;
}

// What the header says, read by hand.
struct CExpected {
    bool bMagic = false; // starts with the magic
    bool bHeaderGood =
        false; // version 1, a count of 2 or 3, real lengths, the stream inside the file
    bool bHierarchy = false;
    uint32_t nLength1 = 0, nLength2 = 0;
    size_t nStreamStart = 0;
};

CExpected ReadHeader(std::string_view strFile) {
    CExpected expected;
    expected.bMagic = strFile.size() >= 6 && strFile.substr(0, 6) == "SIA_BZ";
    if (!expected.bMagic || strFile.size() < 6 + 4 * 4)
        return expected;
    const uint32_t nVersion = U32At(strFile, 6), nCount = U32At(strFile, 10);
    if (nVersion != 1 || (nCount != 2 && nCount != 3))
        return expected;
    expected.bHierarchy = nCount == 3;
    const size_t nHeader = expected.bHierarchy ? 6 + 5 * 4 : 6 + 4 * 4;
    if (strFile.size() < nHeader)
        return expected;
    const uint32_t nDescription = U32At(strFile, 14);
    expected.nLength1 = U32At(strFile, 18);
    expected.nLength2 = expected.bHierarchy ? U32At(strFile, 22) : 0;
    expected.nStreamStart = nHeader + nDescription;
    expected.bHeaderGood = expected.nLength1 != 0xFFFFFFFF && expected.nLength2 != 0xFFFFFFFF &&
                           expected.nStreamStart <= strFile.size();
    return expected;
}

std::set<std::string> Names(const fs::path& folder) {
    std::set<std::string> setNames;
    for (const auto& entry : fs::directory_iterator(folder))
        setNames.insert(entry.path().filename().string());
    return setNames;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
    CScratchTree& tree = CScratchTree::Get();
    const std::string_view strFile(reinterpret_cast<const char*>(pData), nSize);
    const fs::path pathPacked = tree.Work() / "Tender.VSIA";
    WriteWholeFile(pathPacked, pData, nSize);

    const CExpected expected = ReadHeader(strFile);
    std::string strPlain;
    EReference eReference = EReference::Bad;
    if (expected.bHeaderGood)
        eReference =
            ReferenceDecompress(strFile.substr(expected.nStreamStart), kMaxReference, strPlain);
    const uint64_t nDeclared = uint64_t{expected.nLength1} + expected.nLength2;

    std::string strPath = pathPacked.string();
    CSilentInteraction ui;
    const bool bUnpacked = UnpackPackedFile(strPath, ui);
    FUZZ_CHECK(ui.m_nWaitDepth == 0 && ui.m_nQuestions == 0);

    if (eReference != EReference::TooLarge)
        FUZZ_CHECK(bUnpacked == (eReference == EReference::Ok && strPlain.size() == nDeclared));

    const fs::path pathPrivate = tree.Tmp() / ("tessaro-" + std::to_string(::geteuid()));
    if (bUnpacked) {
        FUZZ_CHECK(ui.m_nMessages == 0);
        const fs::path pathSia = tree.Work() / "Tender.01S";
        FUZZ_CHECK(strPath == pathSia.string());
        FUZZ_CHECK(ReadWholeFile(pathSia) ==
                   std::string_view(strPlain).substr(0, expected.nLength1));
        if (expected.bHierarchy) {
            FUZZ_CHECK(Names(tree.Work()) == (std::set<std::string>{"Tender.01S", "Tender.01E"}));
            const std::string strHierarchy = strPlain.substr(expected.nLength1);
            std::string strRecompressed;
            FUZZ_CHECK(ReferenceDecompress(ReadWholeFile(tree.Work() / "Tender.01E"), kMaxReference,
                                           strRecompressed) == EReference::Ok);
            FUZZ_CHECK(strRecompressed == strHierarchy);
            FUZZ_CHECK(Names(pathPrivate) == std::set<std::string>{"TMP.01E"});
            FUZZ_CHECK(ReadWholeFile(pathPrivate / "TMP.01E") == strHierarchy);
        } else {
            FUZZ_CHECK(Names(tree.Work()) == std::set<std::string>{"Tender.01S"});
        }
    } else {
        // As before: the packed file alone, unchanged, and no copy left behind.
        FUZZ_CHECK(strPath == pathPacked.string());
        FUZZ_CHECK(ui.m_nMessages == (expected.bMagic ? 1 : 0));
        FUZZ_CHECK(Names(tree.Work()) == std::set<std::string>{"Tender.VSIA"});
        FUZZ_CHECK(ReadWholeFile(pathPacked) == strFile);
        if (fs::exists(pathPrivate))
            FUZZ_CHECK(fs::is_empty(pathPrivate));
    }
    tree.CheckAndClear();
    return 0;
}
