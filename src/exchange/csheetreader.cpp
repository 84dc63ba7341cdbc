#include "exchange/csheetreader.h"

#include "exchange/cziparchive.h"

#include "platform/cplatformpath.h"
#include "res/cresourceids.h"
#include "res/cresourcetable.h"

#include <pugixml.hpp>
#include <zip.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string_view>
#include <utility>

namespace tessaro {

namespace {

// The text of a string item: its "t" elements in order, without the
// phonetic runs ("rPh") that some writers add. Walked along the parent
// links rather than by recursion: a few kilobytes of nested elements in a
// hostile file must not run the stack out.
void CollectText(const pugi::xml_node& item, std::string& strText) {
    pugi::xml_node node = item.first_child();
    while (node) {
        const std::string_view strName = XmlLocalName(node);
        if (strName == "t") {
            strText += node.text().get();
        } else if (strName != "rPh" && node.first_child()) {
            node = node.first_child();
            continue;
        }
        while (node != item && !node.next_sibling())
            node = node.parent();
        node = node == item ? pugi::xml_node() : node.next_sibling();
    }
}

// Whether a number format shows a date or a time: a day, month, year, hour
// or second code outside quoted text, escaped characters and the brackets
// of colours and locales ("[Red]", "[$-407]"); "[h]" is elapsed time.
bool IsDateFormatCode(std::string_view strCode) {
    for (size_t i = 0; i < strCode.size(); ++i) {
        char ch = strCode[i];
        if (ch == '"') {
            const size_t nEnd = strCode.find('"', i + 1);
            if (nEnd == std::string_view::npos)
                return false;
            i = nEnd;
            continue;
        }
        if (ch == '\\' || ch == '_' || ch == '*') {
            ++i;
            continue;
        }
        if (ch == '[') {
            const size_t nEnd = strCode.find(']', i + 1);
            if (nEnd == std::string_view::npos)
                return false;
            if (i + 1 < nEnd) {
                const char chFirst = static_cast<char>(strCode[i + 1] | 0x20);
                if (chFirst == 'h' || chFirst == 'm' || chFirst == 's')
                    return true;
            }
            i = nEnd;
            continue;
        }
        ch = static_cast<char>(ch | 0x20);
        if (ch == 'd' || ch == 'm' || ch == 'y' || ch == 'h' || ch == 's')
            return true;
    }
    return false;
}

// The built-in number formats that show a date or a time (the ids 14 to 22
// and 45 to 47, and those of East Asian calendars).
bool IsDateFormatId(unsigned nId) {
    return (nId >= 14 && nId <= 22) || (nId >= 27 && nId <= 36) || (nId >= 45 && nId <= 47) ||
           (nId >= 50 && nId <= 58);
}

// A sheet of the workbook: its name and the part that holds it.
struct CSheetPart {
    std::string strName;
    std::string strPart;
};

// The sheets in the workbook's order, from the workbook and its
// relationships; a sheet the relationships do not place is
// "xl/worksheets/sheetN.xml" as the writers name them. At most
// kMaxSheetCells of them: more would be a lie.
std::vector<CSheetPart> SheetParts(CZipArchive& zip, ESheetError& eError, std::string& strDetail) {
    std::vector<CSheetPart> listParts;
    std::optional<std::string> strWorkbook = zip.Read("xl/workbook.xml", eError, strDetail);
    std::optional<std::string> strRels =
        strWorkbook ? zip.Read("xl/_rels/workbook.xml.rels", eError, strDetail) : std::nullopt;
    if (!strWorkbook || !strRels)
        return listParts;
    pugi::xml_document workbook, rels;
    if (!ParseXmlInPlace(workbook, *strWorkbook, "xl/workbook.xml", strDetail) ||
        !ParseXmlInPlace(rels, *strRels, "xl/_rels/workbook.xml.rels", strDetail)) {
        eError = ESheetError::Damaged;
        return listParts;
    }
    std::map<std::string, std::string> mapTargets;
    for (pugi::xml_node rel : XmlChild(rels, "Relationships").children()) {
        if (XmlLocalName(rel) != "Relationship")
            continue;
        std::string strTarget = rel.attribute("Target").value();
        // Targets are relative to "xl/", or absolute in the package.
        mapTargets.emplace(rel.attribute("Id").value(), !strTarget.empty() && strTarget[0] == '/'
                                                            ? strTarget.substr(1)
                                                            : "xl/" + strTarget);
    }
    for (pugi::xml_node sheet : XmlChild(XmlChild(workbook, "workbook"), "sheets").children()) {
        if (XmlLocalName(sheet) != "sheet")
            continue;
        const auto it = mapTargets.find(XmlAttribute(sheet, "id").value());
        listParts.push_back(
            {sheet.attribute("name").value(),
             it != mapTargets.end() && !it->first.empty()
                 ? it->second
                 : "xl/worksheets/sheet" + std::to_string(listParts.size() + 1) + ".xml"});
        if (listParts.size() > kMaxSheetCells) {
            eError = ESheetError::TooLarge;
            return {};
        }
    }
    if (listParts.empty())
        listParts.push_back({std::string(), "xl/worksheets/sheet1.xml"});
    return listParts;
}

// For each cell style (the "s" of a cell, an index into cellXfs), whether
// it shows its number as a date or a time. Empty when the workbook has no
// styles.
ESheetError DateStyles(CZipArchive& zip, std::vector<bool>& listDate, std::string& strDetail) {
    if (!zip.Has("xl/styles.xml"))
        return ESheetError::None;
    ESheetError eError = ESheetError::None;
    std::optional<std::string> strStyles = zip.Read("xl/styles.xml", eError, strDetail);
    if (!strStyles)
        return eError;
    pugi::xml_document styles;
    if (!ParseXmlInPlace(styles, *strStyles, "xl/styles.xml", strDetail))
        return ESheetError::Damaged;
    const pugi::xml_node styleSheet = XmlChild(styles, "styleSheet");
    std::map<unsigned, bool> mapCustom;
    for (pugi::xml_node format : XmlChild(styleSheet, "numFmts").children())
        if (XmlLocalName(format) == "numFmt")
            mapCustom[format.attribute("numFmtId").as_uint()] =
                IsDateFormatCode(format.attribute("formatCode").value());
    for (pugi::xml_node xf : XmlChild(styleSheet, "cellXfs").children()) {
        if (XmlLocalName(xf) != "xf")
            continue;
        const unsigned nId = xf.attribute("numFmtId").as_uint();
        const auto it = mapCustom.find(nId);
        listDate.push_back(it != mapCustom.end() ? it->second : IsDateFormatId(nId));
        // One entry per style; more styles than cells a sheet may hold
        // would be a lie.
        if (listDate.size() > kMaxSheetCells)
            return ESheetError::TooLarge;
    }
    return ESheetError::None;
}

// "BC12" -> column 54 (0-based); -1 when there are no letters.
int ColumnOfReference(std::string_view strReference) {
    int nColumn = 0;
    size_t i = 0;
    for (; i < strReference.size() && i < 3; ++i) {
        const char ch = strReference[i];
        if (ch < 'A' || ch > 'Z')
            break;
        nColumn = nColumn * 26 + (ch - 'A' + 1);
    }
    return i == 0 ? -1 : nColumn - 1;
}

} // namespace

std::string FileStart(const std::string& strPath, size_t nBytes) {
    std::ifstream file(PathOf(strPath), std::ios::binary);
    std::string strBytes(nBytes, '\0');
    file.read(strBytes.data(), static_cast<std::streamsize>(nBytes));
    strBytes.resize(static_cast<size_t>(file.gcount()));
    return strBytes;
}

namespace {

// The cells of one sheet of a workbook. The sheet itself, its cells or the
// text they make too large: strDetail names the sheet.
ESheetError ReadXlsxSheet(CZipArchive& zip, const CSheetPart& part,
                          const std::vector<std::string>& listShared,
                          const std::vector<bool>& listDateStyle, CSheetTable& table,
                          std::string& strDetail) {
    auto tooLarge = [&]() {
        strDetail = part.strName.empty() ? part.strPart : part.strName;
        return ESheetError::TooLarge;
    };
    ESheetError eError = ESheetError::None;
    std::optional<std::string> strSheet = zip.Read(part.strPart, eError, strDetail, kMaxSheetBytes);
    if (!strSheet)
        return eError == ESheetError::TooLarge ? tooLarge() : eError;
    pugi::xml_document sheet;
    if (!ParseXmlInPlace(sheet, *strSheet, part.strPart, strDetail))
        return ESheetError::Damaged;
    table.strName = part.strName;
    int nLastRow = 0;
    size_t nCells = 0;
    unsigned long long nTextBytes = 0;
    for (pugi::xml_node rowNode : XmlChild(XmlChild(sheet, "worksheet"), "sheetData").children()) {
        if (XmlLocalName(rowNode) != "row")
            continue;
        CSheetRow row;
        // Rows and cells without a reference follow the one before.
        row.nRow = rowNode.attribute("r").as_int(nLastRow + 1);
        nLastRow = row.nRow;
        int nLastColumn = -1;
        for (pugi::xml_node cellNode : rowNode.children()) {
            if (XmlLocalName(cellNode) != "c")
                continue;
            int nColumn = ColumnOfReference(cellNode.attribute("r").value());
            if (nColumn < 0)
                nColumn = nLastColumn + 1;
            nLastColumn = nColumn;
            if (nColumn >= kMaxSheetColumns)
                continue;
            CSheetCell cell;
            const std::string_view strType = cellNode.attribute("t").value();
            const char* pszValue = XmlChild(cellNode, "v").text().get();
            if (strType == "s") {
                const unsigned long nIndex = std::strtoul(pszValue, nullptr, 10);
                if (nIndex < listShared.size())
                    cell.strText = listShared[nIndex];
            } else if (strType == "inlineStr") {
                CollectText(XmlChild(cellNode, "is"), cell.strText);
            } else {
                // A formula cell is read by the value its writer computed.
                cell.strText = pszValue;
                if (strType == "b")
                    cell.eKind = ESheetCellKind::Boolean;
                else if (strType == "e")
                    cell.eKind = ESheetCellKind::Error;
                else if (strType == "d")
                    cell.eKind = ESheetCellKind::Date;
                else if (strType.empty() || strType == "n") {
                    // A number is a date when its style shows it as one.
                    const unsigned nStyle = cellNode.attribute("s").as_uint();
                    const bool bDate = nStyle < listDateStyle.size() && listDateStyle[nStyle];
                    cell.eKind = bDate ? ESheetCellKind::Date : ESheetCellKind::Number;
                }
                cell.bNumber = cell.eKind == ESheetCellKind::Number;
            }
            nTextBytes += cell.strText.size();
            if (nTextBytes > kMaxSheetTextBytes)
                return tooLarge();
            if (static_cast<size_t>(nColumn) >= row.listCells.size()) {
                nCells += static_cast<size_t>(nColumn) + 1 - row.listCells.size();
                if (nCells > kMaxSheetCells)
                    return tooLarge();
                row.listCells.resize(static_cast<size_t>(nColumn) + 1);
            }
            row.listCells[static_cast<size_t>(nColumn)] = std::move(cell);
        }
        table.listRows.push_back(std::move(row));
    }
    return ESheetError::None;
}

// The names of the streams of a compound document (the container of an
// .xls workbook and of an XLSX saved with a password), from the entries
// of its directory: 128 bytes each, the name in UTF-16 with its length in
// bytes at 64 and the kind at 66 (2 a stream). The directory's sectors lie
// at multiples of 128 bytes after the header, so the file is looked at
// there only, up to the size a sheet may have.
bool HasCompoundStream(const std::string& strPath, std::string_view strStream) {
    std::string strName;
    for (char ch : strStream) {
        strName += ch;
        strName += '\0';
    }
    const size_t nNameBytes = strName.size() + 2;
    std::ifstream file(PathOf(strPath), std::ios::binary);
    std::vector<char> vecEntry(128);
    for (unsigned long long nAt = 0; nAt < kMaxSheetBytes; nAt += 128) {
        if (!file.read(vecEntry.data(), 128))
            return false;
        if (std::memcmp(vecEntry.data(), strName.data(), strName.size()) == 0 &&
            vecEntry[strName.size()] == 0 && vecEntry[strName.size() + 1] == 0 &&
            static_cast<unsigned char>(vecEntry[64]) == nNameBytes && vecEntry[65] == 0 &&
            vecEntry[66] == 2)
            return true;
    }
    return false;
}

} // namespace

ESheetError ReadXlsxTable(const std::string& strPath, CSheetTable& table, std::string& strDetail,
                          const std::function<bool(const CSheetTable&)>& fnWanted) {
    // A compound document: an XLSX saved with a password holds the workbook
    // in a stream "EncryptedPackage"; any other is a workbook of another
    // kind (Excel 97 to 2003) that was given the name of an XLSX.
    if (FileStart(strPath, 8) == std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8)) {
        if (HasCompoundStream(strPath, "EncryptedPackage"))
            return ESheetError::Protected;
        strDetail = "xls";
        return ESheetError::OtherFormat;
    }
    CZipArchive zip;
    ESheetError eError = zip.Open(strPath, strDetail);
    if (eError != ESheetError::None)
        return eError;
    if (!zip.Has("xl/workbook.xml"))
        return ESheetError::Unreadable;
    const std::vector<CSheetPart> listParts = SheetParts(zip, eError, strDetail);
    if (listParts.empty())
        return eError;

