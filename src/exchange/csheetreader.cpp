#include "exchange/csheetreader.h"

#include "platform/cplatformpath.h"

#include <pugixml.hpp>
#include <zip.h>

#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <string_view>

namespace tessaro {

namespace {

// The element name without its namespace prefix: LibreOffice and Excel
// write "sheet", other writers "x:sheet".
std::string_view LocalName(const pugi::xml_node& node) {
    std::string_view strName = node.name();
    const size_t nColon = strName.find(':');
    return nColon == std::string_view::npos ? strName : strName.substr(nColon + 1);
}

pugi::xml_node Child(const pugi::xml_node& node, std::string_view strName) {
    for (pugi::xml_node child : node.children())
        if (LocalName(child) == strName)
            return child;
    return pugi::xml_node();
}

// The attribute of that local name ("r:id" is found as "id").
pugi::xml_attribute Attribute(const pugi::xml_node& node, std::string_view strName) {
    for (pugi::xml_attribute attr : node.attributes()) {
        std::string_view strAttr = attr.name();
        const size_t nColon = strAttr.find(':');
        if ((nColon == std::string_view::npos ? strAttr : strAttr.substr(nColon + 1)) == strName)
            return attr;
    }
    return pugi::xml_attribute();
}

// The text of a string item: its "t" elements in order, without the
// phonetic runs ("rPh") that some writers add. Walked along the parent
// links rather than by recursion: a few kilobytes of nested elements in a
// hostile file must not run the stack out.
void CollectText(const pugi::xml_node& item, std::string& strText) {
    pugi::xml_node node = item.first_child();
    while (node) {
        const std::string_view strName = LocalName(node);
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

class CZipArchive {
public:
    ~CZipArchive() {
        if (m_pZip)
            zip_discard(m_pZip);
    }
    ESheetError Open(const std::string& strPath, std::string& strDetail) {
        int nError = 0;
        m_pZip = zip_open(strPath.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &nError);
        if (m_pZip)
            return ESheetError::None;
        // A ZIP whose end was cut off is a damaged workbook, not another
        // kind of file.
        if (nError == ZIP_ER_NOZIP && FileStart(strPath, 4) != std::string("PK\x03\x04", 4))
            return ESheetError::Unreadable;
        zip_error_t error;
        zip_error_init_with_code(&error, nError);
        strDetail = zip_error_strerror(&error);
        zip_error_fini(&error);
        return ESheetError::Damaged;
    }
    // The bytes of an entry; nothing with the error set when it is missing,
    // too large, encrypted or damaged.
    std::optional<std::string> Read(const std::string& strName, ESheetError& eError,
                                    std::string& strDetail,
                                    unsigned long long nMaxBytes = kMaxPartBytes) {
        zip_stat_t stat;
        zip_stat_init(&stat);
        if (zip_stat(m_pZip, strName.c_str(), 0, &stat) != 0) {
            eError = ESheetError::Damaged;
            strDetail = strName + ": missing";
            return std::nullopt;
        }
        if ((stat.valid & ZIP_STAT_ENCRYPTION_METHOD) && stat.encryption_method != ZIP_EM_NONE) {
            eError = ESheetError::Protected;
            return std::nullopt;
        }
        if (!(stat.valid & ZIP_STAT_SIZE) || stat.size > nMaxBytes) {
            eError = ESheetError::TooLarge;
            return std::nullopt;
        }
        zip_file_t* pFile = zip_fopen(m_pZip, strName.c_str(), 0);
        if (!pFile) {
            eError = ESheetError::Damaged;
            strDetail = strName + ": " + zip_strerror(m_pZip);
            return std::nullopt;
        }
        std::string strBytes(static_cast<size_t>(stat.size), '\0');
        zip_int64_t nRead = stat.size ? zip_fread(pFile, strBytes.data(), stat.size) : 0;
        // One byte more than declared would be a lie about the size.
        char chExtra = 0;
        const bool bLonger = nRead >= 0 && zip_fread(pFile, &chExtra, 1) > 0;
        if (nRead < 0 || static_cast<zip_uint64_t>(nRead) != stat.size || bLonger) {
            eError = ESheetError::Damaged;
            strDetail = strName + ": " + zip_file_strerror(pFile);
            zip_fclose(pFile);
            return std::nullopt;
        }
        zip_fclose(pFile);
        return strBytes;
    }
    bool Has(const std::string& strName) {
        return zip_name_locate(m_pZip, strName.c_str(), 0) >= 0;
    }

private:
    zip_t* m_pZip = nullptr;
};

// Parses in the bytes' own buffer, which must outlive the document: a sheet
// near the size limit is then held once, not twice.
bool Parse(pugi::xml_document& document, std::string& strBytes, const std::string& strName,
           std::string& strDetail) {
    pugi::xml_parse_result result = document.load_buffer_inplace(strBytes.data(), strBytes.size());
    if (result)
        return true;
    strDetail = strName + ": " + result.description();
    return false;
}

// The part that holds the first sheet, from the workbook and its
// relationships; "xl/worksheets/sheet1.xml" when they do not say. The
// sheet's name as the workbook gives it goes to strSheetName.
std::string FirstSheetPart(CZipArchive& zip, ESheetError& eError, std::string& strDetail,
                           std::string& strSheetName) {
    const std::string strDefault = "xl/worksheets/sheet1.xml";
    std::optional<std::string> strWorkbook = zip.Read("xl/workbook.xml", eError, strDetail);
    std::optional<std::string> strRels =
        strWorkbook ? zip.Read("xl/_rels/workbook.xml.rels", eError, strDetail) : std::nullopt;
    if (!strWorkbook || !strRels)
        return std::string();
    pugi::xml_document workbook, rels;
    if (!Parse(workbook, *strWorkbook, "xl/workbook.xml", strDetail) ||
        !Parse(rels, *strRels, "xl/_rels/workbook.xml.rels", strDetail)) {
        eError = ESheetError::Damaged;
        return std::string();
    }
    const pugi::xml_node sheet = Child(Child(Child(workbook, "workbook"), "sheets"), "sheet");
    strSheetName = sheet.attribute("name").value();
    const std::string strId = Attribute(sheet, "id").value();
    for (pugi::xml_node rel : Child(rels, "Relationships").children()) {
        if (LocalName(rel) != "Relationship" || strId.empty() ||
            strId != rel.attribute("Id").value())
            continue;
        std::string strTarget = rel.attribute("Target").value();
        // Targets are relative to "xl/", or absolute in the package.
        if (!strTarget.empty() && strTarget[0] == '/')
            return strTarget.substr(1);
        return "xl/" + strTarget;
    }
    return strDefault;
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
    if (!Parse(styles, *strStyles, "xl/styles.xml", strDetail))
        return ESheetError::Damaged;
    const pugi::xml_node styleSheet = Child(styles, "styleSheet");
    std::map<unsigned, bool> mapCustom;
    for (pugi::xml_node format : Child(styleSheet, "numFmts").children())
        if (LocalName(format) == "numFmt")
            mapCustom[format.attribute("numFmtId").as_uint()] =
                IsDateFormatCode(format.attribute("formatCode").value());
    for (pugi::xml_node xf : Child(styleSheet, "cellXfs").children()) {
        if (LocalName(xf) != "xf")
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

ESheetError ReadXlsxTable(const std::string& strPath, CSheetTable& table, std::string& strDetail) {
    // An XLSX saved with a password is not a ZIP but an encrypted compound
    // document that holds the workbook in a stream "EncryptedPackage".
    if (FileStart(strPath, 8) == std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8))
        return ESheetError::Protected;
    CZipArchive zip;
    ESheetError eError = zip.Open(strPath, strDetail);
    if (eError != ESheetError::None)
        return eError;
    if (!zip.Has("xl/workbook.xml"))
        return ESheetError::Unreadable;
    std::string strSheetName;
    const std::string strSheetPart = FirstSheetPart(zip, eError, strDetail, strSheetName);
    if (strSheetPart.empty())
        return eError;
    // The sheet itself, its cells or the text they make too large: the
    // message names the sheet. (Shared strings or styles too large are the
    // workbook's, named by its file.)
    auto tooLarge = [&]() {
        strDetail = strSheetName.empty() ? strSheetPart : strSheetName;
        return ESheetError::TooLarge;
    };

    std::vector<std::string> listShared;
    if (zip.Has("xl/sharedStrings.xml")) {
        std::optional<std::string> strShared = zip.Read("xl/sharedStrings.xml", eError, strDetail);
        if (!strShared)
            return eError;
        pugi::xml_document shared;
        if (!Parse(shared, *strShared, "xl/sharedStrings.xml", strDetail))
            return ESheetError::Damaged;
        for (pugi::xml_node item : Child(shared, "sst").children()) {
            if (LocalName(item) != "si")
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

    std::optional<std::string> strSheet = zip.Read(strSheetPart, eError, strDetail, kMaxSheetBytes);
    if (!strSheet)
        return eError == ESheetError::TooLarge ? tooLarge() : eError;
    pugi::xml_document sheet;
    if (!Parse(sheet, *strSheet, strSheetPart, strDetail))
        return ESheetError::Damaged;
    int nLastRow = 0;
    size_t nCells = 0;
    unsigned long long nTextBytes = 0;
    for (pugi::xml_node rowNode : Child(Child(sheet, "worksheet"), "sheetData").children()) {
        if (LocalName(rowNode) != "row")
            continue;
        CSheetRow row;
        // Rows and cells without a reference follow the one before.
        row.nRow = rowNode.attribute("r").as_int(nLastRow + 1);
        nLastRow = row.nRow;
        int nLastColumn = -1;
        for (pugi::xml_node cellNode : rowNode.children()) {
            if (LocalName(cellNode) != "c")
                continue;
            int nColumn = ColumnOfReference(cellNode.attribute("r").value());
            if (nColumn < 0)
                nColumn = nLastColumn + 1;
            nLastColumn = nColumn;
            if (nColumn >= kMaxSheetColumns)
                continue;
            CSheetCell cell;
            const std::string_view strType = cellNode.attribute("t").value();
            const char* pszValue = Child(cellNode, "v").text().get();
            if (strType == "s") {
                const unsigned long nIndex = std::strtoul(pszValue, nullptr, 10);
                if (nIndex < listShared.size())
                    cell.strText = listShared[nIndex];
            } else if (strType == "inlineStr") {
                CollectText(Child(cellNode, "is"), cell.strText);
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
        strDetail = "line " + std::to_string(row.nRow) + ": \" without its closing \"";
        return ESheetError::Damaged;
    }
    if (!strField.empty() || !row.listCells.empty())
        endRow();
    return ESheetError::None;
}

} // namespace

ESheetError ReadCsvTable(const std::string& strPath, CSheetTable& table, std::string& strDetail) {
    return ReadDelimitedTable(strPath, 0, table, strDetail);
}

ESheetError ReadTsvTable(const std::string& strPath, CSheetTable& table, std::string& strDetail) {
    return ReadDelimitedTable(strPath, '\t', table, strDetail);
}

} // namespace tessaro
