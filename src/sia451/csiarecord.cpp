#include "sia451/csiarecord.h"

#include "sia451/ccodepage.h"
#include "sia451/cnumberformat.h"

namespace tessaro {

namespace {

constexpr size_t kLastColumn = 167;

// The bytes of columns nFirst to nLast (1-based, inclusive) that the line holds.
std::string_view Field(std::string_view strLine, size_t nFirst, size_t nLast) {
    if (strLine.size() < nFirst) return std::string_view();
    size_t nEnd = nLast < strLine.size() ? nLast : strLine.size();
    return strLine.substr(nFirst - 1, nEnd - (nFirst - 1));
}

std::string_view TrimRight(std::string_view strField) {
    size_t nEnd = strField.size();
    while (nEnd > 0 && strField[nEnd - 1] == ' ') --nEnd;
    return strField.substr(0, nEnd);
}

// A code or text field into strOut: trailing blanks removed, converted to
// UTF-8. The result goes into the string's own buffer, so that the record
// reuses its buffers from line to line.
void Code(std::string& strOut, std::string_view strLine, size_t nFirst, size_t nLast) {
    const std::string_view strField = TrimRight(Field(strLine, nFirst, nLast));
    if (strField.empty())
        strOut.clear(); // most code fields of a line are blank
    else
        Cp850ToUtf8(strField, strOut);
}

// An integer field (at most three columns here). A field of digits only, as
// files write them, is read on the spot; anything else (blanks, a sign) as
// ParseFieldInteger reads it.
int FieldInteger(std::string_view strLine, size_t nFirst, size_t nLast) {
    const std::string_view strField = Field(strLine, nFirst, nLast);
    int nValue = 0;
    for (char ch : strField) {
        if (ch < '0' || ch > '9') return ParseFieldInteger(strField);
        nValue = nValue * 10 + (ch - '0');
    }
    return nValue;
}

} // namespace

void CSiaRecord::Clear() {
    ClearNumbers();
    ClearStrings();
    m_strText.clear();
}

void CSiaRecord::ClearNumbers() {
    m_chRecordKind = 0;
    m_nChapter = m_nCatalogueYear = m_nPosition = m_nSubPosition = m_nTextBlock = m_nColumn16 = m_nLineType = 0;
    m_chKind = 'A';
    m_dQuantity = m_dPrice = 0.0;
    m_bPriceFieldWhole = false;
}

// Strings are emptied, not replaced, so that they keep their buffers from
// line to line.
void CSiaRecord::ClearStrings() {
    m_strOgl.clear();
    m_strPsl.clear();
    m_strVarg.clear();
    m_strVar.clear();
    m_strCatalogueKind.clear();
    m_strUnit.clear();
    m_strLnr.clear();
    m_strCatalogueNo.clear();
    m_strEkg.clear();
    m_strEt.clear();
    m_strVariant.clear();
    m_strSecondText.clear();
}

bool CSiaRecord::ParseHead(std::string_view& strLine) {
    ClearNumbers();
    if (strLine.size() > kLastColumn) strLine = strLine.substr(0, kLastColumn);
    if (strLine.empty()) {
        Clear();
        return false;
    }

    m_chRecordKind = strLine[0];
    m_nChapter = FieldInteger(strLine, 2, 4);
    m_nCatalogueYear = FieldInteger(strLine, 6, 7);
    m_nPosition = FieldInteger(strLine, 8, 10);
    m_nSubPosition = FieldInteger(strLine, 11, 13);
    m_nTextBlock = FieldInteger(strLine, 14, 15);
    m_nColumn16 = FieldInteger(strLine, 16, 17);
    m_nLineType = FieldInteger(strLine, 42, 42);
    if (strLine.size() > static_cast<size_t>(kKindOffset)) m_chKind = strLine[kKindOffset];
    return true;
}

void CSiaRecord::ParseTextRecord(std::string_view strLine) {
    if (!ParseHead(strLine)) return;
    ClearStrings();
    Code(m_strText, strLine, 93, 122);
}

// Every string field is assigned below, so none needs emptying first.
void CSiaRecord::ParseRecord(std::string_view strLine) {
    if (!ParseHead(strLine)) return;

    Code(m_strOgl, strLine, 18, 23);
    Code(m_strPsl, strLine, 24, 29);
    Code(m_strVarg, strLine, 30, 32);
    Code(m_strVar, strLine, 33, 35);
    Code(m_strCatalogueKind, strLine, 36, 41);

    // Scaled by division rather than by multiplying with 0.001 / 0.01: the
    // quotient is the double nearest to the decimal in the file, so 45.50
    // stays exactly the 45.50 a planner wrote.
    const bool bScaled = m_chRecordKind != 'Z';
    m_dQuantity = ParseFieldNumber(Field(strLine, 45, 58));
    m_dPrice = ParseFieldNumber(Field(strLine, 62, 74));
    if (bScaled) {
        m_dQuantity /= 1000.0;
        m_dPrice /= 100.0;
    }
    m_bPriceFieldWhole = strLine.size() >= static_cast<size_t>(kPriceFieldOffset + kPriceFieldWidth);

    Code(m_strUnit, strLine, 59, 60);
    Code(m_strLnr, strLine, 75, 81);
    Code(m_strCatalogueNo, strLine, 82, 86);
    Code(m_strEkg, strLine, 87, 92);
    Code(m_strText, strLine, 93, 122);
    Code(m_strEt, strLine, 129, 134);
    // Column 135 and columns 136-137 together, blanks kept; the conversion
    // goes byte by byte, so one cut converts as the two fields would.
    Cp850ToUtf8(Field(strLine, 135, 137), m_strVariant);
    Code(m_strSecondText, strLine, 138, 167);
}

} // namespace tessaro
