// Builds an OpenDocument spreadsheet around a fuzzed content.xml, so that
// the fuzzer works on the XML of the sheets (repeated rows and columns,
// nested paragraphs, value types) instead of on the ZIP around it. See
// fuzzsheet.h for the checks.

#include "fuzzsheet.h"

#include <zip.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

using namespace tessaro::fuzz;

namespace {

void AddPart(zip_t* pZip, const char* pszName, std::string_view strBytes) {
    // libzip frees the copy when the archive is written; an empty buffer
    // it would keep, so an empty part has none.
    void* pCopy = nullptr;
    if (!strBytes.empty()) {
        pCopy = std::malloc(strBytes.size());
        FUZZ_CHECK(pCopy != nullptr);
        std::memcpy(pCopy, strBytes.data(), strBytes.size());
    }
    zip_source_t* pSource = zip_source_buffer(pZip, pCopy, strBytes.size(), pCopy ? 1 : 0);
    FUZZ_CHECK(pSource != nullptr);
    const zip_int64_t nIndex = zip_file_add(pZip, pszName, pSource, ZIP_FL_OVERWRITE);
    FUZZ_CHECK(nIndex >= 0);
    FUZZ_CHECK(zip_set_file_compression(pZip, static_cast<zip_uint64_t>(nIndex), ZIP_CM_STORE, 0) ==
               0);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
    CScratchTree& tree = CScratchTree::Get();
    const std::string strPath = (tree.Work() / "prices.ods").string();
    int nError = 0;
    zip_t* pZip = zip_open(strPath.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &nError);
    FUZZ_CHECK(pZip != nullptr);
    AddPart(pZip, "mimetype", "application/vnd.oasis.opendocument.spreadsheet");
    AddPart(pZip, "content.xml", std::string_view(reinterpret_cast<const char*>(pData), nSize));
    FUZZ_CHECK(zip_close(pZip) == 0);
    ReadSheetFile(strPath, ESheetFile::Ods);
    tree.CheckAndClear();
    return 0;
}
