// Decompresses arbitrary bytes as the hierarchy file "Tender.01E" in a
// folder of its own (see CScratchTree in fuzzsupport.h), without the
// uncompressed copy next to it, and once more with it when that worked.
//
// Checks: the result agrees with an independent reading of the bzip2
// stream; after success the private copy (and the ".01EE" copy when asked
// for) holds exactly the decompressed bytes; after a failure a message has
// been shown and no copy is left; nothing is written anywhere else.

#include "fuzzsupport.h"
#include "packing/chierarchyfile.h"

#include <cstdint>
#include <filesystem>
#include <set>
#include <string>
#include <string_view>
#include <unistd.h>

using namespace tessaro;
using namespace tessaro::fuzz;
namespace fs = std::filesystem;

namespace {

constexpr size_t kMaxReference = size_t{4} << 20;

std::set<std::string> Names(const fs::path& folder) {
    std::set<std::string> setNames;
    for (const auto& entry : fs::directory_iterator(folder))
        setNames.insert(entry.path().filename().string());
    return setNames;
}

// Whether the file decompressed.
bool DecompressAndCheck(const uint8_t* pData, size_t nSize, EReference eReference,
                        const std::string& strPlain, bool bKeepCopy) {
    CScratchTree& tree = CScratchTree::Get();
    const fs::path pathCompressed = tree.Work() / "Tender.01E";
    WriteWholeFile(pathCompressed, pData, nSize);

    std::string strPath = pathCompressed.string();
    CSilentInteraction ui;
    const bool bDecompressed = DecompressHierarchyFile(strPath, bKeepCopy, ui);
    FUZZ_CHECK(ui.m_nWaitDepth == 0 && ui.m_nQuestions == 0);
    if (eReference != EReference::TooLarge)
        FUZZ_CHECK(bDecompressed == (eReference == EReference::Ok));

    const fs::path pathPrivate = tree.Tmp() / ("tessaro-" + std::to_string(::geteuid()));
    if (bDecompressed) {
        FUZZ_CHECK(ui.m_nMessages == 0);
        // A copy of this decompression's own, the only file of the folder.
        const fs::path pathCopy(strPath);
        FUZZ_CHECK(pathCopy.parent_path() == pathPrivate);
        FUZZ_CHECK(pathCopy.filename().string().starts_with(kHierarchyCopyPrefix));
        FUZZ_CHECK(Names(pathPrivate) == std::set<std::string>{pathCopy.filename().string()});
        FUZZ_CHECK(ReadWholeFile(strPath) == strPlain);
        // Removed as a closed tender removes it.
        std::string strCopy = strPath;
        RemoveHierarchyCopy(strCopy);
        FUZZ_CHECK(strCopy.empty() && fs::is_empty(pathPrivate));
        if (bKeepCopy) {
            FUZZ_CHECK(Names(tree.Work()) == (std::set<std::string>{"Tender.01E", "Tender.01EE"}));
            FUZZ_CHECK(ReadWholeFile(tree.Work() / "Tender.01EE") == strPlain);
        } else {
            FUZZ_CHECK(Names(tree.Work()) == std::set<std::string>{"Tender.01E"});
        }
    } else {
        FUZZ_CHECK(ui.m_nMessages == 1);
        FUZZ_CHECK(strPath == pathCompressed.string());
        FUZZ_CHECK(Names(tree.Work()) == std::set<std::string>{"Tender.01E"});
        if (fs::exists(pathPrivate))
            FUZZ_CHECK(fs::is_empty(pathPrivate));
    }
    tree.CheckAndClear();
    return bDecompressed;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
    std::string strPlain;
    const EReference eReference = ReferenceDecompress(
        std::string_view(reinterpret_cast<const char*>(pData), nSize), kMaxReference, strPlain);
    // The copy is made only after a decompression that worked; a failed one
    // is checked once, which keeps the many damaged inputs cheap.
    if (DecompressAndCheck(pData, nSize, eReference, strPlain, false))
        DecompressAndCheck(pData, nSize, eReference, strPlain, true);
    return 0;
}
