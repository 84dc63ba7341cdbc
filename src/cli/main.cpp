// tessaro-cli: the core of Tessaro from the command line, for contractors'
// scripts and for checking a tender without the window.
//
// Exit status: 0 done, 1 usage or input error, 2 the tender could not be
// loaded, 3 the tender was loaded but the save, pack or unpack failed, 4 the
// price library could not be reached or is damaged.

#include "cli/ccliimport.h"
#include "cli/cclilibrary.h"
#include "cli/cclioffer.h"
#include "cli/cclipricechanges.h"
#include "cli/ccliprinter.h"
#include "exchange/cpriceimport.h"
#include "exchange/csheetreader.h"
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

#include <CLI/CLI.hpp>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <iostream>
#include <map>
#include <new>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

using namespace tessaro;

namespace {

// The commands with their usage lines (after "tessaro-cli [OPTIONS] ") and
// the texts that say what they do.
struct CCommand {
    const char* pszName;
    const char* pszUsage;
    int nText;
};
constexpr CCommand kCommands[] = {
    {"info", "info FILE", kIdCliInfo},
    {"list", "list [--unpriced] FILE", kIdCliList},
    {"totals", "totals FILE", kIdCliTotals},
    {"conditions", "conditions FILE [--set NAME=VALUE]...", kIdCliConditions},
    {"price",
     "price FILE (--set KEY=PRICE | --set KEY@[FILE:]OFFSET=PRICE)... | --from PRICES.tsv|-",
     kIdCliPrice},
    {"export", "export [--long-text[=notes]] FILE OUT.xlsx|OUT.csv|-", kIdCliExport},
    {"import-prices", "import-prices [--only-unpriced] [--clear-emptied] [--dry-run] FILE SOURCE|-",
     kIdCliImport},
    {"pack", "pack FILE OUT.VSIA", kIdCliPack},
    {"unpack", "unpack FILE.VSIA", kIdCliUnpack},
};

// The usage of one command, or of all (an empty name), with what the
// options mean.
void PrintUsage(std::ostream& out, const std::string& strCommand) {
    out << CResourceTable::Text(kIdUsage) << "\n";
    for (const CCommand& command : kCommands)
        if (strCommand.empty() || strCommand == command.pszName)
            out << "  tessaro-cli [OPTIONS] " << command.pszUsage << "\n      "
                << CResourceTable::Text(command.nText) << "\n";
    // The price library's commands read their own options.
    if (strCommand.empty() || strCommand == "library")
        for (const std::string& strLine : LibraryUsage())
            out << strLine << "\n";
    out << "OPTIONS:\n"
        << "  --lang de|fr|it                " << CResourceTable::Text(kIdCliOptionLang) << "\n"
        << "  --json                         " << CResourceTable::Text(kIdCliOptionJson) << "\n"
        << "  --keep-uncompressed-hierarchy  " << CResourceTable::Text(kIdCliOptionKeep) << "\n"
        << "  -h, --help                     " << CResourceTable::Text(kIdCliOptionHelp) << "\n"
        << "  --version                      " << CResourceTable::Text(kIdCliOptionVersion) << "\n";
}

// A usage error: what is wrong, and where the usage is.
int UsageError(const std::string& strWhat, const std::string& strCommand) {
    std::cerr << "tessaro-cli: " << strWhat << "\n"
              << FormatResource(CResourceTable::Text(kIdCliSeeHelp),
                                {strCommand.empty() ? std::string("tessaro-cli --help")
                                                    : "tessaro-cli " + strCommand + " --help"})
              << "\n";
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
    // --set arguments, read once the command is known: a price's for
    // "price", a condition's for "conditions".
    std::vector<std::string> listSetArguments;
    bool bFromFile = false;
    CCliConditionChanges conditions;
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
    tessaro::PrintJson(std::cout, json);
}

// The line of a tender a change or an import names, as every command's
// JSON names it: its file, its price offset and both as "FILE:OFFSET".
void AddLineAt(nlohmann::json& item, int nFile, int nOffset) {
    item["file"] = nFile;
    item["offset"] = nOffset;
    item["at"] = LineAt(nFile, nOffset);
}

// A line's price before a change: none for a line that had none.
nlohmann::json OldPrice(bool bPriced, long long nCents) {
    return bPriced ? AmountValue(nCents) : nlohmann::json();
}

int RunPrice(CSiaStore& store, CConsoleInteraction& ui, const COptions& options) {
    std::vector<CCliPriceChanges::CChanged> listChanged;
    std::string strError;
    if (!options.prices.Apply(store, listChanged, strError)) {
        std::cerr << strError << "\n";
        return kExitUsage;
    }
    // The changes are reported only once they are in the files.
    if (!CSiaWriter(store, ui).SaveSiaFile().bSaved)
        return kExitFailed;
    if (options.bJson) {
        nlohmann::json json = {{"saved", true}, {"lines", nlohmann::json::array()}};
        for (const CCliPriceChanges::CChanged& changed : listChanged) {
            nlohmann::json item = {{"key", changed.strKey},
                                   {"oldPriced", changed.bOldPriced},
                                   {"old", OldPrice(changed.bOldPriced, changed.nOldCents)},
                                   {"new", AmountValue(changed.nNewCents)}};
            AddLineAt(item, changed.nFile, changed.nOffset);
            json["lines"].push_back(std::move(item));
        }
        PrintJson(json);
        return 0;
    }
    for (const std::string& strLine : CCliPriceChanges::Report(listChanged))
        std::cout << strLine << '\n';
    return 0;
}

int RunConditions(CSiaStore& store, CConsoleInteraction& ui, const COptions& options) {
    if (!options.conditions.Empty()) {
        std::vector<std::string> listReport;
        std::string strError;
        if (!options.conditions.Apply(store, listReport, strError)) {
            std::cerr << strError << "\n";
            return kExitUsage;
        }
        // As for prices: reported once they are in the files.
        if (!CSiaWriter(store, ui).SaveSiaFile().bSaved)
            return kExitFailed;
        if (!options.bJson) {
            for (const std::string& strLine : listReport)
                std::cout << strLine << '\n';
            std::cout << '\n';
        }
    }
    const CCliOffer offer(store);
    if (options.bJson)
        PrintJson(offer.ConditionsJson());
    else
        offer.PrintConditions(std::cout);
    return 0;
}

int RunPack(CSiaStore& store, CConsoleInteraction& ui, const std::string& strOut) {
    const std::string strName = SiaSetFileName(store.m_mapSetFiles.at("1"), 1);
    const std::string strSia = FindFileAnyCase(strName).value_or(strName);
    if (store.m_mapSetFiles.size() > 1) {
        std::cerr << FormatResource(CResourceTable::Text(kIdCliPackOneFile),
                                    {std::to_string(store.m_mapSetFiles.size())})
                  << '\n';
        return kExitFailed;
    }
    // The packed file replaces whatever has its name: never the tender or
    // its hierarchy file.
    for (const std::string& strOwn : {strSia, HierarchyFileOf(strSia)}) {
        std::error_code ec;
        if (std::filesystem::equivalent(PathOf(strOut), PathOf(strOwn), ec)) {
            std::cerr << FormatResource(CResourceTable::Text(kIdCliPackOwnFile), {strOut}) << '\n';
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
    if (options.listArgs[2] == "-") {
        // The CSV goes to standard output byte for byte, and nothing else
        // does; whether it got there is checked as for every command.
        UseBinaryOutput();
        WriteBillCsv(store, exportOptions, std::cout);
        return 0;
    }
    std::string strError;
    if (!ExportBill(store, options.listArgs[2], exportOptions, strError)) {
        std::cerr << strError << '\n';
        return kExitFailed;
    }
    std::cout << options.listArgs[2] << '\n';
    return 0;
}

nlohmann::json ImportJson(const CImportPlan& plan, bool bSaved) {
    nlohmann::json json;
    json["read"] = plan.bRead;
    json["saved"] = bSaved;
    json["lines"] = nlohmann::json::array();
    std::map<std::string, int> mapCounts{{"price", 0},    {"change", 0}, {"unmatched", 0},
                                         {"conflict", 0}, {"clear", 0},  {"note", 0}};
    for (const CImportLine& line : plan.listLines) {
        nlohmann::json item = {{"action", ImportActionName(line.eAction)}, {"key", line.strKey}};
        // Where the price came from, as numbers and names rather than the
        // sentence the preview shows: the row of a sheet or price list, or
        // the earlier tender.
        if (line.nSourceRow > 0)
            item["row"] = line.nSourceRow;
        if (!line.strSourceFile.empty())
            item["sourceFile"] = line.strSourceFile;
        if (line.eAction == EImportAction::Price || line.eAction == EImportAction::Change ||
            line.eAction == EImportAction::Clear) {
            AddLineAt(item, line.nFileNo, line.nPriceOffset);
            item["oldPriced"] = line.bOldPriced;
            item["old"] = OldPrice(line.bOldPriced, line.nOldCents);
            // A price taken away has none.
            item["new"] = line.eAction == EImportAction::Clear ? nlohmann::json()
                                                               : AmountValue(line.nNewCents);
            // The price as the source wrote it, where taking it rounded it.
            if (!line.strRounded.empty())
                item["written"] = line.strRounded;
        } else {
            item["reason"] = line.strReason;
            // A note and a conflict of one line name that line.
            if (line.nPriceOffset > 0)
                AddLineAt(item, line.nFileNo, line.nPriceOffset);
        }
        ++mapCounts[ImportActionName(line.eAction)];
        json["lines"].push_back(item);
    }
    json["counts"] = mapCounts;
    return json;
}

int RunImportPrices(CSiaStore& store, CConsoleInteraction& ui, const COptions& options) {
    CImportOptions importOptions;
    importOptions.bOnlyUnpriced = options.bImportOnlyUnpriced;
    importOptions.bClearEmptied = options.bClearEmptied;
    CImportPlan plan;
    if (options.listArgs[2] == "-") {
        // Standard input: a CSV sheet or a price list, told by its content.
        const std::string strName = CResourceTable::Text(kIdCliStandardInput);
        std::string strBytes;
        if (!ReadStandardInput(strBytes, kMaxSheetBytes)) {
            std::cerr << FormatResource(CResourceTable::Text(kIdCliCannotRead), {strName}) << '\n';
            return kExitUsage;
        }
        plan = PlanPriceImportText(store, std::move(strBytes), strName, importOptions);
    } else {
        plan = PlanPriceImport(store, options.listArgs[2], importOptions, ui);
    }
    if (!plan.bRead) {
        std::cerr << plan.strError << '\n';
        return kExitUsage;
    }
    bool bSaved = false;
    if (!SaveImportedPrices(store, plan, options.bDryRun, ui, bSaved))
        return kExitFailed;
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

// Reads the command line into options; a status to exit with when the run
// ends here (help, version, a usage error).
std::optional<int> ParseCommandLine(const std::vector<std::string>& listArgs, COptions& options) {
    // The language is taken first, so that the usage and every message of
    // the run are in it.
    for (size_t i = 1; i < listArgs.size(); ++i) {
        const std::string& strArg = listArgs[i];
        if (strArg == "--")
            break;
        std::string strLang;
        if (strArg == "--lang" && i + 1 < listArgs.size())
            strLang = listArgs[i + 1];
        else if (strArg.rfind("--lang=", 0) == 0)
            strLang = strArg.substr(7);
        if (strLang == "de" || strLang == "fr" || strLang == "it")
            CResourceTable::SetLanguage(CResourceTable::LanguageFromLocale(strLang));
        else if (!strLang.empty() || strArg == "--lang=")
            return UsageError(
                FormatResource(CResourceTable::Text(kIdCliBadValue), {strLang, "--lang"}), "");
    }

    CLI::App app("tessaro-cli", "tessaro-cli");
    app.set_help_flag("-h,--help");
    app.set_version_flag("--version", "tessaro-cli " TESSARO_VERSION);
    app.require_subcommand(0, 1);
    app.allow_extras();
    std::string strLang;
    // As the first pass above: the last --lang given counts.
    app.add_option("--lang", strLang)
        ->check(CLI::IsMember({"de", "fr", "it"}))
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
    app.add_flag("--json", options.bJson);
    app.add_flag("--keep-uncompressed-hierarchy", options.bKeepUncompressedHierarchy);
    std::map<std::string, CLI::App*> mapCommands;
    std::vector<std::string> listSet;
    std::string strFrom;
    for (const CCommand& command : kCommands) {
        CLI::App* pCommand = app.add_subcommand(command.pszName);
        pCommand->set_help_flag("-h,--help");
        pCommand->allow_extras();
        // The options of the program may also follow the command.
        pCommand->fallthrough();
        pCommand->add_option("args", options.listArgs);
        mapCommands[command.pszName] = pCommand;
    }
    mapCommands["list"]->add_flag("--unpriced", options.bOnlyUnpriced);
    // --long-text puts the long text in a column shown, --long-text=notes
    // into notes; without it the column is there, hidden.
    std::string strLongText;
    mapCommands["export"]->add_flag("--long-text{column}", strLongText);
    mapCommands["import-prices"]->add_flag("--clear-emptied", options.bClearEmptied);
    mapCommands["import-prices"]->add_flag("--only-unpriced", options.bImportOnlyUnpriced);
    mapCommands["import-prices"]->add_flag("--dry-run", options.bDryRun);
    mapCommands["price"]->add_option("--set", listSet);
    mapCommands["price"]->add_option("--from", strFrom);
    mapCommands["conditions"]->add_option("--set", listSet);

    std::vector<const char*> listArgv;
    for (const std::string& strArg : listArgs)
        listArgv.push_back(strArg.c_str());
    std::string strCommand;
    try {
        app.parse(static_cast<int>(listArgv.size()), listArgv.data());
    } catch (const CLI::CallForHelp&) {
        for (const auto& [strName, pCommand] : mapCommands)
            if (pCommand->parsed())
                strCommand = strName;
        PrintUsage(std::cout, strCommand);
        return 0;
    } catch (const CLI::CallForVersion&) {
        std::cout << "tessaro-cli " TESSARO_VERSION "\n";
        return 0;
    } catch (const CLI::ParseError& error) {
        for (const auto& [strName, pCommand] : mapCommands)
            if (pCommand->parsed())
                strCommand = strName;
        // An option that lacks its value, or a value that is none of those
        // allowed.
        return UsageError(FormatResource(CResourceTable::Text(kIdCliBadArguments),
                                         {strCommand.empty() ? "tessaro-cli" : strCommand}),
                          strCommand);
    }
    const std::vector<CLI::App*> listParsed = app.get_subcommands();
    if (listParsed.empty()) {
        for (const std::string& strExtra : app.remaining())
            return UsageError(
                FormatResource(CResourceTable::Text(strExtra.size() > 1 && strExtra[0] == '-'
                                                        ? kIdCliUnknownOption
                                                        : kIdCliNoSuchCommand),
                               {strExtra}),
                "");
        PrintUsage(std::cerr, "");
        return kExitUsage;
    }
    strCommand = listParsed.front()->get_name();
    // Left over: the files the command works on; after "--" whatever they
    // are called, before it an option nobody knows is refused.
    std::vector<std::string> listFiles = options.listArgs;
    bool bAfterSeparator = false;
    for (const std::vector<std::string>& listExtras :
         {app.remaining(), listParsed.front()->remaining()}) {
        for (const std::string& strExtra : listExtras) {
            if (strExtra == "--" && !bAfterSeparator) {
                bAfterSeparator = true;
                continue;
            }
            if (!bAfterSeparator && strExtra.size() > 1 && strExtra[0] == '-')
                return UsageError(
                    FormatResource(CResourceTable::Text(kIdCliUnknownOption), {strExtra}),
                    strCommand);
            listFiles.push_back(strExtra);
        }
    }
    options.listArgs.assign(1, strCommand);
    options.listArgs.insert(options.listArgs.end(), listFiles.begin(), listFiles.end());

    const size_t nWanted =
        strCommand == "pack" || strCommand == "export" || strCommand == "import-prices" ? 3 : 2;
    if (options.listArgs.size() < nWanted)
        return UsageError(
            FormatResource(CResourceTable::Text(kIdCliMissing),
                           {nWanted == 3 && options.listArgs.size() == 2
                                ? std::string(strCommand == "import-prices" ? "SOURCE" : "OUT")
                                : std::string("FILE")}),
            strCommand);
    if (options.listArgs.size() > nWanted)
        return UsageError(
            FormatResource(CResourceTable::Text(kIdCliUnknownCommand), {options.listArgs[nWanted]}),
            strCommand);
    if (strLongText == "column" || strLongText == "notes") {
        options.bLongText = true;
        options.eLongText = strLongText == "notes" ? ELongText::Notes : ELongText::Column;
    } else if (!strLongText.empty()) {
        return UsageError(
            FormatResource(CResourceTable::Text(kIdCliBadValue), {strLongText, "--long-text"}),
            strCommand);
    }
    if (strCommand == "export" && options.listArgs[2] == "-") {
        // Standard output takes the CSV alone: notes need a workbook, and
        // JSON would mix into the data.
        for (const auto& [bAsked, pszOption] :
             {std::pair(options.bJson, "--json"),
              std::pair(options.bLongText && options.eLongText == ELongText::Notes,
                        "--long-text=notes")})
            if (bAsked)
                return UsageError(
                    FormatResource(CResourceTable::Text(kIdCliStandardOutputCsv), {pszOption}),
                    strCommand);
    } else if (strCommand == "export") {
        // The format follows the extension; another one writes nothing.
        const std::string& strOut = options.listArgs[2];
        const size_t nDot = strOut.rfind('.');
        std::string strExtension = nDot == std::string::npos ? "" : strOut.substr(nDot + 1);
        std::transform(strExtension.begin(), strExtension.end(), strExtension.begin(),
                       [](unsigned char ch) { return static_cast<char>(std::tolower(ch)); });
        if (strExtension != "xlsx" && strExtension != "csv")
            return UsageError(FormatResource(CResourceTable::Text(kIdCliExportExtension), {strOut}),
                              strCommand);
    }

    // The price and condition changes, checked now, before anything is read.
    std::string strError;
    for (const std::string& strSet : listSet) {
        const bool bOk = strCommand == "conditions"
                             ? options.conditions.AddSetArgument(strSet, strError)
                             : options.prices.AddSetArgument(strSet, strError);
        if (!bOk) {
            std::cerr << strError << '\n';
            return kExitUsage;
        }
    }
    if (!strFrom.empty() && !options.prices.AddFromTsv(strFrom, strError)) {
        std::cerr << strError << '\n';
        return kExitUsage;
    }
    if (strCommand == "price" && options.prices.Empty())
        return UsageError(FormatResource(CResourceTable::Text(kIdCliMissing), {"--set / --from"}),
                          strCommand);
    return std::nullopt;
}

// Whether everything written to standard output reached it: a full disk
// or a closed pipe is an error, not a success.
bool OutputWritten() {
    std::cout.flush();
    return static_cast<bool>(std::cout);
}

} // namespace

int main(int nArgc, char** pArgv) {
    PrepareConsole();
    CResourceTable::SetLanguage(CResourceTable::LanguageFromEnvironment());
    // UTF-8 on every platform, as the paths in the core are.
    const std::vector<std::string> listArgs = CommandLineArguments(nArgc, pArgv);
    // The price library's commands have options of their own.
    if (IsLibraryCommand(listArgs)) {
        const int nStatus = RunLibraryCommand(listArgs);
        if (!OutputWritten()) {
            std::cerr << "tessaro-cli: " << CResourceTable::Text(kIdCliOutputFailed) << '\n';
            return kExitFailed;
        }
        return nStatus;
    }
    COptions options;
    if (const std::optional<int> nExit = ParseCommandLine(listArgs, options)) {
        if (!OutputWritten()) {
            std::cerr << "tessaro-cli: " << CResourceTable::Text(kIdCliOutputFailed) << '\n';
            return kExitFailed;
        }
        return *nExit;
    }

    // A tender too large for the memory at hand ends with a message, not
    // an abort; every write replaces its file only once it is complete, so
    // nothing on disk is half-done.
    try {
        const int nStatus = Run(options);
        if (!OutputWritten()) {
            std::cerr << "tessaro-cli: " << CResourceTable::Text(kIdCliOutputFailed) << '\n';
            return kExitFailed;
        }
        return nStatus;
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
            std::cerr << FormatResource(CResourceTable::Text(kIdCliNotPacked), {strPath}) << '\n';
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
    if (strCommand == "conditions")
        return RunConditions(store, ui, options);
    if (strCommand == "totals") {
        // Below the chapters the steps to the offer sum, for a tender with
        // conditions.
        const CCliOffer offer(store);
        if (options.bJson) {
            nlohmann::json json = printer.TotalsJson();
            if (!store.m_listConditions.empty())
                json["offer"] = offer.OfferJson();
            PrintJson(json);
        } else {
            printer.PrintTotals(std::cout);
            offer.PrintOfferSteps(std::cout);
        }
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
