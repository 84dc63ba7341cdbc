#pragma once
// Compressed hierarchy files (".01E"): one bzip2 stream of a SIA 451 file
// with the tender's catalogue and hierarchy records, nothing else. Before
// the hierarchy reader reads one it is decompressed to a copy of the load's
// own in the private temporary folder ("hierarchy-<process>-<n>.01E"),
// which the tender keeps until it is closed or another one is loaded.

#include "sia451/cuserinteraction.h"

#include <cstdint>
#include <string>

namespace tessaro {

// The hierarchy file of a tender: base name + ".01E" as it is spelt on disk
// (".01e" and other letter cases are found too), or base name + ".01E" when
// there is none. The base name is the path up to its last ".".
std::string HierarchyFileOf(const std::string& strTenderPath);

// Where the uncompressed copy of a hierarchy file is kept: the path up to
// its last "." followed by ".01EE" (the whole path followed by ".01EE" when
// it has no ".").
std::string UncompressedCopyPath(const std::string& strHierarchyPath);

// The most a hierarchy file may decompress to. Real ones hold a few
// megabytes of catalogue and hierarchy records; a file that expands to more
// is damaged or made to fill the disk, and is not written out to its end.
inline constexpr uint64_t kMaxHierarchySize = uint64_t{512} << 20;

inline constexpr char kHierarchyCopyPrefix[] = "hierarchy-";

// Why DecompressHierarchyFile made no copy.
enum class EHierarchyFailure {
    None,      // the copy was made
    NoFile,    // the file cannot be opened: the tender has none
    Damaged,   // not a complete bzip2 stream, or over the limit
    CopyFailed // the private folder or the copy in it cannot be written
};

// Decompresses the hierarchy file strPath to a new temporary copy. On success
// strPath holds the copy's path and the result is true; with
// bKeepUncompressedCopy the copy is also written to
// UncompressedCopyPath(original path), replacing an older one.
//
// False without a message when strPath cannot be opened (a tender without
// hierarchy file). False with message 1105 when it is not a complete bzip2
// stream or decompresses to more than nMaxSize bytes (of which no more than
// nMaxSize are written); no temporary copy is left then, so the tender
// loads without hierarchy. False with message 1039 or 1036 when the
// temporary folder or copy cannot be written. pFailure, when given, tells
// which of these it was.
bool DecompressHierarchyFile(std::string& strPath, bool bKeepUncompressedCopy, CUserInteraction& ui,
                             uint64_t nMaxSize = kMaxHierarchySize,
                             EHierarchyFailure* pFailure = nullptr);

// Removes a copy that DecompressHierarchyFile made and empties the path; a
// path that names anything else is only emptied.
void RemoveHierarchyCopy(std::string& strCopyPath);

} // namespace tessaro
