#pragma once
// Loads a tender as the program and the command-line tool open it: a packed
// file is unpacked next to itself first, then the files of the set are read
// (CSiaReader) and the tender's hierarchy file is merged.
//
// The caller acts on the result after the call: rebuilds its rows from the
// store, or shows none when the load was cancelled.

#include "sia451/csiareader.h"
#include "sia451/csiastore.h"
#include "sia451/cuserinteraction.h"

namespace tessaro {

struct CLoadOptions {
    // The user's "EEFile" setting (see CHierarchyReader).
    bool bKeepUncompressedHierarchy = false;
    // Only the header and end records (see CSiaReader::ReadSiaFile).
    bool bHeadersOnly = false;
    // Keep the bytes of the files for a Save As (see CSiaReader::ReadSiaFile).
    // They take as much memory as the files; a caller that never saves
    // under a new name leaves them out.
    bool bKeepFileBytes = true;
};

// Loads the tender named by store.m_strFilePath, which a packed file's
// unpacked ".01S" then replaces.
CSiaLoadResult LoadTender(CSiaStore& store, CUserInteraction& ui, const CLoadOptions& options = {});

} // namespace tessaro
