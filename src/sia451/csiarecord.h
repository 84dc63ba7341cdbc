#pragma once
// One record line of a SIA 451 file, cut into the fields of the column map.
//
// Every line is cut the same way whatever its kind. The line is cut by byte
// column first; text and code fields are then converted from code page 850
// to UTF-8, so a multi-byte character can never shift a column. A field that
// lies wholly beyond the end of the line is empty, one cut by the end holds
// what is there; columns beyond 167 are ignored.

#include <string>
#include <string_view>

namespace tessaro {

class CSiaRecord {
public:
    // Clears the buffer and fills it from one line (line end already
    // removed). The first byte decides the record kind; the quantity and the
    // price are scaled (0.001, 0.01) except in a Z record.
    void ParseRecord(std::string_view strLine);

    // As ParseRecord, but of the fields from column 18 on only the kind
    // (column 44) and the text (columns 93-122) are cut; every other field is
    // left as Clear() leaves it. For the text lines of a position, which use
    // nothing else and make up half the lines of a tender.
    void ParseTextRecord(std::string_view strLine);

    // Back to the state before any line: integers 0, numbers 0.0, strings
    // empty, letter "A".
    void Clear();

    char m_chRecordKind = 0;  // column 1 (0 for an empty line)
    int m_nChapter = 0;       // columns 2-4
    int m_nCatalogueYear = 0; // columns 6-7
    int m_nPosition = 0;      // columns 8-10 (A: first SIA version number)
    int m_nSubPosition = 0;   // columns 11-13 (A: second SIA version number)
    int m_nTextBlock = 0;     // columns 14-15
    int m_nColumn16 = 0;      // columns 16-17, read but without effect
    int m_nLineType = 0;      // column 42
    char m_chKind = 'A';      // column 44 (A: file kind, G: quantity kind)
    double m_dQuantity = 0.0; // columns 45-58
    double m_dPrice = 0.0;    // columns 62-74 (Z: continuation number)
    bool m_bPriceFieldWhole = false; // the line holds all 13 bytes of the price field

    std::string m_strOgl;            // columns 18-23
    std::string m_strPsl;            // columns 24-29
    std::string m_strVarg;           // columns 30-32
    std::string m_strVar;            // columns 33-35
    std::string m_strCatalogueKind;  // columns 36-41
    std::string m_strUnit;           // columns 59-60
    std::string m_strLnr;            // columns 75-81
    std::string m_strCatalogueNo;    // columns 82-86 (A: project id)
    std::string m_strEkg;            // columns 87-92
    std::string m_strText;           // columns 93-122
    std::string m_strEt;             // columns 129-134
    std::string m_strVariant;        // column 135 then 136-137, blanks kept
    std::string m_strSecondText;     // columns 138-167

private:
    // Cuts the numbers of columns 1-17, the line type and the kind, after
    // setting every number back as Clear() does; the strings are left to
    // the caller. False for an empty line, which is then cleared whole.
    bool ParseHead(std::string_view& strLine);
    void ClearNumbers();
    // Every string but the text.
    void ClearStrings();
};

// First byte of the price field within its line (column 62).
constexpr int kPriceFieldOffset = 61;
constexpr int kPriceFieldWidth = 13;
// Column 44: file kind in the A record, quantity kind in a G record.
constexpr int kKindOffset = 43;

} // namespace tessaro
