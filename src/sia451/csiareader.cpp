#include "sia451/csiareader.h"

#include "res/cresourceids.h"
#include "res/cresourcetable.h"
#include "sia451/ccodepage.h"
#include "sia451/csiafiles.h"
#include "sia451/cslabpool.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <climits>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <exception>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <span>
#include <string_view>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#ifdef __linux__
#include <sched.h>
#endif

namespace tessaro {

namespace {

constexpr char kCtrlZ = '\x1A';
// Price offsets are 32-bit in the store; a file whose lines start beyond this
// is read no further (it then lacks its end record and does not load).
constexpr long long kLastLineOffset = INT_MAX - 256;

// The processors this process may run on: those of the machine, unless it
// was confined to fewer (taskset, a container's CPU set).
unsigned UsableProcessors() {
#ifdef __linux__
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof(set), &set) == 0) return static_cast<unsigned>(CPU_COUNT(&set));
#endif
    return std::thread::hardware_concurrency();
}

bool IsRegularFile(const std::string& strPath) {
    std::error_code ec;
    return std::filesystem::is_regular_file(strPath, ec);
}

// Hands out the lines of a stream one after the other, as std::getline
// would, but reads the stream in large blocks and gives each line as a view
// into its buffer. A view is valid until the next call.
class CLineReader {
public:
    explicit CLineReader(std::istream& stream) : m_stream(stream), m_buffer(kBlockSize) {}

    // The next line without its "\n"; bNewline tells whether a "\n" ended
    // it (the last line of a stream may end without one). False when the
    // stream has no more lines.
    bool Next(std::string_view& strLine, bool& bNewline) {
        if (m_nCtrlZ != std::string_view::npos && m_nCtrlZ < m_nStart) m_nCtrlZ = FindCtrlZ(m_nStart);
        for (;;) {
            const char* pStart = m_buffer.data() + m_nStart;
            const size_t nAvailable = m_nEnd - m_nStart;
            if (const void* pNewline = std::memchr(pStart, '\n', nAvailable)) {
                const size_t nLength = static_cast<size_t>(static_cast<const char*>(pNewline) - pStart);
                strLine = std::string_view(pStart, nLength);
                bNewline = true;
                m_nStart += nLength + 1;
                return true;
            }
            if (m_bEnd) {
                if (nAvailable == 0) return false;
                strLine = std::string_view(pStart, nAvailable);
                bNewline = false;
                m_nStart = m_nEnd;
                return true;
            }
            Fill();
        }
    }

    // Where the first Ctrl-Z lies in the line Next handed out last, or npos.
    size_t FindCtrlZIn(std::string_view strLine) const {
        if (m_nCtrlZ == std::string_view::npos) return std::string_view::npos;
        const size_t nAt = static_cast<size_t>(strLine.data() - m_buffer.data());
        return m_nCtrlZ >= nAt && m_nCtrlZ < nAt + strLine.size() ? m_nCtrlZ - nAt : std::string_view::npos;
    }

private:
    static constexpr size_t kBlockSize = 256 * 1024;

    // Moves the unfinished line to the front, makes room for another block
    // (a line longer than the buffer doubles it) and reads.
    void Fill() {
        const size_t nKept = m_nEnd - m_nStart;
        if (m_nStart > 0 && nKept > 0) std::memmove(m_buffer.data(), m_buffer.data() + m_nStart, nKept);
        // Fill runs only when no "\n" follows m_nStart, so a Ctrl-Z found
        // there lies in the kept bytes and moves with them.
        if (m_nCtrlZ != std::string_view::npos) m_nCtrlZ -= m_nStart;
        m_nStart = 0;
        m_nEnd = nKept;
        if (m_buffer.size() - m_nEnd < kBlockSize) m_buffer.resize(m_buffer.size() * 2);
        m_stream.read(m_buffer.data() + m_nEnd, static_cast<std::streamsize>(m_buffer.size() - m_nEnd));
        const std::streamsize nRead = m_stream.gcount();
        if (nRead <= 0) m_bEnd = true;
        const size_t nOldEnd = m_nEnd;
        m_nEnd += static_cast<size_t>(nRead > 0 ? nRead : 0);
        if (m_nCtrlZ == std::string_view::npos) m_nCtrlZ = FindCtrlZ(nOldEnd);
    }

    size_t FindCtrlZ(size_t nFrom) const {
        const void* p = std::memchr(m_buffer.data() + nFrom, kCtrlZ, m_nEnd - nFrom);
        return p ? static_cast<size_t>(static_cast<const char*>(p) - m_buffer.data()) : std::string_view::npos;
    }

    std::istream& m_stream;
    std::vector<char> m_buffer;
    size_t m_nStart = 0; // first byte not handed out yet
    size_t m_nEnd = 0;   // end of the bytes read
    bool m_bEnd = false; // the stream has nothing more
    // The first Ctrl-Z in the buffer from m_nStart on, or npos; each byte
    // read is searched once, not once more per line.
    size_t m_nCtrlZ = std::string_view::npos;
};

} // namespace

