#pragma once
// The program's link to its price library: which library the settings
// name, the connection opened when it is first needed (and again after a
// failure), and what the user is told when it fails.
//
// The library never costs the user their work: a library that cannot be
// reached or is damaged is one message, "Preisbibliothek nicht erreichbar:
// …", for the command that met it, and the program goes on without it. A
// tooltip never shows a message; it shows no library price instead.

#include "library/clibrarylocation.h"
#include "library/cpricelibrary.h"
#include "sia451/csiastore.h"
#include "sia451/cuserinteraction.h"

#include <memory>
#include <optional>
#include <string>

namespace tessaro {

class CLibraryDesk {
public:
    // The library to use from now on; the one open is closed.
    void SetLocation(const CLibraryLocation& location);
    const CLibraryLocation& Location() const { return m_location; }

    // Records the tender as the store holds it; the lines recorded, or
    // nothing when the library failed (the user has been told).
    std::optional<size_t> Record(const CSiaStore& store, CUserInteraction& ui);
    // The library's prices of the tender's positions, its own entries left
    // out; nothing when the library failed (the user has been told).
    std::optional<CLibraryPriceIndex> PricesFor(const CSiaStore& store, CUserInteraction& ui);

    // The library's price of the position for its tooltip; empty when it
    // has none or cannot be reached. The prices of every position of the
    // tender are asked for once, at the first tooltip; a failure is not
    // tried again until the next record, suggestion or ForgetTips.
    std::string TipFor(const CSiaStore& store, const CSiaPosition& position);
    // After a load: the tooltips ask the library afresh.
    void ForgetTips();

private:
    CPriceLibrary& Library();
    // The message for the failure, once; the connection is dropped.
    void Failed(const CLibraryError& error, CUserInteraction& ui);

    CLibraryLocation m_location;
    std::unique_ptr<CPriceLibrary> m_pLibrary;
    std::optional<CLibraryPriceIndex> m_tips;
    bool m_bTipsFailed = false;
};

} // namespace tessaro
