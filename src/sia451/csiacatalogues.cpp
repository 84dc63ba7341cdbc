/*
 * Collects a tender's titles in keyed maps and turns them into column offsets for the hierarchy.
 * Titles are inserted once per key, while years, texts and selected variants are overwritten. A
 * new PSL or VAR title also raises a flag that the layout reads later. ComputeHierarchyColumns
 * must therefore run after the titles are in, and CountHierarchyColumns after that, since it
 * counts the offsets then set. ResetCatalogues belongs before a fresh layout, because computing
 * never puts an offset back to -1.
 */
#include "sia451/csiacatalogues.h"

#include <cstdio>

namespace tessaro {

namespace {

void AddIfNew(CSiaCatalogues::CStringMap& map, const std::string& strKey,
              const std::string& strValue) {
    map.emplace(strKey, strValue);
}

std::string FormatNumber(const char* pszFormat, int nValue) {
    char szBuffer[32];
    std::snprintf(szBuffer, sizeof(szBuffer), pszFormat, nValue);
    return szBuffer;
}

} // namespace

std::string FormatChapterNumber(int nChapter) {
    // Zero padding keeps the map order of the keys numeric up to 999: 7 becomes "007" and sorts
    // before "012".
    return FormatNumber("%03d", nChapter);
}

void CSiaCatalogues::ResetCatalogues() {
    m_bHasPsl = 0;
    m_bHasVar = 0;
    m_bShowLnr = 0;
    // Assigns only the base part, so the eight offsets return to -1 and the maps are untouched.
    static_cast<CHierarchyColumns&>(*this) = CHierarchyColumns();
    m_mapChapterTitles.clear();
    m_mapOglPslTitles.clear();
    m_mapVargVarTitles.clear();
    m_mapEkgTitles.clear();
    m_mapEtTitles.clear();
    m_mapSelectedVariants.clear();
}

void CSiaCatalogues::AddChapterTitle(const std::string& strLabel, const std::string& strText,
                                     const std::string& strSecondText) {
    if (m_mapChapterTitles.count(strLabel))
        return;
    std::string strTitle = strText;
    if (!strSecondText.empty())
        strTitle += "\n" + strSecondText;
    m_mapChapterTitles.emplace(strLabel, strTitle);
}

void CSiaCatalogues::AddOglPslTitle(const std::string& strOgl, const std::string& strPsl,
                                    const std::string& strText) {
    // The insertion reports true only for a new key, so a duplicate cannot raise the flag. With an
    // empty PSL, OGL "12" is stored as "12_" and asks for no PSL column.
    if (m_mapOglPslTitles.emplace(strOgl + "_" + strPsl, strText).second && !strPsl.empty())
        m_bHasPsl = 1;
}

void CSiaCatalogues::AddVargVarTitle(const std::string& strVarg, const std::string& strVar,
                                     const std::string& strText) {
    if (m_mapVargVarTitles.emplace(strVarg + "_" + strVar, strText).second && !strVar.empty())
        m_bHasVar = 1;
}

void CSiaCatalogues::AddEkgTitle(const std::string& strEkg, const std::string& strText) {
    AddIfNew(m_mapEkgTitles, strEkg, strText);
}

void CSiaCatalogues::AddEtTitle(const std::string& strEt, const std::string& strText) {
    AddIfNew(m_mapEtTitles, strEt, strText);
}

void CSiaCatalogues::SetChapterYear(int nChapter, int nYear) {
    m_mapChapterYears[FormatChapterNumber(nChapter)] = FormatNumber("%04d", nYear);
}

void CSiaCatalogues::SetChapterText(int nChapter, const std::string& strText) {
    m_mapChapterTexts[FormatChapterNumber(nChapter)] = strText;
}

void CSiaCatalogues::SetSelectedVariant(const std::string& strVarg, const std::string& strVariant) {
    m_mapSelectedVariants[strVarg] = strVariant;
}

bool CSiaCatalogues::IsSelectedVariant(std::string_view strVarg, std::string_view strVar) const {
    auto it = m_mapSelectedVariants.find(strVarg);
    return strVar ==
           (it == m_mapSelectedVariants.end() ? std::string_view() : std::string_view(it->second));
}

void CSiaCatalogues::ComputeHierarchyColumns() {
    // With chapter titles, OGL titles without PSL codes and EKG titles, the offsets become chapter
    // 0, OGL 1, EKG 2.
    int nOffset = 0;
    if (!m_mapChapterTitles.empty())
        m_nColChapter = nOffset++;
    if (!m_mapOglPslTitles.empty()) {
        m_nColOgl = nOffset++;
        if (m_bHasPsl)
            m_nColPsl = nOffset++;
    }
    if (!m_mapVargVarTitles.empty()) {
        m_nColVarg = nOffset++;
        if (m_bHasVar)
            m_nColVar = nOffset++;
    }
    if (m_bShowLnr)
        m_nColLnr = nOffset++;
    if (!m_mapEkgTitles.empty())
        m_nColEkg = nOffset++;
    if (!m_mapEtTitles.empty())
        m_nColEt = nOffset++;
}

void CSiaCatalogues::CountHierarchyColumns() {
    const int arrOffsets[] = {m_nColChapter, m_nColOgl, m_nColPsl, m_nColVarg,
                              m_nColVar,     m_nColLnr, m_nColEkg, m_nColEt};
    // Starts from zero so that a repeated call does not add to the former count.
    m_nHierarchyColumns = 0;
    for (int nOffset : arrOffsets)
        if (nOffset != -1)
            ++m_nHierarchyColumns;
}

} // namespace tessaro
