#pragma once
// Writes the unit prices of the store back into the tender files they were
// read from: each price into its 13-character field, and "C" into the file
// kind of each file's header record. Nothing else in a file changes: not a
// byte, not its name, not its length. A line without a price keeps the
// field the planner sent as long as it holds no price; a field that holds
// one (the line's price was deleted) becomes "+" and twelve blanks.
//
// The save also writes the percentage of each condition of the offer that
// changed into columns 75-81 of its own condition record, and a sender that
// is set into the sender fields of the end records (an end record cut short
// is padded up to them, which moves the lines after it). The copy checks
// those lines as it passes them too; a record that is no longer what was
// read is not written, and its condition is kept in the offer file instead
// (see csiaofferfile.h), which is written with the set, under its lock.
//
// A set is saved whole or not at all. The save first takes the set's lock
// (see csavemarker.h): a second save of the same set, in this program or
// another, waits for it a short while and is then refused (message 1170),
// with nothing written. Under the lock every file is found and every price
// checked before the first file is written; a file whose size or
// modification time differs from the store's stamp (another program or
// another user saved it since, also while this save waited for the lock)
// refuses the whole save. Each file is then patched in a copy next to it,
// with the original's permissions, in one pass over its bytes that checks
// every field it overwrites (see cpatchedcopy.h): a file that fails the
// check refuses the whole save too, its copies removed. The copies are
// written to disk; only when every copy is on disk do the copies replace
// the originals, one after the other, a set of several files under a
// marker that lets the next load finish the replaces should the program be
// killed between two. The lock is let go after the last replace. After a replace the store gets the
// file's new stamp, so that saving again goes through. Errors are shown through the user
// interaction and listed in the result; the caller acts on it after the call (clears its modified
// flag after a save, stays modified after a failure).
//
// Save As writes the same patched files under a new base name instead
// (NEW.01S, NEW.02S, … and the hierarchy file as NEW.01E, unchanged), leaves
// the files that were read as they are, and goes on with the new set. It
// patches the bytes the store kept of each file as it was read (or last
// saved), not the files on disk: a change of the originals since does not
// refuse it, and the "saved" message names the files that changed. It
// locks the new set, and resolves the new folder once, before it checks the
// new names: the files written are the files checked, even when a link on
// the way is changed meanwhile.

#include "sia451/cpatchedcopy.h"
#include "sia451/csiasender.h"
#include "sia451/csiastore.h"
#include "sia451/cuserinteraction.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace tessaro {

// The system calls that replace one file, in the order they are made.
enum class ESaveStep { CreateTemp, Write, Chmod, Chown, Sync, Close, Marker, Rename };

// What a save did.
struct CSiaSaveResult {
    bool bSaved = false;
    // The user cancelled the dialog that asked for a missing file of the
    // set: the store is empty, and a grid shows no rows.
    bool bCancelled = false;
    std::vector<std::string> listMessages; // the messages shown, in order
    std::vector<std::string> listFiles;    // the files replaced, in order
};

class CSiaWriter {
public:
    CSiaWriter(CSiaStore& store, CUserInteraction& ui);

    CSiaSaveResult SaveSiaFile();
    // Saves the set under strNewBase (a path without extension): file n as
    // strNewBase + its extension, the hierarchy file as strNewBase + ".01E".
    // Refused, with nothing written, when a new name is a file of the set
    // that was read (message 1128), or when a file that would be read with
    // the new set already lies there, such as NEW.03S beside a set of two
    // (message 1129). The store then names the new files.
    CSiaSaveResult SaveSiaFileAs(const std::string& strNewBase);

