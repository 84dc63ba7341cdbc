#include "res/cresourcetable.h"

#include <atomic>
#include <cstdlib>

namespace tessaro {

// The data lives in cresourcestrings.cpp and cresourcemenus.cpp.
namespace resdata {
const char* FindString(int nId, ELanguage eLanguage);
std::vector<int> StringIds(ELanguage eLanguage);
const std::vector<CMenuPopup>& MenuOf(ELanguage eLanguage);
const std::vector<CAccelerator>& AcceleratorsOf(ELanguage eLanguage);
} // namespace resdata

namespace {

// Set once at start, read everywhere; atomic so that a stray read from a
// worker never races with the start-up code.
std::atomic<ELanguage> g_eLanguage{ELanguage::German};

char LowerAscii(char ch) {
    return ch >= 'A' && ch <= 'Z' ? static_cast<char>(ch - 'A' + 'a') : ch;
}

bool EqualsIgnoreCase(std::string_view strLeft, std::string_view strRight) {
    if (strLeft.size() != strRight.size())
        return false;
    for (std::size_t i = 0; i < strLeft.size(); ++i) {
        if (LowerAscii(strLeft[i]) != LowerAscii(strRight[i]))
            return false;
    }
    return true;
}

// The value of an environment variable, empty when it is not set.
std::string_view EnvValue(const char* pszName) {
    const char* pszValue = std::getenv(pszName);
    return pszValue != nullptr ? std::string_view(pszValue) : std::string_view();
}

} // namespace

void CResourceTable::SetLanguage(ELanguage eLanguage) {
    g_eLanguage.store(eLanguage);
}

ELanguage CResourceTable::Language() {
    return g_eLanguage.load();
}

ELanguage CResourceTable::LanguageFromLocale(std::string_view strLocale) {
    // "fr_CH.UTF-8", "fr-CH", "it@euro": only the language part counts, so a
    // French speaker in Italy gets French and an Italian speaker in Geneva
    // gets Italian.
    const std::size_t nEnd = strLocale.find_first_of("_-.@");
    const std::string_view strLanguage = strLocale.substr(0, nEnd);
    if (EqualsIgnoreCase(strLanguage, "fr"))
        return ELanguage::French;
    if (EqualsIgnoreCase(strLanguage, "it"))
        return ELanguage::Italian;
    return ELanguage::German;
}

ELanguage CResourceTable::LanguageFromEnvironment() {
    // LANGUAGE is a list of preferences ("it:fr:de"); the first one wins.
    // Empty entries ("::it") are skipped as gettext does.
    std::string_view strPreferences = EnvValue("LANGUAGE");
    while (!strPreferences.empty()) {
        const std::size_t nColon = strPreferences.find(':');
        const std::string_view strEntry = strPreferences.substr(0, nColon);
        if (!strEntry.empty())
            return LanguageFromLocale(strEntry);
        if (nColon == std::string_view::npos)
            break;
        strPreferences.remove_prefix(nColon + 1);
    }
    for (const char* pszName : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const std::string_view strValue = EnvValue(pszName);
        if (!strValue.empty())
            return LanguageFromLocale(strValue);
    }
    return ELanguage::German;
}

std::string CResourceTable::Text(int nId) {
    return Text(nId, Language());
}

std::string CResourceTable::Text(int nId, ELanguage eLanguage) {
    const char* pszText = resdata::FindString(nId, eLanguage);
    return pszText != nullptr ? std::string(pszText) : std::string();
}

bool CResourceTable::Has(int nId, ELanguage eLanguage) {
    return resdata::FindString(nId, eLanguage) != nullptr;
}

std::vector<int> CResourceTable::Ids(ELanguage eLanguage) {
    return resdata::StringIds(eLanguage);
}

const std::vector<CMenuPopup>& CResourceTable::Menu(ELanguage eLanguage) {
    return resdata::MenuOf(eLanguage);
}

const std::vector<CAccelerator>& CResourceTable::Accelerators(ELanguage eLanguage) {
    return resdata::AcceleratorsOf(eLanguage);
}

std::string FormatResource(std::string_view strFormat, const std::vector<std::string>& listArgs) {
    // A single pass over the format only: arguments are appended as they are
    // and never scanned again, so a path containing "%s" stays a path.
    std::string strResult;
    strResult.reserve(strFormat.size());
    std::size_t nNextSequential = 0;
    auto appendArg = [&](std::size_t nIndex) {
        if (nIndex < listArgs.size())
            strResult += listArgs[nIndex];
    };

    std::size_t nPos = 0;
    while (nPos < strFormat.size()) {
        const char ch = strFormat[nPos];
        if (ch != '%' || nPos + 1 == strFormat.size()) {
            strResult += ch;
            ++nPos;
            continue;
        }
        const char chNext = strFormat[nPos + 1];
        if (chNext == 's' || chNext == 'd') {
            appendArg(nNextSequential++);
        } else if (chNext >= '1' && chNext <= '9') {
            appendArg(static_cast<std::size_t>(chNext - '1'));
        } else if (chNext == '%') {
            strResult += '%';
        } else {
            // Not one of ours ("%x", "%0.2f"): keep the "%" and go on with the
            // next character, which may itself start a placeholder.
            strResult += '%';
            ++nPos;
            continue;
        }
        nPos += 2;
    }
    return strResult;
}

} // namespace tessaro
