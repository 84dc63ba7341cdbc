// Plans and applies a price import from arbitrary bytes against a small
// tender of two files: the first byte chooses the kind of source (CSV, TSV,
// XLSX, an earlier tender) and whether priced lines keep their price, the
// rest is the source file.
//
// Checks: a plan never names a line twice; every line it prices is a line
// of the tender, with the old price the tender has and a new one that fits
// the price field (an unpriced line gets Price, a priced one Change, none
// with only-unpriced); applying it changes exactly the lines it lists and
// no other; a plan that was not read changes nothing; nothing is written
// outside the scratch folder.

#include "exchange/cpriceimport.h"
#include "fuzzsupport.h"
#include "packing/ctenderloader.h"
#include "sia451/cnumberformat.h"

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <vector>

using namespace tessaro;
using namespace tessaro::fuzz;
namespace fs = std::filesystem;

namespace {

std::string Field(std::string strLine, size_t nColumn, const std::string& strText) {
    if (strLine.size() < nColumn - 1 + strText.size())
        strLine.resize(nColumn - 1 + strText.size(), ' ');
    strLine.replace(nColumn - 1, strText.size(), strText);
    return strLine;
}

std::string Position(const char* pszChapter, const char* pszPosition, const char* pszSub,
                     const std::string& strKind, const std::string& strRest) {
    std::string strLine = Field("G", 2, pszChapter);
    strLine = Field(strLine, 8, pszPosition);
    strLine = Field(strLine, 11, pszSub);
    strLine = Field(strLine, 42, strKind);
    return strLine + strRest;
}

// The same positions in both files, so that offsets repeat across them.
std::string TenderFile(const char* pszContinuation) {
    std::string strText =
        Field(Field(Field(Field(Field("A", 8, "001"), 11, "002"), 44, "A"), 82, "12345"), 93,
              "Fuzz") +
        "\r\n";
    const char* arrPositions[][3] = {
        {"211", "100", "100"}, {"211", "100", "200"}, {"214", "100", "100"}};
    for (const auto& key : arrPositions) {
        strText += Field(Position(key[0], key[1], key[2], "2", ""), 93, "Titel") + "\r\n";
        strText += Field(Position(key[0], key[1], key[2], "5", ""), 59, "m3") + "\r\n";
        std::string strLine = Position(key[0], key[1], key[2], "6", "");
        strLine = Field(Field(strLine, 44, "A"), 45, "00000000012500");
        strText += Field(strLine, 62, "+000000004500") + "\r\n";
        strLine =
            Field(Field(Position(key[0], key[1], key[2], "6", ""), 44, "B"), 45, "00000000002000");
        strText += Field(strLine, 62, "             ") + "\r\n";
    }
    return strText + Field("Z", 62, pszContinuation) + "\r\n";
}

struct CLineState {
    bool bPriced;
    long long nCents;
};

CSiaStore& Store() {
    static CSiaStore* s_pStore = [] {
        // The files are read once; the store keeps what it needs.
        const fs::path folder = CScratchTree::Get().Work() / "tender";
        fs::create_directories(folder);
        const std::string strFirst = TenderFile("+000000000002");
        const std::string strSecond = TenderFile("-000000000001");
        WriteWholeFile(folder / "Set.01S", reinterpret_cast<const uint8_t*>(strFirst.data()),
                       strFirst.size());
        WriteWholeFile(folder / "Set.02S", reinterpret_cast<const uint8_t*>(strSecond.data()),
                       strSecond.size());
        auto* pStore = new CSiaStore;
        pStore->m_strFilePath = (folder / "Set.01S").string();
        CSilentInteraction ui;
        FUZZ_CHECK(LoadTender(*pStore, ui).bLoaded);
        FUZZ_CHECK(pStore->m_mapSetFiles.size() == 2);
        return pStore;
    }();
    return *s_pStore;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
    if (nSize < 1)
        return 0;
    CSiaStore& store = Store();
    CScratchTree& tree = CScratchTree::Get();
    const char* arrNames[] = {"prices.csv", "prices.tsv", "prices.xlsx", "Alt.01S"};
    const fs::path pathSource = tree.Work() / arrNames[pData[0] & 3];
    WriteWholeFile(pathSource, pData + 1, nSize - 1);

    // Every line and its price before.
    std::map<const CSiaQuantityLine*, CLineState> mapBefore;
    std::map<std::tuple<std::string, int, int>, const CSiaQuantityLine*> mapLines;
    for (const std::string& strKey : store.m_listPositionKeys)
        for (const auto& pLine : store.FindPosition(strKey)->m_listQuantities) {
            mapBefore[pLine.get()] = {pLine->m_bPriced, pLine->m_nPriceCents};
            mapLines[{strKey, pLine->m_nFileNo, pLine->m_nPriceOffset}] = pLine.get();
        }

    CImportOptions options;
    options.bOnlyUnpriced = (pData[0] & 4) != 0;
    CSilentInteraction ui;
    const CImportPlan plan = PlanPriceImport(store, pathSource.string(), options, ui);
    FUZZ_CHECK(ui.m_nWaitDepth == 0);
    FUZZ_CHECK(plan.bRead || !plan.strError.empty());

    // The price each line listed gets; none for a line whose price is taken away.
    std::map<const CSiaQuantityLine*, std::optional<long long>> mapPlanned;
    std::set<const CSiaQuantityLine*> setNamed;
    for (const CImportLine& line : plan.listLines) {
        // An unmatched row names no line; a note only says what is not taken.
        if (line.eAction == EImportAction::Unmatched || line.eAction == EImportAction::Note)
            continue;
        const auto it = mapLines.find({line.strKey, line.nFileNo, line.nPriceOffset});
        if (line.eAction == EImportAction::Conflict && it == mapLines.end()) {
            // A position of an earlier tender whose lines disagree names no line.
            FUZZ_CHECK(line.nFileNo == 0 && line.nPriceOffset == 0);
            continue;
        }
        FUZZ_CHECK(it != mapLines.end());
        // A plan never names a line twice.
        FUZZ_CHECK(setNamed.insert(it->second).second);
        if (line.eAction == EImportAction::Conflict)
            continue;
        const CLineState& before = mapBefore.at(it->second);
        FUZZ_CHECK(line.bOldPriced == before.bPriced);
        FUZZ_CHECK(line.nOldCents == before.nCents);
        if (line.eAction == EImportAction::Clear) {
            FUZZ_CHECK(before.bPriced);
            mapPlanned[it->second] = std::nullopt;
            continue;
        }
        FUZZ_CHECK((line.eAction == EImportAction::Change) == before.bPriced);
        FUZZ_CHECK(!options.bOnlyUnpriced || line.eAction == EImportAction::Price);
        FUZZ_CHECK(FitsPriceField(line.nNewCents));
        mapPlanned[it->second] = line.nNewCents;
    }
    FUZZ_CHECK(plan.bRead || mapPlanned.empty());

    // Applying changes exactly the lines the plan lists.
    ApplyPriceImport(store, plan);
    for (auto& [pLine, before] : mapBefore) {
        CSiaQuantityLine& line = const_cast<CSiaQuantityLine&>(*pLine);
        const auto it = mapPlanned.find(pLine);
        if (it == mapPlanned.end() || !plan.bRead) {
            FUZZ_CHECK(line.m_bPriced == before.bPriced && line.m_nPriceCents == before.nCents);
        } else {
            FUZZ_CHECK(it->second ? line.m_bPriced && line.m_nPriceCents == *it->second
                                  : !line.m_bPriced);
        }
        // The next input starts from the same tender.
        line.m_bPriced = before.bPriced;
        line.m_nPriceCents = before.nCents;
    }

    std::error_code ec;
    fs::remove(pathSource, ec);
    tree.CheckAndClear();
    return 0;
}
