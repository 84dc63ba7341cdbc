/*
 * Builds the set of callbacks through which the reader reaches the packing code, and passes the
 * caller's own grid and modified-state callbacks along unchanged.
 */
#include "packing/cloadhooks.h"

#include "packing/chierarchyreader.h"
#include "packing/cpackedfile.h"

namespace tessaro {

CSiaLoadHooks MakeLoadHooks(bool bKeepUncompressedHierarchy, std::function<void()> fnRebuildGrid,
                            std::function<void()> fnLayoutColumns, std::function<void()> fnClearModified) {
    CSiaLoadHooks hooks;
    hooks.fnIsPackedFile = [](const std::string& strPath) { return IsPackedFile(strPath); };
    // On success the store's path is changed in place from the packed file to the unpacked ".01S";
    // the hierarchy hook derives its ".01E" name from that same field.
    hooks.fnUnpackPackedFile = [](CSiaStore& store, CUserInteraction& ui) {
        return UnpackPackedFile(store.m_strFilePath, ui);
    };
    // The setting is captured by value because the hook runs after this function has returned.
    hooks.fnReadHierarchyFile = [bKeepUncompressedHierarchy](CSiaStore& store, CUserInteraction& ui,
                                                             bool bHeadersOnly) {
        CHierarchyReader(store, ui, bKeepUncompressedHierarchy).ReadHierarchyFile(store.m_strFilePath, bHeadersOnly);
    };
    hooks.fnRebuildGrid = std::move(fnRebuildGrid);
    hooks.fnLayoutColumns = std::move(fnLayoutColumns);
    hooks.fnClearModified = std::move(fnClearModified);
    return hooks;
}

} // namespace tessaro
