/*
 * Builds made-up tenders from a seed as fixed-column record files held in memory, and writes them
 * to disk with an optional compressed hierarchy file. Run checks the options, plans the chapters
 * and then goes through files, chapters, groups and positions, each level appending its records to
 * the string of the file. The hierarchy positions are collected during that same pass and put into
 * their file only at the end. Texts are code page 850 throughout, wrapped to 30 columns and placed
 * by a record class that refuses anything too long. All choices come from seeded random streams,
 * so adding, removing or reordering a draw changes everything drawn after it in that stream.
 */
#include "ctendergenerator.h"

#include "packing/cbzip2stream.h"
#include "sia451/ccodepage.h"
#include "sia451/csiastore.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>
#include <string_view>

namespace tessaro::bench {

namespace {

// ---------------------------------------------------------------------------
// Random numbers: mt19937 output turned into ranges by integer arithmetic,
// so that a seed gives the same tender everywhere.
// ---------------------------------------------------------------------------
class CRandom {
public:
    // The C++ standard fixes the numbers mt19937 gives for a seed but not how its distributions
    // use them, which is why the methods below turn them into ranges themselves.
    explicit CRandom(uint32_t nSeed) : m_engine(nSeed) {}

    // 0 <= result < n (n > 0), by multiply and shift.
    uint32_t Below(uint32_t n) {
        // The draw is taken as a fraction of 2^32: for n = 100 a draw of 2^31 gives 50, and the
        // highest draw gives 99. An n of 0 gives 0.
        return static_cast<uint32_t>((static_cast<uint64_t>(m_engine() & 0xFFFFFFFFu) * n) >> 32);
    }
    // nLow <= result <= nHigh.
    long long Between(long long nLow, long long nHigh) {
        // Both ends count, so 5 to 7 is a span of 3. A range of one value still uses up a draw,
        // which keeps the stream in step.
        const uint64_t nSpan = static_cast<uint64_t>(nHigh - nLow) + 1;
        if (nSpan <= 0xFFFFFFFFull)
            return nLow + Below(static_cast<uint32_t>(nSpan));
        const uint64_t nWide =
            (static_cast<uint64_t>(m_engine() & 0xFFFFFFFFu) << 32) | (m_engine() & 0xFFFFFFFFu);
        return nLow + static_cast<long long>(nWide % nSpan);
    }
    // Below(100) runs from 0 to 99, so 0 is never true and 100 always is; either way one number is
    // drawn.
    bool Percent(uint32_t nPercent) { return Below(100) < nPercent; }
    // An index drawn with the given weights.
    size_t Weighted(std::initializer_list<uint32_t> listWeights) {
        // With weights 84, 8, 4, 4 a draw of 90 passes the first weight, leaving 6, which is below
        // 8, so the result is 1. An entry of weight 0 is never chosen while another weight is
        // above 0.
        uint32_t nSum = 0;
        for (uint32_t n : listWeights)
            nSum += n;
        uint32_t nDraw = Below(nSum);
        size_t i = 0;
        for (uint32_t n : listWeights) {
            if (nDraw < n)
                return i;
            nDraw -= n;
            ++i;
        }
        // Reached only when all weights are 0; the last index is returned then.
        return i - 1;
    }
    // The list must not be empty. The result is a reference into the list, so it is valid only as
    // long as the list is.
    template <class T> const T& Pick(const std::vector<T>& list) {
        return list[Below(static_cast<uint32_t>(list.size()))];
    }

private:
    std::mt19937 m_engine;
};

// ---------------------------------------------------------------------------
// Vocabulary, written in UTF-8 here and held in code page 850, where one
// character is one byte and a 30-character field is 30 bytes.
// ---------------------------------------------------------------------------
std::vector<std::string> ToCp850(std::initializer_list<const char*> listUtf8) {
    // Keeps the order given. Entries are drawn by index, so reordering or adding some changes the
    // tender that a seed gives.
    std::vector<std::string> list;
    for (const char* psz : listUtf8)
        list.push_back(Utf8ToCp850(psz));
    return list;
}

// Both texts go into 30-column fields, and CRecordLine throws on a longer one. The table is in
// ascending order of number, which PlanChapters needs to get its chapters in ascending order.
struct CChapterName {
    int nChapter;
    const char* pszName;
    const char* pszSecond;
};

// Chapters of the building cost plan; none has a 9 in its number, which
// would make every position of it a reserve position.
const CChapterName kChapterNames[] = {
    {111, "Rodungen", "Bäume und Sträucher"},
    {112, "Abbrüche", "Rückbau Altbau"},
    {131, "Baustelleneinrichtung", "Gemeinsame Installationen"},
    {151, "Anpassungen Leitungen", "Werkleitungen"},
    {171, "Baugrubensicherung", "Rühlwand, Anker"},
    {201, "Baugrubenaushub", "Aushub und Hinterfüllung"},
    {211, "Baumeisterarbeiten", "Rohbau Haus A bis C"},
    {212, "Montagebau in Beton", "Fertigteile"},
    {213, "Montagebau in Stahl", "Stahlbau Tiefgarage"},
    {214, "Montagebau in Holz", "Holzelementbau"},
    {216, "Natur- und Kunststeinarbeiten", "Treppen, Fensterbänke"},
    {221, "Fenster, Aussentüren, Tore", "Holz-Metall-Fenster"},
    {222, "Spenglerarbeiten", "Kupfer und Chromstahl"},
    {224, "Bedachungsarbeiten", "Flachdach, Steildach"},
    {225, "Spezielle Dämmungen", "Brandschutz, Abdichtungen"},
    {226, "Fassadenputze", "Kompaktfassade"},
    {227, "Äussere Oberflächen", "Anstriche aussen"},
    {228, "Äussere Abschlüsse", "Sonnenschutz, Storen"},
    {231, "Apparate Starkstrom", "Verteilungen"},
    {232, "Starkstrominstallationen", "Leitungen, Apparate"},
    {233, "Leuchten und Lampen", "Innen- und Aussenleuchten"},
    {236, "Schwachstrominstallationen", "Telefon, Daten, Sonnerie"},
    {242, "Wärmeerzeugung", "Wärmepumpe Sole-Wasser"},
    {243, "Wärmeverteilung", "Fussbodenheizung"},
    {244, "Lüftungsanlagen", "Komfortlüftung"},
    {251, "Allgemeine Sanitärapparate", "Bad, Dusche, WC"},
    {254, "Sanitärleitungen", "Kalt- und Warmwasser"},
    {258, "Kücheneinrichtungen", "Küchen Wohnungen"},
    {261, "Aufzüge", "Personenaufzug 630 kg"},
    {271, "Gipserarbeiten", "Innenputze, Trockenbau"},
    {272, "Metallbauarbeiten", "Geländer, Handläufe"},
    {273, "Schreinerarbeiten", "Innentüren, Schränke"},
    {275, "Schliessanlagen", "Zylinder, Schlüssel"},
    {276, "Innere Abschlüsse", "Vorhänge, Rollos"},
    {281, "Bodenbeläge", "Parkett, Plattenbeläge"},
    {282, "Wandbeläge", "Keramische Wandbeläge"},
    {283, "Deckenbekleidungen", "Akustikdecken"},
    {285, "Innere Oberflächen", "Malerarbeiten innen"},
    {286, "Bauaustrocknung", "Trocknungsgeräte"},
    {287, "Baureinigung", "Schlussreinigung"},
    {411, "Baumeisterarbeiten Umgebung", "Wege, Plätze, Mauern"},
    {421, "Gärtnerarbeiten", "Rasen, Pflanzungen"},
    {422, "Einfriedungen", "Zäune, Tore"},
    {423, "Ausstattungen, Geräte", "Spielplatz, Veloständer"},
    {442, "Elektroanlagen Umgebung", "Aussenbeleuchtung"},
};

const char* GroupName(int nChapter) {
    // The first two digits decide if they are listed, otherwise the first digit does: 213 gives
    // Rohbau 1 by its 21, while 151 finds no 15 and gets Vorbereitungsarbeiten by its 1.
    switch (nChapter / 10) {
    case 20:
        return "Baugrube";
    case 21:
        return "Rohbau 1";
    case 22:
        return "Rohbau 2";
    case 23:
        return "Elektroanlagen";
    case 24:
        return "Heizung, Lüftung, Klima";
    case 25:
        return "Sanitäranlagen";
    case 26:
        return "Transportanlagen";
    case 27:
        return "Ausbau 1";
    case 28:
        return "Ausbau 2";
    default:
        break;
    }
    switch (nChapter / 100) {
    case 1:
        return "Vorbereitungsarbeiten";
    case 3:
        return "Betriebseinrichtungen";
    case 4:
        return "Umgebung";
    case 5:
        return "Baunebenkosten";
    case 6:
        return "Provisorien";
    case 7:
        return "Ausstattung";
    default:
        return "Übrige Arbeiten";
    }
}

// Tests the digits from the right: 190 passes its 0 and stops at the 9. 0 has no digit to test and
// gives false.
bool HasNine(int n) {
    for (; n > 0; n /= 10)
        if (n % 10 == 9)
            return true;
    return false;
}

// Numbers from nFirst to nLast without the digit 9.
std::vector<int> NumbersWithoutNine(int nFirst, int nLast) {
    // From 100 to 888 this leaves 8 * 9 * 9 = 648 numbers. Index 8 is 108 and index 9 is 110, so
    // an index is not an offset from nFirst.
    std::vector<int> list;
    for (int n = nFirst; n <= nLast; ++n)
        if (!HasNine(n))
            list.push_back(n);
    return list;
}

// Lists differ in how long an entry may be. Titles, heading lines, hierarchy lines and new titles
// are used as one line and must fit 30 characters; phrases and block starts pass through the
// wrapper, or are cut, and may be longer.
struct CVocabulary {
    std::vector<std::string> listTitles = ToCp850({
        "Aushub Baugrube maschinell",
        "Humusabtrag",
        "Sauberkeitsschicht",
        "Bodenplatte Ortbeton",
        "Wände Ortbeton",
        "Decke Ortbeton",
        "Stützen Ortbeton",
        "Schalung Wände Typ 2",
        "Schalung Decken",
        "Bewehrung B500B",
        "Mauerwerk Backstein",
        "Kalksandsteinmauerwerk",
        "Wärmedämmung XPS",
        "Perimeterdämmung",
        "Abdichtung Flachdach",
        "Sickerleitung",
        "Kanalisation PVC",
        "Kontrollschacht",
        "Fensterbank Naturstein",
        "Türzarge Stahl",
        "Gipserarbeiten Wände",
        "Unterlagsboden",
        "Parkett Eiche geölt",
        "Plattenbeläge Feinsteinzeug",
        "Anstrich Dispersion",
        "Brandschutztür EI 30",
        "Geländer Chromstahl",
        "Treppenlauf Fertigteil",
        "Lüftungsrohr",
        "Heizkörper",
        "Spültisch Chromstahl",
        "Küchenabdeckung",
        "Schliesszylinder",
        "Lamellenstoren",
        "Rückbau Mauerwerk",
        "Fassadengerüst",
        "Betonkosmetik",
        "Fugenband",
        "Dämmstreifen",
        "Aussparungen",
        "Kernbohrung",
        "Übergangsprofil",
        "Schwellenlose Türe",
        "Öffnungen schliessen",
        "Deckenstirn dämmen",
        "Flächenreinigung",
        "Regiearbeiten",
        "Zulage für Kleinmengen",
        "Hinterfüllung",
        "Rühlwand",
        "Fundamente",
        "Brüstungen",
        "Lichtschacht",
        "Entwässerungsrinne",
        "Gefällsbeton",
        "Schutzrohre",
        "Kabelkanal",
        "Steckdosen",
        "Leuchten Treppenhaus",
        "Wärmepumpe",
        "Fussbodenheizung",
        "Duschtrennwand",
        "Waschtischanlage",
        "Innentüren",
        "Einbauschränke",
        "Akustikdecke",
        "Malerarbeiten",
    });
    // Added to a title only where both fit into one line together.
    std::vector<std::string> listSpecs = ToCp850({
        "d = 12 cm",     "d = 25 cm",     "C25/30",     "C30/37",     "Typ A",
        "Typ B",         "H = 2.50 m",    "bis 3.00 m", "Sichtbeton", "gemäss Plan",
        "NPK 241",       "inkl. Zubehör", "Haus A",     "Haus B",     "Erdgeschoss",
        "Untergeschoss", "Dachgeschoss",  "aussen",     "innen",      "Tiefgarage",
    });
    // Written without a final point or comma, as Sentences adds these when it joins phrases.
    std::vector<std::string> listPhrases = ToCp850({
        "Lieferung und Montage",
        "gemäss Plan und Detail",
        "inkl. aller Nebenarbeiten",
        "Ausführung nach Norm SIA 118",
        "Oberfläche abgerieben",
        "Qualität gemäss Beschrieb",
        "Masse am Bau prüfen",
        "Fugen dauerelastisch verschliessen",
        "Übergänge sauber ausbilden",
        "Anschlüsse an bestehende Bauteile",
        "Mehrpreis für Aussparungen",
        "Schutz vor Nässe und Kälte",
        "Abfälle getrennt entsorgen",
        "Höhe bis 3.00 m ab Boden",
        "Stärke gemäss statischer Berechnung",
        "Wärmeleitfähigkeit 0.032 W/mK",
        "Zuschläge für Ränder und Öffnungen",
        "Rückbau nach Fertigstellung",
        "Prüfung durch die Bauleitung",
        "Lärmschutz gemäss Auflagen",
        "Gerüst nicht inbegriffen",
        "Materialqualität nach Mustervorlage",
        "Entrée und Treppenhaus",
        "Farbton crème, seidenmatt",
        "Bewehrungsüberdeckung 35 mm",
        "Betonqualität C30/37, XC4",
        "Gefälle 1.5 % zum Ablauf",
        "Zementüberzug geglättet",
        "Ausführung in Etappen",
        "Wasserhaltung während der Bauzeit",
        "Kontrollschächte einmessen",
        "inkl. Transport und Versetzen",
        "Rohbaumasse gemäss Plan 102",
        "Befestigungsmittel rostfrei",
        "Kantenschutz aus Aluminium",
        "Überzähliges Material abführen",
        "Wärmedämmverbundsystem",
        "Brandschutzanforderungen EI 60",
        "Schallschutz erhöhte Anforderungen",
        "Durchdringungen abdichten",
        "Untergrund vorbehandeln",
        "Abrechnung nach Ausmass",
        "Rückstellmuster vorlegen",
        "Koordination mit Haustechnik",
        "Aussparungen nach Angabe",
        "Bauteilöffnungen provisorisch schliessen",
        "Tragfähigkeit nachweisen",
        "Abnahme mit Protokoll",
        "Nachbehandlung des Betons",
        "Frostschutzmassnahmen",
        "Unebenheiten ausgleichen",
    });
    // These go in as lines of their own without wrapping, so each must fit 30 characters.
    std::vector<std::string> listHeadingLines = ToCp850({
        "Allgemeine Bestimmungen:",
        "Ausführung:",
        "Material:",
        "Leistungsumfang:",
        "Vorbemerkung:",
    });
    // Each of these fits a single line, so a block of one line consists of the start alone.
    std::vector<std::string> listBlockStarts = ToCp850({
        "Haus A: erschwert wegen Hang.",
        "Zuschlag für Kleinmengen",
        "Variante: Ausführung mit",
        "Option: Mehrpreis für",
        "Nur auf Anordnung der",
        "Unternehmervariante zulässig",
    });
    std::vector<std::string> listHierarchyLines = ToCp850({
        "Sohle vom Geologen abnehmen.",
        "Nachweis der Dichtheit.",
        "Fotodokumentation erstellen.",
        "Mit Bauherrschaft absprechen.",
        "Muster vor Bestellung zeigen.",
        "Ausführung ab Etappe 2.",
    });
    std::vector<std::string> listNewTitles = ToCp850({
        "Aushub zwischenlagern",
        "Provisorische Abdeckung",
        "Zulage für Handarbeit",
        "Schutzvlies",
        "Nachträgliche Kernbohrung",
        "Ergänzende Dämmung",
    });
};

// Built on the first call and kept, so the conversion to code page 850 happens once and references
// into the lists stay valid for the rest of the program.
const CVocabulary& Vocabulary() {
    static const CVocabulary vocabulary;
    return vocabulary;
}

// Width of the text fields and also the width the wrapper breaks at; the two must stay equal, or
// wrapped lines would no longer fit their field.
constexpr size_t kTextWidth = 30;
// The rightmost field written here starts at column 138 and is 30 wide, so it ends at 167.
constexpr int kLastColumn = 167;

// ---------------------------------------------------------------------------
// One record line: fields at 1-based columns, blanks between, trailing
// blanks cut, CR LF appended. Texts are code page 850 bytes.
// ---------------------------------------------------------------------------
class CRecordLine {
public:
    // The line has its full width from the start, so fields can be set in any order and those left
    // out stay blank.
    explicit CRecordLine(char chKind) : m_strLine(kLastColumn, ' ') { m_strLine[0] = chKind; }

