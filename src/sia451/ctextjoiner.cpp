#include "sia451/ctextjoiner.h"

#include <cstddef>
#include <utility>

namespace tessaro {

namespace {

// A line of an SIA 451 text field holds at most this many characters; a
// longer line means the text is not in that form, and we leave it alone.
constexpr std::size_t kMaxLineChars = 30;

// Characters that end (and precede) the first word of the following text,
// the word that decides about "und"/"resp"/"bzw"/"oder" and dash rules.
constexpr std::string_view kTokenSeparators = "<>+*%/()?!$=#.:,; \r\n";

// Characters that start a number; a line starting with one of them makes the
// following lines numeric, and a blank at the start keeps them numeric.
constexpr std::string_view kNumericStarts = "-.0123456789";

// Membership of a byte in one of the sets above, by table: the joiner asks
// for every byte of a text, and a search of the set each time cost more than
// the rest of the joining.
class CByteSet {
public:
    constexpr explicit CByteSet(std::string_view strMembers) {
        for (char ch : strMembers)
            m_arrMember[static_cast<unsigned char>(ch)] = true;
    }
    constexpr bool Has(char ch) const { return m_arrMember[static_cast<unsigned char>(ch)]; }

private:
    bool m_arrMember[256] = {};
};

constexpr CByteSet kSeparatorSet(kTokenSeparators);
constexpr CByteSet kNumericStartSet(kNumericStarts);

// Words after which a trailing hyphen is an elision ("Wand- und Deckenschalung")
// and must stay, not a broken word.
constexpr std::string_view kElisionWords[] = {"und", "resp", "bzw", "oder"};

bool IsUtf8Continuation(char ch) {
    return (static_cast<unsigned char>(ch) & 0xC0) == 0x80;
}

std::size_t CountChars(std::string_view str) {
    std::size_t nChars = 0;
    for (char ch : str)
        if (!IsUtf8Continuation(ch))
            ++nChars;
    return nChars;
}

bool IsElisionWord(std::string_view strToken) {
    for (std::string_view strWord : kElisionWords)
        if (strToken == strWord)
            return true;
    return false;
}

// Finds the first word of the text from a given offset on. The word may lie
// several lines ahead when the lines between hold only separators, so a
// search can run far; the last answer is kept and reused for every later
// start that does not pass the word, which keeps the joining of a whole text
// linear in its length even for long runs of separator-only lines.
class CFirstTokenFinder {
public:
    explicit CFirstTokenFinder(std::string_view strText) : m_strText(strText) {}

