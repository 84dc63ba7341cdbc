#include "sia451/cpatchedcopy.h"

#include "sia451/csiastore.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace tessaro {

namespace {

// A price field without a price, as planners send it.
constexpr std::string_view kNoPriceField = "+            ";
static_assert(kNoPriceField.size() == static_cast<size_t>(kPriceFieldWidth));

// Where the first line end (CR, LF or a Ctrl-Z) lies in strBytes, or npos.
// Byte by byte against a table: find_first_of would look up each byte in
// the set with a call of its own, and every line patched is searched so.
size_t FindLineEnd(std::string_view strBytes) {
    static constexpr auto kEnds = [] {
        std::array<bool, 256> arrEnds{};
        arrEnds['\r'] = arrEnds['\n'] = arrEnds[0x1A] = true;
        return arrEnds;
    }();
    for (size_t i = 0; i < strBytes.size(); ++i)
        if (kEnds[static_cast<unsigned char>(strBytes[i])])
            return i;
    return std::string_view::npos;
}

constexpr size_t kAll = std::numeric_limits<size_t>::max();

const std::vector<CRecordPatch> kNoRecordPatches;

} // namespace

void CPricePatch::SetKey(std::string_view strKey) {
    if (strKey.size() > kKeyRoom)
        strKey = std::string_view();
    std::copy(strKey.begin(), strKey.end(), m_arrKey.begin());
    m_nKeyLength = static_cast<unsigned char>(strKey.size());
}

CPatchedCopy::CPatchedCopy(const std::vector<CPricePatch>& listPatches, FnRead fnRead,
                           FnWrite fnWrite)
    : CPatchedCopy(listPatches, kNoRecordPatches, std::move(fnRead), std::move(fnWrite)) {}

CPatchedCopy::CPatchedCopy(const std::vector<CPricePatch>& listPatches,
                           const std::vector<CRecordPatch>& listRecordPatches, FnRead fnRead,
                           FnWrite fnWrite)
    : m_listPatches(listPatches), m_listRecordPatches(listRecordPatches),
      m_fnRead(std::move(fnRead)), m_fnWrite(std::move(fnWrite)) {}

CPatchedCopy::EOutcome CPatchedCopy::Run(std::string* pWritten) {
    m_pWritten = pWritten;
    m_pIn = std::make_unique<char[]>(kBlockSize);
    m_strOut.reserve(2 * kBlockSize);

    // The header record, which reaches the file kind.
    const size_t nKind = static_cast<size_t>(kKindOffset);
    if (!Ensure(0, nKind + 1))
        return Failed();
    if (InputEnd() < nKind + 1 || *At(0) != 'A' ||
        FindLineEnd(std::string_view(At(0), nKind + 1)) != std::string_view::npos)
        return EOutcome::Changed;
    Emit(nKind);
    Append("C", 1);
    m_nCopied = nKind + 1;

    // The price and record patches in the order of their lines, as the copy
    // passes them.
    size_t nRecord = 0;
    auto recordsBefore = [&](long long nLineStart) {
        for (; nRecord < m_listRecordPatches.size() &&
               m_listRecordPatches[nRecord].nLineStart < nLineStart;
             ++nRecord)
            if (const EOutcome eOutcome = PatchRecord(m_listRecordPatches[nRecord], nRecord);
                eOutcome != EOutcome::Written)
                return eOutcome;
        return EOutcome::Written;
    };
    for (const CPricePatch& patch : m_listPatches) {
        EOutcome eOutcome =
            recordsBefore(static_cast<long long>(patch.nOffset) - kPriceFieldOffset);
        if (eOutcome == EOutcome::Written)
            eOutcome = PatchPrice(patch);
        if (eOutcome != EOutcome::Written)
            return eOutcome;
    }
    if (const EOutcome eOutcome = recordsBefore(std::numeric_limits<long long>::max());
        eOutcome != EOutcome::Written)
        return eOutcome;

    // The rest of the file as it is.
    if (!Ensure(kAll, kAll))
        return Failed();
    Emit(InputEnd());
    if (!Flush())
        return EOutcome::WriteFailed;
    return EOutcome::Written;
}

