// The string tables of the three languages, kept as one table so that a
// missing translation stands out: every row holds the German (Switzerland),
// French and Italian text of one id. A null pointer marks a missing text.
//
// The German texts are the program's reference wording and are reproduced as
// the users know them, plain misspellings mended. Placeholders ("%s", "%d",
// "%1") and the patterns of the file filters are the same in every language;
// the filters keep their tab separators, which the file dialogs split on.
//
// Rows are sorted by id (checked at compile time) so that a lookup is a
// binary search. Ids 1102 to 1999 are reserved for further texts of our own.

#include "res/cresourcetable.h"

#include <algorithm>
#include <iterator>
#include <vector>

namespace tessaro::resdata {

namespace {

// One text id with its three translations. Neighbouring literals without a comma between them are
// joined by the compiler, which is how long texts span several source lines. A forgotten comma
// between two languages therefore still compiles: French and Italian would merge into one text and
// the last member would become null. A row with too few texts likewise compiles, with null in the
// remaining members. Only the order of the ids is checked at compile time, so count the commas
// when editing a row.
struct CStringRow {
    // The sort key of the table and the value FindString searches for. A new row goes to its
    // sorted place, not to the end: a text with the unused id 1108 belongs between 1107 and 1120.
    // Gaps need no filler rows, since an unknown id gives null. Some texts occur under more than
    // one id, for example "Seite %1 von %2" under 1270 and 2026 or "Art" under 1151 and 1432; each
    // id is looked up by itself, so changing one leaves the other as it was.
    int nId;
    // Also the text returned for a language value outside the enumeration. The spelling has ss
    // where other German texts use ß, as in "Schliessen" and "gross", and new rows should keep to
    // that. Limits quoted in a message, such as 9'999'999'999.99 in row 1104 or -99.99 to 1000 in
    // row 1839, are plain wording: nothing in this table enforces them, so they must be changed
    // together with the code that does, and in all three languages.
    const char* pszGerman;
    // Punctuation and spacing are part of the translation. French sets a space before a colon or
    // question mark, so row 1463 reads "Date : %s" beside "Datum: %s", and quotation marks differ
    // as well. Code that shows a label such as 1041 or 1312 therefore must not append a colon of
    // its own. In row 1600 the placeholder follows the colon directly in each language, so any
    // space or line break between them has to come with the inserted text.
    const char* pszFrench;
    // The last member, and so the first to be null when a row is short of a text. There is no
    // fallback to another language: a null here makes FindString return null for Italian even
    // though the German and French texts exist. Texts that read the same everywhere, such as the
    // hierarchy codes 1055 to 1061, are for that reason written out three times.
    const char* pszItalian;
};

// clang-format off
constexpr CStringRow kStrings[] = {
    // Document string: window title, (empty), document type, (empty), default
    // extension, registry type, type description.
    {128,
     "Tessaro\n\nSIA451\n\n.VSIA\nTessaro.Document\nSIA451 Document",
     "Tessaron\n\nSIA451\n\n.VSIA\nTessaro.Document\nDocument SIA451",
     "Tessarino\n\nSIA451\n\n.VSIA\nTessaro.Document\nDocumento SIA451"},

    // Catalogue kinds of the B record. A file's kind is compared with 1001
    // and 1002 of all three languages; 1000 heads the catalogue column of a
    // tender without catalogue records.
    {1000, "NPK", "CAT", "CPN"},
    {1001, "BKP", "CFC", "CCC"},
    {1002, "SKP", "CFH", "CCO"},

    {1003,
     "Die SIA-451-Datei ist vom falschen Typ.\nEinlesen abgebrochen",
     "Le fichier SIA 451 n'est pas du bon type.\nLecture interrompue",
     "Il file SIA 451 è di tipo errato.\nLettura interrotta"},
    {1004, "per", "par", "per"},

    // Items of the grid's context menu.
    {1005, "Volltext", "Texte intégral", "Testo completo"},
    {1006, "Kurztext", "Texte abrégé", "Testo breve"},
    {1007, "Suchtitel", "Titres de recherche", "Titoli di ricerca"},
    {1008, "Spalte Einheit sichtbar", "Colonne unité visible", "Colonna unità visibile"},
    {1009, "Mengengliederungen sichtbar", "Décompositions des quantités visibles",
     "Suddivisioni delle quantità visibili"},
    {1010, "Hierarchie sichtbar", "Hiérarchie visible", "Gerarchia visibile"},
    {1011, "Eingabespalte grau hinterlegen", "Colonne de saisie sur fond gris",
     "Colonna di immissione su sfondo grigio"},

    // Quantity kinds "A", "B", "C", "J", "K", "L", "Q", "R", "S", "W".
    {1014, "Vorausmass durch Planer", "Avant-métré par le planificateur",
     "Premisurazione del progettista"},
    {1015, "Festmenge durch Planer", "Quantité fixe par le planificateur",
     "Quantità fissa del progettista"},
    {1016, "Festmenge durch Unternehmer", "Quantité fixe par l'entrepreneur",
     "Quantità fissa dell'impresa"},
    {1017, "Eventualposition mit Vorausmass durch den Planer, einzurechnen",
     "Position éventuelle avec avant-métré par le planificateur, à inclure",
     "Posizione eventuale con premisurazione del progettista, da includere"},
    {1018, "Eventualposition mit Festmenge durch den Planer, einzurechnen",
     "Position éventuelle avec quantité fixe par le planificateur, à inclure",
     "Posizione eventuale con quantità fissa del progettista, da includere"},
    {1019, "Eventualposition mit Festmenge durch den Unternehmer, einzurechnen",
     "Position éventuelle avec quantité fixe par l'entrepreneur, à inclure",
     "Posizione eventuale con quantità fissa dell'impresa, da includere"},
    {1020, "Eventualposition mit Vorausmass durch den Planer, nicht einzurechnen",
     "Position éventuelle avec avant-métré par le planificateur, à ne pas inclure",
     "Posizione eventuale con premisurazione del progettista, da non includere"},
    {1021, "Eventualposition mit Festmenge durch den Planer, nicht einzurechnen",
     "Position éventuelle avec quantité fixe par le planificateur, à ne pas inclure",
     "Posizione eventuale con quantità fissa del progettista, da non includere"},
    {1022, "Eventualposition mit Festmenge durch den Unternehmer, nicht einzurechnen",
     "Position éventuelle avec quantité fixe par l'entrepreneur, à ne pas inclure",
     "Posizione eventuale con quantità fissa dell'impresa, da non includere"},
    {1023, "Per-Position", "Position « par »", "Posizione «per»"},

    // Printing of the totals.
    {1024, "Konnte Printer nicht initialisieren.", "Impossible d'initialiser l'imprimante.",
     "Impossibile inizializzare la stampante."},
    {1025, "Konnte keine neue Seite starten.", "Impossible de commencer une nouvelle page.",
     "Impossibile iniziare una nuova pagina."},

    {1030, "Text 60 Zeichen", "Texte 60 caractères", "Testo 60 caratteri"},

    // Reading and saving a tender.
    {1031,
     "Das gewählte File ist kein SIA-File (IfA 92).\n"
     "Ein SIA-File muss mit \".0xS\" enden (wobei x eine Zahl sein muss).",
     "Le fichier choisi n'est pas un fichier SIA (IfA 92).\n"
     "Un fichier SIA doit se terminer par \".0xS\" (x devant être un chiffre).",
     "Il file scelto non è un file SIA (IfA 92).\n"
     "Un file SIA deve terminare con \".0xS\" (dove x deve essere una cifra)."},
    {1032,
     "Die Datei %s konnte nicht gefunden werden.\n"
     "(Falls Sie von Disketten laden, legen Sie bitte\ndie nächste Diskette ein).",
     "Le fichier %s est introuvable.\n"
     "(Si vous chargez depuis des disquettes, veuillez insérer\nla disquette suivante).",
     "Impossibile trovare il file %s.\n"
     "(Se state caricando da dischetti, inserite\nil dischetto successivo)."},
    {1033, "Speichern beendet.", "Enregistrement terminé.", "Salvataggio terminato."},
    {1034, "Speichern konnte nicht erfolgreich\nbeendet werden.",
     "L'enregistrement n'a pas pu\nêtre mené à bien.",
     "Non è stato possibile\nportare a termine il salvataggio."},
    {1035, "Die Datei %s besteht bereits. Bitte löschen Sie diese zuerst.",
     "Le fichier %s existe déjà. Veuillez d'abord le supprimer.",
     "Il file %s esiste già. Eliminatelo prima."},
    {1036, "Die Datei %s konnte nicht geöffnet werden.",
     "Impossible d'ouvrir le fichier %s.",
     "Impossibile aprire il file %s."},
    {1037,
     "Diese Version der Varnhold-SIA-Datei\n"
     "wird von dieser Programmversion nicht unterstützt.\n"
     "Die Datei konnte nicht geöffnet werden.",
     "Cette version du fichier SIA Varnhold\n"
     "n'est pas prise en charge par cette version du programme.\n"
     "Le fichier n'a pas pu être ouvert.",
     "Questa versione del file SIA Varnhold\n"
     "non è supportata da questa versione del programma.\n"
     "Impossibile aprire il file."},

    // Sending by e-mail.
    {1038,
     "Es wurde kein MAPI-fähiges Mailprogramm gefunden.\n"
     "Es kann keine E-Mail-Nachricht erzeugt werden.",
     "Aucun programme de messagerie compatible MAPI n'a été trouvé.\n"
     "Impossible de créer un message e-mail.",
     "Non è stato trovato alcun programma di posta compatibile MAPI.\n"
     "Impossibile creare un messaggio e-mail."},
    {1039, "Das Verzeichnis %s konnte nicht erstellt werden.",
     "Impossible de créer le répertoire %s.",
     "Impossibile creare la cartella %s."},
    {1040, "Die Datei ist nicht gespeichert.\nBitte speichern Sie zuerst.",
     "Le fichier n'est pas enregistré.\nVeuillez d'abord l'enregistrer.",
     "Il file non è salvato.\nSalvatelo prima."},

    // Labels of the packed file's description.
    {1041, "Prj-ID:", "ID proj.:", "ID prog.:"},
    {1042, "Prj-Bezeichnung:", "Désignation proj.:", "Denominazione prog.:"},
    {1043, "Dok-ID:", "ID doc.:", "ID doc.:"},
    {1044, "SIA Version:", "Version SIA:", "Versione SIA:"},

    // Page header of the printed bill.
    {1045, "Angebot vom", "Offre du", "Offerta del"},
    {1046, "Seite", "Page", "Pagina"},

    // File dialog filters: description and pattern pairs, tab separated and
    // ended by an empty pair. The first filter of the open dialog is the one
    // it starts with: every file a tender can be opened from, any file of a
    // set (.01S to .099S) and a packed file.
    {1047,
     "Alle SIA-Dateien\t*.0?S;*.0??S;*.VSIA\t"
     "SIA-451-Dateien (*.01s)\t*.01S\tVarnhold-SIA-Dateien (*.VSIA)\t*.VSIA\t\t",
     "Tous les fichiers SIA\t*.0?S;*.0??S;*.VSIA\t"
     "Fichiers SIA-451 (*.01s)\t*.01S\tFichiers SIA Varnhold (*.VSIA)\t*.VSIA\t\t",
     "Tutti i file SIA\t*.0?S;*.0??S;*.VSIA\t"
     "File SIA-451 (*.01s)\t*.01S\tFile SIA Varnhold (*.VSIA)\t*.VSIA\t\t"},
    {1048, "SIA-451-Dateien (*.0%dS)\t*.0%dS\t\t",
     "Fichiers SIA-451 (*.0%dS)\t*.0%dS\t\t",
     "File SIA-451 (*.0%dS)\t*.0%dS\t\t"},
    {1049, "SIA-451-Dateien (*.01E)\t*.01E\t\t",
     "Fichiers SIA-451 (*.01E)\t*.01E\t\t",
     "File SIA-451 (*.01E)\t*.01E\t\t"},

    // Column headings of the position grid and the totals.
    {1050, "Bezeichnung", "Désignation", "Descrizione"},
    {1051, "Betrag", "Montant", "Importo"},
    {1052, "NPK-Position", "Position CAT", "Posizione CPN"},
    {1053, "Preis", "Prix", "Prezzo"},
    {1054, "EH", "UN", "UM"},
    // Hierarchy labels are the codes of the format and read the same everywhere.
    {1055, ":OGL", ":OGL", ":OGL"},
    {1056, ":PSL", ":PSL", ":PSL"},
    {1057, ":VARG", ":VARG", ":VARG"},
    {1058, ":VAR", ":VAR", ":VAR"},
    {1059, ":LNR", ":LNR", ":LNR"},
    {1060, ":EKG", ":EKG", ":EKG"},
    {1061, ":ET", ":ET", ":ET"},
    {1062, "Kapitel %s (%s): %s", "Chapitre %s (%s) : %s", "Capitolo %s (%s): %s"},
    {1063, "Vorausmass", "Avant-métré", "Premisurazione"},

    {1064,
     "Dieses Programm kann keine Dateien aus dem Temp-Verzeichnis öffnen.\n"
     "Bitte kopieren Sie die Datei zuerst um.",
     "Ce programme ne peut pas ouvrir de fichiers du répertoire temporaire.\n"
     "Veuillez d'abord copier le fichier ailleurs.",
     "Questo programma non può aprire file dalla cartella temporanea.\n"
     "Copiate prima il file in un'altra cartella."},

    // Texts of our own code (command-line tool and friends).
    {1100, "Die Ausschreibung %s konnte nicht geladen werden.",
     "L'appel d'offres %s n'a pas pu être chargé.",
     "Impossibile caricare il capitolato d'appalto %s."},
    {1101, "Verwendung:", "Utilisation :", "Uso:"},
    {1102, "Die Datei %s wurde seit dem Einlesen verändert oder gehört nicht zu dieser Ausschreibung.\nEs wurde nichts gespeichert.",
     "Le fichier %s a été modifié depuis sa lecture ou n'appartient pas à cet appel d'offres.\nRien n'a été enregistré.",
     "Il file %s è stato modificato dopo la lettura o non appartiene a questo capitolato.\nNon è stato salvato nulla."},
    {1103, "Der Preis der Position %s kann nicht gespeichert werden: ihre Mengenzeile in der Datei %s ist zu kurz.\nEs wurde nichts gespeichert.",
     "Le prix de la position %s ne peut pas être enregistré : sa ligne de quantité dans le fichier %s est trop courte.\nRien n'a été enregistré.",
     "Il prezzo della posizione %s non può essere salvato: la sua riga di quantità nel file %s è troppo corta.\nNon è stato salvato nulla."},
    {1104, "Der Preis %s der Position %s passt nicht in das Preisfeld (höchstens 9'999'999'999.99).\nEs wurde nichts gespeichert.",
     "Le prix %s de la position %s ne tient pas dans le champ de prix (au plus 9'999'999'999.99).\nRien n'a été enregistré.",
     "Il prezzo %s della posizione %s non entra nel campo del prezzo (al massimo 9'999'999'999.99).\nNon è stato salvato nulla."},
    {1105, "Die Hierarchiedatei %s ist beschädigt und wurde nicht eingelesen.",
     "Le fichier de hiérarchie %s est endommagé et n'a pas été lu.",
     "Il file di gerarchia %s è danneggiato e non è stato letto."},
    {1106, "Die Datei %s ist beschädigt oder unvollständig und konnte nicht entpackt werden.",
     "Le fichier %s est endommagé ou incomplet et n'a pas pu être décompressé.",
     "Il file %s è danneggiato o incompleto e non ha potuto essere decompresso."},
    {1107, "Der Preis %s der Position %s ist keine Zahl.\nErlaubt sind Ziffern mit höchstens einem Dezimalpunkt oder -komma, zum Beispiel 1'250.50 oder 12,5.",
     "Le prix %s de la position %s n'est pas un nombre.\nSont admis des chiffres avec au plus un point ou une virgule décimale, par exemple 1'250.50 ou 12,5.",
     "Il prezzo %s della posizione %s non è un numero.\nSono ammesse cifre con al massimo un punto o una virgola decimale, ad esempio 1'250.50 o 12,5."},
    {1120, "%s ist keine Datei, sondern ein Ordner oder ein Gerät, und wurde nicht eingelesen.",
     "%s n'est pas un fichier mais un dossier ou un périphérique ; il n'a pas été lu.",
     "%s non è un file ma una cartella o un dispositivo e non è stato letto."},
    {1121, "Die Datei %s kann nicht gelesen werden.",
     "Le fichier %s ne peut pas être lu.",
     "Il file %s non può essere letto."},
    {1122, "Die Datei %s ist leer.",
     "Le fichier %s est vide.",
     "Il file %s è vuoto."},
    {1123, "Die Datei %s ist unvollständig: ihr fehlt ein gültiger Schlusssatz (Z).",
     "Le fichier %s est incomplet : il lui manque un enregistrement final (Z) valable.",
     "Il file %s è incompleto: manca un record finale (Z) valido."},
    {1124, "Für %s reicht der Arbeitsspeicher nicht aus. Es wurde nichts verändert.",
     "La mémoire ne suffit pas pour %s. Rien n'a été modifié.",
     "La memoria non basta per %s. Non è stato modificato nulla."},
    {1125, "Die Mengenzeilen der Positionen %s endeten vor dem Preisfeld; sie wurden bis dorthin mit Leerzeichen verlängert.",
     "Les lignes de quantité des positions %s se terminaient avant le champ de prix ; elles ont été complétées par des espaces jusque-là.",
     "Le righe di quantità delle posizioni %s finivano prima del campo del prezzo; sono state completate con spazi fino a lì."},
    {1126, "Ein unterbrochenes Speichern wurde abgeschlossen: %s.",
     "Un enregistrement interrompu a été achevé : %s.",
     "Un salvataggio interrotto è stato completato: %s."},
    {1127, "Die Datei %s ist abgeschnitten: ihre letzte Zeile bricht mitten im Satz ab, und der Schlusssatz (Z) fehlt.",
     "Le fichier %s est tronqué : sa dernière ligne s'arrête au milieu d'un enregistrement et l'enregistrement final (Z) manque.",
     "Il file %s è troncato: la sua ultima riga si interrompe a metà di un record e manca il record finale (Z)."},
    {1128, "%s gehört zum geöffneten Angebot und wird nicht überschrieben. Bitte wählen Sie einen anderen Namen oder Ordner.",
     "%s fait partie de l'offre ouverte et n'est pas écrasé. Veuillez choisir un autre nom ou un autre dossier.",
     "%s fa parte dell'offerta aperta e non viene sovrascritto. Scegliere un altro nome o un'altra cartella."},
    {1129, "%s gehört zu einem anderen Angebot gleichen Namens und würde mit den neuen Dateien gelesen. Bitte wählen Sie einen anderen Namen oder Ordner.",
     "%s appartient à une autre offre du même nom et serait lu avec les nouveaux fichiers. Veuillez choisir un autre nom ou un autre dossier.",
     "%s appartiene a un'altra offerta con lo stesso nome e verrebbe letto insieme ai nuovi file. Scegliere un altro nome o un'altra cartella."},
    {1140, "%s von %s Zeilen mit Preis · Total %s",
     "%s lignes sur %s avec prix · Total %s",
     "%s righe su %s con prezzo · Totale %s"},
    {1141, "1 Zeile hat keinen Preis. Trotzdem senden?",
     "1 ligne n'a pas de prix. Envoyer quand même ?",
     "1 riga non ha un prezzo. Inviare comunque?"},
    {1142, "%s Zeilen haben keinen Preis. Trotzdem senden?",
     "%s lignes n'ont pas de prix. Envoyer quand même ?",
     "%s righe non hanno un prezzo. Inviare comunque?"},
    {1143, "Es wurde nichts eingefügt: \"%s\" in Zeile %s der Zwischenablage (für Position %s) ist kein Preis.",
     "Rien n'a été collé : « %s » à la ligne %s du presse-papiers (pour la position %s) n'est pas un prix.",
     "Non è stato incollato nulla: \"%s\" alla riga %s degli appunti (per la posizione %s) non è un prezzo."},
    {1144, "Excel-Arbeitsmappe (*.xlsx)\t*.xlsx\tCSV-Datei (*.csv)\t*.csv\t\t",
     "Classeur Excel (*.xlsx)\t*.xlsx\tFichier CSV (*.csv)\t*.csv\t\t",
     "Cartella di lavoro Excel (*.xlsx)\t*.xlsx\tFile CSV (*.csv)\t*.csv\t\t"},
    {1145, "Preise (*.xlsx, *.ods, *.csv, *.tsv, *.01S, *.VSIA)\t*.xlsx;*.ods;*.csv;*.tsv;*.01S;*.VSIA\t\t",
     "Prix (*.xlsx, *.ods, *.csv, *.tsv, *.01S, *.VSIA)\t*.xlsx;*.ods;*.csv;*.tsv;*.01S;*.VSIA\t\t",
     "Prezzi (*.xlsx, *.ods, *.csv, *.tsv, *.01S, *.VSIA)\t*.xlsx;*.ods;*.csv;*.tsv;*.01S;*.VSIA\t\t"},
    {1146, "Das Leistungsverzeichnis wurde nach %s exportiert.",
     "Le descriptif a été exporté vers %s.",
     "L'elenco prestazioni è stato esportato in %s."},
    {1147, "%s Werte der Zwischenablage fanden nach der letzten Zeile des Angebots keinen Platz und wurden nicht eingefügt.",
     "%s valeurs du presse-papiers n'ont plus trouvé de ligne après la dernière de l'offre et n'ont pas été collées.",
     "%s valori degli appunti non hanno più trovato una riga dopo l'ultima dell'offerta e non sono stati incollati."},

    // Spreadsheets: the bill sheet's name and headings, the import's
    // messages (%s the file or the row), the reasons of its preview and
    // its counts (new prices, changed prices, unmatched, conflicts).
    {1150, "Leistungsverzeichnis", "Descriptif", "Elenco prestazioni"},
    {1151, "Art", "Genre", "Tipo"},
    {1152, "Kapitel", "Chapitre", "Capitolo"},
    {1153, "Text", "Texte", "Testo"},
    {1154, "Zeile %s", "ligne %s", "riga %s"},
    {1155, "%s: \"%s\" ist kein Preis. Es wurde nichts übernommen.",
     "%s : « %s » n'est pas un prix. Rien n'a été repris.",
     "%s: \"%s\" non è un prezzo. Non è stato ripreso nulla."},
    {1156, "%s ist keine Tabelle, die gelesen werden kann (XLSX, ODS, CSV, TSV oder SIA-451-Ausschreibung).",
     "%s n'est pas un tableau lisible (XLSX, ODS, CSV, TSV ou appel d'offres SIA 451).",
     "%s non è una tabella leggibile (XLSX, ODS, CSV, TSV o capitolato SIA 451)."},
    {1157, "%s ist mit einem Passwort geschützt. Bitte speichern Sie die Tabelle ohne Passwort.",
     "%s est protégé par un mot de passe. Veuillez enregistrer le tableau sans mot de passe.",
     "%s è protetto da una password. Salvare la tabella senza password."},
    {1158, "%s ist beschädigt und kann nicht gelesen werden (%s).",
     "%s est endommagé et ne peut pas être lu (%s).",
     "%s è danneggiato e non può essere letto (%s)."},
    {1159, "In %s fehlt die Überschriftenzeile mit den Spalten \"%s\" und \"%s\".",
     "Dans %s, la ligne d'en-tête avec les colonnes « %s » et « %s » manque.",
     "In %s manca la riga d'intestazione con le colonne \"%s\" e \"%s\"."},
    {1160, "%s ist zu gross, um Preise daraus zu übernehmen.",
     "%s est trop grand pour en reprendre des prix.",
     "%s è troppo grande per riprenderne i prezzi."},
    {1161, "%s: Bitte wählen Sie die Endung .xlsx oder .csv.",
     "%s : veuillez choisir l'extension .xlsx ou .csv.",
     "%s: scegliere l'estensione .xlsx o .csv."},
    {1162, "%s konnte nicht geschrieben werden (%s).",
     "Impossible d'écrire %s (%s).",
     "Impossibile scrivere %s (%s)."},
    {1163, "keine solche Position in dieser Ausschreibung", "pas de telle position dans cet appel d'offres",
     "nessuna posizione simile in questo capitolato"},
    {1164, "die Position hat keine solche Mengenzeile", "la position n'a pas une telle ligne de quantité",
     "la posizione non ha una tale riga di quantità"},
    {1165, "Einheit %s statt %s", "unité %s au lieu de %s", "unità %s invece di %s"},
    {1166, "verschiedene Preise: %s", "prix différents : %s", "prezzi diversi: %s"},
    {1167, "%s neue Preise, %s geänderte Preise, %s ohne Treffer, %s Konflikte",
     "%s nouveaux prix, %s prix modifiés, %s sans correspondance, %s conflits",
     "%s nuovi prezzi, %s prezzi modificati, %s senza corrispondenza, %s conflitti"},
    {1168, "Position %s in %s", "position %s dans %s", "posizione %s in %s"},
    {1170, "%s wird gerade von einem anderen Programm gespeichert. Es wurde nichts gespeichert; bitte versuchen Sie es in einem Augenblick noch einmal.",
     "%s est en train d'être enregistré par un autre programme. Rien n'a été enregistré ; veuillez réessayer dans un instant.",
     "%s è in corso di salvataggio da parte di un altro programma. Non è stato salvato nulla; riprovare tra un momento."},
    {1180, "Betrag zu gross", "montant trop grand", "importo troppo grande"},
    {1181, "Der Befehl «%s» ist fehlgeschlagen (%s).\nDie Ausschreibung und ihre noch nicht gespeicherten Preise bleiben, wie sie waren.",
     "La commande « %s » a échoué (%s).\nL'appel d'offres et ses prix non encore enregistrés restent tels qu'ils étaient.",
     "Il comando «%s» non è riuscito (%s).\nIl capitolato e i suoi prezzi non ancora salvati restano come erano."},
    {1182, "zu wenig Arbeitsspeicher", "mémoire insuffisante", "memoria insufficiente"},
    {1190, "%s ist schreibgeschützt und wurde nicht ersetzt.",
     "%s est protégé en écriture et n'a pas été remplacé.",
     "%s è protetto da scrittura e non è stato sostituito."},
    {1191, "%s ist schreibgeschützt. Möchten Sie die Datei trotzdem ersetzen?",
     "%s est protégé en écriture. Voulez-vous quand même le remplacer ?",
     "%s è protetto da scrittura. Sostituirlo comunque?"},
    {1192, "%s wurde nicht geschrieben: Das Leistungsverzeichnis braucht %s Zeilen, ein Tabellenblatt fasst höchstens %s.",
     "%s n'a pas été écrit : le descriptif demande %s lignes, une feuille en contient au plus %s.",
     "%s non è stato scritto: l'elenco delle prestazioni richiede %s righe, un foglio ne contiene al massimo %s."},
    {1200, "%s: Die Zelle enthält einen Wahrheitswert (WAHR oder FALSCH), keinen Preis. Es wurde nichts übernommen.",
     "%s : la cellule contient une valeur logique (VRAI ou FAUX), pas un prix. Rien n'a été repris.",
     "%s: la cella contiene un valore logico (VERO o FALSO), non un prezzo. Non è stato ripreso nulla."},
    {1201, "%s: Die Zelle enthält ein Datum oder eine Uhrzeit, keinen Preis. Es wurde nichts übernommen.",
     "%s : la cellule contient une date ou une heure, pas un prix. Rien n'a été repris.",
     "%s: la cella contiene una data o un'ora, non un prezzo. Non è stato ripreso nulla."},
    {1202, "%s: Das Blatt \"%s\" ist zu gross, um Preise daraus zu übernehmen.",
     "%s : la feuille « %s » est trop grande pour en reprendre des prix.",
     "%s: il foglio \"%s\" è troppo grande per riprenderne i prezzi."},
    {1215, "%s: Die Position %s hat beim Preisfeld %s eine Mengenzeile in Datei %s und in Datei %s; bitte die Datei mit angeben (Datei:Stelle).",
     "%s : la position %s a une ligne de quantité au champ de prix %s dans le fichier %s et dans le fichier %s ; veuillez indiquer le fichier (fichier:position).",
     "%s: la posizione %s ha una riga di quantità al campo del prezzo %s nel file %s e nel file %s; indicare anche il file (file:posizione)."},
    {1216, "jede Mengenzeile der Position ist schon von einer anderen Zeile benannt",
     "chaque ligne de quantité de la position est déjà désignée par une autre ligne",
     "ogni riga di quantità della posizione è già indicata da un'altra riga"},

    // The window: the caption's mark of a tender whose files cannot be
    // written; a save that failed before the tender is closed or replaced
    // (%s the tender), and the button that goes on with Save As; a Save As
    // that replaces existing files (%s the folder, then the files, one a
    // line); saving before a mail.
    {1230, "[schreibgeschützt]", "[lecture seule]", "[sola lettura]"},
    {1231, "Die Änderungen in %s wurden nicht gespeichert. Unter einem anderen Namen oder in einem anderen Ordner speichern?",
     "Les modifications de %s n'ont pas été enregistrées. Les enregistrer sous un autre nom ou dans un autre dossier ?",
     "Le modifiche di %s non sono state salvate. Salvarle con un altro nome o in un'altra cartella?"},
    {1232, "Speichern &unter...", "Enregistrer &sous...", "Salva &con nome..."},
    {1233, "In %s gibt es diese Dateien schon; sie werden ersetzt:\n%s\nErsetzen?",
     "Ces fichiers existent déjà dans %s et seront remplacés :\n%s\nLes remplacer ?",
     "Questi file esistono già in %s e saranno sostituiti:\n%s\nSostituirli?"},
    {1234, "Die Preise sind noch nicht gespeichert, und die E-Mail nimmt die Dateien, wie sie gespeichert sind. Jetzt speichern und dann die E-Mail erstellen?",
     "Les prix ne sont pas encore enregistrés, et le courriel emporte les fichiers tels qu'ils sont enregistrés. Enregistrer maintenant, puis créer le courriel ?",
     "I prezzi non sono ancora salvati, e l'e-mail porta i file così come sono salvati. Salvare ora e poi creare l'e-mail?"},

    // Pasting into the grid: no column of prices to be told, a position of
    // the clipboard missing or with another number of price rows (the
    // position, the rows of the clipboard, those of the bill); the
    // status note of a typed price rounded to the cent.
    {1250, "Es wurde nichts eingefügt: In der Zwischenablage ist nicht zu erkennen, welche Spalte die Preise enthält. Kopieren Sie nur die Spalte mit den Preisen.",
     "Rien n'a été collé : on ne peut pas reconnaître quelle colonne du presse-papiers contient les prix. Copiez uniquement la colonne des prix.",
     "Non è stato incollato nulla: non si riconosce quale colonna degli appunti contiene i prezzi. Copiare solo la colonna dei prezzi."},
    {1251, "Es wurde nichts eingefügt: Die Position %s aus der Zwischenablage gibt es in diesem Angebot nicht.",
     "Rien n'a été collé : la position %s du presse-papiers n'existe pas dans cette offre.",
     "Non è stato incollato nulla: la posizione %s degli appunti non esiste in questa offerta."},
    {1252, "Es wurde nichts eingefügt: Für Position %s hat die Zwischenablage %s Preiszeilen, das Angebot zeigt %s.",
     "Rien n'a été collé : pour la position %s, le presse-papiers a %s lignes de prix, l'offre en montre %s.",
     "Non è stato incollato nulla: per la posizione %s gli appunti hanno %s righe di prezzo, l'offerta ne mostra %s."},
    {1253, "Preis auf den Rappen gerundet: %s → %s",
     "Prix arrondi au centime : %s → %s",
     "Prezzo arrotondato al centesimo: %s → %s"},

    // The printed bill: "Seite 2 von 5"; a chapter's total (%1 the chapter,
    // %2 its title, which may be empty) and the offer's; the legend of the
    // brackets of quantities and amounts, also the tooltip of those cells.
    {1270, "Seite %1 von %2", "Page %1 sur %2", "Pagina %1 di %2"},
    {1271, "Total Kapitel %1 %2", "Total chapitre %1 %2", "Totale capitolo %1 %2"},
    {1272, "Total Angebot", "Total de l'offre", "Totale dell'offerta"},
    {1273, "Menge in ( ): Festmenge durch Planer; in [ ]: Festmenge durch Unternehmer.",
     "Quantité entre ( ) : quantité fixe par le planificateur ; entre [ ] : quantité fixe "
     "par l'entrepreneur.",
     "Quantità tra ( ): quantità fissa del progettista; tra [ ]: quantità fissa "
     "dell'impresa."},
    {1274, "Betrag in ( ): zählt nicht im Total (Eventualposition nicht einzurechnen, "
     "nicht gewählte Variante). Per-Positionen zählen nicht.",
     "Montant entre ( ) : ne compte pas dans le total (position éventuelle à ne pas "
     "inclure, variante non choisie). Les positions « per » ne comptent pas.",
     "Importo tra ( ): non conta nel totale (posizione eventuale da non includere, "
     "variante non scelta). Le posizioni «per» non contano."},
    // The import's preview: column headings, what happens to each line
    // (%s why nothing is taken), a price rounded to the cent (%1 as the
    // source writes it, %2 the price taken), and the counts, one and many.
    {1275, "Alter Preis", "Ancien prix", "Prezzo attuale"},
    {1276, "Neuer Preis", "Nouveau prix", "Nuovo prezzo"},
    {1277, "Was geschieht", "Effet", "Esito"},
    {1278, "erhält einen Preis", "reçoit un prix", "riceve un prezzo"},
    {1279, "Preis wird geändert", "le prix change", "il prezzo cambia"},
    {1280, "nicht übernommen: %s", "non repris : %s", "non ripreso: %s"},
    {1281, "Konflikt, nicht übernommen: %s", "conflit, non repris : %s",
     "conflitto, non ripreso: %s"},
    {1282, "gerundet: %1 → %2", "arrondi : %1 → %2", "arrotondato: %1 → %2"},
    {1283, "%s neuer Preis", "%s nouveau prix", "%s nuovo prezzo"},
    {1284, "%s neue Preise", "%s nouveaux prix", "%s nuovi prezzi"},
    {1285, "%s geänderter Preis", "%s prix modifié", "%s prezzo modificato"},
    {1286, "%s geänderte Preise", "%s prix modifiés", "%s prezzi modificati"},
    {1287, "%s ohne Treffer", "%s sans correspondance", "%s senza corrispondenza"},
    {1288, "%s Konflikt", "%s conflit", "%s conflitto"},
    {1289, "%s Konflikte", "%s conflits", "%s conflitti"},
    {1290, "Hinweis: Seit dem Einlesen von einem anderen Programm verändert: %s. Die neuen Dateien enthalten die Ausschreibung, wie sie eingelesen wurde, mit Ihren Preisen; die Originale blieben unberührt.",
     "Remarque : modifié par un autre programme depuis la lecture : %s. Les nouveaux fichiers contiennent l'appel d'offres tel qu'il a été lu, avec vos prix ; les originaux n'ont pas été touchés.",
     "Nota: modificato da un altro programma dopo la lettura: %s. I nuovi file contengono il capitolato così come è stato letto, con i vostri prezzi; gli originali non sono stati toccati."},
    {1291, "Die Datei %1 konnte nicht gespeichert werden: %2.",
     "Le fichier %1 n'a pas pu être enregistré : %2.",
     "Non è stato possibile salvare il file %1: %2."},
    {1292, "Speichern Sie die Offerte mit «Speichern unter» unter einem anderen Namen oder in einem anderen Ordner.",
     "Enregistrez l'offre avec « Enregistrer sous » sous un autre nom ou dans un autre dossier.",
     "Salvate l'offerta con «Salva con nome» con un altro nome o in un'altra cartella."},
    {1293, "die Datei ist schreibgeschützt", "le fichier est protégé en écriture",
     "il file è protetto da scrittura"},
    {1294, "der Datenträger ist schreibgeschützt", "le support de données est protégé en écriture",
     "il supporto dati è protetto da scrittura"},
    {1295, "Sie haben keine Berechtigung, in diese Datei oder ihren Ordner zu schreiben",
     "vous n'avez pas le droit d'écrire dans ce fichier ou dans son dossier",
     "non avete l'autorizzazione a scrivere in questo file o nella sua cartella"},
    {1296, "der Datenträger ist voll", "le support de données est plein",
     "il supporto dati è pieno"},
    {1297, "der Datenträger meldet einen Lese- oder Schreibfehler",
     "le support de données signale une erreur de lecture ou d'écriture",
     "il supporto dati segnala un errore di lettura o di scrittura"},
    {1298, "die Datei oder ihr Ordner ist nicht mehr vorhanden",
     "le fichier ou son dossier n'existe plus", "il file o la sua cartella non esiste più"},
    {1299, "sie ist keine gewöhnliche Datei", "ce n'est pas un fichier ordinaire",
     "non è un file ordinario"},
    {1300, "Systemfehler %1 (%2)", "erreur système %1 (%2)", "errore di sistema %1 (%2)"},
    {1301, "der Grund ist nicht bekannt", "la raison n'est pas connue", "il motivo non è noto"},
    // The command-line tool: its usage and its messages.
    {1302, "unbekannte Option %s", "option inconnue %s", "opzione sconosciuta %s"},
    {1303, "unerwartetes Argument %s", "argument inattendu %s", "argomento inatteso %s"},
    {1304, "es fehlt %s", "il manque %s", "manca %s"},
    {1305, "die Argumente passen nicht zu %s", "les arguments ne conviennent pas à %s", "gli argomenti non corrispondono a %s"},
    {1306, "Mehr dazu: %s", "Pour en savoir plus : %s", "Per saperne di più: %s"},
    {1307, "die Ausgabe konnte nicht geschrieben werden", "la sortie n'a pas pu être écrite", "non è stato possibile scrivere l'output"},
    {1308, "%s: die Endung muss .xlsx oder .csv sein", "%s : l'extension doit être .xlsx ou .csv", "%s: l'estensione deve essere .xlsx o .csv"},
    {1309, "%s: keine gepackte Datei", "%s : pas un fichier compressé", "%s: non è un file compresso"},
    {1310, "%s: kann nicht gelesen werden", "%s : ne peut pas être lu", "%s: non può essere letto"},
    {1311, "Datei %s:", "Fichier %s :", "File %s:"},
    {1312, "Positionen:", "Positions :", "Posizioni:"},
    {1313, "Kopfdaten und Dateien der Ausschreibung", "en-tête et fichiers de la soumission", "intestazione e file del capitolato"},
    {1314, "die Positionen mit Mengen, Preisen und Beträgen", "les positions avec quantités, prix et montants", "le posizioni con quantità, prezzi e importi"},
    {1315, "die Totale je Kapitel und das Total", "les totaux par chapitre et le total", "i totali per capitolo e il totale"},
    {1316, "die Konditionen und die Angebotssumme; --set ändert eine und speichert", "les conditions et le montant de l'offre ; --set en modifie une et enregistre", "le condizioni e la somma dell'offerta; --set ne modifica una e salva"},
    {1317, "setzt Preise und speichert die Ausschreibung", "fixe des prix et enregistre la soumission", "imposta prezzi e salva il capitolato"},
    {1318, "schreibt das Leistungsverzeichnis als Tabelle", "écrit le descriptif comme tableur", "scrive il capitolato come foglio di calcolo"},
    {1319, "übernimmt Preise aus einer Tabelle, Preisliste oder früheren Ausschreibung", "reprend des prix d'un tableur, d'une liste de prix ou d'une soumission antérieure", "riprende prezzi da un foglio, un listino o un capitolato precedente"},
    {1320, "packt die Ausschreibung in eine .VSIA-Datei", "compresse la soumission dans un fichier .VSIA", "comprime il capitolato in un file .VSIA"},
    {1321, "packt eine .VSIA-Datei neben sich aus", "décompresse un fichier .VSIA à côté de lui", "decomprime un file .VSIA accanto a sé"},
    {1322, "Sprache der Meldungen", "langue des messages", "lingua dei messaggi"},
    {1323, "Ausgabe als JSON (docs/cli-json.md)", "sortie en JSON (docs/cli-json.md)", "output in JSON (docs/cli-json.md)"},
    {1324, "behält eine unkomprimierte Kopie der Hierarchiedatei", "garde une copie non compressée du fichier de hiérarchie", "conserva una copia non compressa del file di gerarchia"},
    {1325, "zeigt diese Hilfe", "affiche cette aide", "mostra questo aiuto"},
    {1326, "zeigt die Version", "affiche la version", "mostra la versione"},
    {1327, "unbekannter Befehl %s", "commande inconnue %s", "comando sconosciuto %s"},
    {1328, "%s ist kein Wert für %s", "%s n'est pas une valeur pour %s", "%s non è un valore per %s"},
    // The program's own usage (tessaro --help).
    {1329, "das Hauptfenster, mit FILE geladen", "la fenêtre principale, avec FILE chargé",
     "la finestra principale, con FILE caricato"},
    {1330, "zeichnet das Hauptfenster mit FILE in ein PNG", "dessine la fenêtre principale avec FILE dans un PNG",
     "disegna la finestra principale con FILE in un PNG"},
    {1331, "druckt das Leistungsverzeichnis von FILE in ein PDF", "imprime le descriptif de FILE dans un PDF",
     "stampa il capitolato di FILE in un PDF"},
    {1332, "druckt die Totale von FILE in ein PDF", "imprime les totaux de FILE dans un PDF",
     "stampa i totali di FILE in un PDF"},
    {1333, "druckt das Angebot von FILE in ein PDF", "imprime l'offre de FILE dans un PDF",
     "stampa l'offerta di FILE in un PDF"},

    // tessaro-cli: standard input and output ("-").
    {1334, "Standardeingabe", "entrée standard", "input standard"},
    {1335, "%s: in die Standardausgabe (-) schreibt export nur CSV", "%s : export n'écrit que du CSV sur la sortie standard (-)",
     "%s: export scrive solo CSV sull'output standard (-)"},
    // A price list's lines and the price changes of "price".
    {1336, "%s: %s ist keine Stelle eines Preisfelds (OFFSET oder FILE:OFFSET)",
     "%s : %s n'est pas la position d'un champ de prix (OFFSET ou FILE:OFFSET)",
     "%s: %s non è la posizione di un campo del prezzo (OFFSET o FILE:OFFSET)"},
    {1337, "%s: erwartet wird KEY=PRICE oder KEY@[FILE:]OFFSET=PRICE", "%s : forme attendue KEY=PRICE ou KEY@[FILE:]OFFSET=PRICE",
     "%s: forma attesa KEY=PRICE o KEY@[FILE:]OFFSET=PRICE"},
    {1338, "%s: die Stelle des Preisfelds fehlt", "%s : il manque la position du champ de prix",
     "%s: manca la posizione del campo del prezzo"},
    {1339, "%s: erwartet wird KEY<TAB>PRICE oder KEY<TAB>[FILE:]OFFSET<TAB>PRICE",
     "%s : forme attendue KEY<TAB>PRICE ou KEY<TAB>[FILE:]OFFSET<TAB>PRICE",
     "%s: forma attesa KEY<TAB>PRICE o KEY<TAB>[FILE:]OFFSET<TAB>PRICE"},
    {1340, "keine Position %s in dieser Ausschreibung", "pas de position %s dans cette soumission",
     "nessuna posizione %s in questo capitolato"},
    {1341, "die Position %s hat keine Mengenzeilen", "la position %s n'a pas de lignes de quantité",
     "la posizione %s non ha righe di quantità"},
    {1342, "die Position %s hat keine Mengenzeile beim Preisfeld %s", "la position %s n'a pas de ligne de quantité au champ de prix %s",
     "la posizione %s non ha una riga di quantità al campo del prezzo %s"},
    // The condition changes of "conditions --set".
    {1343, "%s: erwartet wird NAME=VALUE (Text oder Nummer einer Kondition)",
     "%s : forme attendue NAME=VALUE (texte ou numéro d'une condition)",
     "%s: forma attesa NAME=VALUE (testo o numero di una condizione)"},
    {1344, "%s: keine solche Kondition in dieser Ausschreibung", "%s : pas de telle condition dans cette soumission",
     "%s: nessuna condizione simile in questo capitolato"},
    {1345, "%s: passt auf mehr als eine Kondition", "%s : correspond à plus d'une condition",
     "%s: corrisponde a più di una condizione"},
    {1346, "%s: kein Prozentsatz", "%s : pas un pourcentage", "%s: non è una percentuale"},
    {1347, "%s: kein Betrag", "%s : pas un montant", "%s: non è un importo"},
    // "pack".
    {1348, "eine gepackte Datei hält eine einzige Ausschreibungsdatei; diese Ausschreibung hat %s Dateien",
     "un fichier compressé contient un seul fichier de soumission ; cette soumission en a %s",
     "un file compresso contiene un solo file di capitolato; questo capitolato ne ha %s"},
    {1349, "%s: eine Datei dieser Ausschreibung; die gepackte Datei braucht einen anderen Namen",
     "%s : un fichier de cette soumission ; le fichier compressé doit porter un autre nom",
     "%s: un file di questo capitolato; il file compresso deve avere un altro nome"},
    // The counts of "info" and the hierarchy columns it names.
    {1350, "Mengenzeilen:", "Lignes de quantité :", "Righe di quantità:"},
    {1351, "Textblöcke:", "Blocs de texte :", "Blocchi di testo:"},
    {1352, "Zeilen mit Preis:", "Lignes avec prix :", "Righe con prezzo:"},
    {1353, "Zeilen ohne Preis:", "Lignes sans prix :", "Righe senza prezzo:"},
    {1354, "Kapiteltitel:", "Titres de chapitre :", "Titoli di capitolo:"},
    {1355, "OGL/PSL-Titel:", "Titres OGL/PSL :", "Titoli OGL/PSL:"},
    {1356, "VARG/VAR-Titel:", "Titres VARG/VAR :", "Titoli VARG/VAR:"},
    {1357, "EKG-Titel:", "Titres EKG :", "Titoli EKG:"},
    {1358, "ET-Titel:", "Titres ET :", "Titoli ET:"},
    {1359, "Kapiteljahre:", "Années de chapitre :", "Anni di capitolo:"},
    {1360, "Kapiteltexte:", "Textes de chapitre :", "Testi di capitolo:"},
    {1361, "Gewählte Varianten:", "Variantes choisies :", "Varianti scelte:"},
    {1362, "Katalogbezeichnung:", "Désignation catalogue :", "Nome del catalogo:"},
    {1363, "Hierarchiespalten:", "Colonnes hiérarchie :", "Colonne di gerarchia:"},
    {1364, "Kapitel", "chapitre", "capitolo"},
    // A CSV file whose quoted field does not end; %s is its line.
    {1365, "Zeile %s: \" ohne schliessendes \"", "ligne %s : \" sans \" fermant", "riga %s: \" senza \" di chiusura"},
    // A price library named on the command line that is none.
    {1366, "Einstellungen nach \"?\" werden nicht übernommen; das Passwort kommt aus ~/.pgpass oder PGPASSFILE",
     "les réglages après « ? » ne sont pas repris ; le mot de passe vient de ~/.pgpass ou de PGPASSFILE",
     "le impostazioni dopo \"?\" non vengono riprese; la password viene da ~/.pgpass o da PGPASSFILE"},
    {1367, "die Datenbank fehlt (postgresql://HOST/DATABASE)", "la base de données manque (postgresql://HOST/DATABASE)",
     "manca la banca dati (postgresql://HOST/DATABASE)"},
    {1368, "Tessaro nimmt kein Passwort an; es gehört in ~/.pgpass oder in die Datei, die PGPASSFILE nennt",
     "Tessaro n'accepte pas de mot de passe ; il se met dans ~/.pgpass ou dans le fichier que nomme PGPASSFILE",
     "Tessaro non accetta password; va messa in ~/.pgpass o nel file indicato da PGPASSFILE"},
    {1369, "ein ungültiges %%-Zeichen", "un échappement %% invalide", "un escape %% non valido"},
    {1370, "ein \"[\" ohne \"]\"", "un « [ » sans « ] »", "una \"[\" senza \"]\""},
    {1371, "Text nach der Adresse", "du texte après l'adresse", "testo dopo l'indirizzo"},
    {1372, "der Port ist keine Zahl", "le port n'est pas un nombre", "la porta non è un numero"},
    {1373, "die Datei fehlt (sqlite:PATH)", "le fichier manque (sqlite:PATH)", "manca il file (sqlite:PATH)"},
    {1374, "keine Preisbibliothek (sqlite:PATH oder postgresql://HOST/DATABASE)",
     "pas une bibliothèque de prix (sqlite:PATH ou postgresql://HOST/DATABASE)",
     "non è una biblioteca prezzi (sqlite:PATH o postgresql://HOST/DATABASE)"},
    // Why a price library cannot be opened.
    {1376, "%1: die Version %2 der Datenbank ist neuer, als dieses Tessaro kennt (%3)",
     "%1 : la version %2 de la base de données est plus récente que ce que ce Tessaro connaît (%3)",
     "%1: la versione %2 della banca dati è più recente di quanto questo Tessaro conosca (%3)"},
    {1377, "kein Datenordner (HOME oder APPDATA ist nicht gesetzt)",
     "pas de dossier de données (HOME ou APPDATA n'est pas défini)",
     "nessuna cartella dei dati (HOME o APPDATA non è impostata)"},

    // The offer's conditions and its sum: the offer file, the steps, the
    // status bar.
    {1400, "Die Konditionen des Angebots in %s können nicht gelesen werden und wurden übergangen.",
     "Les conditions de l'offre dans %s ne peuvent pas être lues et ont été ignorées.",
     "Le condizioni dell'offerta in %s non possono essere lette e sono state ignorate."},
    {1401, "Die Konditionen konnten nicht in %s gespeichert werden (%s).",
     "Les conditions n'ont pas pu être enregistrées dans %s (%s).",
     "Non è stato possibile salvare le condizioni in %s (%s)."},
    {1402, "Die Konditionen %s stehen in Sätzen, die zu kurz sind oder nicht die erwartete Form haben: ihr Wert wurde nicht in die Ausschreibung, sondern in %s gespeichert.",
     "Les conditions %s se trouvent dans des enregistrements trop courts ou d'une forme inattendue : leur valeur n'a pas été écrite dans l'appel d'offres, mais dans %s.",
     "Le condizioni %s si trovano in record troppo corti o di forma inattesa: il loro valore non è stato scritto nel bando, ma in %s."},
    {1410, "Total brutto exkl. MWST", "Total brut hors TVA", "Totale lordo IVA esclusa"},
    {1411, "Zwischentotal", "Sous-total", "Subtotale"},
    {1412, "Total vor Skonto", "Total avant escompte", "Totale prima dello sconto"},
    {1413, "Total netto exkl. MWST", "Total net hors TVA", "Totale netto IVA esclusa"},
    {1414, "Rundung auf 5 Rappen", "Arrondi à 5 centimes", "Arrotondamento a 5 centesimi"},
    {1415, "Angebotssumme inkl. MWST", "Montant de l'offre TVA comprise",
     "Importo dell'offerta IVA inclusa"},
    {1416, "Angebotssumme exkl. MWST", "Montant de l'offre hors TVA",
     "Importo dell'offerta IVA esclusa"},
    {1417, "Angebot inkl. MWST %s", "Offre TVA comprise %s", "Offerta IVA inclusa %s"},
    {1418, "Angebot exkl. MWST %s", "Offre hors TVA %s", "Offerta IVA esclusa %s"},
    {1420, "Rabatt", "Rabais", "Ribasso"},
    {1421, "Abzug", "Déduction", "Deduzione"},
    {1422, "Skonto", "Escompte", "Sconto"},
    {1423, "MWST", "TVA", "IVA"},
    {1424, "Prozent", "Pour cent", "Percentuale"},
    {1425, "Pauschal", "Forfait", "Forfait"},
    // The conditions dialog.
    {1430, "Konditionen", "Conditions", "Condizioni"},
    {1431, "Kondition", "Condition", "Condizione"},
    {1432, "Art", "Genre", "Tipo"},
    {1433, "Wert", "Valeur", "Valore"},
    {1435, "&Hinzufügen", "&Ajouter", "&Aggiungi"},
    {1436, "&Entfernen", "&Supprimer", "&Rimuovi"},
    {1437, "Auf 5 &Rappen runden", "Arrondir à 5 &centimes", "Arrotondare a 5 &centesimi"},
    {1438, "Die Ausschreibung nennt %1 %% MWST; der Normalsatz ist %2 %%.",
     "L'appel d'offres indique %1 %% de TVA ; le taux normal est de %2 %%.",
     "Il bando indica il %1 %% di IVA; l'aliquota normale è del %2 %%."},
    {1439, "MWST der Ausschreibung: %1 %% (Normalsatz).",
     "TVA de l'appel d'offres : %1 %% (taux normal).",
     "IVA del bando: %1 %% (aliquota normale)."},
    {1440, "Die Konditionen enthalten keine MWST.", "Les conditions ne contiennent pas de TVA.",
     "Le condizioni non contengono l'IVA."},
    {1441, "MWST auf %1 %% &setzen", "&Mettre la TVA à %1 %%", "&Impostare l'IVA al %1 %%"},
    {1442, "MWST %1 %% hin&zufügen", "Ajouter la &TVA à %1 %%", "Aggiungere l'I&VA al %1 %%"},
    {1443, "«%s» ist kein Prozentsatz. Erlaubt sind Zahlen wie 2.5, -0,50 oder 8.1 %%.",
     "« %s » n'est pas un pourcentage. Des nombres comme 2.5, -0,50 ou 8.1 %% sont admis.",
     "«%s» non è una percentuale. Sono ammessi numeri come 2.5, -0,50 o 8.1 %%."},
    {1444, "«%s» ist kein Betrag. Erlaubt sind Zahlen wie -500, 1'250.50 oder 12,5.",
     "« %s » n'est pas un montant. Des nombres comme -500, 1'250.50 ou 12,5 sont admis.",
     "«%s» non è un importo. Sono ammessi numeri come -500, 1'250.50 o 12,5."},
    {1445, "Konditionen", "Conditions", "Condizioni"},
    // The sender dialog.
    {1450, "Absender", "Expéditeur", "Mittente"},
    {1451, "&Firma:", "&Entreprise :", "&Ditta:"},
    {1452, "&Adresse:", "&Adresse :", "&Indirizzo:"},
    {1453, "&Telefon:", "&Téléphone :", "&Telefono:"},
    {1454, "&Kontaktperson:", "&Personne de contact :", "&Persona di contatto:"},
    {1455, "&E-Mail:", "E-&mail :", "E-&mail:"},
    {1456, "Beim Speichern in den &Schlusssatz der Ausschreibung schreiben",
     "Écrire dans l'enregistrement &final de l'appel d'offres lors de l'enregistrement",
     "Scrivere nel record &finale del bando al salvataggio"},
    // The printed offer.
    {1460, "Angebot", "Offre", "Offerta"},
    {1461, "Projekt: %s", "Projet : %s", "Progetto: %s"},
    {1462, "Projekt-Nr.: %s", "N° de projet : %s", "N. progetto: %s"},
    {1463, "Datum: %s", "Date : %s", "Data: %s"},
    {1464, "Das Angebot ist gültig bis: ______________________",
     "L'offre est valable jusqu'au : ______________________",
     "L'offerta è valida fino al: ______________________"},
    {1465, "Ort, Datum: ______________________     Unterschrift: ______________________",
     "Lieu, date : ______________________     Signature : ______________________",
     "Luogo, data: ______________________     Firma: ______________________"},
    {1466, "Tel. %s", "Tél. %s", "Tel. %s"},
    {1467, "Kontakt: %s", "Contact : %s", "Contatto: %s"},
    {1468, "Angebotssumme und Konditionen", "Montant de l'offre et conditions",
     "Importo dell'offerta e condizioni"},
    // Prompts of the commands: conditions, sender, printing the offer.
    {1490, "Zeigt und ändert die Konditionen des Angebots: Rabatt, Abzüge, Skonto und MWST.\nKonditionen",
     "Affiche et modifie les conditions de l'offre : rabais, déductions, escompte et TVA.\nConditions",
     "Mostra e modifica le condizioni dell'offerta: ribasso, deduzioni, sconto e IVA.\nCondizioni"},
    {1491, "Hält den Absender des Angebots fest: Firma, Adresse, Telefon, Kontaktperson und E-Mail.\nAbsender",
     "Enregistre l'expéditeur de l'offre : entreprise, adresse, téléphone, personne de contact et e-mail.\nExpéditeur",
     "Registra il mittente dell'offerta: ditta, indirizzo, telefono, persona di contatto ed e-mail.\nMittente"},
    {1492, "Druckt das Angebot: Deckblatt mit Absender, Angebotssumme und Konditionen, die Totale je Kapitel und das Leistungsverzeichnis.\nAngebot drucken",
     "Imprime l'offre : page de garde avec l'expéditeur, le montant et les conditions, les totaux par chapitre et le descriptif.\nImprimer l'offre",
     "Stampa l'offerta: copertina con mittente, importo e condizioni, i totali per capitolo e l'elenco delle prestazioni.\nStampa offerta"},
    // The sheet of the bill: the column that says whether a line counts in
    // the totals, its values, and the sum of the counted lines a filter shows.
    {1500, "Zählt", "Compte", "Conta"},
    {1501, "ja", "oui", "sì"},
    {1502, "nein", "non", "no"},
    {1503, "Total der angezeigten Zeilen", "Total des lignes affichées",
     "Totale delle righe visualizzate"},
    // The import: an edit of the sheet it does not take, a price taken away
    // (an emptied cell, when the user asks for it), their counts, the box.
    {1504, "Menge geändert: wird nicht übernommen", "quantité modifiée : n'est pas reprise",
     "quantità modificata: non viene ripresa"},
    {1505, "Preis geleert: bleibt", "prix effacé : reste", "prezzo cancellato: rimane"},
    {1506, "ohne Preis", "sans prix", "senza prezzo"},
    {1507, "Preis wird entfernt", "le prix est retiré", "il prezzo viene tolto"},
    {1508, "%s entfernter Preis", "%s prix retiré", "%s prezzo tolto"},
    {1509, "%s entfernte Preise", "%s prix retirés", "%s prezzi tolti"},
    {1510, "%s Hinweis", "%s remarque", "%s avviso"},
    {1511, "%s Hinweise", "%s remarques", "%s avvisi"},
    {1512, "Geleerte Preise übernehmen: die Zeile ist dann ohne Preis",
     "Reprendre les prix effacés : la ligne est alors sans prix",
     "Riprendere i prezzi cancellati: la riga è allora senza prezzo"},
    // A row without its hidden columns: no line of the position has what
    // the row shows (kind, quantity, codes), or several have (%s of them).
    {1513, "keine Mengenzeile der Position hat die Angaben dieser Zeile",
     "aucune ligne de quantité de la position n'a les données de cette ligne",
     "nessuna riga di quantità della posizione ha i dati di questa riga"},
    {1514, "die Angaben der Zeile passen auf %s Mengenzeilen der Position",
     "les données de la ligne correspondent à %s lignes de quantité de la position",
     "i dati della riga corrispondono a %s righe di quantità della posizione"},
    // A workbook of another kind: %1 the file, %2 its format.
    {1515, "%1 ist keine XLSX-Datei, sondern eine Tabelle im Format %2. Bitte speichern Sie sie als .xlsx, .ods oder .csv.",
     "%1 n'est pas un fichier XLSX, mais un tableau au format %2. Veuillez l'enregistrer en .xlsx, .ods ou .csv.",
     "%1 non è un file XLSX, ma una tabella nel formato %2. Salvarla come .xlsx, .ods o .csv."},
    {1516, "%1: Tabellen im Format %2 werden nicht unterstützt. Bitte speichern Sie sie als .xlsx, .ods oder .csv.",
     "%1 : les tableaux au format %2 ne sont pas pris en charge. Veuillez l'enregistrer en .xlsx, .ods ou .csv.",
     "%1: le tabelle nel formato %2 non sono supportate. Salvarla come .xlsx, .ods o .csv."},
    // The mail went as a mailto: link, which carries no attachments.
    {1600,
     "Das Mailprogramm hat den Betreff übernommen, aber keine Anhänge.\n"
     "Bitte hängen Sie diese Dateien selbst an:%s",
     "Le programme de messagerie a repris l'objet, mais pas les pièces jointes.\n"
     "Veuillez joindre vous-même ces fichiers :%s",
     "Il programma di posta ha ripreso l'oggetto, ma non gli allegati.\n"
     "Allegate voi stessi questi file:%s"},
    // Why a library on a PostgreSQL server cannot be opened: this build
    // (the one for Windows) has no client for it.
    {1700, "Diese Ausgabe kann keine PostgreSQL-Bibliothek öffnen",
     "Cette édition ne peut ouvrir aucune bibliothèque PostgreSQL",
     "Questa edizione non può aprire una biblioteca PostgreSQL"},
    // The price library: unreachable or damaged (%s the reason), where a
    // suggestion comes from, what the preview notes, why a position got none.
    {1800, "Preisbibliothek nicht erreichbar: %s", "Bibliothèque de prix inaccessible : %s",
     "Biblioteca prezzi non raggiungibile: %s"},
    {1801, "Bibliothek: Angebot %s (%s)", "Bibliothèque : offre %s (%s)",
     "Biblioteca: offerta %s (%s)"},
    {1802, "Bibliothek: Median von %s Angeboten, zuletzt %s",
     "Bibliothèque : médiane de %s offres, la dernière %s",
     "Biblioteca: mediana di %s offerte, l'ultima %s"},
    {1803, "Teuerung %s", "renchérissement %s", "rincaro %s"},
    {1804, "Preise streuen stark: %s–%s", "prix très dispersés : %s–%s",
     "prezzi molto dispersi: %s–%s"},
    {1805, "keine Angabe in der Bibliothek", "aucune entrée dans la bibliothèque",
     "nessuna voce nella biblioteca"},
    {1806, "in der Bibliothek nur mit Einheit %s statt %s",
     "dans la bibliothèque seulement avec l'unité %s au lieu de %s",
     "nella biblioteca solo con l'unità %s invece di %s"},
    {1807, "der Vorschlag %s passt nicht in das Preisfeld",
     "la proposition %s ne tient pas dans le champ de prix",
     "la proposta %s non entra nel campo del prezzo"},
    {1808, "Bibliothek", "Bibliothèque", "Biblioteca"},
    // The library's price in the tooltip of a price cell: the latest
    // offer's price, the number of offers, the month of the latest, the
    // lowest and the highest.
    {1810, "Bibliothek: %s — 1 Angebot, %s", "Bibliothèque : %s — 1 offre, %s",
     "Biblioteca: %s — 1 offerta, %s"},
    {1811, "Bibliothek: %s — %s Angebote, zuletzt %s, %s–%s",
     "Bibliothèque : %s — %s offres, la dernière %s, %s–%s",
     "Biblioteca: %s — %s offerte, l'ultima %s, %s–%s"},
    {1812, "%s: %s Zeilen in die Preisbibliothek übernommen",
     "%s : %s lignes reprises dans la bibliothèque de prix",
     "%s: %s righe registrate nella biblioteca prezzi"},
    {1813, "Preisvorschläge (%s)", "Propositions de prix (%s)", "Proposte di prezzo (%s)"},
    // The options of the suggestions in their preview.
    {1820, "Preise vorschlagen", "Proposer des prix", "Proponi prezzi"},
    {1821, "&Zuletzt angebotener Preis", "Dernier prix &offert", "Ultimo prezzo &offerto"},
    {1822, "&Median der letzten Angebote:", "&Médiane des dernières offres :",
     "&Mediana delle ultime offerte:"},
    {1823, "&Teuerung:", "&Renchérissement :", "&Rincaro:"},
    {1824, "Auf &5 Rappen runden", "Arrondir à &5 centimes", "Arrotondare a &5 centesimi"},
    // The library's settings: on this desk, or shared on a server.
    {1830, "Preisbibliothek", "Bibliothèque de prix", "Biblioteca prezzi"},
    {1831, "Auf diesem &Arbeitsplatz (SQLite)", "Sur ce &poste de travail (SQLite)",
     "Su questa &postazione (SQLite)"},
    {1832, "&Datei:", "&Fichier :", "&File:"},
    {1833, "Im &Team geteilt (PostgreSQL)", "Partagée en é&quipe (PostgreSQL)",
     "Condivisa nel &team (PostgreSQL)"},
    {1834, "&Server:", "&Serveur :", "&Server:"},
    {1835, "P&ort:", "P&ort :", "P&orta:"},
    {1836, "Daten&bank:", "&Base de données :", "&Database:"},
    {1837, "Be&nutzer:", "&Utilisateur :", "&Utente:"},
    {1838, "Tessaro speichert kein Passwort: Es steht in der Passwortdatei von PostgreSQL (~/.pgpass oder die Datei, die PGPASSFILE nennt), oder der Server meldet Sie anders an.",
     "Tessaro n'enregistre aucun mot de passe : il se trouve dans le fichier de mots de passe de PostgreSQL (~/.pgpass ou le fichier que désigne PGPASSFILE), ou le serveur vous identifie autrement.",
     "Tessaro non salva alcuna password: si trova nel file delle password di PostgreSQL (~/.pgpass o il file indicato da PGPASSFILE), oppure il server vi identifica in altro modo."},
    {1839, "%s ist keine Teuerung in Prozent (von -99.99 bis 1000).",
     "%s n'est pas un renchérissement en pour cent (de -99.99 à 1000).",
     "%s non è un rincaro in percentuale (da -99.99 a 1000)."},
    // The tool's listing of the library.
    {1850, "Preisbibliothek:", "Bibliothèque de prix :", "Biblioteca prezzi:"},
    {1851, "Angebote:", "Offres :", "Offerte:"},
    {1852, "Zeilen:", "Lignes :", "Righe:"},
    {1853, "Positionen:", "Positions :", "Posizioni:"},
    {1854, "Zeitraum:", "Période :", "Periodo:"},
    {1855, "Schema-Version:", "Version du schéma :", "Versione dello schema:"},
    {1856, "Keine Einträge für %s in der Preisbibliothek.",
     "Aucune entrée pour %s dans la bibliothèque de prix.",
     "Nessuna voce per %s nella biblioteca prezzi."},
    // Prompts of the price library's commands ("status text\ntooltip").
    {1890, "Übernimmt die Preise des Angebots in die Preisbibliothek.\nIn die Preisbibliothek übernehmen",
     "Reprend les prix de l'offre dans la bibliothèque de prix.\nEnregistrer dans la bibliothèque",
     "Registra i prezzi dell'offerta nella biblioteca prezzi.\nRegistra nella biblioteca"},
    {1891, "Schlägt Preise aus der Preisbibliothek vor.\nPreise vorschlagen",
     "Propose des prix tirés de la bibliothèque de prix.\nProposer des prix",
     "Propone prezzi dalla biblioteca prezzi.\nProponi prezzi"},
    {1892, "Legt fest, welche Preisbibliothek Tessaro verwendet.\nPreisbibliothek einrichten",
     "Définit la bibliothèque de prix que Tessaro utilise.\nConfigurer la bibliothèque",
     "Stabilisce quale biblioteca prezzi usa Tessaro.\nImposta biblioteca"},
    {1900, "Die Datei %s konnte nicht gefunden werden.", "Le fichier %s est introuvable.",
     "Impossibile trovare il file %s."},
    // Dialog texts: the about box and the totals dialog.
    {2000, "Info über Tessaro", "À propos de Tessaron", "Informazioni su Tessarino"},
    {2001, "Tessaro Version 1.0", "Tessaron version 1.0", "Tessarino versione 1.0"},
    {2002, "Kalkulation von Leistungsverzeichnissen nach SIA 451",
     "Calcul de descriptifs selon SIA 451",
     "Calcolo di elenchi delle prestazioni secondo SIA 451"},
    {2003, "Varnhold Informatik AG\nSchweiz", "Varnhold Informatik AG\nSuisse",
     "Varnhold Informatik AG\nSvizzera"},
    {2004, "OK", "OK", "OK"},
    {2010, "Totale", "Totaux", "Totale"},
    {2011, "Schliessen", "Fermer", "Chiudi"},
    {2012, "&Drucken", "&Imprimer", "&Stampa"},
    {2013, "Total", "Total", "Totale"},
    // The print preview; %1 is the page shown, %2 the page count.
    {2020, "&Drucken...", "&Imprimer...", "&Stampa..."},
    {2021, "&Nächste Seite", "Page &suivante", "Pagina &successiva"},
    {2022, "&Vorherige Seite", "Page &précédente", "Pagina &precedente"},
    {2023, "Ver&grössern", "Zoom &avant", "&Ingrandisci"},
    {2024, "Ver&kleinern", "Zoom a&rrière", "&Riduci"},
    {2025, "&Schliessen", "&Fermer", "&Chiudi"},
    {2026, "Seite %1 von %2", "Page %1 sur %2", "Pagina %1 di %2"},
    // The progress window of a print run; %1 the page printed, %2 the last.
    {2027, "Drucken: Seite %1 von %2", "Impression : page %1 sur %2", "Stampa: pagina %1 di %2"},
    {2028, "Abbrechen", "Annuler", "Annulla"},
    // The progress window of long work; %1 the file name.
    {2029, "Die Ausschreibung %1 wird gelesen …", "Lecture de l'appel d'offres %1 …",
     "Lettura del capitolato %1 …"},
    {2030, "Die Preise werden gespeichert …", "Enregistrement des prix …",
     "Salvataggio dei prezzi …"},
    {2031, "Die Positionen werden angezeigt …", "Affichage des positions …",
     "Visualizzazione delle posizioni …"},
    // The steps of the undo stack: the key of the position priced, the
    // number of prices pasted.
    {2040, "Preis %s", "Prix %s", "Prezzo %s"},
    {2041, "Preise einfügen (%s)", "Coller des prix (%s)", "Incolla prezzi (%s)"},
    // The preview of a price import, and its step; %s the number of prices.
    {2042, "Preise importieren", "Importer des prix", "Importa prezzi"},
    {2043, "Übernehmen", "Appliquer", "Applica"},
    {2044, "Nur Zeilen ohne Preis", "Seulement les lignes sans prix", "Solo le righe senza prezzo"},
    {2045, "Preisimport (%s)", "Import de prix (%s)", "Importazione prezzi (%s)"},
    // The find bar below the grid: the field's label when it finds a text
    // and when it goes to a position number; %1 is the hit shown, %2 the
    // count; %s is the number as it was typed.
    {2050, "Suchen:", "Rechercher :", "Cerca:"},
    {2051, "Gehe zu Position:", "Atteindre la position :", "Vai alla posizione:"},
    {2052, "%1 von %2", "%1 sur %2", "%1 di %2"},
    {2053, "Keine Treffer", "Aucun résultat", "Nessun risultato"},
    {2054, "Die Position «%s» gibt es in diesem Angebot nicht.",
     "La position « %s » n'existe pas dans cette offre.",
     "La posizione «%s» non esiste in questa offerta."},
    {2055, "Schliessen (Esc)", "Fermer (Échap)", "Chiudi (Esc)"},

    // Status-bar prompts of the commands: status text, line feed, tooltip.
    // The unit-column toggle (32779) has none.
    {32774, "Volltext\nVolltext", "Texte intégral\nTexte intégral",
     "Testo completo\nTesto completo"},
    {32775, "Kurztext\nKurztext", "Texte abrégé\nTexte abrégé", "Testo breve\nTesto breve"},
    {32776, "Suchtitel\nSuchtitel", "Titres de recherche\nTitres de recherche",
     "Titoli di ricerca\nTitoli di ricerca"},
    {32778, "Mengengliederungszeilen sichtbar\nMengengliederungszeilen sichtbar",
     "Lignes de décomposition des quantités visibles\n"
     "Lignes de décomposition des quantités visibles",
     "Righe di suddivisione delle quantità visibili\n"
     "Righe di suddivisione delle quantità visibili"},
    {32780, "Hierarchie sichtbar\nHierarchie sichtbar", "Hiérarchie visible\nHiérarchie visible",
     "Gerarchia visibile\nGerarchia visibile"},
    {32781, "Zeigt die Totale pro Kapitel an.\nTotale anzeigen",
     "Affiche les totaux par chapitre.\nAfficher les totaux",
     "Mostra i totali per capitolo.\nMostra totali"},
    {32782, "Text 60 Zeichen\nText 60 Zeichen", "Texte 60 caractères\nTexte 60 caractères",
     "Testo 60 caratteri\nTesto 60 caratteri"},
    {32783, "Öffnet das Hierarchiefile der Ausschreibung.\nHierarchiefile öffnen",
     "Ouvre le fichier hiérarchique de l'appel d'offres.\nOuvrir le fichier hiérarchique",
     "Apre il file gerarchia del capitolato.\nApri file gerarchia"},
    {32784,
     "Wählen Sie eine neue Schrift für das ganze Grid\n"
     "Wählen Sie eine neue Schrift für das ganze Grid",
     "Choisissez une nouvelle police pour toute la grille\n"
     "Choisissez une nouvelle police pour toute la grille",
     "Scegliete un nuovo carattere per tutta la griglia\n"
     "Scegliete un nuovo carattere per tutta la griglia"},
    {32785, "Eingabespalte grau hinterlegen\nEingabespalte grau hinterlegen",
     "Colonne de saisie sur fond gris\nColonne de saisie sur fond gris",
     "Colonna di immissione su sfondo grigio\nColonna di immissione su sfondo grigio"},
    {32786, "Erstellen einer E-Mail-Nachricht", "Création d'un message e-mail",
     "Creazione di un messaggio e-mail"},
    {32787, "Sucht einen Text in Positionsnummern, Texten und Hierarchietiteln.\nSuchen",
     "Recherche un texte dans les numéros de position, les textes et les titres de la "
     "hiérarchie.\nRechercher",
     "Cerca un testo nei numeri di posizione, nei testi e nei titoli della gerarchia.\nCerca"},
    {32788, "Geht zur Position mit der eingegebenen Nummer.\nGehe zu",
     "Atteint la position du numéro saisi.\nAtteindre",
     "Va alla posizione con il numero immesso.\nVai a"},
    {32789, "Geht zur nächsten Mengenzeile ohne Preis.\nNächste Zeile ohne Preis",
     "Va à la ligne de quantité suivante sans prix.\nLigne suivante sans prix",
     "Va alla riga di quantità successiva senza prezzo.\nRiga successiva senza prezzo"},
    {32790, "Geht zur vorherigen Mengenzeile ohne Preis.\nVorherige Zeile ohne Preis",
     "Va à la ligne de quantité précédente sans prix.\nLigne précédente sans prix",
     "Va alla riga di quantità precedente senza prezzo.\nRiga precedente senza prezzo"},
    {32791, "Geht zum nächsten Treffer der Suche.\nWeitersuchen",
     "Va au résultat suivant de la recherche.\nRechercher le suivant",
     "Va al risultato successivo della ricerca.\nCerca successivo"},
    {32792, "Geht zum vorherigen Treffer der Suche.\nRückwärts suchen",
     "Va au résultat précédent de la recherche.\nRechercher le précédent",
     "Va al risultato precedente della ricerca.\nCerca precedente"},
    {32793, "Schreibt das Leistungsverzeichnis in eine Tabelle (XLSX oder CSV).\nExportieren",
     "Écrit le descriptif dans un tableur (XLSX ou CSV).\nExporter",
     "Scrive il capitolato in un foglio di calcolo (XLSX o CSV).\nEsporta"},
    {32794, "Übernimmt Preise aus einer Tabelle, einer Preisliste oder einem früheren Angebot.\nPreise importieren",
     "Reprend des prix d'un tableur, d'une liste de prix ou d'une offre antérieure.\nImporter des prix",
     "Riprende i prezzi da un foglio di calcolo, da un listino o da un'offerta precedente.\nImporta prezzi"},

    // Application title and idle text of the status bar.
    {57344, "Tessaro", "Tessaron", "Tessarino"},
    {57345, "Bereit", "Prêt", "Pronto"},

    {57601, "Öffnet eine SIA-451-Datei.\nÖffnet eine SIA-451-Datei",
     "Ouvre un fichier SIA 451.\nOuvre un fichier SIA 451",
     "Apre un file SIA 451.\nApre un file SIA 451"},
    {57603, "Speichert eine SIA-451-Datei.\nSpeichert eine SIA-451-Datei",
     "Enregistre un fichier SIA 451.\nEnregistre un fichier SIA 451",
     "Salva un file SIA 451.\nSalva un file SIA 451"},
    {57604, "Speichert die SIA-451-Dateien unter einem neuen Namen.\nSpeichern unter",
     "Enregistre les fichiers SIA 451 sous un nouveau nom.\nEnregistrer sous",
     "Salva i file SIA 451 con un nuovo nome.\nSalva con nome"},
    {57606, "Ändert die Druckereinstellungen.\nDruckereinrichtung",
     "Modifie les paramètres de l'imprimante.\nConfiguration de l'impression",
     "Modifica le impostazioni della stampante.\nImposta stampante"},
    {57607, "Druckt das Leistungsverzeichnis.\nDrucken",
     "Imprime le descriptif.\nImprimer",
     "Stampa l'elenco delle prestazioni.\nStampa"},
    {57609, "Zeigt das Leistungsverzeichnis so an, wie es gedruckt wird.\nSeitenansicht",
     "Affiche le descriptif tel qu'il sera imprimé.\nAperçu avant impression",
     "Mostra l'elenco delle prestazioni come verrà stampato.\nAnteprima di stampa"},
    {57616, "Öffnet diese Datei.", "Ouvre ce fichier.", "Apre questo file."},
    {57634, "Kopiert die Auswahl in die Zwischenablage.\nKopieren",
     "Copie la sélection dans le presse-papiers.\nCopier",
     "Copia la selezione negli appunti.\nCopia"},
    {57635, "Schneidet die Auswahl aus und legt sie in die Zwischenablage.\nAusschneiden",
     "Coupe la sélection et la place dans le presse-papiers.\nCouper",
     "Taglia la selezione e la inserisce negli appunti.\nTaglia"},
    {57637, "Fügt den Inhalt der Zwischenablage ein.\nEinfügen",
     "Insère le contenu du presse-papiers.\nColler",
     "Inserisce il contenuto degli appunti.\nIncolla"},
    {57643, "Macht die letzte Aktion rückgängig.\nRückgängig",
     "Annule la dernière action.\nAnnuler",
     "Annulla l'ultima azione.\nAnnulla"},
    {57644, "Stellt die zuletzt rückgängig gemachte Aktion wieder her.\nWiederholen",
     "Rétablit la dernière action annulée.\nRétablir",
     "Ripristina l'ultima azione annullata.\nRipeti"},
    {57664, "Zeigt Programminformationen und die Versionsnummer an.\nInfo",
     "Affiche les informations sur le programme et son numéro de version.\nÀ propos",
     "Mostra le informazioni sul programma e il numero di versione.\nInformazioni"},
    {57665, "Beendet das Programm und fragt, ob Änderungen gespeichert werden sollen.\nBeenden",
     "Quitte le programme et propose d'enregistrer les modifications.\nQuitter",
     "Chiude il programma e chiede se salvare le modifiche.\nEsci"},

    // Keyboard indicators of the status bar: Caps Lock, Num Lock, Scroll Lock.
    {59137, "UF", "MAJ", "MAI"},
    {59138, "NUM", "NUM", "NUM"},
    {59139, "RF", "DEF", "SCR"},

    {59392, "Blendet die Symbolleiste ein oder aus.\nSymbolleiste ein/aus",
     "Affiche ou masque la barre d'outils.\nBarre d'outils",
     "Mostra o nasconde la barra degli strumenti.\nBarra degli strumenti"},
    {59393, "Blendet die Statusleiste ein oder aus.\nStatusleiste ein/aus",
     "Affiche ou masque la barre d'état.\nBarre d'état",
     "Mostra o nasconde la barra di stato.\nBarra di stato"},

    // Save prompt before a tender is closed or replaced.
    {61699, "Änderungen in %1 speichern?", "Enregistrer les modifications de %1 ?",
     "Salvare le modifiche a %1?"},
};
// clang-format on

constexpr bool IsStrictlyAscending() {
    // Comparing each row with its predecessor is enough, because ascending neighbours make the
    // whole table ascending. The loop starts at 1 so that i - 1 is a valid index from the first
    // pass on. It is evaluated by the compiler for the assertion below and adds no work at run
    // time there.
    for (std::size_t i = 1; i < std::size(kStrings); ++i) {
        // Equality counts as a failure as well as a wrong order. Two rows with the same id would
        // still satisfy a binary search, but lower_bound stops at the first of them and the second
        // text could never be returned. With ids 1030, 1032, 1031 in sequence, the pass comparing
        // 1032 and 1031 returns false.
        if (kStrings[i - 1].nId >= kStrings[i].nId)
            return false;
    }
    // Reached when no pair is out of order, which also holds for a table of a single row, where
    // the loop body does not run.
    return true;
}
// Turns a misplaced or duplicate id into a build error. FindString depends on this: in an unsorted
// table a binary search can step past an id that is present, and a text would appear to be
// missing. Null texts are not tested here; they are a permitted state that the two lookups below
// handle.
static_assert(IsStrictlyAscending(), "string rows must be sorted by id, without duplicates");

// Both lookups go through this function, so the link between language and column exists in one
// place and StringIds agrees with FindString about what is missing. The row is taken by reference
// and the result is the literal's own pointer, not a pointer into the row. It may be null when the
// row has no text in that language, and it is passed on as it is, without substituting another
// language.
const char* RowText(const CStringRow& row, ELanguage eLanguage) {
    // A new language needs a member in CStringRow, a case here and a text in each row. Leaving out
    // a default lets compilers that check enum switches point to this place when an enumerator is
    // added.
    switch (eLanguage) {
    case ELanguage::French:
        return row.pszFrench;
    case ELanguage::Italian:
        return row.pszItalian;
    // German leaves the switch and shares the final return with values outside the enumeration, so
    // the function has a result on every path.
    case ELanguage::German:
        break;
    }
    return row.pszGerman;
}

} // namespace

// The text of nId in eLanguage, or null when the table has none.
const char* FindString(int nId, ELanguage eLanguage) {
    // One past the last row: both the upper bound of the search and the value lower_bound returns
    // when each id in the table is smaller than the one wanted. It must not be dereferenced.
    const auto* pEnd = std::end(kStrings);
    // Finds the first row whose id is not less than nId, in about ten comparisons at most for the
    // few hundred rows. The comparison takes a row and a plain number, in that order, as
    // lower_bound calls it; no dummy row has to be built for the search. It must use the same
    // order as the static check, ascending by id. For 1101 the search ends on that very row; for
    // 1012, which the table does not have, it ends on 1014.
    const auto* pRow =
        std::lower_bound(std::begin(kStrings), pEnd, nId,
                         [](const CStringRow& row, int nWanted) { return row.nId < nWanted; });
    // A result of lower_bound is only a position, so both tests are needed. The end test has to
    // come first, because the second one reads the row. An id above the last row, say 70000, stops
    // at the end. One that falls in a gap stops on its next larger neighbour: 32779 lands on
    // 32780, whose prompt would be wrong for it, so the ids are compared and null is returned.
    if (pRow == pEnd || pRow->nId != nId)
        return nullptr;
    // The result can still be null here, when the row exists but lacks this language; a caller
    // cannot tell that from an unknown id and must handle null in either case. The pointer refers
    // to a string literal: it stays valid for the whole run and must not be freed or written to.
    // Placeholders are still unfilled. Those written %s look alike, so their order must be the
    // same in each translation: in row 1252 it is the position, the rows of the clipboard, then
    // the rows of the offer.
    return RowText(*pRow, eLanguage);
}

// Every id that has a text in eLanguage, ascending.
std::vector<int> StringIds(ELanguage eLanguage) {
    // Built afresh for each call and handed to the caller, so the caller may change the list
    // without affecting the table or later calls.
    std::vector<int> listIds;
    // The row count is an upper bound, reached when each row has a text in this language.
    // Reserving it means that the loop causes no further allocation.
    listIds.reserve(std::size(kStrings));
    // Walking the table from front to back is what makes the result ascending and free of
    // duplicates; no sorting follows, as the static check has already established that order.
    for (const CStringRow& row : kStrings) {
        // Leaves out rows whose text in this language is null, so an id is listed exactly when
        // FindString returns a text for it. If a row had German and French but a null Italian
        // text, its id would be in the first two lists and absent from the Italian one; comparing
        // the lists of two languages thus shows which translations are missing. Only null counts
        // as missing: a text that is present is listed whatever it contains.
        if (RowText(row, eLanguage) != nullptr)
            listIds.push_back(row.nId);
    }
    return listIds;
}

} // namespace tessaro::resdata