    std::string_view From(std::size_t nFrom) {
        // Everything between the start of the last search and the word it
        // found is a separator, so any start in that range finds the same word.
        if (!m_bSearched || nFrom < m_nSearchedFrom || nFrom > m_nTokenStart) {
            m_bSearched = true;
            m_nSearchedFrom = nFrom;
            std::size_t i = nFrom;
            while (i < m_strText.size() && kSeparatorSet.Has(m_strText[i]))
                ++i;
            if (i >= m_strText.size()) {
                m_nTokenStart = m_nTokenEnd = std::string_view::npos;
            } else {
                m_nTokenStart = i;
                while (i < m_strText.size() && !kSeparatorSet.Has(m_strText[i]))
                    ++i;
                m_nTokenEnd = i;
            }
        }
        if (m_nTokenStart == std::string_view::npos)
            return {};
        return m_strText.substr(m_nTokenStart, m_nTokenEnd - m_nTokenStart);
    }

private:
    std::string_view m_strText;
    bool m_bSearched = false;
    std::size_t m_nSearchedFrom = 0;
    std::size_t m_nTokenStart = std::string_view::npos;
    std::size_t m_nTokenEnd = std::string_view::npos;
};

} // namespace

CTextJoiner::CTextJoiner(std::string_view strSource, int nDashCount) : m_nDashCount(nDashCount) {
    Join(strSource);
}

void CTextJoiner::Join(std::string_view strSource) {
    std::string strOut;
    strOut.reserve(strSource.size());

    CFirstTokenFinder tokenFinder(strSource);

    // The pair is open while the current output line holds one source line
    // and may still take the next one.
    bool bPairOpen = true;
    bool bNumeric = false;
    // Last non-blank character taken from the source; blanks, line breaks and
    // dashes we insert ourselves never count. Of a multi-byte character only
    // its last byte is kept, which never equals any of the ASCII characters
    // the rules compare it with.
    char chLast = ' ';

    std::size_t nPos = 0;
    for (;;) {
        const std::size_t nNewline = strSource.find('\n', nPos);
        const std::size_t nLineEnd =
            nNewline == std::string_view::npos ? strSource.size() : nNewline;
        const bool bEndsWithCr = nLineEnd > nPos && strSource[nLineEnd - 1] == '\r';

        // Copy the line. While the pair is open its carriage return is left
        // out: either the line is joined, or the break below writes it back.
        const std::size_t nCopyStart = strOut.size();
        const std::string_view strLine = strSource.substr(nPos, nLineEnd - nPos);
        if (!bPairOpen || strLine.find('\r') == std::string_view::npos) {
            strOut.append(strLine);
        } else {
            for (const char ch : strLine)
                if (ch != '\r')
                    strOut.push_back(ch);
        }
        std::size_t nCopyEnd = strOut.size();
        while (nCopyEnd > nCopyStart && strOut[nCopyEnd - 1] == ' ')
            --nCopyEnd;
        strOut.resize(nCopyEnd);
        if (nCopyEnd > nCopyStart)
            chLast = strOut[nCopyEnd - 1];

        const std::string_view strCopied =
            std::string_view(strOut).substr(nCopyStart, nCopyEnd - nCopyStart);
        // A line has at most as many characters as bytes: only a longer one
        // needs counting.
        if (strCopied.size() > kMaxLineChars && CountChars(strCopied) > kMaxLineChars) {
            m_strResult.assign(strSource);
            return;
        }

        if (nNewline == std::string_view::npos || nNewline + 1 == strSource.size())
            break;

        std::size_t nNext = nNewline + 1;
        const char chNext = strSource[nNext];
        const std::string_view strToken = tokenFinder.From(nNext);
        bNumeric = kNumericStartSet.Has(chNext) || (bNumeric && chNext == ' ');

        if (!bPairOpen) {
            // After a joined pair the line break is always kept.
            strOut.push_back('\n');
            bPairOpen = true;
        } else if (chLast == '.' || chLast == ':' || chNext == '.' || chNext == '-') {
            // Sentence ends, introductions and enumerations keep their break.
            if (bEndsWithCr)
                strOut.push_back('\r');
            strOut.push_back('\n');
        } else {
            const bool bLowerNext = chNext >= 'a' && chNext <= 'z';
            const bool bNumericBlank = chNext == ' ' && bNumeric;
            if (chLast == '-' && (bLowerNext || bNumericBlank) && !IsElisionWord(strToken)) {
                // A word broken at the line end is closed up again. The hyphen
                // may come from an earlier line when this one was empty; then
                // there is nothing at the end of the output to take away.
                if (!strOut.empty() && strOut.back() == '-')
                    strOut.pop_back();
            } else if (!strOut.empty() && strOut.back() != ' ') {
                strOut.push_back(' ');
            }
            while (nNext < strSource.size() && strSource[nNext] == ' ')
                ++nNext;
            bPairOpen = false;
        }

        if (strToken.starts_with("---")) {
            // A dash line in the source is a rule: it gets a line of its own,
            // led by the long rule the wide view uses.
            bPairOpen = false;
            if (m_nDashCount >= 0)
                strOut.append(static_cast<std::size_t>(m_nDashCount) + 1, '-');
        }

        nPos = nNext;
    }

    m_strResult = std::move(strOut);
}

} // namespace tessaro
