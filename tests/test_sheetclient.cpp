// Our spreadsheets in LibreOffice, edited as estimators edit them: prices
// pasted from elsewhere, columns deleted, rows sorted and filtered, cells
// emptied, sheets saved as XLSX, ODS and CSV. For every case the prices the
// sheet shows must sit on the same tender lines after the import, and the
// total LibreOffice computes must be the total of "tessaro-cli totals".

#include "csheetclient.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <set>
#include <sstream>

namespace tessaro::test {
namespace {

namespace fs = std::filesystem;

constexpr const char* kXlsxFilter = "Calc MS Excel 2007 XML";

// A number of the values LibreOffice wrote: no grouping, a point (or the
// comma of a cell formatted for a locale that writes one).
std::optional<double> Number(std::string strField) {
    if (strField.empty())
        return std::nullopt;
    if (strField.find('.') == std::string::npos && strField.find(',') == strField.rfind(','))
        std::replace(strField.begin(), strField.end(), ',', '.');
    size_t nEnd = 0;
    try {
        const double dValue = std::stod(strField, &nEnd);
        if (nEnd == strField.size())
            return dValue;
    } catch (const std::exception&) {
    }
    return std::nullopt;
}

long long Cents(double dValue) {
    return std::llround(dValue * 100.0);
}

class SheetClientTest : public testing::Test {
protected:
    static void SetUpTestSuite() { s_bReady = CSheetClient::Start(); }
    static void TearDownTestSuite() { CSheetClient::Stop(); }
    void SetUp() override {
        if (!s_bReady)
            GTEST_SKIP() << "LibreOffice (soffice) is not installed";
        CopyExample(m_dir.Path(""));
    }

    std::string Path(const std::string& strName) const { return m_dir.Path(strName); }
    CCliRun Cli(const std::vector<std::string>& listArgs) const {
        return RunCli(listArgs, m_dir.Path(""));
    }

    // Opens the sheet in LibreOffice, runs strBody on it (the document is
    // oDoc, the bill's sheet oBill), recalculates, saves it as strSaved
    // with the filter given and its values as values-SHEET.csv.
    // A CSV is opened with the import filter's options strOpenOptions.
    void EditInLibreOffice(const std::string& strSheet, const std::string& strBody,
                           const std::string& strSaved, const std::string& strFilter = kXlsxFilter,
                           const std::string& strOptions = "",
                           const std::string& strOpenOptions = "") {
        const std::string strOpen =
            strOpenOptions.empty() ? "OpenDoc(" + CSheetClient::BasicString(Path(strSheet)) + ")"
                                   : "OpenDocWith(" + CSheetClient::BasicString(Path(strSheet)) +
                                         ", \"Text - txt - csv (StarCalc)\", " +
                                         CSheetClient::BasicString(strOpenOptions) + ")";
        const std::string strMacro = "    oDoc = " + strOpen +
                                     "\n"
                                     "    oBill = Bill(oDoc)\n" +
                                     strBody +
                                     "\n    oDoc.calculateAll()\n"
                                     "    SaveAs(oDoc, " +
                                     CSheetClient::BasicString(Path(strSaved)) + ", " +
                                     CSheetClient::BasicString(strFilter) + ", " +
                                     CSheetClient::BasicString(strOptions) +
                                     ")\n"
                                     "    SaveValues(oDoc, " +
                                     CSheetClient::BasicString(Path("values.csv")) +
                                     ")\n"
                                     "    oDoc.close(True)\n";
        std::string strError;
        ASSERT_TRUE(CSheetClient::RunMacro(strMacro, strError)) << strError;
    }

    // The tender line of a row of the bill: by its hidden columns where the
    // sheet still has them, else by its key and its visible codes, which
    // tell the lines of the example apart.
    const CTenderLine* LineOfRow(const CSheetValues& values,
                                 const std::vector<std::string>& listRow,
                                 const std::vector<CTenderLine>& listLines) const {
        const size_t nFile = values.Column("tessaro-file"),
                     nOffset = values.Column("tessaro-offset");
        const std::string strKey = CSheetValues::Field(listRow, 0);
        std::vector<const CTenderLine*> listFound;
        for (const CTenderLine& line : listLines) {
            if (line.strKey != strKey)
                continue;
            if (nFile != std::string::npos && nOffset != std::string::npos) {
                if (Number(CSheetValues::Field(listRow, nFile)) == line.nFile &&
                    Number(CSheetValues::Field(listRow, nOffset)) == line.nOffset)
                    listFound.push_back(&line);
                continue;
            }
            bool bSame =
                CSheetValues::Field(listRow, values.Column("Art")) == line.strKind &&
                Number(CSheetValues::Field(listRow, values.Column("Vorausmass"))) == line.dQuantity;
            // The codes the sheet still has.
            for (const auto& [strHeading, strCode] :
                 std::vector<std::pair<std::string, std::string>>{{m_strChapterHeading, "chapter"},
                                                                  {"OGL", "ogl"},
                                                                  {"PSL", "psl"},
                                                                  {"VARG", "varg"},
                                                                  {"VAR", "var"},
                                                                  {"EKG", "ekg"},
                                                                  {"ET", "et"}})
                bSame = bSame && (values.Column(strHeading) == std::string::npos ||
                                  CSheetValues::Field(listRow, values.Column(strHeading)) ==
                                      line.mapCodes.at(strCode));
            if (bSame)
                listFound.push_back(&line);
        }
        EXPECT_EQ(listFound.size(), 1u) << "row of " << strKey;
        return listFound.size() == 1 ? listFound.front() : nullptr;
    }

    // Where the sheet may differ from the tender: the positions whose price
    // the import left as the tender has it, and by how much each chapter of
    // the sheet differs (for an edit the import does not take).
    struct CExpectedDifference {
        std::set<std::string> setKept;
        std::map<std::string, long long> mapChapterCents;
        long long TotalCents() const {
            long long nCents = 0;
            for (const auto& [strChapter, nDifference] : mapChapterCents)
                nCents += nDifference;
            return nCents;
        }
        long long ChapterCents(const std::string& strChapter) const {
            const auto it = mapChapterCents.find(strChapter);
            return it == mapChapterCents.end() ? 0 : it->second;
        }
    };

