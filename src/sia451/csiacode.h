#pragma once
// A short text of a record field, such as the hierarchy codes of a quantity
// line, held in place with room for nCapacity bytes: no heap block, and
// nCapacity + 1 bytes instead of the 32 of a std::string plus the heap block
// a converted code may need. A large tender holds some 150,000 quantity
// lines of eight codes each.
//
// Each field gets the room its widest UTF-8 text takes (SiaCodeCapacity), so
// every code the reader stores fits. A longer text is refused with
// std::length_error rather than cut.

#include "sia451/ccodepage.h"

#include <array>
#include <compare>
#include <cstddef>
#include <cstring>
#include <ostream>
#include <stdexcept>
#include <string>
#include <string_view>

namespace tessaro {

// The room a field of nWidth bytes of code page 850 takes in UTF-8.
constexpr std::size_t SiaCodeCapacity(std::size_t nWidth) {
    return nWidth * kMaxUtf8PerCp850Byte;
}

template <std::size_t nCapacity> class CSiaCode {
    static_assert(nCapacity > 0 && nCapacity < 256);

public:
    static constexpr std::size_t kCapacity = nCapacity;

    CSiaCode() noexcept = default;
    CSiaCode(std::string_view str) { Assign(str); }
    CSiaCode(const std::string& str) : CSiaCode(std::string_view(str)) {}
    CSiaCode(const char* psz) : CSiaCode(std::string_view(psz)) {}

    CSiaCode& operator=(std::string_view str) {
        Assign(str);
        return *this;
    }
    CSiaCode& operator=(const std::string& str) { return *this = std::string_view(str); }
    CSiaCode& operator=(const char* psz) { return *this = std::string_view(psz); }

    std::string_view View() const noexcept { return {m_arrBytes.data(), m_nSize}; }
    operator std::string_view() const noexcept { return View(); }
    std::string Str() const { return std::string(View()); }

    bool empty() const noexcept { return m_nSize == 0; }
    std::size_t size() const noexcept { return m_nSize; }
    void clear() noexcept { m_nSize = 0; }

    friend bool operator==(const CSiaCode& a, const CSiaCode& b) noexcept {
        return a.View() == b.View();
    }
    friend bool operator==(const CSiaCode& a, std::string_view b) noexcept { return a.View() == b; }
    friend bool operator==(const CSiaCode& a, const std::string& b) noexcept {
        return a.View() == b;
    }
    friend bool operator==(const CSiaCode& a, const char* b) noexcept { return a.View() == b; }
    friend std::strong_ordering operator<=>(const CSiaCode& a, const CSiaCode& b) noexcept {
        return a.View() <=> b.View();
    }
    friend std::ostream& operator<<(std::ostream& out, const CSiaCode& code) {
        return out << code.View();
    }

private:
    void Assign(std::string_view str) {
        if (str.size() > nCapacity)
            throw std::length_error("code longer than " + std::to_string(nCapacity) + " bytes");
        // memmove: str may be a part of this code's own text.
        if (!str.empty())
            std::memmove(m_arrBytes.data(), str.data(), str.size());
        m_nSize = static_cast<unsigned char>(str.size());
    }

    std::array<char, nCapacity> m_arrBytes{};
    unsigned char m_nSize = 0;
};

} // namespace tessaro
