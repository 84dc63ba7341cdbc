#pragma once
// Packed files (".VSIA"): a tender file and, optionally, its hierarchy file
// with a short description, in one bzip2-compressed file of our own.
//
// Layout (integers unsigned 32-bit little-endian):
//   "SIA_BZ", version 1, count (2, or 3 with a hierarchy file),
//   description length n, length of file 1, [length of file 2,]
//   n bytes of description, then one bzip2 stream of file 1 followed
//   directly by file 2, running to the end of the file.
// The description is four lines "label\tvalue" (labels 1041 to 1044 in the
// language of the program that packed it); readers skip it.
//
// The routines show their own messages through the user interaction and
// return false after a failure; callers add nothing.

#include "sia451/csiastore.h"
#include "sia451/cuserinteraction.h"

#include <cstdint>
#include <string>

namespace tessaro {

inline constexpr char kPackedMagic[] = "SIA_BZ"; // six bytes on disk, no terminator
inline constexpr uint32_t kPackedVersion = 1;
// The largest tender part a packed file may declare: the reader stops at
// 2 GiB (its price offsets are 32-bit), so a larger one is damaged or made
// to fill the disk.
inline constexpr uint64_t kMaxTenderSize = uint64_t{2} << 30;

// True when the file starts with "SIA_BZ". A file that cannot be read or is
// shorter than six bytes is not packed. Shows nothing.
bool IsPackedFile(const std::string& strPath);

// Packs strSiaPath and, unless strHierarchyPath is empty, the hierarchy
// file (uncompressed) into strPackedPath, which is replaced only once it is
// complete. strWorkPath is a scratch file the caller deletes afterwards.
// The description takes the header fields of the store. A file that cannot
// be opened or written is reported with message 1036 and its path.
bool WritePackedFile(const std::string& strHierarchyPath, const std::string& strSiaPath,
                     const std::string& strPackedPath, const std::string& strWorkPath,
                     const CSiaStore& store, CUserInteraction& ui);

// Checks the header of the packed file strPath without writing anything:
// the format version, the count, lengths within the limits the unpacking
// takes, a description inside the file, and a compressed stream no larger
// than bzip2 makes of the declared lengths (so that a file padded with
// gigabytes is refused before it is copied anywhere). On failure the same
// messages as UnpackPackedFile have been shown, naming strPath: 1036 when it
// cannot be opened, 1037 for another version, 1106 for anything else.
bool CheckPackedFile(const std::string& strPath, CUserInteraction& ui);

// Unpacks strPath next to itself: the tender file to base + ".01S" and a
// hierarchy file, compressed again, to base + ".01E" (replacing one of that
// name); its uncompressed copy goes to "TMP.01E" in the private temporary
// folder. base is strPath up to the last "." of its file name (all of it
// when the name has none), so nothing is written outside its folder.
//
// All files are written under temporary names and put in place only when
// the whole stream decompressed and matched the declared lengths exactly;
// the packed file is deleted only then. On success strPath holds the new
// ".01S" file. On failure the disk is as before and a message has been
// shown: none when the file is not packed at all, 1037 for another format
// version, 1106 for a damaged or incomplete file (also for a hierarchy part
// longer than kMaxHierarchySize), 1035 when the ".01S" exists already or
// the ".01E" is a symbolic link, 1036 or 1039 when a file or folder cannot
// be written.
bool UnpackPackedFile(std::string& strPath, CUserInteraction& ui);

} // namespace tessaro
