#pragma once
// Reads the files of a tender set into the store: empties it and reads
// every file of the set in turn, joining the texts as it goes. Unpacking a
// packed file and merging the hierarchy file are the loader's
// (packing/ctenderloader.h), which calls this reader in between.
//
// Errors are shown through the user interaction by the reader itself and
// listed in the result; the caller acts on the result after the call
// (rebuilds its rows, clears its modified flag).

#include "sia451/csiarecord.h"
#include "sia451/csiastore.h"
#include "sia451/cuserinteraction.h"

#include <istream>
#include <string>
#include <string_view>
#include <vector>

namespace tessaro {

// What a load did.
struct CSiaLoadResult {
    bool bLoaded = false;
    // The user cancelled the dialog that asked for a missing file of the
    // set: the store is empty, and a grid shows no rows.
    bool bCancelled = false;
    std::vector<std::string> listMessages; // the messages shown, in order
    std::vector<std::string> listFiles;    // the files read, in order
};

class CSiaReader {
public:
    CSiaReader(CSiaStore& store, CUserInteraction& ui);

    // Loads the tender files named by store.m_strFilePath (any file of the
    // set).
    //
    // With bHeadersOnly only the header (A) and end (Z) records of every
    // file are read: the store gets the header fields and the files of the
    // set, but no position and no catalogue. The files are found, read to
    // their end and checked as in a full load, so such a load fails exactly
    // when a full one would. For commands that need no more than that, such
    // as packing.
    // With bKeepBytes the store keeps each file's bytes as they were read
    // (CSiaStore::m_mapFileBytes), for a Save As; a read of the headers
    // alone keeps none.
    CSiaLoadResult ReadSiaFile(bool bHeadersOnly = false, bool bKeepBytes = true);

    // Empties the store for a new load: positions, files of the set,
    // catalogues and the designation.
    static void ClearStore(CSiaStore& store);

    // Reads one file of a set to its end into the store, with every text
    // joined (see CSiaStore::JoinText). nFile is its number in the set (1
    // for ".01S"). Returns the continuation number of its last
    // Z record (0 when there was none), or 0 after a wrong file kind. In
    // bHierarchyMode the stream is a hierarchy file, which adds titles,
    // texts and positions but no quantity lines. With bHeadersOnly,
    // catalogue (B) and position (G) records are skipped.
    // nStreamSize, when known, is what progress is reported against.
    int ParseSiaStream(std::istream& stream, int nFile, bool bHierarchyMode,
                       bool bHeadersOnly = false, long long nStreamSize = 0);

private:
    bool HandleHeader();
    void HandleCatalogue();
    void HandlePosition(int nFile, bool bHierarchyMode, long long nLineOffset);
    void AddTextLine(CSiaPosition& position, bool bHierarchyMode);
    void AddQuantityLine(CSiaPosition& position, int nFile, long long nLineOffset);
    // A condition (C) record, when it is one (see ParseConditionRecord).
    void AddCondition(std::string_view strLine, int nFile, long long nLineOffset);
    // The chapter label of the record's quantity line.
    const std::string& ChapterLabelOfRecord();
    void ForgetLastPosition() {
        m_pLastPosition = nullptr;
        m_strPendingText.clear();
        m_listRejoin.clear();
    }
    void FlushPendingText();
    void JoinTextsThatGrew();

    CSiaStore& m_store;
    // The caller's interaction, through a log of the messages shown.
    std::vector<std::string> m_listMessages;
    CMessageLog m_ui;
    // While ReadSiaFile reads a file of the set: where its bytes are kept.
    std::string* m_pKeepBytes = nullptr;
    // The record being stored; each line of a file is cut into it in turn.
    CSiaRecord m_record;
    std::string m_strCatalogueKind; // of the file being read
    // Of the stream read last: whether an end record was read, and whether
    // its last line ended without a line end. Without an end record, such a
    // file was cut off in the middle of a line.
    bool m_bEndRecordRead = false;
    bool m_bLastLineCut = false;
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
    // Positions whose text grew again after it was joined; joined once more
    // at the end of the stream.
    std::vector<CSiaPosition*> m_listRejoin;
};

} // namespace tessaro
