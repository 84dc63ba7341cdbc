// Cuts arbitrary bytes into the fields of a record line.
//
// Checks: text and code fields are valid UTF-8 without trailing blanks, no
// longer than their columns and convert back to the bytes of the line;
// numbers are finite and within what their columns can hold; parsing again
// after another line gives the same record; cutting the line at column 167
// or padding it with blanks changes nothing but the fields that are defined
// to notice the line's length; the cut of a text line gives the full cut's
// head and text and nothing else.

#include "fuzzsupport.h"
#include "sia451/ccodepage.h"
#include "sia451/csiarecord.h"

#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>

using namespace tessaro;
using tessaro::fuzz::CountCodePoints;
using tessaro::fuzz::IsValidUtf8;

namespace {

constexpr size_t kLastColumn = 167;

// A line with every field set.
constexpr std::string_view kEveryField =
    "G999 99999999999999999ABCDEFGHIJKLMNOPQRSTUVWX9 Z99999999999999MM999999999999"
    "9ABCDEFGHIJKLMNOPQRSTUVWXYZABCDEFGHIJKLMNOPQRSTUVWXYZABCDEFGHIJKLMNOPQRSTUVWXYZAB"
    "CDEFGHIJKLMNOPQRSTUVWXYZ";

// The bytes of columns nFirst to nLast (1-based) the line holds.
std::string_view Columns(std::string_view strLine, size_t nFirst, size_t nLast) {
    if (strLine.size() < nFirst)
        return {};
    return strLine.substr(nFirst - 1, std::min(nLast, strLine.size()) - (nFirst - 1));
}

std::string_view TrimRight(std::string_view str) {
    while (!str.empty() && str.back() == ' ')
        str.remove_suffix(1);
    return str;
}

void CheckCode(const std::string& strField, std::string_view strLine, size_t nFirst, size_t nLast) {
    FUZZ_CHECK(IsValidUtf8(strField));
    FUZZ_CHECK(strField.empty() || strField.back() != ' ');
    FUZZ_CHECK(CountCodePoints(strField) <= nLast - nFirst + 1);
    // Every byte of the code page has its own character, so the text goes
    // back to exactly the bytes it came from.
    FUZZ_CHECK(Utf8ToCp850(strField) == TrimRight(Columns(strLine, nFirst, nLast)));
}

// The fields that do not depend on how far the line runs, only on what it holds.
bool SameContent(const CSiaRecord& a, const CSiaRecord& b) {
    return a.m_chRecordKind == b.m_chRecordKind && a.m_nChapter == b.m_nChapter &&
           a.m_nCatalogueYear == b.m_nCatalogueYear && a.m_nPosition == b.m_nPosition &&
           a.m_nSubPosition == b.m_nSubPosition && a.m_nTextBlock == b.m_nTextBlock &&
           a.m_nColumn16 == b.m_nColumn16 && a.m_nLineType == b.m_nLineType &&
           a.m_dQuantity == b.m_dQuantity && a.m_dPrice == b.m_dPrice && a.m_strOgl == b.m_strOgl &&
           a.m_strPsl == b.m_strPsl && a.m_strVarg == b.m_strVarg && a.m_strVar == b.m_strVar &&
           a.m_strCatalogueKind == b.m_strCatalogueKind && a.m_strUnit == b.m_strUnit &&
           a.m_strLnr == b.m_strLnr && a.m_strCatalogueNo == b.m_strCatalogueNo &&
           a.m_strEkg == b.m_strEkg && a.m_strText == b.m_strText && a.m_strEt == b.m_strEt &&
           a.m_strSecondText == b.m_strSecondText;
}

bool SameRecord(const CSiaRecord& a, const CSiaRecord& b) {
    return SameContent(a, b) && a.m_chKind == b.m_chKind &&
           a.m_bPriceFieldWhole == b.m_bPriceFieldWhole && a.m_strVariant == b.m_strVariant;
}

void CheckRecord(const CSiaRecord& record, std::string_view strLine) {
    const std::string_view strCut = strLine.substr(0, std::min(strLine.size(), kLastColumn));
    if (strCut.empty()) {
        FUZZ_CHECK(SameRecord(record, CSiaRecord()));
        return;
    }
    FUZZ_CHECK(record.m_chRecordKind == strCut[0]);
    FUZZ_CHECK(record.m_chKind ==
               (strCut.size() > size_t{kKindOffset} ? strCut[kKindOffset] : 'A'));
    FUZZ_CHECK(record.m_bPriceFieldWhole ==
               (strCut.size() >= size_t{kPriceFieldOffset + kPriceFieldWidth}));

    FUZZ_CHECK(std::abs(record.m_nChapter) <= 999);
    FUZZ_CHECK(std::abs(record.m_nCatalogueYear) <= 99);
    FUZZ_CHECK(std::abs(record.m_nPosition) <= 999);
    FUZZ_CHECK(std::abs(record.m_nSubPosition) <= 999);
    FUZZ_CHECK(std::abs(record.m_nTextBlock) <= 99);
    FUZZ_CHECK(std::abs(record.m_nColumn16) <= 99);
    FUZZ_CHECK(record.m_nLineType >= 0 && record.m_nLineType <= 9);

    // 14 and 13 columns; scaled by 0.001 and 0.01 except in a Z record.
    const bool bScaled = record.m_chRecordKind != 'Z';
    FUZZ_CHECK(std::isfinite(record.m_dQuantity) && std::isfinite(record.m_dPrice));
    FUZZ_CHECK(std::abs(record.m_dQuantity) < (bScaled ? 1e11 : 1e14));
    FUZZ_CHECK(std::abs(record.m_dPrice) < (bScaled ? 1e11 : 1e13));

    CheckCode(record.m_strOgl, strCut, 18, 23);
    CheckCode(record.m_strPsl, strCut, 24, 29);
    CheckCode(record.m_strVarg, strCut, 30, 32);
    CheckCode(record.m_strVar, strCut, 33, 35);
    CheckCode(record.m_strCatalogueKind, strCut, 36, 41);
    CheckCode(record.m_strUnit, strCut, 59, 60);
    CheckCode(record.m_strLnr, strCut, 75, 81);
    CheckCode(record.m_strCatalogueNo, strCut, 82, 86);
    CheckCode(record.m_strEkg, strCut, 87, 92);
    CheckCode(record.m_strText, strCut, 93, 122);
    CheckCode(record.m_strEt, strCut, 129, 134);
    CheckCode(record.m_strSecondText, strCut, 138, 167);
    // The variant keeps its blanks.
    FUZZ_CHECK(IsValidUtf8(record.m_strVariant));
    FUZZ_CHECK(Utf8ToCp850(record.m_strVariant) == Columns(strCut, 135, 137));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
    const std::string_view strLine(reinterpret_cast<const char*>(pData), nSize);

    CSiaRecord record;
    record.ParseRecord(strLine);
    CheckRecord(record, strLine);

    // A buffer that held every field before must not leak any into the next line.
    CSiaRecord reused;
    reused.ParseRecord(kEveryField);
    reused.ParseRecord(strLine);
    FUZZ_CHECK(SameRecord(reused, record));

    // The reader's cut gives the full cut's head, and of every field either
    // what the full cut gives or nothing, even in a buffer that held every
    // field before; it leaves out nothing a text or quantity line stores.
    CSiaRecord stored;
    stored.ParseRecord(kEveryField);
    stored.ParseStoredFields(strLine);
    FUZZ_CHECK(stored.m_chRecordKind == record.m_chRecordKind &&
               stored.m_nChapter == record.m_nChapter && stored.m_nPosition == record.m_nPosition &&
               stored.m_nSubPosition == record.m_nSubPosition &&
               stored.m_nTextBlock == record.m_nTextBlock &&
               stored.m_nLineType == record.m_nLineType && stored.m_chKind == record.m_chKind);
    for (unsigned i = 0; i <= static_cast<unsigned>(ESiaField::SecondText); ++i) {
        const ESiaField field = static_cast<ESiaField>(i);
        FUZZ_CHECK(stored.FieldText(field).empty() ||
                   stored.FieldText(field) == record.FieldText(field));
    }
    if (record.m_chRecordKind == 'G' && (record.m_nLineType == 2 || record.m_nLineType == 3))
        FUZZ_CHECK(stored.m_strText == record.m_strText);
    if (record.m_chRecordKind == 'G' && record.m_nLineType == 6)
        FUZZ_CHECK(stored.m_strOgl == record.m_strOgl && stored.m_strLnr == record.m_strLnr &&
                   stored.m_strEt == record.m_strEt && stored.m_dPrice == record.m_dPrice &&
                   stored.m_dQuantity == record.m_dQuantity);

    // Only the first 167 columns count.
    if (strLine.size() > kLastColumn) {
        CSiaRecord cut;
        cut.ParseRecord(strLine.substr(0, kLastColumn));
        FUZZ_CHECK(SameRecord(cut, record));
    } else if (!strLine.empty()) {
        // Trailing blanks are no content: a field cut by the line end reads
        // as the same field padded to its width.
        std::string strPadded(strLine);
        strPadded.resize(kLastColumn, ' ');
        CSiaRecord padded;
        padded.ParseRecord(strPadded);
        FUZZ_CHECK(SameContent(padded, record));
    }
    return 0;
}
