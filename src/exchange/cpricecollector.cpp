/*
 * Gathers the prices that a source names for quantity lines and turns them into the lines of an
 * import plan. Add and AddClear feed AddCandidate, which groups candidates by quantity line in the
 * order of first mention; Finish then compares each group and reports a price, a change, a
 * clearing, a conflict or nothing. The collector keeps pointers to positions and lines, so these
 * must stay alive and in place until Finish has run.
 */
#include "exchange/cpricecollector.h"

#include "res/cresourceids.h"
#include "res/cresourcetable.h"
#include "sia451/cnumberformat.h"

#include <cmath>

namespace tessaro {

std::string ImportText(int nId, const std::vector<std::string>& listArgs) {
    return FormatResource(CResourceTable::Text(nId), listArgs);
}

std::string ImportPriceText(long long nCents) {
    std::string strText = FormatCents(nCents);
    FormatThousands(strText);
    return strText;
}

CImportLine UnmatchedLine(const std::string& strKey, const std::string& strSource,
                          const std::string& strReason) {
    CImportLine line;
    line.eAction = EImportAction::Unmatched;
    line.strKey = strKey;
    line.strSource = strSource;
    line.strReason = strReason;
    return line;
}

CImportPlan FailedPlan(const std::string& strError) {
    CImportPlan plan;
    plan.strError = strError;
    return plan;
}

void CPriceCollector::AddCandidate(const CSiaPosition& position, const CSiaQuantityLine& line,
                                   CCandidate candidate) {
    // The line's address is the key, so two lines with equal contents stay apart. The size before
    // the push is the index of the new entry; for a known line try_emplace keeps the old index.
    auto [it, bNew] = m_mapIndex.try_emplace(&line, m_listLines.size());
    if (bNew)
        m_listLines.push_back({&position, &line, {}});
    m_listLines[it->second].listCandidates.push_back(std::move(candidate));
}

void CPriceCollector::Add(const CSiaPosition& position, const CSiaQuantityLine& line,
                          long long nCents, const std::string& strSource,
                          const std::string& strRounded, int nSourceRow) {
    AddCandidate(position, line, {nCents, strSource, strRounded, nSourceRow});
}

void CPriceCollector::AddClear(const CSiaPosition& position, const CSiaQuantityLine& line,
                               const std::string& strSource, int nSourceRow) {
    // An empty optional differs from a price of 0 cents, so Finish can tell a price taken away
    // from a price of zero.
    AddCandidate(position, line, {std::nullopt, strSource, std::string(), nSourceRow});
}

void CPriceCollector::Finish(const CImportOptions& options, CImportPlan& plan) const {
    for (const CLinePrices& prices : m_listLines) {
        const CSiaQuantityLine& line = *prices.pLine;
        // front() is valid because AddCandidate puts a candidate into every entry it creates. When
        // all candidates agree, the first one supplies the source, row and rounded text.
        const CCandidate& first = prices.listCandidates.front();
        CImportLine importLine;
        importLine.strKey = prices.pPosition->m_strKey;
        importLine.nFileNo = line.m_nFileNo;
        importLine.nPriceOffset = line.m_nPriceOffset;
        importLine.bOldPriced = line.m_bPriced;
        importLine.nOldCents = line.m_nPriceCents;
        importLine.strSource = first.strSource;
        importLine.nSourceRow = first.nSourceRow;
        importLine.nNewCents = first.nCents.value_or(0);
        importLine.strRounded = first.strRounded;
        std::string strPrices;
        bool bConflict = false;
        for (const CCandidate& candidate : prices.listCandidates) {
            // Optionals are compared, so a price against no price is a conflict too: 1250 and 1250
            // agree, 1250 and none do not.
            bConflict = bConflict || candidate.nCents != first.nCents;
            const std::string strPrice = candidate.nCents
                                             ? ImportPriceText(*candidate.nCents)
                                             : CResourceTable::Text(kIdImportWithoutPrice);
            strPrices +=
                (strPrices.empty() ? "" : ", ") + strPrice + " (" + candidate.strSource + ")";
        }
        // Conflicts come before the options are looked at, so a priced line is reported even under
        // bOnlyUnpriced.
        if (bConflict) {
            importLine.eAction = EImportAction::Conflict;
            importLine.strReason = ImportText(kIdReasonPrices, {strPrices});
            plan.listLines.push_back(importLine);
            continue;
        }
        if (!first.nCents) {
            // Only a line that has a price loses it, and never one the
            // import was told to leave.
            if (line.m_bPriced && !options.bOnlyUnpriced) {
                importLine.eAction = EImportAction::Clear;
                plan.listLines.push_back(importLine);
            }
            continue;
        }
        // A line already at 1250 that is given 1250 again yields no plan line.
        if (line.m_bPriced &&
            (options.bOnlyUnpriced || importLine.nOldCents == importLine.nNewCents))
            continue;
        importLine.eAction = line.m_bPriced ? EImportAction::Change : EImportAction::Price;
        plan.listLines.push_back(importLine);
    }
}

} // namespace tessaro