// The text and code fields of a record other than its text, as views into
// the bytes of its batch (see CCutRecord).
struct CCutCodes {
    std::string_view m_strOgl, m_strPsl, m_strVarg, m_strVar, m_strCatalogueKind, m_strUnit, m_strLnr,
        m_strCatalogueNo, m_strEkg, m_strEt, m_strVariant, m_strSecondText;
};

// A record line as the reader stores it: the head of the line (see
// CutSiaHead), the byte offset at which the line starts in the stream, and
// its fields converted to UTF-8, as views into the bytes of the batch the
// record came in. Only what the reader uses of a record is cut (FieldsUsed,
// QuantitiesUsed); the rest stays empty or 0. A text line of a position
// (half the lines of a tender) needs nothing beyond its text: its code
// fields are the empty ones of kNoCodes, so that the thread that stores such
// a record reads some 80 bytes and its text from the thread that cut it.
struct CCutRecord : CSiaRecordHead {
    long long m_nLineOffset = 0;
    std::string_view m_strText;
    const CCutCodes* m_pCodes = nullptr;
};

namespace {

const CCutCodes kNoCodes;

constexpr unsigned Bit(ESiaField field) { return 1u << static_cast<unsigned>(field); }
constexpr unsigned kEveryField = (1u << (static_cast<unsigned>(ESiaField::SecondText) + 1)) - 1;

// The fields the reader uses of a record (HandleHeader, HandleCatalogue,
// HandlePosition and what they call); only these are converted. Header,
// catalogue and end records are few: they get every field. Of a position
// record, whose kinds make up nearly all of a tender, only what its line
// type needs.
unsigned FieldsUsed(const CSiaRecordHead& head) {
    if (head.m_chRecordKind != 'G') return kEveryField;
    switch (head.m_nLineType) {
    case 1: // chapter
        return Bit(ESiaField::Text) | Bit(ESiaField::SecondText);
    case 2: // position header
    case 3: // text
        return Bit(ESiaField::Text);
    case 5: // unit
        return Bit(ESiaField::Unit);
    case 6: // quantity, with the catalogue number for its chapter label
        return Bit(ESiaField::Ogl) | Bit(ESiaField::Psl) | Bit(ESiaField::Varg) | Bit(ESiaField::Var) |
               Bit(ESiaField::Lnr) | Bit(ESiaField::CatalogueNo) | Bit(ESiaField::Ekg) | Bit(ESiaField::Et);
    default:
        return 0;
    }
}

// Whether the reader uses the quantity and the price of a record: those of
// a quantity line, and the continuation number of an end record.
bool QuantitiesUsed(const CSiaRecordHead& head) {
    return head.m_chRecordKind == 'Z' || (head.m_chRecordKind == 'G' && head.m_nLineType == 6);
}

// Reads the lines of a stream and cuts those the reader stores (A, B, Z and
// G records; with bHeadersOnly only A and Z) into records, in batches of a
// fixed number of lines, which the reader gets in file order.
//
// A batch is made in two steps: its lines are taken from the stream and
// copied into it (quick, and one batch after the other), then cut. Each line
// is cut as CSiaRecord cuts it (CutSiaHead, SiaFieldBytes), its fields
// converted straight into the batch, compactly, so that little memory passes
// from one thread to the other. Once a stream has more than one batch, a
// thread of its own makes the batches after the first while the reader
// stores the ones before; and when the reader would have to wait for the
// next one, it first does other work it is given (joining texts), then makes
// a batch itself if one is free. So cutting and storing share the
// processor's cores whichever of them takes longer. The same few batches are
// used again and again.
class CRecordSource {
public:
    CRecordSource(std::istream& stream, bool bHeadersOnly, size_t nLinesPerBatch)
        : m_lines(stream), m_bHeadersOnly(bHeadersOnly), m_nLinesPerBatch(std::max<size_t>(nLinesPerBatch, 1)) {
        for (CBatch& batch : m_batches) m_listFree.push_back(&batch);
    }
    CRecordSource(const CRecordSource&) = delete;
    CRecordSource& operator=(const CRecordSource&) = delete;

    // The thread is stopped and waited for, also when the reader leaves
    // early (a wrong file kind) or by an exception.
    ~CRecordSource() {
        if (!m_thread.joinable()) return;
        {
            std::lock_guard lock(m_mutex);
            m_bStop = true;
            Changed();
        }
        m_cvFree.notify_all();
        m_thread.join();
    }

