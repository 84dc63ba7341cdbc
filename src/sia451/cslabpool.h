#pragma once
// A pool of equally sized objects, used by the records of the bill of
// quantities through their class operator new and delete, so that whoever
// holds a record still holds a plain std::unique_ptr.
//
// A tender of 100,000 positions is some 270,000 records. Taken from malloc
// one by one they cost a heap block each and a page fault for every 4 KB of
// the growing heap. The pool cuts them out of slabs of 2 MB, aligned to 2 MB
// and, from the second slab on, marked for transparent huge pages, so that
// one fault maps a whole slab; freed cells go onto a free list and are
// handed out again. When the last
// cell of a pool is freed (the store emptied before the next load), all
// slabs but the first go back to the system.
//
// Under AddressSanitizer every cell that is not handed out is poisoned, and a
// freed cell is not handed out again before the whole pool is empty, so a use
// of a record after its delete is still reported (as a use after poison).
// The slabs are roots for the leak checker there: the strings of a record
// live on the heap. Records leaked inside the pool show in LiveCells.
// Safe to use from several threads.

#include <cstddef>
#include <memory>
#include <mutex>
#include <new>
#include <vector>

namespace tessaro {

class CSlabPool {
public:
    // Cells of nCellSize bytes (rounded up to the alignment of any object).
    explicit CSlabPool(size_t nCellSize);
    CSlabPool(const CSlabPool&) = delete;
    CSlabPool& operator=(const CSlabPool&) = delete;
    ~CSlabPool();

    // One cell; throws std::bad_alloc when the system has no memory left.
    void* Allocate();
    // Gives back a cell that Allocate handed out. nullptr is ignored.
    void Free(void* pCell) noexcept;

    size_t CellSize() const { return m_nCellSize; }
    // Cells handed out and not freed yet.
    size_t LiveCells() const;
    // Slabs held from the system.
    size_t SlabCount() const;
    // Whether p points at the start of a cell of one of this pool's slabs
    // (for tests).
    bool Owns(const void* p) const;

    static constexpr size_t kSlabSize = size_t{2} << 20;

private:
    void AddSlab();
    void KeepFirstSlabOnly() noexcept;
    void ReleaseSlabs() noexcept;

    const size_t m_nCellSize;
    mutable std::mutex m_mutex;
    std::vector<char*> m_listSlabs;
    void* m_pFree = nullptr;      // freed cells, each holding the next
    char* m_pUnused = nullptr;    // first never handed out cell of the newest slab
    char* m_pUnusedEnd = nullptr; // end of the cells of the newest slab
    size_t m_nLive = 0;
};

// An allocator for node-based containers: single objects (the nodes) come
// from one pool per type, arrays (a hash map's buckets) from the heap.
template <class T>
struct CSlabAllocator {
    using value_type = T;

    CSlabAllocator() noexcept = default;
    template <class U>
    CSlabAllocator(const CSlabAllocator<U>&) noexcept {}

    T* allocate(std::size_t n) {
        if (n == 1) return static_cast<T*>(Pool().Allocate());
        return std::allocator<T>().allocate(n);
    }
    void deallocate(T* p, std::size_t n) noexcept {
        if (n == 1)
            Pool().Free(p);
        else
            std::allocator<T>().deallocate(p, n);
    }

    static CSlabPool& Pool() {
        // never destroyed: a container may outlive static destruction
        static CSlabPool* pPool = new CSlabPool(sizeof(T));
        return *pPool;
    }

    template <class U>
    bool operator==(const CSlabAllocator<U>&) const noexcept {
        return true;
    }
};

// Class operator new and delete of a record type T, backed by one pool per
// type. A type derived from T (whose size differs) goes to the global heap.
#define TESSARO_SLAB_POOLED(T)                                                                                        \
    static ::tessaro::CSlabPool& SlabPool() {                                                                         \
        /* never destroyed: a record may outlive static destruction */                                                \
        static ::tessaro::CSlabPool* pPool = new ::tessaro::CSlabPool(sizeof(T));                                     \
        return *pPool;                                                                                                \
    }                                                                                                                 \
    static void* operator new(std::size_t nSize) {                                                                    \
        return nSize == sizeof(T) ? SlabPool().Allocate() : ::operator new(nSize);                                    \
    }                                                                                                                 \
    static void operator delete(void* p, std::size_t nSize) noexcept {                                                \
        if (nSize == sizeof(T))                                                                                       \
            SlabPool().Free(p);                                                                                       \
        else                                                                                                          \
            ::operator delete(p);                                                                                     \
    }

// For its lifetime, the heap is ready for a load that is about to allocate
// some nBytes in small blocks (the texts of the positions, which stay
// std::string; the cells of the grid): the next nBytes of the main heap are
// marked for transparent huge pages, so that one page fault maps 2 MB
// instead of 4 KB. On this kind of machine the faults of 4 KB pages made a
// large load several times slower than its work, and its cost grew faster
// than the tender.
//
// Only a hint: where the system or the C library cannot take it (another C
// library or operating system, AddressSanitizer), nothing happens. While any
// such object lives, the heap keeps the space at its end instead of handing
// it back to the system at the next free; afterwards it keeps at most 64 MB
// there, as glibc does by itself once large blocks have been freed. The
// space is only reserved: memory that is never used is never touched.
// For the thread that loads; objects may nest.
class CHeapForLoad {
public:
    explicit CHeapForLoad(size_t nBytes) noexcept;
    ~CHeapForLoad();
    CHeapForLoad(const CHeapForLoad&) = delete;
    CHeapForLoad& operator=(const CHeapForLoad&) = delete;

    // The most one object prepares.
    static constexpr size_t kMaxBytes = size_t{1} << 30;
};

} // namespace tessaro
