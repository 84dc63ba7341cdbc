/*
 * Writes a tender for the command line, as text or as JSON, and only reads the store while doing
 * so. The JSON side builds a tree in memory, which PrintJson marks with the format and writes with
 * its own layout of numbers; the text side writes its rows straight to the stream. Both sides use
 * the same walk through the positions, the same filter for unpriced ones and the same functions
 * for counts and totals, so that their figures agree. Escaping of control characters and the
 * amount as a JSON number are shared with the other commands.
 */
#include "cli/ccliprinter.h"

#include "platform/cplatformpath.h"
#include "res/cresourceids.h"
#include "res/cresourcetable.h"
#include "sia451/cnumberformat.h"
#include "sia451/csiafiles.h"
#include "totals/ctotals.h"

#include <algorithm>
#include <cmath>
#include <iomanip>

namespace tessaro {

// A text of the tender as it may go to a terminal: control characters
// (an escape sequence a file brings along, a carriage return) are written
// as \xNN, so that they can neither move the cursor nor change the
// terminal.
std::string Printable(std::string_view strText) {
    std::string strOut;
    strOut.reserve(strText.size());
    for (const char ch : strText) {
        // Without the cast the bytes of UTF-8 letters would be negative where char is signed, and
        // would be escaped as if they were control characters.
        const unsigned char uch = static_cast<unsigned char>(ch);
        // Bytes from 0x80 on pass unchanged, which keeps UTF-8 letters whole. A line break counts
        // as a control character, so callers split or replace line breaks before they call this.
        if (uch >= 0x20 && uch != 0x7F) {
            strOut += ch;
            continue;
        }
        static constexpr char kHex[] = "0123456789ABCDEF";
        strOut += "\\x";
        // The upper four bits give the first digit, the lower four the second: an escape
        // character, 0x1B, becomes "\x1B".
        strOut += kHex[uch >> 4];
        strOut += kHex[uch & 0xF];
    }
    return strOut;
}

// An amount as a JSON number: the double nearest to the amount in francs,
// which prints with at most two decimals; null for an amount beyond 64-bit
// cents, which no number would show truly.
nlohmann::json AmountValue(long long nCents) {
    if (IsOverflowCents(nCents))
        return nullptr;
    return static_cast<double>(nCents) / 100.0;
}

namespace {

// A number of the JSON as text: a whole number of cents (every amount and
// price, and most other numbers) with two decimals, "1250.50", so that
// money reads as money; any other as the shortest text that reads back as
// the same double. Built from digits, never through the C locale.
std::string NumberText(const nlohmann::json& value) {
    // Integers skip this and are dumped as they are: a count of 12 stays "12", while an amount of
    // 12.0 is written "12.00".
    if (value.is_number_float()) {
        const double dValue = value.get<double>();
        const double dCents = std::round(dValue * 100.0);
        // The product is rarely exact (0.07 * 100 gives 7.000000000000001), hence a tolerance
        // instead of a comparison for equality. The limit of 1e15 keeps the cast to long long in
        // range. So 1250.5 becomes 125050 cents and "1250.50", while 0.125 gives 12.5, is too far
        // from 13 and is dumped as "0.125".
        if (std::isfinite(dValue) && std::fabs(dCents) < 1e15 &&
            std::fabs(dValue * 100.0 - dCents) <= 1e-6 * std::max(1.0, std::fabs(dCents))) {
            return FormatCents(static_cast<long long>(dCents));
        }
    }
    return value.dump();
}

// As nlohmann's dump with an indent of two, numbers written by NumberText.
void WriteJson(std::ostream& out, const nlohmann::json& value, int nIndent) {
    // nIndent is the indent of the line on which the value begins. The caller has already written
    // that line up to the value, so only the lines after the opening bracket are indented here.
    const std::string strInner(static_cast<size_t>(nIndent + 2), ' ');
    const std::string strOuter(static_cast<size_t>(nIndent), ' ');
    // Empty objects and arrays go to the last branch, where dump writes them as "{}" and "[]" on
    // the same line.
    if (value.is_object() && !value.empty()) {
        out << "{\n";
        bool bFirst = true;
        for (const auto& item : value.items()) {
            // The comma is written before each entry but the first, so that none is left behind
            // the last. The key is dumped as a JSON string of its own, which gives it quotes and
            // escapes.
            out << (bFirst ? "" : ",\n") << strInner
                << nlohmann::json(item.key())
                       .dump(-1, ' ', false, nlohmann::json::error_handler_t::replace)
                << ": ";
            WriteJson(out, item.value(), nIndent + 2);
            bFirst = false;
        }
        out << '\n' << strOuter << '}';
    } else if (value.is_array() && !value.empty()) {
        out << "[\n";
        bool bFirst = true;
        for (const nlohmann::json& element : value) {
            out << (bFirst ? "" : ",\n") << strInner;
            WriteJson(out, element, nIndent + 2);
            bFirst = false;
        }
        out << '\n' << strOuter << ']';
    } else if (value.is_number()) {
        out << NumberText(value);
    } else {
        // Paths from the command line need not be UTF-8; never fail on them.
        out << value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    }
}

} // namespace

// Takes the tree by value, so the added "format" does not show up in the caller's object; a key of
// that name already there is overwritten. The value must be an object or null, as operator[] with
// a text key throws on any other type.
void PrintJson(std::ostream& out, nlohmann::json json) {
    json["format"] = kJsonFormat;
    WriteJson(out, json, 0);
    out << '\n';
}

// File 2 and offset 40 give "2:40", the form in which the price command also takes a line.
std::string LineAt(int nFile, int nOffset) {
    return std::to_string(nFile) + ":" + std::to_string(nOffset);
}

namespace {

nlohmann::json MapJson(const CSiaCatalogues::CStringMap& map) {
    // Starts as an object, so that an empty map is written as {} and not as null.
    nlohmann::json json = nlohmann::json::object();
    for (const auto& [strKey, strValue] : map)
        json[strKey] = strValue;
    return json;
}

// Indents every line of a multi-line text.
void PrintIndented(std::ostream& out, const std::string& strText, const std::string& strIndent) {
    size_t nStart = 0;
    while (true) {
        size_t nEnd = strText.find('\n', nStart);
        // On the last line nEnd is npos, and the length computed from it is still larger than what
        // is left, so substr takes the rest. The text is split before Printable, which would turn
        // the line breaks into \x0A. An empty text still gives one line.
        out << strIndent << Printable(strText.substr(nStart, nEnd - nStart)) << '\n';
        if (nEnd == std::string::npos)
            break;
        nStart = nEnd + 1;
    }
}

struct CRecordCounts {
    size_t nQuantityLines = 0;
    size_t nTextBlocks = 0;
};

// One pass over the positions: on a large tender each pass is a walk
// through memory that is no longer in the caches.
CRecordCounts CountRecords(const CSiaStore& store) {
    CRecordCounts counts;
    // Both counts are gathered in the same walk; the sizes are those of the lists, whether or not
    // a line is priced or counts in the totals.
    for (const auto& [strKey, pPosition] : store.m_mapPositions) {
        counts.nQuantityLines += pPosition->m_listQuantities.size();
        counts.nTextBlocks += pPosition->m_listTextBlocks.size();
    }
    return counts;
}

nlohmann::json LineAmountValue(const CSiaQuantityLine& line) {
    return AmountValue(LineAmountCents(line));
}

} // namespace

nlohmann::json CCliPrinter::InfoJson() const {
    const CSiaCatalogues& catalogues = m_store.m_catalogues;
    nlohmann::json json;
    json["header"] = {{"projectId", m_store.m_strProjectId},
                      {"projectName", m_store.m_strProjectName},
                      {"projectTitle", m_store.m_strProjectTitle},
                      {"documentId", m_store.m_strDocumentId},
                      {"siaVersion", m_store.m_strSiaVersion}};
    json["files"] = nlohmann::json::object();
    for (const auto& [strNumber, strBase] : m_store.m_mapSetFiles)
        json["files"][strNumber] = strBase;
    // "files" names each file without its extension, as the set knows it;
    // "paths" names the file itself, as it is found on the disk.
    json["paths"] = nlohmann::json::object();
    for (const auto& [strNumber, strBase] : m_store.m_mapSetFiles) {
        // The number of a file is kept as text and must begin with digits, as stoi throws when it
        // finds none.
        const std::string strName = SiaSetFileName(strBase, std::stoi(strNumber));
        // The file on the disk may differ from the expected name in upper and lower case. When
        // none is found the expected name is given, so every file of the set has an entry.
        json["paths"][strNumber] = FindFileAnyCase(strName).value_or(strName);
    }
    json["catalogueLabel"] = catalogues.m_strCatalogueLabel;
    // Columns at -1 go out with that value here, whereas PrintInfo leaves them out.
    json["hierarchyColumns"] = {{"count", catalogues.m_nHierarchyColumns},
                                {"chapter", catalogues.m_nColChapter},
                                {"ogl", catalogues.m_nColOgl},
                                {"psl", catalogues.m_nColPsl},
                                {"varg", catalogues.m_nColVarg},
                                {"var", catalogues.m_nColVar},
                                {"lnr", catalogues.m_nColLnr},
                                {"ekg", catalogues.m_nColEkg},
                                {"et", catalogues.m_nColEt}};
    json["catalogues"] = {{"chapterTitles", MapJson(catalogues.m_mapChapterTitles)},
                          {"oglPslTitles", MapJson(catalogues.m_mapOglPslTitles)},
                          {"vargVarTitles", MapJson(catalogues.m_mapVargVarTitles)},
                          {"ekgTitles", MapJson(catalogues.m_mapEkgTitles)},
                          {"etTitles", MapJson(catalogues.m_mapEtTitles)},
                          {"chapterYears", MapJson(catalogues.m_mapChapterYears)},
                          {"chapterTexts", MapJson(catalogues.m_mapChapterTexts)},
                          {"selectedVariants", MapJson(catalogues.m_mapSelectedVariants)}};
    const CRecordCounts counts = CountRecords(m_store);
    const CPricingState pricing = CTotals::Pricing(m_store);
    // Positions, lines and blocks are counted here, but which lines are priced is left to
    // CTotals::Pricing.
    json["counts"] = {{"positions", m_store.m_mapPositions.size()},
                      {"quantityLines", counts.nQuantityLines},
                      {"textBlocks", counts.nTextBlocks},
                      {"pricedLines", pricing.nPricedLines},
                      {"unpricedLines", pricing.nUnpricedLines}};
    return json;
}

// Gives one position with all its text blocks and quantity lines; the lines are not filtered, even
// when only unpriced positions are listed.
nlohmann::json CCliPrinter::PositionJson(const CSiaPosition& position) const {
    nlohmann::json json;
    json["key"] = position.m_strKey;
    json["marker"] = position.m_strMarker.Str();
    json["unit"] = position.m_strUnit.Str();
    json["title"] = position.m_strTitle;
    json["text"] = position.m_strText;
    json["textLines"] = position.m_nTextLines;
    json["joinedText"] = position.m_strJoinedText;
    json["joinedLines"] = position.m_nJoinedLines;
    // Set up as an array first, so that a position without blocks has [] here and not null; the
    // same holds for the quantities below.
    json["blocks"] = nlohmann::json::array();
    for (const auto& pBlock : position.m_listTextBlocks)
        json["blocks"].push_back({{"number", pBlock->m_nNumber},
                                  {"text", pBlock->m_strText},
                                  {"lines", pBlock->m_nLines}});
    json["quantities"] = nlohmann::json::array();
    // Quantities are held in thousandths and prices in cents: 2500 and 1250 give 2.5 and 12.5.
    // "priced" is needed beside the price, since a line can be priced at 0. The kind is made a
    // string because the library would store a char as a number. "amount" can be null when it is
    // beyond 64-bit cents.
    for (const auto& pLine : position.m_listQuantities)
        json["quantities"].push_back(
            {{"kind", std::string(1, pLine->m_chKind)},
             {"quantity", static_cast<double>(pLine->m_nQuantity) / 1000.0},
             {"price", static_cast<double>(pLine->m_nPriceCents) / 100.0},
             {"priced", pLine->m_bPriced},
             {"amount", LineAmountValue(*pLine)},
             {"fileNo", pLine->m_nFileNo},
             {"priceOffset", pLine->m_nPriceOffset},
             {"chapter", pLine->m_strChapter.Str()},
             {"ogl", pLine->m_strOgl.Str()},
             {"psl", pLine->m_strPsl.Str()},
             {"varg", pLine->m_strVarg.Str()},
             {"var", pLine->m_strVar.Str()},
             {"lnr", pLine->m_strLnr.Str()},
             {"ekg", pLine->m_strEkg.Str()},
             {"et", pLine->m_strEt.Str()}});
    return json;
}

bool CCliPrinter::IsListed(const CSiaPosition& position) const {
    if (!m_bOnlyUnpriced)
        return true;
    // One unpriced line is enough to list the position, and then its priced lines are shown with
    // it. A position without quantity lines has nothing to price and is left out, as any_of is
    // false for an empty list.
    return std::any_of(position.m_listQuantities.begin(), position.m_listQuantities.end(),
                       [](const auto& pLine) { return !pLine->m_bPriced; });
}

nlohmann::json CCliPrinter::ListJson() const {
    // Adds the positions to the tree of InfoJson, so a list also carries header, files and
    // catalogues. The counts in it are those of the whole tender, also when only unpriced
    // positions are listed.
    nlohmann::json json = InfoJson();
    json["positions"] = nlohmann::json::array();
    // The order comes from the list of keys, not from the map of positions; a key for which no
    // position is found is passed over.
    for (const std::string& strKey : m_store.m_listPositionKeys)
        if (const CSiaPosition* pPosition = m_store.FindPosition(strKey))
            if (IsListed(*pPosition))
                json["positions"].push_back(PositionJson(*pPosition));
    return json;
}

void CCliPrinter::PrintInfo(std::ostream& out) const {
    const CSiaCatalogues& catalogues = m_store.m_catalogues;
    // Labels are padded by characters, not bytes, and always keep one blank.
    auto row = [&out](const std::string& strLabel, const std::string& strValue) {
        size_t nCharacters = 0;
        // In UTF-8 every byte of a character after the first has the form 10xxxxxx. Leaving those
        // out counts characters: "Prüfen" has seven bytes but counts as six.
        for (char ch : strLabel)
            if ((static_cast<unsigned char>(ch) & 0xC0) != 0x80)
                ++nCharacters;
        // A label of 6 characters gets 18 blanks, so that the value begins after 24. From 23
        // characters on there is a single blank, which also keeps the subtraction from going below
        // zero.
        out << strLabel << std::string(nCharacters < 23 ? 24 - nCharacters : 1, ' ')
            << Printable(strValue) << '\n';
    };
    row(CResourceTable::Text(kIdLabelProjectId), m_store.m_strProjectId);
    row(CResourceTable::Text(kIdLabelProjectName), m_store.m_strProjectName);
    row(CResourceTable::Text(kIdLabelDocumentId), m_store.m_strDocumentId);
    row(CResourceTable::Text(kIdLabelSiaVersion), m_store.m_strSiaVersion);
    for (const auto& [strNumber, strBase] : m_store.m_mapSetFiles)
        row(FormatResource(CResourceTable::Text(kIdCliFileNo), {strNumber}), strBase);
    row(CResourceTable::Text(kIdCliPositions), std::to_string(m_store.m_mapPositions.size()));
    const CRecordCounts counts = CountRecords(m_store);
    row(CResourceTable::Text(kIdCliQuantityLines), std::to_string(counts.nQuantityLines));
    row(CResourceTable::Text(kIdCliTextBlocks), std::to_string(counts.nTextBlocks));
    const CPricingState pricing = CTotals::Pricing(m_store);
    row(CResourceTable::Text(kIdCliPricedLines), std::to_string(pricing.nPricedLines));
    row(CResourceTable::Text(kIdCliUnpricedLines), std::to_string(pricing.nUnpricedLines));
    row(CResourceTable::Text(kIdCliChapterTitles),
        std::to_string(catalogues.m_mapChapterTitles.size()));
    row(CResourceTable::Text(kIdCliOglPslTitles),
        std::to_string(catalogues.m_mapOglPslTitles.size()));
    row(CResourceTable::Text(kIdCliVargVarTitles),
        std::to_string(catalogues.m_mapVargVarTitles.size()));
    row(CResourceTable::Text(kIdCliEkgTitles), std::to_string(catalogues.m_mapEkgTitles.size()));
    row(CResourceTable::Text(kIdCliEtTitles), std::to_string(catalogues.m_mapEtTitles.size()));
    row(CResourceTable::Text(kIdCliChapterYears),
        std::to_string(catalogues.m_mapChapterYears.size()));
    row(CResourceTable::Text(kIdCliChapterTexts),
        std::to_string(catalogues.m_mapChapterTexts.size()));
    row(CResourceTable::Text(kIdCliSelectedVariants),
        std::to_string(catalogues.m_mapSelectedVariants.size()));
    row(CResourceTable::Text(kIdCliCatalogueLabel), catalogues.m_strCatalogueLabel);
    std::string strColumns = std::to_string(catalogues.m_nHierarchyColumns) + " (";
    // Kept in a variable of its own because the array below holds only a pointer into it, which
    // must stay valid until the loop is done.
    const std::string strChapter = CResourceTable::Text(kIdCliColumnChapter);
    const std::pair<const char*, int> arrColumns[] = {
        {strChapter.c_str(), catalogues.m_nColChapter},
        {"OGL", catalogues.m_nColOgl},
        {"PSL", catalogues.m_nColPsl},
        {"VARG", catalogues.m_nColVarg},
        {"VAR", catalogues.m_nColVar},
        {"LNR", catalogues.m_nColLnr},
        {"EKG", catalogues.m_nColEkg},
        {"ET", catalogues.m_nColEt}};
    bool bFirst = true;
    for (const auto& [pszName, nOffset] : arrColumns) {
        // An offset of -1 marks a column that is not there. Two columns, OGL at 0 and PSL at 3,
        // give "2 (OGL 0, PSL 3)".
        if (nOffset == -1)
            continue;
        strColumns += (bFirst ? "" : ", ") + std::string(pszName) + " " + std::to_string(nOffset);
        bFirst = false;
    }
    row(CResourceTable::Text(kIdCliHierarchyColumns), strColumns + ")");
}

// Writes the head line, the text, the numbered blocks and then a row for each quantity line, in
// the order in which the position holds them.
void CCliPrinter::PrintPosition(std::ostream& out, const CSiaPosition& position) const {
    out << std::left << std::setw(2) << position.m_strMarker << position.m_strKey << "  "
        << std::setw(3) << Printable(position.m_strUnit) << Printable(position.m_strTitle) << '\n';
    // The check is needed because PrintIndented writes a line even for an empty text.
    if (!position.m_strText.empty())
        PrintIndented(out, position.m_strText, "      ");
    for (const auto& pBlock : position.m_listTextBlocks) {
        char szNumber[16];
        // Numbers below ten get a leading zero, 5 becomes "05". Sixteen bytes have room for any
        // 32-bit int with its sign and the closing zero.
        std::snprintf(szNumber, sizeof(szNumber), "%02d", pBlock->m_nNumber);
        out << "    [" << szNumber << "]\n";
        PrintIndented(out, pBlock->m_strText, "      ");
    }
    for (const auto& pLine : position.m_listQuantities) {
        const std::string strKind(1, pLine->m_chKind);
        // The alignment stays in force from field to field, so each change between numbers and
        // texts sets it anew; the width has to be given for every field. The unit belongs to the
        // position and is repeated on each of its lines.
        out << "    " << strKind << ' ' << std::right << std::setw(18)
            << QuantityCellText(pLine->m_nQuantity, strKind) << ' ' << std::left << std::setw(3)
            << Printable(position.m_strUnit) << std::right << std::setw(14)
            << PriceCellText(pLine->m_nPriceCents) << std::setw(16)
            << FormatAmountCell(LineAmountCents(*pLine), strKind,
                                !LineCounts(*pLine, m_store.m_catalogues))
            << "  " << Printable(pLine->m_strChapter);
        // The views only refer to the codes of the line and copy nothing, so the array must not
        // outlive it.
        const std::pair<const char*, std::string_view> arrCodes[] = {
            {"OGL", pLine->m_strOgl}, {"PSL", pLine->m_strPsl}, {"VARG", pLine->m_strVarg},
            {"VAR", pLine->m_strVar}, {"LNR", pLine->m_strLnr}, {"EKG", pLine->m_strEkg},
            {"ET", pLine->m_strEt}};
        // Empty codes are left out, which is why each one is written with its name: without it a
        // reader could not tell which code is missing.
        for (const auto& [pszName, strCode] : arrCodes)
            if (!strCode.empty())
                out << ' ' << pszName << ':' << Printable(strCode);
        out << '\n';
    }
}

nlohmann::json CCliPrinter::TotalsJson() const {
    nlohmann::json json;
    json["rows"] = nlohmann::json::array();
    long long nTotal = 0;
    // The grand total is summed here from the rows. AddCents stands in place of a plain +, because
    // overflow of a signed integer is undefined in C++.
    for (const CTotalsEntry& entry : CTotals::FillTotals(m_store)) {
        // The amount goes out twice: as a number to calculate with, null when it is too large, and
        // as the text that the printed table shows.
        json["rows"].push_back({{"label", entry.m_strKey},
                                {"designation", entry.m_strDesignation},
                                {"amount", AmountValue(entry.m_nAmountCents)},
                                {"amountText", CTotals::AmountText(entry.m_nAmountCents)}});
        nTotal = AddCents(nTotal, entry.m_nAmountCents);
    }
    json["total"] = AmountValue(nTotal);
    return json;
}

void CCliPrinter::PrintTotals(std::ostream& out) const {
    long long nTotal = 0;
    for (const CTotalsEntry& entry : CTotals::FillTotals(m_store)) {
        std::string strDesignation = entry.m_strDesignation;
        // A designation may run over several lines. A blank in place of each line break keeps the
        // entry on one row; left alone, it would come out of Printable as \x0A. TotalsJson keeps
        // the breaks.
        for (char& ch : strDesignation)
            if (ch == '\n')
                ch = ' ';
        out << std::left << std::setw(10) << Printable(entry.m_strKey) << ' ' << std::right
            << std::setw(16) << CTotals::AmountText(entry.m_nAmountCents) << "  "
            << Printable(strDesignation) << '\n';
        // The same sum over the same rows as in TotalsJson, so that both outputs end in the same
        // total.
        nTotal = AddCents(nTotal, entry.m_nAmountCents);
    }
    // The widths of 10 and 16 repeat those of the rows above and must be changed together with
    // them, or the total no longer stands below the amounts.
    out << std::left << std::setw(10) << CResourceTable::Text(kIdGrandTotal) << ' ' << std::right
        << std::setw(16) << CTotals::GrandTotalText(nTotal) << '\n';
}

// The same order and the same filter as in ListJson, so that both list the same positions.
void CCliPrinter::PrintList(std::ostream& out) const {
    for (const std::string& strKey : m_store.m_listPositionKeys)
        if (const CSiaPosition* pPosition = m_store.FindPosition(strKey))
            if (IsListed(*pPosition))
                PrintPosition(out, *pPosition);
}

} // namespace tessaro