    // Every price the sheet shows sits on its line of the tender, rounded
    // to the cent as the tender keeps it, and every line the sheet shows
    // without a price has none (but the positions the import left).
    // LibreOffice's totals are those of the tool, but for the difference
    // expected.
    void ExpectSheetAgreesWithTender(const CSheetValues& values,
                                     const CExpectedDifference& difference = {}) const {
        const std::set<std::string>& setKept = difference.setKept;
        ASSERT_LT(values.nHeading, values.listBill.size()) << "no heading row in the bill";
        const std::vector<CTenderLine> listLines = TenderLines(Path(""), m_strTender);
        const size_t nPrice = values.Column("Preis");
        ASSERT_NE(nPrice, std::string::npos);
        size_t nRows = 0;
        for (size_t i = values.nHeading + 1; i < values.listBill.size(); ++i) {
            const std::vector<std::string>& listRow = values.listBill[i];
            const std::string strKey = CSheetValues::Field(listRow, 0);
            // Rows of positions of text only have no quantity; the rows of
            // sums below the bill have no key.
            if (strKey.empty() || CSheetValues::Field(listRow, values.Column("Vorausmass")).empty())
                continue;
            SCOPED_TRACE("sheet row " + std::to_string(i + 1) + ", " + strKey);
            ++nRows;
            if (setKept.count(strKey))
                continue;
            const CTenderLine* pLine = LineOfRow(values, listRow, listLines);
            if (!pLine)
                continue;
            const std::optional<double> dPrice = Number(CSheetValues::Field(listRow, nPrice));
            EXPECT_EQ(pLine->bPriced, dPrice.has_value());
            if (dPrice) {
                EXPECT_EQ(Cents(pLine->dPrice), Cents(*dPrice));
            }
        }
        EXPECT_EQ(nRows, listLines.size());

        const CTenderTotals totals = TenderTotals(Path(""), m_strTender);
        ExpectBillSums(values, totals, difference);
        size_t nChapters = 0;
        bool bTotal = false;
        for (const std::vector<std::string>& listRow : values.listTotals) {
            const std::string strLabel = CSheetValues::Field(listRow, 0);
            const std::optional<double> dAmount = Number(CSheetValues::Field(listRow, 2));
            if (totals.mapChapters.count(strLabel)) {
                ++nChapters;
                ASSERT_TRUE(dAmount) << strLabel << ": " << CSheetValues::Field(listRow, 2);
                EXPECT_EQ(Cents(*dAmount) - difference.ChapterCents(strLabel),
                          Cents(totals.mapChapters.at(strLabel)))
                    << strLabel;
            }
            if (CSheetValues::Field(listRow, 1) == "Total") {
                bTotal = true;
                ASSERT_TRUE(dAmount) << CSheetValues::Field(listRow, 2);
                EXPECT_EQ(Cents(*dAmount) - difference.TotalCents(), Cents(totals.dTotal));
            }
        }
        EXPECT_EQ(nChapters, totals.mapChapters.size());
        EXPECT_TRUE(bTotal) << "no total on the totals sheet";
    }

    // The sums below the bill: one per chapter label, the total, and the
    // total of the rows a filter shows (all of them here).
    void ExpectBillSums(const CSheetValues& values, const CTenderTotals& totals,
                        const CExpectedDifference& difference) const {
        const size_t nChapter = values.Column(m_strChapterHeading),
                     nTitle = values.Column("Bezeichnung"), nAmount = values.Column("Betrag");
        ASSERT_NE(nChapter, std::string::npos);
        ASSERT_NE(nTitle, std::string::npos);
        ASSERT_NE(nAmount, std::string::npos);
        std::set<std::string> setChapters;
        size_t nTotals = 0;
        for (size_t i = values.nHeading + 1; i < values.listBill.size(); ++i) {
            const std::vector<std::string>& listRow = values.listBill[i];
            if (!CSheetValues::Field(listRow, 0).empty())
                continue;
            const std::string strChapter = CSheetValues::Field(listRow, nChapter);
            const std::string strTitle = CSheetValues::Field(listRow, nTitle);
            const std::optional<double> dAmount = Number(CSheetValues::Field(listRow, nAmount));
            if (!strChapter.empty()) {
                ASSERT_TRUE(totals.mapChapters.count(strChapter)) << strChapter;
                ASSERT_TRUE(dAmount) << strChapter << ": " << CSheetValues::Field(listRow, nAmount);
                EXPECT_EQ(Cents(*dAmount) - difference.ChapterCents(strChapter),
                          Cents(totals.mapChapters.at(strChapter)))
                    << strChapter;
                setChapters.insert(strChapter);
            } else if (strTitle == "Total" || strTitle == "Total der angezeigten Zeilen") {
                ++nTotals;
                ASSERT_TRUE(dAmount) << strTitle << ": " << CSheetValues::Field(listRow, nAmount);
                EXPECT_EQ(Cents(*dAmount) - difference.TotalCents(), Cents(totals.dTotal))
                    << strTitle;
            }
        }
        EXPECT_EQ(setChapters.size(), totals.mapChapters.size());
        EXPECT_EQ(nTotals, 2u);
    }