CPatchedCopy::EOutcome CPatchedCopy::PatchPrice(const CPricePatch& patch) {
    if (patch.nOffset < kPriceFieldOffset)
        return EOutcome::Changed;
    const size_t nField = static_cast<size_t>(patch.nOffset);
    const size_t nLineStart = nField - kPriceFieldOffset;
    const size_t nFieldEnd = nField + kPriceFieldWidth;
    // The line starts after the header and after the line patched
    // before: a store that names a line twice, or one inside the
    // header, was not read from this file.
    if (nLineStart <= m_nCopied)
        return EOutcome::Changed;
    if (!Ensure(nLineStart - 1, nFieldEnd))
        return Failed();
    if (InputEnd() < nLineStart || *At(nLineStart - 1) != '\n')
        return EOutcome::Changed;
    const size_t nAvailable = std::min(InputEnd(), nFieldEnd);
    const std::string_view strPrefix(At(nLineStart), nAvailable - nLineStart);
    const size_t nBreak = FindLineEnd(strPrefix);
    if (!patch.bPad) {
        if (nAvailable < nFieldEnd || nBreak != std::string_view::npos ||
            !IsQuantityLineOf(strPrefix, patch.Key()))
            return EOutcome::Changed;
        Emit(nField);
        if (patch.bPriced) {
            Append(patch.arrField.data(), patch.arrField.size());
        } else {
            // Left as the planner sent it unless it holds a price.
            const std::string_view strOld(At(nField), kPriceFieldWidth);
            const std::string_view strNew =
                std::any_of(strOld.begin(), strOld.end(),
                            [](char ch) { return ch >= '0' && ch <= '9'; })
                    ? kNoPriceField
                    : strOld;
            Append(strNew.data(), strNew.size());
        }
        m_nCopied = nFieldEnd;
    } else {
        // Still cut short: the line ends inside or before its field
        // (at the end of the file, too), past the quantity kind.
        const size_t nLineEnd = nBreak == std::string_view::npos ? nAvailable : nLineStart + nBreak;
        if (nLineEnd >= nFieldEnd || nLineEnd < nLineStart + kKindOffset + 1 ||
            !IsQuantityLineOf(strPrefix.substr(0, nLineEnd - nLineStart), patch.Key()))
            return EOutcome::Changed;
        const size_t nKept = std::min(nLineEnd, nField);
        Emit(nKept);
        const std::string strBlanks(nField - nKept, ' ');
        Append(strBlanks.data(), strBlanks.size());
        Append(patch.arrField.data(), patch.arrField.size());
        m_listGrowth.emplace_back(patch.nOffset, static_cast<int>(nFieldEnd - nLineEnd));
        m_nCopied = nLineEnd;
    }
    return m_bWriteFailed ? EOutcome::WriteFailed : EOutcome::Written;
}

CPatchedCopy::EOutcome CPatchedCopy::PatchRecord(const CRecordPatch& patch, size_t nIndex) {
    auto dropped = [&] {
        m_listDropped.push_back(nIndex);
        return EOutcome::Written;
    };
    // A line that starts inside the header or inside a line patched before
    // is not the record named.
    if (patch.nLineStart <= static_cast<long long>(m_nCopied) || patch.nColumn < 0)
        return dropped();
    const size_t nLineStart = static_cast<size_t>(patch.nLineStart);
    const size_t nColumn = nLineStart + static_cast<size_t>(patch.nColumn);
    const size_t nFieldEnd = nColumn + patch.strBytes.size();
    if (!Ensure(nLineStart - 1, nFieldEnd))
        return Failed();
    if (InputEnd() <= nLineStart || *At(nLineStart - 1) != '\n')
        return dropped();
    // The line up to its end, or up to the end of the field when it is
    // longer: the check looks no further.
    const size_t nAvailable = std::min(InputEnd(), nFieldEnd);
    std::string_view strLine(At(nLineStart), nAvailable - nLineStart);
    strLine = strLine.substr(0, FindLineEnd(strLine));
    if (!IsRecordOf(strLine, patch))
        return dropped();
    const size_t nLineEnd = nLineStart + strLine.size();
    if (nLineEnd >= nFieldEnd) {
        Emit(nColumn);
        Append(patch.strBytes.data(), patch.strBytes.size());
        m_nCopied = nFieldEnd;
    } else {
        // Padded as a quantity line cut short is, and noted at column 62
        // of the line, so that the offsets of the lines after it move.
        const size_t nKept = std::min(nLineEnd, nColumn);
        Emit(nKept);
        const std::string strBlanks(nColumn - nKept, ' ');
        Append(strBlanks.data(), strBlanks.size());
        Append(patch.strBytes.data(), patch.strBytes.size());
        m_listGrowth.emplace_back(static_cast<int>(nLineStart) + kPriceFieldOffset,
                                  static_cast<int>(nFieldEnd - nLineEnd));
        m_nCopied = nLineEnd;
    }
    return m_bWriteFailed ? EOutcome::WriteFailed : EOutcome::Written;
}

