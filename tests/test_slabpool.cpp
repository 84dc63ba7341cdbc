// The slab pools behind the records of the store: cells never overlap, are
// aligned, are handed out again after a free, and a pool that is emptied
// gives its slabs back but one. Records of a derived type go to the heap.

#include "sia451/csiaposition.h"
#include "sia451/cslabpool.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <memory>
#include <set>
#include <thread>
#include <vector>

namespace tessaro {
namespace {

// Fills a cell with a pattern of its number, and checks it.
void Stamp(void* pCell, size_t nSize, size_t nNumber) {
    auto* p = static_cast<unsigned char*>(pCell);
    for (size_t i = 0; i < nSize; ++i) p[i] = static_cast<unsigned char>((nNumber * 131 + i) & 0xFF);
}
bool HasStamp(const void* pCell, size_t nSize, size_t nNumber) {
    const auto* p = static_cast<const unsigned char*>(pCell);
    for (size_t i = 0; i < nSize; ++i)
        if (p[i] != static_cast<unsigned char>((nNumber * 131 + i) & 0xFF)) return false;
    return true;
}

TEST(SlabPool, CellsOfEverySizeOverSeveralSlabs) {
    for (size_t nSize : {size_t{1}, size_t{8}, size_t{24}, size_t{56}, size_t{336}, size_t{5000}}) {
        SCOPED_TRACE("cell size " + std::to_string(nSize));
        CSlabPool pool(nSize);
        ASSERT_GE(pool.CellSize(), nSize);
        EXPECT_EQ(pool.CellSize() % alignof(std::max_align_t), 0u);
        EXPECT_EQ(pool.SlabCount(), 0u);

        // Enough cells for three slabs and a bit.
        const size_t nCount = 3 * (CSlabPool::kSlabSize / pool.CellSize()) + 7;
        std::vector<void*> listCells(nCount);
        for (size_t i = 0; i < nCount; ++i) {
            listCells[i] = pool.Allocate();
            ASSERT_NE(listCells[i], nullptr);
            ASSERT_EQ(reinterpret_cast<uintptr_t>(listCells[i]) % alignof(std::max_align_t), 0u);
            ASSERT_TRUE(pool.Owns(listCells[i]));
            Stamp(listCells[i], nSize, i);
        }
        EXPECT_EQ(pool.LiveCells(), nCount);
        EXPECT_EQ(pool.SlabCount(), 4u);
        EXPECT_EQ(std::set<void*>(listCells.begin(), listCells.end()).size(), nCount);
        // No cell overwrote another.
        for (size_t i = 0; i < nCount; ++i) ASSERT_TRUE(HasStamp(listCells[i], nSize, i)) << i;

        // Every second one freed and as many taken again: the live cells
        // keep their contents, the new ones are distinct from them.
        for (size_t i = 0; i < nCount; i += 2) pool.Free(listCells[i]);
        EXPECT_EQ(pool.LiveCells(), nCount / 2);
        std::set<void*> setLive;
        for (size_t i = 1; i < nCount; i += 2) setLive.insert(listCells[i]);
        for (size_t i = 0; i < nCount; i += 2) {
            listCells[i] = pool.Allocate();
            ASSERT_TRUE(pool.Owns(listCells[i]));
            ASSERT_TRUE(setLive.insert(listCells[i]).second) << i;
            Stamp(listCells[i], nSize, i);
        }
        EXPECT_EQ(pool.LiveCells(), nCount);
        for (size_t i = 0; i < nCount; ++i) ASSERT_TRUE(HasStamp(listCells[i], nSize, i)) << i;

        // Emptied: one slab is kept and used again.
        for (void* p : listCells) pool.Free(p);
        EXPECT_EQ(pool.LiveCells(), 0u);
        EXPECT_EQ(pool.SlabCount(), 1u);
        void* pAgain = pool.Allocate();
        EXPECT_TRUE(pool.Owns(pAgain));
        EXPECT_EQ(pool.SlabCount(), 1u);
        Stamp(pAgain, nSize, 1);
        EXPECT_TRUE(HasStamp(pAgain, nSize, 1));
        pool.Free(pAgain);
    }
}

TEST(SlabPool, ForeignPointersAndNull) {
    CSlabPool pool(40);
    void* pCell = pool.Allocate();
    int nOnStack = 0;
    auto pHeap = std::make_unique<char[]>(64);
    const struct {
        const void* p;
        bool bOwned;
    } arrCases[] = {
        {pCell, true},
        {static_cast<char*>(pCell) + 8, false}, // inside a cell, not its start
        {&nOnStack, false},
        {pHeap.get(), false},
        {nullptr, false},
    };
    for (const auto& c : arrCases) EXPECT_EQ(pool.Owns(c.p), c.bOwned) << c.p;
    pool.Free(nullptr); // ignored
    EXPECT_EQ(pool.LiveCells(), 1u);
    pool.Free(pCell);
    EXPECT_EQ(pool.LiveCells(), 0u);
}

TEST(SlabPool, TwoThreadsShareAPool) {
    CSlabPool pool(48);
    constexpr size_t kRounds = 20'000;
    using CCells = std::vector<std::pair<void*, size_t>>; // cell and its stamp
    auto work = [&pool](size_t nThread) {
        CCells listMine;
        for (size_t i = 0; i < kRounds; ++i) {
            listMine.emplace_back(pool.Allocate(), nThread * kRounds + i);
            Stamp(listMine.back().first, 48, listMine.back().second);
            if (i % 3 == 2) {
                pool.Free(listMine[listMine.size() - 2].first);
                listMine.erase(listMine.end() - 2);
            }
        }
        return listMine;
    };
    CCells listFirst;
    std::thread thread([&] { listFirst = work(0); });
    CCells listSecond = work(1);
    thread.join();
    std::set<void*> setAll;
    for (const CCells* pList : {&listFirst, &listSecond})
        for (const auto& [pCell, nStamp] : *pList) {
            EXPECT_TRUE(HasStamp(pCell, 48, nStamp));
            EXPECT_TRUE(setAll.insert(pCell).second);
        }
    EXPECT_EQ(pool.LiveCells(), listFirst.size() + listSecond.size());
    for (void* p : setAll) pool.Free(p);
    EXPECT_EQ(pool.LiveCells(), 0u);
}

// ---------------------------------------------------------------------------
// The records use their pools; a type derived from one does not.

struct CLongerBlock : CSiaTextBlock {
    char szExtra[64] = "more than a text block";
};

template <class T>
void CheckPooled(const char* pszName) {
    SCOPED_TRACE(pszName);
    const size_t nBefore = T::SlabPool().LiveCells();
    {
        std::vector<std::unique_ptr<T>> listRecords;
        for (int i = 0; i < 100; ++i) {
            listRecords.push_back(std::make_unique<T>());
            ASSERT_TRUE(T::SlabPool().Owns(listRecords.back().get()));
        }
        EXPECT_EQ(T::SlabPool().LiveCells(), nBefore + 100);
        // Moving the owners around moves no record.
        const T* pFirst = listRecords.front().get();
        std::vector<std::unique_ptr<T>> listMoved = std::move(listRecords);
        EXPECT_EQ(listMoved.front().get(), pFirst);
        EXPECT_EQ(T::SlabPool().LiveCells(), nBefore + 100);
    }
    EXPECT_EQ(T::SlabPool().LiveCells(), nBefore);
}

TEST(SlabPool, RecordsComeFromTheirPools) {
    CheckPooled<CSiaPosition>("position");
    CheckPooled<CSiaQuantityLine>("quantity line");
    CheckPooled<CSiaTextBlock>("text block");

    const size_t nBefore = CSiaTextBlock::SlabPool().LiveCells();
    auto pLonger = std::make_unique<CLongerBlock>();
    EXPECT_FALSE(CSiaTextBlock::SlabPool().Owns(pLonger.get()));
    EXPECT_EQ(CSiaTextBlock::SlabPool().LiveCells(), nBefore);
    pLonger->m_strText = std::string(100, 'x');
    EXPECT_EQ(std::string(pLonger->szExtra), "more than a text block");
    pLonger.reset();
    EXPECT_EQ(CSiaTextBlock::SlabPool().LiveCells(), nBefore);
}

// A position with its lines and blocks, freed and made again many times,
// never sees the strings of the one before in the cells it reuses.
TEST(SlabPool, ReusedCellsStartAsNewRecords) {
    for (int nRound = 0; nRound < 50; ++nRound) {
        auto pPosition = std::make_unique<CSiaPosition>();
        EXPECT_TRUE(pPosition->m_strText.empty());
        EXPECT_TRUE(pPosition->m_listQuantities.empty());
        EXPECT_EQ(pPosition->m_nTextLines, 0);
        pPosition->m_strText = std::string(200 + nRound, 't');
        for (int i = 0; i <= nRound % 5; ++i) {
            pPosition->m_listQuantities.push_back(std::make_unique<CSiaQuantityLine>());
            CSiaQuantityLine& line = *pPosition->m_listQuantities.back();
            EXPECT_EQ(line.m_chKind, 'A');
            EXPECT_EQ(line.m_dPrice, 0.0);
            EXPECT_TRUE(line.m_strOgl.empty());
            line.m_strOgl = std::string(40, 'o');
            line.m_dPrice = 1.5;
        }
        pPosition->m_listTextBlocks.push_back(std::make_unique<CSiaTextBlock>());
        EXPECT_EQ(pPosition->m_listTextBlocks.back()->m_nNumber, -1);
        pPosition->m_listTextBlocks.back()->m_strText = "block";
    }
}

#if defined(__SANITIZE_ADDRESS__)
#define TESSARO_TEST_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TESSARO_TEST_ASAN 1
#endif
#endif

#ifdef TESSARO_TEST_ASAN
// Pooled records stay under AddressSanitizer's eye: a record used after its
// delete is reported, whether other records of its pool are alive or not.
TEST(SlabPoolDeathTest, UseAfterDeleteIsReported) {
    for (bool bOthersAlive : {true, false}) {
        SCOPED_TRACE(bOthersAlive ? "others alive" : "last one");
        EXPECT_DEATH(
            {
                auto pOther = bOthersAlive ? std::make_unique<CSiaQuantityLine>() : nullptr;
                auto* pLine = new CSiaQuantityLine;
                pLine->m_dPrice = 2.5;
                CSiaQuantityLine* pStale = pLine;
                delete pLine;
                volatile double dPrice = pStale->m_dPrice;
                (void)dPrice;
            },
            "use-after-poison");
    }
}
#endif

// Whether any mapping of this process that lies within [pFrom, pTo) is
// marked for huge pages ("hg" among its flags in /proc/self/smaps).
bool HasHugePageMarkIn(const void* pFrom, const void* pTo) {
    std::ifstream smaps("/proc/self/smaps");
    std::string strLine;
    uintptr_t nStart = 0, nEnd = 0;
    while (std::getline(smaps, strLine)) {
        unsigned long long nA = 0, nB = 0;
        if (std::sscanf(strLine.c_str(), "%llx-%llx ", &nA, &nB) == 2 && strLine.find(':') > strLine.find(' ')) {
            nStart = static_cast<uintptr_t>(nA);
            nEnd = static_cast<uintptr_t>(nB);
        } else if (strLine.rfind("VmFlags:", 0) == 0 && (" " + strLine + " ").find(" hg ") != std::string::npos &&
                   nStart < reinterpret_cast<uintptr_t>(pTo) && nEnd > reinterpret_cast<uintptr_t>(pFrom)) {
            return true;
        }
    }
    return false;
}

// After the heap is prepared for a load, the small blocks of a load are
// served as before and hold what was written to them; where the C library
// and the system take the hint, the heap they come from is marked for huge
// pages.
TEST(HeapForLoad, BlocksStayUsableAndTheHeapIsMarked) {
    constexpr size_t kBytes = size_t{24} << 20;
    CHeapForLoad heap(kBytes);
    std::vector<std::string> listTexts;
    for (size_t nTotal = 0, i = 0; nTotal < kBytes; ++i) {
        listTexts.push_back(std::string(40 + i % 200, static_cast<char>('a' + i % 26)));
        nTotal += listTexts.back().size();
    }
    for (size_t i = 0; i < listTexts.size(); ++i)
        ASSERT_EQ(listTexts[i], std::string(40 + i % 200, static_cast<char>('a' + i % 26))) << i;

#if defined(__GLIBC__) && defined(__linux__) && !defined(TESSARO_TEST_ASAN)
    std::ifstream thp("/sys/kernel/mm/transparent_hugepage/enabled");
    std::string strMode;
    std::getline(thp, strMode);
    if (strMode.find("[never]") != std::string::npos || strMode.empty())
        GTEST_SKIP() << "transparent huge pages are off on this system";
    auto [pLow, pHigh] = std::minmax_element(listTexts.begin(), listTexts.end(), [](const auto& a, const auto& b) {
        return std::less<const char*>()(a.data(), b.data());
    });
    EXPECT_TRUE(HasHugePageMarkIn(pLow->data(), pHigh->data() + pHigh->size()));
#endif
}

} // namespace
} // namespace tessaro