    // The next batch of records in file order; empty at the end of the
    // stream. Valid until the next call. An exception met while making a
    // batch (no memory, a failing stream) is thrown here, after the batches
    // before it. While the batch is not there yet, fnIdle is called again
    // and again, as long as it returns true (it has more to do); it must
    // not take long each time.
    template <class TIdle>
    std::span<const CCutRecord> Next(TIdle fnIdle) {
        std::unique_lock lock(m_mutex);
        if (m_pCurrent) {
            m_listFree.push_back(m_pCurrent);
            m_pCurrent = nullptr;
            Changed();
            m_cvFree.notify_one();
        }
        if (!m_bStarted) {
            // The first batch is made here; a stream of one batch never
            // starts the thread.
            m_bStarted = true;
            CBatch* pFirst = TakeFree();
            lock.unlock();
            const bool bMore = Make(*pFirst);
            if (bMore) StartThread();
            lock.lock();
        }
        for (;;) {
            if (m_bFailed) return {}; // nothing after an error
            if (m_nNext == m_nErrorAt) {
                m_bFailed = true;
                std::rethrow_exception(m_pError);
            }
            if (m_nNext > m_nLastBatch) return {};
            if (CBatch* pBatch = TakeFilled(m_nNext)) {
                ++m_nNext;
                if (pBatch->nCount == 0) { // only the last batch can be empty
                    m_listFree.push_back(pBatch);
                    continue;
                }
                m_pCurrent = pBatch;
                return {pBatch->listRecords.data(), pBatch->nCount};
            }
            lock.unlock();
            const bool bIdleWork = fnIdle();
            lock.lock();
            if (bIdleWork) continue;
            if (!m_bLinesEnded && !m_listFree.empty()) {
                CBatch* pBatch = TakeFree();
                lock.unlock();
                Make(*pBatch);
                lock.lock();
                continue;
            }
            Wait(lock, m_cvFilled, [this] { return HasFilled(m_nNext) || m_nNext == m_nErrorAt || m_nNext > m_nLastBatch; });
        }
    }

private:
    static constexpr size_t kBatches = 5;
    static constexpr unsigned long long kNever = ~0ull;

    // Holds the text fields of a batch's records; blocks are kept from one
    // round to the next, and bytes never move while the batch is in use.
    class CBytes {
    public:
        void Clear() {
            m_nBlock = 0;
            m_nUsed = 0;
        }
        // Bytes of code page 850, kept converted to UTF-8.
        std::string_view KeepConverted(std::string_view strCp850) {
            if (strCp850.empty()) return {};
            const size_t nRoom = strCp850.size() * kMaxUtf8PerCp850Byte;
            while (m_nBlock < m_listBlocks.size() && m_nUsed + nRoom > m_listBlocks[m_nBlock].nSize) {
                ++m_nBlock;
                m_nUsed = 0;
            }
            if (m_nBlock == m_listBlocks.size()) {
                const size_t nSize = std::max(kBlockBytes, nRoom);
                m_listBlocks.push_back({std::make_unique_for_overwrite<char[]>(nSize), nSize});
            }
            char* pAt = m_listBlocks[m_nBlock].pBytes.get() + m_nUsed;
            const size_t nSize = Cp850ToUtf8(strCp850, pAt);
            m_nUsed += nSize;
            return {pAt, nSize};
        }

    private:
        static constexpr size_t kBlockBytes = 64 * 1024;
        struct CBlock {
            std::unique_ptr<char[]> pBytes;
            size_t nSize;
        };
        std::vector<CBlock> m_listBlocks;
        size_t m_nBlock = 0; // the block being filled
        size_t m_nUsed = 0;  // of its bytes
    };

    // A line taken from the stream for cutting: where it starts in the
    // stream and where its bytes lie in the batch's listLineBytes.
    struct CTakenLine {
        long long nOffset;
        size_t nStart;
        size_t nSize;
        bool bTextLine;
    };

    struct CBatch {
        unsigned long long nNumber = 0;      // in file order, from 0
        std::vector<char> listLineBytes;     // the lines taken, one after the other
        std::vector<CTakenLine> listLines;   // grows to the batch size; never shrinks
        size_t nLines = 0;                   // of them taken in this round
        std::vector<CCutRecord> listRecords; // one per line taken
        size_t nCount = 0;                   // of them cut in this round
        std::deque<CCutCodes> listCodes;     // a deque, so that records may point into it
        size_t nCodes = 0;
        CBytes bytes;
    };

    // Cuts a line into the next record of the batch. Its fields are
    // converted straight into the batch's bytes.
    static void Cut(CBatch& batch, std::string_view strLine, long long nLineOffset, bool bTextLine) {
        if (batch.nCount == batch.listRecords.size()) batch.listRecords.emplace_back();
        CCutRecord& cut = batch.listRecords[batch.nCount++];
        cut.m_nLineOffset = nLineOffset;
        CutSiaHead(strLine, cut, false);
        CBytes& bytes = batch.bytes;
        if (bTextLine) {
            cut.m_strText = bytes.KeepConverted(SiaFieldBytes(strLine, ESiaField::Text));
            cut.m_pCodes = &kNoCodes;
            return;
        }
        if (QuantitiesUsed(cut)) CutSiaQuantities(strLine, cut);
        const unsigned nUsed = FieldsUsed(cut);
        auto field = [&bytes, strLine, nUsed](ESiaField field) {
            return nUsed & Bit(field) ? bytes.KeepConverted(SiaFieldBytes(strLine, field)) : std::string_view();
        };
        cut.m_strText = field(ESiaField::Text);
        if (batch.nCodes == batch.listCodes.size()) batch.listCodes.emplace_back();
        CCutCodes& codes = batch.listCodes[batch.nCodes++];
        codes.m_strOgl = field(ESiaField::Ogl);
        codes.m_strPsl = field(ESiaField::Psl);
        codes.m_strVarg = field(ESiaField::Varg);
        codes.m_strVar = field(ESiaField::Var);
        codes.m_strCatalogueKind = field(ESiaField::CatalogueKind);
        codes.m_strUnit = field(ESiaField::Unit);
        codes.m_strLnr = field(ESiaField::Lnr);
        codes.m_strCatalogueNo = field(ESiaField::CatalogueNo);
        codes.m_strEkg = field(ESiaField::Ekg);
        codes.m_strEt = field(ESiaField::Et);
        codes.m_strVariant = field(ESiaField::Variant);
        codes.m_strSecondText = field(ESiaField::SecondText);
        cut.m_pCodes = &codes;
    }