bool CPatchedCopy::Ensure(size_t nFrom, size_t nEnd) {
    for (;;) {
        const size_t nHandOn = std::min(nFrom, InputEnd());
        if (nHandOn > m_nCopied)
            Emit(nHandOn);
        if (m_bWriteFailed)
            return false;
        if (InputEnd() >= nEnd || m_bEnd)
            return true;
        // What is in the output is dropped; the rest, less than a line,
        // moves to the front.
        const size_t nDrop = m_nCopied - m_nInBase;
        std::memmove(m_pIn.get(), m_pIn.get() + nDrop, m_nInSize - nDrop);
        m_nInBase += nDrop;
        m_nInSize -= nDrop;
        const long long nRead = m_fnRead(m_pIn.get() + m_nInSize, kBlockSize - m_nInSize);
        if (nRead < 0) {
            m_bReadFailed = true;
            return false;
        }
        if (nRead == 0)
            m_bEnd = true;
        m_nInSize += static_cast<size_t>(nRead);
    }
}

void CPatchedCopy::Emit(size_t nTo) {
    Append(At(m_nCopied), nTo - m_nCopied);
    m_nCopied = nTo;
}

void CPatchedCopy::Append(const char* pData, size_t nSize) {
    m_strOut.append(pData, nSize);
    if (m_strOut.size() >= kBlockSize)
        Flush();
}

bool CPatchedCopy::Flush() {
    if (m_bWriteFailed)
        return false;
    if (m_strOut.empty())
        return true;
    if (!m_fnWrite(m_strOut.data(), m_strOut.size())) {
        m_bWriteFailed = true;
        return false;
    }
    if (m_pWritten)
        m_pWritten->append(m_strOut);
    m_strOut.clear();
    return true;
}

bool CPatchedCopy::IsQuantityLineOf(std::string_view strLine, std::string_view strKey) {
    // Nearly every line holds chapter, position and sub-position as three
    // digits each, which is how the key spells them: those are compared as
    // they stand. Any other line is cut as the reader cuts it.
    auto digits = [&strLine](size_t nAt) {
        return std::all_of(strLine.begin() + nAt, strLine.begin() + nAt + 3,
                           [](char ch) { return ch >= '0' && ch <= '9'; });
    };
    if (strLine.size() > static_cast<size_t>(kKindOffset) && digits(1) && digits(7) && digits(10)) {
        return strLine[0] == 'G' && strLine[41] == '6' && strKey.size() == 11 && strKey[3] == ' ' &&
               strKey[7] == '.' && strKey.substr(0, 3) == strLine.substr(1, 3) &&
               strKey.substr(4, 3) == strLine.substr(7, 3) &&
               strKey.substr(8, 3) == strLine.substr(10, 3);
    }
    CSiaRecordHead head;
    CutSiaHead(strLine, head, false);
    return head.m_chRecordKind == 'G' && head.m_nLineType == 6 && !strKey.empty() &&
           FormatPositionKey(head.m_nChapter, head.m_nPosition, head.m_nSubPosition) == strKey;
}

bool CPatchedCopy::IsRecordOf(std::string_view strLine, const CRecordPatch& patch) {
    if (patch.nCondition == CRecordPatch::kEndRecord)
        return strLine.starts_with('Z');
    const std::optional<CSiaCondition> read = ParseConditionRecord(strLine);
    return read && read->m_nNumber == patch.nNumber && read->m_eForm == patch.eForm &&
           read->m_bPercentFieldWritable;
}

} // namespace tessaro
