#include "sia451/csiastore.h"

#include "res/cresourceids.h"
#include "res/cresourcetable.h"
#include "sia451/ctextjoiner.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <vector>

namespace tessaro {

namespace {
constexpr int kDashCount = 50;

// Whether the chapter numbers of a catalogue kind get a point: BKP and SKP,
// by the name either has in any of the program's languages (BKP, CFC and CCC
// are one catalogue). A file names its catalogue in the language it was made
// in, which says nothing about the language the program runs in.
bool HasPointedChapters(std::string_view strKind) {
    static const std::vector<std::string> s_listKinds = [] {
        std::vector<std::string> listKinds;
        for (ELanguage eLanguage : {ELanguage::German, ELanguage::French, ELanguage::Italian})
            for (int nId : {kIdCatalogueBkp, kIdCatalogueSkp})
                listKinds.push_back(CResourceTable::Text(nId, eLanguage));
        return listKinds;
    }();
    return std::find(s_listKinds.begin(), s_listKinds.end(), strKind) != s_listKinds.end();
}

} // namespace

size_t CPositionKeyHash::operator()(std::string_view strKey) const noexcept {
    if (strKey.size() == 11 && strKey[3] == ' ' && strKey[7] == '.') {
        size_t nValue = 0;
        bool bDigits = true;
        for (size_t i : {0, 1, 2, 4, 5, 6, 8, 9, 10}) {
            const unsigned nDigit = static_cast<unsigned char>(strKey[i]) - unsigned('0');
            bDigits = bDigits && nDigit < 10;
            nValue = nValue * 10 + nDigit;
        }
        if (bDigits)
            return nValue;
    }
    return std::hash<std::string_view>()(strKey);
}

void CSiaStore::ReserveForFile(unsigned long long nBytes) {
    // A position takes a header line of some 130 bytes and, in the tenders
    // seen so far, several more lines; too little room only means a rehash
    // later, too much an empty bucket of 8 bytes each.
    constexpr unsigned long long kBytesPerPosition = 512;
    constexpr unsigned long long kMostAtOnce = 1ULL << 22;
    m_mapPositions.reserve(m_mapPositions.size() +
                           static_cast<size_t>(std::min(nBytes / kBytesPerPosition, kMostAtOnce)));
}

// The map is replaced, not only emptied: clear() would keep the buckets of
// the tender that was open before, a few megabytes after a large one.
void CSiaStore::FreePositions() {
    m_mapPositions = decltype(m_mapPositions)();
}

CSiaPosition* CSiaStore::FindPosition(const std::string& strKey) const {
    auto it = m_mapPositions.find(strKey);
    return it == m_mapPositions.end() ? nullptr : it->second.get();
}

CSiaPosition* CSiaStore::CreatePosition(const std::string& strKey) {
    auto pPosition = std::make_unique<CSiaPosition>();
    pPosition->m_strKey = strKey;
    return InsertPosition(pPosition).first;
}

std::pair<CSiaPosition*, bool> CSiaStore::InsertPosition(std::unique_ptr<CSiaPosition>& pPosition) {
    auto [it, bNew] = m_mapPositions.try_emplace(std::string_view(pPosition->m_strKey));
    if (bNew)
        it->second = std::move(pPosition);
    return {it->second.get(), bNew};
}

CSiaPosition* CSiaStore::AddPosition(const std::string& strKey, bool bInKeyOrder) {
    CSiaPosition* pPosition = CreatePosition(strKey);
    if (bInKeyOrder)
        InsertKeysInKeyOrder({strKey});
    else
        m_listPositionKeys.push_back(strKey);
    return pPosition;
}

// Inserting one key after the other before the first greater key gives the
// same order as this merge. The running maximum of the old keys is sorted,
// so the first old key that is greater than a new key is found by binary
// search; it is the new key's anchor. Every new key anchored earlier is
// smaller, every one anchored later comes after the anchor, and the new keys
// of one anchor end up in ascending order right before it.
void CSiaStore::InsertKeysInKeyOrder(const std::vector<std::string>& listNewKeys) {
    if (listNewKeys.empty())
        return;
    const size_t nOld = m_listPositionKeys.size();
    std::vector<const std::string*> listMaximum(nOld);
    for (size_t i = 0; i < nOld; ++i)
        listMaximum[i] = (i == 0 || *listMaximum[i - 1] < m_listPositionKeys[i])
                             ? &m_listPositionKeys[i]
                             : listMaximum[i - 1];
    std::vector<std::pair<size_t, std::string>> listAnchored;
    listAnchored.reserve(listNewKeys.size());
    for (const std::string& strKey : listNewKeys) {
        auto it = std::upper_bound(
            listMaximum.begin(), listMaximum.end(), strKey,
            [](const std::string& strValue, const std::string* pMax) { return strValue < *pMax; });
        listAnchored.emplace_back(static_cast<size_t>(it - listMaximum.begin()), strKey);
    }
    std::sort(listAnchored.begin(), listAnchored.end());

    std::vector<std::string> listMerged;
    listMerged.reserve(nOld + listNewKeys.size());
    auto itNew = listAnchored.begin();
    for (size_t i = 0; i <= nOld; ++i) {
        for (; itNew != listAnchored.end() && itNew->first == i; ++itNew)
            listMerged.push_back(std::move(itNew->second));
        if (i < nOld)
            listMerged.push_back(std::move(m_listPositionKeys[i]));
    }
    m_listPositionKeys = std::move(listMerged);
}

void CSiaStore::JoinAllTexts() {
    for (auto& [strKey, pPosition] : m_mapPositions)
        if (!pPosition->m_strText.empty() && !pPosition->m_bTextJoined)
            JoinText(*pPosition);
}

void CSiaStore::JoinText(CSiaPosition& position) {
    position.m_strJoinedText = CTextJoiner(position.m_strText, kDashCount).TakeResult();
    // Counted with memchr: a large tender's joined texts are megabytes.
    const std::string& strJoined = position.m_strJoinedText;
    int nLines = 1;
    const char* const pEnd = strJoined.data() + strJoined.size();
    for (const char* p = strJoined.data();
         (p = static_cast<const char*>(std::memchr(p, '\n', static_cast<size_t>(pEnd - p)))); ++p)
        ++nLines;
    position.m_nJoinedLines = nLines;
    position.m_bTextJoined = true;
}

std::string FormatPositionKey(int nChapter, int nPosition, int nSubPosition) {
    // The reader makes one key per G record: numbers of three digits, as
    // every file has them, are put together without snprintf.
    auto bThreeDigits = [](int n) { return n >= 0 && n <= 999; };
    if (bThreeDigits(nChapter) && bThreeDigits(nPosition) && bThreeDigits(nSubPosition)) {
        std::string strKey = "000 000.000";
        auto put = [&strKey](size_t nAt, int n) {
            strKey[nAt] = static_cast<char>('0' + n / 100);
            strKey[nAt + 1] = static_cast<char>('0' + n / 10 % 10);
            strKey[nAt + 2] = static_cast<char>('0' + n % 10);
        };
        put(0, nChapter);
        put(4, nPosition);
        put(8, nSubPosition);
        return strKey;
    }
    char szKey[48];
    std::snprintf(szKey, sizeof(szKey), "%03d %03d.%03d", nChapter, nPosition, nSubPosition);
    return szKey;
}

namespace {

// The length of the white-space character at the start of str (ASCII
// white space, or one of Unicode's space and separator characters in
// UTF-8, as a no-break space that a spreadsheet puts between groups), or 0.
size_t SpaceLength(std::string_view str) {
    const unsigned char ch = static_cast<unsigned char>(str[0]);
    if (ch == ' ' || (ch >= '\t' && ch <= '\r'))
        return 1;
    if (str.size() < 2)
        return 0;
    const unsigned char ch1 = static_cast<unsigned char>(str[1]);
    if (ch == 0xC2 && (ch1 == 0x85 || ch1 == 0xA0))
        return 2;
    if (str.size() < 3)
        return 0;
    const unsigned char ch2 = static_cast<unsigned char>(str[2]);
    const unsigned nCode = (ch & 0x0Fu) << 12 | (ch1 & 0x3Fu) << 6 | (ch2 & 0x3Fu);
    if ((ch & 0xF0u) != 0xE0u || (ch1 & 0xC0u) != 0x80u || (ch2 & 0xC0u) != 0x80u)
        return 0;
    const bool bSpace = nCode == 0x1680 || (nCode >= 0x2000 && nCode <= 0x200A) ||
                        nCode == 0x2028 || nCode == 0x2029 || nCode == 0x202F || nCode == 0x205F ||
                        nCode == 0x3000;
    return bSpace ? 3 : 0;
}

} // namespace

std::string PositionNumberDigits(std::string_view strTyped) {
    std::string strDigits;
    while (!strTyped.empty()) {
        const char ch = strTyped.front();
        size_t nSkip = ch == '.' || ch == '\'' ? 1 : SpaceLength(strTyped);
        if (nSkip == 0) {
            if (ch < '0' || ch > '9' || strDigits.size() == 9)
                return std::string();
            strDigits += ch;
            nSkip = 1;
        }
        strTyped.remove_prefix(nSkip);
    }
    return strDigits;
}

CSiaPosition* FindPositionByNumber(const CSiaStore& store, const std::string& strTyped) {
    if (CSiaPosition* pPosition = store.FindPosition(strTyped))
        return pPosition;
    // Keys of numbers of three digits each are "ddd ddd.ddd", as
    // FormatPositionKey makes them.
    const std::string strDigits = PositionNumberDigits(strTyped);
    if (strDigits.size() != 9)
        return nullptr;
    std::string strKey =
        strDigits.substr(0, 3) + " " + strDigits.substr(3, 3) + "." + strDigits.substr(6, 3);
    return store.FindPosition(strKey);
}

void SetPositionMarker(CSiaPosition& position) {
    if (position.m_strKey.find(' ') == std::string::npos)
        return;
    if (position.m_strKey.find('9') != std::string::npos)
        position.m_strMarker = "R";
}

std::string FormatChapterLabel(std::string_view strNumber, std::string_view strKind) {
    if (HasPointedChapters(strKind)) {
        // The number is UTF-8 by now: the point goes before the fourth
        // character, never into the bytes of one.
        size_t nChars = 0;
        for (size_t i = 0; i < strNumber.size(); ++i)
            if ((static_cast<unsigned char>(strNumber[i]) & 0xC0) != 0x80 && nChars++ == 3)
                return std::string(strNumber.substr(0, i)) + "." + std::string(strNumber.substr(i));
    }
    return std::string(strNumber);
}

} // namespace tessaro