    static inline bool s_bReady = false;
    CTempDir m_dir;
    // The tender of the test and the heading of its chapter column.
    std::string m_strTender = "Muster.01S";
    std::string m_strChapterHeading = "BKP";
};

// Basic that gives every quantity line a price: its own (12.34 where it
// has none) times strFactor, not rounded to the cent.
std::string ScaledPrices(const std::string& strFactor) {
    return R"basic(
    nPrice = ColumnOf(oBill, "Preis")
    nQuantity = ColumnOf(oBill, "Vorausmass")
    For i = HeadingRow(oBill) + 1 To LastRow(oBill)
        If oBill.getCellByPosition(0, i).getString() <> "" And oBill.getCellByPosition(nQuantity, i).getString() <> "" Then
            oCell = oBill.getCellByPosition(nPrice, i)
            If oCell.getString() = "" Then oCell.setValue(12.34)
            oCell.setValue(oCell.getValue() * )basic" +
           strFactor + R"basic()
        End If
    Next
)basic";
}

// Prices pasted as the values of a formula (the price times 1.0735, not
// rounded to the cent): the tender rounds each to the cent, and the sheet
// computes with the rounded price, so LibreOffice's total is the tender's.
// The import names every price it rounded.
TEST_F(SheetClientTest, UnroundedPricesComputeAsTheTender) {
    ASSERT_EQ(Cli({"export", "Muster.01S", "bill.xlsx"}).nStatus, 0);
    EditInLibreOffice("bill.xlsx", ScaledPrices("1.0735"), "priced.xlsx");
    const CSheetValues values = ReadValues(Path("values"));
    ASSERT_LT(values.nHeading, values.listBill.size());

    // The dry run names each price it rounds, and changes nothing.
    size_t nUnrounded = 0;
    for (size_t i = values.nHeading + 1; i < values.listBill.size(); ++i) {
        const std::string strPrice =
            CSheetValues::Field(values.listBill[i], values.Column("Preis"));
        const std::optional<double> dPrice = Number(strPrice);
        nUnrounded += dPrice && std::fabs(*dPrice * 100 - std::round(*dPrice * 100)) > 1e-6;
    }
    ASSERT_GT(nUnrounded, 20u);
    const std::string strBefore = ReadBytes(Path("Muster.01S"));
    CCliRun run = Cli({"import-prices", "--dry-run", "Muster.01S", "priced.xlsx"});
    ASSERT_EQ(run.nStatus, 0) << run.strErr;
    size_t nNamed = 0;
    for (size_t nAt = 0; (nAt = run.strOut.find("gerundet: ", nAt)) != std::string::npos; ++nAt)
        ++nNamed;
    EXPECT_EQ(nNamed, nUnrounded) << run.strOut;
    EXPECT_EQ(ReadBytes(Path("Muster.01S")), strBefore);

    run = Cli({"import-prices", "Muster.01S", "priced.xlsx"});
    ASSERT_EQ(run.nStatus, 0) << run.strErr;
    ExpectSheetAgreesWithTender(values);
}

// Kinds Q, R, S, W and variants not chosen look as in the grid: the amount
// in brackets and grey, "nein" in the column of what counts. The sums below
// the bill add only the lines that count, and the last of them follows a
// filter: filtered to one chapter it shows that chapter's total.
TEST_F(SheetClientTest, LinesThatDoNotCountAreMarkedAndLeftOutOfTheSums) {
    ASSERT_EQ(Cli({"export", "Muster.01S", "bill.xlsx"}).nStatus, 0);
    EditInLibreOffice("bill.xlsx",
                      R"basic(
    nAmount = ColumnOf(oBill, "Betrag")
    nCounted = ColumnOf(oBill, "Zählt")
    nTitle = ColumnOf(oBill, "Bezeichnung")
    nChapter = ColumnOf(oBill, "BKP")
    nLastData = HeadingRow(oBill)
    For i = HeadingRow(oBill) + 1 To LastRow(oBill)
        If oBill.getCellByPosition(0, i).getString() <> "" Then nLastData = i
        If oBill.getCellByPosition(nTitle, i).getString() = "Total der angezeigten Zeilen" Then nShown = i
    Next
    ' The variant not chosen, and a line that counts.
    nRow = RowOf(oBill, "211 245.100", 1)
    Fact("not counted: " & oBill.getCellByPosition(nAmount, nRow).getString() & " | " & oBill.getCellByPosition(nCounted, nRow).getString())
    nRow = RowOf(oBill, "211 245.100", 0)
    Fact("counted: " & oBill.getCellByPosition(nAmount, nRow).getString() & " | " & oBill.getCellByPosition(nCounted, nRow).getString())
    nSum = 0
    For i = HeadingRow(oBill) + 1 To nLastData
        nSum = nSum + oBill.getCellByPosition(nAmount, i).getValue()
    Next
    Fact("column sum:" & Str(nSum))
    Fact("shown:" & Str(oBill.getCellByPosition(nAmount, nShown).getValue()))
    ' Filtered to chapter 214.00.
    oRange = oBill.getCellRangeByPosition(0, HeadingRow(oBill), nCounted, nLastData)
    oFilter = oRange.createFilterDescriptor(True)
    Dim aFields(0) As New com.sun.star.sheet.TableFilterField
    aFields(0).Field = nChapter
    aFields(0).Operator = com.sun.star.sheet.FilterOperator.EQUAL
    aFields(0).IsNumeric = False
    aFields(0).StringValue = "214.00"
    oFilter.setFilterFields(aFields())
    oFilter.ContainsHeader = True
    oRange.filter(oFilter)
    oDoc.calculateAll()
    Fact("filtered:" & Str(oBill.getCellByPosition(nAmount, nShown).getValue()))
    ' And shown whole again.
    oRange.filter(oRange.createFilterDescriptor(True))
)basic",
                      "bill-lo.xlsx");
    const std::vector<std::string> listFacts = CSheetClient::Facts();
    ASSERT_EQ(listFacts.size(), 5u);
    EXPECT_EQ(listFacts[0], "not counted: (11,232.00) | nein");
    EXPECT_EQ(listFacts[1], "counted: 6,006.00 | ja");
    const CTenderTotals totals = TenderTotals(Path(""), "Muster.01S");
    auto value = [](const std::string& strFact) {
        return Cents(std::stod(strFact.substr(strFact.find(':') + 1)));
    };
    // Adding up the amount column counts what the offer does not.
    EXPECT_GT(value(listFacts[2]), Cents(totals.dTotal));
    EXPECT_EQ(value(listFacts[3]), Cents(totals.dTotal));
    EXPECT_EQ(value(listFacts[4]), Cents(totals.mapChapters.at("214.00")));

    const CCliRun run = Cli({"import-prices", "Muster.01S", "bill-lo.xlsx"});
    ASSERT_EQ(run.nStatus, 0) << run.strErr;
    ExpectSheetAgreesWithTender(ReadValues(Path("values")));
}

// Only the prices are the contractor's: the sheet is protected without a
// password, the price cells are not. A quantity changed and a price emptied
// all the same (the protection lifted) are named by the import: the
// quantity stays the planner's, the emptied price stays unless the user
// asks to take it as "no price". The sheet's total then differs from the
// tender's by exactly what was not taken.
TEST_F(SheetClientTest, EditsTheImportDoesNotTakeAreNamed) {
    ASSERT_EQ(Cli({"export", "Muster.01S", "bill.xlsx"}).nStatus, 0);
    EditInLibreOffice("bill.xlsx",
                      R"basic(
    nPrice = ColumnOf(oBill, "Preis")
    nQuantity = ColumnOf(oBill, "Vorausmass")
    nRow = RowOf(oBill, "211 151.200", 0)
    Fact("protected " & oBill.isProtected() & " " & oDoc.Sheets.getByIndex(1).isProtected())
    Fact("price locked " & oBill.getCellByPosition(nPrice, nRow).CellProtection.IsLocked)
    Fact("quantity locked " & oBill.getCellByPosition(nQuantity, nRow).CellProtection.IsLocked)
    oBill.unprotect("")
    oBill.getCellByPosition(nQuantity, nRow).setValue(450)
    oBill.getCellByPosition(nPrice, RowOf(oBill, "211 151.100", 0)).clearContents(5)
)basic",
                      "edited.xlsx");
    EXPECT_EQ(CSheetClient::Facts(),
              (std::vector<std::string>{"protected True True", "price locked False",
                                        "quantity locked True"}));
    const CSheetValues values = ReadValues(Path("values"));
    const std::vector<CTenderLine> listLines = TenderLines(Path(""), "Muster.01S");
    auto lineName = [&listLines](const std::string& strKey) {
        for (const CTenderLine& line : listLines)
            if (line.strKey == strKey)
                return strKey + "@" + std::to_string(line.nFile) + ":" +
                       std::to_string(line.nOffset);
        return std::string("no line ") + strKey;
    };
    // "Zeile 12": the sheet's row of a position, as the user sees it.
    auto sheetRow = [&values](const std::string& strKey) {
        for (size_t i = 0; i < values.listBill.size(); ++i)
            if (CSheetValues::Field(values.listBill[i], 0) == strKey)
                return "Zeile " + std::to_string(i + 1);
        return std::string("no row");
    };
    const std::string strBefore = ReadBytes(Path("Muster.01S"));
    CCliRun run = Cli({"import-prices", "--dry-run", "Muster.01S", "edited.xlsx"});
    ASSERT_EQ(run.nStatus, 0) << run.strErr;
    EXPECT_NE(run.strOut.find("# " + lineName("211 151.200") + "  (" + sheetRow("211 151.200") +
                              "): Menge geändert: wird nicht übernommen (420.000 → 450.000)"),
              std::string::npos)
        << run.strOut;
    EXPECT_NE(run.strOut.find("# " + lineName("211 151.100") + "  (" + sheetRow("211 151.100") +
                              "): Preis geleert: bleibt"),
              std::string::npos)
        << run.strOut;
    EXPECT_EQ(ReadBytes(Path("Muster.01S")), strBefore);

    // The sheet counts 30 m3 more of 24.80, and 85.5 m3 of 18.40 less.
    run = Cli({"import-prices", "Muster.01S", "edited.xlsx"});
    ASSERT_EQ(run.nStatus, 0) << run.strErr;
    ExpectSheetAgreesWithTender(values, {{"211 151.100"}, {{"211.00", 74400 - 157320}}});

    run = Cli({"import-prices", "--clear-emptied", "Muster.01S", "edited.xlsx"});
    ASSERT_EQ(run.nStatus, 0) << run.strErr;
    EXPECT_NE(run.strOut.find("- " + lineName("211 151.100") + "  18.40 -> ohne Preis  (" +
                              sheetRow("211 151.100") + ")"),
              std::string::npos)
        << run.strOut;
    ExpectSheetAgreesWithTender(values, {{}, {{"211.00", 74400}}});
}

