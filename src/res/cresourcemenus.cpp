// The main menu and the accelerator table of each language.
//
// Like the string tables, the menu is written as one table with the three
// languages side by side, so that every language has the same popups, items,
// order and command ids by construction. The menus are built into the public
// structures on first use; nothing here runs before main().

#include "res/cresourcetable.h"

#include "res/cresourceids.h"

#include <iterator>
#include <span>
#include <vector>

namespace tessaro::resdata {

namespace {

// One menu entry as three literals side by side; the language is chosen later, when BuildMenu
// copies a row into the public structure. The rows are constants fixed at compile time, so the
// pointers refer to string literals that live as long as the program and need no owner.
struct CMenuRow {
    int nId; // 0: separator
    const char* pszGerman;
    const char* pszFrench;
    const char* pszItalian;
};

// One top-level menu with its entries. The item arrays differ in length (17 rows for the first
// popup, 1 for the last), and the span lets one row type refer to each of them with its size. It
// does not own the rows, so an array named here must keep static storage, as the constants below
// do.
struct CPopupRow {
    const char* pszGerman;
    const char* pszFrench;
    const char* pszItalian;
    std::span<const CMenuRow> listItems;
};

// Chooses one of three parallel texts and returns that same pointer, without a copy. German is the
// answer both for its own case and for a value outside the enumeration. The switch has no default
// on purpose of the language rules: compilers that check enum switches can then report a newly
// added language that is not handled here.
const char* Pick(ELanguage eLanguage, const char* pszGerman, const char* pszFrench,
                 const char* pszItalian) {
    switch (eLanguage) {
    case ELanguage::French:
        return pszFrench;
    case ELanguage::Italian:
        return pszItalian;
    case ELanguage::German:
        break;
    }
    return pszGerman;
}

// Shared by the item arrays, each of which holds its own copy. Id 0 is what marks it, so a real
// command must not have that id. BuildMenu passes it through like any other row, which keeps
// separators at the same positions in each language.
constexpr CMenuRow kSeparator = {0, "", "", ""};

// clang-format off
constexpr CMenuRow kFileItems[] = {
    {cmd::kFileOpen, "SIA-451-Datei ö&ffnen...\tStrg+O", "&Ouvrir fichier SIA-451...\tCtrl+O",
     "&Apri file SIA 451...\tCtrl+O"},
    {cmd::kFileSave, "SIA-451-Datei &speichern\tStrg+S", "&Enregistrer fichier SIA-451\tCtrl+S",
     "&Salva file SIA 451\tCtrl+S"},
    {cmd::kFileSaveAs, "SIA-451-Datei speichern &unter...\tStrg+Umschalt+S",
     "Enregistrer fichier SIA-451 &sous...\tCtrl+Maj+S",
     "Salva file SIA 451 &con nome...\tCtrl+Maiusc+S"},
    kSeparator,
    {cmd::kFileExport, "&Exportieren...", "E&xporter...", "Esp&orta..."},
    {cmd::kFileImportPrices, "Preise &importieren...", "I&mporter des prix...",
     "&Importa prezzi..."},
    kSeparator,
    {cmd::kOpenHierarchyFile, "&Hierarchiefile öffnen", "Ouvrir le fichier &hiérarchique",
     "Apri file &gerarchia"},
    kSeparator,
    {cmd::kFilePrint, "&Drucken...\tStrg+P", "&Imprimer...\tCtrl+P", "S&tampa...\tCtrl+P"},
    {cmd::kFilePrintOffer, "&Angebot drucken...", "Im&primer l'offre...", "Stampa o&fferta..."},
    {cmd::kFilePrintPreview, "Sei&tenansicht...", "Aperçu a&vant impression...",
     "Antepri&ma di stampa..."},
    {cmd::kFilePrintSetup, "D&ruckereinrichtung...", "&Configuration de l'impression...",
     "Imposta stam&pante..."},
    kSeparator,
    {cmd::kFileMru, "&Letzte Datei", "Fichier &récent", "File &recente"},
    kSeparator,
    {cmd::kAppExit, "&Beenden", "&Quitter", "&Esci"},
};

// What follows the tab is only display text; the key itself is bound in kAccelerators, so a
// changed shortcut needs an edit in both tables. Mnemonics are kept distinct by moving the
// ampersand inside the word: in German S belongs to "Suchen", so "Rückwärts suchen" takes u and
// "Weitersuchen" takes h.
constexpr CMenuRow kEditItems[] = {
    {cmd::kEditUndo, "&Rückgängig\tStrg+Z", "&Annuler\tCtrl+Z", "&Annulla\tCtrl+Z"},
    {cmd::kEditRedo, "&Wiederholen\tStrg+Y", "&Rétablir\tCtrl+Y", "&Ripeti\tCtrl+Y"},
    kSeparator,
    {cmd::kEditCut, "&Ausschneiden\tStrg+X", "&Couper\tCtrl+X", "&Taglia\tCtrl+X"},
    {cmd::kEditCopy, "&Kopieren\tStrg+C", "Co&pier\tCtrl+C", "&Copia\tCtrl+C"},
    {cmd::kEditPaste, "E&infügen\tStrg+V", "C&oller\tCtrl+V", "&Incolla\tCtrl+V"},
    kSeparator,
    {cmd::kEditFind, "&Suchen...\tStrg+F", "Rec&hercher...\tCtrl+F", "C&erca...\tCtrl+F"},
    {cmd::kEditFindNext, "Weitersuc&hen\tF3", "Rechercher le &suivant\tF3",
     "Cerca s&uccessivo\tF3"},
    {cmd::kEditFindPrevious, "Rückwärts s&uchen\tUmschalt+F3",
     "Rechercher le précé&dent\tMaj+F3", "Cerca &precedente\tMaiusc+F3"},
    {cmd::kEditGoTo, "&Gehe zu...\tStrg+G", "A&tteindre...\tCtrl+G", "&Vai a...\tCtrl+G"},
    {cmd::kNextUnpriced, "&Nächste Zeile ohne Preis\tF8", "Ligne suivante sa&ns prix\tF8",
     "Riga &successiva senza prezzo\tF8"},
    {cmd::kPreviousUnpriced, "&Vorherige Zeile ohne Preis\tUmschalt+F8",
     "&Ligne précédente sans prix\tMaj+F8", "Ri&ga precedente senza prezzo\tMaiusc+F8"},
    kSeparator,
    {cmd::kShowTotals, "&Totale anzeigen...", "A&fficher les totaux...", "&Mostra totali..."},
    {cmd::kEditConditions, "K&onditionen...", "Conditions de l'offr&e...", "Con&dizioni..."},
    kSeparator,
    {cmd::kChangeFont, "Schri&ft ändern...", "Changer la pol&ice...", "Cam&bia carattere..."},
};

// These commands have no row in kAccelerators and therefore show no key after a tab. Several
// captions also stand in the string table as context menu texts (ids 1005 to 1011 and 1030),
// without mnemonics. The two tables are not linked, so new wording has to be entered in both.
constexpr CMenuRow kViewItems[] = {
    {cmd::kViewToolbar, "&Symbolleiste", "&Barre d'outils", "Barra degli &strumenti"},
    {cmd::kViewStatusBar, "S&tatusleiste", "Barre d'é&tat", "Barra di s&tato"},
    kSeparator,
    {cmd::kViewFullText, "&Volltext", "Texte &intégral", "Testo c&ompleto"},
    {cmd::kViewShortText, "&Kurztext", "Texte &abrégé", "Testo &breve"},
    {cmd::kViewSearchTitle, "S&uchtitel", "Titres de &recherche", "Titoli di &ricerca"},
    kSeparator,
    {cmd::kViewUnitColumn, "Spalte &Einheit sichtbar", "Colonne &unité visible",
     "Colonna &unità visibile"},
    {cmd::kViewQuantityLines, "&Mengengliederungszeilen sichtbar",
     "Lignes de &décomposition des quantités visibles",
     "Righe di su&ddivisione delle quantità visibili"},
    {cmd::kViewHierarchy, "&Hierarchie sichtbar", "&Hiérarchie visible", "&Gerarchia visibile"},
    {cmd::kView60CharText, "Text &60 Zeichen", "Texte &60 caractères", "Testo &60 caratteri"},
    kSeparator,
    {cmd::kViewGreyInput, "Eingabespalte &grau hinterlegen", "Colonne de saisie sur fond &gris",
     "Colonna di &immissione su sfondo grigio"},
};

// None of these commands has an accelerator. The prompts that go with the three library commands
// are rows 1890 to 1892 of the string table, and that of the sender is row 1491.
constexpr CMenuRow kExtrasItems[] = {
    {cmd::kSendMail, "&E-Mail-Nachricht...", "&Message e-mail...", "&Messaggio e-mail..."},
    {cmd::kSender, "&Absender...", "&Expéditeur...", "M&ittente..."},
    kSeparator,
    {cmd::kLibraryRecord, "In die &Preisbibliothek übernehmen",
     "Enregistrer dans la &bibliothèque de prix", "Registra nella &biblioteca prezzi"},
    {cmd::kLibrarySuggest, "Preise &vorschlagen...", "&Proposer des prix...",
     "&Proponi prezzi..."},
    {cmd::kLibrarySettings, "Preisbibliothek ein&richten...",
     "Confi&gurer la bibliothèque de prix...", "Imposta bibli&oteca prezzi..."},
};

// The program's name differs between the languages, here as in rows such as 128, 2000 and 57344 of
// the string table, so a change of name touches both files.
constexpr CMenuRow kHelpItems[] = {
    {cmd::kAppAbout, "Inf&o über Tessaro...", "À &propos de Tessaron...",
     "Inf&ormazioni su Tessarino..."},
};

// Every popup and item has a mnemonic, unique within its menu, in each
// language: Alt and the letter open the popup, the letter alone picks the
// item. Items that open a dialog or another window end in "...".
constexpr CPopupRow kPopups[] = {
    {"&Datei", "&Fichier", "&File", kFileItems},
    {"&Bearbeiten", "&Traiter", "&Modifica", kEditItems},
    {"&Ansicht", "&Affichage", "&Visualizza", kViewItems},
    {"E&xtras", "&Options", "&Speciale", kExtrasItems},
    {"&?", "&?", "&?", kHelpItems},
};

// One key combination and the command it triggers. Key names are written in English form for each
// language, "Ctrl+Shift+S" for instance, while the menu captions show the local form such as
// "Strg+Umschalt+S".
struct CAcceleratorRow {
    const char* pszKeys;        // German and French
    const char* pszItalianKeys; // Italian opens with Ctrl+A ("Apri")
    int nCommand;
};

// The table maps keys to commands, so a command may occur twice: undo, redo, cut, copy and paste
// each have a second key that the menu does not show. Within one key column a combination must
// stay unique, or it would name two commands. The two pane commands on F6 and Shift+F6 have no
// menu item, so these rows are their only entry in this file.
constexpr CAcceleratorRow kAccelerators[] = {
    {"Ctrl+O", "Ctrl+A", cmd::kFileOpen},
    {"Ctrl+S", "Ctrl+S", cmd::kFileSave},
    {"Ctrl+Shift+S", "Ctrl+Shift+S", cmd::kFileSaveAs},
    {"Ctrl+P", "Ctrl+P", cmd::kFilePrint},
    {"Ctrl+Z", "Ctrl+Z", cmd::kEditUndo},
    {"Alt+Backspace", "Alt+Backspace", cmd::kEditUndo},
    {"Ctrl+Y", "Ctrl+Y", cmd::kEditRedo},
    {"Ctrl+Shift+Z", "Ctrl+Shift+Z", cmd::kEditRedo},
    {"F8", "F8", cmd::kNextUnpriced},
    {"Shift+F8", "Shift+F8", cmd::kPreviousUnpriced},
    {"Ctrl+X", "Ctrl+X", cmd::kEditCut},
    {"Shift+Delete", "Shift+Delete", cmd::kEditCut},
    {"Ctrl+C", "Ctrl+C", cmd::kEditCopy},
    {"Ctrl+Insert", "Ctrl+Insert", cmd::kEditCopy},
    {"Ctrl+V", "Ctrl+V", cmd::kEditPaste},
    {"Shift+Insert", "Shift+Insert", cmd::kEditPaste},
    {"Ctrl+F", "Ctrl+F", cmd::kEditFind},
    {"F3", "F3", cmd::kEditFindNext},
    {"Shift+F3", "Shift+F3", cmd::kEditFindPrevious},
    {"Ctrl+G", "Ctrl+G", cmd::kEditGoTo},
    {"F6", "F6", cmd::kNextPane},
    {"Shift+F6", "Shift+F6", cmd::kPrevPane},
};
// clang-format on

std::vector<CMenuPopup> BuildMenu(ELanguage eLanguage) {
    std::vector<CMenuPopup> listPopups;
    // Reserving one slot per popup up front avoids moving finished popups, with their item lists,
    // while the vector grows.
    listPopups.reserve(std::size(kPopups));
    for (const CPopupRow& popup : kPopups) {
        // The popup is filled in place through this reference. It is used only until the next
        // emplace_back, which could otherwise invalidate it if the vector had to grow.
        CMenuPopup& built = listPopups.emplace_back();
        built.strText = Pick(eLanguage, popup.pszGerman, popup.pszFrench, popup.pszItalian);
        // The span's size counts separators too, so the reservation matches the number of rows
        // pushed below.
        built.listItems.reserve(popup.listItems.size());
        for (const CMenuRow& item : popup.listItems) {
            // Id and text are given in the order in which the item type declares its members. The
            // id is the same for each language and only the text varies, so an item's index and
            // command agree across the three menus.
            built.listItems.push_back(
                {item.nId, Pick(eLanguage, item.pszGerman, item.pszFrench, item.pszItalian)});
        }
    }
    return listPopups;
}

std::vector<CAccelerator> BuildAccelerators(ELanguage eLanguage) {
    std::vector<CAccelerator> listAccelerators;
    listAccelerators.reserve(std::size(kAccelerators));
    for (const CAcceleratorRow& row : kAccelerators) {
        // Italian is the one language with its own key column; German and French share the other.
        // For the first row this gives "Ctrl+A" in Italian and "Ctrl+O" in the other two, both for
        // the same command.
        const char* pszKeys = eLanguage == ELanguage::Italian ? row.pszItalianKeys : row.pszKeys;
        listAccelerators.push_back({pszKeys, row.nCommand});
    }
    return listAccelerators;
}

} // namespace

const std::vector<CMenuPopup>& MenuOf(ELanguage eLanguage) {
    // The first call builds all three menus, whichever language it asks for; later calls only
    // select one. Initialisation of local statics is thread-safe in C++, and if a build throws,
    // that static stays uninitialised and the next call tries again. The returned reference stays
    // valid until the statics are destroyed at program exit.
    static const std::vector<CMenuPopup> s_listGerman = BuildMenu(ELanguage::German);
    static const std::vector<CMenuPopup> s_listFrench = BuildMenu(ELanguage::French);
    static const std::vector<CMenuPopup> s_listItalian = BuildMenu(ELanguage::Italian);
    // Switching language hands out another vector and leaves the earlier one unchanged, so
    // references obtained before the switch still show the old language.
    switch (eLanguage) {
    case ELanguage::French:
        return s_listFrench;
    case ELanguage::Italian:
        return s_listItalian;
    case ELanguage::German:
        break;
    }
    return s_listGerman;
}

const std::vector<CAccelerator>& AcceleratorsOf(ELanguage eLanguage) {
    // These lists are independent of the menus: asking for accelerators does not build a menu, nor
    // the reverse. All three are built on the first call and are shared as constants from then on.
    static const std::vector<CAccelerator> s_listGerman = BuildAccelerators(ELanguage::German);
    static const std::vector<CAccelerator> s_listFrench = BuildAccelerators(ELanguage::French);
    static const std::vector<CAccelerator> s_listItalian = BuildAccelerators(ELanguage::Italian);
    switch (eLanguage) {
    case ELanguage::French:
        return s_listFrench;
    case ELanguage::Italian:
        return s_listItalian;
    case ELanguage::German:
        break;
    }
    return s_listGerman;
}

} // namespace tessaro::resdata