    // Takes the lines of the next batch from the stream into it, until it
    // has the batch size or the stream ends. False when the stream ended
    // (this batch is the last, perhaps empty). Under m_mutexLines.
    bool TakeLines(CBatch& batch) {
        batch.nLines = 0;
        batch.listLineBytes.clear();
        std::string_view strLine;
        bool bNewline = false;
        while (batch.nLines < m_nLinesPerBatch) {
            if (m_bEnd || m_nOffset > kLastLineOffset || !m_lines.Next(strLine, bNewline)) {
                m_bEnd = true;
                return false;
            }
            const long long nLineOffset = m_nOffset;
            m_nOffset += static_cast<long long>(strLine.size()) + (bNewline ? 1 : 0);
            // A Ctrl-Z ends the file, as it does for text files on DOS and Windows.
            const size_t nCtrlZ = m_lines.FindCtrlZIn(strLine);
            if (nCtrlZ != std::string_view::npos) {
                strLine = strLine.substr(0, nCtrlZ);
                m_bEnd = true;
            }
            if (!strLine.empty() && strLine.back() == '\r') strLine.remove_suffix(1);
            if (strLine.empty()) continue;

            const char chKind = strLine[0];
            if (chKind != 'A' && chKind != 'B' && chKind != 'Z' && chKind != 'G') continue;
            if (m_bHeadersOnly && (chKind == 'B' || chKind == 'G')) continue;
            // A text line (line type 3 in column 42) needs only its text.
            const bool bTextLine = chKind == 'G' && strLine.size() >= 42 && strLine[41] == '3';
            if (batch.nLines == batch.listLines.size()) batch.listLines.emplace_back();
            batch.listLines[batch.nLines++] = {nLineOffset, batch.listLineBytes.size(), strLine.size(), bTextLine};
            batch.listLineBytes.insert(batch.listLineBytes.end(), strLine.begin(), strLine.end());
        }
        return !m_bEnd;
    }

    // Makes a batch taken from m_listFree: takes its lines, cuts them and
    // hands it on as filled, or back as free when the stream had ended
    // already. Runs on either thread, each with a batch of its own; an
    // exception is kept for Next to throw in its turn. True when more lines
    // may follow.
    bool Make(CBatch& batch) {
        bool bMore = false;
        bool bNumbered = false;
        try {
            {
                std::lock_guard lockLines(m_mutexLines);
                if (m_bEnd) {
                    std::lock_guard lock(m_mutex);
                    m_listFree.push_back(&batch);
                    Changed();
                    return false;
                }
                batch.nNumber = m_nTaken++;
                bNumbered = true;
                bMore = TakeLines(batch);
            }
            batch.nCount = 0;
            batch.nCodes = 0;
            batch.bytes.Clear();
            const char* pBytes = batch.listLineBytes.data();
            for (size_t i = 0; i < batch.nLines; ++i) {
                const CTakenLine& line = batch.listLines[i];
                Cut(batch, std::string_view(pBytes + line.nStart, line.nSize), line.nOffset, line.bTextLine);
            }
        } catch (...) {
            unsigned long long nAt = batch.nNumber;
            {
                std::lock_guard lockLines(m_mutexLines);
                m_bEnd = true;
                if (!bNumbered) nAt = m_nTaken++;
            }
            std::lock_guard lock(m_mutex);
            if (nAt < m_nErrorAt) {
                m_pError = std::current_exception();
                m_nErrorAt = nAt;
            }
            m_bLinesEnded = true;
            m_listFree.push_back(&batch);
            Changed();
            m_cvFilled.notify_one();
            return false;
        }
        {
            std::lock_guard lock(m_mutex);
            m_listFilled.push_back(&batch);
            if (!bMore) {
                m_bLinesEnded = true;
                m_nLastBatch = batch.nNumber;
            }
            Changed();
        }
        m_cvFilled.notify_one();
        return bMore;
    }

