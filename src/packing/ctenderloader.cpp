#include "packing/ctenderloader.h"

#include "packing/chierarchyfile.h"
#include "packing/chierarchyreader.h"
#include "packing/cpackedfile.h"
#include "res/cresourceids.h"
#include "res/cresourcetable.h"
#include "sia451/csiafiles.h"
#include "sia451/csiaofferfile.h"

#include <utility>

namespace tessaro {

CSiaLoadResult LoadTender(CSiaStore& store, CUserInteraction& ui, const CLoadOptions& options) {
    std::vector<std::string> listMessages;
    CMessageLog log(ui, listMessages);
    auto failed = [&listMessages] {
        CSiaLoadResult result;
        result.listMessages = std::move(listMessages);
        return result;
    };

    // The hierarchy copy of the tender that was open goes with it.
    RemoveHierarchyCopy(store.m_strHierarchyTemp);
    store.m_bHierarchyLoaded = 0;
    store.m_strHierarchyFile.clear();
    store.m_strHierarchyBytes.clear();

    if (IsPackedFile(store.m_strFilePath)) {
        // The tender that was open is gone once a load begins, also when
        // the unpacking fails.
        CSiaReader::ClearStore(store);
        const std::string strTarget =
            SiaBaseName(store.m_strFilePath).value_or(store.m_strFilePath) + ".01S";
        // An existing tender file is never overwritten by unpacking.
        if (auto strExisting = FindFileAnyCase(strTarget)) {
            log.Message(FormatResource(CResourceTable::Text(kIdUnpackTargetExists), {*strExisting}),
                        true);
            return failed();
        }
        if (!UnpackPackedFile(store.m_strFilePath, log))
            return failed();
    }

    CSiaLoadResult result =
        CSiaReader(store, log).ReadSiaFile(options.bHeadersOnly, options.bKeepFileBytes);
    if (result.bLoaded) {
        CHierarchyReader hierarchy(store, log, options.bKeepUncompressedHierarchy);
        hierarchy.ReadHierarchyFile(store.m_strFilePath, options.bHeadersOnly);
        if (hierarchy.CopyFailed()) {
            // The tender has a hierarchy file that cannot be read for want
            // of a private folder: without it every command would go on
            // with part of the tender (a packed file without its hierarchy,
            // totals without chapter titles, a Save As without the .01E),
            // so the load fails as a whole and nothing is written.
            RemoveHierarchyCopy(store.m_strHierarchyTemp);
            store.m_bHierarchyLoaded = 0;
            CSiaReader::ClearStore(store);
            return failed();
        }
        if (store.m_bHierarchyLoaded)
            result.listFiles.push_back(store.m_strHierarchyTemp);
        // What the user decided about the offer's conditions, kept beside
        // the set; a damaged file is named and passed over.
        if (!options.bHeadersOnly)
            ReadOfferFile(store, log);
    }
    // Every message of the load, the reader's and the hierarchy file's, in
    // the order they were shown.
    result.listMessages = std::move(listMessages);
    return result;
}

} // namespace tessaro
