/*
 * Checks the resource tables in three languages, and the functions that choose a language and fill
 * in texts. German is the reference: ids, placeholders, line counts, filter patterns, menu
 * structure and accelerators of the French and Italian tables are compared with it, while quoted
 * wordings pin selected texts. Small helpers split texts into placeholders, fields and mnemonics,
 * and the table tests rest on them. The current language and the process environment are shared by
 * the tests in one run, so the tests that change them put them back.
 */
#include "res/cresourcetable.h"

#include "ctestsupport.h"
#include "res/cresourceids.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <optional>
#include <set>
#include <string>
#include <vector>

using namespace tessaro;

namespace {

constexpr ELanguage kAllLanguages[] = {ELanguage::German, ELanguage::French, ELanguage::Italian};
// The languages compared against German; German itself is left out because comparing it with
// itself would prove nothing.
constexpr ELanguage kTranslations[] = {ELanguage::French, ELanguage::Italian};

const char* LanguageName(ELanguage eLanguage) {
    switch (eLanguage) {
    case ELanguage::German:
        return "German";
    case ELanguage::French:
        return "French";
    case ELanguage::Italian:
        return "Italian";
    }
    // Reached only by a value outside the enumerators; a new language needs a case above, as its
    // name goes into failure messages and test names.
    return "?";
}

// The placeholders of a text in order of appearance: "%s", "%d" and "%1" to
// "%9"; "%%" is a literal percent sign and not a placeholder.
std::vector<std::string> Placeholders(const std::string& strText) {
    std::vector<std::string> listFound;
    // Stops one character early, so chNext always exists and a lone "%" at the end is not taken
    // for a placeholder.
    for (std::size_t i = 0; i + 1 < strText.size(); ++i) {
        if (strText[i] != '%')
            continue;
        const char chNext = strText[i + 1];
        if (chNext == '%') {
            // Skips the second sign of the pair. Without this, "%%s" would be read as a literal
            // sign followed by the placeholder "%s".
            ++i;
        } else if (chNext == 's' || chNext == 'd' || (chNext >= '1' && chNext <= '9')) {
            listFound.push_back(strText.substr(i, 2));
            ++i;
        }
    }
    return listFound;
}

// Keeps empty parts, so n separators always give n + 1 parts: "a\tb\t\t" becomes "a", "b", "" and
// "". The filter and line structure tests count on this.
std::vector<std::string> Split(const std::string& strText, char chSeparator) {
    std::vector<std::string> listParts;
    std::size_t nStart = 0;
    for (;;) {
        const std::size_t nEnd = strText.find(chSeparator, nStart);
        // For the last part nEnd is npos, and the huge length that results is clipped by substr to
        // the end of the text. nStart is at most strText.size(), where substr gives an empty
        // string rather than throwing.
        listParts.push_back(strText.substr(nStart, nEnd - nStart));
        if (nEnd == std::string::npos)
            break;
        nStart = nEnd + 1;
    }
    return listParts;
}

// Every command of a menu, separators left out.
std::vector<int> MenuCommands(const std::vector<CMenuPopup>& listPopups) {
    std::vector<int> listIds;
    for (const CMenuPopup& popup : listPopups) {
        for (const CMenuItem& item : popup.listItems) {
            // The id 0 marks a separator.
            if (item.nId != 0)
                listIds.push_back(item.nId);
        }
    }
    return listIds;
}

// Counts the mnemonic markers of a menu text ("&&" is a literal ampersand).
int MnemonicCount(const std::string& strText) {
    int nCount = 0;
    for (std::size_t i = 0; i < strText.size(); ++i) {
        if (strText[i] != '&')
            continue;
        // A pair is consumed as a whole, so "a&&b" gives 0 and "&a&&b" gives 1. A single "&" at
        // the very end has no partner and counts as a marker.
        if (i + 1 < strText.size() && strText[i + 1] == '&') {
            ++i;
        } else {
            ++nCount;
        }
    }
    return nCount;
}

} // namespace

// --- string tables --------------------------------------------------------

TEST(ResourceStrings, TranslationsHaveExactlyTheGermanIds) {
    const std::vector<int> listGerman = CResourceTable::Ids(ELanguage::German);
    ASSERT_FALSE(listGerman.empty());
    // The order matters for the next check: adjacent_find sees only neighbours, and in a sorted
    // list equal ids are neighbours.
    EXPECT_TRUE(std::is_sorted(listGerman.begin(), listGerman.end()));
    EXPECT_EQ(std::adjacent_find(listGerman.begin(), listGerman.end()), listGerman.end())
        << "an id appears twice";
    for (ELanguage eLanguage : kTranslations) {
        // Comparing whole lists catches an id that is missing from a translation as well as one
        // that only the translation has.
        EXPECT_EQ(CResourceTable::Ids(eLanguage), listGerman) << LanguageName(eLanguage);
    }
}

TEST(ResourceStrings, EveryIdHasTextInEveryLanguage) {
    for (int nId : CResourceTable::Ids(ELanguage::German)) {
        for (ELanguage eLanguage : kAllLanguages) {
            SCOPED_TRACE(testing::Message() << "id " << nId << ", " << LanguageName(eLanguage));
            // Has and Text are checked separately, because a row whose text is empty could pass
            // the first and still show nothing to the user.
            EXPECT_TRUE(CResourceTable::Has(nId, eLanguage));
            EXPECT_FALSE(CResourceTable::Text(nId, eLanguage).empty());
        }
    }
}

