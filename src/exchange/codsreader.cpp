// The sheets of an OpenDocument spreadsheet: content.xml of the package,
// as LibreOffice writes it (see csheetreader.h).

#include "exchange/csheetreader.h"
#include "exchange/cziparchive.h"

#include <algorithm>
#include <cstring>

namespace tessaro {

namespace {

// More blanks than this from one "text:s" are no text anyone typed.
constexpr long kMaxSpaces = 1000;
// The most rows a repeat may stand for: those of a sheet.
constexpr long kMaxRepeat = 1'048'576;

// A missing attribute counts as 1, and zero or a negative number is raised to 1, so callers always
// advance. The cap is compared as long long before the cast, since long may have only 32 bits and
// would cut a huge number short.
long Repeat(const pugi::xml_node& node, const char* pszName) {
    const long nRepeat = XmlAttribute(node, pszName).as_llong(1) > kMaxRepeat
                             ? kMaxRepeat
                             : static_cast<long>(XmlAttribute(node, pszName).as_llong(1));
    return std::max(1L, nRepeat);
}

// The text of a paragraph: its text, its spans and links, the blanks,
// tabs and line breaks written as elements; notes left out. Walked along
// the parent links rather than by recursion, as a hostile file may nest
// thousands of spans.
void CollectParagraph(const pugi::xml_node& paragraph, std::string& strText, size_t nMaxBytes) {
    pugi::xml_node node = paragraph.first_child();
    // The limit is checked between nodes, so the text may pass it by what one node adds. As
    // strText also holds the cell's earlier paragraphs, the limit covers them together.
    while (node && strText.size() <= nMaxBytes) {
        const std::string_view strName = XmlLocalName(node);
        bool bDescend = false;
        // A blank element with c="3" adds three blanks, one without c adds one. Elements not named
        // here are entered for their text, whatever they are called.
        if (node.type() == pugi::node_pcdata || node.type() == pugi::node_cdata)
            strText += node.value();
        else if (strName == "s")
            strText.append(static_cast<size_t>(std::clamp<long long>(
                               XmlAttribute(node, "c").as_llong(1), 1, kMaxSpaces)),
                           ' ');
        else if (strName == "tab")
            strText += '\t';
        else if (strName == "line-break")
            strText += '\n';
        else if (strName != "note" && strName != "annotation" && node.first_child())
            bDescend = true;
        if (bDescend) {
            node = node.first_child();
            continue;
        }
        // Climbs from a finished node to the nearest ancestor with a next sibling. For "a", a span
        // holding "b", then "c", the walk goes a, span, b, back up to the span, then c. Testing
        // for the paragraph first keeps the walk from running on into the paragraph's own
        // siblings.
        while (node != paragraph && !node.next_sibling())
            node = node.parent();
        node = node == paragraph ? pugi::xml_node() : node.next_sibling();
    }
}

// A cell as its value type says: numbers by their value, truth values as
// 1 or 0, dates and times as written, errors of a formula by their text,
// texts by their paragraphs (one per line).
CSheetCell CellOf(const pugi::xml_node& node, size_t nMaxBytes) {
    // Two attributes may end in "value-type" and differ only in their prefix, so the full names
    // are compared: the calcext one is kept apart, and of the others the first that is not empty
    // counts.
    std::string_view strType, strExtType;
    for (pugi::xml_attribute attr : node.attributes()) {
        const std::string_view strName = attr.name();
        if (strName == "calcext:value-type")
            strExtType = attr.value();
        else if (strName.size() >= 10 && strName.substr(strName.size() - 10) == "value-type" &&
                 strType.empty())
            strType = attr.value();
    }
    CSheetCell cell;
    auto paragraphs = [&]() {
        std::string strText;
        bool bFirst = true;
        for (pugi::xml_node child : node.children()) {
            const std::string_view strName = XmlLocalName(child);
            if (strName != "p" && strName != "h")
                continue;
            // The break goes before each paragraph but the first, so an empty paragraph still
            // makes a line: "a", "" and "b" give "a\n\nb".
            if (!bFirst)
                strText += '\n';
            bFirst = false;
            CollectParagraph(child, strText, nMaxBytes);
        }
        return strText;
    };
    // Tested first, so that an error wins over the plain type the same cell may carry.
    if (strExtType == "error") {
        cell.eKind = ESheetCellKind::Error;
        cell.strText = paragraphs();
    } else if (strType == "float" || strType == "percentage" || strType == "currency") {
        // The stored value is taken, not the text on display: a percentage shown as 12.5 % is read
        // as 0.125.
        cell.eKind = ESheetCellKind::Number;
        cell.strText = XmlAttribute(node, "value").value();
    } else if (strType == "date") {
        cell.eKind = ESheetCellKind::Date;
        cell.strText = XmlAttribute(node, "date-value").value();
    } else if (strType == "time") {
        cell.eKind = ESheetCellKind::Date;
        cell.strText = XmlAttribute(node, "time-value").value();
    } else if (strType == "boolean") {
        cell.eKind = ESheetCellKind::Boolean;
        cell.strText =
            std::strcmp(XmlAttribute(node, "boolean-value").value(), "true") == 0 ? "1" : "0";
    } else {
        // Strings and cells without a type both end here. A string-value attribute wins over the
        // paragraphs even when it is empty.
        const pugi::xml_attribute stringValue = XmlAttribute(node, "string-value");
        cell.strText = stringValue ? std::string(stringValue.value()) : paragraphs();
    }
    cell.bNumber = cell.eKind == ESheetCellKind::Number;
    return cell;
}

// Only an empty text is empty: an error or a number without text still takes its place in the row.
bool IsEmpty(const CSheetCell& cell) {
    return cell.strText.empty() && cell.eKind == ESheetCellKind::Text;
}

// The rows of one table: its rows and those of its groups and headings.
ESheetError ReadTable(const pugi::xml_node& tableNode, CSheetTable& table, std::string& strDetail) {
    table.strName = XmlAttribute(tableNode, "name").value();
    auto tooLarge = [&]() {
        strDetail = table.strName;
        return ESheetError::TooLarge;
    };
    // Both totals run over the whole table, repeats included, since a few bytes of XML can stand
    // for millions of cells.
    size_t nCells = 0;
    unsigned long long nTextBytes = 0;
    long nRow = 1;
    pugi::xml_node node = tableNode.first_child();
    while (node) {
        const std::string_view strName = XmlLocalName(node);
        if (strName == "table-header-rows" || strName == "table-row-group" ||
            strName == "table-rows") {
            // An empty group is not entered; it falls through to the step to the next node below.
            if (node.first_child()) {
                node = node.first_child();
                continue;
            }
        } else if (strName == "table-row") {
            const long nRepeat = Repeat(node, "number-rows-repeated");
            CSheetRow row;
            int nColumn = 0;
            for (pugi::xml_node cellNode : node.children()) {
                const std::string_view strCell = XmlLocalName(cellNode);
                // Cells covered by a merged one still take up their columns; skipping them would
                // shift the rest of the row to the left.
                if (strCell != "table-cell" && strCell != "covered-table-cell")
                    continue;
                const long nColumns = Repeat(cellNode, "number-columns-repeated");
                const CSheetCell cell = CellOf(cellNode, kMaxSheetTextBytes);
                // Empty cells only move the column on and are not stored, so the long blank run
                // that often ends a row costs nothing.
                if (IsEmpty(cell)) {
                    nColumn =
                        static_cast<int>(std::min<long>(kMaxSheetColumns, nColumn + nColumns));
                    continue;
                }
                for (long i = 0; i < nColumns && nColumn < kMaxSheetColumns; ++i, ++nColumn) {
                    // Counts the blanks skipped as well, since the resize below creates them. With
                    // one cell stored and the next text at column index 3, this adds 3 + 1 - 1 =
                    // 3: two blanks and the cell. The list never reaches past nColumn, so the
                    // difference cannot go below zero. The limits are tested before the row grows.
                    nCells += static_cast<size_t>(nColumn) + 1 - row.listCells.size();
                    nTextBytes += cell.strText.size();
                    if (nCells > kMaxSheetCells || nTextBytes > kMaxSheetTextBytes)
                        return tooLarge();
                    row.listCells.resize(static_cast<size_t>(nColumn) + 1);
                    row.listCells.back() = cell;
                }
            }
            if (!row.listCells.empty()) {
                // A repeated row that holds something is that many rows.
                for (long i = 0; i < nRepeat; ++i) {
                    // The first copy was counted while its cells were read; only the further ones
                    // are added here.
                    if (i > 0) {
                        nCells += row.listCells.size();
                        for (const CSheetCell& cell : row.listCells)
                            nTextBytes += cell.strText.size();
                        if (nCells > kMaxSheetCells || nTextBytes > kMaxSheetTextBytes)
                            return tooLarge();
                    }
                    // Rows are numbered from 1: a row at 5 that is repeated three times is stored
                    // as 5, 6 and 7.
                    row.nRow = static_cast<int>(nRow + i);
                    table.listRows.push_back(row);
                }
            }
            // Empty rows move the number on too, though they are not stored, so later rows keep
            // their place. The cap keeps the sum within the int that nRow is cast to, however many
            // repeats follow.
            nRow = std::min(nRow + nRepeat, 2 * kMaxRepeat);
        }
        while (node != tableNode && !node.next_sibling())
            node = node.parent();
        node = node == tableNode ? pugi::xml_node() : node.next_sibling();
    }
    return ESheetError::None;
}

} // namespace

// Reads the tables in order and returns the first that fnWanted accepts, or simply the first when
// fnWanted is empty. When none is accepted the first table is the answer, and a document without
// tables gives an empty one, without an error. The caller's table is set only on success.
ESheetError ReadOdsTable(const std::string& strPath, CSheetTable& table, std::string& strDetail,
                         const std::function<bool(const CSheetTable&)>& fnWanted) {
    CZipArchive zip;
    ESheetError eError = zip.Open(strPath, strDetail);
    if (eError != ESheetError::None)
        return eError;
    if (!zip.Has("content.xml"))
        return ESheetError::Unreadable;
    // Saved with a password, the parts are encrypted and the manifest
    // says how.
    if (zip.Has("META-INF/manifest.xml")) {
        const std::optional<std::string> strManifest =
            zip.Read("META-INF/manifest.xml", eError, strDetail);
        if (!strManifest)
            return eError;
        if (strManifest->find("encryption-data") != std::string::npos)
            return ESheetError::Protected;
    }
    std::optional<std::string> strContent =
        zip.Read("content.xml", eError, strDetail, kMaxSheetBytes);
    if (!strContent)
        return eError;
    // Declared after strContent and so destroyed before it: the tree is parsed in place and points
    // into that string, which must stay unchanged while nodes are read.
    pugi::xml_document content;
    if (!ParseXmlInPlace(content, *strContent, "content.xml", strDetail))
        return ESheetError::Damaged;
    const pugi::xml_node spreadsheet =
        XmlChild(XmlChild(XmlChild(content, "document-content"), "body"), "spreadsheet");
    CSheetTable first;
    bool bFirst = true;
    for (pugi::xml_node tableNode : spreadsheet.children()) {
        if (XmlLocalName(tableNode) != "table")
            continue;
        CSheetTable sheet;
        // A table that is too large ends the whole read even if it is not the one wanted, as
        // fnWanted can judge it only once it is read. Tables after the accepted one are not looked
        // at.
        eError = ReadTable(tableNode, sheet, strDetail);
        if (eError != ESheetError::None)
            return eError;
        if (!fnWanted || fnWanted(sheet)) {
            table = std::move(sheet);
            return ESheetError::None;
        }
        if (bFirst)
            first = std::move(sheet);
        bFirst = false;
    }
    table = std::move(first);
    return ESheetError::None;
}

} // namespace tessaro
