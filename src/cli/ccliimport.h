#pragma once
// What "import-prices" and "library suggest" share: the tool's exit
// statuses, and taking a planned import into the tender.

#include "exchange/cpriceimport.h"
#include "sia451/csiastore.h"
#include "sia451/cuserinteraction.h"

namespace tessaro {

// 0 done; 1 usage or bad input; 2 the tender could not be read; 3 the
// output or the save failed; 4 the price library could not be reached.
inline constexpr int kExitUsage = 1;
inline constexpr int kExitLoad = 2;
inline constexpr int kExitFailed = 3;
inline constexpr int kExitLibrary = 4;

// Gives the plan's lines their prices and saves the tender, unless
// bDryRun or the plan changes no price; bSaved says whether it saved.
// False when the save failed (the writer has told the user why).
bool SaveImportedPrices(CSiaStore& store, const CImportPlan& plan, bool bDryRun,
                        CUserInteraction& ui, bool& bSaved);

} // namespace tessaro