    // Under m_mutex.
    CBatch* TakeFree() {
        CBatch* pBatch = m_listFree.back();
        m_listFree.pop_back();
        return pBatch;
    }
    bool HasFilled(unsigned long long nNumber) const {
        for (const CBatch* pBatch : m_listFilled)
            if (pBatch->nNumber == nNumber) return true;
        return false;
    }
    CBatch* TakeFilled(unsigned long long nNumber) {
        for (auto it = m_listFilled.begin(); it != m_listFilled.end(); ++it)
            if ((*it)->nNumber == nNumber) {
                CBatch* pBatch = *it;
                m_listFilled.erase(it);
                return pBatch;
            }
        return nullptr;
    }

    // Without a thread to be had, the reader makes every batch itself.
    void StartThread() {
        try {
            m_thread = std::thread([this] { Run(); });
        } catch (const std::system_error&) {
        }
    }

    void Run() {
        for (;;) {
            CBatch* pBatch = nullptr;
            {
                std::unique_lock lock(m_mutex);
                Wait(lock, m_cvFree, [this] { return !m_listFree.empty() || m_bLinesEnded || m_bStop; });
                if (m_bStop || m_bLinesEnded) return;
                pBatch = TakeFree();
            }
            if (!Make(*pBatch)) return;
        }
    }

    // Called with m_mutex held after any change the other thread may wait
    // for.
    void Changed() { m_nChanges.fetch_add(1, std::memory_order_release); }

    // Waits until bReady holds. The batches go back and forth some hundred
    // times a file, and the other thread mostly has the next one ready
    // within microseconds: a thread that went to sleep each time would cost
    // a wake-up call and its delay each time, which on a virtual machine is
    // dearer than the wait itself. So the waiting thread first watches for a
    // change for a short while, and sleeps only if none comes.
    template <class TReady>
    void Wait(std::unique_lock<std::mutex>& lock, std::condition_variable& cv, TReady bReady) {
        if (bReady()) return;
        // With a single core the other thread cannot run while this one
        // watches.
        static const bool bWatch = UsableProcessors() > 1;
        if (bWatch) {
            const unsigned nSeen = m_nChanges.load(std::memory_order_acquire);
            lock.unlock();
            const auto tUntil = std::chrono::steady_clock::now() + kWatchFor;
            for (unsigned nRound = 1; m_nChanges.load(std::memory_order_acquire) == nSeen; ++nRound) {
                if (nRound % 64 == 0 && std::chrono::steady_clock::now() >= tUntil) break;
                Relax();
            }
            lock.lock();
        }
        cv.wait(lock, bReady);
    }

    static void Relax() {
#if defined(__x86_64__) || defined(__i386__)
        __builtin_ia32_pause();
#elif defined(__aarch64__)
        asm volatile("yield");
#endif
    }

    // Taking lines: whichever thread holds m_mutexLines.
    std::mutex m_mutexLines;
    CLineReader m_lines;
    const bool m_bHeadersOnly;
    const size_t m_nLinesPerBatch;
    long long m_nOffset = 0;          // of the next line in the stream
    bool m_bEnd = false;              // no more lines to take
    unsigned long long m_nTaken = 0;  // batches numbered so far

    CBatch m_batches[kBatches];
    std::thread m_thread;
    bool m_bStarted = false; // the reader's: the first batch was made
    // Shared between the reader and the thread, under m_mutex.
    std::mutex m_mutex;
    std::condition_variable m_cvFree;   // a batch was given back, or the lines ended, or stop
    std::condition_variable m_cvFilled; // a batch was made, or an error came
    std::vector<CBatch*> m_listFree;
    std::vector<CBatch*> m_listFilled; // in any order; each knows its number
    CBatch* m_pCurrent = nullptr;      // the batch the reader holds
    unsigned long long m_nNext = 0;    // the number of the batch the reader needs next
    unsigned long long m_nLastBatch = kNever; // the number of the last batch, once known
    bool m_bLinesEnded = false;        // no batch is to be made any more
    bool m_bStop = false;              // the reader wants no more
    std::exception_ptr m_pError;
    unsigned long long m_nErrorAt = kNever; // the number of the batch m_pError stands for
    bool m_bFailed = false;                 // the reader's: m_pError was thrown
    // Counts the changes above, so that a waiting thread can watch for one
    // without taking the mutex.
    std::atomic<unsigned> m_nChanges = 0;
    static constexpr std::chrono::microseconds kWatchFor{200};
};

} // namespace

CSiaReader::CSiaReader(CSiaStore& store, CUserInteraction& ui, CSiaLoadHooks hooks)
    : m_store(store), m_ui(ui), m_hooks(std::move(hooks)) {}

void CSiaReader::ClearStore() {
    ForgetLastPosition();
    m_store.FreePositions();
    m_store.m_listPositionKeys.clear();
    m_store.m_mapSetFiles.clear();
}

