#pragma once
// One file of a set written anew with the prices of a save, in one pass.
// The bytes come in blocks (from the file on disk, or from the bytes the
// store kept of it), each line the save patches is checked as it passes,
// and the patched bytes go out in blocks. No second copy of the file is
// held (unless the caller asks for the bytes written) and no byte is looked
// at twice.
//
// The check is that of a file that is still the one the store was read
// from: a header record at its start that reaches the file kind, and at
// every price offset the price field of a quantity line of the same
// position, wholly inside its line (or, for a line cut short, a quantity
// line of that position that still ends before the end of its field). The
// caller has compared the file's stamp under the set's lock before; a file
// that fails the check was changed all the same, and its copy is not used.
//
// The lines of other records a save writes into (a condition's percentage,
// the sender of an end record) are checked as they pass too, but a line
// that is not the record named any more only goes unpatched: the copy goes
// on, and the caller learns which patches were left out (the value is then
// kept elsewhere; it never refuses the prices).

#include "sia451/csiacondition.h"
#include "sia451/csiarecord.h"

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tessaro {

// One price field a save writes.
struct CPricePatch {
    int nOffset = 0; // of the field in the file as it was read
    // The 13 bytes written when bPriced (see FormatPriceField).
    std::array<char, kPriceFieldWidth> arrField{};
    // false: the field is blanked if it holds a price, else left alone.
    bool bPriced = false;
    // The line ends before the end of its price field: it is padded with
    // blanks up to the field, and the file grows.
    bool bPad = false;

    // The key of the line's position, held here rather than viewed in the
    // position: the copy checks every line against it, and a look into
    // each position would cost a trip to memory per line.
    void SetKey(std::string_view strKey);
    std::string_view Key() const { return std::string_view(m_arrKey.data(), m_nKeyLength); }
    // A key longer than this is held as empty: no record makes one (a
    // record's key has 11 bytes), so its line never passes the check.
    static constexpr size_t kKeyRoom = 15;

private:
    std::array<char, kKeyRoom> m_arrKey{};
    unsigned char m_nKeyLength = 0;
};

// One field of a condition or end record a save writes. A line shorter
// than the end of the field is padded with blanks up to it (an end record
// cut short before its sender), and the file grows.
struct CRecordPatch {
    long long nLineStart = 0; // of the line in the file as it was read
    int nColumn = 0;          // first byte of the field within its line
    std::string strBytes;
    // The record the line must be: the end record (kEndRecord), or the
    // condition record of the store's condition of this index, whose number
    // and form it still has and whose percentage field still holds a sign
    // and six digits.
    size_t nCondition = kEndRecord;
    int nNumber = 0;
    EConditionForm eForm = EConditionForm::Percent;

    static constexpr size_t kEndRecord = static_cast<size_t>(-1);
};

class CPatchedCopy {
public:
    // Reads up to nSize bytes: the number read, 0 at the end, -1 (errno
    // set) on failure.
    using FnRead = std::function<long long(char* pData, size_t nSize)>;
    // Writes all nSize bytes; false (errno set) on failure.
    using FnWrite = std::function<bool(const char* pData, size_t nSize)>;

    enum class EOutcome { Written, Changed, ReadFailed, WriteFailed };

    // listPatches in order of their offsets, listRecordPatches in order of
    // their lines; both must outlive the copy.
    CPatchedCopy(const std::vector<CPricePatch>& listPatches, FnRead fnRead, FnWrite fnWrite);
    CPatchedCopy(const std::vector<CPricePatch>& listPatches,
                 const std::vector<CRecordPatch>& listRecordPatches, FnRead fnRead,
                 FnWrite fnWrite);

    // Copies every byte read to the writer with the patches applied: "C" in
    // the file kind of the header, each price field and each record field
    // whose line passes its check. Stops at the first quantity line that
    // fails the check (Changed), or when reading or writing fails; what was
    // written by then is of no use. With pWritten, the bytes written are
    // appended to it too.
    EOutcome Run(std::string* pWritten = nullptr);

    // The lines padded: the offset of the price field (column 62 of the
    // line, also for a padded record line) and how many bytes the file grew
    // by there, in order of their offsets.
    const std::vector<std::pair<int, int>>& Growth() const { return m_listGrowth; }
    // The indexes into listRecordPatches of the patches left out because
    // their line was not the record named, in order.
    const std::vector<size_t>& Dropped() const { return m_listDropped; }

    // The bytes read from a block at a time, and the bytes written at least.
    static constexpr size_t kBlockSize = 1 << 20;

private:
    // The input holds the bytes from nFrom (at least) up to nEnd, or up to
    // the end of the file when it is shorter; the bytes before nFrom are
    // handed on to the output first. False when reading fails.
    bool Ensure(size_t nFrom, size_t nEnd);
    // The input's end as an offset in the file.
    size_t InputEnd() const { return m_nInBase + m_nInSize; }
    const char* At(size_t nOffset) const { return m_pIn.get() + (nOffset - m_nInBase); }
    // Hands the input from the last byte handed on up to nTo to the output.
    void Emit(size_t nTo);
    void Append(const char* pData, size_t nSize);
    bool Flush();
    // Whether the line of the field at nField (a view from its start) is a
    // quantity line of the position strKey.
    static bool IsQuantityLineOf(std::string_view strLine, std::string_view strKey);
    // Writes the patch of a price field: Written when the copy goes on,
    // Changed when its line fails the check.
    EOutcome PatchPrice(const CPricePatch& patch);
    // Writes a record patch, or notes it as dropped when its line is not
    // the record named: Written when the copy goes on (never Changed).
    EOutcome PatchRecord(const CRecordPatch& patch, size_t nIndex);
    EOutcome Failed() const { return m_bReadFailed ? EOutcome::ReadFailed : EOutcome::WriteFailed; }
    // Whether strLine (from its start up to its end, or up to the end of
    // the patch's field) is the record the patch names.
    static bool IsRecordOf(std::string_view strLine, const CRecordPatch& patch);

    const std::vector<CPricePatch>& m_listPatches;
    const std::vector<CRecordPatch>& m_listRecordPatches;
    FnRead m_fnRead;
    FnWrite m_fnWrite;
    std::string* m_pWritten = nullptr;

    std::unique_ptr<char[]> m_pIn;
    size_t m_nInBase = 0; // offset in the file of m_pIn[0]
    size_t m_nInSize = 0;
    bool m_bEnd = false;
    bool m_bReadFailed = false;
    bool m_bWriteFailed = false;
    // The input before this offset is in the output.
    size_t m_nCopied = 0;
    std::string m_strOut;
    std::vector<std::pair<int, int>> m_listGrowth;
    std::vector<size_t> m_listDropped;
};

} // namespace tessaro
