#pragma once
// Merges the hierarchy file of a tender into the store: its catalogue
// titles, chapter years and texts, further positions and texts. The file is
// stored compressed next to the tender under the extension ".01E"; it is
// decompressed into the private temporary folder and read from there.

#include "sia451/csiastore.h"
#include "sia451/cuserinteraction.h"

#include <string>

namespace tessaro {

class CHierarchyReader {
public:
    // bKeepUncompressedCopy is the user's "EEFile" setting: also write the
    // decompressed text next to the ".01E" file as ".01EE".
    CHierarchyReader(CSiaStore& store, CUserInteraction& ui, bool bKeepUncompressedCopy);

    // strPath is the tender's path after a load, or empty for the menu
    // command, which asks the user for the file first.
    // Sets m_bHierarchyLoaded. True when a hierarchy file was read into the
    // store (rows built from it are then out of date). With bHeadersOnly only the
    // header and end records of the file are read (see
    // CSiaReader::ReadSiaFile).
    bool ReadHierarchyFile(const std::string& strPath, bool bHeadersOnly = false);

    // After ReadHierarchyFile: the tender has a hierarchy file, but its copy
    // could not be made (the private folder or the copy cannot be written;
    // the message has been shown). Unlike a damaged file this is no fault
    // of the tender's, and what is read without the hierarchy is not the
    // whole tender.
    bool CopyFailed() const { return m_bCopyFailed; }

private:
    CSiaStore& m_store;
    CUserInteraction& m_ui;
    bool m_bKeepUncompressedCopy;
    bool m_bCopyFailed = false;
};

} // namespace tessaro
