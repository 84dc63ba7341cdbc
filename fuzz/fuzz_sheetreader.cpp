// Reads arbitrary bytes as a spreadsheet of the price import: the first
// byte chooses a CSV file (even) or an XLSX workbook (odd), the rest is the
// file. See fuzzsheet.h for the checks.

#include "fuzzsheet.h"

#include <cstdint>
#include <string>

using namespace tessaro::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
    if (nSize < 1)
        return 0;
    CScratchTree& tree = CScratchTree::Get();
    const bool bXlsx = (pData[0] & 1) != 0;
    const std::string strPath = (tree.Work() / (bXlsx ? "prices.xlsx" : "prices.csv")).string();
    WriteWholeFile(strPath, pData + 1, nSize - 1);
    ReadSheetFile(strPath, bXlsx ? ESheetFile::Xlsx : ESheetFile::Csv);
    tree.CheckAndClear();
    return 0;
}
