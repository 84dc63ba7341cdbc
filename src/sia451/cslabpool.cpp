#include "sia451/cslabpool.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <vector>

#include <sys/mman.h>

#if defined(__SANITIZE_ADDRESS__)
#define TESSARO_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TESSARO_ASAN 1
#endif
#endif

#ifdef TESSARO_ASAN
#include <sanitizer/asan_interface.h>
#include <sanitizer/lsan_interface.h>
#endif

#if defined(__GLIBC__) && defined(MADV_HUGEPAGE) && !defined(TESSARO_ASAN)
#define TESSARO_HEAP_HUGE_PAGES 1
#include <malloc.h>
#endif

namespace tessaro {

namespace {

constexpr size_t RoundedCellSize(size_t nSize) {
    constexpr size_t nAlign = alignof(std::max_align_t);
    if (nSize < sizeof(void*)) nSize = sizeof(void*);
    return (nSize + nAlign - 1) / nAlign * nAlign;
}

void Poison(void* p, size_t nSize) {
#ifdef TESSARO_ASAN
    ASAN_POISON_MEMORY_REGION(p, nSize);
#else
    (void)p;
    (void)nSize;
#endif
}

void Unpoison(void* p, size_t nSize) {
#ifdef TESSARO_ASAN
    ASAN_UNPOISON_MEMORY_REGION(p, nSize);
#else
    (void)p;
    (void)nSize;
#endif
}

// kSlabSize bytes aligned to kSlabSize: map twice the size and give back
// the parts before and after. With bHugePages the slab is marked for
// transparent huge pages.
char* MapSlab(bool bHugePages) {
    const size_t nSize = CSlabPool::kSlabSize;
    void* pMapped = mmap(nullptr, 2 * nSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (pMapped == MAP_FAILED) throw std::bad_alloc();
    char* pStart = static_cast<char*>(pMapped);
    char* pSlab = reinterpret_cast<char*>((reinterpret_cast<uintptr_t>(pStart) + nSize - 1) & ~(uintptr_t{nSize} - 1));
    if (pSlab > pStart) munmap(pStart, static_cast<size_t>(pSlab - pStart));
    char* pEnd = pStart + 2 * nSize;
    if (pEnd > pSlab + nSize) munmap(pSlab + nSize, static_cast<size_t>(pEnd - (pSlab + nSize)));
#ifdef MADV_HUGEPAGE
    if (bHugePages) madvise(pSlab, nSize, MADV_HUGEPAGE); // a hint; without it the slab has small pages
#else
    (void)bHugePages;
#endif
#ifdef TESSARO_ASAN
    __lsan_register_root_region(pSlab, nSize);
#endif
    return pSlab;
}

void UnmapSlab(char* pSlab) {
#ifdef TESSARO_ASAN
    __lsan_unregister_root_region(pSlab, CSlabPool::kSlabSize);
    Unpoison(pSlab, CSlabPool::kSlabSize);
#endif
    munmap(pSlab, CSlabPool::kSlabSize);
}

} // namespace

CSlabPool::CSlabPool(size_t nCellSize) : m_nCellSize(RoundedCellSize(nCellSize)) {}

CSlabPool::~CSlabPool() { ReleaseSlabs(); }

void CSlabPool::AddSlab() {
    m_listSlabs.reserve(m_listSlabs.size() + 1);
    // The first slab has small pages: a small tender then takes only the
    // pages it touches, not 2 MB for each kind of record. Later slabs fill
    // up, and a huge page saves the faults of 512 small ones.
    char* pSlab = MapSlab(!m_listSlabs.empty());
    m_listSlabs.push_back(pSlab);
    m_pUnused = pSlab;
    m_pUnusedEnd = pSlab + kSlabSize / m_nCellSize * m_nCellSize;
    Poison(pSlab, kSlabSize);
}

void* CSlabPool::Allocate() {
    std::lock_guard<std::mutex> lock(m_mutex);
    void* pCell = nullptr;
    if (m_pFree) {
        pCell = m_pFree;
        Unpoison(pCell, m_nCellSize);
        m_pFree = *static_cast<void**>(pCell);
    } else {
        if (m_pUnused == m_pUnusedEnd) AddSlab();
        pCell = m_pUnused;
        m_pUnused += m_nCellSize;
        Unpoison(pCell, m_nCellSize);
    }
    ++m_nLive;
    return pCell;
}

void CSlabPool::Free(void* pCell) noexcept {
    if (!pCell) return;
    std::lock_guard<std::mutex> lock(m_mutex);
    --m_nLive;
    if (m_nLive == 0) {
        // The store was emptied: memory goes back to the system between
        // loads. The first slab is kept, so that a pool used for a record or
        // two at a time does not map and unmap a slab for each.
        KeepFirstSlabOnly();
        return;
    }
#ifdef TESSARO_ASAN
    // Not reused before the pool is empty, so that a stale pointer keeps
    // pointing at poisoned memory.
    Poison(pCell, m_nCellSize);
#else
    *static_cast<void**>(pCell) = m_pFree;
    m_pFree = pCell;
#endif
}

void CSlabPool::KeepFirstSlabOnly() noexcept {
    if (m_listSlabs.empty()) return;
    for (size_t i = 1; i < m_listSlabs.size(); ++i) UnmapSlab(m_listSlabs[i]);
    m_listSlabs.resize(1);
    m_pFree = nullptr;
    m_pUnused = m_listSlabs[0];
    m_pUnusedEnd = m_pUnused + kSlabSize / m_nCellSize * m_nCellSize;
    Poison(m_pUnused, kSlabSize);
}

void CSlabPool::ReleaseSlabs() noexcept {
    for (char* pSlab : m_listSlabs) UnmapSlab(pSlab);
    m_listSlabs.clear();
    m_pFree = nullptr;
    m_pUnused = m_pUnusedEnd = nullptr;
}

size_t CSlabPool::LiveCells() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_nLive;
}

size_t CSlabPool::SlabCount() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_listSlabs.size();
}