TEST(ResourceStrings, EveryNamedIdHasTextInEveryLanguage) {
    // A name of cresourceids.h whose id has no row, or no text in one
    // language, would show an empty text where the program expects one.
    for (int nId : kTextIds) {
        for (ELanguage eLanguage : kAllLanguages) {
            EXPECT_FALSE(CResourceTable::Text(nId, eLanguage).empty())
                << "id " << nId << ", " << LanguageName(eLanguage);
        }
    }
    // A set keeps one copy of equal ids, so a smaller size than the array means that two entries
    // of kTextIds share a number.
    const std::set<int> setIds(std::begin(kTextIds), std::end(kTextIds));
    EXPECT_EQ(setIds.size(), std::size(kTextIds)) << "two names for one id";
}

TEST(ResourceStrings, UnknownIdsGiveEmptyText) {
    // 1012 lies between 1003 and 1032, which both have texts, so a lookup that only tested a range
    // of ids would fail here. An unknown id gives an empty string in each language.
    for (int nId : {-1, 0, 1012, 1099, 1199, 32779, 99999}) {
        for (ELanguage eLanguage : kAllLanguages) {
            EXPECT_FALSE(CResourceTable::Has(nId, eLanguage)) << nId;
            EXPECT_EQ(CResourceTable::Text(nId, eLanguage), "") << nId;
        }
    }
}

// The order counts as well as the kind, since "%s" and "%d" take the arguments one after the
// other. A translation that swapped "%s" and "%d" would receive them in the wrong places.
TEST(ResourceStrings, PlaceholdersMatchAcrossLanguages) {
    for (int nId : CResourceTable::Ids(ELanguage::German)) {
        const auto listGerman = Placeholders(CResourceTable::Text(nId, ELanguage::German));
        for (ELanguage eLanguage : kTranslations) {
            EXPECT_EQ(Placeholders(CResourceTable::Text(nId, eLanguage)), listGerman)
                << "id " << nId << ", " << LanguageName(eLanguage);
        }
    }
}

TEST(ResourceStrings, PlaceholderScannerSeesEveryKind) {
    // Guards the helper above: a scanner that found nothing would let the
    // placeholder comparison pass for every table.
    EXPECT_EQ(Placeholders("%s a %d b %1 c %% d %9"),
              (std::vector<std::string>{"%s", "%d", "%1", "%9"}));
    // The pattern number appears in the description and again in the pattern, so the caller has to
    // pass it twice.
    EXPECT_EQ(Placeholders(CResourceTable::Text(kIdSetFileFilter, ELanguage::German)),
              (std::vector<std::string>{"%d", "%d"}));
}

TEST(ResourceStrings, LineStructureOfPromptsAndDocumentStringMatches) {
    // Command prompts are "status text\ntooltip" and the document string has
    // seven fields: the line feeds carry meaning there, so every language
    // must have the same number of them.
    for (int nId : CResourceTable::Ids(ELanguage::German)) {
        // Lets through the document string and the ids from 32768 up. That range also takes in ids
        // that are no menu commands, such as 57344, and they are held to the same line count.
        if (nId != kIdDocumentString && nId < 32768)
            continue;
        const auto nGerman = Split(CResourceTable::Text(nId, ELanguage::German), '\n').size();
        for (ELanguage eLanguage : kTranslations) {
            EXPECT_EQ(Split(CResourceTable::Text(nId, eLanguage), '\n').size(), nGerman)
                << "id " << nId << ", " << LanguageName(eLanguage);
        }
    }
    const auto listFields = Split(CResourceTable::Text(kIdDocumentString, ELanguage::German), '\n');
    // An assertion rather than an expectation, because fields 0, 4 and 5 are indexed below and a
    // shorter list would be read past its end.
    ASSERT_EQ(listFields.size(), 7u);
    EXPECT_EQ(listFields[0], CResourceTable::Text(kIdApplicationTitle, ELanguage::German));
    for (ELanguage eLanguage : kTranslations) {
        const auto listTranslated = Split(CResourceTable::Text(kIdDocumentString, eLanguage), '\n');
        ASSERT_EQ(listTranslated.size(), 7u);
        // The window title follows the language; the registry type does not.
        EXPECT_EQ(listTranslated[0], CResourceTable::Text(kIdApplicationTitle, eLanguage));
        // Fields 4 and 5 must stay byte for byte the same in each language, so they must not be
        // translated along with the rest.
        EXPECT_EQ(listTranslated[4], listFields[4]);
        EXPECT_EQ(listTranslated[5], listFields[5]);
    }
}

TEST(ResourceStrings, FileFilterPatternsAreTheSameInEveryLanguage) {
    for (int nId : {kIdOpenFilter, kIdSetFileFilter, kIdHierarchyFilter}) {
        // A filter such as "SIA-451-Dateien (*.0%dS)\t*.0%dS\t\t" splits into four parts:
        // description, pattern and two empty ones from the closing tabs. That is why four is the
        // smallest valid size and the size is even.
        const auto listGerman = Split(CResourceTable::Text(nId, ELanguage::German), '\t');
        // Pairs of description and pattern, closed by an empty pair.
        ASSERT_GE(listGerman.size(), 4u) << nId;
        ASSERT_EQ(listGerman.size() % 2, 0u) << nId;
        EXPECT_EQ(listGerman[listGerman.size() - 2], "") << nId;
        EXPECT_EQ(listGerman[listGerman.size() - 1], "") << nId;
        for (ELanguage eLanguage : kTranslations) {
            const auto listOther = Split(CResourceTable::Text(nId, eLanguage), '\t');
            ASSERT_EQ(listOther.size(), listGerman.size()) << nId << LanguageName(eLanguage);
            // Odd indexes hold the patterns, and only these have to agree. The descriptions at the
            // even indexes are translated and are not compared.
            for (std::size_t i = 1; i < listGerman.size(); i += 2) {
                EXPECT_EQ(listOther[i], listGerman[i])
                    << "pattern " << i << " of " << nId << ", " << LanguageName(eLanguage);
            }
        }
    }
}