    // For fault tests: fnFailStep is asked before each system call that
    // replaces file nFile of the set (each write() of it, too; the hierarchy
    // file of a Save As is file 0, the offer file -1): the copy
    // of every file is made (CreateTemp to Close) before the first Rename. Zero lets
    // the call go ahead; anything else is an errno value, and the call fails
    // with it as if the system had refused (a failed close still closes).
    void SetFailStep(std::function<int(ESaveStep eStep, int nFile)> fnFailStep) {
        m_fnFailStep = std::move(fnFailStep);
    }
    // For tests: how long the save waits for another save of the set to let
    // go of its lock (kSaveLockWaitMilliseconds unless set).
    void SetLockWait(int nMilliseconds) { m_nLockWaitMilliseconds = nMilliseconds; }
    // The sender written into the end records; nothing is written there
    // while it is not set (the default).
    void SetSender(const CSiaSender& sender) { m_sender = sender; }

private:
    struct CSetFile {
        int nFile;
        std::string strPath;
        // In order of their offsets.
        std::vector<CPricePatch> listPatches;
        // Where it is written: the file itself, or its new name.
        std::string strTarget;
        // The condition and end records written, in order of their lines;
        // after the copy, only those whose lines passed its check.
        std::vector<CRecordPatch> listRecordPatches;
    };

    CSiaSaveResult Save(const std::string* pNewBase);
    // The new names of a Save As under strNewBase (its folder resolved),
    // checked; false (the user told, naming files as strGivenBase spells
    // them) when one may not be written.
    bool NameTargets(const std::string& strNewBase, const std::string& strGivenBase,
                     std::vector<CSetFile>& listFiles, std::string& strHierarchyTarget);

    bool FindFiles(std::vector<CSetFile>& listFiles, CSiaSaveResult& result);
    bool CollectPrices(std::vector<CSetFile>& listFiles);
    // The conditions to write into their records and the sender.
    void CollectRecordPatches(std::vector<CSetFile>& listFiles);
    // After the copy of the file: the record patches whose lines were not
    // what was read are dropped, and a condition dropped so is kept in the
    // offer file instead.
    void DropRecordPatches(CSetFile& file, const std::vector<size_t>& listDropped);
    // Whether the file on disk still has the stamp the store holds for it
    // (true for a file without one). IsUnchanged says so to the user too.
    bool StampMatches(const CSetFile& file) const;
    bool IsUnchanged(const CSetFile& file);
    // A patched copy of the file, on disk and closed, next to its target.
    struct CCopy {
        std::string strTemp;
        std::string strTarget;
        // The lines padded: the offset of the price field (column 62 of
        // the line, also for an end record padded for its sender) and how
        // many bytes the file grew by there.
        std::vector<std::pair<int, int>> listGrowth;
    };
    // After file nFile was replaced: the price offsets of its later lines
    // move by what the padded lines before them grew.
    void MoveOffsets(int nFile, const std::vector<std::pair<int, int>>& listGrowth);
    // Makes a copy next to strTarget with the given mode, its bytes written
    // by fnFill to the open descriptor (false, errno set, when it fails).
    bool WriteCopy(int nFile, const std::string& strTarget, int nMode, bool bKeepOwner, CCopy& copy,
                   const std::function<bool(int nFd)>& fnFill);
    bool MayRun(ESaveStep eStep, int nFile) const;
    // After file.strTarget was written with strBytes: the store's offsets,
    // stamp and, with bKeep, kept bytes (taken from strBytes; for file 0 the
    // hierarchy file's name and bytes) follow it; padded keys are listed.
    void TakeSavedFile(const CSetFile& file, const CCopy& copy, bool bKeep, std::string& strBytes,
                       std::vector<std::string>& listPadded);

    CSiaStore& m_store;
    // The caller's interaction, through a log of the messages shown.
    std::vector<std::string> m_listMessages;
    CMessageLog m_ui;
    std::function<int(ESaveStep eStep, int nFile)> m_fnFailStep;
    int m_nLockWaitMilliseconds;
    CSiaSender m_sender;
    // The texts of changed conditions whose records cannot hold them.
    std::vector<std::string> m_listNotInRecord;
};

// The 13 characters of a price field: "+" (zero and above) or "-" (below
// zero), then the absolute value in cents with twelve digits. Empty when
// the price does not fit (10 000 000 000.00 or more).
std::string FormatPriceField(long long nCents);

} // namespace tessaro
