#pragma once
// The title catalogues of the open tender and the layout of the hierarchy
// columns derived from them. The position grid shows these; the reader and
// the hierarchy merge fill them.

#include <map>
#include <string>
#include <string_view>

namespace tessaro {

// Offsets of the hierarchy columns from the first hierarchy column; -1 for a
// column that is not shown.
struct CHierarchyColumns {
    int m_nColChapter = -1;
    int m_nColOgl = -1;
    int m_nColPsl = -1;
    int m_nColVarg = -1;
    int m_nColVar = -1;
    int m_nColLnr = -1;
    int m_nColEkg = -1;
    int m_nColEt = -1;
};

class CSiaCatalogues : public CHierarchyColumns {
public:
    // Ordered maps so that every listing of a catalogue is stable.
    using CStringMap = std::map<std::string, std::string, std::less<>>;

    CStringMap m_mapChapterTitles;    // chapter label -> title (second text after "\n")
    CStringMap m_mapOglPslTitles;     // OGL + "_" + PSL -> text
    CStringMap m_mapVargVarTitles;    // VARG + "_" + VAR -> text
    CStringMap m_mapEkgTitles;        // EKG -> text
    CStringMap m_mapEtTitles;         // ET -> text
    CStringMap m_mapChapterYears;     // "%03d" chapter -> "%04d" year
    CStringMap m_mapChapterTexts;     // "%03d" chapter -> chapter text
    CStringMap m_mapSelectedVariants; // VARG -> the three-character variant that counts

    std::string m_strCatalogueLabel; // header of the catalogue column
    int m_nHierarchyColumns = 0;
    int m_bHasPsl = 0;
    int m_bHasVar = 0;
    int m_bShowLnr = 0; // nothing sets it: the LNR column is never shown

    // Empties the title catalogues and the selected variants, and resets the
    // column offsets and flags. Chapter years and texts, the catalogue label
    // and the column count stay: the next tender's chapter headers replace
    // those of its own chapters.
    void ResetCatalogues();

    // The first title of a key wins in these.
    void AddChapterTitle(const std::string& strLabel, const std::string& strText,
                         const std::string& strSecondText);
    void AddOglPslTitle(const std::string& strOgl, const std::string& strPsl,
                        const std::string& strText);
    void AddVargVarTitle(const std::string& strVarg, const std::string& strVar,
                         const std::string& strText);
    void AddEkgTitle(const std::string& strEkg, const std::string& strText);
    void AddEtTitle(const std::string& strEt, const std::string& strText);
    // The last value wins in these.
    void SetChapterYear(int nChapter, int nYear);
    void SetChapterText(int nChapter, const std::string& strText);
    void SetSelectedVariant(const std::string& strVarg, const std::string& strVariant);

    // True when the VAR code is the variant that counts for the VARG code; a
    // VARG code without entry counts only an empty VAR code.
    bool IsSelectedVariant(std::string_view strVarg, std::string_view strVar) const;

    // Gives each hierarchy column that has titles its offset, in the order
    // catalogue, OGL, PSL, VARG, VAR, LNR, EKG, ET. Columns without titles
    // keep the offset they had.
    void ComputeHierarchyColumns();
    void CountHierarchyColumns();
};

// "%03d" of a chapter number.
std::string FormatChapterNumber(int nChapter);

} // namespace tessaro
