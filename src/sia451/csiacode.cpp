/*
 * Packs a text into one integer: zero means empty, a set lowest bit marks a short text held in the
 * integer itself, and otherwise it is the address of a malloc block with a four-byte length before
 * the text. Each code owns its block, so copying duplicates the bytes and moving leaves zero
 * behind.
 */
#include "sia451/csiacode.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <stdexcept>

namespace tessaro {

CSiaCode::CSiaCode(CSiaCode&& other) noexcept : m_nValue(other.m_nValue) { other.m_nValue = 0; }

CSiaCode& CSiaCode::operator=(const CSiaCode& other) {
    if (this != &other) *this = other.View();
    return *this;
}

CSiaCode& CSiaCode::operator=(CSiaCode&& other) noexcept {
    if (this != &other) {
        Release();
        m_nValue = other.m_nValue;
        other.m_nValue = 0;
    }
    return *this;
}

CSiaCode& CSiaCode::operator=(std::string_view str) {
    // str may lie in this code's own bytes: copy before releasing.
    CSiaCode copy(str);
    // If making the copy throws, this code still has its old text.
    return *this = std::move(copy);
}

std::string_view CSiaCode::View() const noexcept {
    if (m_nValue == 0) return {};
    if (IsInPlace()) return std::string_view(InPlaceData(), static_cast<std::size_t>((m_nValue & 0xFF) >> 1));
    std::uint32_t nSize = 0;
    std::memcpy(&nSize, HeapBlock(), sizeof(nSize));
    return std::string_view(HeapBlock() + sizeof(nSize), nSize);
}

// Overwrites m_nValue without freeing, so the code must own no block at this point.
void CSiaCode::Assign(std::string_view str) {
    if (str.empty()) {
        m_nValue = 0;
        return;
    }
    if (str.size() <= kInlineSize) {
        std::uint64_t nValue = 0;
        std::memcpy(reinterpret_cast<char*>(&nValue) + kFirstByte, str.data(), str.size());
        // Three bytes give 3 << 1 | 1 = 7 in the low byte, and View gets back 7 >> 1 = 3.
        m_nValue = nValue | (static_cast<std::uint64_t>(str.size()) << 1) | 1;
        return;
    }
    if (str.size() > UINT32_MAX - sizeof(std::uint32_t)) throw std::length_error("CSiaCode: text too long");
    const std::uint32_t nSize = static_cast<std::uint32_t>(str.size());
    char* pBlock = static_cast<char*>(std::malloc(sizeof(nSize) + str.size()));
    if (!pBlock) throw std::bad_alloc();
    std::memcpy(pBlock, &nSize, sizeof(nSize));
    std::memcpy(pBlock + sizeof(nSize), str.data(), str.size());
    // malloc aligns the block, so the lowest bit of its address is clear.
    m_nValue = reinterpret_cast<std::uintptr_t>(pBlock);
}

void CSiaCode::Release() noexcept {
    if (m_nValue != 0 && !IsInPlace()) std::free(const_cast<char*>(HeapBlock()));
    m_nValue = 0;
}

} // namespace tessaro
