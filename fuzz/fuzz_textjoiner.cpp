// Joins arbitrary text. The first byte chooses the length of the dash rule
// (-1 to 62), the rest is the text.
//
// Checks: a text with a line longer than 30 characters comes back
// unchanged; otherwise the joiner only takes away or puts in blanks, line
// breaks, carriage returns and hyphens, never adds a line, keeps valid UTF-8
// valid and grows the text by at most one rule and a separator per line.

#include "fuzzsupport.h"
#include "sia451/ctextjoiner.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

using namespace tessaro;
using tessaro::fuzz::CountCodePoints;
using tessaro::fuzz::IsValidUtf8;

namespace {

constexpr size_t kMaxLineChars = 30;

std::string WithoutLayout(std::string_view str) {
    std::string strOut;
    for (char ch : str)
        if (ch != ' ' && ch != '\r' && ch != '\n' && ch != '-')
            strOut += ch;
    return strOut;
}

// Whether a line is too long however the joiner treats it: counted without
// carriage returns and without blanks at either end. (Of a line that it
// appends to the previous one the joiner counts only what follows the
// leading blanks, so a blank and 30 characters pass there; a text line from
// a record never has more than 30 characters anyway.)
bool HasLongLine(std::string_view strText) {
    size_t nPos = 0;
    for (;;) {
        const size_t nEnd = std::min(strText.find('\n', nPos), strText.size());
        std::string strLine;
        for (char ch : strText.substr(nPos, nEnd - nPos))
            if (ch != '\r')
                strLine += ch;
        while (!strLine.empty() && strLine.back() == ' ')
            strLine.pop_back();
        strLine.erase(0, strLine.find_first_not_of(' '));
        if (CountCodePoints(strLine) > kMaxLineChars)
            return true;
        if (nEnd == strText.size())
            return false;
        nPos = nEnd + 1;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
    if (nSize == 0)
        return 0;
    const int nDashCount = pData[0] % 64 - 1;
    const std::string_view strSource(reinterpret_cast<const char*>(pData) + 1, nSize - 1);

    const std::string strResult = CTextJoiner(strSource, nDashCount).Result();

    if (HasLongLine(strSource)) {
        FUZZ_CHECK(strResult == strSource);
        return 0;
    }
    FUZZ_CHECK(WithoutLayout(strResult) == WithoutLayout(strSource));
    const auto nSourceBreaks = std::count(strSource.begin(), strSource.end(), '\n');
    FUZZ_CHECK(std::count(strResult.begin(), strResult.end(), '\n') <= nSourceBreaks);
    if (IsValidUtf8(strSource))
        FUZZ_CHECK(IsValidUtf8(strResult));
    const size_t nPerLine = static_cast<size_t>(std::max(nDashCount + 1, 0)) + 2;
    FUZZ_CHECK(strResult.size() <=
               strSource.size() + static_cast<size_t>(nSourceBreaks + 1) * nPerLine);
    return 0;
}
