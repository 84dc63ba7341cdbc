/*
 * Runs the "library" command of the command-line tool. RunLibraryCommand reads the arguments into
 * one CLibraryOptions, checks that options and argument count fit the subcommand, and hands over
 * to RunAdd, RunSuggest, RunShow or RunStats. Each of these opens the price library itself and
 * turns a CLibraryError into a message on stderr and kExitLibrary. Results go to stdout, as text
 * or, with --json, as one object printed at the end. IsLibraryCommand only decides whether an
 * argument list belongs here, and it skips element 0 just as the parser does.
 */
#include "cli/cclilibrary.h"

#include "cli/ccliimport.h"
#include "cli/ccliprinter.h"

#include "exchange/cpriceimport.h"
#include "library/clibrarylocation.h"
#include "library/cpricelibrary.h"
#include "library/cpricesuggestion.h"
#include "packing/chierarchyfile.h"
#include "packing/ctenderloader.h"
#include "res/cresourceids.h"
#include "res/cresourcetable.h"
#include "sia451/cconsoleinteraction.h"
#include "sia451/cnumberformat.h"
#include "sia451/csiawriter.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <charconv>
#include <iostream>
#include <map>
#include <memory>
#include <optional>

namespace tessaro {

namespace {

// listArgs[0] is the subcommand, so its own arguments start at index 1. An empty location stands
// for a default CLibraryLocation, and an empty strUnit means entries of every unit are wanted.
struct CLibraryOptions {
    std::optional<CLibraryLocation> location;
    bool bJson = false;
    bool bDryRun = false;
    std::optional<std::string> strUnit;
    CSuggestOptions suggest;
    bool bSuggestOptions = false;      // one of the options only "suggest" takes
    std::vector<std::string> listArgs; // the subcommand and its arguments
};

// Returns the exit status along with printing, so that a caller can refuse its input with a single
// return statement.
int Usage() {
    std::cerr << CResourceTable::Text(kIdUsage) << "\n";
    for (const std::string& strLine : LibraryUsage())
        std::cerr << strLine << "\n";
    return kExitUsage;
}

std::string PriceText(long long nCents) {
    std::string strText = FormatCents(nCents);
    FormatThousands(strText);
    return strText;
}

// The qualified name is needed: inside this function a plain PrintJson would find only this
// one-argument version and not the one that takes a stream.
void PrintJson(const nlohmann::json& json) {
    tessaro::PrintJson(std::cout, json);
}

// "Preisbibliothek nicht erreichbar: …" on stderr.
int Unreachable(const CLibraryError& error) {
    std::cerr << FormatResource(CResourceTable::Text(kIdLibraryUnreachable), {error.what()})
              << '\n';
    return kExitLibrary;
}

// Called inside the try blocks of the Run functions, so that a CLibraryError raised while opening
// is reported like one raised by a query.
std::unique_ptr<CPriceLibrary> OpenLibrary(const CLibraryOptions& options) {
    return std::make_unique<CPriceLibrary>(
        OpenLibraryDatabase(options.location.value_or(CLibraryLocation())));
}

bool Load(CSiaStore& store, CConsoleInteraction& ui, const std::string& strPath) {
    store.m_strFilePath = strPath;
    CLoadOptions load;
    load.bKeepFileBytes = false;
    const bool bLoaded = LoadTender(store, ui, load).bLoaded;
    // Done before the result is looked at, so the copy is removed after a failed load too.
    RemoveHierarchyCopy(store.m_strHierarchyTemp);
    // The general message appears only if the interaction has shown none, so a failed load is
    // neither silent nor reported twice.
    if (!bLoaded && !ui.MessageShown())
        std::cerr << FormatResource(CResourceTable::Text(kIdLoadFailed), {strPath}) << '\n';
    return bLoaded;
}

// A file that cannot be loaded does not stop the run: with "add a b c" and b unreadable, a and c
// are still recorded and the status is kExitLoad. A library error ends the run at once, and
// nothing here takes back the files recorded before it.
int RunAdd(const CLibraryOptions& options) {
    std::unique_ptr<CPriceLibrary> pLibrary;
    try {
        pLibrary = OpenLibrary(options);
    } catch (const CLibraryError& error) {
        return Unreachable(error);
    }
    int nExit = 0;
    nlohmann::json json = {{"library", pLibrary->Database().Describe()},
                           {"tenders", nlohmann::json::array()}};
    for (size_t i = 1; i < options.listArgs.size(); ++i) {
        const std::string& strFile = options.listArgs[i];
        CConsoleInteraction ui;
        // A new store for each file, so that nothing of one tender carries over into the next.
        auto pStore = std::make_unique<CSiaStore>();
        if (!Load(*pStore, ui, strFile)) {
            nExit = kExitLoad;
            json["tenders"].push_back({{"file", strFile}, {"recorded", false}});
            continue;
        }
        size_t nLines = 0;
        try {
            nLines = pLibrary->Record(TenderOf(*pStore));
        } catch (const CLibraryError& error) {
            // With --json this leaves stdout empty, because the object is printed only after the
            // loop.
            return Unreachable(error);
        }
        json["tenders"].push_back({{"file", strFile}, {"recorded", true}, {"lines", nLines}});
        if (!options.bJson)
            std::cout << FormatResource(CResourceTable::Text(kIdLibraryRecorded),
                                        {strFile, std::to_string(nLines)})
                      << '\n';
    }
    if (options.bJson)
        PrintJson(json);
    return nExit;
}

nlohmann::json SuggestJson(const CImportPlan& plan, bool bSaved) {
    nlohmann::json json = {{"saved", bSaved}, {"lines", nlohmann::json::array()}};
    // Starting from zeros keeps these three keys in the output even when no line has that action.
    std::map<std::string, int> mapCounts{{"price", 0}, {"change", 0}, {"unmatched", 0}};
    for (const CImportLine& line : plan.listLines) {
        nlohmann::json item = {{"action", ImportActionName(line.eAction)},
                               {"key", line.strKey},
                               {"source", line.strSource}};
        if (line.eAction == EImportAction::Price || line.eAction == EImportAction::Change) {
            item["file"] = line.nFileNo;
            item["offset"] = line.nPriceOffset;
            item["at"] = LineAt(line.nFileNo, line.nPriceOffset);
            item["oldPriced"] = line.bOldPriced;
            // Null rather than 0 when there was no old price, so a reader can tell an unpriced
            // line from one priced at zero.
            item["old"] = line.bOldPriced ? AmountValue(line.nOldCents) : nlohmann::json();
            item["new"] = AmountValue(line.nNewCents);
            item["spread"] = !line.strNote.empty();
            if (!line.strNote.empty())
                item["note"] = line.strNote;
        } else {
            // Lines with another action carry a reason and no price fields, so a reader of the
            // JSON has to look at "action" first.
            item["reason"] = line.strReason;
        }
        ++mapCounts[ImportActionName(line.eAction)];
        json["lines"].push_back(item);
    }
    json["counts"] = mapCounts;
    return json;
}

// The tender is loaded before the library is opened, so an unreadable file gives kExitLoad even
// when the library cannot be reached either.
int RunSuggest(const CLibraryOptions& options) {
    CConsoleInteraction ui;
    static CSiaStore* const pStore = new CSiaStore; // never freed, as in main.cpp
    CSiaStore& store = *pStore;
    if (!Load(store, ui, options.listArgs[1]))
        return kExitLoad;
    // Declared outside the try block because it outlives the library, which is closed again before
    // anything is saved.
    CImportPlan plan;
    try {
        std::unique_ptr<CPriceLibrary> pLibrary = OpenLibrary(options);
        const CLibraryTenderId own = TenderIdOf(store);
        plan =
            PlanSuggestions(store, pLibrary->PricesFor(KeysToPrice(store), &own), options.suggest);
    } catch (const CLibraryError& error) {
        return Unreachable(error);
    }
    // Stays false on a dry run or when the plan changes no price, and the call below still
    // succeeds. "saved": false with exit status 0 is therefore no failure.
    bool bSaved = false;
    if (!SaveImportedPrices(store, plan, options.bDryRun, ui, bSaved))
        return kExitFailed;
    if (options.bJson) {
        PrintJson(SuggestJson(plan, bSaved));
    } else {
        for (const std::string& strLine : DescribeImport(plan))
            std::cout << strLine << '\n';
    }
    return 0;
}

int RunShow(const CLibraryOptions& options) {
    // "211151200" is the key "211 151.200", as Go to reads it.
    std::string strKey = options.listArgs[1];
    const std::string strDigits = PositionNumberDigits(strKey);
    // Only exactly nine digits are regrouped: "211", "151" and "200" become "211 151.200". With
    // any other count the key is looked up as typed.
    if (strDigits.size() == 9)
        strKey = strDigits.substr(0, 3) + " " + strDigits.substr(3, 3) + "." + strDigits.substr(6);
    std::vector<CLibraryEntry> listEntries;
    CLibraryPriceIndex index;
    try {
        std::unique_ptr<CPriceLibrary> pLibrary = OpenLibrary(options);
        listEntries = pLibrary->Entries(strKey, options.strUnit);
        // No unit is passed here, unlike in the call above, so the index can hold units the user
        // did not ask for. They are dropped from listUnits below.
        index = pLibrary->PricesFor({strKey});
    } catch (const CLibraryError& error) {
        return Unreachable(error);
    }
    std::vector<std::string> listUnits = index.UnitsOf(strKey);
    if (options.strUnit)
        std::erase_if(listUnits,
                      [&](const std::string& strUnit) { return strUnit != *options.strUnit; });
    if (options.bJson) {
        nlohmann::json json = {{"key", strKey}, {"entries", nlohmann::json::array()}};
        for (const CLibraryEntry& entry : listEntries)
            json["entries"].push_back(
                {{"date", DayText(entry.tender.nDate)},
                 {"unit", entry.line.strUnit},
                 {"kind", entry.line.strKind},
                 {"quantity", static_cast<double>(entry.line.nQuantity) / 1000.0},
                 {"price", AmountValue(entry.line.nPriceCents)},
                 {"title", entry.line.strTitle},
                 {"catalogueYear", entry.line.nCatalogueYear},
                 {"file", entry.tender.strFileName},
                 {"projectNo", entry.tender.strProjectNo},
                 {"project", entry.tender.strProjectName}});
        // Made an object explicitly, because a default json value is null and a key without units
        // would print as null instead of {}.
        nlohmann::json units = nlohmann::json::object();
        for (const std::string& strUnit : listUnits) {
            // The pointer is used without a check because listUnits was taken from this same
            // index. The first offer is reported as the latest, so this relies on the order of
            // listOffers.
            const CLibraryPrices* pPrices = index.Find(strKey, strUnit);
            units[strUnit] = {{"offers", pPrices->listOffers.size()},
                              {"latest", AmountValue(pPrices->listOffers.front().nCents)},
                              {"lowest", AmountValue(pPrices->nLowestCents)},
                              {"highest", AmountValue(pPrices->nHighestCents)}};
        }
        json["units"] = units;
        PrintJson(json);
        return 0;
    }
    // Finding nothing, also because --unit ruled everything out, is an answer and not an error,
    // hence status 0.
    if (listEntries.empty()) {
        std::cout << FormatResource(CResourceTable::Text(kIdLibraryNoEntries), {strKey}) << '\n';
        return 0;
    }
    for (const std::string& strUnit : listUnits)
        std::cout << strKey << " " << strUnit << "  "
                  << LibraryTipText(*index.Find(strKey, strUnit)) << '\n';
    for (const CLibraryEntry& entry : listEntries) {
        std::string strQuantity = FormatThousandths(entry.line.nQuantity);
        FormatThousands(strQuantity);
        std::cout << "  " << DayText(entry.tender.nDate) << "  " << entry.line.strKind << " "
                  << strQuantity << " " << entry.line.strUnit << "  "
                  << PriceText(entry.line.nPriceCents) << "  " << entry.tender.strFileName << "  "
                  << entry.tender.strProjectNo << " " << entry.tender.strProjectName << '\n';
    }
    return 0;
}

int RunStats(const CLibraryOptions& options) {
    CLibraryStats stats;
    std::string strWhere;
    try {
        std::unique_ptr<CPriceLibrary> pLibrary = OpenLibrary(options);
        strWhere = pLibrary->Database().Describe();
        stats = pLibrary->Stats();
    } catch (const CLibraryError& error) {
        return Unreachable(error);
    }
    // The dates are used only when there is at least one tender; an empty library shows an empty
    // period.
    const std::string strPeriod =
        stats.nTenders ? DayText(stats.nOldestDate) + " – " + DayText(stats.nNewestDate) : "";
    if (options.bJson) {
        PrintJson({{"library", strWhere},
                   {"tenders", stats.nTenders},
                   {"lines", stats.nLines},
                   {"positions", stats.nPositions},
                   {"oldest", stats.nTenders ? DayText(stats.nOldestDate) : ""},
                   {"newest", stats.nTenders ? DayText(stats.nNewestDate) : ""},
                   {"schemaVersion", stats.nSchemaVersion}});
        return 0;
    }
    const std::pair<int, std::string> arrRows[] = {
        {kIdLibraryStatsWhere, strWhere},
        {kIdLibraryStatsTenders, std::to_string(stats.nTenders)},
        {kIdLibraryStatsLines, std::to_string(stats.nLines)},
        {kIdLibraryStatsPositions, std::to_string(stats.nPositions)},
        {kIdLibraryStatsPeriod, strPeriod},
        {kIdLibraryStatsSchema, std::to_string(stats.nSchemaVersion)},
    };
    for (const auto& [nLabel, strValue] : arrRows) {
        std::string strLabel = CResourceTable::Text(nLabel);
        // Padded by characters, not bytes: "Période :" is one wider in UTF-8.
        size_t nChars = 0;
        // Counts every byte except UTF-8 continuation bytes, which have the form 10xxxxxx. "é" is
        // C3 A9: C3 counts and A9 does not, so "Période :" has 10 bytes but 9 characters and gets
        // 15 spaces.
        for (const char ch : strLabel)
            nChars += (static_cast<unsigned char>(ch) & 0xC0) != 0x80;
        // A label of 24 or more characters still gets one space, so it never runs into its value.
        strLabel += std::string(nChars < 24 ? 24 - nChars : 1, ' ');
        std::cout << strLabel << strValue << '\n';
    }
    return 0;
}

// from_chars stops at the first character that does not fit, so the end pointer is compared too:
// "3x" is refused although 3 was read. Empty text, a leading space or plus sign, zero, negative
// numbers and values too large for int are refused as well.
std::optional<int> PositiveNumber(const std::string& strText) {
    int nValue = 0;
    const auto result = std::from_chars(strText.data(), strText.data() + strText.size(), nValue);
    if (result.ec != std::errc() || result.ptr != strText.data() + strText.size() || nValue < 1)
        return std::nullopt;
    return nValue;
}

} // namespace

// Looks for the first argument that is neither an option nor an option's value: "--lang de library
// stats" gives true. The value-taking options of the library command itself are not skipped with
// their values, so they belong after the word "library"; before it, the path after --library would
// be taken for the command.
bool IsLibraryCommand(const std::vector<std::string>& listArgs) {
    for (size_t i = 1; i < listArgs.size(); ++i) {
        const std::string& strArg = listArgs[i];
        // The options of the other commands that take a value.
        if (strArg == "--lang" || strArg == "--set" || strArg == "--from") {
            // Together with the loop's own increment this steps over the option's value.
            ++i;
            continue;
        }
        if (strArg.size() > 1 && strArg[0] == '-')
            continue;
        return strArg == "library";
    }
    return false;
}

// Only text for the user; the parser in RunLibraryCommand does not read it, so a changed option
// has to be changed in both places.
std::vector<std::string> LibraryUsage() {
    return {
        "  tessaro-cli [OPTIONS] library [--library "
        "sqlite:PATH|postgresql://[USER@]HOST[:PORT]/DB]",
        "      add FILE...",
        "    | suggest [--only-unpriced] [--median N] [--uplift PCT] [--round 5|1] [--dry-run] "
        "FILE",
        "    | show KEY [--unit U]",
        "    | stats",
    };
}

// Options may stand before or after the subcommand, since the words are only collected in the loop
// and checked once all arguments are read.
int RunLibraryCommand(const std::vector<std::string>& listArgs) {
    CLibraryOptions options;
    bool bSeenLibrary = false;
    const size_t nArgs = listArgs.size();
    for (size_t i = 1; i < nArgs; ++i) {
        const std::string& strArg = listArgs[i];
        // Takes the next argument and moves the loop index past it. It takes whatever follows,
        // even with a leading dash, so "--uplift -5" passes "-5" on, while "--median --json" fails
        // because "--json" is no number.
        auto value = [&]() -> std::optional<std::string> {
            if (i + 1 >= nArgs)
                return std::nullopt;
            return listArgs[++i];
        };
        if (strArg == "--json") {
            options.bJson = true;
        } else if (strArg == "--dry-run") {
            options.bDryRun = true;
            options.bSuggestOptions = true;
        } else if (strArg == "--only-unpriced") {
            options.suggest.bOnlyUnpriced = true;
            options.bSuggestOptions = true;
        } else if (strArg == "--lang") {
            const std::optional<std::string> strLang = value();
            if (!strLang || (*strLang != "de" && *strLang != "fr" && *strLang != "it"))
                return Usage();
            // Takes effect at once, so errors in arguments further right are already reported in
            // the new language.
            CResourceTable::SetLanguage(CResourceTable::LanguageFromLocale(*strLang));
        } else if (strArg == "--library") {
            const std::optional<std::string> strLocation = value();
            if (!strLocation)
                return Usage();
            std::string strError;
            options.location = CLibraryLocation::Parse(*strLocation, strError);
            if (!options.location) {
                std::cerr << strError << '\n';
                return kExitUsage;
            }
        } else if (strArg == "--median") {
            const std::optional<std::string> strCount = value();
            const std::optional<int> nCount = strCount ? PositiveNumber(*strCount) : std::nullopt;
            if (!nCount)
                return Usage();
            options.suggest.nMedianOf = *nCount;
            options.bSuggestOptions = true;
        } else if (strArg == "--uplift") {
            const std::optional<std::string> strUplift = value();
            if (!strUplift)
                return Usage();
            const std::optional<long long> nUplift = ParseUpliftHundredths(*strUplift);
            if (!nUplift) {
                std::cerr << FormatResource(CResourceTable::Text(kIdLibraryNotUplift), {*strUplift})
                          << '\n';
                return kExitUsage;
            }
            options.suggest.nUpliftHundredths = *nUplift;
            options.bSuggestOptions = true;
        } else if (strArg == "--round") {
            const std::optional<std::string> strRound = value();
            if (!strRound || (*strRound != "5" && *strRound != "1"))
                return Usage();
            options.suggest.bRoundToFiveRappen = *strRound == "5";
            options.bSuggestOptions = true;
        } else if (strArg == "--unit") {
            options.strUnit = value();
            if (!options.strUnit)
                return Usage();
        } else if (strArg.size() > 1 && strArg[0] == '-') {
            return Usage();
        } else if (!bSeenLibrary && strArg == "library") {
            // Only the first "library" is dropped; in "library add library" the second one is a
            // file name.
            bSeenLibrary = true;
        } else {
            options.listArgs.push_back(strArg);
        }
    }
    if (options.listArgs.empty())
        return Usage();
    const std::string& strCommand = options.listArgs[0];
    const size_t nCommandArgs = options.listArgs.size();
    // An option that does not belong to the subcommand is refused rather than ignored: "stats
    // --dry-run" prints the usage.
    if ((options.bSuggestOptions && strCommand != "suggest") ||
        (options.strUnit && strCommand != "show"))
        return Usage();
    // The counts include the subcommand itself. They guarantee that listArgs[1] exists where
    // RunSuggest and RunShow read it unchecked.
    if (strCommand == "add" && nCommandArgs >= 2)
        return RunAdd(options);
    if (strCommand == "suggest" && nCommandArgs == 2)
        return RunSuggest(options);
    if (strCommand == "show" && nCommandArgs == 2)
        return RunShow(options);
    if (strCommand == "stats" && nCommandArgs == 1)
        return RunStats(options);
    // Reached by an unknown subcommand as well as by a known one with the wrong number of
    // arguments.
    return Usage();
}

} // namespace tessaro