bool CSlabPool::Owns(const void* p) const {
    std::lock_guard<std::mutex> lock(m_mutex);
    const char* pc = static_cast<const char*>(p);
    for (const char* pSlab : m_listSlabs)
        if (pc >= pSlab && pc < pSlab + kSlabSize / m_nCellSize * m_nCellSize)
            return static_cast<size_t>(pc - pSlab) % m_nCellSize == 0;
    return false;
}

#ifdef TESSARO_HEAP_HUGE_PAGES
namespace {

// glibc takes blocks below its mmap threshold from the heap's end; blocks
// above it get a mapping of their own, which would be no use here. 32 MB is
// the largest threshold it accepts, and the one it moves to by itself once a
// large block has been freed.
constexpr size_t kMmapThreshold = size_t{32} << 20;
constexpr size_t kChunk = size_t{16} << 20;
constexpr size_t kKeepAtEnd = size_t{64} << 20;

std::mutex g_heapMutex;
int g_nHeapDepth = 0;

bool HeapReady() {
    static const bool bReady = mallopt(M_MMAP_THRESHOLD, static_cast<int>(kMmapThreshold)) == 1 &&
                               mallopt(M_TRIM_THRESHOLD, static_cast<int>(kKeepAtEnd)) == 1;
    return bReady;
}

} // namespace
#endif

CHeapForLoad::CHeapForLoad(size_t nBytes) noexcept {
#ifdef TESSARO_HEAP_HUGE_PAGES
    std::lock_guard<std::mutex> lock(g_heapMutex);
    ++g_nHeapDepth;
    if (!HeapReady() || nBytes == 0) return;
    nBytes = std::min(nBytes, kMaxBytes);
    // Keep the space at the heap's end while the load runs: with a lower
    // threshold the first free after this one would give it back.
    mallopt(M_TRIM_THRESHOLD, static_cast<int>(kMaxBytes + kKeepAtEnd));

    // Take the space in chunks, so that the heap grows by it, mark the whole
    // 2 MB pages inside, and give it back: the chunks join the free end of
    // the heap, where the next small blocks are cut from.
    constexpr size_t kHugePage = CSlabPool::kSlabSize;
    std::vector<char*> listChunks;
    try {
        listChunks.reserve(nBytes / kChunk + 1);
    } catch (...) {
        return;
    }
    for (size_t nTaken = 0; nTaken < nBytes; nTaken += kChunk) {
        char* pChunk = static_cast<char*>(std::malloc(kChunk));
        if (!pChunk) break;
        listChunks.push_back(pChunk);
    }
    std::sort(listChunks.begin(), listChunks.end(), std::less<char*>());
    // Chunks that follow each other (apart from the allocator's few bytes
    // between them) are marked as one range, so no huge page is lost at
    // their borders.
    for (size_t i = 0; i < listChunks.size();) {
        const uintptr_t nStart = reinterpret_cast<uintptr_t>(listChunks[i]);
        uintptr_t nEnd = nStart + kChunk;
        for (++i; i < listChunks.size() && reinterpret_cast<uintptr_t>(listChunks[i]) - nEnd <= 64; ++i)
            nEnd = reinterpret_cast<uintptr_t>(listChunks[i]) + kChunk;
        const uintptr_t nFirst = (nStart + kHugePage - 1) / kHugePage * kHugePage;
        const uintptr_t nLast = nEnd / kHugePage * kHugePage;
        if (nLast > nFirst) madvise(reinterpret_cast<void*>(nFirst), nLast - nFirst, MADV_HUGEPAGE);
    }
    for (char* pChunk : listChunks) std::free(pChunk);
#else
    (void)nBytes;
#endif
}

CHeapForLoad::~CHeapForLoad() {
#ifdef TESSARO_HEAP_HUGE_PAGES
    std::lock_guard<std::mutex> lock(g_heapMutex);
    if (--g_nHeapDepth == 0 && HeapReady()) mallopt(M_TRIM_THRESHOLD, static_cast<int>(kKeepAtEnd));
#endif
}

} // namespace tessaro