// A text that must match to the letter, including line feeds and tabs, for one id in one language.
struct CQuotedText {
    int nId;
    ELanguage eLanguage;
    const char* pszText;
};

class QuotedTextTest : public testing::TestWithParam<CQuotedText> {};

TEST_P(QuotedTextTest, MatchesTheWordingUsersKnow) {
    const CQuotedText& quoted = GetParam();
    EXPECT_EQ(CResourceTable::Text(quoted.nId, quoted.eLanguage), quoted.pszText);
}

// The ids stand here as plain numbers, so changing the value of a named constant does not change
// which row is checked. Ids 1000 to 1002 are quoted in all three languages, since the
// abbreviations differ: 1000 is "NPK", "CAT" and "CPN".
INSTANTIATE_TEST_SUITE_P(
    Texts, QuotedTextTest,
    testing::Values(
        CQuotedText{1003, ELanguage::German,
                    "Die SIA-451-Datei ist vom falschen Typ.\nEinlesen abgebrochen"},
        CQuotedText{1032, ELanguage::German,
                    "Die Datei %s konnte nicht gefunden werden.\n(Falls Sie von Disketten laden, "
                    "legen Sie bitte\ndie nächste Diskette ein)."},
        CQuotedText{1037, ELanguage::German,
                    "Diese Version der Varnhold-SIA-Datei\nwird von dieser Programmversion "
                    "nicht unterstützt.\nDie Datei konnte nicht geöffnet werden."},
        CQuotedText{1047, ELanguage::German,
                    "Alle SIA-Dateien\t*.0?S;*.0??S;*.VSIA\t"
                    "SIA-451-Dateien (*.01s)\t*.01S\tVarnhold-SIA-Dateien (*.VSIA)\t*.VSIA\t\t"},
        CQuotedText{1048, ELanguage::German, "SIA-451-Dateien (*.0%dS)\t*.0%dS\t\t"},
        CQuotedText{61699, ELanguage::German, "Änderungen in %1 speichern?"},
        CQuotedText{57344, ELanguage::German, "Tessaro"},
        CQuotedText{57344, ELanguage::French, "Tessaron"},
        CQuotedText{57344, ELanguage::Italian, "Tessarino"},
        CQuotedText{1000, ELanguage::French, "CAT"}, CQuotedText{1001, ELanguage::French, "CFC"},
        CQuotedText{1002, ELanguage::French, "CFH"}, CQuotedText{1000, ELanguage::Italian, "CPN"},
        CQuotedText{1001, ELanguage::Italian, "CCC"}, CQuotedText{1002, ELanguage::Italian, "CCO"},
        CQuotedText{1000, ELanguage::German, "NPK"}, CQuotedText{1001, ELanguage::German, "BKP"},
        CQuotedText{1002, ELanguage::German, "SKP"}));

TEST(ResourceStrings, TextsAreUtf8) {
    // Written as bytes so that the check does not depend on how this file is
    // read by the compiler: "Ä" is C3 84, "é" is C3 A9, "è" is C3 A8.
    EXPECT_EQ(CResourceTable::Text(kIdSavePrompt, ELanguage::German).substr(0, 2), "\xC3\x84");
    EXPECT_NE(CResourceTable::Text(kIdHeadingDesignation, ELanguage::French).find("\xC3\xA9"),
              std::string::npos);
    EXPECT_NE(CResourceTable::Text(kIdWrongFileKind, ELanguage::Italian).find("\xC3\xA8"),
              std::string::npos);
}

TEST(ResourceStrings, CatalogueKindsDifferWithinEachLanguage) {
    // The reader tells the catalogue kinds apart by comparing with these
    // texts, so two equal ones would make a kind unreachable.
    for (ELanguage eLanguage : kAllLanguages) {
        // A fresh set for each language: a text may occur again in another language, but not twice
        // within one.
        std::set<std::string> setKinds;
        for (int nId : {kIdCatalogueNpk, kIdCatalogueBkp, kIdCatalogueSkp})
            setKinds.insert(CResourceTable::Text(nId, eLanguage));
        EXPECT_EQ(setKinds.size(), 3u) << LanguageName(eLanguage);
    }
}

TEST(ResourceStrings, TextFollowsTheCurrentLanguage) {
    for (ELanguage eLanguage : kAllLanguages) {
        // Sets the language that Text uses when it is called without one; the calls with an
        // explicit language serve as the expected values and do not depend on it.
        CResourceTable::SetLanguage(eLanguage);
        EXPECT_EQ(CResourceTable::Language(), eLanguage);
        EXPECT_EQ(CResourceTable::Text(kIdApplicationTitle),
                  CResourceTable::Text(kIdApplicationTitle, eLanguage));
        EXPECT_EQ(CResourceTable::Text(kIdCatalogueNpk),
                  CResourceTable::Text(kIdCatalogueNpk, eLanguage));
    }
    // The choice outlives this test, and the loop ends on Italian, so later tests in the same
    // process would otherwise start with that. The checks above are EXPECT and do not leave the
    // test early, so a mismatch cannot skip this line.
    CResourceTable::SetLanguage(ELanguage::German);
}

// --- menus and accelerators -----------------------------------------------

