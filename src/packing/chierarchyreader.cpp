/*
 * Finds the ".01E" file belonging to a path, or to a file the user picks, and merges its records
 * into the store. The file is decompressed to a private copy, the store takes over the paths and
 * the compressed bytes, and CSiaReader then parses the copy. The store thus names two files: the
 * compressed original and the temporary copy, which has to be removed when it is replaced.
 */
#include "packing/chierarchyreader.h"

#include "packing/chierarchyfile.h"
#include "platform/cplatformpath.h"
#include "res/cresourceids.h"
#include "res/cresourcetable.h"
#include "sia451/csiafiles.h"
#include "sia451/csiareader.h"

#include <filesystem>
#include <fstream>
#include <iterator>

namespace tessaro {

CHierarchyReader::CHierarchyReader(CSiaStore& store, CUserInteraction& ui,
                                   bool bKeepUncompressedCopy)
    : m_store(store), m_ui(ui), m_bKeepUncompressedCopy(bKeepUncompressedCopy) {}

bool CHierarchyReader::ReadHierarchyFile(const std::string& strGivenPath, bool bHeadersOnly) {
    const bool bFromMenu = strGivenPath.empty();
    std::string strPath = strGivenPath;
    if (bFromMenu) {
        CFileRequest request;
        request.strFilter = CResourceTable::Text(kIdHierarchyFilter);
        request.strDefaultExtension = "01E";
        request.strInitialFolder = m_store.m_strFilePath;
        std::optional<std::string> strChosen = m_ui.AskForFile(request);
        if (!strChosen)
            return false;
        strPath = *strChosen;
    }
    std::optional<std::string> strBase = SiaBaseName(strPath);
    if (!strBase)
        return false;
    // Whatever extension was given is swapped: "x/tender.01S" becomes "x/tender.01E", and if the
    // disk spells it "tender.01e" that spelling is used from here on.
    strPath = *strBase + ".01E";
    if (std::optional<std::string> strFound = FindFileAnyCase(strPath))
        strPath = *strFound;

    // On success DecompressHierarchyFile overwrites strPath with the path of the copy, so the
    // original name must be saved first.
    const std::string strCompressed = strPath;
    EHierarchyFailure eFailure = EHierarchyFailure::None;
    const bool bDecompressed = DecompressHierarchyFile(strPath, m_bKeepUncompressedCopy, m_ui,
                                                       kMaxHierarchySize, &eFailure);
    m_bCopyFailed = eFailure == EHierarchyFailure::CopyFailed;
    m_store.m_bHierarchyLoaded = bDecompressed ? 1 : 0;
    if (!bDecompressed) {
        m_store.m_strHierarchyFile.clear();
        m_store.m_strHierarchyBytes.clear();
        return false;
    }
    m_store.m_strHierarchyFile = strCompressed;
    // Kept for a Save As, which copies the file as it was read. A file that
    // cannot be read again leaves them empty: the save then reads it.
    {
        std::ifstream compressed(PathOf(strCompressed), std::ios::binary);
        m_store.m_strHierarchyBytes.clear();
        if (compressed)
            m_store.m_strHierarchyBytes.assign(std::istreambuf_iterator<char>(compressed),
                                               std::istreambuf_iterator<char>());
    }
    // The copy of a hierarchy file read before for this tender is replaced.
    RemoveHierarchyCopy(m_store.m_strHierarchyTemp);
    // The new copy has a freshly numbered name, so removing the previous one cannot hit it.
    // Storing the path before the removal would delete the copy about to be read.
    m_store.m_strHierarchyTemp = strPath;

    std::ifstream file(PathOf(strPath), std::ios::binary);
    if (!file) {
        m_bCopyFailed = true;
        m_ui.Message(FormatResource(CResourceTable::Text(kIdCannotOpen), {strPath}), true);
        return false;
    }
    m_store.m_bChapterTitlesRead = 1;
    std::error_code ec;
    const auto nSize = std::filesystem::file_size(PathOf(strPath), ec);
    // A size that cannot be determined is passed as 0 and does not stop the read.
    CSiaReader(m_store, m_ui)
        .ParseSiaStream(file, 1, true, bHeadersOnly, ec ? 0 : static_cast<long long>(nSize));
    return true;
}

} // namespace tessaro
