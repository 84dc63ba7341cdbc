/*
 * Reads entries of a workbook's ZIP file with libzip and finds elements and attributes in their
 * XML with pugixml, whatever namespace prefix they carry. Open has to succeed before Read or Has,
 * since both use the handle it stores, and the destructor gives that handle up. Read returns one
 * entry as a string, which ParseXmlInPlace can then parse inside that same string.
 */
#include "exchange/cziparchive.h"

#include <zip.h>

namespace tessaro {

CZipArchive::~CZipArchive() {
    if (m_pZip)
        zip_discard(m_pZip);
}

ESheetError CZipArchive::Open(const std::string& strPath, std::string& strDetail) {
    int nError = 0;
    m_pZip = zip_open(strPath.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &nError);
    if (m_pZip)
        return ESheetError::None;
    // A ZIP whose end was cut off is a damaged workbook, not another
    // kind of file.
    if (nError == ZIP_ER_NOZIP && FileStart(strPath, 4) != std::string("PK\x03\x04", 4))
        return ESheetError::Unreadable;
    // The text of zip_error_strerror belongs to the error object, so it is copied into strDetail
    // before zip_error_fini frees it.
    zip_error_t error;
    zip_error_init_with_code(&error, nError);
    strDetail = zip_error_strerror(&error);
    zip_error_fini(&error);
    return ESheetError::Damaged;
}

std::optional<std::string> CZipArchive::Read(const std::string& strName, ESheetError& eError,
                                             std::string& strDetail, unsigned long long nMaxBytes) {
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
    // The declared size is checked before the buffer is allocated, so an entry that claims more
    // than nMaxBytes costs no memory. An entry that declares no size is refused the same way.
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
        // The reason is taken before zip_fclose, which frees the file object that holds it.
        strDetail = strName + ": " + zip_file_strerror(pFile);
        zip_fclose(pFile);
        return std::nullopt;
    }
    zip_fclose(pFile);
    return strBytes;
}

bool CZipArchive::Has(const std::string& strName) {
    // Index 0 is a valid entry; only a negative result means that the name is not there.
    return zip_name_locate(m_pZip, strName.c_str(), 0) >= 0;
}

// The view points into the document's own memory and must not outlive it.
std::string_view XmlLocalName(const pugi::xml_node& node) {
    std::string_view strName = node.name();
    const size_t nColon = strName.find(':');
    return nColon == std::string_view::npos ? strName : strName.substr(nColon + 1);
}

pugi::xml_node XmlChild(const pugi::xml_node& node, std::string_view strName) {
    for (pugi::xml_node child : node.children())
        if (XmlLocalName(child) == strName)
            return child;
    // An empty node, not an error: pugixml answers lookups on it with empty results, so calls can
    // be chained and tested once at the end.
    return pugi::xml_node();
}

pugi::xml_attribute XmlAttribute(const pugi::xml_node& node, std::string_view strName) {
    for (pugi::xml_attribute attr : node.attributes()) {
        std::string_view strAttr = attr.name();
        const size_t nColon = strAttr.find(':');
        if ((nColon == std::string_view::npos ? strAttr : strAttr.substr(nColon + 1)) == strName)
            return attr;
    }
    return pugi::xml_attribute();
}

bool ParseXmlInPlace(pugi::xml_document& document, std::string& strBytes,
                     const std::string& strName, std::string& strDetail) {
    // The parser writes into strBytes, also when it fails, so the string no longer holds the
    // original XML afterwards.
    pugi::xml_parse_result result = document.load_buffer_inplace(strBytes.data(), strBytes.size());
    if (result)
        return true;
    strDetail = strName + ": " + result.description();
    return false;
}

} // namespace tessaro
