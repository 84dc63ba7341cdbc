#pragma once
// A workbook's ZIP package and the XML of its parts, for the readers of
// XLSX and ODS workbooks. The file is outside input: an entry is read only
// up to a size given, and a damaged, encrypted or oversized entry is an
// error, never a crash.

#include "exchange/csheetreader.h"

#include <pugixml.hpp>

#include <optional>
#include <string>
#include <string_view>

struct zip;

namespace tessaro {

class CZipArchive {
public:
    CZipArchive() = default;
    ~CZipArchive();
    CZipArchive(const CZipArchive&) = delete;
    CZipArchive& operator=(const CZipArchive&) = delete;

    // Opens the package; Unreadable for a file that is no ZIP, Damaged
    // (with what is wrong) for a ZIP that cannot be read.
    ESheetError Open(const std::string& strPath, std::string& strDetail);
    // The bytes of an entry; nothing with the error set when it is missing,
    // too large, encrypted or damaged.
    std::optional<std::string> Read(const std::string& strName, ESheetError& eError,
                                    std::string& strDetail,
                                    unsigned long long nMaxBytes = kMaxPartBytes);
    bool Has(const std::string& strName);

private:
    struct zip* m_pZip = nullptr;
};

// The element name without its namespace prefix: LibreOffice and Excel
// write "sheet", other writers "x:sheet".
std::string_view XmlLocalName(const pugi::xml_node& node);
// The first child of that local name.
pugi::xml_node XmlChild(const pugi::xml_node& node, std::string_view strName);
// The attribute of that local name ("r:id" is found as "id").
pugi::xml_attribute XmlAttribute(const pugi::xml_node& node, std::string_view strName);
// Parses in the bytes' own buffer, which must outlive the document: a sheet
// near the size limit is then held once, not twice. False with the parser's
// reason, after strName, in strDetail.
bool ParseXmlInPlace(pugi::xml_document& document, std::string& strBytes,
                     const std::string& strName, std::string& strDetail);

} // namespace tessaro
