#include "sia451/csiarecord.h"

#include "sia451/ccodepage.h"
#include "sia451/cnumberformat.h"

#include <iterator>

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

// An integer field (at most three columns here). Blanks followed by digits
// only, as files write them (an unused field is all blanks), are read on
// the spot; anything else (a sign, a blank after a digit) as
// ParseFieldInteger reads it, which gives the same for those.
int FieldInteger(std::string_view strLine, size_t nFirst, size_t nLast) {
    const std::string_view strField = Field(strLine, nFirst, nLast);
    size_t i = 0;
    while (i < strField.size() && strField[i] == ' ') ++i;
    int nValue = 0;
    for (; i < strField.size(); ++i) {
        const char ch = strField[i];
        if (ch < '0' || ch > '9') return ParseFieldInteger(strField);
        nValue = nValue * 10 + (ch - '0');
    }
    return nValue;
}

struct CFieldColumns {
    unsigned char nFirst, nLast; // 1-based, inclusive
    bool bTrim;                  // trailing blanks removed
};

constexpr CFieldColumns kFieldColumns[] = {
    {18, 23, true},   {24, 29, true},   {30, 32, true},   {33, 35, true},  {36, 41, true},
    {59, 60, true},   {75, 81, true},   {82, 86, true},   {87, 92, true},  {93, 122, true},
    {129, 134, true}, {135, 137, false}, {138, 167, true},
};
static_assert(std::size(kFieldColumns) == static_cast<size_t>(ESiaField::SecondText) + 1);

// A field into strOut, converted to UTF-8. The result goes into the
// string's own buffer, so that the record reuses its buffers from line to
// line.
void Code(std::string& strOut, std::string_view strLine, ESiaField field) {
    const std::string_view strField = SiaFieldBytes(strLine, field);
    if (strField.empty())
        strOut.clear(); // most code fields of a line are blank
    else
        Cp850ToUtf8(strField, strOut);
}

} // namespace

bool CutSiaHead(std::string_view& strLine, CSiaRecordHead& head, bool bQuantities) {
    // Member by member rather than from a new CSiaRecordHead: the reader
    // cuts every line of a tender into a record this way, and building the
    // copy on the stack cost more than the cutting.
    if (strLine.size() > kLastColumn) strLine = strLine.substr(0, kLastColumn);
    head.m_chRecordKind = strLine.empty() ? 0 : strLine[0];
    head.m_nChapter = FieldInteger(strLine, 2, 4);
    head.m_nCatalogueYear = FieldInteger(strLine, 6, 7);
    head.m_nPosition = FieldInteger(strLine, 8, 10);
    head.m_nSubPosition = FieldInteger(strLine, 11, 13);
    head.m_nTextBlock = FieldInteger(strLine, 14, 15);
    head.m_nColumn16 = FieldInteger(strLine, 16, 17);
    head.m_nLineType = FieldInteger(strLine, 42, 42);
    head.m_chKind = strLine.size() > static_cast<size_t>(kKindOffset) ? strLine[kKindOffset] : 'A';
    head.m_dQuantity = 0.0;
    head.m_dPrice = 0.0;
    head.m_bPriceFieldWhole = false;
    if (strLine.empty()) return false;
    if (bQuantities) CutSiaQuantities(strLine, head);
    return true;
}

void CutSiaQuantities(std::string_view strLine, CSiaRecordHead& head) {
    // Scaled by division rather than by multiplying with 0.001 / 0.01: the
    // quotient is the double nearest to the decimal in the file, so 45.50
    // stays exactly the 45.50 a planner wrote.
    head.m_dQuantity = ParseFieldNumber(Field(strLine, 45, 58));
    head.m_dPrice = ParseFieldNumber(Field(strLine, 62, 74));
    if (head.m_chRecordKind != 'Z') {
        head.m_dQuantity /= 1000.0;
        head.m_dPrice /= 100.0;
    }
    head.m_bPriceFieldWhole = strLine.size() >= static_cast<size_t>(kPriceFieldOffset + kPriceFieldWidth);
}

std::string_view SiaFieldBytes(std::string_view strLine, ESiaField field) {
    const CFieldColumns& columns = kFieldColumns[static_cast<size_t>(field)];
    const std::string_view strField = Field(strLine, columns.nFirst, columns.nLast);
    return columns.bTrim ? TrimRight(strField) : strField;
}

void CSiaRecord::Clear() {
    static_cast<CSiaRecordHead&>(*this) = CSiaRecordHead();
    ClearStrings();
    m_strText.clear();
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

void CSiaRecord::ParseTextRecord(std::string_view strLine) {
    if (!CutSiaHead(strLine, *this, false)) {
        Clear();
        return;
    }
    ClearStrings();
    Code(m_strText, strLine, ESiaField::Text);
}

// Every string field is assigned below, so none needs emptying first.
void CSiaRecord::ParseRecord(std::string_view strLine) {
    if (!CutSiaHead(strLine, *this, true)) {
        Clear();
        return;
    }
    Code(m_strOgl, strLine, ESiaField::Ogl);
    Code(m_strPsl, strLine, ESiaField::Psl);
    Code(m_strVarg, strLine, ESiaField::Varg);
    Code(m_strVar, strLine, ESiaField::Var);
    Code(m_strCatalogueKind, strLine, ESiaField::CatalogueKind);
    Code(m_strUnit, strLine, ESiaField::Unit);
    Code(m_strLnr, strLine, ESiaField::Lnr);
    Code(m_strCatalogueNo, strLine, ESiaField::CatalogueNo);
    Code(m_strEkg, strLine, ESiaField::Ekg);
    Code(m_strText, strLine, ESiaField::Text);
    Code(m_strEt, strLine, ESiaField::Et);
    // Column 135 and columns 136-137 together, blanks kept; the conversion
    // goes byte by byte, so one cut converts as the two fields would.
    Code(m_strVariant, strLine, ESiaField::Variant);
    Code(m_strSecondText, strLine, ESiaField::SecondText);
}

} // namespace tessaro
