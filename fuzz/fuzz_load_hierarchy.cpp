// Reads arbitrary bytes as a hierarchy file merged into a tender: the parts
// before the last form feed are the files of the set, the last part is the
// hierarchy file (see fuzzload.h). An input without a form feed is a
// hierarchy file read into an empty store.

#include "fuzzload.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
    tessaro::fuzz::LoadAndCheck(pData, nSize, true);
    return 0;
}
