/*
 * Keeps one library connection, opened at first use and dropped when a command throws
 * CLibraryError, so that the next call starts with a new one. Record and PricesFor report such a
 * failure to the user, while TipFor stays silent and answers from prices fetched once for the
 * whole tender. Both commands and a change of location discard those prices.
 */
#include "library/clibrarydesk.h"

#include "library/cpricesuggestion.h"
#include "res/cresourceids.h"
#include "res/cresourcetable.h"

namespace tessaro {

void CLibraryDesk::SetLocation(const CLibraryLocation& location) {
    m_location = location;
    m_pLibrary.reset();
    ForgetTips();
}

// If opening throws, m_pLibrary stays empty and the next call tries again. Callers use this inside
// their try block.
CPriceLibrary& CLibraryDesk::Library() {
    if (!m_pLibrary)
        m_pLibrary = std::make_unique<CPriceLibrary>(OpenLibraryDatabase(m_location));
    return *m_pLibrary;
}

void CLibraryDesk::Failed(const CLibraryError& error, CUserInteraction& ui) {
    // A connection that failed may be broken; the next command opens a new one.
    m_pLibrary.reset();
    ui.Message(FormatResource(CResourceTable::Text(kIdLibraryUnreachable), {error.what()}), true);
}

std::optional<size_t> CLibraryDesk::Record(const CSiaStore& store, CUserInteraction& ui) {
    ForgetTips();
    CWaitCursor wait(ui);
    try {
        return Library().Record(TenderOf(store));
    } catch (const CLibraryError& error) {
        Failed(error, ui);
        return std::nullopt;
    }
}

std::optional<CLibraryPriceIndex> CLibraryDesk::PricesFor(const CSiaStore& store,
                                                          CUserInteraction& ui) {
    ForgetTips();
    CWaitCursor wait(ui);
    try {
        const CLibraryTenderId own = TenderIdOf(store);
        return Library().PricesFor(KeysToPrice(store), &own);
    } catch (const CLibraryError& error) {
        Failed(error, ui);
        return std::nullopt;
    }
}

std::string CLibraryDesk::TipFor(const CSiaStore& store, const CSiaPosition& position) {
    // Prices held, failed, or not yet asked: only the last asks the library. Without the flag each
    // tooltip after a failure would try to open it again.
    if (!m_tips && !m_bTipsFailed) {
        try {
            const CLibraryTenderId own = TenderIdOf(store);
            m_tips = Library().PricesFor(KeysToPrice(store), &own);
        } catch (const CLibraryError&) {
            m_pLibrary.reset();
            m_bTipsFailed = true;
        }
    }
    if (!m_tips)
        return {};
    const CLibraryPrices* pPrices = m_tips->Find(position.m_strKey, position.m_strUnit.Str());
    return pPrices ? LibraryTipText(*pPrices) : std::string();
}

void CLibraryDesk::ForgetTips() {
    m_tips.reset();
    m_bTipsFailed = false;
}

} // namespace tessaro
