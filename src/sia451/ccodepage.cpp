#include "sia451/ccodepage.h"

#include <array>
#include <cerrno>
#include <cstring>
#include <iconv.h>
#include <stdexcept>
#include <unordered_map>

namespace tessaro {

namespace {

// The 128 upper characters of code page 850, asked once from the system
// converter. Converting a field is then a table lookup, which matters on a
// tender of a hundred thousand lines.
struct CCp850Table {
    std::array<std::string, 256> arrUtf8;
    std::unordered_map<std::string, char> mapToCp850;

    CCp850Table() {
        iconv_t cd = iconv_open("UTF-8", "IBM850");
        if (cd == reinterpret_cast<iconv_t>(-1))
            throw std::runtime_error("the system cannot convert code page 850 (iconv)");
        for (int n = 0; n < 256; ++n) {
            if (n < 0x80) {
                arrUtf8[n] = std::string(1, static_cast<char>(n));
                continue;
            }
            char chIn = static_cast<char>(n);
            char szOut[8] = {};
            char* pIn = &chIn;
            size_t nIn = 1;
            char* pOut = szOut;
            size_t nOut = sizeof(szOut);
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
            if (iconv(cd, &pIn, &nIn, &pOut, &nOut) == static_cast<size_t>(-1))
                arrUtf8[n] = "?";
            else
                arrUtf8[n].assign(szOut, pOut);
            if (arrUtf8[n].size() > kMaxUtf8PerCp850Byte)
                throw std::runtime_error(
                    "the system converts code page 850 to unexpected UTF-8 (iconv)");
            mapToCp850.emplace(arrUtf8[n], static_cast<char>(n));
        }
        iconv_close(cd);
    }
};

const CCp850Table& Table() {
    static const CCp850Table table;
    return table;
}

// Length of the UTF-8 sequence that starts with this byte, 0 when it cannot
// start one.
size_t SequenceLength(unsigned char ch) {
    if (ch < 0x80)
        return 1;
    if ((ch & 0xE0) == 0xC0)
        return 2;
    if ((ch & 0xF0) == 0xE0)
        return 3;
    if ((ch & 0xF8) == 0xF0)
        return 4;
    return 0;
}

} // namespace

std::string Cp850ToUtf8(std::string_view strBytes) {
    std::string strResult;
    Cp850ToUtf8(strBytes, strResult);
    return strResult;
}

void Cp850ToUtf8(std::string_view strBytes, std::string& strOut) {
    size_t nAscii = 0;
    while (nAscii < strBytes.size() && static_cast<unsigned char>(strBytes[nAscii]) < 0x80)
        ++nAscii;
    if (nAscii == strBytes.size()) {
        strOut.assign(strBytes);
        return;
    }
    // Room for the longest result, written in place, then cut to its size.
    const std::string_view strRest = strBytes.substr(nAscii);
    strOut.resize(nAscii + strRest.size() * kMaxUtf8PerCp850Byte);
    std::memcpy(strOut.data(), strBytes.data(), nAscii);
    strOut.resize(nAscii + Cp850ToUtf8(strRest, strOut.data() + nAscii));
}

std::size_t Cp850ToUtf8(std::string_view strBytes, char* pOut) {
    char* const pStart = pOut;
    const CCp850Table* pTable = nullptr; // asked for at the first byte beyond ASCII
    for (char ch : strBytes) {
        const unsigned char uch = static_cast<unsigned char>(ch);
        if (uch < 0x80) {
            *pOut++ = ch;
            continue;
        }
        if (!pTable)
            pTable = &Table();
        const std::string& strUtf8 = pTable->arrUtf8[uch];
        std::memcpy(pOut, strUtf8.data(), strUtf8.size());
        pOut += strUtf8.size();
    }
    return static_cast<std::size_t>(pOut - pStart);
}

std::string Utf8ToCp850(std::string_view strText) {
    const CCp850Table& table = Table();
    std::string strResult;
    strResult.reserve(strText.size());
    size_t i = 0;
    while (i < strText.size()) {
        size_t nLen = SequenceLength(static_cast<unsigned char>(strText[i]));
        if (nLen == 0 || i + nLen > strText.size()) {
            strResult += '?';
            ++i;
            continue;
        }
        if (nLen == 1) {
            strResult += strText[i++];
            continue;
        }
        auto it = table.mapToCp850.find(std::string(strText.substr(i, nLen)));
        strResult += it == table.mapToCp850.end() ? '?' : it->second;
        i += nLen;
    }
    return strResult;
}

} // namespace tessaro
