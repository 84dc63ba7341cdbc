// tessaro-cli: the core of Tessaro from the command line, for contractors'
// scripts and for checking a tender without the window.
//
// Exit status: 0 done, 1 usage or input error, 2 the tender could not be
// loaded, 3 the tender was loaded but the save, pack or unpack failed.

#include "cli/cclipricechanges.h"
#include "cli/ccliprinter.h"
#include "exchange/cpriceimport.h"
#include "exchange/cspreadsheetexport.h"
#include "packing/chierarchyfile.h"
#include "packing/cpackedfile.h"
#include "packing/ctenderloader.h"
#include "platform/cplatformconsole.h"
#include "platform/cplatformpath.h"
#include "platform/cplatformreplace.h"
#include "res/cresourceids.h"
#include "res/cresourcetable.h"
#include "sia451/cconsoleinteraction.h"
#include "sia451/cnumberformat.h"
#include "sia451/csiafiles.h"
#include "sia451/csiareader.h"
#include "sia451/csiawriter.h"

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <map>
#include <new>
#include <string>
#include <unistd.h>
#include <vector>

using namespace tessaro;

namespace {

constexpr int kExitUsage = 1;
constexpr int kExitLoad = 2;
constexpr int kExitFailed = 3;

int Usage() {
    std::cerr << CResourceTable::Text(kIdUsage) << "\n"
              << "  tessaro-cli [OPTIONS] info FILE\n"
              << "  tessaro-cli [OPTIONS] list [--unpriced] FILE\n"
              << "  tessaro-cli [OPTIONS] totals FILE\n"
              << "  tessaro-cli [OPTIONS] price FILE (--set KEY=PRICE | --set KEY@OFFSET=PRICE)... "
                 "| --from PRICES.tsv\n"
              << "  tessaro-cli [OPTIONS] export [--long-text[=notes]] FILE OUT.xlsx|OUT.csv\n"
              << "  tessaro-cli [OPTIONS] import-prices [--only-unpriced] [--clear-emptied] "
                 "[--dry-run] FILE SOURCE\n"
              << "  tessaro-cli [OPTIONS] pack FILE OUT.VSIA\n"
              << "  tessaro-cli [OPTIONS] unpack FILE.VSIA\n"
              << "OPTIONS: --lang de|fr|it  --json  --keep-uncompressed-hierarchy\n";
    return kExitUsage;
}

struct COptions {
    bool bJson = false;
    bool bOnlyUnpriced = false;
    bool bKeepUncompressedHierarchy = false;
    bool bLongText = false;                        // export: --long-text given
    ELongText eLongText = ELongText::HiddenColumn; // export: where the long text goes
    bool bImportOnlyUnpriced = false;              // import-prices: priced lines keep their price
    bool bDryRun = false;       // import-prices: show what would change, save nothing
    bool bClearEmptied = false; // import-prices: an emptied price cell takes the price away
    std::vector<std::string> listArgs;
    CCliPriceChanges prices;
    bool bPriceOptions = false;
};

// Loads the tender named on the command line; prints why not on failure.
// bHeadersOnly for a command that needs only the header fields and the files
// of the set (see CSiaReader::ReadSiaFile).
bool Load(CSiaStore& store, CConsoleInteraction& ui, const COptions& options,
          const std::string& strPath, bool bHeadersOnly) {
    store.m_strFilePath = strPath;
    CLoadOptions load;
    load.bKeepUncompressedHierarchy = options.bKeepUncompressedHierarchy;
    load.bHeadersOnly = bHeadersOnly;
    // The command line saves in place only: it needs no copy of the files.
    load.bKeepFileBytes = false;
    if (LoadTender(store, ui, load).bLoaded)
        return true;
    if (!ui.MessageShown())
        std::cerr << FormatResource(CResourceTable::Text(kIdLoadFailed), {strPath}) << '\n';
    return false;
}

void PrintJson(const nlohmann::json& json) {
    // Paths from the command line need not be UTF-8; never fail on them.
    std::cout << json.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
}

int RunPrice(CSiaStore& store, CConsoleInteraction& ui, const COptions& options) {
    std::vector<std::string> listReport;
    std::string strError;
    if (!options.prices.Apply(store, listReport, strError)) {
        std::cerr << strError << "\n";
        return kExitUsage;
    }
    // The changes are reported only once they are in the files.
    if (!CSiaWriter(store, ui).SaveSiaFile().bSaved)
        return kExitFailed;
    for (const std::string& strLine : listReport)
        std::cout << strLine << '\n';
    return 0;
}

int RunPack(CSiaStore& store, CConsoleInteraction& ui, const std::string& strOut) {
    const std::string strName = SiaSetFileName(store.m_mapSetFiles.at("1"), 1);
    const std::string strSia = FindFileAnyCase(strName).value_or(strName);
    if (store.m_mapSetFiles.size() > 1) {
        std::cerr << "a packed file holds one tender file; this tender has "
                  << store.m_mapSetFiles.size() << " files\n";
        return kExitFailed;
    }
    // The packed file replaces whatever has its name: never the tender or
    // its hierarchy file.
    for (const std::string& strOwn : {strSia, HierarchyFileOf(strSia)}) {
        std::error_code ec;
        if (std::filesystem::equivalent(PathOf(strOut), PathOf(strOwn), ec)) {
            std::cerr << strOut << ": a file of this tender; the packed file needs another name\n";
            return kExitUsage;
        }
    }
    const std::string strHierarchy =
        store.m_bHierarchyLoaded ? store.m_strHierarchyTemp : std::string();
    // A scratch file of a name of its own, so that no file of the user's is
    // overwritten or deleted.
    std::string strWork = strOut + ".work-XXXXXX";
    const int nWorkFd = CreateUniqueFile(strWork);
    if (nWorkFd < 0) {
        ui.Message(FormatResource(CResourceTable::Text(kIdCannotOpen), {strOut + ".work"}), true);
        return kExitFailed;
    }
    ::close(nWorkFd);
    bool bOk = WritePackedFile(strHierarchy, strSia, strOut, strWork, store, ui);
    RemoveFile(strWork);
    return bOk ? 0 : kExitFailed;
}

int RunExport(const CSiaStore& store, const COptions& options) {
    CExportOptions exportOptions;
    exportOptions.eLongText = options.eLongText;
    std::string strError;
    if (!ExportBill(store, options.listArgs[2], exportOptions, strError)) {
        std::cerr << strError << '\n';
        return kExitFailed;
    }
    std::cout << options.listArgs[2] << '\n';
    return 0;
}

const char* ActionName(EImportAction eAction) {
    switch (eAction) {
    case EImportAction::Price:
        return "price";
    case EImportAction::Change:
        return "change";
    case EImportAction::Unmatched:
        return "unmatched";
    case EImportAction::Conflict:
        return "conflict";
    case EImportAction::Clear:
        return "clear";
    case EImportAction::Note:
        return "note";
    }
    return "";
}

nlohmann::json ImportJson(const CImportPlan& plan, bool bSaved) {
    nlohmann::json json;
    json["read"] = plan.bRead;
    json["saved"] = bSaved;
    json["lines"] = nlohmann::json::array();
    std::map<std::string, int> mapCounts{{"price", 0},    {"change", 0}, {"unmatched", 0},
                                         {"conflict", 0}, {"clear", 0},  {"note", 0}};
    for (const CImportLine& line : plan.listLines) {
        nlohmann::json item = {
            {"action", ActionName(line.eAction)}, {"key", line.strKey}, {"source", line.strSource}};
        if (line.eAction == EImportAction::Price || line.eAction == EImportAction::Change ||
            line.eAction == EImportAction::Clear) {
            item["file"] = line.nFileNo;
            item["offset"] = line.nPriceOffset;
            item["oldPriced"] = line.bOldPriced;
            item["old"] = FormatCents(line.nOldCents);
            // A price taken away has none.
            item["new"] = line.eAction == EImportAction::Clear
                              ? nlohmann::json()
                              : nlohmann::json(FormatCents(line.nNewCents));
            // The price as the source wrote it, where taking it rounded it.
            if (!line.strRounded.empty())
                item["written"] = line.strRounded;
        } else {
            item["reason"] = line.strReason;
            if (line.eAction == EImportAction::Note) {
                item["file"] = line.nFileNo;
                item["offset"] = line.nPriceOffset;
            }
        }
        ++mapCounts[ActionName(line.eAction)];
        json["lines"].push_back(item);
    }
    json["counts"] = mapCounts;
    return json;
}

int RunImportPrices(CSiaStore& store, CConsoleInteraction& ui, const COptions& options) {
    CImportOptions importOptions;
    importOptions.bOnlyUnpriced = options.bImportOnlyUnpriced;
    importOptions.bClearEmptied = options.bClearEmptied;
    const CImportPlan plan = PlanPriceImport(store, options.listArgs[2], importOptions, ui);
    if (!plan.bRead) {
        std::cerr << plan.strError << '\n';
        return kExitUsage;
    }
    const bool bChanges =
        std::any_of(plan.listLines.begin(), plan.listLines.end(), [](const auto& line) {
            return line.eAction == EImportAction::Price || line.eAction == EImportAction::Change ||
                   line.eAction == EImportAction::Clear;
        });
    bool bSaved = false;
    if (bChanges && !options.bDryRun) {
        ApplyPriceImport(store, plan);
        // The changes are reported only once they are in the files.
        if (!CSiaWriter(store, ui).SaveSiaFile().bSaved)
            return kExitFailed;
        bSaved = true;
    }
    if (options.bJson) {
        PrintJson(ImportJson(plan, bSaved));
    } else {
        for (const std::string& strLine : DescribeImport(plan))
            std::cout << strLine << '\n';
    }
    return 0;
}

// Runs a command of the command line, checked already.
int Run(const COptions& options);

} // namespace

