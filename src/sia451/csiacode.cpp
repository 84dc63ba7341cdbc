#include "sia451/csiacode.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <stdexcept>

namespace tessaro {

CSiaCode::CSiaCode(CSiaCode&& other) noexcept {
    std::memcpy(m_buffer, other.m_buffer, sizeof(m_buffer));
    m_nTag = other.m_nTag;
    other.m_nTag = 0;
}

CSiaCode& CSiaCode::operator=(const CSiaCode& other) {
    if (this != &other) *this = other.View();
    return *this;
}

CSiaCode& CSiaCode::operator=(CSiaCode&& other) noexcept {
    if (this != &other) {
        Release();
        std::memcpy(m_buffer, other.m_buffer, sizeof(m_buffer));
        m_nTag = other.m_nTag;
        other.m_nTag = 0;
    }
    return *this;
}

CSiaCode& CSiaCode::operator=(std::string_view str) {
    // str may point into this code's own heap block: copy before releasing.
    if (str.size() <= kInlineSize && m_nTag != kOnHeap) {
        if (!str.empty()) std::memmove(m_buffer, str.data(), str.size());
        m_nTag = static_cast<unsigned char>(str.size());
        return *this;
    }
    CSiaCode copy(str);
    return *this = std::move(copy);
}

std::string_view CSiaCode::View() const noexcept {
    if (m_nTag == kOnHeap) return std::string_view(HeapData(), HeapSize());
    return std::string_view(m_buffer, m_nTag);
}

void CSiaCode::Assign(std::string_view str) {
    if (str.size() <= kInlineSize) {
        if (!str.empty()) std::memcpy(m_buffer, str.data(), str.size());
        m_nTag = static_cast<unsigned char>(str.size());
        return;
    }
    if (str.size() > UINT32_MAX) throw std::length_error("CSiaCode: text too long");
    char* pData = static_cast<char*>(std::malloc(str.size()));
    if (!pData) throw std::bad_alloc();
    std::memcpy(pData, str.data(), str.size());
    const std::uint32_t nSize = static_cast<std::uint32_t>(str.size());
    std::memcpy(m_buffer, &pData, sizeof(pData));
    std::memcpy(m_buffer + sizeof(pData), &nSize, sizeof(nSize));
    m_nTag = kOnHeap;
}

void CSiaCode::Release() noexcept {
    if (m_nTag == kOnHeap) std::free(const_cast<char*>(HeapData()));
    m_nTag = 0;
}

const char* CSiaCode::HeapData() const noexcept {
    const char* pData = nullptr;
    std::memcpy(&pData, m_buffer, sizeof(pData));
    return pData;
}

std::uint32_t CSiaCode::HeapSize() const noexcept {
    std::uint32_t nSize = 0;
    std::memcpy(&nSize, m_buffer + sizeof(const char*), sizeof(nSize));
    return nSize;
}

} // namespace tessaro
