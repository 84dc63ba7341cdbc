#include "sia451/csiareader.h"

#include "platform/cplatformpath.h"
#include "res/cresourceids.h"
#include "res/cresourcetable.h"
#include "sia451/cnumberformat.h"
#include "sia451/csavemarker.h"
#include "sia451/csiafiles.h"

#include <climits>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

namespace tessaro {

namespace {

constexpr char kCtrlZ = '\x1A';
// Price offsets are 32-bit in the store; a file whose lines start beyond this
// is read no further (it then lacks its end record and does not load).
constexpr long long kLastLineOffset = INT_MAX - 256;
// Progress is reported about once per this many bytes read.
constexpr long long kProgressBytes = 256 * 1024;

bool IsRegularFile(const std::string& strPath) {
    std::error_code ec;
    return std::filesystem::is_regular_file(PathOf(strPath), ec);
}

// Hands out the lines of a stream one after the other, as std::getline
// would, but reads the stream in large blocks and gives each line as a view
// into its buffer, valid until the next call. A Ctrl-Z ends the stream, as
// it ends text files on DOS and Windows: the bytes from it on are never
// handed out. Of a line longer than kLongestLine only its start is kept: no
// record uses more than 167 columns, and a file of one endless line must
// not take memory in its size. With pKeep every byte read from the stream
// is also added to *pKeep, until a line is found too long to keep: that
// string is then emptied and no longer written.
class CLineReader {
public:
    static constexpr size_t kLongestLine = 64 * 1024;

    CLineReader(std::istream& stream, std::string* pKeep)
        : m_stream(stream), m_buffer(kBlockSize), m_pKeep(pKeep) {}

    // The next line without its "\n", and how many bytes of the stream it
    // took (with its "\n" and any bytes beyond kLongestLine); bNewline tells
    // whether a "\n" ended it. False when the stream has no more lines.
    bool Next(std::string_view& strLine, size_t& nTaken, bool& bNewline) {
        for (;;) {
            const char* pStart = m_buffer.data() + m_nStart;
            const char* pScan = m_buffer.data() + m_nScan;
            const size_t nToScan = m_nEnd - m_nScan;
            if (const void* pNewline = std::memchr(pScan, '\n', nToScan)) {
                const size_t nLength =
                    static_cast<size_t>(static_cast<const char*>(pNewline) - pStart);
                strLine = std::string_view(pStart, nLength);
                nTaken = nLength + 1 + m_nDropped;
                bNewline = true;
                m_nStart = m_nScan = m_nStart + nLength + 1;
                m_nDropped = 0;
                return true;
            }
            if (m_bEnd) {
                const size_t nAvailable = m_nEnd - m_nStart;
                if (nAvailable == 0 && m_nDropped == 0)
                    return false;
                strLine = std::string_view(pStart, nAvailable);
                nTaken = nAvailable + m_nDropped;
                bNewline = false;
                m_nStart = m_nScan = m_nEnd;
                m_nDropped = 0;
                return true;
            }
            // No line end yet: the part of the line beyond kLongestLine is
            // counted and let go.
            if (m_nEnd - m_nStart > kLongestLine) {
                m_nDropped += m_nEnd - m_nStart - kLongestLine;
                m_nEnd = m_nStart + kLongestLine;
                if (m_pKeep) {
                    std::string().swap(*m_pKeep);
                    m_pKeep = nullptr;
                }
            }
            Fill();
        }
    }

private:
    static constexpr size_t kBlockSize = 256 * 1024;

    // Moves the unfinished line to the front, makes room for another block
    // and reads.
    void Fill() {
        const size_t nKept = m_nEnd - m_nStart;
        if (m_nStart > 0 && nKept > 0)
            std::memmove(m_buffer.data(), m_buffer.data() + m_nStart, nKept);
        m_nStart = 0;
        m_nEnd = m_nScan = nKept;
        if (m_buffer.size() - m_nEnd < kBlockSize)
            m_buffer.resize(m_nEnd + kBlockSize);
        m_stream.read(m_buffer.data() + m_nEnd,
                      static_cast<std::streamsize>(m_buffer.size() - m_nEnd));
        const std::streamsize nRead = m_stream.gcount();
        if (nRead <= 0)
            m_bEnd = true;
        const char* pRead = m_buffer.data() + m_nEnd;
        m_nEnd += static_cast<size_t>(nRead > 0 ? nRead : 0);
        // All of it, also what follows a Ctrl-Z: a save writes the file whole.
        if (m_pKeep && nRead > 0)
            m_pKeep->append(pRead, static_cast<size_t>(nRead));
        if (const void* pCtrlZ =
                std::memchr(pRead, kCtrlZ, static_cast<size_t>(m_buffer.data() + m_nEnd - pRead))) {
            m_nEnd = static_cast<size_t>(static_cast<const char*>(pCtrlZ) - m_buffer.data());
            m_bEnd = true;
        }
    }

