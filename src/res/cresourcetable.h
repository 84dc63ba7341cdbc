#pragma once
// The resource table: every user-visible text of the program by numeric id, in
// German (Switzerland), French and Italian, plus the main menu and the
// accelerator table of each language.
//
// The language is chosen once at start (SetLanguage) and read everywhere
// through Text(). The table is plain data compiled into the core library; it
// needs no files at run time. A missing id yields an empty string, never a
// crash; a test checks that every id exists in all three languages.

#include <string>
#include <string_view>
#include <vector>

namespace tessaro {

enum class ELanguage { German, French, Italian };

// One item of a popup menu. nId 0 is a separator; nId cmd::kFileMru is the
// placeholder of the recent-file list. strText uses "&" for the mnemonic and
// "\t" before the shortcut text, as the menus of the three languages do.
struct CMenuItem {
    int nId = 0;
    std::string strText;
};

struct CMenuPopup {
    std::string strText;
    std::vector<CMenuItem> listItems;
};

// One accelerator: the keys in the portable form "Ctrl+O", "Alt+Backspace",
// "Shift+Delete", "F6", "Shift+F6" (QKeySequence reads this form) and the
// command id it sends.
struct CAccelerator {
    std::string strKeys;
    int nCommand = 0;
};

class CResourceTable {
public:
    // The language used by Text(int). German until SetLanguage is called.
    static void SetLanguage(ELanguage eLanguage);
    static ELanguage Language();

    // Language for a locale name such as "fr_CH.UTF-8", "it", "de_CH@euro",
    // "fr-CH": French and Italian when the name asks for them, German for
    // everything else (including "C", "POSIX" and the empty name).
    static ELanguage LanguageFromLocale(std::string_view strLocale);
    // The first non-empty of LANGUAGE (its first entry), LC_ALL, LC_MESSAGES
    // and LANG, passed to LanguageFromLocale.
    static ELanguage LanguageFromEnvironment();

    // The text of an id in the current language, or in the given one. UTF-8.
    // Empty when the id does not exist.
    static std::string Text(int nId);
    static std::string Text(int nId, ELanguage eLanguage);
    static bool Has(int nId, ELanguage eLanguage);
    // Every string id of a language, ascending.
    static std::vector<int> Ids(ELanguage eLanguage);

    static const std::vector<CMenuPopup>& Menu(ELanguage eLanguage);
    static const std::vector<CAccelerator>& Accelerators(ELanguage eLanguage);
};

// Fills the placeholders of a resource text with the given arguments:
// "%s" and "%d" take the next argument in order, "%1" to "%9" take the
// argument of that number, "%%" is one "%". The arguments are inserted as
// text only; nothing in them is interpreted. A placeholder without an
// argument becomes empty.
std::string FormatResource(std::string_view strFormat, const std::vector<std::string>& listArgs);

} // namespace tessaro
