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

#include <cstddef>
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
    // Merges the hierarchy file of the tender (sets m_bHierarchyLoaded);
    // with bHeadersOnly only its header and end records, as the load does.
    std::function<void(CSiaStore& store, CUserInteraction& ui, bool bHeadersOnly)> fnReadHierarchyFile;
    // Lays out the columns and builds the rows of every position.
    std::function<void()> fnRebuildGrid;
    // Lays out the columns only, which leaves the grid without rows.
    std::function<void()> fnLayoutColumns;
    // Clears the document's modified flag.
    std::function<void()> fnClearModified;
};

// A line of a file cut into the fields the reader stores (csiareader.cpp).
struct CCutRecord;

class CSiaReader {
public:
    CSiaReader(CSiaStore& store, CUserInteraction& ui, CSiaLoadHooks hooks = {});

    // Loads the tender named by store.m_strFilePath. True when it was loaded.
    //
    // With bHeadersOnly only the header (A) and end (Z) records of every
    // file are read: the store gets the header fields, the files of the set
    // and the hierarchy file's state, but no position and no catalogue. The
    // files are found, read to their end and checked as in a full load, so
    // such a load fails exactly when a full one would. For commands that
    // need no more than that, such as packing.
    bool ReadSiaFile(bool bHeadersOnly = false);

    // Reads one file of a set to its end into the store. nFile is its number
    // in the set (1 for ".01S"). Returns the continuation number of its last
    // Z record (0 when there was none), or 0 after a wrong file kind. With
    // bHeadersOnly, catalogue (B) and position (G) records are skipped.
    int ParseSiaStream(std::istream& stream, int nFile, bool bHierarchyMode, bool bHeadersOnly = false);

    // Lines are cut into records in batches of this many; a stream of more
    // than one batch is cut on a second thread, and by the reader whenever
    // it would wait, while the records before are stored. Tests and fuzzing
    // make it small, so that short inputs take the same path as large
    // tenders.
    static constexpr size_t kDefaultLinesPerBatch = 2048;
    void SetLinesPerBatch(size_t nLines) { m_nLinesPerBatch = nLines; }

private:
    void ClearStore();
    bool HandleHeader();
    void HandleCatalogue();
    void HandlePosition(int nFile, bool bHierarchyMode, long long nLineOffset);
    void AddTextLine(CSiaPosition& position, bool bHierarchyMode);
    void AddQuantityLine(CSiaPosition& position, int nFile, long long nLineOffset);
    // The chapter label of the record's quantity line.
    const std::string& ChapterLabelOfRecord();
    // Also forgets the texts left to join: between two streams the store
    // may change.
    void ForgetLastPosition() {
        m_pLastPosition = nullptr;
        m_strPendingText.clear();
        m_listToJoin.clear();
        m_nToJoin = 0;
    }
    void FlushPendingText();
    // Joins a few of the texts in m_listToJoin (CSiaStore::JoinText); false
    // when none is left.
    bool JoinSomeTexts();

    CSiaStore& m_store;
    CUserInteraction& m_ui;
    CSiaLoadHooks m_hooks;
    // The record being stored; one of a batch of cut records.
    const CCutRecord* m_pRecord = nullptr;
    size_t m_nLinesPerBatch = kDefaultLinesPerBatch;
    std::string m_strCatalogueKind; // of the file being read
    // The last chapter label made and what it was made from: the quantity
    // lines of a chapter follow each other, so most take it from here.
    struct CLastLabel {
        bool bValid = false;
        bool bTitles = false; // made from the catalogue number (chapter titles read)
        int nChapter = 0;
        std::string strNumber;
        std::string strLabel;
    } m_lastLabel;
    // Keys of positions a hierarchy file adds, listed at the end of the file.
    std::vector<std::string> m_listNewKeys;
    // The position of the last G record that had one, with the chapter,
    // position and sub-position numbers it was found under. The records of
    // a position follow each other, so most records need no look-up. Only
    // valid while one stream is read: the store may change in between.
    CSiaPosition* m_pLastPosition = nullptr;
    int m_nLastChapter = 0;
    int m_nLastPosition = 0;
    int m_nLastSubPosition = 0;
    // Full-text lines of m_pLastPosition, each but the first after a "\n",
    // not yet appended to its m_strText. Appended in one go when another
    // position comes or the stream ends, so that a text is allocated once
    // at its size instead of growing line by line.
    std::string m_strPendingText;
    // Positions whose text grew in the stream being read, from m_nToJoin on
    // not joined yet. The reader joins them while it waits for the next
    // batch of records, which the final JoinAllTexts then finds done; it
    // would wait idle otherwise. Emptied at the end of each stream.
    std::vector<CSiaPosition*> m_listToJoin;
    size_t m_nToJoin = 0;
};

} // namespace tessaro