TEST(ResourceMenus, EveryLanguageHasTheSameStructure) {
    const auto& listGerman = CResourceTable::Menu(ELanguage::German);
    ASSERT_EQ(listGerman.size(), 5u);
    for (ELanguage eLanguage : kTranslations) {
        const auto& listOther = CResourceTable::Menu(eLanguage);
        // Has to stop the test on a mismatch, because the loop indexes both lists with the bounds
        // of the German one. The same holds for the item count below.
        ASSERT_EQ(listOther.size(), listGerman.size()) << LanguageName(eLanguage);
        for (std::size_t p = 0; p < listGerman.size(); ++p) {
            const auto& german = listGerman[p].listItems;
            const auto& other = listOther[p].listItems;
            ASSERT_EQ(other.size(), german.size()) << "popup " << p << LanguageName(eLanguage);
            for (std::size_t i = 0; i < german.size(); ++i) {
                SCOPED_TRACE(testing::Message()
                             << LanguageName(eLanguage) << " popup " << p << " item " << i);
                EXPECT_EQ(other[i].nId, german[i].nId);
                // A shortcut hint in one language means one in all of them.
                EXPECT_EQ(other[i].strText.find('\t') == std::string::npos,
                          german[i].strText.find('\t') == std::string::npos);
            }
        }
    }
}

TEST(ResourceMenus, TextsAreWellFormed) {
    for (ELanguage eLanguage : kAllLanguages) {
        for (const CMenuPopup& popup : CResourceTable::Menu(eLanguage)) {
            EXPECT_FALSE(popup.strText.empty()) << LanguageName(eLanguage);
            EXPECT_LE(MnemonicCount(popup.strText), 1) << popup.strText;
            for (const CMenuItem& item : popup.listItems) {
                SCOPED_TRACE(testing::Message() << LanguageName(eLanguage) << " " << item.nId);
                if (item.nId == 0) {
                    EXPECT_EQ(item.strText, "");
                    // A separator has no text, so the checks below would fail for it.
                    continue;
                }
                EXPECT_FALSE(item.strText.empty());
                EXPECT_LE(MnemonicCount(item.strText), 1) << item.strText;
                // The tab divides the label from the shortcut hint, and a second one would leave
                // unclear where the label ends.
                EXPECT_LE(std::count(item.strText.begin(), item.strText.end(), '\t'), 1);
            }
        }
    }
}

// The character after the one "&" of a menu text (a UTF-8 sequence, ASCII
// letters in lower case), empty without one.
std::string MnemonicOf(const std::string& strText) {
    // Needs a character after the "&", so a marker at the very end yields the empty string, which
    // the mnemonic test reports.
    for (std::size_t i = 0; i + 1 < strText.size(); ++i) {
        if (strText[i] != '&')
            continue;
        if (strText[i + 1] == '&') {
            // Steps over the literal ampersand, so "A&&B &C" gives "c" and not "&".
            ++i;
            continue;
        }
        // Extends the key over the UTF-8 continuation bytes that follow, so for "&Änd" it is both
        // bytes of "Ä". Comparing the first byte only would make different accented letters look
        // equal.
        std::size_t nLength = 1;
        while (i + 1 + nLength < strText.size() &&
               (static_cast<unsigned char>(strText[i + 1 + nLength]) & 0xC0) == 0x80)
            ++nLength;
        std::string strChar = strText.substr(i + 1, nLength);
        // Folding makes "&Datei" and "&drucken" collide on "d". Only ASCII is folded, so an
        // accented capital and its small letter stay different keys.
        if (strChar.size() == 1 && strChar[0] >= 'A' && strChar[0] <= 'Z')
            strChar[0] = static_cast<char>(strChar[0] - 'A' + 'a');
        return strChar;
    }
    return {};
}

// The commands whose item opens a dialog or another window: their texts end
// in "...", and no other item's does.
bool OpensDialog(int nCommand) {
    // Built once and kept. A command that starts or stops opening a dialog has to be changed here
    // together with its menu texts in all three languages.
    static const std::set<int> s_setCommands = {
        cmd::kFileOpen,       cmd::kFileSaveAs,       cmd::kFileExport,     cmd::kFileImportPrices,
        cmd::kFilePrint,      cmd::kFilePrintPreview, cmd::kFilePrintSetup, cmd::kEditFind,
        cmd::kEditGoTo,       cmd::kShowTotals,       cmd::kChangeFont,     cmd::kSendMail,
        cmd::kAppAbout,       cmd::kEditConditions,   cmd::kSender,         cmd::kFilePrintOffer,
        cmd::kLibrarySuggest, cmd::kLibrarySettings};
    return s_setCommands.count(nCommand) > 0;
}

// Runs each mnemonic test once per language, so a failure names the language in its test name.
class MenuMnemonics : public testing::TestWithParam<ELanguage> {};

TEST_P(MenuMnemonics, EveryPopupAndItemHasOneOfItsOwn) {
    const ELanguage eLanguage = GetParam();
    // Lives across the popups because their keys compete with each other, while the item keys
    // start afresh in each popup. The same letter may therefore serve in two different menus.
    std::set<std::string> setPopupKeys;
    for (const CMenuPopup& popup : CResourceTable::Menu(eLanguage)) {
        SCOPED_TRACE(popup.strText);
        EXPECT_EQ(MnemonicCount(popup.strText), 1);
        const std::string strPopupKey = MnemonicOf(popup.strText);
        EXPECT_FALSE(strPopupKey.empty());
        // insert reports false in second when the key is already in the set, which is how a
        // duplicate shows.
        EXPECT_TRUE(setPopupKeys.insert(strPopupKey).second) << "popup key " << strPopupKey;
        std::set<std::string> setItemKeys;
        for (const CMenuItem& item : popup.listItems) {
            if (item.nId == 0)
                continue;
            SCOPED_TRACE(item.strText);
            EXPECT_EQ(MnemonicCount(item.strText), 1);
            const std::string strKey = MnemonicOf(item.strText);
            EXPECT_FALSE(strKey.empty());
            // A marker placed before a blank would otherwise pass as a key of its own.
            EXPECT_NE(strKey, " ");
            EXPECT_TRUE(setItemKeys.insert(strKey).second) << "item key " << strKey;
        }
    }
}

