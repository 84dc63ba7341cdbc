#pragma once
// The bzip2 stream routines shared by packed files and compressed hierarchy
// files: compress one stream into another, decompress one bzip2 stream into
// an ordered list of outputs, and compress a file into another file.
//
// Data moves in chunks of kStreamChunkSize bytes; nothing is read whole into
// memory. The routines report through their result only, except
// CompressFileTo, which shows message 1036 itself.

#include "sia451/cuserinteraction.h"

#include <cstddef>
#include <cstdint>
#include <istream>
#include <ostream>
#include <string>
#include <vector>

namespace tessaro {

// Bytes read or written in one go (the allocation granularity of the system
// the format comes from).
constexpr size_t kStreamChunkSize = 65536;

// The length of an output that takes everything that is left.
constexpr uint32_t kRestOfStream = 0xFFFFFFFF;

// One output of a decompression. The stream is not owned: the caller opens
// it before and closes it after the decompression.
struct CUnpackTarget {
    std::string m_strPath;              // the file that receives the bytes
    std::string m_strFinalPath;         // where it is stored compressed afterwards
    uint32_t m_nLength = kRestOfStream; // bytes it takes; kRestOfStream: all the rest
    bool m_bRecompress = false;         // true for the hierarchy part of a packed file
    std::ostream* m_pStream = nullptr;
};

// How a decompression ended.
enum class EStreamResult {
    Ok,          // the stream ended properly and every output got its length
    InitFailed,  // the library could not be set up
    ReadFailed,  // the input could not be read
    Damaged,     // not bzip2 data, or the data is corrupt
    Truncated,   // the data ended before the stream did, or before the outputs were full
    TooMuchData, // more data than the outputs take, or bytes after the end of the stream
    WriteFailed, // an output could not be written
};

// Compresses from the current position of in to its end into out (block
// size 9, work factor 30). False when the library fails or a read or write
// fails; out then holds an unusable stream.
bool CompressStream(std::istream& in, std::ostream& out);

// Decompresses the bzip2 stream that runs from the current position of in
// to its end. The bytes go to the targets in order: each takes m_nLength
// bytes, then the next one takes over; a target of length kRestOfStream
// takes everything that is left. True only when the stream ended properly,
// nothing follows it in the input, and every target got exactly its
// length. Bytes beyond the last target are never written. pResult, when
// given, receives the reason.
bool DecompressStream(std::istream& in, std::vector<CUnpackTarget>& targets,
                      EStreamResult* pResult = nullptr);

// Compresses the file strSourcePath into strTargetPath, replacing that file
// only when the whole stream has been written. A file that cannot be
// opened or written is reported with message 1036 and its path; the result
// is then false and the target is left as it was.
bool CompressFileTo(const std::string& strSourcePath, const std::string& strTargetPath,
                    CUserInteraction& ui);

} // namespace tessaro
