// Builds an OpenDocument spreadsheet around a fuzzed content.xml, so that
// the fuzzer works on the XML of the sheets (repeated rows and columns,
// nested paragraphs, value types) instead of on the ZIP around it. See
// fuzzsheet.h for the checks.

#include "fuzzsheet.h"
#include "fuzzzip.h"

#include <zip.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

using namespace tessaro::fuzz;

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
