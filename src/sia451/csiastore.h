#pragma once
// The whole in-memory bill of quantities of the open tender: the positions in
// display order, the table of the tender's files, the header fields, the load
// flags, and the title catalogues (m_catalogues).
//
// There is one store per running program; the view owns it and the position
// grid, the totals, the writer and the mail command read it. The store owns
// its positions; a position owns its quantity lines and text blocks.

#include "sia451/csiacatalogues.h"
#include "sia451/csiacondition.h"
#include "sia451/csiaposition.h"

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace tessaro {

// The hash of a position key: a key of the form "ccc ppp.sss" hashes to its
// nine digits as a number, which spreads the keys of a tender evenly and
// costs a few instructions; any other text takes the library's string hash.
struct CPositionKeyHash {
    size_t operator()(std::string_view strKey) const noexcept;
};

// The size and modification time of a file as it was read or last saved.
// A save compares them with the file on disk: a file that another program
// or another Tessaro wrote in the meantime is not overwritten.
struct CSiaFileStamp {
    long long nSize = 0;
    long long nModifiedSeconds = 0;
    long long nModifiedNanoseconds = 0;
    bool operator==(const CSiaFileStamp&) const = default;
};

class CSiaStore {
public:
    // key -> position; owns the positions. Looked up by key, never scanned.
    // Each key is a view of the m_strKey of its own position, which lives
    // as long as its entry (a position never moves): a key is not held a
    // second time. Only InsertPosition adds entries.
    std::unordered_map<std::string_view, std::unique_ptr<CSiaPosition>, CPositionKeyHash>
        m_mapPositions;
    // The keys of all positions in display order. Every key is in
    // m_mapPositions and occurs once in each.
    std::vector<std::string> m_listPositionKeys;
    // File number ("1", "2", …) -> base path of that file of the set (its
    // path up to, not including, the last ".").
    std::map<std::string, std::string> m_mapSetFiles;
    // File number (1 for ".01S") -> the file's stamp when the reader opened
    // it or the writer last replaced it. Written with m_mapSetFiles.
    std::map<int, CSiaFileStamp> m_mapFileStamps;
    // File number -> the file's bytes as the reader read them or the writer
    // last wrote them, whole. A Save As writes its new files from these, so
    // that a change another program made to the originals since (which the
    // price offsets no longer fit) does not keep the prices from being
    // saved. Written with m_mapSetFiles; costs as much memory as the files.
    std::map<int, std::string> m_mapFileBytes;

    std::string m_strFilePath;     // the file the user asked to open
    std::string m_strFileName;     // its name with extension
    std::string m_strProjectTitle; // designation of the loaded tender
    // Header fields of the last A record read; kept between loads.
    std::string m_strProjectId;
    std::string m_strProjectName;
    std::string m_strDocumentId;
    std::string m_strSiaVersion;
    std::string m_strHierarchyTemp; // decompressed copy of the hierarchy file read
    // The compressed hierarchy file that copy was made from, as it lies on
    // disk; empty while no hierarchy file is loaded.
    std::string m_strHierarchyFile;
    // That file's bytes as they were read, which a Save As copies; empty
    // with it.
    std::string m_strHierarchyBytes;

    int m_bLoaded = 0;
    int m_bHierarchyLoaded = 0;
    int m_bChapterTitlesRead = 0;

    CSiaCatalogues m_catalogues;

    // The offer's conditions: those of the tender's C records in file order,
    // then those the user added (file 0), which the offer file beside the
    // set keeps (see csiaofferfile.h).
    std::vector<CSiaCondition> m_listConditions;
    // The offer sum is rounded to 5 Rappen ("Auf 5 Rappen runden"); kept in
    // the offer file when it is off.
    bool m_bRoundTo5Rappen = true;
    // File number -> offset of the line of its last end (Z) record, where
    // a save writes the sender.
    std::map<int, long long> m_mapEndRecordOffsets;

    // Deletes every position with its lines and blocks; the map is then as
    // a new one. The key list is left alone; callers empty it right
    // afterwards.
    void FreePositions();
    // Makes room in the map for the positions of a file of nBytes bytes, so
    // that a large tender is not rehashed again and again while it loads.
    void ReserveForFile(unsigned long long nBytes);
    // The position stored under the key, or nullptr.
    CSiaPosition* FindPosition(const std::string& strKey) const;
    // Adds a new position at the end of the display order, or, when
    // bInKeyOrder is set, before the first key that compares greater. The
    // key must not exist yet.
    CSiaPosition* AddPosition(const std::string& strKey, bool bInKeyOrder);
    // Adds a new position to m_mapPositions only; the caller lists its key
    // with InsertKeysInKeyOrder before anyone reads the display order.
    CSiaPosition* CreatePosition(const std::string& strKey);
    // Stores a position made by the caller (with its m_strKey) in
    // m_mapPositions only, as CreatePosition does, and returns it with true.
    // When its key is stored already, returns the stored position with false
    // and leaves pPosition as it was.
    std::pair<CSiaPosition*, bool> InsertPosition(std::unique_ptr<CSiaPosition>& pPosition);
    // Inserts new keys into the display order one after the other, each
    // before the first key that compares greater at that moment (at the end
    // when none does). Done as one merge, so that a hierarchy file adding
    // thousands of positions to a large tender stays fast.
    void InsertKeysInKeyOrder(const std::vector<std::string>& listNewKeys);

    // Joins the full text of every position into lines of about 60
    // characters (m_strJoinedText, m_nJoinedLines), except where that was
    // done already for the text as it is (m_bTextJoined): a hierarchy file
    // merged later adds text to a few positions only. Positions without
    // text are left alone.
    void JoinAllTexts();
    // Joins the text of one position so, and sets m_bTextJoined.
    static void JoinText(CSiaPosition& position);
};

// The position key "%03d %03d.%03d" of chapter, position and sub-position.
std::string FormatPositionKey(int nChapter, int nPosition, int nSubPosition);

// The digits of a typed position number ("211 151.200", "211151200",
// "211.151.200", "211 151"): blanks, points and apostrophes are left out
// and the rest must be one to nine digits; an empty string for anything
// else. Go to, the price lists and the sheets read a typed key so.
std::string PositionNumberDigits(std::string_view strTyped);

// The position a typed key names: the key as the store holds it, or else
// the one whose number has the nine digits typed. Null when there is none.
CSiaPosition* FindPositionByNumber(const CSiaStore& store, const std::string& strTyped);

// "R" when the key contains a 9 anywhere (a reserve position); a key
// without a blank leaves the marker as it is.
void SetPositionMarker(CSiaPosition& position);

// The chapter label of a catalogue number under the catalogue kind of the
// file: with kind BKP or SKP (strings 1001 and 1002, in any of the three
// languages: CFC, CCC, CFH, CCO too) a number longer than three characters
// gets a "." after its third; otherwise it stays as it is. The label is the
// same whatever language the program runs in.
std::string FormatChapterLabel(std::string_view strNumber, std::string_view strKind);

} // namespace tessaro
