// Builds a workbook from fuzzed parts, so that the fuzzer reaches the XML
// of the sheet instead of spending its time on the ZIP around it. The
// input is up to four parts separated by NUL bytes: the first sheet, the
// shared strings, the styles and the workbook; a part that is missing is
// left out of the archive (a workbook of our own naming the first sheet
// stands in for the last). The parts are stored uncompressed. See
// fuzzsheet.h for the checks.

#include "fuzzsheet.h"
#include "fuzzzip.h"

#include <zip.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

using namespace tessaro::fuzz;

namespace {

const char* const kPartNames[] = {"xl/worksheets/sheet1.xml", "xl/sharedStrings.xml",
                                  "xl/styles.xml", "xl/workbook.xml"};

const char kWorkbook[] = "<workbook xmlns:r=\"r\"><sheets><sheet name=\"Blatt\" sheetId=\"1\" "
                         "r:id=\"rId1\"/></sheets></workbook>";
const char kRels[] = "<Relationships><Relationship Id=\"rId1\" "
                     "Target=\"worksheets/sheet1.xml\"/></Relationships>";

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
    const std::string_view strInput(reinterpret_cast<const char*>(pData), nSize);
    std::vector<std::string_view> listParts;
    size_t nStart = 0;
    while (listParts.size() < 4) {
        const size_t nEnd = strInput.find('\0', nStart);
        listParts.push_back(strInput.substr(
            nStart, nEnd == std::string_view::npos ? std::string_view::npos : nEnd - nStart));
        if (nEnd == std::string_view::npos)
            break;
        nStart = nEnd + 1;
    }

    CScratchTree& tree = CScratchTree::Get();
    const std::string strPath = (tree.Work() / "prices.xlsx").string();
    int nError = 0;
    zip_t* pZip = zip_open(strPath.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &nError);
    FUZZ_CHECK(pZip != nullptr);
    for (size_t i = 0; i < listParts.size(); ++i)
        AddPart(pZip, kPartNames[i], listParts[i]);
    if (listParts.size() < 4)
        AddPart(pZip, kPartNames[3], kWorkbook);
    AddPart(pZip, "xl/_rels/workbook.xml.rels", kRels);
    FUZZ_CHECK(zip_close(pZip) == 0);

    ReadSheetFile(strPath, ESheetFile::Xlsx);
    tree.CheckAndClear();
    return 0;
}
