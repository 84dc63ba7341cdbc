#pragma once
// The lock and the marker of a save of a set.
//
// A save of a set holds the set's lock from the check of its files to the
// last replace: a second save of the same set, by this program or another,
// waits for it a short while and is refused if it is still held then. The
// lock file lies beside file 1 and goes when the save lets go; the system
// lets go of a killed save's lock by itself.
//
// A save of a set of several files replaces them one after the other;
// should the program be killed between two replaces, the set would be half
// saved. So before the first replace the writer leaves a marker beside file
// 1 that names every copy (each complete and on disk by then) and the file
// it replaces, and removes it after the last. A load that finds the marker
// takes the set's lock (so that it never touches a save still running) and
// finishes the replaces before it reads. A marker is followed only for the
// files of its own set in its own folder, and only for copies named as a
// save names them; a marker planted beside another tender (an extracted
// archive can bring one) replaces nothing else.
//
// The marker and the lock file are "<base of file 1>.tessaro-save" and
// "<base>.tessaro-lock", or ".tessaro-save-<hash>" and ".tessaro-lock-<hash>"
// of the base's name where the name leaves no room for the suffix. Each
// line of the marker holds a copy's path and its target's path, separated
// by a tab.

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace tessaro {

// The copy a save writes before it replaces a file is named like the file
// (or not at all, when its name leaves no room) followed by this and
// kSaveCopyRandom characters.
inline constexpr char kSaveCopySuffix[] = ".tessaro-";
inline constexpr size_t kSaveCopyRandom = 6;
// How long a save, or a load that finds a marker, waits for another save of
// the set to let go of its lock. A save takes well under a second.
inline constexpr int kSaveLockWaitMilliseconds = 2000;

// The base of a set (the path of file 1 up to its ".") with its folder's
// links resolved, so that programs that open the set by different paths
// name the same lock and marker. The base as it is when the folder cannot
// be resolved.
std::string ResolvedSetBase(const std::string& strBase);

// The marker and the lock file of the set whose file 1 has this base (as
// ResolvedSetBase gives it).
std::string SaveMarkerPath(const std::string& strBase);
std::string SaveLockPath(const std::string& strBase);

// Writes the marker of (copy, target) pairs and waits for the disk. False
// when it could not be written whole.
bool WriteSaveMarker(const std::string& strMarker,
                     const std::vector<std::pair<std::string, std::string>>& listCopies);

// For a load of the set with this base: when it has a marker, takes the
// set's lock (waiting as a save does), finishes the replaces the marker
// names and removes it. A marker whose save still holds the lock is left
// alone. Only a pair that a save writes is taken: the target is a file of
// the set (file n or the hierarchy file) in the marker's folder, a regular
// file or none yet (a Save As makes the set), and the copy lies beside it
// under the target's name (or none) followed by ".tessaro-" and six
// characters, a regular file of this user; any other line is left alone.
// Returns the targets replaced; empty when there was nothing to finish.
std::vector<std::string> FinishInterruptedSave(const std::string& strBase);

// For a save of the set with this base, which holds the set's lock: removes
// the copies the marker names (as FinishInterruptedSave would take them)
// and the marker. A save about to write every file of the set anew has no
// use for an unfinished one.
void DiscardInterruptedSave(const std::string& strBase);

} // namespace tessaro
