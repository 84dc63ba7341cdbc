/*
 * Describes the bill as a table: BillColumns decides the columns and their headings, BillRows
 * flattens the store's positions into rows, and BillCellText gives the text where a row and a text
 * column meet. In the other direction IsBillHeading recognises a heading cell, built on the same
 * heading functions, so that writing and reading cannot drift apart. The last two functions put an
 * apostrophe before text that looks like a formula and take it off again. Nothing is kept between
 * calls; the rows only point into the store and must not outlive its positions and lines.
 */
#include "exchange/cbillsheet.h"

#include "res/cresourceids.h"
#include "res/cresourcetable.h"
#include "totals/ctotals.h"

#include <cctype>

namespace tessaro {

namespace {

// The resource text of a heading, or 0 for the columns whose heading is
// the same in every language (the codes of the format, the hidden ones).
int HeadingId(EBillColumn eColumn) {
    switch (eColumn) {
    case EBillColumn::Key:
        return kIdHeadingPosition;
    case EBillColumn::Title:
        return kIdHeadingDesignation;
    case EBillColumn::Chapter:
        return kIdHeadingChapter;
    case EBillColumn::Kind:
        return kIdHeadingKind;
    case EBillColumn::Quantity:
        return kIdHeadingQuantity;
    case EBillColumn::Unit:
        return kIdHeadingUnit;
    case EBillColumn::Price:
        return kIdHeadingPrice;
    case EBillColumn::Amount:
        return kIdHeadingAmount;
    case EBillColumn::LongText:
        return kIdHeadingLongText;
    case EBillColumn::Counted:
        return kIdHeadingCounted;
    // The hierarchy columns end here too: their labels do come from the resources, but Heading
    // fetches them, as they need their colon removed.
    default:
        return 0;
    }
}

// The hierarchy labels read ":OGL" in the grid's heading; the sheet shows
// the code's name alone.
std::string HierarchyHeading(int nId) {
    std::string strText = CResourceTable::Text(nId);
    if (!strText.empty() && strText[0] == ':')
        strText.erase(0, 1);
    return strText;
}

// Each column for which HeadingId gives 0 needs its own case here, or the default would look up
// resource 0. A new column therefore belongs in one of the two switches.
std::string Heading(EBillColumn eColumn) {
    switch (eColumn) {
    case EBillColumn::Ogl:
        return HierarchyHeading(kIdHierarchyOgl);
    case EBillColumn::Psl:
        return HierarchyHeading(kIdHierarchyPsl);
    case EBillColumn::Varg:
        return HierarchyHeading(kIdHierarchyVarg);
    case EBillColumn::Var:
        return HierarchyHeading(kIdHierarchyVar);
    case EBillColumn::Lnr:
        return HierarchyHeading(kIdHierarchyLnr);
    case EBillColumn::Ekg:
        return HierarchyHeading(kIdHierarchyEkg);
    case EBillColumn::Et:
        return HierarchyHeading(kIdHierarchyEt);
    case EBillColumn::Counts:
        return std::string(kHeadingCounts);
    case EBillColumn::File:
        return std::string(kHeadingFile);
    case EBillColumn::Offset:
        return std::string(kHeadingOffset);
    default:
        return CResourceTable::Text(HeadingId(eColumn));
    }
}

// The casts to unsigned char matter: std::isspace is undefined for negative values, which the
// bytes of an umlaut have where char is signed. A text of blanks alone comes back empty.
std::string Trimmed(std::string_view str) {
    while (!str.empty() && std::isspace(static_cast<unsigned char>(str.front())))
        str.remove_prefix(1);
    while (!str.empty() && std::isspace(static_cast<unsigned char>(str.back())))
        str.remove_suffix(1);
    return std::string(str);
}

bool EqualNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

} // namespace

std::vector<CBillColumn> BillColumns(const CSiaStore& store, ELongText eLongText) {
    const CSiaCatalogues& catalogues = store.m_catalogues;
    std::vector<CBillColumn> listColumns;
    // The heading is fetched as the column is added, so the order of the calls below is the order
    // of the columns in the sheet.
    auto add = [&listColumns](EBillColumn eColumn, bool bHidden = false) {
        listColumns.push_back({eColumn, Heading(eColumn), bHidden});
    };
    add(EBillColumn::Key);
    add(EBillColumn::Title);
    add(EBillColumn::Chapter);
    // The catalogue's own name heads the chapter column where the tender
    // gives one (BKP, NPK …), as in the grid; but never a name that the
    // export writes over another column ("Preis", "Menge", "tessaro-file"
    // in any language): the import finds its columns by those.
    // A catalogue of no name (the label ":" alone) keeps the plain heading.
    if (!catalogues.m_strCatalogueLabel.empty()) {
        // Trimmed on both sides of the colon: ": BKP " becomes ": BKP", then "BKP". The back()
        // below is the chapter column only because that was added last, so no other column may be
        // added before this block.
        std::string strLabel = Trimmed(catalogues.m_strCatalogueLabel);
        if (!strLabel.empty() && strLabel[0] == ':')
            strLabel = Trimmed(strLabel.substr(1));
        if (!strLabel.empty() && !IsReservedHeading(strLabel))
            listColumns.back().strHeading = strLabel;
    }
    // A negative column number means that the tender does not use that code. The numbers only say
    // whether a column is there; its place follows the order of this array.
    const std::pair<int, EBillColumn> arrHierarchy[] = {
        {catalogues.m_nColOgl, EBillColumn::Ogl},   {catalogues.m_nColPsl, EBillColumn::Psl},
        {catalogues.m_nColVarg, EBillColumn::Varg}, {catalogues.m_nColVar, EBillColumn::Var},
        {catalogues.m_nColLnr, EBillColumn::Lnr},   {catalogues.m_nColEkg, EBillColumn::Ekg},
        {catalogues.m_nColEt, EBillColumn::Et}};
    for (const auto& [nColumn, eColumn] : arrHierarchy)
        if (nColumn >= 0)
            add(eColumn);
    add(EBillColumn::Kind);
    add(EBillColumn::Quantity);
    add(EBillColumn::Unit);
    add(EBillColumn::Price);
    add(EBillColumn::Amount);
    add(EBillColumn::Counted);
    // Notes adds no column, HiddenColumn adds a hidden one and Column a visible one.
    if (eLongText != ELongText::Notes)
        add(EBillColumn::LongText, eLongText == ELongText::HiddenColumn);
    add(EBillColumn::Counts, true);
    add(EBillColumn::File, true);
    add(EBillColumn::Offset, true);
    return listColumns;
}

std::vector<CBillRow> BillRows(const CSiaStore& store) {
    std::vector<CBillRow> listRows;
    for (const std::string& strKey : store.m_listPositionKeys) {
        const CSiaPosition* pPosition = store.FindPosition(strKey);
        if (!pPosition)
            continue;
        // A position of text only still gets a row, with a null line; it keeps bCounts at false,
        // so it never counts in the totals.
        if (pPosition->m_listQuantities.empty()) {
            listRows.push_back({pPosition, nullptr, true});
            continue;
        }
        bool bFirst = true;
        // A position with three lines gives three rows that share pPosition; only the first has
        // bFirstOfPosition set, which BillCellText uses to give the long text once.
        for (const auto& pLine : pPosition->m_listQuantities) {
            listRows.push_back(
                {pPosition, pLine.get(), bFirst, CTotals::Counts(*pLine, store.m_catalogues)});
            bFirst = false;
        }
    }
    return listRows;
}

std::string BillCellText(const CBillRow& row, EBillColumn eColumn) {
    const CSiaQuantityLine* pLine = row.pLine;
    // This first switch answers what the position alone can tell and must stay ahead of the null
    // check; the second one reads the line. The unit belongs to the position but is left blank on
    // a row without a line.
    switch (eColumn) {
    case EBillColumn::Key:
        return row.pPosition->m_strKey;
    case EBillColumn::Title:
        return row.pPosition->m_strTitle;
    case EBillColumn::LongText:
        // The text joined into lines of some 60 characters, as the grid's
        // wide text shows it.
        if (!row.bFirstOfPosition)
            return std::string();
        return row.pPosition->m_bTextJoined ? row.pPosition->m_strJoinedText
                                            : row.pPosition->m_strText;
    case EBillColumn::Unit:
        return pLine ? row.pPosition->m_strUnit.Str() : std::string();
    default:
        break;
    }
    if (!pLine)
        return std::string();
    switch (eColumn) {
    case EBillColumn::Chapter:
        return pLine->m_strChapter.Str();
    case EBillColumn::Ogl:
        return pLine->m_strOgl.Str();
    case EBillColumn::Psl:
        return pLine->m_strPsl.Str();
    case EBillColumn::Varg:
        return pLine->m_strVarg.Str();
    case EBillColumn::Var:
        return pLine->m_strVar.Str();
    case EBillColumn::Lnr:
        return pLine->m_strLnr.Str();
    case EBillColumn::Ekg:
        return pLine->m_strEkg.Str();
    case EBillColumn::Et:
        return pLine->m_strEt.Str();
    case EBillColumn::Kind:
        return std::string(1, pLine->m_chKind);
    case EBillColumn::Counted:
        return CResourceTable::Text(row.bCounts ? kIdSheetCountsYes : kIdSheetCountsNo);
    default:
        return std::string();
    }
}

// The list holds every column but Chapter; a new column must be added here as well, or a catalogue
// label could take its heading.
bool IsReservedHeading(std::string_view strCell) {
    for (EBillColumn eColumn :
         {EBillColumn::Key, EBillColumn::Title, EBillColumn::Ogl, EBillColumn::Psl,
          EBillColumn::Varg, EBillColumn::Var, EBillColumn::Lnr, EBillColumn::Ekg, EBillColumn::Et,
          EBillColumn::Kind, EBillColumn::Quantity, EBillColumn::Unit, EBillColumn::Price,
          EBillColumn::Amount, EBillColumn::Counted, EBillColumn::LongText, EBillColumn::Counts,
          EBillColumn::File, EBillColumn::Offset})
        if (IsBillHeading(strCell, eColumn))
            return true;
    return false;
}

bool IsBillHeading(std::string_view strCell, EBillColumn eColumn) {
    const std::string strTrimmed = Trimmed(strCell);
    const int nId = HeadingId(eColumn);
    // Columns without a resource id have a single heading to compare with; the others match in any
    // of the three languages, whatever the program's own is. For Chapter this means the plain
    // heading, not a catalogue label that BillColumns put in its place.
    if (nId == 0)
        return EqualNoCase(strTrimmed, Heading(eColumn));
    for (ELanguage eLanguage : {ELanguage::German, ELanguage::French, ELanguage::Italian})
        if (EqualNoCase(strTrimmed, CResourceTable::Text(nId, eLanguage)))
            return true;
    return false;
}

namespace {

// Both directions share this test, so that WithoutTextGuard takes off an apostrophe only before a
// character for which TextOnlyCell adds one.
bool StartsAFormula(std::string_view str) {
    return !str.empty() && std::string_view("=+-@\t\r").find(str.front()) != std::string_view::npos;
}

} // namespace

// Meant for text fields: "=A1" becomes "'=A1", but "-5" would become "'-5" as well and no longer
// read as a number.
std::string TextOnlyCell(std::string_view strText) {
    if (!StartsAFormula(strText))
        return std::string(strText);
    return "'" + std::string(strText);
}

// "'=A1" gives "=A1", while "'abc" and a lone apostrophe stay as they are. The result is a view
// into the caller's text and lives no longer than that.
std::string_view WithoutTextGuard(std::string_view strCell) {
    if (strCell.size() >= 2 && strCell.front() == '\'' && StartsAFormula(strCell.substr(1)))
        strCell.remove_prefix(1);
    return strCell;
}

} // namespace tessaro