TEST_P(MenuMnemonics, ItemsThatOpenADialogEndInAnEllipsis) {
    for (const CMenuPopup& popup : CResourceTable::Menu(GetParam())) {
        for (const CMenuItem& item : popup.listItems) {
            if (item.nId == 0)
                continue;
            // Cuts off the shortcut hint first, since "SIA-451-Datei ö&ffnen...\tStrg+O" ends in
            // "O" as a whole. Without a tab, find gives npos and the whole text is kept.
            const std::string strLabel = item.strText.substr(0, item.strText.find('\t'));
            // The size test comes first because size() - 3 would wrap around for a shorter text,
            // and compare would then throw. Being strictly greater, it also requires a label in
            // front of the dots.
            const bool bEllipsis =
                strLabel.size() > 3 && strLabel.compare(strLabel.size() - 3, 3, "...") == 0;
            // Checks both directions: a dialog command without the dots fails, and so does any
            // other command that has them.
            EXPECT_EQ(bEllipsis, OpensDialog(item.nId)) << item.strText;
        }
    }
}

// GoogleTest needs unique test name parts of letters, digits and underscores, which the language
// names satisfy.
INSTANTIATE_TEST_SUITE_P(AllLanguages, MenuMnemonics, testing::ValuesIn(kAllLanguages),
                         [](const testing::TestParamInfo<ELanguage>& info) {
                             return std::string(LanguageName(info.param));
                         });

// Vectors are compared element by element, so the order of the commands across the popups is fixed
// too. A new menu command has to be entered at its place in this list.
TEST(ResourceMenus, GermanMenuHoldsTheExpectedCommands) {
    const std::vector<int> listExpected = {
        cmd::kFileOpen,        cmd::kFileSave,         cmd::kFileSaveAs,
        cmd::kFileExport,      cmd::kFileImportPrices, cmd::kOpenHierarchyFile,
        cmd::kFilePrint,       cmd::kFilePrintOffer,   cmd::kFilePrintPreview,
        cmd::kFilePrintSetup,  cmd::kFileMru,          cmd::kAppExit,
        cmd::kEditUndo,        cmd::kEditRedo,         cmd::kEditCut,
        cmd::kEditCopy,        cmd::kEditPaste,        cmd::kEditFind,
        cmd::kEditFindNext,    cmd::kEditFindPrevious, cmd::kEditGoTo,
        cmd::kNextUnpriced,    cmd::kPreviousUnpriced, cmd::kShowTotals,
        cmd::kEditConditions,  cmd::kChangeFont,       cmd::kViewToolbar,
        cmd::kViewStatusBar,   cmd::kViewFullText,     cmd::kViewShortText,
        cmd::kViewSearchTitle, cmd::kViewUnitColumn,   cmd::kViewQuantityLines,
        cmd::kViewHierarchy,   cmd::kView60CharText,   cmd::kViewGreyInput,
        cmd::kSendMail,        cmd::kSender,           cmd::kLibraryRecord,
        cmd::kLibrarySuggest,  cmd::kLibrarySettings,  cmd::kAppAbout};
    EXPECT_EQ(MenuCommands(CResourceTable::Menu(ELanguage::German)), listExpected);
}

TEST(ResourceMenus, QuotedMenuTexts) {
    const auto& listGerman = CResourceTable::Menu(ELanguage::German);
    // These assertions protect the [0] accesses that follow; on an empty menu the test ends with a
    // failure instead of reading outside the vector.
    ASSERT_FALSE(listGerman.empty());
    ASSERT_FALSE(listGerman[0].listItems.empty());
    EXPECT_EQ(listGerman[0].strText, "&Datei");
    EXPECT_EQ(listGerman[0].listItems[0].strText, "SIA-451-Datei ö&ffnen...\tStrg+O");
    const auto& listItalian = CResourceTable::Menu(ELanguage::Italian);
    ASSERT_FALSE(listItalian.empty());
    ASSERT_FALSE(listItalian[0].listItems.empty());
    EXPECT_EQ(listItalian[0].listItems[0].strText, "&Apri file SIA 451...\tCtrl+O");

    const std::vector<std::string> listFrench = {"&Fichier", "&Traiter", "&Affichage", "&Options",
                                                 "&?"};
    const std::vector<std::string> listItalianPopups = {"&File", "&Modifica", "&Visualizza",
                                                        "&Speciale", "&?"};
    std::vector<std::string> listFound, listFoundItalian;
    for (const auto& popup : CResourceTable::Menu(ELanguage::French))
        listFound.push_back(popup.strText);
    for (const auto& popup : listItalian)
        listFoundItalian.push_back(popup.strText);
    EXPECT_EQ(listFound, listFrench);
    EXPECT_EQ(listFoundItalian, listItalianPopups);
}

TEST(ResourceMenus, EveryMenuCommandButTheUnitColumnHasAPrompt) {
    // The status bar shows the prompt of the item under the mouse; only the
    // unit-column toggle goes without one.
    for (ELanguage eLanguage : kAllLanguages) {
        for (int nId : MenuCommands(CResourceTable::Menu(eLanguage))) {
            // One comparison covers both rules: Has must be true for each menu command but
            // kViewUnitColumn, and false for that one, so giving it a prompt fails as well.
            EXPECT_EQ(CResourceTable::Has(nId, eLanguage), nId != cmd::kViewUnitColumn)
                << nId << " " << LanguageName(eLanguage);
        }
    }
}