    // Shared strings or styles too large are the workbook's, named by its
    // file.
    std::vector<std::string> listShared;
    if (zip.Has("xl/sharedStrings.xml")) {
        std::optional<std::string> strShared = zip.Read("xl/sharedStrings.xml", eError, strDetail);
        if (!strShared)
            return eError;
        pugi::xml_document shared;
        if (!ParseXmlInPlace(shared, *strShared, "xl/sharedStrings.xml", strDetail))
            return ESheetError::Damaged;
        for (pugi::xml_node item : XmlChild(shared, "sst").children()) {
            if (XmlLocalName(item) != "si")
                continue;
            // More strings than cells are of no use and only take memory.
            if (listShared.size() >= kMaxSheetCells)
                return ESheetError::TooLarge;
            std::string strText;
            CollectText(item, strText);
            listShared.push_back(std::move(strText));
        }
    }
    std::vector<bool> listDateStyle;
    eError = DateStyles(zip, listDateStyle, strDetail);
    if (eError != ESheetError::None)
        return eError;

    // The sheets one by one, until one is wanted; none wanted gives the
    // first. A sheet that cannot be read ends the reading.
    CSheetTable first;
    for (size_t i = 0; i < listParts.size(); ++i) {
        CSheetTable sheet;
        eError = ReadXlsxSheet(zip, listParts[i], listShared, listDateStyle, sheet, strDetail);
        if (eError != ESheetError::None)
            return eError;
        if (!fnWanted || fnWanted(sheet)) {
            table = std::move(sheet);
            return ESheetError::None;
        }
        if (i == 0)
            first = std::move(sheet);
    }
    table = std::move(first);
    return ESheetError::None;
}

