#pragma once
// A load from memory as the reader does it from disk, for the two load
// targets: the input is a set of tender files separated by form feeds
// ("\f"); each part is read in turn as file 1, 2, … of the set, the last
// part in hierarchy mode when asked. Then the texts are joined and the
// totals computed, and the store is checked.
//
// A form feed never occurs in a tender file, so cutting there loses
// nothing; an input without one is a single file.

#include "fuzzsupport.h"
#include "sia451/cnumberformat.h"
#include "sia451/csiacondition.h"
#include "sia451/csiareader.h"
#include "sia451/csiastore.h"
#include "totals/coffersum.h"
#include "totals/ctotals.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace tessaro::fuzz {

// More parts are read as the last one: a set of a handful of files shows
// every way two files interact.
constexpr size_t kMaxParts = 8;

inline std::vector<std::string_view> SplitParts(std::string_view strInput) {
    std::vector<std::string_view> listParts;
    for (;;) {
        const size_t nFeed = strInput.find('\f');
        if (nFeed == std::string_view::npos || listParts.size() + 1 == kMaxParts) {
            listParts.push_back(strInput);
            return listParts;
        }
        listParts.push_back(strInput.substr(0, nFeed));
        strInput.remove_prefix(nFeed + 1);
    }
}

// Everything the store holds as text is shown, printed or written as JSON,
// so it must be valid UTF-8 whatever bytes the file had.
inline void CheckCatalogues(const CSiaCatalogues& catalogues) {
    for (const CSiaCatalogues::CStringMap* pMap :
         {&catalogues.m_mapChapterTitles, &catalogues.m_mapOglPslTitles,
          &catalogues.m_mapVargVarTitles, &catalogues.m_mapEkgTitles, &catalogues.m_mapEtTitles,
          &catalogues.m_mapChapterYears, &catalogues.m_mapChapterTexts,
          &catalogues.m_mapSelectedVariants})
        for (const auto& [strKey, strValue] : *pMap)
            FUZZ_CHECK(IsValidUtf8(strKey) && IsValidUtf8(strValue));
    FUZZ_CHECK(IsValidUtf8(catalogues.m_strCatalogueLabel));
}