// The hidden columns deleted, as a user tidying the sheet deletes them: the
// totals sheet and the sums of the bill go on computing from the visible
// columns, no cell shows an error, and the import still finds every line.
TEST_F(SheetClientTest, TotalsSurviveDeletingTheHiddenColumns) {
    ASSERT_EQ(Cli({"export", "Muster.01S", "bill.xlsx"}).nStatus, 0);
    EditInLibreOffice("bill.xlsx",
                      R"basic(
    oBill.unprotect("")
    For Each sHeading In Array("tessaro-offset", "tessaro-file", "tessaro-counts")
        oBill.getColumns().removeByIndex(ColumnOf(oBill, sHeading), 1)
    Next
    oDoc.calculateAll()
    For Each oSheet In oDoc.Sheets
        For i = 0 To LastRow(oSheet)
            For j = 0 To 30
                If oSheet.getCellByPosition(j, i).getError() <> 0 Then Fact(oSheet.Name & " " & i & " " & j & " " & oSheet.getCellByPosition(j, i).getString())
            Next
        Next
    Next
)basic",
                      "tidied.xlsx");
    EXPECT_EQ(CSheetClient::Facts(), std::vector<std::string>{}) << "cells that show an error";
    const CSheetValues values = ReadValues(Path("values"));
    ASSERT_EQ(values.Column("tessaro-file"), std::string::npos);
    const CCliRun run = Cli({"import-prices", "Muster.01S", "tidied.xlsx"});
    ASSERT_EQ(run.nStatus, 0) << run.strErr;
    EXPECT_EQ(run.strOut, "0 neue Preise, 0 geänderte Preise, 0 ohne Treffer, 0 Konflikte\n");
    ExpectSheetAgreesWithTender(values);
}

// Basic that deletes the bill's columns of these headings.
std::string DeleteColumns(const std::vector<std::string>& listHeadings) {
    std::string strBasic = "    oBill.unprotect(\"\")\n";
    for (const std::string& strHeading : listHeadings)
        strBasic += "    oBill.getColumns().removeByIndex(ColumnOf(oBill, " +
                    CSheetClient::BasicString(strHeading) + "), 1)\n";
    return strBasic;
}

// Basic that prices the two variants of 211 245.100 (one quantity, told
// apart only by the VAR code) with the prices given.
std::string PriceVariants(const std::string& strFirst, const std::string& strSecond) {
    return R"basic(
    For n = 0 To 1
        nRow = RowOf(oBill, "211 245.100", n)
        If oBill.getCellByPosition(ColumnOf(oBill, "VAR"), nRow).getString() = "001" Then
            oBill.getCellByPosition(ColumnOf(oBill, "Preis"), nRow).setValue()basic" +
           strFirst + R"basic()
        Else
            oBill.getCellByPosition(ColumnOf(oBill, "Preis"), nRow).setValue()basic" +
           strSecond + R"basic()
        End If
    Next
)basic";
}

// The hidden columns deleted and the rows sorted by price: each row finds
// its line by what it shows, the two variants of one quantity by their VAR
// code, and no price lands on the other variant. Without the VAR column
// nothing tells the two apart: the preview names both rows as conflicts,
// and the variants keep their prices.
TEST_F(SheetClientTest, SortedWithoutHiddenColumnsEveryPriceStaysOnItsLine) {
    ASSERT_EQ(Cli({"export", "Muster.01S", "bill.xlsx"}).nStatus, 0);
    EditInLibreOffice("bill.xlsx",
                      DeleteColumns({"tessaro-offset", "tessaro-file", "tessaro-counts"}) +
                          PriceVariants("40", "70") + R"basic(
    nLastData = HeadingRow(oBill)
    For i = HeadingRow(oBill) + 1 To LastRow(oBill)
        If oBill.getCellByPosition(0, i).getString() <> "" Then nLastData = i
    Next
    oRange = oBill.getCellRangeByPosition(0, HeadingRow(oBill) + 1, ColumnOf(oBill, "Zählt"), nLastData)
    Dim aFields(0) As New com.sun.star.table.TableSortField
    aFields(0).Field = ColumnOf(oBill, "Preis")
    aFields(0).IsAscending = False
    Dim aSort(0) As New com.sun.star.beans.PropertyValue
    aSort(0).Name = "SortFields"
    aSort(0).Value = aFields()
    oRange.sort(aSort())
)basic",
                      "sorted.xlsx");
    CSheetValues values = ReadValues(Path("values"));
    ASSERT_EQ(values.Column("tessaro-offset"), std::string::npos);
    ASSERT_NE(CSheetValues::Field(values.listBill[values.nHeading + 1], 0), "211 111.200")
        << "not sorted";
    CCliRun run = Cli({"import-prices", "Muster.01S", "sorted.xlsx"});
    ASSERT_EQ(run.nStatus, 0) << run.strErr;
    EXPECT_NE(run.strOut.find("0 ohne Treffer, 0 Konflikte"), std::string::npos) << run.strOut;
    ExpectSheetAgreesWithTender(values);

    EditInLibreOffice("sorted.xlsx", PriceVariants("41", "71") + DeleteColumns({"VAR"}),
                      "without-var.xlsx");
    values = ReadValues(Path("values"));
    run = Cli({"import-prices", "Muster.01S", "without-var.xlsx"});
    ASSERT_EQ(run.nStatus, 0) << run.strErr;
    size_t nConflicts = 0;
    for (size_t nAt = 0;
         (nAt = run.strOut.find("! 211 245.100  (Zeile ", nAt)) != std::string::npos; ++nAt)
        ++nConflicts;
    EXPECT_EQ(nConflicts, 2u) << run.strOut;
    EXPECT_NE(run.strOut.find("die Angaben der Zeile passen auf 2 Mengenzeilen der Position"),
              std::string::npos)
        << run.strOut;
    // The sheet counts the chosen variant at 41.00, the tender at 40.00.
    ExpectSheetAgreesWithTender(values, {{"211 245.100"}, {{"211.00", 15600}}});
}

