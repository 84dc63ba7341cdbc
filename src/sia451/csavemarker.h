#pragma once
// The marker of a save in progress. A save of a set of several files
// replaces them one after the other; should the program be killed between
// two replaces, the set would be half saved. So before the first replace the
// writer leaves a small file next to the set that names every copy (each
// complete and on disk by then) and the file it replaces, and removes it
// after the last. A load that finds the marker finishes the replaces before
// it reads.
//
// The marker is "<base of file 1>.tessaro-save"; each line holds a copy's
// path and its target's path, separated by a tab.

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

// The marker of the set whose file 1 has this base (its path up to the ".").
std::string SaveMarkerPath(const std::string& strBase);

// Writes the marker of (copy, target) pairs and waits for the disk. False
// when it could not be written whole.
bool WriteSaveMarker(const std::string& strMarker,
                     const std::vector<std::pair<std::string, std::string>>& listCopies);

// Finishes the replaces a save named in the marker did not get to, then
// removes the marker. Only a pair that a save writes is taken: the copy
// lies next to its target under the target's name (or none) followed by
// ".tessaro-" and six characters, is a regular file of this user, and the
// target is a regular file; any other line is left alone. Returns the
// targets replaced; empty when there was no marker or nothing to finish.
std::vector<std::string> FinishInterruptedSave(const std::string& strMarker);

// Removes the copies the marker names (as FinishInterruptedSave would take
// them) and the marker: a save about to write every file of the set anew
// has no use for an unfinished one.
void DiscardInterruptedSave(const std::string& strMarker);

} // namespace tessaro