TEST(ResourceAccelerators, ItalianOpensWithCtrlAOthersWithCtrlO) {
    const auto& listGerman = CResourceTable::Accelerators(ELanguage::German);
    const auto& listFrench = CResourceTable::Accelerators(ELanguage::French);
    const auto& listItalian = CResourceTable::Accelerators(ELanguage::Italian);
    // Equal sizes are asserted because the loop at the end walks the three tables with one index.
    ASSERT_EQ(listFrench.size(), listGerman.size());
    ASSERT_EQ(listItalian.size(), listGerman.size());

    // Collects all keys bound to a command, not just the first, so comparing with a list of one
    // also rules out a second binding.
    auto keysOf = [](const std::vector<CAccelerator>& list, int nCommand) {
        std::vector<std::string> listKeys;
        for (const CAccelerator& acc : list)
            if (acc.nCommand == nCommand)
                listKeys.push_back(acc.strKeys);
        return listKeys;
    };
    EXPECT_EQ(keysOf(listGerman, cmd::kFileOpen), std::vector<std::string>{"Ctrl+O"});
    EXPECT_EQ(keysOf(listFrench, cmd::kFileOpen), std::vector<std::string>{"Ctrl+O"});
    EXPECT_EQ(keysOf(listItalian, cmd::kFileOpen), std::vector<std::string>{"Ctrl+A"});

    // French must equal German entry by entry. Italian must have the same commands in the same
    // order, and its keys may differ only in the entry for kFileOpen.
    for (std::size_t i = 0; i < listGerman.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "entry " << i);
        EXPECT_EQ(listFrench[i].strKeys, listGerman[i].strKeys);
        EXPECT_EQ(listFrench[i].nCommand, listGerman[i].nCommand);
        EXPECT_EQ(listItalian[i].nCommand, listGerman[i].nCommand);
        if (listGerman[i].nCommand != cmd::kFileOpen) {
            EXPECT_EQ(listItalian[i].strKeys, listGerman[i].strKeys);
        }
    }
}

// Three checks together fix the table exactly: it is as long as the case list, no key occurs
// twice, and each listed key leads to its command. An extra or missing entry therefore fails. A
// command may have several keys, as kEditUndo has "Ctrl+Z" and "Alt+Backspace".
TEST(ResourceAccelerators, TableMapsEachKeyOnceToTheRightCommand) {
    struct CCase {
        const char* pszKeys;
        int nCommand;
    };
    const CCase kCases[] = {
        {"Ctrl+O", cmd::kFileOpen},
        {"Ctrl+S", cmd::kFileSave},
        {"Ctrl+Shift+S", cmd::kFileSaveAs},
        {"Ctrl+P", cmd::kFilePrint},
        {"Ctrl+Z", cmd::kEditUndo},
        {"Alt+Backspace", cmd::kEditUndo},
        {"Ctrl+Y", cmd::kEditRedo},
        {"Ctrl+Shift+Z", cmd::kEditRedo},
        {"F8", cmd::kNextUnpriced},
        {"Shift+F8", cmd::kPreviousUnpriced},
        {"Ctrl+X", cmd::kEditCut},
        {"Shift+Delete", cmd::kEditCut},
        {"Ctrl+C", cmd::kEditCopy},
        {"Ctrl+Insert", cmd::kEditCopy},
        {"Ctrl+V", cmd::kEditPaste},
        {"Shift+Insert", cmd::kEditPaste},
        {"Ctrl+F", cmd::kEditFind},
        {"F3", cmd::kEditFindNext},
        {"Shift+F3", cmd::kEditFindPrevious},
        {"Ctrl+G", cmd::kEditGoTo},
        {"F6", cmd::kNextPane},
        {"Shift+F6", cmd::kPrevPane},
    };
    const auto& listGerman = CResourceTable::Accelerators(ELanguage::German);
    EXPECT_EQ(listGerman.size(), std::size(kCases));
    std::set<std::string> setSeen;
    for (const CAccelerator& acc : listGerman) {
        EXPECT_TRUE(setSeen.insert(acc.strKeys).second) << "twice: " << acc.strKeys;
    }
    for (const CCase& test : kCases) {
        const auto it =
            std::find_if(listGerman.begin(), listGerman.end(),
                         [&](const CAccelerator& acc) { return acc.strKeys == test.pszKeys; });
        // Must end the test when the key is missing, because the next line dereferences the
        // iterator.
        ASSERT_NE(it, listGerman.end()) << test.pszKeys;
        EXPECT_EQ(it->nCommand, test.nCommand) << test.pszKeys;
    }
}

TEST(ResourceAccelerators, FindAndGoToHaveTheSameKeysInEveryLanguageAndNoOtherCommandHasThem) {
    const struct {
        const char* pszKeys;
        int nCommand;
    } arrFindKeys[] = {{"Ctrl+F", cmd::kEditFind},
                       {"F3", cmd::kEditFindNext},
                       {"Shift+F3", cmd::kEditFindPrevious},
                       {"Ctrl+G", cmd::kEditGoTo}};
    for (ELanguage eLanguage : kAllLanguages) {
        for (const auto& find : arrFindKeys) {
            // Gathers every command bound to the key. A list of exactly one rules out both a
            // missing binding and a second command on the same key.
            std::vector<int> listCommands;
            for (const CAccelerator& acc : CResourceTable::Accelerators(eLanguage))
                if (acc.strKeys == find.pszKeys)
                    listCommands.push_back(acc.nCommand);
            EXPECT_EQ(listCommands, std::vector<int>{find.nCommand})
                << find.pszKeys << " " << LanguageName(eLanguage);
        }
    }
}

// --- language selection ---------------------------------------------------

struct CLocaleCase {
    const char* pszLocale;
    ELanguage eExpected;
};

class LanguageFromLocaleTest : public testing::TestWithParam<CLocaleCase> {};

// The language part ends at "_", "-", "." or "@", and the case of its letters does not matter. The
// country has no say: "fr_IT" gives French and "de_IT" German.
TEST_P(LanguageFromLocaleTest, PicksLanguageFromTheLanguagePart) {
    EXPECT_EQ(CResourceTable::LanguageFromLocale(GetParam().pszLocale), GetParam().eExpected)
        << '"' << GetParam().pszLocale << '"';
}