// The long text in a column of its own, hidden and wrapped, that the user
// shows when it is wanted; no note per position, which makes Calc slow to
// open a large workbook. Notes only when asked for.
TEST_F(SheetClientTest, LongTextIsAHiddenColumnAndNotesOnlyWhenAskedFor) {
    ASSERT_EQ(Cli({"export", "Muster.01S", "bill.xlsx"}).nStatus, 0);
    ASSERT_EQ(Cli({"export", "--long-text=notes", "Muster.01S", "notes.xlsx"}).nStatus, 0);
    EditInLibreOffice("notes.xlsx", R"basic(
    Fact("notes " & oBill.getAnnotations().getCount() & " text column " & ColumnOf(oBill, "Text"))
)basic",
                      "notes-lo.xlsx");
    EXPECT_EQ(CSheetClient::Facts(), std::vector<std::string>{"notes 29 text column -1"});
    EditInLibreOffice("bill.xlsx", R"basic(
    oColumn = oBill.getColumns().getByIndex(ColumnOf(oBill, "Text"))
    oCell = oBill.getCellByPosition(ColumnOf(oBill, "Text"), RowOf(oBill, "211 151.200", 0))
    Fact("notes " & oBill.getAnnotations().getCount() & " visible " & oColumn.IsVisible & " wrapped " & oCell.IsTextWrapped)
    Fact(oCell.getString())
    Fact("height " & (oBill.getRows().getByIndex(RowOf(oBill, "211 151.200", 0)).Height = oBill.getRows().getByIndex(RowOf(oBill, "211 161.100", 0)).Height))
    oBill.unprotect("")
    oColumn.IsVisible = True
)basic",
                      "shown.xlsx");
    const std::vector<std::string> listFacts = CSheetClient::Facts();
    ASSERT_EQ(listFacts.size(), 5u);
    EXPECT_EQ(listFacts[0], "notes 0 visible False wrapped True");
    // The text joined into lines as the grid's wide text shows it.
    EXPECT_EQ(listFacts[1] + "\n" + listFacts[2] + "\n" + listFacts[3],
              "Aushub maschinell, Bodenklasse 3 bis 4, inkl. Ab-\ntransport und "
              "Deponiegebühren.\nSohle vom Geologen abnehmen.");
    // The hidden text does not make its row higher.
    EXPECT_EQ(listFacts[4], "height True");
    const CCliRun run = Cli({"import-prices", "Muster.01S", "shown.xlsx"});
    ASSERT_EQ(run.nStatus, 0) << run.strErr;
    EXPECT_EQ(run.strOut, "0 neue Preise, 0 geänderte Preise, 0 ohne Treffer, 0 Konflikte\n");
    ExpectSheetAgreesWithTender(ReadValues(Path("values")));
}

// A tender of 150 positions whose catalogue has no name (the label ":"
// alone), for a bill of several pages; its project has an "&".
std::string LongTender() {
    std::vector<std::string> listLines{HeaderRecord("Werkhof & Lager Uster"),
                                       Record({{1, "B"}, {2, "001"}, {42, "0"}})};
    for (int i = 0; i < 150; ++i) {
        const std::string strKey = "211 " + std::to_string(100 + i) + ".100";
        listLines.push_back(PositionRecord(strKey, "Position " + std::to_string(i)));
        listLines.push_back(Record({{1, "G"},
                                    {2, strKey.substr(0, 3)},
                                    {8, strKey.substr(4, 3)},
                                    {11, strKey.substr(8, 3)},
                                    {42, "5"},
                                    {59, "m2"}}));
        listLines.push_back(QuantityRecord(strKey, 'A', 1000 * (i + 1), 1250 + i));
    }
    listLines.push_back(EndRecord(-1));
    return Lines(listLines);
}

std::string Command(const std::string& strCommand) {
    std::string strOut;
    if (FILE* pPipe = ::popen(strCommand.c_str(), "r")) {
        char szBuffer[4096];
        for (size_t n; (n = std::fread(szBuffer, 1, sizeof(szBuffer), pPipe)) > 0;)
            strOut.append(szBuffer, n);
        ::pclose(pPipe);
    }
    return strOut;
}

// The bill prints as the program prints it: landscape, every column on the
// width of the page, the headings on every page, the project (its "&" as
// it is) in the header, "Seite n von m" in the footer. A catalogue without
// a name heads its chapter column "Kapitel".
TEST_F(SheetClientTest, PrintedPagesCarryHeadingsProjectAndPageNumbers) {
    m_dir.Write("Lang.01S", LongTender());
    m_strTender = "Lang.01S";
    m_strChapterHeading = "Kapitel";
    ASSERT_EQ(Cli({"export", "Lang.01S", "bill.xlsx"}).nStatus, 0);
    ASSERT_TRUE(CSheetClient::Convert(Path("bill.xlsx"), "pdf", Path("")));
    const std::string strPdf = Path("bill.pdf");
    const std::string strInfo = Command("pdfinfo -f 1 -l 99 " + strPdf + " 2>/dev/null");
    const size_t nPagesAt = strInfo.find("Pages:");
    ASSERT_NE(nPagesAt, std::string::npos) << strInfo;
    const int nPages = std::stoi(strInfo.substr(nPagesAt + 6));
    int nBillPages = 0;
    for (int nPage = 1; nPage <= nPages; ++nPage) {
        SCOPED_TRACE("page " + std::to_string(nPage));
        const std::string strText = Command("pdftotext -layout -f " + std::to_string(nPage) +
                                            " -l " + std::to_string(nPage) + " " + strPdf + " -");
        EXPECT_NE(strText.find("Werkhof & Lager Uster"), std::string::npos) << strText;
        EXPECT_NE(strText.find("Seite " + std::to_string(nPage) + " von "), std::string::npos)
            << strText;
        if (strText.find("Position ") == std::string::npos)
            continue; // the totals
        ++nBillPages;
        for (const char* pszHeading :
             {"NPK-Position", "Bezeichnung", "Kapitel", "Vorausmass", "Preis", "Betrag", "Zählt"})
            EXPECT_NE(strText.find(pszHeading), std::string::npos) << pszHeading << "\n" << strText;
        EXPECT_EQ(strText.find("tessaro-"), std::string::npos) << strText;
        // "Page    1 size:  841.89 x 595.304 pts (A4)": landscape.
        const std::string strPage =
            "Page " + std::string(nPage < 10 ? "   " : "  ") + std::to_string(nPage) + " size:";
        const size_t nSize = strInfo.find(strPage);
        ASSERT_NE(nSize, std::string::npos) << strInfo;
        std::istringstream size(strInfo.substr(nSize + strPage.size()));
        double dWidth = 0, dHeight = 0;
        std::string strBy;
        size >> dWidth >> strBy >> dHeight;
        EXPECT_GT(dWidth, dHeight) << strInfo;
        EXPECT_NEAR(dWidth, 841.9, 1.0);
    }
    // The document's title and author: the project and the program.
    EXPECT_NE(strInfo.find("Title:           Werkhof & Lager Uster\n"), std::string::npos)
        << strInfo;
    EXPECT_NE(strInfo.find("Author:          Tessaro\n"), std::string::npos) << strInfo;
    EXPECT_GE(nBillPages, 3);
    EXPECT_LT(nBillPages, nPages);

    EditInLibreOffice("bill.xlsx", "", "bill-lo.xlsx");
    const CCliRun run = Cli({"import-prices", "Lang.01S", "bill-lo.xlsx"});
    ASSERT_EQ(run.nStatus, 0) << run.strErr;
    ExpectSheetAgreesWithTender(ReadValues(Path("values")));
}