bool CSiaReader::ReadSiaFile(bool bHeadersOnly) {
    ClearStore();
    m_store.m_catalogues.ResetCatalogues();
    m_store.m_strProjectTitle.clear();
    if (m_hooks.fnClearModified) m_hooks.fnClearModified();

    if (m_hooks.fnIsPackedFile && m_hooks.fnIsPackedFile(m_store.m_strFilePath)) {
        const std::string strTarget = SiaBaseName(m_store.m_strFilePath).value_or(m_store.m_strFilePath) + ".01S";
        // An existing tender file is never overwritten by unpacking.
        if (auto strExisting = FindFileAnyCase(strTarget)) {
            m_ui.Message(FormatResource(CResourceTable::Text(kIdUnpackTargetExists), {*strExisting}), true);
            return false;
        }
        if (!m_hooks.fnUnpackPackedFile || !m_hooks.fnUnpackPackedFile(m_store, m_ui)) return false;
    }

    m_store.m_bLoaded = 1;
    m_store.m_bChapterTitlesRead = 0;

    std::optional<std::string> strBase = SiaBaseName(m_store.m_strFilePath);
    if (!strBase) {
        m_ui.Message(CResourceTable::Text(kIdNotSiaFile), false);
        return false;
    }

    for (int nFile = 1;; ++nFile) {
        std::optional<std::string> strFound = FindOrAskForSetFile(*strBase, nFile, true, m_ui);
        if (!strFound) {
            ClearStore();
            if (m_hooks.fnLayoutColumns) m_hooks.fnLayoutColumns();
            return false;
        }
        const std::string strName = *strFound;

        // A file picked in the dialog sets the base for the later files.
        strBase = SiaBaseName(strName).value_or(strName);
        m_store.m_mapSetFiles[std::to_string(nFile)] = *strBase;

        if (!IsRegularFile(strName)) return false;
        std::ifstream file(strName, std::ios::binary);
        if (!file) return false;
        // The texts of a tender take about half its size on the heap.
        std::error_code ec;
        const auto nSize = std::filesystem::file_size(strName, ec);
        CHeapForLoad heap(bHeadersOnly || ec ? 0 : static_cast<size_t>(nSize / 2));
        if (!bHeadersOnly && !ec) m_store.ReserveForFile(nSize);
        int nContinuation = ParseSiaStream(file, nFile, false, bHeadersOnly);
        if (nContinuation == 0) return false;
        if (nContinuation < 0) break;
    }

    if (m_hooks.fnReadHierarchyFile) m_hooks.fnReadHierarchyFile(m_store, m_ui, bHeadersOnly);
    m_store.JoinAllTexts();
    if (m_hooks.fnRebuildGrid) m_hooks.fnRebuildGrid();
    if (m_store.m_strFilePath.find_first_of("/\\") != std::string::npos)
        m_store.m_strFileName = FileNameOf(m_store.m_strFilePath);
    return true;
}

int CSiaReader::ParseSiaStream(std::istream& stream, int nFile, bool bHierarchyMode, bool bHeadersOnly) {
    CWaitCursor wait(m_ui);
    m_strCatalogueKind.clear();
    m_lastLabel.bValid = false;
    ForgetLastPosition();
    int nContinuation = 0;
    CRecordSource source(stream, bHeadersOnly, m_nLinesPerBatch);
    // While the next batch is being cut, the texts stored so far are joined.
    auto fnIdle = [this] { return JoinSomeTexts(); };
    for (auto listLines = source.Next(fnIdle); !listLines.empty(); listLines = source.Next(fnIdle)) {
        for (const CCutRecord& record : listLines) {
            m_pRecord = &record;
            switch (record.m_chRecordKind) {
            case 'A':
                if (!HandleHeader()) {
                    FlushPendingText();
                    ForgetLastPosition();
                    m_store.InsertKeysInKeyOrder(m_listNewKeys);
                    m_listNewKeys.clear();
                    m_pRecord = nullptr;
                    return 0;
                }
                break;
            case 'B':
                HandleCatalogue();
                break;
            case 'Z':
                // Cut toward zero; a value beyond the int range means "more
                // follow" or "last" by its sign alone.
                if (std::isfinite(m_pRecord->m_dPrice))
                    nContinuation = m_pRecord->m_dPrice >= INT_MAX   ? INT_MAX
                                    : m_pRecord->m_dPrice <= INT_MIN ? INT_MIN
                                                                     : static_cast<int>(m_pRecord->m_dPrice);
                break;
            case 'G':
                HandlePosition(nFile, bHierarchyMode, record.m_nLineOffset);
                break;
            default:
                break;
            }
        }
    }
    m_pRecord = nullptr;
    FlushPendingText();
    ForgetLastPosition();
    m_store.InsertKeysInKeyOrder(m_listNewKeys);
    m_listNewKeys.clear();
    m_store.m_catalogues.ComputeHierarchyColumns();
    m_store.m_catalogues.CountHierarchyColumns();
    return nContinuation;
}

bool CSiaReader::HandleHeader() {
    if (m_pRecord->m_chKind < 'A' || m_pRecord->m_chKind > 'L') {
        m_ui.Message(CResourceTable::Text(kIdWrongFileKind), true);
        return false;
    }
    m_store.m_strProjectId = m_pRecord->m_pCodes->m_strCatalogueNo;
    m_store.m_strProjectName = m_pRecord->m_strText;
    m_store.m_strDocumentId = "000001";
    m_store.m_strSiaVersion = std::to_string(m_pRecord->m_nPosition) + std::to_string(m_pRecord->m_nSubPosition);
    m_store.m_strProjectTitle = m_pRecord->m_strText;
    return true;
}