// The language part has to match as a whole, so "fra", "french", "f" and "ita_CH" fall back to
// German, as do languages without a table such as "en" and "rm". In "_fr" the language part is
// empty, which gives German too.
INSTANTIATE_TEST_SUITE_P(
    Locales, LanguageFromLocaleTest,
    testing::Values(
        CLocaleCase{"fr_CH.UTF-8", ELanguage::French}, CLocaleCase{"fr", ELanguage::French},
        CLocaleCase{"fr-CH", ELanguage::French}, CLocaleCase{"FR_ch", ELanguage::French},
        CLocaleCase{"fr.UTF-8", ELanguage::French}, CLocaleCase{"fr@euro", ELanguage::French},
        CLocaleCase{"fr_IT", ELanguage::French}, CLocaleCase{"it", ELanguage::Italian},
        CLocaleCase{"it_CH.UTF-8", ELanguage::Italian}, CLocaleCase{"IT-ch", ELanguage::Italian},
        CLocaleCase{"it@euro", ELanguage::Italian}, CLocaleCase{"de_CH@euro", ELanguage::German},
        CLocaleCase{"de_CH", ELanguage::German}, CLocaleCase{"de_IT", ELanguage::German},
        CLocaleCase{"rm_CH", ELanguage::German}, CLocaleCase{"en_US.UTF-8", ELanguage::German},
        CLocaleCase{"C", ELanguage::German}, CLocaleCase{"C.UTF-8", ELanguage::German},
        CLocaleCase{"POSIX", ELanguage::German}, CLocaleCase{"", ELanguage::German},
        CLocaleCase{"fra", ELanguage::German}, CLocaleCase{"french", ELanguage::German},
        CLocaleCase{"f", ELanguage::German}, CLocaleCase{"_fr", ELanguage::German},
        CLocaleCase{"ita_CH", ELanguage::German}));

// One setting of the four locale variables with the language expected from it. A null pointer and
// "" are different inputs: the first removes the variable, the second sets it to an empty value.
struct CEnvironmentCase {
    // Becomes part of the test name, so it must be unique and consist of letters and digits.
    const char* pszName;
    // nullptr: the variable is not set.
    const char* pszLanguage;
    const char* pszLcAll;
    const char* pszLcMessages;
    const char* pszLang;
    ELanguage eExpected;
};