// Basic that says whether the first column of a sheet is as wide as the
// label of its second row needs, measured by Calc on a sheet of its own.
std::string LabelFits(const std::string& strSheet) {
    return "    oSheet = " + strSheet + R"basic(
    oDoc.Sheets.insertNewByName("Probe", oDoc.Sheets.getCount())
    oProbe = oDoc.Sheets.getByName("Probe")
    oLabel = oSheet.getCellByPosition(0, 1)
    oProbe.getCellByPosition(0, 0).setString(oLabel.getString())
    oProbe.getCellByPosition(0, 0).CharWeight = oLabel.CharWeight
    oProbe.getCellByPosition(0, 0).CharHeight = oLabel.CharHeight
    oProbe.getCellByPosition(0, 0).CharFontName = oLabel.CharFontName
    oProbe.getColumns().getByIndex(0).OptimalWidth = True
    Fact(oLabel.getString() & " fits " & (oSheet.getColumns().getByIndex(0).Width >= oProbe.getColumns().getByIndex(0).Width))
    oDoc.Sheets.removeByName("Probe")
)basic";
}

// Basic that says whether the rows of these positions are at least as high
// as Calc finds their text needs.
std::string RowsFit(const std::string& strSheet, const std::string& strFind,
                    const std::string& strWhat) {
    return "    oSheet = " + strSheet + R"basic(
    oSheet.unprotect("")
    bFits = True
    For Each sKey In Array()basic" +
           strFind + R"basic()
        nRow = -1
        For i = 0 To LastRow(oSheet)
            If nRow < 0 And oSheet.getCellByPosition(0, i).getString() = sKey Then nRow = i
        Next
        oRow = oSheet.getRows().getByIndex(nRow)
        nHeight = oRow.Height
        oRow.OptimalHeight = True
        If nHeight < oRow.Height - 5 Or nHeight < 2 * oSheet.getRows().getByIndex(0).Height Then
            bFits = False
            Fact(sKey & ": " & nHeight & " for " & oRow.Height)
        End If
    Next
    Fact(")basic" +
           strWhat + R"basic( fit " & bFits)
)basic";
}

// The layout: titles of two lines on the totals sheet wrap on rows as high
// as both; the first column fits the project header's labels; the unit
// stands apart from the quantity; with --long-text the text column is shown
// and every row is as high as its text.
TEST_F(SheetClientTest, TwoLineTitlesLabelsUnitsAndLongTextFitTheirCells) {
    ASSERT_EQ(Cli({"export", "--long-text", "Muster.01S", "bill.xlsx"}).nStatus, 0);
    EditInLibreOffice(
        "bill.xlsx",
        R"basic(
    oTotals = oDoc.Sheets.getByIndex(1)
    Fact("wrapped " & oTotals.getCellByPosition(1, 6).IsTextWrapped & " " & oTotals.getCellByPosition(1, 6).getString())
    nUnit = ColumnOf(oBill, "EH")
    Fact("unit indent " & (oBill.getCellByPosition(nUnit, RowOf(oBill, "211 151.200", 0)).ParaIndent > 0))
    Fact("text shown " & oBill.getColumns().getByIndex(ColumnOf(oBill, "Text")).IsVisible)
)basic" + LabelFits("oBill") +
            LabelFits("oTotals") + RowsFit("oTotals", "\"214.00\", \"221.00\"", "titles") +
            RowsFit("oBill", "\"211 151.200\", \"211 111.200\", \"211 245.100\"", "texts"),
        "bill-lo.xlsx");
    EXPECT_EQ(CSheetClient::Facts(),
              (std::vector<std::string>{
                  "wrapped True Montagebau in Holz", "Elementbau, Dach und Wände",
                  "unit indent True", "text shown True", "Prj-Bezeichnung: fits True",
                  "Prj-Bezeichnung: fits True", "titles fit True", "texts fit True"}));
    const CCliRun run = Cli({"import-prices", "Muster.01S", "bill-lo.xlsx"});
    ASSERT_EQ(run.nStatus, 0) << run.strErr;
    ExpectSheetAgreesWithTender(ReadValues(Path("values")));
}

// LibreOffice's own format: the prices typed, the bill moved behind the
// totals, saved as ODS. The import finds the bill by its heading row.
TEST_F(SheetClientTest, OdsWithTheBillMovedBehindTheTotals) {
    ASSERT_EQ(Cli({"export", "Muster.01S", "bill.xlsx"}).nStatus, 0);
    EditInLibreOffice("bill.xlsx", R"basic(
    oBill.getCellByPosition(ColumnOf(oBill, "Preis"), RowOf(oBill, "211 151.100", 0)).setValue(19.5)
    oBill.getCellByPosition(ColumnOf(oBill, "Preis"), RowOf(oBill, "221 111.100", 0)).setValue(33)
    oDoc.Sheets.moveByName(oBill.Name, 2)
    Fact("first " & oDoc.Sheets.getByIndex(0).Name)
)basic",
                      "bill.ods", "calc8");
    EXPECT_EQ(CSheetClient::Facts(), std::vector<std::string>{"first Totale"});
    const CCliRun run = Cli({"import-prices", "Muster.01S", "bill.ods"});
    ASSERT_EQ(run.nStatus, 0) << run.strErr;
    EXPECT_NE(run.strOut.find("2 geänderte Preise, 0 ohne Treffer, 0 Konflikte"), std::string::npos)
        << run.strOut;
    ExpectSheetAgreesWithTender(ReadValues(Path("values")));
}

