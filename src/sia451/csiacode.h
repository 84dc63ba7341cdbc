#pragma once
// A short text of a record field, such as the hierarchy codes of a quantity
// line: 8 bytes instead of the 32 of a std::string. Up to 7 bytes are held
// in place, which takes every code of a tender written in ASCII; a longer
// text (a code of several multi-byte characters, or anything a caller puts
// there) goes to the heap, so nothing is ever cut.
//
// A tender of 100,000 positions holds some 150,000 quantity lines of eight
// codes each; as std::string they took 39 MB, a third of the store.

#include <bit>
#include <compare>
#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>

namespace tessaro {

class CSiaCode {
public:
    CSiaCode() noexcept = default;
    CSiaCode(std::string_view str) { Assign(str); }
    CSiaCode(const std::string& str) : CSiaCode(std::string_view(str)) {}
    CSiaCode(const char* psz) : CSiaCode(std::string_view(psz)) {}
    CSiaCode(const CSiaCode& other) { Assign(other.View()); }
    CSiaCode(CSiaCode&& other) noexcept;
    ~CSiaCode() { Release(); }

    CSiaCode& operator=(const CSiaCode& other);
    CSiaCode& operator=(CSiaCode&& other) noexcept;
    CSiaCode& operator=(std::string_view str);
    CSiaCode& operator=(const std::string& str) { return *this = std::string_view(str); }
    CSiaCode& operator=(const char* psz) { return *this = std::string_view(psz); }

    std::string_view View() const noexcept;
    operator std::string_view() const noexcept { return View(); }
    std::string Str() const { return std::string(View()); }

    bool empty() const noexcept { return m_nValue == 0; }
    std::size_t size() const noexcept { return View().size(); }
    void clear() noexcept { *this = std::string_view(); }

    friend bool operator==(const CSiaCode& a, const CSiaCode& b) noexcept { return a.View() == b.View(); }
    friend bool operator==(const CSiaCode& a, std::string_view b) noexcept { return a.View() == b; }
    friend bool operator==(const CSiaCode& a, const std::string& b) noexcept { return a.View() == b; }
    friend bool operator==(const CSiaCode& a, const char* b) noexcept { return a.View() == b; }
    friend std::strong_ordering operator<=>(const CSiaCode& a, const CSiaCode& b) noexcept {
        return a.View() <=> b.View();
    }
    friend std::ostream& operator<<(std::ostream& out, const CSiaCode& code) { return out << code.View(); }

    static constexpr std::size_t kInlineSize = 7;

private:
    // m_nValue is 0 for the empty text. A text of 1 to 7 bytes is held in
    // place: the lowest byte of m_nValue is its length times 2 plus 1, and
    // its bytes fill the other seven bytes of m_nValue in memory. A longer
    // text lies on the heap: m_nValue is then the address of a block that
    // holds the length (4 bytes) and the bytes; the allocator aligns it, so
    // its lowest bit is 0.
    static constexpr bool kLittleEndian = std::endian::native == std::endian::little;
    static constexpr std::size_t kFirstByte = kLittleEndian ? 1 : 0; // of the text in place

    bool IsInPlace() const noexcept { return (m_nValue & 1) != 0; }
    const char* InPlaceData() const noexcept { return reinterpret_cast<const char*>(&m_nValue) + kFirstByte; }
    const char* HeapBlock() const noexcept {
        return reinterpret_cast<const char*>(static_cast<std::uintptr_t>(m_nValue));
    }
    void Assign(std::string_view str);
    void Release() noexcept;

    std::uint64_t m_nValue = 0;
};

static_assert(sizeof(CSiaCode) == 8);
static_assert(sizeof(void*) <= sizeof(std::uint64_t));

} // namespace tessaro