int main(int nArgc, char** pArgv) {
    PrepareConsole();
    CResourceTable::SetLanguage(CResourceTable::LanguageFromEnvironment());
    // UTF-8 on every platform, as the paths in the core are.
    const std::vector<std::string> listArgs = CommandLineArguments(nArgc, pArgv);
    const int nArgCount = static_cast<int>(listArgs.size());
    COptions options;
    for (int i = 1; i < nArgCount; ++i) {
        const std::string strArg = listArgs[i];
        std::string strError;
        if (strArg == "--json") {
            options.bJson = true;
        } else if (strArg == "--unpriced") {
            options.bOnlyUnpriced = true;
        } else if (strArg == "--long-text" || strArg == "--long-text=column") {
            options.bLongText = true;
            options.eLongText = ELongText::Column;
        } else if (strArg == "--long-text=notes") {
            options.bLongText = true;
            options.eLongText = ELongText::Notes;
        } else if (strArg == "--only-unpriced") {
            options.bImportOnlyUnpriced = true;
        } else if (strArg == "--dry-run") {
            options.bDryRun = true;
        } else if (strArg == "--clear-emptied") {
            options.bClearEmptied = true;
        } else if (strArg == "--keep-uncompressed-hierarchy") {
            options.bKeepUncompressedHierarchy = true;
        } else if (strArg == "--lang") {
            if (++i >= nArgCount)
                return Usage();
            const std::string strLang = listArgs[i];
            if (strLang != "de" && strLang != "fr" && strLang != "it")
                return Usage();
            CResourceTable::SetLanguage(CResourceTable::LanguageFromLocale(strLang));
        } else if (strArg == "--set" || strArg == "--from") {
            if (++i >= nArgCount)
                return Usage();
            options.bPriceOptions = true;
            bool bOk = strArg == "--set" ? options.prices.AddSetArgument(listArgs[i], strError)
                                         : options.prices.AddFromTsv(listArgs[i], strError);
            if (!bOk) {
                std::cerr << strError << '\n';
                return kExitUsage;
            }
        } else if (strArg == "--help" || strArg == "-h") {
            Usage();
            return 0;
        } else if (strArg.size() > 1 && strArg[0] == '-') {
            return Usage();
        } else {
            options.listArgs.push_back(strArg);
        }
    }
    if (options.listArgs.empty())
        return Usage();
    const std::string strCommand = options.listArgs[0];
    const size_t nArgs = options.listArgs.size();
    const bool bKnown =
        ((strCommand == "info" || strCommand == "list" || strCommand == "totals" ||
          strCommand == "unpack") &&
         nArgs == 2) ||
        (strCommand == "price" && nArgs == 2 && !options.prices.Empty()) ||
        ((strCommand == "pack" || strCommand == "export" || strCommand == "import-prices") &&
         nArgs == 3);
    if (!bKnown || (options.bPriceOptions && strCommand != "price") ||
        (options.bOnlyUnpriced && strCommand != "list") ||
        (options.bLongText && strCommand != "export") ||
        ((options.bImportOnlyUnpriced || options.bDryRun || options.bClearEmptied) &&
         strCommand != "import-prices"))
        return Usage();

    // A tender too large for the memory at hand ends with a message, not
    // an abort; every write replaces its file only once it is complete, so
    // nothing on disk is half-done.
    try {
        return Run(options);
    } catch (const std::bad_alloc&) {
        std::cerr << FormatResource(CResourceTable::Text(kIdOutOfMemory), {options.listArgs[1]})
                  << '\n';
        return kExitLoad;
    }
}

