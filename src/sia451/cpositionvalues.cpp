/*
 * Derives sums, uniformity checks and display text from one position, which it only reads. No
 * state is kept between calls, so the order of calls is free. DisplayText and DisplayLineCount
 * branch on the same two arguments and must be changed together, or the line count no longer fits
 * the text.
 */
#include "sia451/cpositionvalues.h"

#include "sia451/clineprices.h"
#include "sia451/cnumberformat.h"

namespace tessaro {

long long TotalQuantity(const CSiaPosition& position) {
    long long nTotal = 0;
    for (const auto& pLine : position.m_listQuantities)
        nTotal += pLine->m_nQuantity;
    return nTotal;
}

bool HasUniformPrice(const CSiaPosition& position) {
    // front() is reached only inside the loop, so an empty list never touches it.
    for (const auto& pLine : position.m_listQuantities)
        if (pLine->m_nPriceCents != position.m_listQuantities.front()->m_nPriceCents ||
            pLine->m_bPriced != position.m_listQuantities.front()->m_bPriced)
            return false;
    return true;
}

bool HasUniformKind(const CSiaPosition& position) {
    for (const auto& pLine : position.m_listQuantities)
        if (pLine->m_chKind != position.m_listQuantities.front()->m_chKind)
            return false;
    return true;
}

long long FirstPrice(const CSiaPosition& position) {
    return position.m_listQuantities.empty() ? 0 : position.m_listQuantities.front()->m_nPriceCents;
}

long long TotalAmountCents(const CSiaPosition& position) {
    long long nCents = 0;
    for (const auto& pLine : position.m_listQuantities)
        nCents = AddCents(nCents, LineAmountCents(*pLine));
    return nCents;
}

std::string DisplayText(const CSiaPosition& position, int nTextArt, bool bWide) {
    const std::string& strSource = bWide ? position.m_strJoinedText : position.m_strText;
    std::string strText;
    if (nTextArt == 1) {
        strText = strSource;
    } else if (nTextArt == 2) {
        size_t nFirst = strSource.find('\n');
        if (nFirst == std::string::npos) {
            strText = strSource;
        } else {
            size_t nSecond = strSource.find('\n', nFirst + 1);
            // Cuts before the second break: "a\nb\nc" gives "a\nb". With just two lines nSecond is
            // npos, and substr takes the whole text.
            strText = strSource.substr(0, nSecond);
        }
    }
    // Any other nTextArt leaves strText empty and so ends at the title too.
    return strText.empty() ? position.m_strTitle : strText;
}

int DisplayLineCount(const CSiaPosition& position, int nTextArt, bool bWide) {
    const int nLines = bWide ? position.m_nJoinedLines : position.m_nTextLines;
    if (nTextArt == 1)
        return nLines;
    // Five lines give 2, one line gives 1.
    if (nTextArt == 2)
        return nLines >= 2 ? 2 : nLines;
    return 1;
}

} // namespace tessaro
