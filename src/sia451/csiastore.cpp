#include "sia451/csiastore.h"

#include "res/cresourcetable.h"
#include "sia451/ctextjoiner.h"

#include <algorithm>
#include <cstdio>

namespace tessaro {

namespace {
constexpr int kIdKindNpk = 1000;
constexpr int kIdKindBkp = 1001;
constexpr int kIdKindSkp = 1002;
constexpr int kDashCount = 50;
} // namespace

void CSiaStore::FreePositions() { m_mapPositions.clear(); }

CSiaPosition* CSiaStore::FindPosition(const std::string& strKey) const {
    auto it = m_mapPositions.find(strKey);
    return it == m_mapPositions.end() ? nullptr : it->second.get();
}

CSiaPosition* CSiaStore::AddPosition(const std::string& strKey, bool bInKeyOrder) {
    auto pPosition = std::make_unique<CSiaPosition>();
    pPosition->m_strKey = strKey;
    CSiaPosition* pResult = pPosition.get();
    if (bInKeyOrder) {
        // Before the first key that is greater, unless an equal key comes first.
        auto it = std::find_if(m_listPositionKeys.begin(), m_listPositionKeys.end(),
                               [&](const std::string& strOther) { return strOther >= strKey; });
        if (it != m_listPositionKeys.end() && *it == strKey) it = m_listPositionKeys.end();
        m_listPositionKeys.insert(it, strKey);
    } else {
        m_listPositionKeys.push_back(strKey);
    }
    m_mapPositions.emplace(strKey, std::move(pPosition));
    return pResult;
}

void CSiaStore::JoinAllTexts() {
    for (auto& [strKey, pPosition] : m_mapPositions) {
        if (pPosition->m_strText.empty()) continue;
        CTextJoiner joiner(pPosition->m_strText, kDashCount);
        pPosition->m_strJoinedText = joiner.Result();
        pPosition->m_nJoinedLines =
            1 + static_cast<int>(std::count(pPosition->m_strJoinedText.begin(),
                                            pPosition->m_strJoinedText.end(), '\n'));
    }
}

std::string FormatPositionKey(int nChapter, int nPosition, int nSubPosition) {
    char szKey[48];
    std::snprintf(szKey, sizeof(szKey), "%03d %03d.%03d", nChapter, nPosition, nSubPosition);
    return szKey;
}

void SetPositionMarker(CSiaPosition& position) {
    if (position.m_strKey.find(' ') == std::string::npos) return;
    if (position.m_strKey.find('9') != std::string::npos) position.m_strMarker = "R";
}

std::string FormatChapterLabel(const std::string& strNumber, const std::string& strKind) {
    if (strKind == CResourceTable::Text(kIdKindNpk)) return strNumber;
    if ((strKind == CResourceTable::Text(kIdKindBkp) || strKind == CResourceTable::Text(kIdKindSkp)) &&
        strNumber.size() > 3)
        return strNumber.substr(0, 3) + "." + strNumber.substr(3);
    return strNumber;
}

} // namespace tessaro
