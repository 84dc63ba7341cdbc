#include "sia451/ccodepage.h"

#include <array>
#include <cstring>
#include <unordered_map>

namespace tessaro {

namespace {

// The characters of the bytes 0x80 to 0xFF of code page 850, as Unicode
// code points. A fact of the code page, written out once: the program then
// needs no system converter on any platform, and converting a field is a
// table lookup, which matters on a tender of a hundred thousand lines.
constexpr std::array<char32_t, 128> kUpperCp850 = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, // 0x80
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5, // 0x88
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9, // 0x90
    0x00FF, 0x00D6, 0x00DC, 0x00F8, 0x00A3, 0x00D8, 0x00D7, 0x0192, // 0x98
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA, // 0xA0
    0x00BF, 0x00AE, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB, // 0xA8
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x00C1, 0x00C2, 0x00C0, // 0xB0
    0x00A9, 0x2563, 0x2551, 0x2557, 0x255D, 0x00A2, 0x00A5, 0x2510, // 0xB8
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x00E3, 0x00C3, // 0xC0
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x00A4, // 0xC8
    0x00F0, 0x00D0, 0x00CA, 0x00CB, 0x00C8, 0x0131, 0x00CD, 0x00CE, // 0xD0
    0x00CF, 0x2518, 0x250C, 0x2588, 0x2584, 0x00A6, 0x00CC, 0x2580, // 0xD8
    0x00D3, 0x00DF, 0x00D4, 0x00D2, 0x00F5, 0x00D5, 0x00B5, 0x00FE, // 0xE0
    0x00DE, 0x00DA, 0x00DB, 0x00D9, 0x00FD, 0x00DD, 0x00AF, 0x00B4, // 0xE8
    0x00AD, 0x00B1, 0x2017, 0x00BE, 0x00B6, 0x00A7, 0x00F7, 0x00B8, // 0xF0
    0x00B0, 0x00A8, 0x00B7, 0x00B9, 0x00B3, 0x00B2, 0x25A0, 0x00A0, // 0xF8
};

// A code point below 0x10000 as UTF-8.
std::string EncodeUtf8(char32_t nCode) {
    std::string strUtf8;
    if (nCode < 0x80) {
        strUtf8 += static_cast<char>(nCode);
    } else if (nCode < 0x800) {
        strUtf8 += static_cast<char>(0xC0 | (nCode >> 6));
        strUtf8 += static_cast<char>(0x80 | (nCode & 0x3F));
    } else {
        strUtf8 += static_cast<char>(0xE0 | (nCode >> 12));
        strUtf8 += static_cast<char>(0x80 | ((nCode >> 6) & 0x3F));
        strUtf8 += static_cast<char>(0x80 | (nCode & 0x3F));
    }
    return strUtf8;
}

// Every byte as UTF-8, and the way back.
struct CCp850Table {
    std::array<std::string, 256> arrUtf8;
    std::unordered_map<std::string, char> mapToCp850;

    CCp850Table() {
        for (int n = 0; n < 256; ++n) {
            arrUtf8[n] = EncodeUtf8(n < 0x80 ? static_cast<char32_t>(n) : kUpperCp850[n - 0x80]);
            mapToCp850.emplace(arrUtf8[n], static_cast<char>(n));
        }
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
