#pragma once
// The load steps that live in the packing layer, wired into the reader: a
// packed file is unpacked next to itself, and the hierarchy file of the
// tender is decompressed and merged after every load.

#include "sia451/csiareader.h"

#include <functional>

namespace tessaro {

// bKeepUncompressedHierarchy is the user's "EEFile" setting.
CSiaLoadHooks MakeLoadHooks(bool bKeepUncompressedHierarchy, std::function<void()> fnRebuildGrid = {},
                            std::function<void()> fnLayoutColumns = {}, std::function<void()> fnClearModified = {});

} // namespace tessaro