void CSiaReader::HandleCatalogue() {
    CSiaCatalogues& catalogues = m_store.m_catalogues;
    switch (m_pRecord->m_nLineType) {
    case 0:
        if (m_pRecord->m_nChapter == 1) {
            m_strCatalogueKind = m_pRecord->m_pCodes->m_strCatalogueKind;
            m_lastLabel.bValid = false;
            catalogues.m_strCatalogueLabel = ":" + m_strCatalogueKind;
        }
        break;
    case 1:
        catalogues.AddChapterTitle(FormatChapterLabel(m_pRecord->m_pCodes->m_strCatalogueNo, m_strCatalogueKind),
                                   std::string(m_pRecord->m_strText), std::string(m_pRecord->m_pCodes->m_strSecondText));
        m_store.m_bChapterTitlesRead = 1;
        break;
    case 2:
        catalogues.AddOglPslTitle(std::string(m_pRecord->m_pCodes->m_strOgl), std::string(m_pRecord->m_pCodes->m_strPsl), std::string(m_pRecord->m_strText));
        break;
    case 3:
        catalogues.AddEkgTitle(std::string(m_pRecord->m_pCodes->m_strEkg), std::string(m_pRecord->m_strText));
        break;
    case 4:
        catalogues.AddEtTitle(std::string(m_pRecord->m_pCodes->m_strEt), std::string(m_pRecord->m_strText));
        break;
    case 5:
        catalogues.SetSelectedVariant(std::string(m_pRecord->m_pCodes->m_strVarg), std::string(m_pRecord->m_pCodes->m_strVariant));
        catalogues.AddVargVarTitle(std::string(m_pRecord->m_pCodes->m_strVarg), std::string(m_pRecord->m_pCodes->m_strVar), std::string(m_pRecord->m_strText));
        break;
    case 6:
        catalogues.AddVargVarTitle(std::string(m_pRecord->m_pCodes->m_strVarg), std::string(m_pRecord->m_pCodes->m_strVar), std::string(m_pRecord->m_strText));
        break;
    default:
        break;
    }
}

const std::string& CSiaReader::ChapterLabelOfRecord() {
    const bool bTitles = m_store.m_bChapterTitlesRead != 0;
    const std::string_view strNumber = m_pRecord->m_pCodes->m_strCatalogueNo;
    CLastLabel& last = m_lastLabel;
    if (!last.bValid || last.bTitles != bTitles ||
        (bTitles ? last.strNumber != strNumber : last.nChapter != m_pRecord->m_nChapter)) {
        last.strLabel =
            bTitles ? FormatChapterLabel(strNumber, m_strCatalogueKind) : FormatChapterNumber(m_pRecord->m_nChapter);
        last.bValid = true;
        last.bTitles = bTitles;
        last.strNumber = strNumber;
        last.nChapter = m_pRecord->m_nChapter;
    }
    return last.strLabel;
}

void CSiaReader::HandlePosition(int nFile, bool bHierarchyMode, long long nLineOffset) {
    const int nLineType = m_pRecord->m_nLineType;
    if (bHierarchyMode && nLineType > 3) return;
    const bool bLastPosition = m_pLastPosition && m_pRecord->m_nChapter == m_nLastChapter &&
                               m_pRecord->m_nPosition == m_nLastPosition &&
                               m_pRecord->m_nSubPosition == m_nLastSubPosition;
    auto remember = [this](CSiaPosition* pFound) {
        if (pFound != m_pLastPosition) FlushPendingText();
        m_pLastPosition = pFound;
        m_nLastChapter = m_pRecord->m_nChapter;
        m_nLastPosition = m_pRecord->m_nPosition;
        m_nLastSubPosition = m_pRecord->m_nSubPosition;
    };
    CSiaPosition* pPosition = bLastPosition ? m_pLastPosition : nullptr;
    if (!pPosition && nLineType == 2) {
        // A position header stores its position, unless the key is known,
        // in one look-up.
        auto pNew = std::make_unique<CSiaPosition>();
        pNew->m_strKey = FormatPositionKey(m_pRecord->m_nChapter, m_pRecord->m_nPosition, m_pRecord->m_nSubPosition);
        auto [pStored, bNew] = m_store.InsertPosition(pNew);
        if (bNew) {
            if (bHierarchyMode)
                m_listNewKeys.push_back(pStored->m_strKey);
            else
                m_store.m_listPositionKeys.push_back(pStored->m_strKey);
            pStored->m_strTitle = m_pRecord->m_strText;
            SetPositionMarker(*pStored);
            remember(pStored);
            return;
        }
        pPosition = pStored;
    } else if (!pPosition) {
        pPosition = m_store.FindPosition(
            FormatPositionKey(m_pRecord->m_nChapter, m_pRecord->m_nPosition, m_pRecord->m_nSubPosition));
    }

    if (pPosition) {
        remember(pPosition);
        // A repeated position header changes nothing.
        if (nLineType == 3)
            AddTextLine(*pPosition, bHierarchyMode);
        else if (nLineType == 5)
            pPosition->m_strUnit = m_pRecord->m_pCodes->m_strUnit;
        else if (nLineType == 6)
            AddQuantityLine(*pPosition, nFile, nLineOffset);
        return;
    }

    if (nLineType == 1) {
        CSiaCatalogues& catalogues = m_store.m_catalogues;
        const int nYear = m_pRecord->m_nCatalogueYear >= 70 ? 1900 + m_pRecord->m_nCatalogueYear
                                                             : 2000 + m_pRecord->m_nCatalogueYear;
        if (!m_store.m_bChapterTitlesRead) {
            catalogues.AddChapterTitle(FormatChapterNumber(m_pRecord->m_nChapter), std::string(m_pRecord->m_strText),
                                       std::string(m_pRecord->m_pCodes->m_strSecondText));
            catalogues.m_strCatalogueLabel = CResourceTable::Text(kIdCatalogueNpk);
        }
        catalogues.SetChapterYear(m_pRecord->m_nChapter, nYear);
        catalogues.SetChapterText(m_pRecord->m_nChapter, std::string(m_pRecord->m_strText));
    }
    // Lines of a position whose header has not been read are lost.
}

