// The spreadsheet export and the price import: a small tender written here
// record by record is exported, priced in the sheet as a contractor would
// (a sheet written again in another order, a CSV edited as text), and
// imported back; an earlier tender lends its prices to a new one; and bad
// sources are refused without a change.

#include "ctestsupport.h"
#include "exchange/cbillsheet.h"
#include "exchange/cpriceimport.h"
#include "exchange/csheetreader.h"
#include "exchange/cspreadsheetexport.h"
#include "packing/ctenderloader.h"
#include "res/cresourcetable.h"
#include "sia451/cnumberformat.h"

#include <xlsxwriter.h>
#include <zip.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <map>
#include <memory>
#include <regex>
#include <thread>

#ifdef __linux__
#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>
#endif

namespace tessaro {
namespace {

using namespace tessaro::test;

// Follows prices out of a tender into a spreadsheet and back again. Small builders lay fields at
// fixed columns into records and join them into a tender, which the fixture writes to a temporary
// folder and loads. ExportBill then writes a workbook or CSV, helpers read it, edit it and write
// it anew, and PlanPriceImport compares such a source with the store. A plan by itself changes no
// price; ApplyPriceImport has to follow, and the fixture's list of prices is then compared with
// the untouched one plus the expected changes. Workbooks are also opened as archives, to check
// formulas, hidden columns and protection that the table reader does not return.
std::string UnitRecord(const std::string& strKey, const std::string& strUnit) {
    return Record({{1, "G"},
                   {2, strKey.substr(0, 3)},
                   {8, strKey.substr(4, 3)},
                   {11, strKey.substr(8, 3)},
                   {42, "5"},
                   {59, strUnit}});
}

// A quantity line; without a price its price field is blank ("no price").
std::string Quantity(const std::string& strKey, char chKind, long long nThousandths,
                     std::optional<long long> nCents, const std::string& strChapter = "211") {
    // The record is first built with price 0 when there is none, so that its length and the other
    // fields are the usual ones.
    std::string strLine =
        QuantityRecord(strKey, chKind, nThousandths, nCents.value_or(0), strChapter);
    // A blank field and a zero are different things: no value leaves 13 blanks and loads as
    // unpriced, while 0 loads as a price of 0.00. Replacing 13 characters by 13 keeps the later
    // columns in place.
    if (!nCents)
        strLine.replace(61, 13, std::string(13, ' '));
    return strLine;
}

// One position of a test tender. The order of the fields matters, because the lists below fill
// them by position.
struct CFixturePosition {
    std::string strKey, strTitle, strUnit;
    // Each line is a kind, then the quantity in thousandths and the price in cents: {'A', {12'000,
    // 4'500}} is 12 units at 45.00, so 540.00.
    std::vector<std::pair<char, std::pair<long long, std::optional<long long>>>> listLines;
    // The default lets a position without a long text leave out its last value.
    std::string strText = "";
};

// Writes the header record, then for each position its title, text, unit and quantity lines, and
// at last the end record. An empty text or unit gets no record at all.
std::string Tender(const std::vector<CFixturePosition>& listPositions) {
    std::vector<std::string> listLines{HeaderRecord("Neubau Werkhof")};
    for (const CFixturePosition& fixture : listPositions) {
        listLines.push_back(PositionRecord(fixture.strKey, fixture.strTitle));
        if (!fixture.strText.empty())
            listLines.push_back(TextRecord(fixture.strKey, 0, fixture.strText));
        if (!fixture.strUnit.empty())
            listLines.push_back(UnitRecord(fixture.strKey, fixture.strUnit));
        // The chapter follows from the kind alone: lines of kind R go to 214 and the others to
        // 211, whatever the key of the position says.
        for (const auto& [chKind, value] : fixture.listLines)
            listLines.push_back(Quantity(fixture.strKey, chKind, value.first, value.second,
                                         chKind == 'R' ? "214" : "211"));
    }
    listLines.push_back(EndRecord(-1));
    return Lines(listLines);
}

// The new tender of most cases: unpriced lines, a priced one, a position of
// two lines, a heading without lines and a line that the totals leave out.
const std::vector<CFixturePosition> kNewTender{
    {"211 100.100", "Aushub", "m3", {{'A', {10'000, std::nullopt}}}},
    {"211 100.200", "Beton", "m3", {{'A', {5'500, std::nullopt}}, {'B', {2'250, std::nullopt}}}},
    {"211 100.300", "Schalung", "m2", {{'A', {12'000, 4'500}}}, "Schalung Typ 2, sauber"},
    {"211 200.000", "Maurerarbeiten", "", {}},
    {"211 200.100", "Mauerwerk", "m2", {{'A', {3'000, std::nullopt}}}},
    {"214 100.100", "Reserve Holz", "h", {{'R', {8'000, 1'200}}}},
};

class ExchangeTest : public testing::Test {
protected:
    // Each test gets its own folder and a newly loaded store, so it may change prices freely.
    void SetUp() override { ASSERT_TRUE(LoadInto(m_store, "Neu.01S", Tender(kNewTender))); }

    // Writes the bytes under the given name and loads them into the given store. The name matters
    // to some tests, as the import names the file in its messages.
    bool LoadInto(CSiaStore& store, const std::string& strName, const std::string& strBytes) {
        store.m_strFilePath = m_dir.Write(strName, strBytes);
        const bool bLoaded = LoadTender(store, m_ui).bLoaded;
        // Messages make the test fail even when the load succeeds. The list is not cleared, so a
        // second load in the same test would report an earlier message again.
        for (const auto& message : m_ui.m_listMessages)
            ADD_FAILURE() << message.strText;
        return bLoaded;
    }

    // Price in cents of every line, "unpriced" when it has none.
    std::map<std::string, std::vector<std::string>> Prices() const {
        // A key gets its entry only when a line is added, so a position without lines, such as 211
        // 200.000, does not appear in the result.
        std::map<std::string, std::vector<std::string>> mapPrices;
        for (const std::string& strKey : m_store.m_listPositionKeys)
            for (const auto& pLine : m_store.FindPosition(strKey)->m_listQuantities)
                mapPrices[strKey].push_back(pLine->m_bPriced ? FormatCents(pLine->m_nPriceCents)
                                                             : "unpriced");
        return mapPrices;
    }

    // Only plans: the store keeps its prices until the caller passes the plan to ApplyPriceImport.
    CImportPlan Plan(const std::string& strSource, bool bOnlyUnpriced = false) {
        CImportOptions options;
        options.bOnlyUnpriced = bOnlyUnpriced;
        return PlanPriceImport(m_store, strSource, options, m_ui);
    }

    // Declared first and so destroyed last, after the store that was loaded from this folder.
    CTempDir m_dir;
    CScriptedInteraction m_ui;
    CSiaStore m_store;
};

using CPriceMap = std::map<std::string, std::vector<std::string>>;

// What Prices() gives for kNewTender before any import. Tests copy it and overwrite the keys they
// expect to change, so the other keys are checked too.
const CPriceMap kUntouched{{"211 100.100", {"unpriced"}},
                           {"211 100.200", {"unpriced", "unpriced"}},
                           {"211 100.300", {"45.00"}},
                           {"211 200.100", {"unpriced"}},
                           {"214 100.100", {"12.00"}}};

// The bytes of one part of a workbook.
std::string ZipEntry(const std::string& strPath, const char* pszName) {
    // Returns an empty string when the archive does not open, the part is not in it or cannot be
    // read whole; the test of the notes uses this to ask whether a part exists.
    zip_t* pZip = zip_open(strPath.c_str(), ZIP_RDONLY, nullptr);
    if (!pZip)
        return std::string();
    zip_stat_t stat;
    std::string strBytes;
    if (zip_stat(pZip, pszName, 0, &stat) == 0) {
        // The size is the unpacked one, which is also the number of bytes that the read has to
        // deliver.
        strBytes.resize(stat.size);
        zip_file_t* pFile = zip_fopen(pZip, pszName, 0);
        if (!pFile ||
            zip_fread(pFile, strBytes.data(), stat.size) != static_cast<zip_int64_t>(stat.size))
            strBytes.clear();
        if (pFile)
            zip_fclose(pFile);
    }
    // Closes the archive without writing to it.
    zip_discard(pZip);
    return strBytes;
}

// Gives the first column with exactly this heading, or -1; callers check for that before they use
// the result as an index.
int Column(const CSheetRow& row, const std::string& strHeading) {
    for (size_t i = 0; i < row.listCells.size(); ++i)
        if (row.listCells[i].strText == strHeading)
            return static_cast<int>(i);
    return -1;
}

// Looks at the workbook in two ways: as a table through the program's reader for the values, and
// as raw XML for formulas, hidden columns, cell styles and protection.
TEST_F(ExchangeTest, XlsxHoldsTheBillWithFormulasAndHiddenIdentity) {
    CResourceTable::SetLanguage(ELanguage::German);
    std::string strError;
    // The capital letters check that the format is chosen from the extension regardless of case.
    const std::string strOut = m_dir.Path("bill.XLSX");
    ASSERT_TRUE(ExportBill(m_store, strOut, {}, strError)) << strError;

    CSheetTable table;
    std::string strDetail;
    ASSERT_EQ(ReadXlsxTable(strOut, table, strDetail), ESheetError::None) << strDetail;
    // Project header, a blank row, the headings, then one row per line and
    // one for the heading position; below, the sum of the one chapter with
    // lines that count, the total and the total a filter shows.
    ASSERT_EQ(table.listRows.size(), 4u + 7u + 3u);
    // Rows without cells are left out of listRows, so an index here is not a row number of the
    // sheet.
    EXPECT_EQ(table.listRows[1].listCells[1].strText, "Neubau Werkhof");
    // The fourth row held is row 5 of the sheet, as a blank one comes before it. The bill
    // therefore starts at index 4 and sheet row 6, and its seven rows end at row 12.
    const CSheetRow& heading = table.listRows[3];
    EXPECT_EQ(heading.nRow, 5);
    const int nKey = Column(heading, "NPK-Position"), nPrice = Column(heading, "Preis"),
              nAmount = Column(heading, "Betrag"), nCounts = Column(heading, "tessaro-counts"),
              nOffset = Column(heading, "tessaro-offset"), nCounted = Column(heading, "Zählt"),
              nTitle = Column(heading, "Bezeichnung"), nChapter = Column(heading, "Kapitel");
    ASSERT_GE(nKey, 0);
    ASSERT_GE(nPrice, 0);
    ASSERT_GE(nAmount, 0);
    ASSERT_GE(nCounts, 0);
    ASSERT_GE(nOffset, 0);
    ASSERT_GE(nCounted, 0);
    ASSERT_GE(nTitle, 0);
    ASSERT_GE(nChapter, 0);
    struct CExpected {
        const char* pszKey;
        const char* pszPrice; // "" for an empty cell
        const char* pszAmount;
        const char* pszCounts;
    };
    const CExpected arrExpected[] = {
        {"211 100.100", "", "0", "1"},   {"211 100.200", "", "0", "1"},
        {"211 100.200", "", "0", "1"},   {"211 100.300", "45", "540", "1"},
        {"211 200.000", "", "", ""},     {"211 200.100", "", "0", "1"},
        {"214 100.100", "12", "96", "0"}};
    for (size_t i = 0; i < std::size(arrExpected); ++i) {
        const CSheetRow& row = table.listRows[4 + i];
        // A row may hold fewer cells than the headings do; a column beyond its end reads as empty.
        auto cell = [&row](int nColumn) {
            return static_cast<size_t>(nColumn) < row.listCells.size()
                       ? row.listCells[static_cast<size_t>(nColumn)].strText
                       : std::string();
        };
        SCOPED_TRACE(i);
        EXPECT_EQ(cell(nKey), arrExpected[i].pszKey);
        EXPECT_EQ(cell(nPrice), arrExpected[i].pszPrice);
        EXPECT_EQ(cell(nAmount), arrExpected[i].pszAmount);
        EXPECT_EQ(cell(nCounts), arrExpected[i].pszCounts);
        // The visible column says the same.
        EXPECT_EQ(cell(nCounted), arrExpected[i].pszCounts);
    }
    // The sums below the bill: per chapter, the total, what a filter shows.
    const std::vector<std::vector<std::string>> listSums{
        {"211", "Total Kapitel 211", "540"},
        {"", "Total", "540"},
        {"", "Total der angezeigten Zeilen", "540"}};
    for (size_t i = 0; i < listSums.size(); ++i) {
        const CSheetRow& row = table.listRows[4 + std::size(arrExpected) + i];
        // One blank row separates the bill from the sums: 5 + 7 + 2 gives row 14 for the chapter,
        // then 15 and 16 for the two totals.
        EXPECT_EQ(row.nRow, static_cast<int>(5 + std::size(arrExpected) + 2 + i));
        auto cell = [&row](int nColumn) {
            return static_cast<size_t>(nColumn) < row.listCells.size()
                       ? row.listCells[static_cast<size_t>(nColumn)].strText
                       : std::string();
        };
        EXPECT_EQ((std::vector<std::string>{cell(nChapter), cell(nTitle), cell(nAmount)}),
                  listSums[i]);
    }

    // The amounts are formulas of their row; the identity columns are hidden.
    const std::string strSheet = ZipEntry(strOut, "xl/worksheets/sheet1.xml");
    // Turns a column index into its letter, 0 into A; this holds for the first 26 columns only.
    const std::string strQuantityCol(1, static_cast<char>('A' + Column(heading, "Vorausmass")));
    const std::string strPriceCol(1, static_cast<char>('A' + nPrice));
    // Row 9 is the fourth row of the bill, 211 100.300. The price is rounded to cents before it is
    // multiplied and the amount again after; the stored result beside the formula is 540.
    EXPECT_NE(strSheet.find("<f>ROUND(" + strQuantityCol + "9*ROUND(" + strPriceCol +
                            "9,2),2)</f><v>540</v>"),
              std::string::npos)
        << strSheet;
    // Sums over the visible columns; the last one sums what a filter shows.
    const std::string strCounted(1, static_cast<char>('A' + nCounted));
    const std::string strAmount(1, static_cast<char>('A' + nAmount));
    const std::string strChapter(1, static_cast<char>('A' + nChapter));
    // Each row of the bill adds its amount if its chapter equals the one in row 14 and its visible
    // column says 1; otherwise a factor is 0.
    EXPECT_NE(strSheet.find("<f>SUMPRODUCT(($" + strChapter + "$6:$" + strChapter +
                            "$12=" + strChapter + "14)*($" + strCounted + "$6:$" + strCounted +
                            "$12=1)*$" + strAmount + "$6:$" + strAmount + "$12)</f><v>540</v>"),
              std::string::npos)
        << strSheet;
    // OFFSET hands SUBTOTAL one cell at a time. A row hidden by the filter then gives 0 and a
    // shown one its amount, which still has to count to be added.
    EXPECT_NE(strSheet.find("<f>SUMPRODUCT(SUBTOTAL(9,OFFSET($" + strAmount + "$6,ROW($" +
                            strAmount + "$6:$" + strAmount + "$12)-ROW($" + strAmount +
                            "$6),0)),($" + strCounted + "$6:$" + strCounted +
                            "$12=1)*1)</f><v>540</v>"),
              std::string::npos);
    EXPECT_NE(strSheet.find("hidden=\"1\""), std::string::npos);
    // The totals sheet, too, reads whether a line counts from the visible
    // column, never from the hidden ones.
    const std::string strTotals = ZipEntry(strOut, "xl/worksheets/sheet2.xml");
    // The exclamation mark ends the name of the other sheet, so this finds a reference from the
    // totals sheet to the visible column of the bill.
    EXPECT_NE(strTotals.find("!$" + strCounted + "$6:$" + strCounted + "$12=1)"), std::string::npos)
        << strTotals;
    // Contractors may delete the hidden columns; a formula that referred to one of them would
    // contain its letter between dollar signs.
    for (int nHidden : {nCounts, nOffset, Column(heading, "tessaro-file")})
        EXPECT_EQ(strTotals.find("$" + std::string(1, static_cast<char>('A' + nHidden)) + "$"),
                  std::string::npos)
            << nHidden;
    EXPECT_NE(strSheet.find("<pane "), std::string::npos); // the frozen headings

    // Protected without a password, sorting and filtering allowed; only the
    // price cells are unlocked.
    EXPECT_NE(strSheet.find("<sheetProtection sheet=\"1\""), std::string::npos);
    EXPECT_EQ(strSheet.find("password="), std::string::npos);
    // In this element 0 means that the action is not locked, so sorting and filtering stay
    // possible on the protected sheet.
    EXPECT_NE(strSheet.find("sort=\"0\" autoFilter=\"0\""), std::string::npos) << strSheet;
    const std::string strStyles = ZipEntry(strOut, "xl/styles.xml");
    // The style number of a cell counts the entries of this list. The style sheet has other xf
    // entries elsewhere, so the search must not start before it.
    const size_t nXfs = strStyles.find("<cellXfs");
    ASSERT_NE(nXfs, std::string::npos);
    std::vector<std::string> listXfs;
    const size_t nXfsEnd = strStyles.find("</cellXfs>", nXfs);
    // Cuts the list into one piece per entry, each reaching to the start of the next, so that a
    // nested protection element stays with its entry. The last piece ends at the closing tag.
    for (size_t nAt = strStyles.find("<xf ", nXfs); nAt < nXfsEnd;) {
        const size_t nNext = std::min(strStyles.find("<xf ", nAt + 1), nXfsEnd);
        listXfs.push_back(strStyles.substr(nAt, nNext - nAt));
        nAt = nNext;
    }
    // Finds the cell by its reference, reads its style number and returns that entry. When there
    // is no such cell, the text returned holds no lock setting, so a check for an unlocked cell
    // fails.
    auto styleOf = [&](const std::string& strCell) -> std::string {
        const size_t nCell = strSheet.find("<c r=\"" + strCell + "\"");
        if (nCell == std::string::npos)
            return "no cell " + strCell;
        const size_t nStyle = strSheet.find(" s=\"", nCell);
        // stoul stops at the closing quote, so the rest of the sheet after the number does no
        // harm.
        const size_t nIndex = std::stoul(strSheet.substr(nStyle + 4));
        return nIndex < listXfs.size() ? listXfs[nIndex] : "no style";
    };
    EXPECT_NE(styleOf(strPriceCol + "9").find("locked=\"0\""), std::string::npos);
    EXPECT_NE(styleOf(strPriceCol + "6").find("locked=\"0\""), std::string::npos); // unpriced
    // Cells are locked by default on a protected sheet; an entry that does not say otherwise is a
    // locked one.
    EXPECT_EQ(styleOf(strQuantityCol + "9").find("locked=\"0\""), std::string::npos);
}

// The totals sheet goes on from the total to the offer sum, each step a
// formula that carries the amount the program computes, so that a viewer
// that does not calculate shows the offer as the program does. A tender
// without conditions ends at its total.
TEST_F(ExchangeTest, TotalsSheetCarriesTheOfferSteps) {
    CResourceTable::SetLanguage(ELanguage::German);
    // Lists formula and stored value of the cells in column C that follow the total, in sheet
    // order. An empty list therefore means that the sheet ends with the total.
    auto cachedAfterTotal = [&](const std::string& strOut) {
        const std::string strTotals = ZipEntry(strOut, "xl/worksheets/sheet2.xml");
        // The formula is optional in the pattern: a cell holding a plain value gives an empty
        // first text, as the lump sum does below.
        const std::regex cell(R"re(<c r="C(\d+)"[^>]*>(?:<f>([^<]*)</f>)?<v>([^<]*)</v>)re");
        std::vector<std::pair<std::string, std::string>> listCells;
        for (auto it = std::sregex_iterator(strTotals.begin(), strTotals.end(), cell);
             it != std::sregex_iterator(); ++it)
            listCells.emplace_back((*it)[2], (*it)[3]);
        // The total of the one chapter comes before the steps.
        const auto itTotal = std::find(listCells.begin(), listCells.end(),
                                       std::pair<std::string, std::string>("SUM(C6:C6)", "540"));
        if (itTotal == listCells.end()) {
            ADD_FAILURE() << "no total: " << strTotals;
            return listCells;
        }
        // Removes the total as well, so that what is left are the steps alone.
        listCells.erase(listCells.begin(), itTotal + 1);
        return listCells;
    };
    std::string strError;
    ASSERT_TRUE(ExportBill(m_store, m_dir.Path("plain.xlsx"), {}, strError)) << strError;
    EXPECT_TRUE(cachedAfterTotal(m_dir.Path("plain.xlsx")).empty());

    CSiaCondition discount;
    discount.m_strText = "Rabatt";
    // Percentages are held in hundredths: 300 is 3 % and the 810 below is 8.1 %.
    discount.m_nPercent = 300;
    CSiaCondition lumpSum;
    lumpSum.m_strText = "Pauschalabzug";
    lumpSum.m_eForm = EConditionForm::LumpSum;
    // The sign is part of the amount: minus 1000 cents takes 10.00 off.
    lumpSum.m_nAmountCents = -1'000;
    CSiaCondition vat;
    vat.m_strText = "MWST";
    vat.m_nPercent = 810;
    // Given in the opposite order to the rows expected below, so the export has to put discount,
    // lump sum and tax into their order by itself.
    m_store.m_listConditions = {vat, lumpSum, discount};
    ASSERT_TRUE(ExportBill(m_store, m_dir.Path("offer.xlsx"), {}, strError)) << strError;
    // 540.00 - 3 % = 523.80 - 10.00 = 513.80 + 8.1 % VAT 41.62 = 555.42,
    // rounded to 555.40. The rows begin two below the total (row 7).
    const std::vector<std::pair<std::string, std::string>> listExpected{
        {"-ROUND(SUM(C7:C8)*ABS(A9)/100,2)", "-16.2"},
        {"ROUND(SUM(C7:C9),2)", "523.8"},
        {"", "-10"},
        {"ROUND(SUM(C10:C11),2)", "513.8"},
        {"ROUND(SUM(C12:C12),2)", "513.8"},
        {"ROUND(SUM(C13:C13)*ABS(A14)/100,2)", "41.62"},
        {"ROUND(ROUND(SUM(C13:C14)*20,0)/20-SUM(C13:C14),2)", "-0.02"},
        {"ROUND(SUM(C13:C15),2)", "555.4"}};
    EXPECT_EQ(cachedAfterTotal(m_dir.Path("offer.xlsx")), listExpected);
}

// The long text goes into a column of its own, hidden unless asked for
// shown; notes on the title only when asked for (they make a large
// workbook slow to open).
TEST_F(ExchangeTest, LongTextAsHiddenColumnShownColumnOrNotes) {
    // Column tells whether the text has a column at all, hidden whether that column is hidden, and
    // notes whether the workbook has a comments part.
    const struct {
        const char* pszName;
        ELongText eLongText;
        bool bColumn;
        bool bHidden;
        bool bNotes;
    } arrCases[] = {{"default", ELongText::HiddenColumn, true, true, false},
                    {"column", ELongText::Column, true, false, false},
                    {"notes", ELongText::Notes, false, false, true}};
    for (const auto& c : arrCases) {
        SCOPED_TRACE(c.pszName);
        CExportOptions options;
        // The default case leaves the options as constructed, which checks the default value as
        // well as the behaviour.
        if (c.eLongText != ELongText::HiddenColumn)
            options.eLongText = c.eLongText;
        std::string strError;
        const std::string strOut = m_dir.Path(std::string(c.pszName) + ".xlsx");
        ASSERT_TRUE(ExportBill(m_store, strOut, options, strError)) << strError;
        CSheetTable table;
        ASSERT_EQ(ReadXlsxTable(strOut, table, strError), ESheetError::None);
        const int nText = Column(table.listRows[3], "Text");
        EXPECT_EQ(nText >= 0, c.bColumn);
        if (nText >= 0) {
            // Index 7 is the fourth row of the bill, 211 100.300, the one position of the fixture
            // with a long text.
            EXPECT_EQ(table.listRows[7].listCells.at(static_cast<size_t>(nText)).strText,
                      "Schalung Typ 2, sauber");
            // The column's own entry says whether it is hidden.
            const std::string strSheet = ZipEntry(strOut, "xl/worksheets/sheet1.xml");
            // Columns are counted from 1 in the XML but from 0 here. Equal min and max mean that
            // the entry covers this column only.
            const std::string strCol = "<col min=\"" + std::to_string(nText + 1) + "\" max=\"" +
                                       std::to_string(nText + 1) + "\"";
            const size_t nCol = strSheet.find(strCol);
            ASSERT_NE(nCol, std::string::npos) << strSheet;
            // Cut at the end of the element, so that a neighbouring column's hidden mark is not
            // taken for this one's.
            const std::string strEntry = strSheet.substr(nCol, strSheet.find("/>", nCol) - nCol);
            EXPECT_EQ(strEntry.find("hidden=\"1\"") != std::string::npos, c.bHidden) << strEntry;
        }
        EXPECT_EQ(!ZipEntry(strOut, "xl/comments1.xml").empty(), c.bNotes);
    }
}

// The sheet as a contractor leaves it: written by another program (with
// shared strings and numbers stored as text), sorted backwards, prices typed
// in some rows.
void WriteEditedSheet(const std::string& strPath, const CSheetTable& exported,
                      const std::map<std::string, std::string>& mapPrices, bool bKeepIdentity) {
    // Rebuilds the bill with another writer instead of editing the exported file, so the import
    // has to find its columns by their headings and may not rely on the export's own layout.
    lxw_workbook* pBook = workbook_new(strPath.c_str());
    lxw_worksheet* pSheet = workbook_add_worksheet(pBook, "Bill");
    const CSheetRow& heading = exported.listRows[3];
    const int nKey = Column(heading, "NPK-Position"), nPrice = Column(heading, "Preis"),
              nFile = Column(heading, "tessaro-file"), nOffset = Column(heading, "tessaro-offset");
    lxw_row_t nOut = 0;
    // All headings are written, also those of the identity columns when their cells are left empty
    // below.
    for (size_t i = 0; i < heading.listCells.size(); ++i)
        worksheet_write_string(pSheet, nOut, static_cast<lxw_col_t>(i),
                               heading.listCells[i].strText.c_str(), nullptr);
    // Runs from the last row down to index 4, the first of the bill. The three rows of sums are
    // copied too and end up right below the headings, where the import has to pass over them.
    for (size_t i = exported.listRows.size(); i-- > 4;) {
        const CSheetRow& row = exported.listRows[i];
        ++nOut;
        for (size_t c = 0; c < row.listCells.size(); ++c) {
            const int nColumn = static_cast<int>(c);
            const CSheetCell& cell = row.listCells[c];
            // Without identity, the file and offset cells stay empty and the import has only the
            // other columns to tell the lines apart.
            if (!bKeepIdentity && (nColumn == nFile || nColumn == nOffset))
                continue;
            // Exported prices are not copied, so a row that is not named in mapPrices has an empty
            // price cell.
            if (nColumn == nPrice)
                continue;
            // Amounts that were formulas arrive here as their values and are written as plain
            // numbers.
            if (cell.bNumber && !cell.strText.empty())
                worksheet_write_number(pSheet, nOut, static_cast<lxw_col_t>(c),
                                       std::stod(cell.strText), nullptr);
            else if (!cell.strText.empty())
                worksheet_write_string(pSheet, nOut, static_cast<lxw_col_t>(c),
                                       cell.strText.c_str(), nullptr);
        }
        const std::string strKey = row.listCells[static_cast<size_t>(nKey)].strText;
        // The price of the n-th line of a key from bottom; "#n" names the
        // row of that line counted from the top of the export.
        int nFromTop = 0;
        // Counts the rows of the same key above this one in the export: the second line of 211
        // 100.200 has one above it and is "211 100.200#1", although it comes first in the reversed
        // sheet.
        for (size_t j = 4; j < i; ++j)
            nFromTop += exported.listRows[j].listCells[static_cast<size_t>(nKey)].strText == strKey;
        auto it = mapPrices.find(strKey + "#" + std::to_string(nFromTop));
        if (it == mapPrices.end())
            continue;
        // The prefix picks the type of cell; without one the price is written as a number. The
        // formula case stores the given value as the formula's result, so the import reads that
        // value without calculating.
        const std::string& strPrice = it->second;
        // "t:" a price typed as text, "f:" a formula with its value.
        if (strPrice.rfind("t:", 0) == 0)
            worksheet_write_string(pSheet, nOut, static_cast<lxw_col_t>(nPrice),
                                   strPrice.substr(2).c_str(), nullptr);
        else if (strPrice.rfind("f:", 0) == 0)
            worksheet_write_formula_num(pSheet, nOut, static_cast<lxw_col_t>(nPrice), "=10.7*1.1",
                                        nullptr, std::stod(strPrice.substr(2)));
        else
            worksheet_write_number(pSheet, nOut, static_cast<lxw_col_t>(nPrice),
                                   std::stod(strPrice), nullptr);
    }
    // The file is written only when the workbook is closed, so the sheet can be read from here on.
    ASSERT_EQ(workbook_close(pBook), LXW_NO_ERROR);
}

class XlsxRoundTrip : public ExchangeTest, public testing::WithParamInterface<bool> {};

// Runs once with the identity cells and once without them; the prices must reach the same lines
// both times.
TEST_P(XlsxRoundTrip, PricesTypedInTheSheetComeBackExactly) {
    const bool bKeepIdentity = GetParam();
    std::string strError;
    const std::string strOut = m_dir.Path("bill.xlsx");
    ASSERT_TRUE(ExportBill(m_store, strOut, {}, strError)) << strError;
    CSheetTable exported;
    ASSERT_EQ(ReadXlsxTable(strOut, exported, strError), ESheetError::None);
    const std::string strEdited = m_dir.Path("edited.xlsx");
    // The typed prices cover a number, a text with grouped thousands, a formula result with a
    // rounding tail that must become 11.77, a change from 45 to 47, and a price equal to the
    // present one.
    WriteEditedSheet(strEdited, exported,
                     {{"211 100.100#0", "12.5"},
                      {"211 100.200#0", "t:1'250.50"},
                      {"211 100.200#1", "f:11.770000000000001"},
                      {"211 100.300#0", "47"},
                      {"214 100.100#0", "12"}},
                     bKeepIdentity);

    const CImportPlan plan = Plan(strEdited);
    ASSERT_TRUE(plan.bRead) << plan.strError;
    ApplyPriceImport(m_store, plan);
    // 211 200.100 has an empty price cell in the sheet and is not changed here: an empty cell
    // leaves the line as it is.
    CPriceMap expected = kUntouched;
    expected["211 100.100"] = {"12.50"};
    expected["211 100.200"] = {"1250.50", "11.77"};
    expected["211 100.300"] = {"47.00"};
    EXPECT_EQ(Prices(), expected);
    // Three new prices and one change; the unchanged 12.00 is no line.
    std::map<EImportAction, int> mapCounts;
    for (const CImportLine& line : plan.listLines)
        ++mapCounts[line.eAction];
    // Comparing the whole map also rules out conflicts and unmatched rows, for instance from the
    // copied rows of sums.
    EXPECT_EQ(mapCounts, (std::map<EImportAction, int>{{EImportAction::Price, 3},
                                                       {EImportAction::Change, 1}}));
}

INSTANTIATE_TEST_SUITE_P(IdentityColumns, XlsxRoundTrip, testing::Bool(),
                         [](const auto& info) { return info.param ? "Kept" : "Removed"; });

// Replaces the price field (by heading) of CSV lines whose key matches; the
// n-th line of a key is named "KEY#n".
std::string EditCsv(const std::string& strCsv,
                    const std::map<std::string, std::string>& mapPrices) {
    // Splits at each semicolon without regard to quotes, so it suits only exports whose fields
    // need none. An empty field at the end of a line is dropped.
    std::vector<std::vector<std::string>> listRows;
    std::istringstream in(strCsv);
    std::string strLine;
    while (std::getline(in, strLine)) {
        // getline cuts at the line feed and leaves the carriage return, which would otherwise
        // stick to the last field.
        if (!strLine.empty() && strLine.back() == '\r')
            strLine.pop_back();
        std::vector<std::string> listFields;
        std::istringstream fields(strLine);
        std::string strField;
        while (std::getline(fields, strField, ';'))
            listFields.push_back(strField);
        listRows.push_back(listFields);
    }
    // The price column is looked up in the first row, which must be the headings; the key has to
    // be the first field of each row.
    size_t nPrice = 0;
    for (size_t i = 0; i < listRows[0].size(); ++i)
        if (listRows[0][i] == "Preis")
            nPrice = i;
    std::map<std::string, int> mapSeen;
    std::string strOut;
    for (auto& listFields : listRows) {
        // Skips the heading row, and rows too short to have a price field.
        if (listFields.size() > nPrice && &listFields != &listRows[0]) {
            // The counter goes up for each row of a key, replaced or not, so #1 is the second line
            // even when #0 is not in the map.
            auto it =
                mapPrices.find(listFields[0] + "#" + std::to_string(mapSeen[listFields[0]]++));
            if (it != mapPrices.end())
                listFields[nPrice] = it->second;
        }
        for (size_t i = 0; i < listFields.size(); ++i)
            strOut += (i ? ";" : "") + listFields[i];
        strOut += "\r\n";
    }
    return strOut;
}

TEST_F(ExchangeTest, CsvRoundTripAndPreview) {
    std::string strError;
    const std::string strOut = m_dir.Path("bill.csv");
    ASSERT_TRUE(ExportBill(m_store, strOut, {}, strError)) << strError;
    const std::string strCsv = ReadBytes(strOut);
    // The file starts with the three bytes of the UTF-8 byte order mark; the edits below cut them
    // off with substr(3).
    ASSERT_EQ(strCsv.rfind("\xEF\xBB\xBFNPK-Position;Bezeichnung;", 0), 0u) << strCsv;
    // An unpriced line has an empty price; numbers with decimals as digits
    // over a power of ten, which every locale reads; whether a line counts,
    // in words and for the import.
    EXPECT_NE(strCsv.find("211 100.100;Aushub;211;A;10;m3;;0;ja;1;1;"), std::string::npos)
        << strCsv;
    // 2.25 is written as 225/100, since a decimal point or comma would be read differently from
    // one locale to the next.
    EXPECT_NE(strCsv.find("211 100.200;Beton;211;B;=225/100;m3;;0;ja;1;1;"), std::string::npos);
    EXPECT_NE(strCsv.find("211 100.300;Schalung;211;A;12;m2;45;540;ja;1;1;"), std::string::npos);
    EXPECT_NE(strCsv.find("214 100.100;Reserve Holz;214;R;8;h;12;96;nein;0;1;"), std::string::npos);

    // Rows shuffled by sorting: the identity columns still find each line.
    std::string strEdited = EditCsv(strCsv.substr(3), {{"211 100.100#0", "12,5"},
                                                       {"211 100.200#1", "1'250.50"},
                                                       {"211 100.300#0", "45.00"},
                                                       {"211 200.100#0", "0"}});
    // Includes the line break, so the body starts exactly at the first row of the bill.
    const std::string strHeading = strEdited.substr(0, strEdited.find("\r\n") + 2);
    std::vector<std::string> listBody;
    std::istringstream body(strEdited.substr(strHeading.size()));
    // The carriage return is still at the end of each line, so adding the line feed restores the
    // original line break.
    for (std::string strLine; std::getline(body, strLine);)
        listBody.push_back(strLine + "\n");
    std::string strShuffled = strHeading;
    // Backwards order puts the second line of 211 100.200 before the first; its price must still
    // go to the second.
    for (auto it = listBody.rbegin(); it != listBody.rend(); ++it)
        strShuffled += *it;
    const std::string strSource = m_dir.Write("edited.csv", strShuffled);

    const CImportPlan plan = Plan(strSource);
    ASSERT_TRUE(plan.bRead) << plan.strError;
    const std::vector<std::string> listText = DescribeImport(plan);
    // Three new prices and the summary. The row for 211 100.300 repeats its 45.00 and gets no
    // line.
    ASSERT_EQ(listText.size(), 4u);
    EXPECT_EQ(listText.back(), "3 neue Preise, 0 geänderte Preise, 0 ohne Treffer, 0 Konflikte");
    // After the reversal the headings are row 1, 214 100.100 is row 2 and 211 200.100 is row 3, so
    // it is the first price met, and the row number named is that of the edited file.
    EXPECT_EQ(listText[0].rfind("+ 211 200.100@1:", 0), 0u) << listText[0];
    EXPECT_NE(listText[0].find(" 0.00  (Zeile 3)"), std::string::npos) << listText[0];
    ApplyPriceImport(m_store, plan);
    CPriceMap expected = kUntouched;
    expected["211 100.100"] = {"12.50"};
    expected["211 100.200"] = {"unpriced", "1250.50"};
    expected["211 200.100"] = {"0.00"};
    EXPECT_EQ(Prices(), expected);
}

TEST_F(ExchangeTest, OnlyUnpricedKeepsPricesAndUnmatchedRowsAreNamed) {
    // A list without headings: key and price, or key, a middle field and price. Row 2 names a key
    // of two lines and prices both. Row 4 has a known key but a middle field that fits no line, so
    // it is unmatched. Rows 5 and 6 disagree.
    const std::string strSource =
        m_dir.Write("prices.tsv", "211 100.300\t50\n211 100.200\t7.25\n999 999.999\t1\n"
                                  "211 100.100\t1:99999\t3\n211 100.100\t8\n211 100.100\t9\n");
    const CImportPlan all = Plan(strSource);
    ASSERT_TRUE(all.bRead) << all.strError;
    // Keeps just the compared fields of a plan line, with a generated comparison, so that the
    // whole list can be checked at once.
    struct CSeen {
        EImportAction eAction;
        std::string strKey, strSource;
        bool operator==(const CSeen&) const = default;
    };
    std::vector<CSeen> listSeen;
    for (const CImportLine& line : all.listLines)
        listSeen.push_back({line.eAction, line.strKey, line.strSource});
    // Prices in the order the lines were first named; the unmatched rows
    // where they were read; the two prices of 211 100.100 conflict.
    const std::vector<CSeen> listExpected{
        {EImportAction::Unmatched, "999 999.999", "Zeile 3"},
        {EImportAction::Unmatched, "211 100.100", "Zeile 4"},
        {EImportAction::Change, "211 100.300", "Zeile 1"},
        {EImportAction::Price, "211 100.200", "Zeile 2"},
        {EImportAction::Price, "211 100.200", "Zeile 2"},
        {EImportAction::Conflict, "211 100.100", "Zeile 5"},
    };
    EXPECT_EQ(listSeen, listExpected);
    // The reason names both prices with their rows, so the user can find the disagreement in the
    // source.
    EXPECT_EQ(all.listLines.back().strReason,
              "verschiedene Preise: 8.00 (Zeile 5), 9.00 (Zeile 6)");

    // The first plan was never applied, so this one starts from the same store.
    const CImportPlan unpriced = Plan(strSource, true);
    ApplyPriceImport(m_store, unpriced);
    CPriceMap expected = kUntouched;
    // 211 100.300 had a price and keeps 45.00 instead of the 50 offered; the conflict on 211
    // 100.100 leaves that line unpriced.
    expected["211 100.200"] = {"7.25", "7.25"};
    EXPECT_EQ(Prices(), expected);
}

TEST_F(ExchangeTest, EarlierTenderLendsItsPrices) {
    // The earlier offer: 211 100.100 the same, 211 100.200 of two lines
    // that agree, 211 100.300 in another unit, 211 200.100 of two lines
    // that differ, 211 300.100 no longer asked for; 211 100.400 is new.
    std::vector<CFixturePosition> listNew = kNewTender;
    // One position more than the fixture's tender, of which the earlier tender knows nothing.
    listNew.push_back({"211 100.400", "Neu", "m", {{'A', {1'000, std::nullopt}}}});
    // Loads into the store that SetUp has filled already, under the same file name.
    ASSERT_TRUE(LoadInto(m_store, "Neu.01S", Tender(listNew)));
    // The quantities differ from the new tender's on purpose: 4 m3 against 10 m3 still lends the
    // price of 30.00. Key, unit and agreement of the prices decide.
    const std::string strEarlier = Tender({
        {"211 100.100", "Aushub", "m3", {{'A', {4'000, 3'000}}}},
        {"211 100.200", "Beton", "m3", {{'A', {1'000, 18'000}}, {'B', {1'000, 18'000}}}},
        {"211 100.300", "Schalung", "m3", {{'A', {1'000, 9'900}}}},
        {"211 200.100", "Mauerwerk", "m2", {{'A', {1'000, 10'000}}, {'A', {1'000, 12'000}}}},
        {"211 300.100", "Entfallen", "m2", {{'A', {1'000, 500}}}},
    });
    const std::string strSource = m_dir.Write("Alt.01S", strEarlier);

    const CImportPlan plan = Plan(strSource);
    ASSERT_TRUE(plan.bRead) << plan.strError;
    std::vector<std::string> listSeen;
    // The action is written as its number, so the expected texts depend on the order of the values
    // in EImportAction.
    for (const CImportLine& line : plan.listLines)
        listSeen.push_back(std::to_string(static_cast<int>(line.eAction)) + " " + line.strKey +
                           " " + line.strReason);
    EXPECT_EQ(listSeen, (std::vector<std::string>{
                            "2 211 100.300 Einheit m3 statt m2",
                            "3 211 200.100 verschiedene Preise: 100.00, 120.00",
                            "0 211 100.100 ",
                            "0 211 100.200 ",
                            "0 211 100.200 ",
                            "2 211 300.100 keine solche Position in dieser Ausschreibung",
                        }));
    // Index 2 is the first line that brings a price. The source is a position in a file here, not
    // a row as it is for lists and sheets.
    EXPECT_EQ(plan.listLines[2].strSource, "Position 211 100.100 in Alt.01S");
    ApplyPriceImport(m_store, plan);
    CPriceMap expected = kUntouched;
    expected["211 100.100"] = {"30.00"};
    expected["211 100.200"] = {"180.00", "180.00"};
    // The added position must appear, without a price; 211 100.300 stays at 45.00 and 211 200.100
    // stays unpriced, as their lines were turned down.
    expected["211 100.400"] = {"unpriced"};
    EXPECT_EQ(Prices(), expected);
}

// Bad sources: a message naming the row or the file, and nothing changes.
struct CBadSource {
    // Becomes part of the test's name, so it has to be unique and made of letters and digits.
    const char* pszName;
    const char* pszFile;
    std::string strBytes;
    // Only a part of the message is compared, chosen so that it shows the cause and, where there
    // is one, the row.
    const char* pszMessagePart;
};

class BadSourceTest : public ExchangeTest, public testing::WithParamInterface<CBadSource> {};

TEST_P(BadSourceTest, IsRefusedWithAMessageAndNothingChanges) {
    const CBadSource& bad = GetParam();
    std::string strBytes = bad.strBytes;
    // This word is a mark and not file content: a real workbook needs the loaded store, which
    // exists only once the test runs.
    if (strBytes == "TRUNCATED") {
        std::string strError;
        ASSERT_TRUE(ExportBill(m_store, m_dir.Path("whole.xlsx"), {}, strError));
        strBytes = ReadBytes(m_dir.Path("whole.xlsx"));
        // An archive keeps its directory at the end, so half the file has lost it while its
        // beginning still looks like a workbook.
        strBytes.resize(strBytes.size() / 2);
    }
    const std::string strSource = m_dir.Write(bad.pszFile, strBytes);
    const CImportPlan plan = Plan(strSource);
    EXPECT_FALSE(plan.bRead);
    EXPECT_NE(plan.strError.find(bad.pszMessagePart), std::string::npos) << plan.strError;
    // Applies the plan although it was not read: a refused plan has to leave the store alone even
    // then.
    ApplyPriceImport(m_store, plan);
    EXPECT_EQ(Prices(), kUntouched);
}

// Takes up row 1, so the first price in the cases below stands in row 2 of the messages.
const std::string kCsvHeading = "NPK-Position;Preis\n";

// A compound document (the container of .xls workbooks and of an XLSX with
// a password): its header, then one entry of its directory naming a
// stream.
std::string CompoundDocument(const std::string& strStream) {
    std::string strBytes = std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
    // The header fills 512 bytes, so the directory entry starts right after it; the rest of the
    // header stays zero.
    strBytes.resize(512, '\0');
    std::string strEntry;
    // Names in the directory are UTF-16 with the low byte first, so each character is followed by
    // a zero byte. This holds for plain ASCII names only.
    for (char ch : strStream)
        strEntry += std::string(1, ch) + '\0';
    strEntry.resize(128, '\0');
    // The length of the name in bytes, with its closing zero character: "Workbook" has 8
    // characters and gives 18, "EncryptedPackage" has 16 and gives 34.
    strEntry[64] = static_cast<char>(2 * strStream.size() + 2);
    strEntry[66] = 2;
    return strBytes + strEntry;
}

// The cases cover prices that cannot be read or do not fit the field, tables without headings, and
// files whose content and extension disagree. BinaryAsCsv states its length of 5, since a plain C
// string would end at the zero byte it contains. The compound documents differ in the stream name
// alone, which decides between a password message and one about the format.
INSTANTIATE_TEST_SUITE_P(
    Cases, BadSourceTest,
    testing::Values(
        CBadSource{"NotANumber", "p.csv", kCsvHeading + "211 100.100;12\n211 100.300;zwölf\n",
                   "p.csv, Zeile 3: \"zwölf\" ist kein Preis"},
        CBadSource{"GroupsOfTwoDigits", "p.csv", kCsvHeading + "211 100.100;1.25,50\n",
                   "Zeile 2: \"1.25,50\""},
        CBadSource{"TwoDecimalCommas", "p.csv", kCsvHeading + "211 100.100;1,25,5\n",
                   "Zeile 2: \"1,25,5\""},
        CBadSource{"TooLargeForTheField", "p.csv", kCsvHeading + "211 100.100;10'000'000'000\n",
                   "Zeile 2: Der Preis 10'000'000'000 der Position 211 100.100 passt nicht"},
        CBadSource{"NoHeadingRow", "p.csv", "211 100.100;12\n",
                   "fehlt die Überschriftenzeile mit den Spalten \"NPK-Position\" und \"Preis\""},
        CBadSource{"TsvBadPrice", "p.tsv", "211 100.100\t12\n211 100.200\t1 2 3\n",
                   "p.tsv, Zeile 2: \"1 2 3\" ist kein Preis"},
        CBadSource{"TextNamedXlsx", "p.xlsx", "NPK-Position;Preis\n", "keine Tabelle"},
        CBadSource{"BinaryAsCsv", "p.csv", std::string("\x01\x00\x02PK", 5), "keine Tabelle"},
        CBadSource{"PasswordProtected", "p.xlsx", CompoundDocument("EncryptedPackage"),
                   "mit einem Passwort geschützt"},
        CBadSource{"XlsNamedXlsx", "p.xlsx", CompoundDocument("Workbook"),
                   "p.xlsx ist keine XLSX-Datei, sondern eine Tabelle im Format Excel 97–2003 "
                   "(.xls)"},
        CBadSource{"Xls", "p.xls", CompoundDocument("Workbook"),
                   "Tabellen im Format Excel 97–2003 (.xls) werden nicht unterstützt"},
        CBadSource{"FlatOds", "p.fods",
                   "<?xml version=\"1.0\"?><office:document office:mimetype=\"application/"
                   "vnd.oasis.opendocument.spreadsheet\"/>",
                   "Tabellen im Format OpenDocument Flat XML (.fods) werden nicht unterstützt"},
        CBadSource{"FlatOdsNamedCsv", "p.csv",
                   "<?xml version=\"1.0\"?><office:document office:mimetype=\"application/"
                   "vnd.oasis.opendocument.spreadsheet\"/>",
                   "Tabellen im Format OpenDocument Flat XML (.fods) werden nicht unterstützt"},
        CBadSource{"Truncated", "p.xlsx", "TRUNCATED", "ist beschädigt"}),
    [](const auto& info) { return info.param.pszName; });

// A workbook whose sheet unpacks to more than the import reads: refused from
// the sizes in the archive, before anything is unpacked.
TEST_F(ExchangeTest, ZipBombIsRefusedBeforeUnpacking) {
    const std::string strPath = m_dir.Path("bomb.xlsx");
    zip_t* pZip = zip_open(strPath.c_str(), ZIP_CREATE | ZIP_TRUNCATE, nullptr);
    ASSERT_NE(pZip, nullptr);
    // Puts one part into the archive. The bytes are copied because the library reads them only
    // when the archive is closed, after the caller's string is gone.
    auto add = [pZip](const char* pszName, const std::string& strBytes) {
        char* pCopy = static_cast<char*>(std::malloc(strBytes.size()));
        std::memcpy(pCopy, strBytes.data(), strBytes.size());
        // The last argument hands the copy over to the library, which frees it; it came from
        // malloc for that reason.
        zip_source_t* pSource = zip_source_buffer(pZip, pCopy, strBytes.size(), 1);
        ASSERT_GE(zip_file_add(pZip, pszName, pSource, ZIP_FL_OVERWRITE), 0);
    };
    // The smallest chain that leads to a sheet: the workbook names a relationship, and the
    // relationship names the sheet's part.
    add("xl/workbook.xml", "<workbook><sheets><sheet r:id=\"rId1\"/></sheets></workbook>");
    add("xl/_rels/workbook.xml.rels", "<Relationships><Relationship Id=\"rId1\" "
                                      "Target=\"worksheets/sheet1.xml\"/></Relationships>");
    // One byte above the limit, so the test sits right at the boundary. Blanks compress well and
    // keep the file itself small.
    add("xl/worksheets/sheet1.xml", std::string(kMaxSheetBytes + 1, ' '));
    // Only this writes the archive to disk.
    ASSERT_EQ(zip_close(pZip), 0);
    const CImportPlan plan = Plan(strPath);
    EXPECT_FALSE(plan.bRead);
    EXPECT_NE(plan.strError.find("zu gross"), std::string::npos) << plan.strError;
}

TEST_F(ExchangeTest, ExportRefusesAnUnknownExtensionAndLeavesNoFile) {
    std::string strError;
    EXPECT_FALSE(ExportBill(m_store, m_dir.Path("bill.ods"), {}, strError));
    EXPECT_NE(strError.find(".xlsx"), std::string::npos) << strError;
    // The extension is known here but the folder does not exist, so the failure comes from writing
    // and not from choosing the format.
    EXPECT_FALSE(ExportBill(m_store, m_dir.Path("missing/bill.csv"), {}, strError));
    EXPECT_FALSE(strError.empty());
    // Lists the whole folder, so a scratch file left by a failed export would show up beside the
    // tender from SetUp.
    std::set<std::string> setNames = Listing(m_dir.Path(""));
    EXPECT_EQ(setNames, (std::set<std::string>{"Neu.01S"}));
}

// The fields of a CSV written with semicolons, quotes doubled inside
// quoted fields.
std::vector<std::vector<std::string>> CsvRows(const std::string& strCsv) {
    // Starts with one open row; each line feed outside quotes closes a row and opens the next.
    std::vector<std::vector<std::string>> listRows(1);
    std::string strField;
    bool bQuoted = false;
    for (size_t i = 0; i < strCsv.size(); ++i) {
        const char ch = strCsv[i];
        if (bQuoted) {
            // A doubled quote inside a quoted field stands for one; the second is consumed here,
            // so it cannot end the field.
            if (ch == '"' && i + 1 < strCsv.size() && strCsv[i + 1] == '"')
                strField += strCsv[++i];
            else if (ch == '"')
                bQuoted = false;
            else
                strField += ch;
        } else if (ch == '"') {
            bQuoted = true;
        } else if (ch == ';') {
            listRows.back().push_back(strField);
            strField.clear();
        } else if (ch == '\n') {
            // The last field of a row has no semicolon after it and is stored here. The text
            // therefore has to end with a line break, or its last field would be lost.
            listRows.back().push_back(strField);
            strField.clear();
            listRows.emplace_back();
        } else if (ch != '\r') {
            strField += ch;
        }
    }
    // The final line break opens a row that stays empty; it is no row of the table.
    if (listRows.back().empty())
        listRows.pop_back();
    return listRows;
}

// Texts that a spreadsheet would read as a formula are written so that it
// keeps them as text; numbers, negative ones too, stay numbers; and the
// import reads its texts back as the tender has them.
TEST_F(ExchangeTest, CsvKeepsTextsThatLookLikeFormulasAsText) {
    // The titles begin with each of the characters =, +, -, @ and tab; the last one has its equals
    // sign in the middle and must stay as it is. One line has the kind "-", and one a negative
    // quantity.
    const std::vector<CFixturePosition> listTender{
        {"211 100.100", "=WEBSERVICE(\"http://a.b/\")", "m3", {{'A', {10'000, 4'500}}}},
        {"211 100.200", "=A1", "m3", {{'A', {5'500, std::nullopt}}, {'-', {2'500, std::nullopt}}}},
        {"211 100.300", "+41 Beton", "m2", {{'A', {-3'000, 1'000}}}},
        {"211 100.400", "-Schalung", "m2", {{'A', {1'000, std::nullopt}}}},
        {"211 100.500", "@SUMME", "m2", {{'A', {1'000, std::nullopt}}}},
        {"211 100.600", "\tTab", "m2", {{'A', {1'000, std::nullopt}}}},
        {"211 100.700", "Mauerwerk = 2 Lagen", "m2", {{'A', {1'000, std::nullopt}}}},
    };
    CSiaStore store;
    ASSERT_TRUE(LoadInto(store, "Formel.01S", Tender(listTender)));
    const CSiaPosition* pNegative = store.FindPosition("211 100.300");
    ASSERT_NE(pNegative, nullptr);
    // Makes sure that the quantity is still negative after loading, since the check of "-3" below
    // would otherwise prove nothing.
    ASSERT_LT(pNegative->m_listQuantities.at(0)->m_nQuantity, 0);
    std::string strError;
    const std::string strOut = m_dir.Path("formel.csv");
    ASSERT_TRUE(ExportBill(store, strOut, {}, strError)) << strError;
    const std::string strCsv = ReadBytes(strOut);
    ASSERT_EQ(strCsv.rfind("\xEF\xBB\xBF", 0), 0u);
    const auto listRows = CsvRows(strCsv.substr(3));
    // The headings and eight lines, as 211 100.200 has two. The CSV has no rows of sums.
    ASSERT_EQ(listRows.size(), 9u) << strCsv;
    const std::vector<std::string>& listHeading = listRows[0];
    // An unknown heading gives the number of columns, which the checks below catch before it is
    // used as an index.
    auto column = [&listHeading](const std::string& strHeading) {
        const auto it = std::find(listHeading.begin(), listHeading.end(), strHeading);
        return static_cast<size_t>(it - listHeading.begin());
    };
    const size_t nTitle = column("Bezeichnung"), nKind = column("Art"),
                 nQuantity = column("Vorausmass"), nPrice = column("Preis"),
                 nAmount = column("Betrag");
    ASSERT_LT(nAmount, listHeading.size()) << strCsv;
    ASSERT_LT(nKind, listHeading.size()) << strCsv;
    // A guarded text gets an apostrophe in front, the kind "-" too. Numbers get none: -3 at 10
    // gives -30. Fractions are written as formulas on purpose, so 5.5 is "=55/10".
    const struct {
        size_t nRow;
        const char* pszTitle;
        const char* pszKind;
        const char* pszQuantity;
        const char* pszAmount;
    } arrCases[] = {
        {1, "'=WEBSERVICE(\"http://a.b/\")", "A", "10", "450"},
        {2, "'=A1", "A", "=55/10", "0"},
        {3, "'=A1", "'-", "=25/10", "0"},
        {4, "'+41 Beton", "A", "-3", "-30"},
        {5, "'-Schalung", "A", "1", "0"},
        {6, "'@SUMME", "A", "1", "0"},
        {7, "'\tTab", "A", "1", "0"},
        {8, "Mauerwerk = 2 Lagen", "A", "1", "0"},
    };
    for (const auto& c : arrCases) {
        SCOPED_TRACE(c.pszTitle);
        const std::vector<std::string>& listFields = listRows.at(c.nRow);
        ASSERT_GT(listFields.size(), nAmount);
        EXPECT_EQ(listFields[nTitle], c.pszTitle);
        EXPECT_EQ(listFields[nKind], c.pszKind);
        EXPECT_EQ(listFields[nQuantity], c.pszQuantity);
        EXPECT_EQ(listFields[nAmount], c.pszAmount);
    }
    EXPECT_EQ(listRows[4][nPrice], "10");

    // Sorted in a spreadsheet and without the identity columns, the rows
    // find their lines by key, kind and quantity: the guarded kind "-" too.
    std::string strEdited;
    // Row 0 is the headings and is shortened like the others. The fields are joined again without
    // quotes, which works because none of them contains a semicolon.
    for (size_t i = 0; i < listRows.size(); ++i) {
        std::vector<std::string> listFields = listRows[i];
        // Cuts the last three columns, so neither file nor offset can lead a row to its line.
        listFields.resize(listFields.size() - 3);
        if (i == 2)
            listFields[nPrice] = "8.00"; // the "A" line of 211 100.200
        if (i == 3)
            listFields[nPrice] = "7.00"; // its "-" line
        std::string strLine;
        for (size_t j = 0; j < listFields.size(); ++j)
            strLine += (j ? ";" : "") + listFields[j];
        strEdited += strLine + "\r\n";
    }
    // The two lines of 211 100.200 in the other order: the "-" row first
    // would take the "A" line if its kind were not read as "-".
    const size_t nSecond = strEdited.find("211 100.200");
    const size_t nThird = strEdited.find("211 100.200", nSecond + 1);
    ASSERT_NE(nThird, std::string::npos);
    const size_t nThirdEnd = strEdited.find("\r\n", nThird) + 2;
    // The row is copied with its line break before it is erased. It is then put back further up,
    // at a position that the erasing has not moved.
    const std::string strThird = strEdited.substr(nThird, nThirdEnd - nThird);
    strEdited.erase(nThird, strThird.size());
    strEdited.insert(nSecond, strThird);
    const std::string strSource = m_dir.Write("sorted.csv", strEdited);
    const CImportPlan plan = PlanPriceImport(store, strSource, {}, m_ui);
    ASSERT_TRUE(plan.bRead) << plan.strError;
    ApplyPriceImport(store, plan);
    const CSiaPosition* pTwo = store.FindPosition("211 100.200");
    // The lines keep their order in the store; only the rows of the file were swapped. So 8.00
    // belongs to index 0 and 7.00 to index 1.
    EXPECT_EQ(pTwo->m_listQuantities[1]->m_chKind, '-');
    EXPECT_EQ(FormatCents(pTwo->m_listQuantities[0]->m_nPriceCents), "8.00");
    EXPECT_EQ(FormatCents(pTwo->m_listQuantities[1]->m_nPriceCents), "7.00");
}

// A file at the target that its owner made read-only stays unless the
// caller says it may be replaced; a writable one is replaced.
TEST_F(ExchangeTest, ExportKeepsAReadOnlyTargetUnlessToldToReplaceIt) {
    for (const char* pszName : {"bill.xlsx", "bill.csv"}) {
        SCOPED_TRACE(pszName);
        // The content serves as a mark: as long as it reads "kept", the target was not written.
        const std::string strOut = m_dir.Write(pszName, "kept");
        // Sets exactly these permissions, which takes the right to write from the owner as well.
        std::filesystem::permissions(strOut, std::filesystem::perms::owner_read |
                                                 std::filesystem::perms::group_read |
                                                 std::filesystem::perms::others_read);
        ASSERT_TRUE(ExportTargetIsReadOnly(strOut));
        std::string strError;
        EXPECT_FALSE(ExportBill(m_store, strOut, {}, strError));
        EXPECT_EQ(strError, strOut + " ist schreibgeschützt und wurde nicht ersetzt.");
        EXPECT_EQ(ReadBytes(strOut), "kept");
        // The refused export may not leave a scratch file beside the target either.
        EXPECT_EQ(Listing(m_dir.Path("")), (std::set<std::string>{"Neu.01S", pszName}));

        CExportOptions options;
        options.bReplaceReadOnly = true;
        ASSERT_TRUE(ExportBill(m_store, strOut, options, strError)) << strError;
        EXPECT_NE(ReadBytes(strOut), "kept");
        // The new file does not take over the read-only state, so the next export succeeds with
        // the default options.
        EXPECT_FALSE(ExportTargetIsReadOnly(strOut));
        ASSERT_TRUE(ExportBill(m_store, strOut, {}, strError)) << strError;
        // Clears the folder for the second format, whose listing expects just the tender and its
        // own file.
        std::filesystem::remove(strOut);
    }
    // A target that does not exist yet is not read-only, so a first export is not held up.
    EXPECT_FALSE(ExportTargetIsReadOnly(m_dir.Path("none.xlsx")));
}

// A bill longer than a sheet holds is refused whole: no part of it passes
// for the bill, and a file at the target stays as it was.
TEST_F(ExchangeTest, BillLongerThanASheetIsRefused) {
    // The rows above the bill take five of the sheet's rows, the sums below
    // it three and one for the chapter whose lines count.
    constexpr size_t kSheetRows = 1'048'576;
    // Nine rows besides the bill itself. With the fixture's seven lines that makes 16, the last
    // sheet row in the test of the workbook above.
    constexpr size_t kAround = 5 + 3 + 1;
    CSiaPosition* pPosition = m_store.FindPosition("211 100.100");
    ASSERT_NE(pPosition, nullptr);
    const CSiaQuantityLine line = *pPosition->m_listQuantities.at(0);
    // Not the number of lines but of rows: a position without lines takes a row as well.
    const size_t nRows = BillRows(m_store).size();
    pPosition->m_listQuantities.reserve(kSheetRows);
    // Fills up to 1048568 rows, one more than fit beside the nine others.
    for (size_t n = nRows; n < kSheetRows - kAround + 1; ++n)
        pPosition->m_listQuantities.push_back(std::make_unique<CSiaQuantityLine>(line));
    ASSERT_EQ(BillRows(m_store).size(), kSheetRows - kAround + 1);
    const std::string strOut = m_dir.Write("bill.xlsx", "earlier");
    std::string strError;
    EXPECT_FALSE(ExportBill(m_store, strOut, {}, strError));
    // 1048568 and 9 make 1048577, one above the limit: the message counts the whole sheet, not the
    // bill alone.
    EXPECT_EQ(strError, strOut + " wurde nicht geschrieben: Das Leistungsverzeichnis braucht "
                                 "1'048'577 Zeilen, ein Tabellenblatt fasst höchstens 1'048'576.");
    EXPECT_EQ(ReadBytes(strOut), "earlier");
    // Also shows that nothing was begun and left behind under a scratch name.
    EXPECT_EQ(Listing(m_dir.Path("")), (std::set<std::string>{"Neu.01S", "bill.xlsx"}));
}

#ifdef __linux__
// Someone who may write in the target's folder swaps a link to another
// file in at the export's scratch name the moment it is created. The export
// writes through the file it created, never through the name: the other
// file stays as it was.
class ExportScratchAttack : public ExchangeTest, public testing::WithParamInterface<const char*> {};

TEST_P(ExportScratchAttack, LinkAtTheScratchNameLeadsNowhere) {
    CTempDir victimDir;
    // Known content and permissions that only the owner has; both are compared at the end.
    const std::string strVictim = victimDir.Write("secret", "root's own");
    std::filesystem::permissions(strVictim, std::filesystem::perms::owner_read |
                                                std::filesystem::perms::owner_write);
    // A folder of its own, so the watch sees what the exports create and not the fixture's tender.
    const std::string strFolder = m_dir.Path("out");
    std::filesystem::create_directories(strFolder);

    const int nWatch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(nWatch, 0);
    // The watch is set before the thread and the first export start, so events that come early
    // wait in the queue.
    ASSERT_GE(::inotify_add_watch(nWatch, strFolder.c_str(), IN_CREATE), 0);
    // Both are shared between the threads and therefore atomic.
    std::atomic<bool> bStop{false};
    std::atomic<int> nSwapped{0};
    std::thread attacker([&] {
        // Aligned for the event structure, because the bytes are read through a pointer to it.
        alignas(inotify_event) char buffer[4096];
        while (!bStop) {
            pollfd poll{nWatch, POLLIN, 0};
            // Waits 20 ms at most, so the thread sees bStop soon after it is set even when nothing
            // happens in the folder.
            if (::poll(&poll, 1, 20) <= 0)
                continue;
            const ssize_t nRead = ::read(nWatch, buffer, sizeof(buffer));
            // One read may deliver several events. When it fails it returns -1 and the loop does
            // not start.
            for (ssize_t nAt = 0; nAt < nRead;) {
                const auto* pEvent = reinterpret_cast<const inotify_event*>(buffer + nAt);
                const std::string strName = pEvent->len ? pEvent->name : "";
                // Picks the scratch names by this part and lets the finished target pass.
                if (strName.find(".tessaro-") != std::string::npos) {
                    const std::string strPath = strFolder + "/" + strName;
                    // The name has to be free before a link can take it. Only a swap in which both
                    // steps succeed is counted; the new link raises an event too, so the count can
                    // exceed the number of exports.
                    if (::unlink(strPath.c_str()) == 0 &&
                        ::symlink(strVictim.c_str(), strPath.c_str()) == 0)
                        ++nSwapped;
                }
                // Events differ in length, since the name follows the fixed part; the next one
                // starts after both.
                nAt += static_cast<ssize_t>(sizeof(inotify_event) + pEvent->len);
            }
        }
    });
    // The attacker may come late on a busy machine: a few exports, each of
    // which it has its chance at.
    for (int nExport = 0; nExport < 10 && ReadBytes(strVictim) == "root's own"; ++nExport) {
        std::string strError;
        // The result is not checked: an export may fail when its scratch name is swapped. What
        // matters is the other file.
        ExportBill(m_store, strFolder + "/" + GetParam(), {}, strError);
    }
    // The thread must have ended before the descriptor it polls is closed and the count is judged.
    bStop = true;
    attacker.join();
    ::close(nWatch);
    // Without a single swap the checks below would pass and show nothing.
    ASSERT_GT(nSwapped.load(), 0);
    EXPECT_EQ(ReadBytes(strVictim), "root's own");
    const auto info = std::filesystem::status(strVictim);
    // Permissions set through the name instead of the open file would reach the other file even if
    // its content stayed the same.
    EXPECT_EQ(info.permissions(),
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

// Names the tests by what follows "bill.", so xlsx and csv, because a dot is not allowed in a test
// name.
INSTANTIATE_TEST_SUITE_P(Formats, ExportScratchAttack, testing::Values("bill.xlsx", "bill.csv"),
                         [](const auto& info) { return std::string(info.param).substr(5); });
#endif

} // namespace
} // namespace tessaro
