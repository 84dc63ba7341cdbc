// Reads arbitrary bytes as the files of a tender set (parts separated by a
// form feed, see fuzzload.h), joins the texts and computes the totals.

#include "fuzzload.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
    tessaro::fuzz::LoadAndCheck(pData, nSize, false);
    return 0;
}
