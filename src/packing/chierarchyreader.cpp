#include "packing/chierarchyreader.h"

#include "packing/chierarchyfile.h"
#include "platform/cplatformpath.h"
#include "res/cresourceids.h"
#include "res/cresourcetable.h"
#include "sia451/csiafiles.h"
#include "sia451/csiareader.h"

#include <filesystem>
#include <fstream>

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
    strPath = *strBase + ".01E";
    if (std::optional<std::string> strFound = FindFileAnyCase(strPath))
        strPath = *strFound;

    const std::string strCompressed = strPath;
    const bool bDecompressed = DecompressHierarchyFile(strPath, m_bKeepUncompressedCopy, m_ui);
    m_store.m_bHierarchyLoaded = bDecompressed ? 1 : 0;
    if (!bDecompressed) {
        m_store.m_strHierarchyFile.clear();
        return false;
    }
    m_store.m_strHierarchyFile = strCompressed;
    // The copy of a hierarchy file read before for this tender is replaced.
    RemoveHierarchyCopy(m_store.m_strHierarchyTemp);
    m_store.m_strHierarchyTemp = strPath;

    std::ifstream file(PathOf(strPath), std::ios::binary);
    if (!file)
        return false;
    m_store.m_bChapterTitlesRead = 1;
    std::error_code ec;
    const auto nSize = std::filesystem::file_size(PathOf(strPath), ec);
    CSiaReader(m_store, m_ui)
        .ParseSiaStream(file, 1, true, bHeadersOnly, ec ? 0 : static_cast<long long>(nSize));
    return true;
}

} // namespace tessaro