// Saves the locale variables before each case and restores them afterwards, since they belong to
// the whole process and would otherwise leak into later tests.
class LanguageFromEnvironmentTest : public testing::TestWithParam<CEnvironmentCase> {
protected:
    // SetUp and TearDown both walk this array, so entry i of m_listSaved belongs to name i.
    static constexpr const char* kNames[] = {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"};

    void SetUp() override {
        for (const char* pszName : kNames) {
            const char* pszValue = std::getenv(pszName);
            // Copies the value at once, because the storage getenv points to may be changed by a
            // later setenv. An unset variable is kept as nullopt, so TearDown can tell it from an
            // empty one.
            m_listSaved.push_back(pszValue ? std::optional<std::string>(pszValue) : std::nullopt);
        }
    }

    void TearDown() override {
        for (std::size_t i = 0; i < std::size(kNames); ++i)
            Apply(kNames[i], m_listSaved[i]);
    }

    static void Apply(const char* pszName, const std::optional<std::string>& value) {
        if (value) {
            // The last argument 1 makes setenv replace an existing value; with 0 the old value
            // would stay and the case would test the wrong setting.
            setenv(pszName, value->c_str(), 1);
        } else {
            unsetenv(pszName);
        }
    }

    static std::optional<std::string> Value(const char* pszValue) {
        // Turns the null pointer of a case into nullopt; building a std::string from it directly
        // would be undefined.
        return pszValue ? std::optional<std::string>(pszValue) : std::nullopt;
    }

    std::vector<std::optional<std::string>> m_listSaved;
};

TEST_P(LanguageFromEnvironmentTest, TakesTheFirstVariableThatIsSet) {
    const CEnvironmentCase& test = GetParam();
    // All four variables are set or removed in each case, so nothing from the environment the
    // tests run in can affect the result.
    Apply("LANGUAGE", Value(test.pszLanguage));
    Apply("LC_ALL", Value(test.pszLcAll));
    Apply("LC_MESSAGES", Value(test.pszLcMessages));
    Apply("LANG", Value(test.pszLang));
    EXPECT_EQ(CResourceTable::LanguageFromEnvironment(), test.eExpected);
}

// The order is LANGUAGE, LC_ALL, LC_MESSAGES, LANG, and empty values are passed over. LANGUAGE is
// a list separated by colons whose first entry that is not empty decides: ":it" gives Italian,
// while "::" has none and leaves the choice to LC_ALL. "C" and "POSIX" count as set, so they end
// the search with German even when LANG names French or Italian.
INSTANTIATE_TEST_SUITE_P(
    Environments, LanguageFromEnvironmentTest,
    testing::Values(
        CEnvironmentCase{"NothingSet", nullptr, nullptr, nullptr, nullptr, ELanguage::German},
        CEnvironmentCase{"AllEmpty", "", "", "", "", ELanguage::German},
        CEnvironmentCase{"LangOnly", nullptr, nullptr, nullptr, "fr_CH.UTF-8", ELanguage::French},
        CEnvironmentCase{"MessagesBeforeLang", nullptr, nullptr, "it_CH.UTF-8", "fr_CH.UTF-8",
                         ELanguage::Italian},
        CEnvironmentCase{"AllBeforeMessages", nullptr, "de_CH.UTF-8", "fr_CH", "it_CH",
                         ELanguage::German},
        CEnvironmentCase{"EmptyAllIsSkipped", nullptr, "", "", "it_CH.UTF-8", ELanguage::Italian},
        CEnvironmentCase{"LanguageFirstEntry", "it:fr:de", "fr_CH.UTF-8", nullptr, nullptr,
                         ELanguage::Italian},
        CEnvironmentCase{"LanguageSingle", "fr_CH", "de_CH.UTF-8", nullptr, "it_CH",
                         ELanguage::French},
        CEnvironmentCase{"LanguageGermanWins", "de:fr", nullptr, nullptr, "it_CH",
                         ELanguage::German},
        CEnvironmentCase{"EmptyLanguageIsSkipped", "", nullptr, nullptr, "it_CH.UTF-8",
                         ELanguage::Italian},
        CEnvironmentCase{"LanguageLeadingColon", ":it", nullptr, nullptr, "fr_CH",
                         ELanguage::Italian},
        CEnvironmentCase{"OnlyColons", "::", "fr_CH", nullptr, nullptr, ELanguage::French},
        CEnvironmentCase{"PosixLocale", nullptr, "C", nullptr, "fr_CH.UTF-8", ELanguage::German},
        CEnvironmentCase{"PosixName", nullptr, nullptr, "POSIX", "it_CH", ELanguage::German}),
    [](const testing::TestParamInfo<CEnvironmentCase>& caseInfo) {
        return std::string(caseInfo.param.pszName);
    });

// --- formatting -----------------------------------------------------------

struct CFormatCase {
    // A format with its arguments and the text expected from them. There may be fewer arguments
    // than placeholders, or more.
    const char* pszFormat;
    std::vector<std::string> listArgs;
    const char* pszExpected;
};

class FormatResourceTest : public testing::TestWithParam<CFormatCase> {};

TEST_P(FormatResourceTest, FillsPlaceholders) {
    const CFormatCase& test = GetParam();
    EXPECT_EQ(FormatResource(test.pszFormat, test.listArgs), test.pszExpected)
        << "format \"" << test.pszFormat << '"';
}

// "%s" and "%d" take the next argument in turn, while "%1" to "%9" pick one by number without
// moving that turn: "%s %1 %s" with a and b gives "a a b". Signs are read from left to right, so
// in "%%%s" the first two become "%" and the rest takes the argument, giving "%a". With "%%%" the
// last sign stands alone and is kept, giving "%%".
INSTANTIATE_TEST_SUITE_P(
    Cases, FormatResourceTest,
    testing::Values(
        CFormatCase{"Die Datei %s fehlt.", {"/tmp/a b.01S"}, "Die Datei /tmp/a b.01S fehlt."},
        CFormatCase{"%s : %d", {"Seite", "3"}, "Seite : 3"},
        CFormatCase{
            "Kapitel %s (%s): %s", {"211", "2004", "Baumeister"}, "Kapitel 211 (2004): Baumeister"},
        // Each "%d" takes its own argument: the volume filter gets n twice.
        CFormatCase{"SIA-451 Dateien (*.0%dS)\t*.0%dS\t\t",
                    {"2", "2"},
                    "SIA-451 Dateien (*.02S)\t*.02S\t\t"},
        CFormatCase{"(*.0%dS)\t*.0%dS", {"3"}, "(*.03S)\t*.0S"},
        CFormatCase{"In %1 speichern?", {"Offerte*"}, "In Offerte* speichern?"},
        CFormatCase{"%2 vor %1", {"a", "b"}, "b vor a"}, CFormatCase{"%1%1", {"x"}, "xx"},
        CFormatCase{"%s %1 %s", {"a", "b"}, "a a b"},
        // Arguments are never read as formats, whatever they contain.
        CFormatCase{"Datei %s!", {"100%s %d %1 %% C:\\x"}, "Datei 100%s %d %1 %% C:\\x!"},
        CFormatCase{"%s und %s", {"%s", "zwei"}, "%s und zwei"},
        CFormatCase{"%1 %2", {"%2", "b"}, "%2 b"},
        // Missing arguments leave nothing behind.
        CFormatCase{"%s-%s-%s", {"a"}, "a--"}, CFormatCase{"[%5]", {"a", "b"}, "[]"},
        CFormatCase{"[%s]", {}, "[]"},
        // Percent signs that are not placeholders.
        CFormatCase{"100%%", {}, "100%"}, CFormatCase{"%%s", {"a"}, "%s"},
        CFormatCase{"%x %0 %0.2f", {"a"}, "%x %0 %0.2f"}, CFormatCase{"Ende %", {"a"}, "Ende %"},
        CFormatCase{"%%%s", {"a"}, "%a"}, CFormatCase{"% %s", {"a"}, "% a"},
        CFormatCase{"%%%", {}, "%%"}, CFormatCase{"", {"a"}, ""},
        CFormatCase{"Änderungen in %1", {"Zürich"}, "Änderungen in Zürich"}));

// Joins table and formatter, so that a text whose placeholder the formatter does not know would
// show up here.
TEST(FormatResource, WorksOnTheTableTexts) {
    EXPECT_EQ(FormatResource(CResourceTable::Text(1036, ELanguage::German), {"/tmp/x.01S"}),
              "Die Datei /tmp/x.01S konnte nicht geöffnet werden.");
    for (ELanguage eLanguage : kAllLanguages) {
        const std::string strPrompt =
            FormatResource(CResourceTable::Text(kIdSavePrompt, eLanguage), {"Offerte 12"});
        EXPECT_NE(strPrompt.find("Offerte 12"), std::string::npos) << LanguageName(eLanguage);
        // The argument contains no percent sign, so one that is left over can only come from a
        // placeholder that was not replaced or from the translated text itself.
        EXPECT_EQ(strPrompt.find('%'), std::string::npos) << LanguageName(eLanguage);
    }
}