namespace {

int Run(const COptions& options) {
    const std::string strCommand = options.listArgs[0];
    CConsoleInteraction ui;
    // The store of a large tender is some hundred thousand heap blocks;
    // freeing them one by one at the end costs a tenth of the time of a
    // command, for memory the system takes back at once when the process
    // ends. So the store is never destroyed; only its hierarchy copy is
    // removed when the command ends.
    static CSiaStore* const pStore = new CSiaStore;
    CSiaStore& store = *pStore;
    struct CRemoveCopy {
        CSiaStore& store;
        ~CRemoveCopy() { RemoveHierarchyCopy(store.m_strHierarchyTemp); }
    } removeCopy{store};
    if (strCommand == "unpack") {
        std::string strPath = options.listArgs[1];
        if (!IsPackedFile(strPath)) {
            std::cerr << strPath << ": not a packed file\n";
            return kExitUsage;
        }
        // As when a packed file is opened: an existing tender is never
        // overwritten by unpacking.
        const std::string strTarget = SiaBaseName(strPath).value_or(strPath) + ".01S";
        if (std::optional<std::string> strExisting = FindFileAnyCase(strTarget)) {
            ui.Message(FormatResource(CResourceTable::Text(kIdUnpackTargetExists), {*strExisting}),
                       true);
            return kExitFailed;
        }
        if (!UnpackPackedFile(strPath, ui))
            return kExitFailed;
        std::cout << strPath << '\n';
        return 0;
    }

    // Packing needs the description and the files of the set, not the positions.
    if (!Load(store, ui, options, options.listArgs[1], strCommand == "pack"))
        return kExitLoad;
    CCliPrinter printer(store);
    printer.SetOnlyUnpriced(options.bOnlyUnpriced);
    if (strCommand == "price")
        return RunPrice(store, ui, options);
    if (strCommand == "pack")
        return RunPack(store, ui, options.listArgs[2]);
    if (strCommand == "export")
        return RunExport(store, options);
    if (strCommand == "import-prices")
        return RunImportPrices(store, ui, options);
    if (strCommand == "totals") {
        if (options.bJson)
            PrintJson(printer.TotalsJson());
        else
            printer.PrintTotals(std::cout);
    } else if (options.bJson) {
        PrintJson(strCommand == "info" ? printer.InfoJson() : printer.ListJson());
    } else if (strCommand == "info") {
        printer.PrintInfo(std::cout);
    } else {
        printer.PrintList(std::cout);
    }
    return 0;
}

} // namespace