    std::istream& m_stream;
    std::vector<char> m_buffer;
    size_t m_nStart = 0;   // first byte not handed out yet
    size_t m_nScan = 0;    // first byte not searched for a line end yet
    size_t m_nEnd = 0;     // end of the bytes read
    size_t m_nDropped = 0; // bytes of the current line let go
    bool m_bEnd = false;   // the stream has nothing more
    std::string* m_pKeep;  // where the bytes read go too, or null
};

} // namespace

CSiaReader::CSiaReader(CSiaStore& store, CUserInteraction& ui)
    : m_store(store), m_ui(ui, m_listMessages) {}

void CSiaReader::ClearStore(CSiaStore& store) {
    store.FreePositions();
    store.m_listPositionKeys.clear();
    store.m_mapSetFiles.clear();
    store.m_mapFileStamps.clear();
    store.m_mapFileBytes.clear();
    store.m_catalogues.ResetCatalogues();
    store.m_strProjectTitle.clear();
    store.m_listConditions.clear();
    store.m_bRoundTo5Rappen = true;
    store.m_mapEndRecordOffsets.clear();
}

CSiaLoadResult CSiaReader::ReadSiaFile(bool bHeadersOnly, bool bKeepBytes) {
    CSiaLoadResult result;
    ForgetLastPosition();
    ClearStore(m_store);
    m_store.m_bLoaded = 1;
    m_store.m_bChapterTitlesRead = 0;
    auto finish = [this, &result](bool bLoaded) {
        result.bLoaded = bLoaded;
        result.listMessages = std::move(m_listMessages);
        m_listMessages.clear();
        return std::move(result);
    };

    std::optional<std::string> strBase = SiaBaseName(m_store.m_strFilePath);
    if (!strBase) {
        m_ui.Message(CResourceTable::Text(kIdNotSiaFile), false);
        return finish(false);
    }
    // A save of this set that was stopped between two replaces is finished
    // first: its copies are complete, and the set is read whole.
    const std::vector<std::string> listFinished = FinishInterruptedSave(*strBase);
    if (!listFinished.empty()) {
        std::string strFiles;
        for (const std::string& strFile : listFinished)
            strFiles += (strFiles.empty() ? "" : ", ") + strFile;
        m_ui.Message(FormatResource(CResourceTable::Text(kIdSaveFinished), {strFiles}), false);
    }

    for (int nFile = 1;; ++nFile) {
        std::optional<std::string> strFound = FindOrAskForSetFile(*strBase, nFile, true, m_ui);
        if (!strFound) {
            ClearStore(m_store);
            result.bCancelled = true;
            return finish(false);
        }
        const std::string strName = *strFound;

        // A file picked in the dialog sets the base for the later files.
        strBase = SiaBaseName(strName).value_or(strName);
        m_store.m_mapSetFiles[std::to_string(nFile)] = *strBase;

        auto fail = [&](int nId) {
            m_ui.Message(FormatResource(CResourceTable::Text(nId), {strName}), true);
            return finish(false);
        };
        // Checked before the file is opened: opening a pipe named like a
        // tender would wait for a writer forever.
        if (!IsRegularFile(strName))
            return fail(kIdNotAFile);
        // Stamped before it is read: a change made while it is read shows
        // at the save as well.
        const std::optional<CSiaFileStamp> stamp = StampOfFile(strName);
        std::ifstream file(PathOf(strName), std::ios::binary);
        if (!file || !stamp)
            return fail(kIdUnreadable);
        m_store.m_mapFileStamps[nFile] = *stamp;
        result.listFiles.push_back(strName);
        const auto nSize = static_cast<unsigned long long>(stamp->nSize);
        if (!bHeadersOnly)
            m_store.ReserveForFile(nSize);
        const size_t nMessagesBefore = m_listMessages.size();
        // The bytes are kept as they are read, for a Save As; a read of the
        // headers alone is never saved.
        const bool bKeep = bKeepBytes && !bHeadersOnly;
        std::string strBytes;
        if (bKeep)
            strBytes.reserve(static_cast<size_t>(nSize));
        m_pKeepBytes = bKeep ? &strBytes : nullptr;
        int nContinuation = ParseSiaStream(file, nFile, false, bHeadersOnly, stamp->nSize);
        m_pKeepBytes = nullptr;
        if (file.bad())
            return fail(kIdUnreadable);
        // A line too long to keep emptied them; the rest of the file, after
        // a Ctrl-Z or the last line read, belongs to them too.
        if (bKeep && !strBytes.empty()) {
            file.clear();
            std::vector<char> vecChunk(64 * 1024);
            while (file.read(vecChunk.data(), static_cast<std::streamsize>(vecChunk.size())) ||
                   file.gcount() > 0)
                strBytes.append(vecChunk.data(), static_cast<size_t>(file.gcount()));
            if (file.bad())
                return fail(kIdUnreadable);
            strBytes.shrink_to_fit();
            m_store.m_mapFileBytes[nFile] = std::move(strBytes);
        }
        if (nContinuation == 0) {
            // A wrong file kind has said so already.
            if (m_listMessages.size() > nMessagesBefore)
                return finish(false);
            const bool bCut = m_bLastLineCut && !m_bEndRecordRead;
            return fail(nSize == 0 ? kIdEmptyFile : bCut ? kIdTruncated : kIdNoEndRecord);
        }
        if (nContinuation < 0)
            break;
    }

    if (m_store.m_strFilePath.find_first_of("/\\") != std::string::npos)
        m_store.m_strFileName = FileNameOf(m_store.m_strFilePath);
    return finish(true);
}

int CSiaReader::ParseSiaStream(std::istream& stream, int nFile, bool bHierarchyMode,
                               bool bHeadersOnly, long long nStreamSize) {
    CWaitCursor wait(m_ui);
    m_strCatalogueKind.clear();
    m_lastLabel.bValid = false;
    ForgetLastPosition();
    int nContinuation = 0;
    CLineReader lines(stream, m_pKeepBytes);
    long long nOffset = 0; // of the next line in the stream
    std::string_view strLine;
    size_t nTaken = 0;
    bool bNewline = true;
    m_bLastLineCut = false;
    m_bEndRecordRead = false;
    long long nNextProgress = 0;
    while (nOffset <= kLastLineOffset && lines.Next(strLine, nTaken, bNewline)) {
        m_bLastLineCut = !bNewline;
        const long long nLineOffset = nOffset;
        nOffset += static_cast<long long>(nTaken);
        if (nOffset >= nNextProgress) {
            m_ui.Progress(nLineOffset, nStreamSize);
            nNextProgress = nOffset + kProgressBytes;
        }
        if (!strLine.empty() && strLine.back() == '\r')
            strLine.remove_suffix(1);
        if (strLine.empty())
            continue;
        const char chKind = strLine[0];
        if (chKind == 'C') {
            // Conditions belong to the tender's own files; one that cannot
            // be read is left out, never a reason to refuse the tender.
            if (!bHierarchyMode && !bHeadersOnly)
                AddCondition(strLine, nFile, nLineOffset);
            continue;
        }
        if (chKind != 'A' && chKind != 'B' && chKind != 'Z' && chKind != 'G')
            continue;
        if (bHeadersOnly && (chKind == 'B' || chKind == 'G'))
            continue;

        m_record.ParseStoredFields(strLine);
        switch (chKind) {
        case 'A':
            if (!HandleHeader()) {
                FlushPendingText();
                JoinTextsThatGrew();
                ForgetLastPosition();
                m_store.InsertKeysInKeyOrder(m_listNewKeys);
                m_listNewKeys.clear();
                return 0;
            }
            break;
        case 'B':
            HandleCatalogue();
            break;
        case 'Z':
            m_bEndRecordRead = true;
            if (!bHierarchyMode)
                m_store.m_mapEndRecordOffsets[nFile] = nLineOffset;
            // Cut toward zero; a value beyond the int range means "more
            // follow" or "last" by its sign alone.
            if (std::isfinite(m_record.m_dPrice))
                nContinuation = m_record.m_dPrice >= INT_MAX ? INT_MAX
                                : m_record.m_dPrice <= INT_MIN
                                    ? INT_MIN
                                    : static_cast<int>(m_record.m_dPrice);
            break;
        case 'G':
            HandlePosition(nFile, bHierarchyMode, nLineOffset);
            break;
        default:
            break;
        }
    }
    FlushPendingText();
    JoinTextsThatGrew();
    ForgetLastPosition();
    m_store.InsertKeysInKeyOrder(m_listNewKeys);
    m_listNewKeys.clear();
    m_store.m_catalogues.ComputeHierarchyColumns();
    m_store.m_catalogues.CountHierarchyColumns();
    return nContinuation;
}

bool CSiaReader::HandleHeader() {
    if (m_record.m_chKind < 'A' || m_record.m_chKind > 'L') {
        m_ui.Message(CResourceTable::Text(kIdWrongFileKind), true);
        return false;
    }
    m_store.m_strProjectId = m_record.m_strCatalogueNo;
    m_store.m_strProjectName = m_record.m_strText;
    m_store.m_strDocumentId = "000001";
    m_store.m_strSiaVersion =
        std::to_string(m_record.m_nPosition) + std::to_string(m_record.m_nSubPosition);
    m_store.m_strProjectTitle = m_record.m_strText;
    return true;
}

void CSiaReader::HandleCatalogue() {
    CSiaCatalogues& catalogues = m_store.m_catalogues;
    switch (m_record.m_nLineType) {
    case 0:
        if (m_record.m_nChapter == 1) {
            m_strCatalogueKind = m_record.m_strCatalogueKind;
            m_lastLabel.bValid = false;
            catalogues.m_strCatalogueLabel = ":" + m_strCatalogueKind;
        }
        break;
    case 1:
        catalogues.AddChapterTitle(
            FormatChapterLabel(m_record.m_strCatalogueNo, m_strCatalogueKind), m_record.m_strText,
            m_record.m_strSecondText);
        m_store.m_bChapterTitlesRead = 1;
        break;
    case 2:
        catalogues.AddOglPslTitle(m_record.m_strOgl, m_record.m_strPsl, m_record.m_strText);
        break;
    case 3:
        catalogues.AddEkgTitle(m_record.m_strEkg, m_record.m_strText);
        break;
    case 4:
        catalogues.AddEtTitle(m_record.m_strEt, m_record.m_strText);
        break;
    case 5:
        catalogues.SetSelectedVariant(m_record.m_strVarg, m_record.m_strVariant);
        catalogues.AddVargVarTitle(m_record.m_strVarg, m_record.m_strVar, m_record.m_strText);
        break;
    case 6:
        catalogues.AddVargVarTitle(m_record.m_strVarg, m_record.m_strVar, m_record.m_strText);
        break;
    default:
        break;
    }
}

const std::string& CSiaReader::ChapterLabelOfRecord() {
    const bool bTitles = m_store.m_bChapterTitlesRead != 0;
    const std::string_view strNumber = m_record.m_strCatalogueNo;
    CLastLabel& last = m_lastLabel;
    if (!last.bValid || last.bTitles != bTitles ||
        (bTitles ? last.strNumber != strNumber : last.nChapter != m_record.m_nChapter)) {
        last.strLabel = bTitles ? FormatChapterLabel(strNumber, m_strCatalogueKind)
                                : FormatChapterNumber(m_record.m_nChapter);
        last.bValid = true;
        last.bTitles = bTitles;
        last.strNumber = strNumber;
        last.nChapter = m_record.m_nChapter;
    }
    return last.strLabel;
}

void CSiaReader::HandlePosition(int nFile, bool bHierarchyMode, long long nLineOffset) {
    const int nLineType = m_record.m_nLineType;
    if (bHierarchyMode && nLineType > 3)
        return;
    const bool bLastPosition = m_pLastPosition && m_record.m_nChapter == m_nLastChapter &&
                               m_record.m_nPosition == m_nLastPosition &&
                               m_record.m_nSubPosition == m_nLastSubPosition;
    auto remember = [this](CSiaPosition* pFound) {
        if (pFound != m_pLastPosition)
            FlushPendingText();
        m_pLastPosition = pFound;
        m_nLastChapter = m_record.m_nChapter;
        m_nLastPosition = m_record.m_nPosition;
        m_nLastSubPosition = m_record.m_nSubPosition;
    };
    CSiaPosition* pPosition = bLastPosition ? m_pLastPosition : nullptr;
    if (!pPosition && nLineType == 2) {
        // A position header stores its position, unless the key is known,
        // in one look-up.
        auto pNew = std::make_unique<CSiaPosition>();
        pNew->m_strKey =
            FormatPositionKey(m_record.m_nChapter, m_record.m_nPosition, m_record.m_nSubPosition);
        auto [pStored, bNew] = m_store.InsertPosition(pNew);
        if (bNew) {
            if (bHierarchyMode)
                m_listNewKeys.push_back(pStored->m_strKey);
            else
                m_store.m_listPositionKeys.push_back(pStored->m_strKey);
            pStored->m_strTitle = m_record.m_strText;
            SetPositionMarker(*pStored);
            remember(pStored);
            return;
        }
        pPosition = pStored;
    } else if (!pPosition) {
        pPosition = m_store.FindPosition(
            FormatPositionKey(m_record.m_nChapter, m_record.m_nPosition, m_record.m_nSubPosition));
    }

    if (pPosition) {
        remember(pPosition);
        // A repeated position header changes nothing.
        if (nLineType == 3)
            AddTextLine(*pPosition, bHierarchyMode);
        else if (nLineType == 5)
            pPosition->m_strUnit = m_record.m_strUnit;
        else if (nLineType == 6)
            AddQuantityLine(*pPosition, nFile, nLineOffset);
        return;
    }

    if (nLineType == 1) {
        CSiaCatalogues& catalogues = m_store.m_catalogues;
        const int nYear = m_record.m_nCatalogueYear >= 70 ? 1900 + m_record.m_nCatalogueYear
                                                          : 2000 + m_record.m_nCatalogueYear;
        if (!m_store.m_bChapterTitlesRead) {
            catalogues.AddChapterTitle(FormatChapterNumber(m_record.m_nChapter), m_record.m_strText,
                                       m_record.m_strSecondText);
            catalogues.m_strCatalogueLabel = CResourceTable::Text(kIdCatalogueNpk);
        }
        catalogues.SetChapterYear(m_record.m_nChapter, nYear);
        catalogues.SetChapterText(m_record.m_nChapter, m_record.m_strText);
    }
    // Lines of a position whose header has not been read are lost.
}

void CSiaReader::AddTextLine(CSiaPosition& position, bool bHierarchyMode) {
    const std::string_view strText = m_record.m_strText;
    if (m_record.m_nTextBlock == 0) {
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
        if (pCandidate->m_nNumber == m_record.m_nTextBlock) {
            pBlock = pCandidate.get();
            break;
        }
    if (!pBlock) {
        position.m_listTextBlocks.push_back(std::make_unique<CSiaTextBlock>());
        pBlock = position.m_listTextBlocks.back().get();
        pBlock->m_nNumber = m_record.m_nTextBlock;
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
        CSiaPosition& position = *m_pLastPosition;
        const bool bFirstPiece = position.m_strText.empty();
        position.m_strText += m_strPendingText;
        // A text that comes in one piece, as nearly every text does, is
        // joined now, while its bytes are at hand. One that grows again
        // later is joined once more at the end of the stream (JoinTexts),
        // never once per piece.
        if (bFirstPiece) {
            CSiaStore::JoinText(position);
        } else if (position.m_bTextJoined) {
            position.m_bTextJoined = false;
            m_listRejoin.push_back(&position);
        }
    }
    m_strPendingText.clear();
}

void CSiaReader::JoinTextsThatGrew() {
    for (CSiaPosition* pPosition : m_listRejoin)
        CSiaStore::JoinText(*pPosition);
    m_listRejoin.clear();
}

void CSiaReader::AddCondition(std::string_view strLine, int nFile, long long nLineOffset) {
    std::optional<CSiaCondition> condition = ParseConditionRecord(strLine);
    if (!condition)
        return;
    condition->m_nFileNo = nFile;
    condition->m_nLineOffset = nLineOffset;
    m_store.m_listConditions.push_back(std::move(*condition));
}

void CSiaReader::AddQuantityLine(CSiaPosition& position, int nFile, long long nLineOffset) {
    auto pLine = std::make_unique<CSiaQuantityLine>();
    pLine->m_nQuantity = FieldUnits(m_record.m_dQuantity, 1000.0);
    pLine->m_nPriceCents = FieldUnits(m_record.m_dPrice, 100.0);
    pLine->m_chKind = m_record.m_chKind;
    pLine->m_nPriceOffset = static_cast<int>(nLineOffset + kPriceFieldOffset);
    pLine->m_nFileNo = nFile;
    pLine->m_bPriceFieldWhole = m_record.m_bPriceFieldWhole;
    pLine->m_bPriced = m_record.m_bPriced;
    pLine->m_strChapter = ChapterLabelOfRecord();
    pLine->m_strOgl = m_record.m_strOgl;
    pLine->m_strPsl = m_record.m_strPsl;
    pLine->m_strVarg = m_record.m_strVarg;
    pLine->m_strVar = m_record.m_strVar;
    pLine->m_strLnr = m_record.m_strLnr;
    pLine->m_strEkg = m_record.m_strEkg;
    pLine->m_strEt = m_record.m_strEt;
    // Most positions have one or two lines: room for two costs no more
    // memory than room for one, and saves a second allocation.
    if (position.m_listQuantities.empty())
        position.m_listQuantities.reserve(2);
    position.m_listQuantities.push_back(std::move(pLine));
}

} // namespace tessaro