namespace {

// The separator of a CSV file: ";" (as a Swiss Excel writes them), else a
// tab or ",", by the first line that is not blank, so that an empty line
// in front of the heading does not change how the file is split.
char CsvSeparator(std::string_view strBytes) {
    while (!strBytes.empty()) {
        const size_t nEnd = strBytes.find('\n');
        const std::string_view strLine = strBytes.substr(0, nEnd);
        if (strLine.find_first_not_of(" \r") != std::string_view::npos) {
            if (strLine.find(';') != std::string_view::npos)
                return ';';
            if (strLine.find('\t') != std::string_view::npos)
                return '\t';
            return ',';
        }
        if (nEnd == std::string_view::npos)
            break;
        strBytes.remove_prefix(nEnd + 1);
    }
    return ',';
}

// A CSV or TSV file split at chSeparator, or at the separator its lines
// show when chSeparator is 0.
// The table of a CSV or TSV text; a separator of 0 is told by the text.
ESheetError ReadDelimitedBytes(std::string strBytes, char chSeparator, CSheetTable& table,
                               std::string& strDetail) {
    if (strBytes.size() > kMaxSheetBytes)
        return ESheetError::TooLarge;
    if (strBytes.rfind("\xEF\xBB\xBF", 0) == 0)
        strBytes.erase(0, 3);
    // Text has no NUL bytes: this is some other file.
    if (strBytes.find('\0') != std::string::npos)
        return ESheetError::Unreadable;

    if (chSeparator == 0)
        chSeparator = CsvSeparator(strBytes);

    int nLine = 1;
    CSheetRow row;
    row.nRow = 1;
    std::string strField;
    bool bQuoted = false;
    size_t nCells = 0;
    auto endField = [&]() {
        row.listCells.push_back({strField, false});
        strField.clear();
        ++nCells;
    };
    auto endRow = [&]() {
        endField();
        table.listRows.push_back(std::move(row));
        row = CSheetRow();
        row.nRow = nLine;
    };
    for (size_t i = 0; i < strBytes.size(); ++i) {
        const char ch = strBytes[i];
        if (bQuoted) {
            if (ch == '"' && i + 1 < strBytes.size() && strBytes[i + 1] == '"') {
                strField += '"';
                ++i;
            } else if (ch == '"') {
                bQuoted = false;
            } else {
                if (ch == '\n')
                    ++nLine;
                strField += ch;
            }
        } else if (ch == '"' && strField.empty()) {
            bQuoted = true;
        } else if (ch == chSeparator) {
            endField();
            if (nCells > kMaxSheetCells)
                return ESheetError::TooLarge;
        } else if (ch == '\n') {
            ++nLine;
            if (!strField.empty() && strField.back() == '\r')
                strField.pop_back();
            endRow();
            if (nCells > kMaxSheetCells)
                return ESheetError::TooLarge;
        } else {
            strField += ch;
        }
    }
    if (bQuoted) {
        strDetail =
            FormatResource(CResourceTable::Text(kIdCsvOpenQuote), {std::to_string(row.nRow)});
        return ESheetError::Damaged;
    }
    if (!strField.empty() || !row.listCells.empty())
        endRow();
    return ESheetError::None;
}

ESheetError ReadDelimitedTable(const std::string& strPath, char chSeparator, CSheetTable& table,
                               std::string& strDetail) {
    std::ifstream file(PathOf(strPath), std::ios::binary);
    if (!file)
        return ESheetError::Unreadable;
    file.seekg(0, std::ios::end);
    const std::streamoff nSize = file.tellg();
    if (nSize < 0)
        return ESheetError::Unreadable;
    if (static_cast<unsigned long long>(nSize) > kMaxSheetBytes)
        return ESheetError::TooLarge;
    file.seekg(0);
    std::string strBytes(static_cast<size_t>(nSize), '\0');
    file.read(strBytes.data(), nSize);
    return ReadDelimitedBytes(std::move(strBytes), chSeparator, table, strDetail);
}

} // namespace

ESheetError ReadCsvTable(const std::string& strPath, CSheetTable& table, std::string& strDetail) {
    return ReadDelimitedTable(strPath, 0, table, strDetail);
}

ESheetError ReadTsvTable(const std::string& strPath, CSheetTable& table, std::string& strDetail) {
    return ReadDelimitedTable(strPath, '\t', table, strDetail);
}

ESheetError ReadCsvText(std::string strBytes, CSheetTable& table, std::string& strDetail) {
    return ReadDelimitedBytes(std::move(strBytes), 0, table, strDetail);
}

ESheetError ReadTsvText(std::string strBytes, CSheetTable& table, std::string& strDetail) {
    return ReadDelimitedBytes(std::move(strBytes), '\t', table, strDetail);
}

} // namespace tessaro
