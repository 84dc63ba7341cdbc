#pragma once
// Temporary files: the user's private temporary folder, and files that are
// written under a temporary name and moved into place once complete.
//
// The decompressed hierarchy copy and the mail attachments live in a folder
// of the user's own under the system temporary directory, so that nobody
// else can read them or plant a link where we are about to write. Every file
// the packing code creates is first written under a fresh, exclusively
// created name next to its final name; a failure removes it, so a half
// written file never takes the place of a good one.

#include "packing/cfdstream.h"
#include "sia451/cuserinteraction.h"

#include <memory>
#include <optional>
#include <string>

namespace tessaro {

// The folder "tessaro-<uid>" under std::filesystem::temp_directory_path()
// (which honours TMPDIR; on Windows "tessaro-<user name>" under the user's
// temporary folder, see platform/cplatformfolder.h), created with
// mode 0700. An existing entry of that
// name is used only when it is a real folder (not a link) owned by the
// current user; its mode is then set to 0700. On failure message 1039 with
// the folder's path has been shown and the result is empty.
std::optional<std::string> PrivateTempFolder(CUserInteraction& ui);

// The temporary name of a CScratchFile: its final path followed by this and
// kScratchRandom hexadecimal digits.
inline constexpr char kScratchSuffix[] = ".tessaro-";
inline constexpr size_t kScratchRandom = 12;

// A file written under a temporary name in the folder of its final path.
// The object owns the temporary file: unless Commit() succeeded, the
// destructor removes it.
class CScratchFile {
public:
    CScratchFile() = default;
    ~CScratchFile() { Discard(); }
    CScratchFile(const CScratchFile&) = delete;
    CScratchFile& operator=(const CScratchFile&) = delete;

    // Creates "<final path>.tessaro-<random>" for reading and writing, never
    // following a link and never opening an existing file. nMode is the mode
    // before the umask: 0666 for files the user keeps, 0600 for private
    // copies. False (and errno set) when no such file could be created.
    bool Create(const std::string& strFinalPath, int nMode);

    // The open file; valid between a successful Create and Commit/Discard.
    CFdStream& Stream() { return *m_pStream; }
    const std::string& TempPath() const { return m_strTempPath; }
    const std::string& FinalPath() const { return m_strFinalPath; }

    // Flushes and closes the file and renames it to its final path. With
    // bReplace a file of that name is replaced; without, an existing file
    // makes the commit fail (errno EEXIST). With bSync the data reach the
    // disk before the rename (files the user keeps); a private scratch copy
    // that is made again whenever it is needed passes false. On failure the
    // temporary file is removed and the final path is untouched.
    bool Commit(bool bReplace, bool bSync = true);

    // Closes and removes the temporary file; nothing when there is none.
    void Discard();

private:
    std::unique_ptr<CFdStream> m_pStream;
    std::string m_strTempPath;
    std::string m_strFinalPath;
};

// Opens an existing regular file for reading. Without bFollowLink a link at
// the last component is refused (for files in the private folder). nullptr
// when it cannot be opened or is not a regular file.
std::unique_ptr<CFdStream> OpenFileForReading(const std::string& strPath, bool bFollowLink);

} // namespace tessaro
