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

// The numbers and letters of a record line. CutSiaHead sets every member.
struct CSiaRecordHead {
    char m_chRecordKind = 0;         // column 1 (0 for an empty line)
    int m_nChapter = 0;              // columns 2-4
    int m_nCatalogueYear = 0;        // columns 6-7
    int m_nPosition = 0;             // columns 8-10 (A: first SIA version number)
    int m_nSubPosition = 0;          // columns 11-13 (A: second SIA version number)
    int m_nTextBlock = 0;            // columns 14-15
    int m_nColumn16 = 0;             // columns 16-17, read but without effect
    int m_nLineType = 0;             // column 42
    char m_chKind = 'A';             // column 44 (A: file kind, G: quantity kind)
    double m_dQuantity = 0.0;        // columns 45-58
    double m_dPrice = 0.0;           // columns 62-74 (Z: continuation number)
    bool m_bPriceFieldWhole = false; // the line holds all 13 bytes of the price field
    // The price field holds a digit. Planners leave the price of a line
    // that is not priced yet blank, with or without a sign in front: such a
    // field has no price, which is not a price of 0.00.
    bool m_bPriced = false;
};

// The code and text fields of a record line, in the order of their columns.
enum class ESiaField : unsigned char {
    Ogl,           // columns 18-23
    Psl,           // columns 24-29
    Varg,          // columns 30-32
    Var,           // columns 33-35
    CatalogueKind, // columns 36-41
    Unit,          // columns 59-60
    Lnr,           // columns 75-81
    CatalogueNo,   // columns 82-86 (A: project id)
    Ekg,           // columns 87-92
    Text,          // columns 93-122
    Et,            // columns 129-134
    Variant,       // column 135 then 136-137, blanks kept
    SecondText,    // columns 138-167
};

// Cuts the head of a line: every member of head is set back as for an
// empty line, then columns 1-17, the line type and the kind are read, and
// with bQuantities the quantity and the price as well (scaled by 0.001 and
// 0.01 except in a Z record), whether the price field is whole and whether
// it holds a price. strLine
// comes back cut at column 167. False for an empty line.
bool CutSiaHead(std::string_view& strLine, CSiaRecordHead& head, bool bQuantities);
// The quantity, the price, whether the price field is whole and whether it
// holds a price, as
// CutSiaHead with bQuantities reads them, into a head CutSiaHead cut from
// the same line.
void CutSiaQuantities(std::string_view strLine, CSiaRecordHead& head);

// The bytes of a code or text field of a line cut by CutSiaHead, still in
// code page 850: trailing blanks removed (except in the variant), empty for
// a field wholly beyond the line's end.
std::string_view SiaFieldBytes(std::string_view strLine, ESiaField field);

// A record line cut into its head and its code and text fields, converted
// to UTF-8. The reader, the writer and the tests all cut lines with it. Its
// strings keep their buffers from one line to the next, so that cutting a
// whole file allocates only when a field is longer than any before.
class CSiaRecord : public CSiaRecordHead {
public:
    // Fills the record from one line (line end already removed): the head,
    // every field, the quantity and the price (scaled by 0.001 and 0.01
    // except in a Z record). An empty line gives a cleared record.
    void ParseRecord(std::string_view strLine);

    // As ParseRecord, but of a position (G) record only the fields the
    // reader stores for its line type are converted (a text line needs only
    // its text, and makes up half the lines of a tender); the others are
    // left empty, and the quantity and the price are read only for a
    // quantity line. Other record kinds are cut whole.
    void ParseStoredFields(std::string_view strLine);

    // Back to the state before any line: integers 0, numbers 0.0, strings
    // empty, letter "A".
    void Clear();

    // The code and text fields, converted to UTF-8 (see ESiaField).
    std::string m_strOgl;
    std::string m_strPsl;
    std::string m_strVarg;
    std::string m_strVar;
    std::string m_strCatalogueKind;
    std::string m_strUnit;
    std::string m_strLnr;
    std::string m_strCatalogueNo;
    std::string m_strEkg;
    std::string m_strText;
    std::string m_strEt;
    std::string m_strVariant;
    std::string m_strSecondText;

    // The member that holds a field.
    std::string& FieldText(ESiaField field);

private:
    void Parse(std::string_view strLine, bool bStoredOnly);
};

// First byte of the price field within its line (column 62).
constexpr int kPriceFieldOffset = 61;
constexpr int kPriceFieldWidth = 13;
// Column 44: file kind in the A record, quantity kind in a G record.
constexpr int kKindOffset = 43;

} // namespace tessaro
