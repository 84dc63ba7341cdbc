#include "cli/ccliimport.h"

#include "sia451/clineprices.h"
#include "sia451/csiawriter.h"

namespace tessaro {

bool SaveImportedPrices(CSiaStore& store, const CImportPlan& plan, bool bDryRun,
                        CUserInteraction& ui, bool& bSaved) {
    bSaved = false;
    const std::vector<CLinePrice> listPrices = ImportedPrices(store, plan);
    if (bDryRun || listPrices.empty())
        return true;
    SetLinePrices(store, listPrices);
    // The prices are reported only once they are in the files.
    bSaved = CSiaWriter(store, ui).SaveSiaFile().bSaved;
    return bSaved;
}

} // namespace tessaro
