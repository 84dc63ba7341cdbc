#pragma once
// Loads a tender into the store: empties it, unpacks a packed file, reads
// every file of the set in turn, merges the hierarchy file, joins the texts
// and lets the grid rebuild its rows.
//
// Errors are shown through the user interaction by the reader itself;
// ReadSiaFile returns false after a failure and the caller adds nothing.

#include "sia451/csiarecord.h"
#include "sia451/csiastore.h"
#include "sia451/cuserinteraction.h"

#include <functional>
#include <istream>
#include <string>
#include <vector>

namespace tessaro {

// The steps of a load that live outside the reader. An empty function is
// skipped.
struct CSiaLoadHooks {
    // Whether the path names a packed file.
    std::function<bool(const std::string& strPath)> fnIsPackedFile;
    // Unpacks store.m_strFilePath next to itself and sets m_strFilePath to
    // the unpacked ".01S" file; false after a failure it has reported.
    std::function<bool(CSiaStore& store, CUserInteraction& ui)> fnUnpackPackedFile;
    // Merges the hierarchy file of the tender (sets m_bHierarchyLoaded).
    std::function<void(CSiaStore& store, CUserInteraction& ui)> fnReadHierarchyFile;
    // Lays out the columns and builds the rows of every position.
    std::function<void()> fnRebuildGrid;
    // Lays out the columns only, which leaves the grid without rows.
    std::function<void()> fnLayoutColumns;
    // Clears the document's modified flag.
    std::function<void()> fnClearModified;
};

class CSiaReader {
public:
    CSiaReader(CSiaStore& store, CUserInteraction& ui, CSiaLoadHooks hooks = {});

    // Loads the tender named by store.m_strFilePath. True when it was loaded.
    bool ReadSiaFile();

    // Reads one file of a set to its end into the store. nFile is its number
    // in the set (1 for ".01S"). Returns the continuation number of its last
    // Z record (0 when there was none), or 0 after a wrong file kind.
    int ParseSiaStream(std::istream& stream, int nFile, bool bHierarchyMode);

private:
    void ClearStore();
    bool HandleHeader();
    void HandleCatalogue();
    void HandlePosition(int nFile, bool bHierarchyMode, long long nLineOffset);
    void AddTextLine(CSiaPosition& position, bool bHierarchyMode);
    void AddQuantityLine(CSiaPosition& position, int nFile, long long nLineOffset);
    std::string ChapterLabelOfRecord() const;

    CSiaStore& m_store;
    CUserInteraction& m_ui;
    CSiaLoadHooks m_hooks;
    CSiaRecord m_record;
    std::string m_strCatalogueKind; // of the file being read
    // Keys of positions a hierarchy file adds, listed at the end of the file.
    std::vector<std::string> m_listNewKeys;
};

} // namespace tessaro
