// tessaro-cli: the core of Tessaro from the command line, for contractors'
// scripts and for checking a tender without the window.
//
// Exit status: 0 done, 1 usage error, 2 the tender could not be loaded.

#include "cli/ccliinteraction.h"
#include "cli/ccliprinter.h"
#include "res/cresourcetable.h"
#include "sia451/csiareader.h"

#include <iostream>
#include <string>
#include <vector>

using namespace tessaro;

namespace {

constexpr int kIdLoadFailed = 1100;
constexpr int kIdUsage = 1101;

int Usage() {
    std::cerr << CResourceTable::Text(kIdUsage) << "\n"
              << "  tessaro-cli [--lang de|fr|it] [--json] info FILE\n"
              << "  tessaro-cli [--lang de|fr|it] [--json] list FILE\n";
    return 1;
}

} // namespace

int main(int argc, char** argv) {
    CResourceTable::SetLanguage(CResourceTable::LanguageFromEnvironment());
    bool bJson = false;
    std::vector<std::string> listArgs;
    for (int i = 1; i < argc; ++i) {
        std::string strArg = argv[i];
        if (strArg == "--json") {
            bJson = true;
        } else if (strArg == "--lang") {
            if (++i >= argc) return Usage();
            std::string strLang = argv[i];
            if (strLang != "de" && strLang != "fr" && strLang != "it") return Usage();
            CResourceTable::SetLanguage(CResourceTable::LanguageFromLocale(strLang));
        } else if (strArg == "--help" || strArg == "-h") {
            Usage();
            return 0;
        } else if (strArg.size() > 1 && strArg[0] == '-' ) {
            return Usage();
        } else {
            listArgs.push_back(strArg);
        }
    }
    if (listArgs.size() != 2) return Usage();
    const std::string& strCommand = listArgs[0];
    if (strCommand != "info" && strCommand != "list") return Usage();

    CSiaStore store;
    store.m_strFilePath = listArgs[1];
    CCliInteraction ui;
    CSiaReader reader(store, ui);
    if (!reader.ReadSiaFile()) {
        if (!ui.MessageShown())
            std::cerr << FormatResource(CResourceTable::Text(kIdLoadFailed), {listArgs[1]}) << '\n';
        return 2;
    }

    CCliPrinter printer(store);
    if (bJson) {
        nlohmann::json json = strCommand == "info" ? printer.InfoJson() : printer.ListJson();
        // Paths from the command line need not be UTF-8; never fail on them.
        std::cout << json.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
    } else if (strCommand == "info") {
        printer.PrintInfo(std::cout);
    } else {
        printer.PrintList(std::cout);
    }
    return 0;
}