    // Non-negative integer, right-aligned with leading zeros.
    CRecordLine& Number(int nColumn, int nWidth, long long nValue) {
        // The width is only a minimum for snprintf: 7 in three columns becomes 007, but 1234 stays
        // four characters long and is then refused by Put.
        char szField[32];
        std::snprintf(szField, sizeof(szField), "%0*lld", nWidth, nValue);
        return Put(nColumn, nWidth, szField);
    }
    // Left-aligned text or code that must fit the field.
    CRecordLine& Text(int nColumn, int nWidth, std::string_view strText) {
        return Put(nColumn, nWidth, strText);
    }

    void AppendTo(std::string& strOut) const {
        // The record kind in column 1 is never blank here, so there is always a last character to
        // find.
        const size_t nEnd = m_strLine.find_last_not_of(' ') + 1;
        strOut.append(m_strLine, 0, nEnd);
        strOut += "\r\n";
    }

private:
    CRecordLine& Put(int nColumn, int nWidth, std::string_view strText) {
        // A field that is too long would overwrite its neighbour and give a wrong but readable
        // record, so generation stops instead.
        if (strText.size() > static_cast<size_t>(nWidth))
            throw std::logic_error("field at column " + std::to_string(nColumn) +
                                   " too long: " + std::string(strText));
        // Columns count from 1 and the string from 0. As many characters are taken out as put in,
        // so later columns do not move, and a short text leaves blanks behind it.
        m_strLine.replace(static_cast<size_t>(nColumn - 1), strText.size(), strText);
        return *this;
    }