void CSiaReader::AddTextLine(CSiaPosition& position, bool bHierarchyMode) {
    const std::string_view strText = m_pRecord->m_strText;
    if (m_pRecord->m_nTextBlock == 0) {
        // position is m_pLastPosition: its new lines wait in m_strPendingText.
        if (position.m_strText.empty() && m_strPendingText.empty()) {
            position.m_nTextLines = 1;
        } else {
            m_strPendingText += '\n';
            ++position.m_nTextLines;
        }
        m_strPendingText += strText;
        return;
    }
    CSiaTextBlock* pBlock = nullptr;
    for (auto& pCandidate : position.m_listTextBlocks)
        if (pCandidate->m_nNumber == m_pRecord->m_nTextBlock) {
            pBlock = pCandidate.get();
            break;
        }
    if (!pBlock) {
        position.m_listTextBlocks.push_back(std::make_unique<CSiaTextBlock>());
        pBlock = position.m_listTextBlocks.back().get();
        pBlock->m_nNumber = m_pRecord->m_nTextBlock;
    }
    if (pBlock->m_strText.empty()) {
        pBlock->m_strText = strText;
    } else if (!bHierarchyMode) {
        pBlock->m_strText += '\n';
        pBlock->m_strText += strText;
        ++pBlock->m_nLines;
    }
}

void CSiaReader::FlushPendingText() {
    if (m_pLastPosition && !m_strPendingText.empty()) {
        m_pLastPosition->m_strText += m_strPendingText;
        m_pLastPosition->m_bTextJoined = false;
        m_listToJoin.push_back(m_pLastPosition);
    }
    m_strPendingText.clear();
}

bool CSiaReader::JoinSomeTexts() {
    constexpr size_t kTextsAtATime = 8;
    size_t nJoined = 0;
    while (m_nToJoin < m_listToJoin.size() && nJoined < kTextsAtATime) {
        CSiaPosition& position = *m_listToJoin[m_nToJoin++];
        if (position.m_bTextJoined) continue; // listed twice
        CSiaStore::JoinText(position);
        ++nJoined;
    }
    return m_nToJoin < m_listToJoin.size();
}

void CSiaReader::AddQuantityLine(CSiaPosition& position, int nFile, long long nLineOffset) {
    auto pLine = std::make_unique<CSiaQuantityLine>();
    pLine->m_dQuantity = m_pRecord->m_dQuantity;
    pLine->m_dPrice = m_pRecord->m_dPrice;
    pLine->m_chKind = m_pRecord->m_chKind;
    pLine->m_nPriceOffset = static_cast<int>(nLineOffset + kPriceFieldOffset);
    pLine->m_nFileNo = nFile;
    pLine->m_bPriceFieldWhole = m_pRecord->m_bPriceFieldWhole;
    pLine->m_strChapter = ChapterLabelOfRecord();
    pLine->m_strOgl = m_pRecord->m_pCodes->m_strOgl;
    pLine->m_strPsl = m_pRecord->m_pCodes->m_strPsl;
    pLine->m_strVarg = m_pRecord->m_pCodes->m_strVarg;
    pLine->m_strVar = m_pRecord->m_pCodes->m_strVar;
    pLine->m_strLnr = m_pRecord->m_pCodes->m_strLnr;
    pLine->m_strEkg = m_pRecord->m_pCodes->m_strEkg;
    pLine->m_strEt = m_pRecord->m_pCodes->m_strEt;
    // Most positions have one to four lines: one allocation for them, not
    // one for each doubling.
    if (position.m_listQuantities.empty()) position.m_listQuantities.reserve(4);
    position.m_listQuantities.push_back(std::move(pLine));
}

} // namespace tessaro
