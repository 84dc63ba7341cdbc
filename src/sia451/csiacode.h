#pragma once
// A short text of a record field, such as the hierarchy codes of a quantity
// line: 16 bytes instead of the 32 of a std::string. Up to 15 bytes are held
// in place; a longer text (a code of many multi-byte characters, or anything
// a caller puts there) goes to the heap, so nothing is ever cut.
//
// A tender of 100,000 positions holds some 150,000 quantity lines of eight
// codes each; as std::string they took 39 MB, a third of the store.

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

    bool empty() const noexcept { return m_nTag == 0; }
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

    static constexpr std::size_t kInlineSize = 15;

private:
    // m_nTag: the length (0 to 15) of a text held in m_buffer, or kOnHeap;
    // then m_buffer holds the heap block's address and the length.
    static constexpr unsigned char kOnHeap = 0xFF;

    void Assign(std::string_view str);
    void Release() noexcept;
    const char* HeapData() const noexcept;
    std::uint32_t HeapSize() const noexcept;

    char m_buffer[kInlineSize] = {};
    unsigned char m_nTag = 0;
};

static_assert(sizeof(CSiaCode) == 16);

} // namespace tessaro