    std::string m_strLine;
};

// Common fields of G records.
CRecordLine PositionLine(int nChapter, int nPosition, int nSub, int nLineType) {
    // The callers use line type 2 for the title, 3 for text, 5 for the unit and 6 for a quantity
    // line; type 1, the chapter's own line, has no position and is built by its writers. The
    // setters return a reference to the line, so a chain on this result must end in AppendTo
    // within the same statement.
    CRecordLine line('G');
    line.Number(2, 3, nChapter)
        .Number(8, 3, nPosition)
        .Number(11, 3, nSub)
        .Number(42, 1, nLineType);
    return line;
}

// ---------------------------------------------------------------------------
// Texts: sentences wrapped into lines of at most 30 characters; a word that
// does not fit is hyphenated before a consonant that starts a syllable, as
// planners' programs do.
// ---------------------------------------------------------------------------
bool IsVowel(char ch) {
    // a e i o u y and, in code page 850, ä ö ü é è Ä Ö Ü
    static const std::string_view kVowels = "aeiouyAEIOUY\x84\x94\x81\x82\x8A\x8E\x99\x9A";
    // One character is one byte in this code page, so searching for a single byte is enough for
    // the umlauts and accents too.
    return kVowels.find(ch) != std::string_view::npos;
}

bool IsLetter(char ch) {
    // Counts every byte from 0x80 up as a letter. The cast is needed because char may be signed,
    // and such bytes would then be negative.
    return (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') ||
           static_cast<unsigned char>(ch) >= 0x80;
}

// Where a word may be cut so that its first part takes at most nMaxFirst
// characters: the longest such start that ends before a consonant followed
// by a vowel, with a vowel or a single consonant after a vowel in front of
// the cut (never inside "ch"), and at least three letters on each side. 0
// when there is no such place.
size_t HyphenationPoint(const std::string& strWord, size_t nMaxFirst) {
    // Starts at the longest first part allowed and goes down, so the first hit is the best one.
    // Words under six letters have no place. In Lieferung a limit of 6 gives 5 (Liefe-rung), a
    // limit of 4 gives 3 (Lie-ferung).
    for (size_t k = std::min(nMaxFirst, strWord.size() >= 3 ? strWord.size() - 3 : 0); k >= 3;
         --k) {
        // vowel | consonant vowel, or vowel consonant | consonant vowel
        const char chNext = strWord[k];
        const char chBefore = strWord[k - 1];
        // Looking two characters back is always possible, as k is at least 3.
        const bool bBefore =
            IsVowel(chBefore) || (IsLetter(chBefore) && chBefore != 'h' && IsVowel(strWord[k - 2]));
        if (bBefore && IsLetter(chNext) && !IsVowel(chNext) && chNext != 'h' &&
            k + 1 < strWord.size() && IsVowel(strWord[k + 1]))
            return k;
    }
    return 0;
}

// Holds the finished lines and the one still being filled, which Flush moves over when it is full.
// It can be copied freely, and Sentences uses that to try a sentence on a copy and drop it if it
// does not fit.
class CTextWrapper {
public:
    // Lines so far, the unfinished one included.
    size_t Count() const { return m_listLines.size() + (m_strCurrent.empty() ? 0 : 1); }

    // The line is taken as it is, without wrapping, so the caller must keep it within 30
    // characters. The unfinished line is closed first, to keep the order, and the next words start
    // a new one.
    void AddLine(const std::string& strLine) {
        Flush();
        m_listLines.push_back(strLine);
    }

    void AddWords(std::string_view strPhrase) {
        size_t nStart = 0;
        // Splits at single blanks; where two follow each other the word between is empty, and
        // AddWord does nothing with it.
        while (nStart < strPhrase.size()) {
            size_t nEnd = strPhrase.find(' ', nStart);
            if (nEnd == std::string_view::npos)
                nEnd = strPhrase.size();
            AddWord(std::string(strPhrase.substr(nStart, nEnd - nStart)));
            nStart = nEnd + 1;
        }
    }

    // At most nLines lines; a text cut short ends with a point where there
    // is room.
    std::vector<std::string> Finish(size_t nLines) {
        // The unfinished line counts like any other, so it must be in the list before the length
        // is compared. nLines must be at least 1, as the last line kept is looked at below.
        Flush();
        if (m_listLines.size() > nLines) {
            m_listLines.resize(nLines);
            std::string& strLast = m_listLines.back();
            if (strLast.back() == '-') {
                // The word went on in a line that is cut off: drop its start.
                const size_t nBlank = strLast.rfind(' ');
                strLast.erase(nBlank == std::string::npos ? 0 : nBlank);
                if (strLast.empty())
                    strLast = "gemäss Plan";
            }
            // A cut can fall behind the comma that joins two phrases; the comma goes, so that the
            // point below can take its place.
            if (strLast.back() == ',')
                strLast.pop_back();
            // A line that already has 30 characters stays without a point, since one more would
            // not fit the field.
            if (strLast.back() != '.' && strLast.back() != ':' && strLast.size() < kTextWidth)
                strLast += '.';
        }
        return m_listLines;
    }

private:
    void AddWord(std::string strWord) {
        while (!strWord.empty()) {
            // Counts the blank that would join the word to the line: after 12 characters 13 are
            // used, so a word of 17 just fits.
            const size_t nUsed = m_strCurrent.empty() ? 0 : m_strCurrent.size() + 1;
            if (nUsed + strWord.size() <= kTextWidth) {
                if (!m_strCurrent.empty())
                    m_strCurrent += ' ';
                m_strCurrent += strWord;
                return;
            }
            // With a full line of 30, nUsed is 31; the test keeps the unsigned subtraction from
            // wrapping round.
            const size_t nRoom = kTextWidth > nUsed ? kTextWidth - nUsed : 0;
            // Three letters and the hyphen are the least a first part can take.
            if (nRoom >= 4) {
                // One column is held back for the hyphen. The rest of the word goes round the loop
                // again and may be cut a second time.
                if (const size_t nCut = HyphenationPoint(strWord, nRoom - 1)) {
                    if (!m_strCurrent.empty())
                        m_strCurrent += ' ';
                    m_strCurrent += strWord.substr(0, nCut) + "-";
                    strWord.erase(0, nCut);
                    Flush();
                    continue;
                }
            }
            // Reached with an empty line only by a word of more than 30 characters. Taking a piece
            // off it makes sure that each round shortens the word or empties the line, so the loop
            // ends.
            if (m_strCurrent.empty()) {
                // A word longer than a line and without a place to cut.
                m_strCurrent = strWord.substr(0, kTextWidth);
                strWord.erase(0, kTextWidth);
            }
            Flush();
        }
    }

    void Flush() {
        // Nothing is added for an empty line, so calling this twice in a row does no harm. The
        // clear after it is needed because a moved-from string may hold anything.
        if (!m_strCurrent.empty())
            m_listLines.push_back(std::move(m_strCurrent));
        m_strCurrent.clear();
    }

    std::vector<std::string> m_listLines;
    std::string m_strCurrent;
};

// ---------------------------------------------------------------------------
// Hierarchy codes with their titles.
// ---------------------------------------------------------------------------
struct CCodeTitle {
    // Codes go into fields of at most six columns and the text into one of 30, both in code page
    // 850.
    std::string strCode;
    std::string strSecond; // PSL of an OGL/PSL pair
    std::string strText;
};

const std::vector<CCodeTitle>& OglPslTitles() {
    // Three houses with a title each and three floors under them: h = 1 and f = 2 give 20 with
    // 20.3, Haus B, Obergeschoss. Code 40 has no floors, and WriteQuantityLines gives floors to
    // the first three codes only, to match.
    static const std::vector<CCodeTitle> list = [] {
        std::vector<CCodeTitle> l;
        const char* arrHouses[] = {"Haus A", "Haus B", "Haus C"};
        const char* arrFloors[] = {"Untergeschoss", "Erdgeschoss", "Obergeschoss"};
        for (int h = 0; h < 3; ++h) {
            const std::string strOgl = std::to_string(10 * (h + 1));
            l.push_back({strOgl, "", Utf8ToCp850(arrHouses[h])});
            for (int f = 0; f < 3; ++f)
                l.push_back({strOgl, strOgl + "." + std::to_string(f + 1),
                             Utf8ToCp850(std::string(arrHouses[h]) + ", " + arrFloors[f])});
        }
        l.push_back({"40", "", Utf8ToCp850("Gemeinsame Bauteile, Umgebung")});
        return l;
    }();
    return list;
}

const std::vector<CCodeTitle>& EkgTitles() {
    // Quantity lines draw their code from this list, so each code they use has its title in the
    // first tender file.
    static const std::vector<CCodeTitle> list = {
        {"C01", "", Utf8ToCp850("Bodenplatte, Fundament")},
        {"C02", "", Utf8ToCp850("Wandkonstruktion")},
        {"C04", "", Utf8ToCp850("Decke, Dachkonstruktion")},
        {"D01", "", Utf8ToCp850("Elektroanlage")},
        {"D05", "", Utf8ToCp850("Wärmeanlage")},
        {"D08", "", Utf8ToCp850("Sanitäranlage")},
        {"E01", "", Utf8ToCp850("Äussere Wandbekleidung")},
        {"E03", "", Utf8ToCp850("Einbauten in Aussenwand")},
        {"G01", "", Utf8ToCp850("Trennwand, Innentür")},
        {"G02", "", Utf8ToCp850("Bodenbelag")},
        {"I01", "", Utf8ToCp850("Umgebung, Terrain")},
    };
    return list;
}

const std::vector<CCodeTitle>& EtTitles() {
    // WriteQuantityLines draws an index below 4 for this list, so the list and that number must
    // change together.
    static const std::vector<CCodeTitle> list = {
        {"ET1", "", Utf8ToCp850("Etappe 1: Rohbau")},
        {"ET2", "", Utf8ToCp850("Etappe 2: Gebäudehülle")},
        {"ET3", "", Utf8ToCp850("Etappe 3: Ausbau")},
        {"ET4", "", Utf8ToCp850("Etappe 4: Umgebung")},
    };
    return list;
}

// Titles only the hierarchy file brings; lines use some of these codes too.
const std::vector<CCodeTitle>& HierarchyOglPslTitles() {
    // Quantity lines do use 50, but never 50.1 or 50.2, as they add a floor only to the codes 10
    // to 30.
    static const std::vector<CCodeTitle> list = {{"50", "", Utf8ToCp850("Nebengebäude")},
                                                 {"50", "50.1", Utf8ToCp850("Velounterstand")},
                                                 {"50", "50.2", Utf8ToCp850("Gartenhäuschen")}};
    return list;
}
const std::vector<CCodeTitle>& HierarchyEkgTitles() {
    // Neither code is in EkgTitles, so no quantity line refers to them.
    static const std::vector<CCodeTitle> list = {{"C03", "", Utf8ToCp850("Stützen, Unterzüge")},
                                                 {"F01", "", Utf8ToCp850("Dach")}};
    return list;
}

// The ranges from which quantities and prices are drawn, both ends included. For m2 they are 1 to
// 2500 units at 8.00 to 250.00 each.
struct CUnit {
    const char* pszUnit;
    long long nQuantityLow, nQuantityHigh; // thousandths
    long long nPriceLow, nPriceHigh;       // hundredths
    bool bWhole;                           // whole numbers only
};

// The order counts: WritePosition has one weight for each entry and takes index 6, gl with its
// fixed quantity of 1, for reserve positions.
const CUnit kUnits[] = {
    {"m2", 1'000, 2'500'000, 800, 25'000, false},  {"m3", 500, 800'000, 2'000, 60'000, false},
    {"m", 1'000, 600'000, 500, 15'000, false},     {"st", 1'000, 60'000, 2'000, 500'000, true},
    {"kg", 50'000, 25'000'000, 150, 600, true},    {"h", 2'000, 120'000, 6'000, 12'000, true},
    {"gl", 1'000, 1'000, 50'000, 5'000'000, true}, {"t", 500, 40'000, 5'000, 40'000, false},
};

// Goes with the ten weights in WriteQuantityLines by index, so A is drawn with 50 of 100 and W
// with 8.
const char kKinds[] = {'A', 'B', 'C', 'J', 'K', 'L', 'Q', 'R', 'S', 'W'};

// ---------------------------------------------------------------------------
// The generator.
// ---------------------------------------------------------------------------
struct CChapter {
    int nNumber = 0;
    std::string strName;   // code page 850
    std::string strSecond; // code page 850
    int nYear = 12;        // two digits
    // Counts heading and reserve positions too; the quotas of all chapters add up to the number
    // asked for.
    long nQuota = 0;       // positions
    int nFile = 1;
    int nEt = 0; // index of its usual ET code
};

// Serves for one tender. The lists and the result only grow while it runs, and Run moves the
// result out at its end, so a second call would not start clean.
class CGenerator {
public:
    // Prices, the price list and the hierarchy file draw from streams of
    // their own, so that a tender with and without them is otherwise the
    // same.
    explicit CGenerator(const CTenderOptions& options)
        : m_options(options), m_random(options.nSeed), m_priceRandom(options.nSeed ^ 0x5EED0001u),
          m_listRandom(options.nSeed ^ 0x5EED0002u),
          m_hierarchyRandom(options.nSeed ^ 0x5EED0003u) {}

    CGeneratedTender Run();

private:
    void PlanChapters();
    void WriteFileHead(std::string& strOut, int nFile) const;
    void WriteChapter(std::string& strOut, const CChapter& chapter);
    void WritePosition(std::string& strOut, const CChapter& chapter, int nPosition, int nSub,
                       bool bHeading, bool bReserve);
    void WriteQuantityLines(std::string& strOut, const CChapter& chapter, int nPosition, int nSub,
                            const CUnit& unit);
    std::vector<std::string> Sentences(CTextWrapper& wrapper, size_t nLines, bool bRule);
    std::vector<std::string> FullText(size_t nLines);
    std::string Title();
    // Rounds down to a multiple of 5 hundredths, 1234 to 1230. The lower limits in kUnits are such
    // multiples themselves, so no price falls below its range.
    static long long Price(CRandom& random, const CUnit& unit) {
        return Round(random.Between(unit.nPriceLow, unit.nPriceHigh), 5);
    }
    // Integer division drops the rest, so for the non-negative values used here this rounds down:
    // 1'234'567 with step 1000 gives 1'234'000.
    static long long Round(long long n, long long nStep) { return n / nStep * nStep; }
    std::string PriceField(const CUnit& unit);
    void HierarchyFile();
    void HierarchyPositionsOfGroup(const CChapter& chapter, int nPosition, int nSubs);

    // Only a reference, so the options must outlive the generator.
    const CTenderOptions& m_options;
    CRandom m_random;
    CRandom m_priceRandom;
    CRandom m_listRandom;
    CRandom m_hierarchyRandom;
    std::vector<CChapter> m_listChapters;
    int m_nVariantGroups = 0;
    std::vector<std::string> m_listSelectedVariants; // per group: "001" or "002"
    CGeneratedTender m_result;
    std::string m_strHierarchyPositions; // G records of the hierarchy file, in key order
};

void CGenerator::PlanChapters() {
    // The count grows with the square root: 2000 positions need 15 chapters, as 15 * 15 * 9 = 2025
    // is the first product to reach them, and 20000 need 48.
    const long nPositions = m_options.nPositions;
    long nChapters = 1;
    while (nChapters * nChapters * 9 < nPositions)
        ++nChapters; // about sqrt(n) / 3
    // Rounds up, so a chapter gets no more than 1500 positions on average. This overtakes the root
    // only in large tenders: 360000 positions give 200 by the root but 240 here.
    nChapters = std::max<long>(nChapters, (nPositions + 1499) / 1500);
    // Every file must get at least one chapter. The cap that follows is the number of chapter
    // numbers to be had, 648.
    nChapters = std::max<long>(nChapters, m_options.nFiles);
    static const std::vector<int> s_listNumbers = NumbersWithoutNine(100, 888);
    nChapters = std::min<long>(nChapters, static_cast<long>(s_listNumbers.size()));

    const long nNamed = static_cast<long>(std::size(kChapterNames));
    for (long i = 0; i < nChapters; ++i) {
        CChapter chapter;
        // With as many names as needed, the chapters are spread evenly over the table: 15 chapters
        // out of 45 names take every third, so 111, 151, 211 and so on.
        if (nChapters <= nNamed) {
            const CChapterName& name = kChapterNames[i * nNamed / nChapters];
            chapter.nNumber = name.nChapter;
            chapter.strName = Utf8ToCp850(name.pszName);
            chapter.strSecond = Utf8ToCp850(name.pszSecond);
        } else {
            // Spreads the chapters over all numbers without a 9. There are never more chapters
            // than numbers, so the index rises by at least one each time and no number comes
            // twice; with 48 chapters the second one is index 13, number 114.
            chapter.nNumber = s_listNumbers[static_cast<size_t>(
                i * static_cast<long>(s_listNumbers.size()) / nChapters)];
            const CChapterName* pName = nullptr;
            // A number that happens to be in the table takes its names from there; others get the
            // name of their group and a second text made from the number.
            for (const CChapterName& name : kChapterNames)
                if (name.nChapter == chapter.nNumber)
                    pName = &name;
            chapter.strName = Utf8ToCp850(pName ? pName->pszName : GroupName(chapter.nNumber));
            chapter.strSecond =
                pName ? Utf8ToCp850(pName->pszSecond) : "Los " + std::to_string(chapter.nNumber);
        }
        // 12 and 20 stand in the list twice, so each is drawn twice as often as the other years.
        static const int s_arrYears[] = {98, 5, 12, 12, 17, 20, 20, 24};
        chapter.nYear = s_arrYears[m_random.Below(8)];
        // The first chapters take the remainder: 2000 over 15 gives five chapters of 134 and ten
        // of 133, together 2000 again.
        chapter.nQuota = nPositions / nChapters + (i < nPositions % nChapters ? 1 : 0);
        // Gives each file a run of neighbouring chapters: with 15 chapters and 3 files, i from 0
        // to 4 is file 1 and from 5 to 9 file 2.
        chapter.nFile = static_cast<int>(i * m_options.nFiles / nChapters) + 1;
        chapter.nEt = static_cast<int>(m_random.Below(static_cast<uint32_t>(EtTitles().size())));
        m_listChapters.push_back(chapter);
    }
    m_result.counts.nChapters = static_cast<int>(nChapters);
}

std::string CGenerator::Title() {
    const CVocabulary& v = Vocabulary();
    std::string strTitle = m_random.Pick(v.listTitles);
    if (m_random.Percent(45)) {
        // The addition is drawn before its length is known; if it does not fit, the title simply
        // stays without it.
        const std::string& strSpec = m_random.Pick(v.listSpecs);
        if (strTitle.size() + 1 + strSpec.size() <= kTextWidth)
            strTitle += " " + strSpec;
    }
    return strTitle;
}

std::vector<std::string> CGenerator::Sentences(CTextWrapper& wrapper, size_t nLines, bool bRule) {
    const CVocabulary& v = Vocabulary();
    // Whole sentences while they fit; a few tries for one that ends the text
    // on its last line, and a text cut short only when none does.
    while (wrapper.Count() < nLines) {
        // Each try starts again from the text so far, so a sentence that was too long leaves no
        // trace.
        CTextWrapper next;
        for (int nTry = 0; nTry < 6; ++nTry) {
            next = wrapper;
            std::string strSentence = m_random.Pick(v.listPhrases);
            // Only the first two tries may join two phrases. The later ones use a single phrase,
            // which is more likely to fit the lines left.
            if (nTry < 2 && m_random.Percent(40))
                strSentence += ", " + m_random.Pick(v.listPhrases);
            next.AddWords(strSentence + ".");
            if (next.Count() <= nLines)
                break;
        }
        // After six tries without a fit this is the last one, too long, and Finish cuts it.
        wrapper = next;
        // At least one line must be left below the rule: of four lines, two filled ones allow it
        // as the third, three filled ones do not. So the rule can never be the last line, where
        // Finish would take its end for a hyphen.
        if (bRule && wrapper.Count() + 1 < nLines) {
            wrapper.AddLine("---");
            bRule = false;
        }
    }
    return wrapper.Finish(nLines);
}

std::vector<std::string> CGenerator::FullText(size_t nLines) {
    const CVocabulary& v = Vocabulary();
    CTextWrapper wrapper;
    // For shorter texts the test stops before the draw, so no random number is used up. The rule
    // in the call below works the same way from four lines on.
    if (nLines >= 3 && m_random.Percent(6))
        wrapper.AddLine(m_random.Pick(v.listHeadingLines));
    return Sentences(wrapper, nLines, nLines >= 4 && m_random.Percent(4));
}

std::string CGenerator::PriceField(const CUnit& unit) {
    // Returns before drawing anything; prices have their own stream, so leaving them out does not
    // alter the other fields.
    if (!m_options.bPrices)
        return std::string(); // blanks
    // The shapes by weight of 100: 0 is a price (84), 1 a price of zero (8), 2 a blank field (4)
    // and 3 a price that is always written without a sign (4).
    const size_t nShape = m_priceRandom.Weighted({84, 8, 4, 4});
    if (nShape == 2)
        return std::string(); // a blank price among priced lines
    const long long nCents = nShape == 1 ? 0 : Price(m_priceRandom, unit);
    char szField[24];
    // Both forms fill the 13 columns of the field: 12345 becomes 0000000012345 or +000000012345.
    // Shapes 0 and 1 leave the sign out in 30 of 100 cases.
    if (nShape == 3 || m_priceRandom.Percent(30))
        std::snprintf(szField, sizeof(szField), "%013lld", nCents); // without sign
    else
        std::snprintf(szField, sizeof(szField), "+%012lld", nCents);
    return szField;
}

// Draws no random numbers, but needs the chapters and the selected variants, so Run must have set
// both before. The first file gets the titles of the whole tender, the others only those of their
// own chapters.
void CGenerator::WriteFileHead(std::string& strOut, int nFile) const {
    CRecordLine('A')
        .Number(8, 3, 1)
        .Number(11, 3, 2)
        .Text(44, 1, "A")
        .Text(82, 5, "26117")
        .Text(93, 30, Utf8ToCp850("MFH Sonnenhalde, Winterthur"))
        .AppendTo(strOut);
    // The catalogue kind holds for one file only: every file names it.
    CRecordLine('B')
        .Number(2, 3, 1)
        .Text(36, 6, "BKP")
        .Number(42, 1, 0)
        .Text(93, 30, "Baukostenplan")
        .AppendTo(strOut);
    for (const CChapter& chapter : m_listChapters) {
        if (nFile != 1 && chapter.nFile != nFile)
            continue;
        CRecordLine line('B');
        // The chapter number times 100 fills five columns, 211 as 21100. Quantity lines carry the
        // same value in the same columns.
        line.Number(42, 1, 1).Number(82, 5, chapter.nNumber * 100L).Text(93, 30, chapter.strName);
        // The second text is left out here for multiples of 3 and in the chapter's own header for
        // even numbers, so all cases occur: 211 has it in both places, 212 only here, 213 only in
        // the header and 216 in neither.
        if (chapter.nNumber % 3 != 0)
            line.Text(138, 30, chapter.strSecond);
        line.AppendTo(strOut);
    }
    if (nFile != 1)
        return;
    // An empty second code leaves its columns blank, which is how the title of a house differs
    // from that of a floor.
    for (const CCodeTitle& title : OglPslTitles())
        CRecordLine('B')
            .Text(18, 6, title.strCode)
            .Text(24, 6, title.strSecond)
            .Number(42, 1, 2)
            .Text(93, 30, title.strText)
            .AppendTo(strOut);
    for (int g = 0; g < m_nVariantGroups; ++g) {
        char szVarg[16];
        // Two digits are enough, as Run allows at most 99 groups; the field has three columns.
        std::snprintf(szVarg, sizeof(szVarg), "V%02d", g + 1);
        CRecordLine('B')
            .Text(30, 3, szVarg)
            .Number(42, 1, 5)
            .Text(93, 30, Utf8ToCp850("Variantengruppe " + std::to_string(g + 1) + ": Dämmung"))
            .Text(135, 3, m_listSelectedVariants[static_cast<size_t>(g)])
            .AppendTo(strOut);
        // Three variants follow each group, but the selected one is only ever 001 or 002.
        for (int nVar = 1; nVar <= 3; ++nVar) {
            char szVar[16];
            std::snprintf(szVar, sizeof(szVar), "%03d", nVar);
            CRecordLine('B')
                .Text(30, 3, szVarg)
                .Text(33, 3, szVar)
                .Number(42, 1, 6)
                .Text(93, 30,
                      Utf8ToCp850("Variante " + std::string(szVar) +
                                  (nVar == 1   ? ": Mineralwolle"
                                   : nVar == 2 ? ": Schaumglas"
                                               : ": Holzfaser")))
                .AppendTo(strOut);
        }
    }
    for (const CCodeTitle& title : EkgTitles())
        CRecordLine('B')
            .Number(42, 1, 3)
            .Text(87, 6, title.strCode)
            .Text(93, 30, title.strText)
            .AppendTo(strOut);
    for (const CCodeTitle& title : EtTitles())
        CRecordLine('B')
            .Number(42, 1, 4)
            .Text(93, 30, title.strText)
            .Text(129, 6, title.strCode)
            .AppendTo(strOut);
}

void CGenerator::WriteQuantityLines(std::string& strOut, const CChapter& chapter, int nPosition,
                                    int nSub, const CUnit& unit) {
    // One to four lines, a single one in 55 of 100 positions.
    const size_t nLines = 1 + m_random.Weighted({55, 28, 11, 6});
    // How the lines of this position are split: by building and floor, by
    // variant, or not at all.
    const size_t nSplit =
        m_random.Weighted({45, nLines >= 2 && m_nVariantGroups > 0 ? 6u : 0u, 49});
    const bool bPsl = m_random.Percent(45);
    // Up to 3, so that the count by line below can reach index 4, the code 50.
    const int nFirstOgl = static_cast<int>(m_random.Below(4));
    const int nFloor = static_cast<int>(m_random.Below(3)) + 1;
    // Group numbers start at 1. The max keeps the draw from an empty range when there are no
    // groups.
    const int nVarg =
        1 + static_cast<int>(m_random.Below(static_cast<uint32_t>(std::max(1, m_nVariantGroups))));
    const bool bEkg = m_random.Percent(70);
    const std::string& strEkg = m_random.Pick(EkgTitles()).strCode;
    const bool bEt = m_random.Percent(85);
    const std::string& strEt =
        EtTitles()[static_cast<size_t>(m_random.Percent(80) ? chapter.nEt : m_random.Below(4))]
            .strCode;
    const bool bLnr = m_random.Percent(8);
    // The quantity of the first line; further lines draw their own.
    const long long nQuantityBase = m_random.Between(unit.nQuantityLow, unit.nQuantityHigh);

    for (size_t i = 0; i < nLines; ++i) {
        const char chKind = kKinds[m_random.Weighted({50, 10, 8, 4, 3, 3, 5, 5, 4, 8})];
        long long nQuantity =
            i == 0 ? nQuantityBase : m_random.Between(unit.nQuantityLow, unit.nQuantityHigh);
        // Quantities are in thousandths, so a step of 1000 leaves whole units and a step of 10 two
        // decimals.
        nQuantity = Round(nQuantity, unit.bWhole ? 1000 : 10);
        if (chKind == 'W')
            nQuantity = 0; // a per-position line
        CRecordLine line = PositionLine(chapter.nNumber, nPosition, nSub, 6);
        line.Text(44, 1, std::string(1, chKind)).Number(45, 14, nQuantity);
        // An empty price writes nothing, so its columns stay blank.
        if (const std::string strPrice = PriceField(unit); !strPrice.empty())
            line.Text(62, 13, strPrice);
        if (nSplit == 0) {
            // Moves on by one code per line and wraps after 50: a first index of 3 gives 40, 50,
            // 10, 20. With at most four lines and five codes, no code comes twice in a position.
            const int nOgl = (nFirstOgl + static_cast<int>(i)) % 5;
            const std::string strOgl =
                std::to_string(10 * (nOgl + 1)); // "50": titled in the hierarchy file only
            line.Text(18, 6, strOgl);
            // The floor is the same for all lines of the position, and only codes 10 to 30 have
            // titles for floors.
            if (bPsl && nOgl < 3)
                line.Text(24, 6, strOgl + "." + std::to_string(nFloor));
        } else if (nSplit == 1) {
            char szVarg[16];
            char szVar[16];
            std::snprintf(szVarg, sizeof(szVarg), "V%02d", nVarg);
            // Lines run through 001, 002 and 003; a fourth one starts at 001 again.
            std::snprintf(szVar, sizeof(szVar), "%03d", static_cast<int>(i % 3) + 1);
            line.Text(30, 3, szVarg).Text(33, 3, szVar);
        }
        if (bLnr)
            line.Text(75, 7, std::to_string(1000 + chapter.nNumber));
        line.Number(82, 5, chapter.nNumber * 100L);
        if (bEkg)
            line.Text(87, 6, strEkg);
        if (bEt)
            line.Text(129, 6, strEt);
        line.AppendTo(strOut);
        ++m_result.counts.nQuantityLines;
    }
    ++m_result.counts.nPositionsWithLines;
    // One entry for each position that has lines, with a price from a stream of its own. It is
    // drawn even when the tender is made without prices, and it has no link to the prices on the
    // lines.
    m_result.listNewPrices.emplace_back(FormatPositionKey(chapter.nNumber, nPosition, nSub),
                                        Price(m_listRandom, unit));
}

void CGenerator::WritePosition(std::string& strOut, const CChapter& chapter, int nPosition,
                               int nSub, bool bHeading, bool bReserve) {
    const CVocabulary& v = Vocabulary();
    // A reserve takes its title from the chapter and draws none. With its prefix it can pass 30
    // characters and is then cut; one byte is one character here, so the cut cannot split an
    // umlaut.
    std::string strTitle = bReserve ? "Reserve " + chapter.strName : Title();
    if (strTitle.size() > kTextWidth)
        strTitle.resize(kTextWidth);
    PositionLine(chapter.nNumber, nPosition, nSub, 2).Text(93, 30, strTitle).AppendTo(strOut);
    // Headings and reserves count as positions too, just as they do in the chapter's quota.
    ++m_result.counts.nPositions;

    // Two to eight lines. They are numbered as block 0, while the extra text blocks below have
    // numbers from 1.
    const size_t nLines = 2 + m_random.Weighted({25, 25, 18, 12, 8, 7, 5});
    for (const std::string& strLine : FullText(nLines))
        PositionLine(chapter.nNumber, nPosition, nSub, 3)
            .Number(14, 2, 0)
            .Text(93, 30, strLine)
            .AppendTo(strOut);
    if (bHeading)
        return; // a heading position has text only

    // Reserves never get extra blocks, and the test ends before a number is drawn for them.
    if (!bReserve && m_random.Percent(12)) {
        const int nBlocks = m_random.Percent(70) ? 1 : 2;
        for (int nBlock = 1; nBlock <= nBlocks; ++nBlock) {
            CTextWrapper wrapper;
            wrapper.AddWords(m_random.Pick(v.listBlockStarts));
            // One to three lines. When one is asked for, the start has filled it already and
            // Sentences adds nothing.
            for (const std::string& strLine : Sentences(wrapper, 1 + m_random.Below(3), false))
                PositionLine(chapter.nNumber, nPosition, nSub, 3)
                    .Number(14, 2, nBlock)
                    .Text(93, 30, strLine)
                    .AppendTo(strOut);
            ++m_result.counts.nTextBlocks;
        }
    }
    const CUnit& unit =
        bReserve ? kUnits[6] : kUnits[m_random.Weighted({30, 20, 14, 14, 6, 6, 6, 4})];
    PositionLine(chapter.nNumber, nPosition, nSub, 5).Text(59, 2, unit.pszUnit).AppendTo(strOut);
    WriteQuantityLines(strOut, chapter, nPosition, nSub, unit);
}

void CGenerator::WriteChapter(std::string& strOut, const CChapter& chapter) {
    CRecordLine header('G');
    header.Number(2, 3, chapter.nNumber)
        .Number(6, 2, chapter.nYear)
        .Number(42, 1, 1)
        .Text(93, 30, chapter.strName);
    if (chapter.nNumber % 2 == 1)
        header.Text(138, 30, chapter.strSecond);
    header.AppendTo(strOut);

    // Groups of positions: a heading position ppp.000 now and then, sub-
    // positions ppp.100 to ppp.800, sometimes a reserve ppp.900. Group
    // numbers go up by one or two and have no 9 in them.
    static const std::vector<int> s_listNumbers = NumbersWithoutNine(100, 888);
    // Begins at one of the first eight numbers, 100 to 107, so that chapters do not all start
    // alike.
    size_t nIndex = m_random.Below(8);
    long nLeft = chapter.nQuota;
    while (nLeft > 0) {
        // A guard only: the smallest group size worked out below is meant to place the quota
        // before the numbers run out.
        if (nIndex >= s_listNumbers.size())
            throw std::logic_error("chapter " + std::to_string(chapter.nNumber) + " is full");
        // Includes the current number. It also governs the step at the end of the loop, which may
        // skip a number only while fewer than one and a half positions remain for each number
        // after this one.
        const long nNumbersLeft = static_cast<long>(s_listNumbers.size() - nIndex);
        const int nPosition = s_listNumbers[nIndex];
        const bool bWantHeading = m_random.Percent(35);
        const bool bWantReserve = m_random.Percent(5);
        // The two wishes add one each, so a draw of one to eight ordinary positions can become
        // ten.
        long nCount = 1 + static_cast<long>(m_random.Weighted({15, 20, 20, 15, 12, 10, 5, 3})) +
                      bWantHeading + bWantReserve;
        // The average still needed per number, rounded up: 1000 positions on 300 numbers call for
        // at least 4 in this group, whatever was drawn.
        nCount = std::max(nCount, (nLeft + nNumbersLeft - 1) / nNumbersLeft);
        // Ten is all a group can hold: the heading, eight sub-positions and the reserve. The last
        // group takes only what is left.
        nCount = std::min({nCount, 10L, nLeft});
        long nSubs = nCount;
        bool bHeading = false;
        bool bReserve = false;
        // At least two are needed, so that the group keeps an ordinary position beside its
        // heading; the same holds for the reserve below.
        if (bWantHeading && nSubs >= 2) {
            bHeading = true;
            --nSubs;
        }
        if (bWantReserve && nSubs >= 2) {
            bReserve = true;
            --nSubs;
        }
        // Only sub-positions 100 to 800 exist, so what exceeds eight goes to the heading and then
        // to the reserve, even if neither was drawn. Ten without either become a heading, eight
        // sub-positions and a reserve.
        if (nSubs > 8 && !bHeading) {
            bHeading = true;
            --nSubs;
        }
        if (nSubs > 8 && !bReserve) {
            bReserve = true;
            --nSubs;
        }

        // Heading, sub-positions and reserve are written in this order so that the keys rise from
        // 000 over 100 to 900.
        if (bHeading)
            WritePosition(strOut, chapter, nPosition, 0, true, false);
        for (int nSub = 1; nSub <= nSubs; ++nSub)
            WritePosition(strOut, chapter, nPosition, 100 * nSub, false, false);
        if (bReserve)
            WritePosition(strOut, chapter, nPosition, 900, false, true);
        // Called here, group by group, so the hierarchy records come in the same rising order as
        // the tender's. Only the ordinary sub-positions are passed.
        if (m_options.bHierarchy)
            HierarchyPositionsOfGroup(chapter, nPosition, static_cast<int>(nSubs));
        // Falls by exactly the number of positions written, so the chapter ends with its quota
        // filled.
        nLeft -= nCount;

        // Step two where there is room to spare.
        nIndex += (nLeft * 2 < (nNumbersLeft - 1) * 3 && m_random.Percent(50)) ? 2 : 1;
    }
}

void CGenerator::HierarchyPositionsOfGroup(const CChapter& chapter, int nPosition, int nSubs) {
    const CVocabulary& v = Vocabulary();
    // All draws here come from the hierarchy's own stream; using m_random instead would change the
    // tender as soon as a hierarchy file is asked for.
    CRandom& random = m_hierarchyRandom;
    std::string& strOut = m_strHierarchyPositions;
    // A known position: a text line for its full text, sometimes a block.
    if (random.Percent(5)) {
        // Each group has a position ppp.100, as at least one ordinary sub-position is always left.
        // Only text lines are added, with no title of their own.
        PositionLine(chapter.nNumber, nPosition, 100, 3)
            .Number(14, 2, 0)
            .Text(93, 30, random.Pick(v.listHierarchyLines))
            .AppendTo(strOut);
        if (random.Percent(20))
            PositionLine(chapter.nNumber, nPosition, 100, 3)
                .Number(14, 2, 1)
                .Text(93, 30, random.Pick(v.listHierarchyLines))
                .AppendTo(strOut);
    }
    // A new position between ppp.100 and ppp.200, without quantities.
    if (nSubs >= 1 && random.Percent(4)) {
        // The tender's sub-positions are multiples of 100, so 150 can never meet an existing one.
        PositionLine(chapter.nNumber, nPosition, 150, 2)
            .Text(93, 30, random.Pick(v.listNewTitles))
            .AppendTo(strOut);
        const size_t nLines = 2 + random.Below(3);
        // Each line is the start of a phrase, cut at 30 characters instead of wrapped.
        for (size_t i = 0; i < nLines; ++i)
            PositionLine(chapter.nNumber, nPosition, 150, 3)
                .Number(14, 2, 0)
                .Text(93, 30, random.Pick(v.listPhrases).substr(0, kTextWidth))
                .AppendTo(strOut);
        if (random.Percent(50))
            PositionLine(chapter.nNumber, nPosition, 150, 3)
                .Number(14, 2, 1)
                .Text(93, 30, random.Pick(v.listHierarchyLines))
                .AppendTo(strOut);
        // Counts new positions only, not known ones that merely got more text.
        ++m_result.counts.nHierarchyPositions;
    }
}

void CGenerator::HierarchyFile() {
    // Needs the positions collected while the chapters were written, so Run calls it after the
    // last tender file.
    std::string strOut;
    CRecordLine('A')
        .Number(8, 3, 1)
        .Number(11, 3, 2)
        .Text(44, 1, "A")
        .Text(82, 5, "26117")
        .Text(93, 30, Utf8ToCp850("MFH Sonnenhalde, Winterthur"))
        .AppendTo(strOut);
    CRecordLine('B')
        .Number(2, 3, 1)
        .Text(36, 6, "BKP")
        .Number(42, 1, 0)
        .Text(93, 30, "Baukostenplan")
        .AppendTo(strOut);
    // A title the tender has already: the tender's stays.
    const CChapter& first = m_listChapters.front();
    CRecordLine('B')
        .Number(42, 1, 1)
        .Number(82, 5, first.nNumber * 100L)
        .Text(93, 30, "Arbeiten gesamt")
        .AppendTo(strOut);
    for (const CCodeTitle& title : HierarchyOglPslTitles())
        CRecordLine('B')
            .Text(18, 6, title.strCode)
            .Text(24, 6, title.strSecond)
            .Number(42, 1, 2)
            .Text(93, 30, title.strText)
            .AppendTo(strOut);
    for (const CCodeTitle& title : HierarchyEkgTitles())
        CRecordLine('B')
            .Number(42, 1, 3)
            .Text(87, 6, title.strCode)
            .Text(93, 30, title.strText)
            .AppendTo(strOut);
    // ET1 has another title in the tender's first file, while ET5 below is new and no quantity
    // line uses it.
    CRecordLine('B')
        .Number(42, 1, 4)
        .Text(93, 30, "Etappe 1: Baumeister")
        .Text(129, 6, "ET1")
        .AppendTo(strOut);
    CRecordLine('B')
        .Number(42, 1, 4)
        .Text(93, 30, Utf8ToCp850("Etappe 5: Nachträge"))
        .Text(129, 6, "ET5")
        .AppendTo(strOut);
    // The headers of all chapters come first and the positions follow in one block. Unlike in the
    // tender, the second text is always there and the year is the same for all.
    for (const CChapter& chapter : m_listChapters) {
        CRecordLine header('G');
        header.Number(2, 3, chapter.nNumber)
            .Number(6, 2, 24)
            .Number(42, 1, 1)
            .Text(93, 30, chapter.strName);
        header.Text(138, 30, chapter.strSecond).AppendTo(strOut);
    }
    strOut += m_strHierarchyPositions;
    CRecordLine('Z').Text(62, 13, "-000000000001").AppendTo(strOut);
    // Run tells from this string how many bytes to report, and WriteTender takes an empty one to
    // mean that there is no hierarchy file.
    m_result.strHierarchy = std::move(strOut);
}

CGeneratedTender CGenerator::Run() {
    // The options are checked before anything is generated; wrong ones throw and leave no partial
    // result.
    if (m_options.nPositions < 1 || m_options.nPositions > kMaxPositions)
        throw std::invalid_argument("positions must lie from 1 to " +
                                    std::to_string(kMaxPositions));
    // A single digit, because WriteTender puts the file number behind a fixed 0 in the extension.
    if (m_options.nFiles < 1 || m_options.nFiles > 9)
        throw std::invalid_argument("files must lie from 1 to 9");
    // Otherwise there would be more chapters than positions, as each file needs a chapter, and
    // some would stay empty.
    if (m_options.nFiles > m_options.nPositions)
        throw std::invalid_argument("a file needs at least one position");

    // One group for every 2000 positions, so 20000 give 10. At least 3 are made, and at most 99,
    // because the code has two digits.
    m_nVariantGroups = static_cast<int>(std::clamp<long>(m_options.nPositions / 2000, 3, 99));
    // Drawn before the chapters are planned, from the same stream; changing this order would
    // change the tender for every seed.
    for (int g = 0; g < m_nVariantGroups; ++g)
        m_listSelectedVariants.push_back(m_random.Percent(70) ? "001" : "002");
    PlanChapters();

    for (int nFile = 1; nFile <= m_options.nFiles; ++nFile) {
        std::string strOut;
        WriteFileHead(strOut, nFile);
        for (const CChapter& chapter : m_listChapters)
            if (chapter.nFile == nFile)
                WriteChapter(strOut, chapter);
        // The closing record has a plus value in every file that is followed by another and a
        // minus value in the last one.
        CRecordLine('Z')
            .Text(62, 13, nFile < m_options.nFiles ? "0000000000001" : "-000000000001")
            .AppendTo(strOut);
        // The size is taken before the string is moved into the result.
        m_result.counts.nTenderBytes += static_cast<long long>(strOut.size());
        m_result.listFiles.push_back(std::move(strOut));
    }
    m_result.counts.nFiles = m_options.nFiles;
    if (m_options.bHierarchy) {
        HierarchyFile();
        m_result.counts.nHierarchyBytes = static_cast<long long>(m_result.strHierarchy.size());
    }
    // The result is a member, which a plain return would copy; the move spares copying the texts
    // of all files.
    return std::move(m_result);
}

bool WriteBytes(const std::string& strPath, const std::string& strBytes, std::string& strError) {
    std::ofstream file(strPath, std::ios::binary | std::ios::trunc);
    // The flush is part of the test, because a full disk may show only when the buffer is written
    // out, and the destructor would not report it.
    if (!file || !file.write(strBytes.data(), static_cast<std::streamsize>(strBytes.size())) ||
        !file.flush()) {
        strError = strPath + ": cannot be written";
        return false;
    }
    return true;
}

} // namespace

CGeneratedTender GenerateTender(const CTenderOptions& options) {
    // The generator lives only for this statement, so its reference to the options is valid
    // throughout. Exceptions from Run go on to the caller.
    return CGenerator(options).Run();
}

bool WriteTender(const CGeneratedTender& tender, const std::string& strBase,
                 std::string& strError) {
    for (size_t i = 0; i < tender.listFiles.size(); ++i) {
        char szExtension[32];
        // The index starts at 0 and the names at 1, so the files are .01S, .02S and so on. The
        // first failure ends the loop, and files already written stay.
        std::snprintf(szExtension, sizeof(szExtension), ".0%zuS", i + 1);
        if (!WriteBytes(strBase + szExtension, tender.listFiles[i], strError))
            return false;
    }
    if (tender.strHierarchy.empty())
        return true;
    std::istringstream in(tender.strHierarchy);
    std::ostringstream out;
    // Compressed in memory first, so a failure here leaves no half-written hierarchy file behind.
    if (!CompressStream(in, out)) {
        strError = "the hierarchy file cannot be compressed";
        return false;
    }
    return WriteBytes(strBase + ".01E", out.str(), strError);
}

std::string PriceListTsv(const CGeneratedTender& tender) {
    std::string strOut;
    char szPrice[32];
    for (const auto& [strKey, nCents] : tender.listNewPrices) {
        // Works with whole numbers, so nothing is rounded: 1205 becomes 12.05, the two-digit
        // pattern keeping the zero.
        std::snprintf(szPrice, sizeof(szPrice), "%lld.%02lld", nCents / 100, nCents % 100);
        strOut += strKey;
        strOut += '\t';
        strOut += szPrice;
        strOut += '\n';
    }
    return strOut;
}

std::string Summary(const CTenderCounts& counts) {
    std::ostringstream out;
    out << counts.nPositions << " positions";
    // The parts about the hierarchy file appear only when there is something to count, so a tender
    // without one gives a shorter line.
    if (counts.nHierarchyPositions > 0)
        out << " (+" << counts.nHierarchyPositions << " from the hierarchy file)";
    out << ", " << counts.nPositionsWithLines << " with " << counts.nQuantityLines
        << " quantity lines, " << counts.nTextBlocks << " text blocks, " << counts.nChapters
        << " chapters in " << counts.nFiles << (counts.nFiles == 1 ? " file, " : " files, ")
        << counts.nTenderBytes << " bytes";
    if (counts.nHierarchyBytes > 0)
        out << ", hierarchy file " << counts.nHierarchyBytes << " bytes uncompressed";
    return out.str();
}

} // namespace tessaro::bench
