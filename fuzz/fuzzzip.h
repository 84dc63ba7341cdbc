#pragma once
// Shared by the targets that zip a workbook from parts they make of the
// fuzzer's input (fuzz_xlsxparts, fuzz_odscontent; both link libzip).

#include "fuzzsupport.h"

#include <zip.h>

#include <cstdlib>
#include <cstring>
#include <string_view>

namespace tessaro::fuzz {

// Adds a part, stored without compression.
inline void AddPart(zip_t* pZip, const char* pszName, std::string_view strBytes) {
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

} // namespace tessaro::fuzz