// Basic that shows the number columns of the bill in the number format of
// a locale ("#.##0,00" of it-IT) and types a price of thousands.
std::string LocaleFormats(const std::string& strLanguage, const std::string& strCountry,
                          const std::string& strMoney, const std::string& strQuantity) {
    return R"basic(
    Dim aLocale As New com.sun.star.lang.Locale
    aLocale.Language = ")basic" +
           strLanguage + R"basic("
    aLocale.Country = ")basic" +
           strCountry + R"basic("
    oFormats = oDoc.getNumberFormats()
    nMoney = oFormats.queryKey(")basic" +
           strMoney + R"basic(", aLocale, False)
    If nMoney = -1 Then nMoney = oFormats.addNew(")basic" +
           strMoney + R"basic(", aLocale)
    nQuantityFormat = oFormats.queryKey(")basic" +
           strQuantity + R"basic(", aLocale, False)
    If nQuantityFormat = -1 Then nQuantityFormat = oFormats.addNew(")basic" +
           strQuantity + R"basic(", aLocale)
    oBill.unprotect("")
    nFirst = HeadingRow(oBill) + 1
    nLast = LastRow(oBill)
    For Each sHeading In Array("Preis", "Betrag")
        oBill.getCellRangeByPosition(ColumnOf(oBill, sHeading), nFirst, ColumnOf(oBill, sHeading), nLast).NumberFormat = nMoney
    Next
    oBill.getCellRangeByPosition(ColumnOf(oBill, "Vorausmass"), nFirst, ColumnOf(oBill, "Vorausmass"), nLast).NumberFormat = nQuantityFormat
    oBill.getCellByPosition(ColumnOf(oBill, "Preis"), RowOf(oBill, "211 113.100", 0)).setValue(19250.75)
    Fact(oBill.getCellByPosition(ColumnOf(oBill, "Preis"), RowOf(oBill, "211 113.100", 0)).getString())
)basic";
}

// A CSV saved from Calc with the numbers as a German, Italian or French
// locale shows them: decimal commas, thousands grouped by points or
// blanks ("19.250,75", "19 250,75"). The import reads every number.
TEST_F(SheetClientTest, CsvWithDecimalCommasAndGroupedThousands) {
    ASSERT_EQ(Cli({"export", "Muster.01S", "bill.xlsx"}).nStatus, 0);
    const struct {
        const char* pszLocale;
        std::string strBody;
        std::string strShown;
    } arrCases[] = {
        {"it-IT", LocaleFormats("it", "IT", "#.##0,00", "#.##0,000"), "19.250,75"},
        {"de-DE", LocaleFormats("de", "DE", "#.##0,00", "#.##0,000"), "19.250,75"},
        {"fr-FR", LocaleFormats("fr", "FR", "# ##0,00", "# ##0,000"),
         "19\xE2\x80\xAF"
         "250,75"},
    };
    for (const auto& c : arrCases) {
        SCOPED_TRACE(c.pszLocale);
        // The values as shown, with the sheet's separators.
        EditInLibreOffice("bill.xlsx", c.strBody, std::string(c.pszLocale) + ".csv",
                          "Text - txt - csv (StarCalc)", "59,34,76,1,,0,false,true,true");
        const std::vector<std::string> listFacts = CSheetClient::Facts();
        ASSERT_EQ(listFacts.size(), 1u);
        // fr-FR groups by a narrow or a plain no-break space.
        if (std::string(c.pszLocale) != "fr-FR") {
            EXPECT_EQ(listFacts[0], c.strShown);
        }
        const std::string strCsv = ReadBytes(Path(std::string(c.pszLocale) + ".csv"));
        EXPECT_NE(strCsv.find(";420,000;"), std::string::npos) << strCsv.substr(0, 2000);
        const CCliRun run = Cli({"import-prices", "Muster.01S", std::string(c.pszLocale) + ".csv"});
        ASSERT_EQ(run.nStatus, 0) << run.strErr;
        EXPECT_EQ(run.strOut.find("Menge geändert"), std::string::npos) << run.strOut;
        EXPECT_NE(run.strOut.find("18'500.00 -> 19'250.75"), std::string::npos) << run.strOut;
        ExpectSheetAgreesWithTender(ReadValues(Path("values")));
        // Back to the tender's price for the next locale.
        ASSERT_EQ(Cli({"price", "Muster.01S", "--set", "211 113.100=18500"}).nStatus, 0);
    }
}

// Our CSV opened in Calc under an Italian locale, where a point groups
// thousands: every quantity, price and amount is still the number it is
// (not 85.500 read as 85500), and the CSV Calc saves from it imports
// without a change. Calc's total of the counted amounts is the tender's.
TEST_F(SheetClientTest, OurCsvInAnItalianCalc) {
    ASSERT_EQ(Cli({"export", "Muster.01S", "bill.csv"}).nStatus, 0);
    EditInLibreOffice("bill.csv", R"basic(
    oSheet = oDoc.Sheets.getByIndex(0)
    nAmount = ColumnOf(oSheet, "Betrag")
    nCounted = ColumnOf(oSheet, "Zählt")
    nTotal = 0
    For i = HeadingRow(oSheet) + 1 To LastRow(oSheet)
        If oSheet.getCellByPosition(nCounted, i).getString() = "ja" Then nTotal = nTotal + oSheet.getCellByPosition(nAmount, i).getValue()
    Next
    Fact("total:" & Str(nTotal))
    Fact("quantity:" & Str(oSheet.getCellByPosition(ColumnOf(oSheet, "Vorausmass"), RowOf(oSheet, "211 151.100", 0)).getValue()))
)basic",
                      "bill-it.csv", "Text - txt - csv (StarCalc)",
                      "59,34,76,1,,1040,false,true,true", "59,34,76,1,,1040");
    const std::vector<std::string> listFacts = CSheetClient::Facts();
    ASSERT_EQ(listFacts.size(), 2u);
    EXPECT_EQ(Cents(std::stod(listFacts[0].substr(6))),
              Cents(TenderTotals(Path(""), "Muster.01S").dTotal));
    EXPECT_EQ(listFacts[1], "quantity: 85.5");
    // Every number as Calc read it, against the tender.
    const std::vector<std::vector<std::string>> listValues =
        ParseCsvText(ReadBytes(Path("values-bill.csv")), ',');
    ASSERT_FALSE(listValues.empty());
    CSheetValues values;
    values.listBill = listValues;
    const size_t nQuantity = values.Column("Vorausmass");
    ASSERT_NE(nQuantity, std::string::npos);
    const std::vector<CTenderLine> listLines = TenderLines(Path(""), "Muster.01S");
    std::map<std::pair<long long, long long>, double> mapQuantities;
    for (size_t i = 1; i < listValues.size(); ++i)
        if (const std::optional<double> dQuantity =
                Number(CSheetValues::Field(listValues[i], nQuantity)))
            mapQuantities[{
                std::stoll(CSheetValues::Field(listValues[i], values.Column("tessaro-file"))),
                std::stoll(CSheetValues::Field(listValues[i], values.Column("tessaro-offset")))}] =
                *dQuantity;
    ASSERT_EQ(mapQuantities.size(), listLines.size());
    for (const CTenderLine& line : listLines)
        EXPECT_EQ(mapQuantities[std::make_pair(line.nFile, line.nOffset)], line.dQuantity)
            << line.strKey;
    const CCliRun run = Cli({"import-prices", "Muster.01S", "bill-it.csv"});
    ASSERT_EQ(run.nStatus, 0) << run.strErr;
    EXPECT_EQ(run.strOut, "0 neue Preise, 0 geänderte Preise, 0 ohne Treffer, 0 Konflikte\n");
}