inline void CheckStore(const CSiaStore& store,
                       const std::vector<std::string_view>& listTenderParts) {
    CheckCatalogues(store.m_catalogues);
    for (const std::string* pField :
         {&store.m_strProjectTitle, &store.m_strProjectId, &store.m_strProjectName,
          &store.m_strDocumentId, &store.m_strSiaVersion})
        FUZZ_CHECK(IsValidUtf8(*pField));

    // Display order and map hold the same keys, each once.
    FUZZ_CHECK(store.m_listPositionKeys.size() == store.m_mapPositions.size());
    const std::set<std::string, std::less<>> setKeys(store.m_listPositionKeys.begin(),
                                                     store.m_listPositionKeys.end());
    FUZZ_CHECK(setKeys.size() == store.m_listPositionKeys.size());

    long long nSumOfCounted = 0, nMagnitude = 0;
    for (const auto& [strKey, pPosition] : store.m_mapPositions) {
        FUZZ_CHECK(pPosition && pPosition->m_strKey == strKey);
        // The map's key is a view of the position's own key.
        FUZZ_CHECK(strKey.data() == pPosition->m_strKey.data());
        FUZZ_CHECK(setKeys.count(strKey) == 1);
        // A load leaves every text joined.
        FUZZ_CHECK(pPosition->m_strText.empty() || pPosition->m_bTextJoined);
        FUZZ_CHECK(IsValidUtf8(pPosition->m_strText) && IsValidUtf8(pPosition->m_strTitle));
        FUZZ_CHECK(IsValidUtf8(pPosition->m_strUnit) && IsValidUtf8(pPosition->m_strMarker));
        FUZZ_CHECK(IsValidUtf8(pPosition->m_strJoinedText));
        if (!pPosition->m_strText.empty()) {
            FUZZ_CHECK(pPosition->m_nTextLines == 1 + std::count(pPosition->m_strText.begin(),
                                                                 pPosition->m_strText.end(), '\n'));
            FUZZ_CHECK(pPosition->m_nJoinedLines ==
                       1 + std::count(pPosition->m_strJoinedText.begin(),
                                      pPosition->m_strJoinedText.end(), '\n'));
            FUZZ_CHECK(pPosition->m_nJoinedLines <= pPosition->m_nTextLines);
        }
        for (const auto& pBlock : pPosition->m_listTextBlocks)
            FUZZ_CHECK(pBlock->m_nNumber != 0 && IsValidUtf8(pBlock->m_strText));

        for (const auto& pLine : pPosition->m_listQuantities) {
            // Only tender files give quantity lines. The writer puts the
            // price back at its offset: the field must be in that file and
            // in the line the price was read from.
            FUZZ_CHECK(pLine->m_nFileNo >= 1 && size_t(pLine->m_nFileNo) <= listTenderParts.size());
            const std::string_view strFile = listTenderParts[size_t(pLine->m_nFileNo) - 1];
            FUZZ_CHECK(pLine->m_nPriceOffset >= kPriceFieldOffset);
            const size_t nLineStart = size_t(pLine->m_nPriceOffset - kPriceFieldOffset);
            FUZZ_CHECK(nLineStart < strFile.size());
            FUZZ_CHECK(nLineStart == 0 || strFile[nLineStart - 1] == '\n');
            FUZZ_CHECK(strFile[nLineStart] == 'G');
            if (pLine->m_bPriceFieldWhole) {
                const size_t nField = size_t(pLine->m_nPriceOffset);
                FUZZ_CHECK(nField + kPriceFieldWidth <= strFile.size());
                const std::string_view strField = strFile.substr(nField, kPriceFieldWidth);
                FUZZ_CHECK(strField.find_first_of("\n\x1A") == std::string_view::npos);
            }
            for (std::string_view strCode :
                 {pLine->m_strChapter.View(), pLine->m_strOgl.View(), pLine->m_strPsl.View(),
                  pLine->m_strVarg.View(), pLine->m_strVar.View(), pLine->m_strLnr.View(),
                  pLine->m_strEkg.View(), pLine->m_strEt.View()})
                FUZZ_CHECK(IsValidUtf8(strCode));
            if (CTotals::Counts(*pLine, store.m_catalogues)) {
                const long long nCents = LineAmountCents(*pLine);
                nSumOfCounted = AddCents(nSumOfCounted, nCents);
                nMagnitude = AddCents(nMagnitude, IsOverflowCents(nCents) ? nCents
                                                  : nCents < 0            ? -nCents
                                                                          : nCents);
            }
        }
    }

    // Each condition lies where the save writes its percentage: a C line of
    // its file, the field inside it when it is writable.
    for (const CSiaCondition& condition : store.m_listConditions) {
        FUZZ_CHECK(condition.m_nFileNo >= 1 &&
                   size_t(condition.m_nFileNo) <= listTenderParts.size());
        const std::string_view strFile = listTenderParts[size_t(condition.m_nFileNo) - 1];
        const size_t nLineStart = size_t(condition.m_nLineOffset);
        FUZZ_CHECK(nLineStart < strFile.size() && strFile[nLineStart] == 'C');
        FUZZ_CHECK(nLineStart == 0 || strFile[nLineStart - 1] == '\n');
        FUZZ_CHECK(IsValidUtf8(condition.m_strText) && IsValidUtf8(condition.m_strKindCode) &&
                   IsValidUtf8(condition.m_strSubtotal));
        FUZZ_CHECK(condition.m_nPercent >= -kMaxPercent && condition.m_nPercent <= kMaxPercent);
        if (condition.m_bPercentFieldWritable) {
            const size_t nField = nLineStart + kConditionPercentOffset;
            FUZZ_CHECK(nField + kConditionPercentWidth <= strFile.size());
            FUZZ_CHECK(IsSignedDigitsField(strFile.substr(nField, kConditionPercentWidth)));
        }
    }
    const COfferSum sum = COfferCalculator::OfStore(store);
    FUZZ_CHECK(!sum.listSteps.empty() && sum.listSteps.back().eKind == EOfferStepKind::OfferSum);

    const std::vector<CTotalsEntry> listRows = CTotals::FillTotals(store);
    long long nSumOfRows = 0;
    std::set<std::string> setLabels;
    for (size_t i = 0; i < listRows.size(); ++i) {
        FUZZ_CHECK(!listRows[i].m_strKey.empty());
        FUZZ_CHECK(IsValidUtf8(listRows[i].m_strKey) && IsValidUtf8(listRows[i].m_strDesignation));
        FUZZ_CHECK(setLabels.insert(listRows[i].m_strKey).second);
        // By sort form, labels of the same sort form by their bytes.
        if (i > 0) {
            const std::string strBefore = CTotals::SortForm(listRows[i - 1].m_strKey);
            const std::string strForm = CTotals::SortForm(listRows[i].m_strKey);
            FUZZ_CHECK(strBefore < strForm ||
                       (strBefore == strForm && listRows[i - 1].m_strKey < listRows[i].m_strKey));
        }
        nSumOfRows = AddCents(nSumOfRows, listRows[i].m_nAmountCents);
        FUZZ_CHECK(IsValidUtf8(CTotals::AmountText(listRows[i].m_nAmountCents)));
    }
    // The rows add up the same amounts, only grouped otherwise; sums in cents
    // are exact as long as none overflows.
    if (!IsOverflowCents(nMagnitude))
        FUZZ_CHECK(nSumOfRows == nSumOfCounted);
}

inline void LoadAndCheck(const uint8_t* pData, size_t nSize, bool bLastPartIsHierarchy) {
    const std::string_view strInput(reinterpret_cast<const char*>(pData), nSize);
    const std::vector<std::string_view> listParts = SplitParts(strInput);
    const size_t nTenderParts = bLastPartIsHierarchy ? listParts.size() - 1 : listParts.size();

    CSiaStore store;
    CSilentInteraction ui;
    for (size_t i = 0; i < listParts.size(); ++i) {
        std::istringstream stream{std::string(listParts[i])};
        CSiaReader reader(store, ui);
        if (i < nTenderParts) {
            reader.ParseSiaStream(stream, static_cast<int>(i) + 1, false);
        } else {
            // As the hierarchy reader does it after a load.
            store.m_bChapterTitlesRead = 1;
            reader.ParseSiaStream(stream, 1, true);
        }
        FUZZ_CHECK(ui.m_nWaitDepth == 0);
        FUZZ_CHECK(ui.m_nQuestions == 0);
    }
    store.JoinAllTexts();
    CheckStore(store, std::vector<std::string_view>(listParts.begin(),
                                                    listParts.begin() + long(nTenderParts)));
}

} // namespace tessaro::fuzz
