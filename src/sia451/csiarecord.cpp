#include "sia451/csiarecord.h"

#include "sia451/ccodepage.h"
#include "sia451/cnumberformat.h"

#include <algorithm>
#include <iterator>

namespace tessaro {

namespace {

constexpr size_t kLastColumn = 167;

// The bytes of columns nFirst to nLast (1-based, inclusive) that the line holds.
std::string_view Field(std::string_view strLine, size_t nFirst, size_t nLast) {
    if (strLine.size() < nFirst)
        return std::string_view();
    size_t nEnd = nLast < strLine.size() ? nLast : strLine.size();
    return strLine.substr(nFirst - 1, nEnd - (nFirst - 1));
}

std::string_view TrimRight(std::string_view strField) {
    size_t nEnd = strField.size();
    while (nEnd > 0 && strField[nEnd - 1] == ' ')
        --nEnd;
    return strField.substr(0, nEnd);
}

// An integer field (at most three columns here). Blanks followed by digits
// only, as files write them (an unused field is all blanks), are read on
// the spot; anything else (a sign, a blank after a digit) as
// ParseFieldInteger reads it, which gives the same for those.
int FieldInteger(std::string_view strLine, size_t nFirst, size_t nLast) {
    if (strLine.size() < nFirst)
        return 0;
    const char* p = strLine.data() + (nFirst - 1);
    const char* const pEnd = strLine.data() + std::min(nLast, strLine.size());
    while (p < pEnd && *p == ' ')
        ++p;
    int nValue = 0;
    for (; p < pEnd; ++p) {
        const unsigned nDigit = static_cast<unsigned char>(*p) - unsigned('0');
        if (nDigit > 9)
            return ParseFieldInteger(Field(strLine, nFirst, nLast));
        nValue = nValue * 10 + static_cast<int>(nDigit);
    }
    return nValue;
}

struct CFieldColumns {
    unsigned char nFirst, nLast; // 1-based, inclusive
    bool bTrim;                  // trailing blanks removed
};

constexpr CFieldColumns kFieldColumns[] = {
    {18, 23, true},   {24, 29, true},    {30, 32, true},   {33, 35, true}, {36, 41, true},
    {59, 60, true},   {75, 81, true},    {82, 86, true},   {87, 92, true}, {93, 122, true},
    {129, 134, true}, {135, 137, false}, {138, 167, true},
};
static_assert(std::size(kFieldColumns) == static_cast<size_t>(ESiaField::SecondText) + 1);

constexpr size_t kFieldCount = std::size(kFieldColumns);

constexpr unsigned Bit(ESiaField field) {
    return 1u << static_cast<unsigned>(field);
}
constexpr unsigned kEveryField = (1u << kFieldCount) - 1;

// The fields the reader stores of a record. Header, catalogue and end
// records are few: they get every field. Of a position record, whose kinds
// make up nearly all of a tender, only what its line type needs.
unsigned FieldsStored(const CSiaRecordHead& head) {
    if (head.m_chRecordKind != 'G')
        return kEveryField;
    switch (head.m_nLineType) {
    case 1: // chapter
        return Bit(ESiaField::Text) | Bit(ESiaField::SecondText);
    case 2: // position header
    case 3: // text
        return Bit(ESiaField::Text);
    case 5: // unit
        return Bit(ESiaField::Unit);
    case 6: // quantity, with the catalogue number for its chapter label
        return Bit(ESiaField::Ogl) | Bit(ESiaField::Psl) | Bit(ESiaField::Varg) |
               Bit(ESiaField::Var) | Bit(ESiaField::Lnr) | Bit(ESiaField::CatalogueNo) |
               Bit(ESiaField::Ekg) | Bit(ESiaField::Et);
    default:
        return 0;
    }
}

// Whether the reader stores the quantity and the price of a record: those of
// a quantity line, and the continuation number of an end record.
bool QuantitiesStored(const CSiaRecordHead& head) {
    return head.m_chRecordKind != 'G' || head.m_nLineType == 6;
}

} // namespace

bool CutSiaHead(std::string_view& strLine, CSiaRecordHead& head, bool bQuantities) {
    // Member by member rather than from a new CSiaRecordHead: the reader
    // cuts every line of a tender into a record this way, and building the
    // copy on the stack cost more than the cutting.
    if (strLine.size() > kLastColumn)
        strLine = strLine.substr(0, kLastColumn);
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
    head.m_bPriced = false;
    if (strLine.empty())
        return false;
    if (bQuantities)
        CutSiaQuantities(strLine, head);
    return true;
}

void CutSiaQuantities(std::string_view strLine, CSiaRecordHead& head) {
    // Scaled by division rather than by multiplying with 0.001 / 0.01: the
    // quotient is the double nearest to the decimal in the file, so 45.50
    // stays exactly the 45.50 a planner wrote.
    head.m_dQuantity = ParseFieldNumber(Field(strLine, 45, 58));
    const std::string_view strPrice = Field(strLine, 62, 74);
    head.m_dPrice = ParseFieldNumber(strPrice);
    head.m_bPriced = std::any_of(strPrice.begin(), strPrice.end(),
                                 [](char ch) { return ch >= '0' && ch <= '9'; });
    if (head.m_chRecordKind != 'Z') {
        head.m_dQuantity /= 1000.0;
        head.m_dPrice /= 100.0;
    }
    head.m_bPriceFieldWhole =
        strLine.size() >= static_cast<size_t>(kPriceFieldOffset + kPriceFieldWidth);
}

std::string_view SiaFieldBytes(std::string_view strLine, ESiaField field) {
    const CFieldColumns& columns = kFieldColumns[static_cast<size_t>(field)];
    const std::string_view strField = Field(strLine, columns.nFirst, columns.nLast);
    return columns.bTrim ? TrimRight(strField) : strField;
}

namespace {
// The member of each field, in the order of ESiaField.
constexpr std::string CSiaRecord::*kFieldMembers[] = {&CSiaRecord::m_strOgl,
                                                      &CSiaRecord::m_strPsl,
                                                      &CSiaRecord::m_strVarg,
                                                      &CSiaRecord::m_strVar,
                                                      &CSiaRecord::m_strCatalogueKind,
                                                      &CSiaRecord::m_strUnit,
                                                      &CSiaRecord::m_strLnr,
                                                      &CSiaRecord::m_strCatalogueNo,
                                                      &CSiaRecord::m_strEkg,
                                                      &CSiaRecord::m_strText,
                                                      &CSiaRecord::m_strEt,
                                                      &CSiaRecord::m_strVariant,
                                                      &CSiaRecord::m_strSecondText};
static_assert(std::size(kFieldMembers) == kFieldCount);
} // namespace

std::string& CSiaRecord::FieldText(ESiaField field) {
    return this->*kFieldMembers[static_cast<size_t>(field)];
}

void CSiaRecord::Clear() {
    static_cast<CSiaRecordHead&>(*this) = CSiaRecordHead();
    for (size_t i = 0; i < kFieldCount; ++i)
        FieldText(static_cast<ESiaField>(i)).clear();
}

void CSiaRecord::ParseRecord(std::string_view strLine) {
    Parse(strLine, false);
}

void CSiaRecord::ParseStoredFields(std::string_view strLine) {
    Parse(strLine, true);
}

void CSiaRecord::Parse(std::string_view strLine, bool bStoredOnly) {
    if (!CutSiaHead(strLine, *this, false)) {
        Clear();
        return;
    }
    const unsigned nFields = bStoredOnly ? FieldsStored(*this) : kEveryField;
    if (!bStoredOnly || QuantitiesStored(*this))
        CutSiaQuantities(strLine, *this);
    for (size_t i = 0; i < kFieldCount; ++i) {
        std::string& strOut = this->*kFieldMembers[i];
        const std::string_view strField = nFields & (1u << i)
                                              ? SiaFieldBytes(strLine, static_cast<ESiaField>(i))
                                              : std::string_view();
        // Most fields of a line are blank or not wanted.
        if (strField.empty())
            strOut.clear();
        else
            Cp850ToUtf8(strField, strOut);
    }
}

} // namespace tessaro