// Workbooks the import does not read are named for what they are: an
// Excel 97 workbook named .xlsx is no XLSX file (not one protected by a
// password), a flat .fods is not supported, an ODS saved with a password
// is protected; and nothing changes.
TEST_F(SheetClientTest, WorkbooksOfOtherKindsAreNamed) {
    ASSERT_EQ(Cli({"export", "Muster.01S", "bill.xlsx"}).nStatus, 0);
    EditInLibreOffice("bill.xlsx",
                      R"basic(
    SaveAs(oDoc, ")basic" +
                          Path("old.xls") +
                          R"basic(", "MS Excel 97", "")
    SaveAs(oDoc, ")basic" +
                          Path("flat.fods") +
                          R"basic(", "OpenDocument Spreadsheet Flat XML", "")
    SaveWithPassword(oDoc, ")basic" +
                          Path("locked.ods") +
                          R"basic(", "calc8", "geheim")
)basic",
                      "bill-lo.xlsx");
    fs::rename(Path("old.xls"), Path("renamed.xlsx"));
    const std::string strBefore = ReadBytes(Path("Muster.01S"));
    const struct {
        const char* pszFile;
        const char* pszMessage;
    } arrCases[] = {
        {"renamed.xlsx", "renamed.xlsx ist keine XLSX-Datei, sondern eine Tabelle im Format Excel "
                         "97–2003 (.xls)."},
        {"flat.fods", "flat.fods: Tabellen im Format OpenDocument Flat XML (.fods) werden nicht "
                      "unterstützt."},
        {"locked.ods", "locked.ods ist mit einem Passwort geschützt."},
    };
    for (const auto& c : arrCases) {
        SCOPED_TRACE(c.pszFile);
        ASSERT_TRUE(fs::exists(Path(c.pszFile)));
        const CCliRun run = Cli({"import-prices", "Muster.01S", c.pszFile});
        EXPECT_EQ(run.nStatus, 1);
        EXPECT_NE(run.strErr.find(c.pszMessage), std::string::npos) << run.strErr;
        EXPECT_EQ(ReadBytes(Path("Muster.01S")), strBefore);
    }
    // The workbook LibreOffice saved itself imports as it is.
    const CCliRun run = Cli({"import-prices", "Muster.01S", "bill-lo.xlsx"});
    ASSERT_EQ(run.nStatus, 0) << run.strErr;
    ExpectSheetAgreesWithTender(ReadValues(Path("values")));
}

// The offer's conditions below the total of the totals sheet: each a
// formula over the amounts above it, so that prices changed in the sheet
// give LibreOffice the offer sum of "tessaro-cli totals" after the import,
// step by step: discount, a further deduction as a percentage and one as
// a lump sum, cash discount, VAT and the rounding to 5 Rappen.
TEST_F(SheetClientTest, TheOfferSumComputesAsTheTender) {
    ASSERT_EQ(ReadBytes(Path("Muster.01S")).find("\nC0"), std::string::npos)
        << "the example has condition records of its own";
    m_dir.Write("Muster.tessaro-offer.json", R"({"conditions": [
        {"text": "Rabatt", "form": "%", "percent": "2.5"},
        {"text": "Baureinigung", "form": "%", "percent": "-0.5"},
        {"text": "Pauschalabzug", "form": "P", "amount": "-150.00"},
        {"text": "Skonto", "form": "%", "percent": "2"},
        {"text": "MWST", "form": "%", "percent": "8.1"}]})");
    // Every price scaled, so that each step has cents of its own; and a
    // bill of one price (the others 0) whose discount is half a cent
    // exactly (10,000.20 × 2.50 % = 250.005), which goes away from zero.
    const std::string strOnePrice = R"basic(
    nPrice = ColumnOf(oBill, "Preis")
    nQuantity = ColumnOf(oBill, "Vorausmass")
    For i = HeadingRow(oBill) + 1 To LastRow(oBill)
        If oBill.getCellByPosition(0, i).getString() <> "" And oBill.getCellByPosition(nQuantity, i).getString() <> "" Then
            oBill.getCellByPosition(nPrice, i).setValue(0)
        End If
    Next
    oBill.getCellByPosition(nPrice, RowOf(oBill, "211 113.100", 0)).setValue(10000.2)
)basic";
    for (const std::string& strEdit :
         {ScaledPrices("1.0735"), ScaledPrices("0.9187"), strOnePrice}) {
        SCOPED_TRACE(strEdit);
        ASSERT_EQ(Cli({"export", "Muster.01S", "bill.xlsx"}).nStatus, 0);
        EditInLibreOffice("bill.xlsx", strEdit, "priced.xlsx");
        const CCliRun run = Cli({"import-prices", "Muster.01S", "priced.xlsx"});
        ASSERT_EQ(run.nStatus, 0) << run.strErr;
        const CSheetValues values = ReadValues(Path("values"));
        ExpectSheetAgreesWithTender(values);

        const CCliRun totals = Cli({"--json", "totals", "Muster.01S"});
        ASSERT_EQ(totals.nStatus, 0) << totals.strErr;
        const nlohmann::json json = nlohmann::json::parse(totals.strOut, nullptr, false);
        ASSERT_TRUE(json.is_object() && json.contains("offer")) << totals.strOut;
        // The tool's steps after its total; the sheet keeps a row for the
        // rounding even when it is 0.
        std::vector<long long> listExpected;
        bool bRounding = false;
        for (const nlohmann::json& step : json["offer"]["steps"]) {
            if (step["step"] == "gross")
                continue;
            if (step["step"] == "offerSum" && !bRounding)
                listExpected.push_back(0);
            bRounding = bRounding || step["step"] == "rounding";
            listExpected.push_back(Cents(step["amount"].get<double>()));
        }
        std::vector<long long> listSheet;
        std::string strLast;
        bool bAfterTotal = false;
        for (const std::vector<std::string>& listRow : values.listTotals) {
            if (bAfterTotal && !CSheetValues::Field(listRow, 2).empty()) {
                const std::optional<double> dAmount = Number(CSheetValues::Field(listRow, 2));
                ASSERT_TRUE(dAmount) << CSheetValues::Field(listRow, 2);
                listSheet.push_back(Cents(*dAmount));
                strLast = CSheetValues::Field(listRow, 1);
            }
            bAfterTotal = bAfterTotal || CSheetValues::Field(listRow, 1) == "Total";
        }
        EXPECT_EQ(listSheet, listExpected);
        EXPECT_EQ(strLast, "Angebotssumme inkl. MWST");
        EXPECT_NE(Cents(json["offer"]["offerSum"].get<double>()),
                  Cents(json["total"].get<double>()));
    }
}

} // namespace
} // namespace tessaro::test
