// The price import's rules for what a row names: a catalogue named like the
// price column, rows with and without their hidden columns, a price list
// whose first line is blank, an offset two files share, a key typed
// without blanks, and an earlier tender's price too large for the field.

#include "ctestsupport.h"
#include "exchange/cpriceimport.h"
#include "exchange/cpricelist.h"
#include "exchange/csheetreader.h"
#include "exchange/cspreadsheetexport.h"
#include "packing/ctenderloader.h"
#include "res/cresourceids.h"
#include "res/cresourcetable.h"
#include "sia451/cnumberformat.h"

#include <gtest/gtest.h>

#include <map>

namespace tessaro {
namespace {

using namespace tessaro::test;

// A line without a price has a blank price field.
std::string Line(const std::string& strKey, char chKind, long long nThousandths,
                 std::optional<long long> nCents) {
    std::string strLine = QuantityRecord(strKey, chKind, nThousandths, nCents.value_or(0), "21100");
    if (!nCents)
        strLine.replace(61, 13, std::string(13, ' '));
    return strLine;
}

// A tender of a catalogue of the kind given: one line, two lines, and a
// priced line, all in chapter 21100.
std::string Tender(const std::string& strCatalogue, int nContinuation = -1) {
    return Lines({HeaderRecord("Werkhof"),
                  Record({{1, "B"}, {2, "001"}, {36, strCatalogue}, {42, "0"}}),
                  Record({{1, "B"}, {42, "1"}, {82, "21100"}, {93, "Baumeisterarbeiten"}}),
                  PositionRecord("211 100.100", "Aushub"), Line("211 100.100", 'A', 10'000, {}),
                  PositionRecord("211 100.200", "Beton"), Line("211 100.200", 'A', 5'500, {}),
                  Line("211 100.200", 'B', 2'250, {}), PositionRecord("211 100.300", "Schalung"),
                  Line("211 100.300", 'A', 12'000, 4'500), EndRecord(nContinuation)});
}

class PriceImportTest : public testing::Test {
protected:
    void SetUp() override {
        CResourceTable::SetLanguage(ELanguage::German);
        Load(Tender("NPK"));
    }

    void Load(const std::string& strBytes) {
        m_store = CSiaStore();
        m_store.m_strFilePath = m_dir.Write("Neu.01S", strBytes);
        ASSERT_TRUE(LoadTender(m_store, m_ui).bLoaded);
    }

    CImportPlan Plan(const std::string& strSource) {
        return PlanPriceImport(m_store, strSource, CImportOptions(), m_ui);
    }

    // Each line's price, "-" when it has none, in the order of the bill.
    std::vector<std::string> Prices() const {
        std::vector<std::string> listPrices;
        for (const std::string& strKey : m_store.m_listPositionKeys)
            for (const auto& pLine : m_store.FindPosition(strKey)->m_listQuantities)
                listPrices.push_back(pLine->m_bPriced ? FormatCents(pLine->m_nPriceCents) : "-");
        return listPrices;
    }

    int Offset(const std::string& strKey, size_t nLine) const {
        return m_store.FindPosition(strKey)->m_listQuantities.at(nLine)->m_nPriceOffset;
    }

    CTempDir m_dir;
    CScriptedInteraction m_ui;
    CSiaStore m_store;
};

const std::vector<std::string> kUntouched{"-", "-", "-", "45.00"};

// A catalogue named like the price column, in any of the three languages:
// the untouched export imports without a change, whatever the language of
// the program, and the chapter column is not headed like the price.
struct CCatalogueCase {
    const char* pszCatalogue;
    const char* pszExtension;
    ELanguage eLanguage;
};

class CatalogueNamedLikeAColumn : public PriceImportTest,
                                  public testing::WithParamInterface<CCatalogueCase> {};

TEST_P(CatalogueNamedLikeAColumn, UntouchedExportChangesNoPrice) {
    const CCatalogueCase& c = GetParam();
    Load(Tender(c.pszCatalogue));
    ASSERT_EQ(m_store.m_catalogues.m_strCatalogueLabel, std::string(":") + c.pszCatalogue);
    ASSERT_EQ(m_store.FindPosition("211 100.100")->m_listQuantities[0]->m_strChapter, "21100");
    CResourceTable::SetLanguage(c.eLanguage);
    const std::string strOut = m_dir.Path(std::string("bill.") + c.pszExtension);
    std::string strError;
    ASSERT_TRUE(ExportBill(m_store, strOut, {}, strError)) << strError;
    CSheetTable table;
    ASSERT_EQ(std::string(c.pszExtension) == "xlsx" ? ReadXlsxTable(strOut, table, strError)
                                                    : ReadCsvTable(strOut, table, strError),
              ESheetError::None);
    int nHeadedLikeThePrice = 0;
    for (const CSheetRow& row : table.listRows)
        for (const CSheetCell& cell : row.listCells)
            nHeadedLikeThePrice += cell.strText == CResourceTable::Text(kIdHeadingPrice);
    EXPECT_EQ(nHeadedLikeThePrice, 1);

    const CImportPlan plan = Plan(strOut);
    CResourceTable::SetLanguage(ELanguage::German);
    ASSERT_TRUE(plan.bRead) << plan.strError;
    EXPECT_TRUE(plan.listLines.empty()) << DescribeImport(plan).front();
    ApplyPriceImport(m_store, plan);
    EXPECT_EQ(Prices(), kUntouched);
}

INSTANTIATE_TEST_SUITE_P(Cases, CatalogueNamedLikeAColumn,
                         testing::Values(CCatalogueCase{"Preis", "xlsx", ELanguage::German},
                                         CCatalogueCase{"Preis", "csv", ELanguage::German},
                                         CCatalogueCase{"Prix", "csv", ELanguage::German},
                                         CCatalogueCase{"Prix", "xlsx", ELanguage::French},
                                         CCatalogueCase{"Prezzo", "csv", ELanguage::Italian},
                                         CCatalogueCase{"Prezzo", "xlsx", ELanguage::German},
                                         CCatalogueCase{"Menge", "csv", ELanguage::German}),
                         [](const auto& info) {
                             return std::string(info.param.pszCatalogue) + "_" +
                                    info.param.pszExtension + "_" +
                                    std::to_string(static_cast<int>(info.param.eLanguage));
                         });

// A sheet exported before the chapter column had its own heading: the
// price is the price column, not the chapter column headed like it.
TEST_F(PriceImportTest, OlderExportWithAChapterColumnHeadedPreis) {
    const std::string strSource =
        m_dir.Write("alt.csv", "NPK-Position;Bezeichnung;Preis;Art;Menge;EH;Preis;Betrag\n"
                               "211 100.100;Aushub;21100;A;10.000;;12.50;125.00\n"
                               "211 100.300;Schalung;21100;A;12.000;;45.00;540.00\n");
    const CImportPlan plan = Plan(strSource);
    ASSERT_TRUE(plan.bRead) << plan.strError;
    ApplyPriceImport(m_store, plan);
    EXPECT_EQ(Prices(), (std::vector<std::string>{"12.50", "-", "-", "45.00"}));
}

// Rows with and without their hidden columns: a row without them never
// takes a line another row names, and a row that finds no line left says
// so. "{A}" and "{B}" stand for the file and offset of the lines of
// 211 100.200, "{C}" for that of 211 100.100.
struct CRowsCase {
    const char* pszName;
    std::string strRows;
    std::vector<std::string> listPrices;
    std::vector<std::string> listPreview; // the preview's lines, the counts last
};

class RowsWithoutIdentity : public PriceImportTest,
                            public testing::WithParamInterface<CRowsCase> {};

TEST_P(RowsWithoutIdentity, EveryRowEndsMatchedUnmatchedOrInConflict) {
    auto expand = [this](std::string str) {
        const std::map<std::string, std::string> mapPlaces{
            {"{A}", "1;" + std::to_string(Offset("211 100.200", 0))},
            {"{B}", "1;" + std::to_string(Offset("211 100.200", 1))},
            {"{C}", "1;" + std::to_string(Offset("211 100.100", 0))},
            {"{a}", std::to_string(Offset("211 100.200", 0))},
            {"{b0}", std::to_string(Offset("211 100.200", 1))},
            {"{c}", std::to_string(Offset("211 100.100", 0))}};
        for (const auto& [strName, strValue] : mapPlaces)
            for (size_t n; (n = str.find(strName)) != std::string::npos;)
                str.replace(n, strName.size(), strValue);
        return str;
    };
    const CRowsCase& c = GetParam();
    const std::string strSource =
        m_dir.Write("rows.csv", "NPK-Position;Art;Menge;Preis;tessaro-file;tessaro-offset\n" +
                                    expand(c.strRows));
    const CImportPlan plan = Plan(strSource);
    ASSERT_TRUE(plan.bRead) << plan.strError;
    std::vector<std::string> listExpected;
    for (const std::string& strLine : c.listPreview)
        listExpected.push_back(expand(strLine));
    EXPECT_EQ(DescribeImport(plan), listExpected);
    ApplyPriceImport(m_store, plan);
    EXPECT_EQ(Prices(), c.listPrices);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RowsWithoutIdentity,
    testing::Values(
        CRowsCase{"ContentRowBeforeTheRowThatNamesItsLine",
                  "211 100.200;;;8;;\n211 100.200;A;5.500;7;{A}\n",
                  {"-", "7.00", "8.00", "45.00"},
                  {"+ 211 100.200@1:{a}  7.00  (Zeile 3)", "+ 211 100.200@1:{b0}  8.00  (Zeile 2)",
                   "2 neue Preise, 0 geänderte Preise, 0 ohne Treffer, 0 Konflikte"}},
        CRowsCase{"SamePriceAfterTheRowThatNamesItsLine",
                  "211 100.200;A;5.500;8;{A}\n211 100.200;;;8;;\n",
                  {"-", "8.00", "8.00", "45.00"},
                  {"+ 211 100.200@1:{a}  8.00  (Zeile 2)", "+ 211 100.200@1:{b0}  8.00  (Zeile 3)",
                   "2 neue Preise, 0 geänderte Preise, 0 ohne Treffer, 0 Konflikte"}},
        CRowsCase{"NoLineLeft",
                  "211 100.100;;;6;;\n211 100.100;A;10.000;5;{C}\n",
                  {"5.00", "-", "-", "45.00"},
                  {"? 211 100.100  (Zeile 2): jede Mengenzeile der Position ist schon von einer "
                   "anderen Zeile benannt",
                   "+ 211 100.100@1:{c}  5.00  (Zeile 3)",
                   "1 neue Preise, 0 geänderte Preise, 1 ohne Treffer, 0 Konflikte"}},
        CRowsCase{"TwoRowsNameOneLine",
                  "211 100.200;A;5.500;7;{A}\n211 100.200;B;2.250;9;{A}\n",
                  {"-", "-", "-", "45.00"},
                  {"! 211 100.200@1:{a}  (Zeile 2): verschiedene Preise: 7.00 (Zeile 2), 9.00 "
                   "(Zeile 3)",
                   "0 neue Preise, 0 geänderte Preise, 0 ohne Treffer, 1 Konflikte"}}),
    [](const auto& info) { return info.param.pszName; });

// Edits of the sheet that the import does not take are never passed over
// in silence: a changed quantity stays the planner's, an emptied price
// stays unless the user asks to take it as "no price". "{C}" and "{D}"
// stand for the file and offset of 211 100.100 and 211 100.300.
struct CEditCase {
    const char* pszName;
    std::string strRows;
    CImportOptions options;
    std::vector<std::string> listPrices;
    std::vector<std::string> listPreview; // the preview's lines, the counts last
};

class EditsNotTaken : public PriceImportTest, public testing::WithParamInterface<CEditCase> {};

TEST_P(EditsNotTaken, AreNotedInThePreview) {
    auto expand = [this](std::string str) {
        const std::map<std::string, std::string> mapPlaces{
            {"{C}", "1;" + std::to_string(Offset("211 100.100", 0))},
            {"{D}", "1;" + std::to_string(Offset("211 100.300", 0))},
            {"{c}", std::to_string(Offset("211 100.100", 0))},
            {"{d}", std::to_string(Offset("211 100.300", 0))}};
        for (const auto& [strName, strValue] : mapPlaces)
            for (size_t n; (n = str.find(strName)) != std::string::npos;)
                str.replace(n, strName.size(), strValue);
        return str;
    };
    const CEditCase& c = GetParam();
    const std::string strSource =
        m_dir.Write("rows.csv", "NPK-Position;Art;Vorausmass;Preis;tessaro-file;tessaro-offset\n" +
                                    expand(c.strRows));
    const CImportPlan plan = PlanPriceImport(m_store, strSource, c.options, m_ui);
    ASSERT_TRUE(plan.bRead) << plan.strError;
    std::vector<std::string> listExpected;
    for (const std::string& strLine : c.listPreview)
        listExpected.push_back(expand(strLine));
    EXPECT_EQ(DescribeImport(plan), listExpected);
    ApplyPriceImport(m_store, plan);
    EXPECT_EQ(Prices(), c.listPrices);
}

CImportOptions ClearEmptied(bool bOnlyUnpriced = false) {
    CImportOptions options;
    options.bClearEmptied = true;
    options.bOnlyUnpriced = bOnlyUnpriced;
    return options;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, EditsNotTaken,
    testing::Values(
        CEditCase{"QuantityChangedAndPriced",
                  "211 100.100;A;12.5;7;{C}\n",
                  {},
                  {"7.00", "-", "-", "45.00"},
                  {"# 211 100.100@1:{c}  (Zeile 2): Menge geändert: wird nicht übernommen "
                   "(10.000 → 12.500)",
                   "+ 211 100.100@1:{c}  7.00  (Zeile 2)",
                   "1 neue Preise, 0 geänderte Preise, 0 ohne Treffer, 0 Konflikte, 1 Hinweis"}},
        CEditCase{"QuantityEmptied",
                  "211 100.300;A;;45;{D}\n",
                  {},
                  kUntouched,
                  {"# 211 100.300@1:{d}  (Zeile 2): Menge geändert: wird nicht übernommen "
                   "(12.000 → )",
                   "0 neue Preise, 0 geänderte Preise, 0 ohne Treffer, 0 Konflikte, 1 Hinweis"}},
        CEditCase{"PriceEmptiedStays",
                  "211 100.300;A;12.000;;{D}\n",
                  {},
                  kUntouched,
                  {"# 211 100.300@1:{d}  (Zeile 2): Preis geleert: bleibt",
                   "0 neue Preise, 0 geänderte Preise, 0 ohne Treffer, 0 Konflikte, 1 Hinweis"}},
        CEditCase{"PriceEmptiedTakenAway",
                  "211 100.300;A;12.000;;{D}\n",
                  ClearEmptied(),
                  {"-", "-", "-", "-"},
                  {"- 211 100.300@1:{d}  45.00 -> ohne Preis  (Zeile 2)",
                   "0 neue Preise, 0 geänderte Preise, 0 ohne Treffer, 0 Konflikte, 1 entfernter "
                   "Preis"}},
        CEditCase{"OnlyUnpricedKeepsAnEmptiedPrice",
                  "211 100.300;A;12.000;;{D}\n",
                  ClearEmptied(true),
                  kUntouched,
                  {"# 211 100.300@1:{d}  (Zeile 2): Preis geleert: bleibt",
                   "0 neue Preise, 0 geänderte Preise, 0 ohne Treffer, 0 Konflikte, 1 Hinweis"}},
        CEditCase{"EmptyCellOfALineWithoutPrice",
                  "211 100.100;A;10.000;;{C}\n",
                  ClearEmptied(),
                  kUntouched,
                  {"0 neue Preise, 0 geänderte Preise, 0 ohne Treffer, 0 Konflikte"}},
        CEditCase{"EmptiedAndPricedByTwoRows",
                  "211 100.300;A;12.000;;{D}\n211 100.300;A;12.000;50;{D}\n",
                  ClearEmptied(),
                  kUntouched,
                  {"! 211 100.300@1:{d}  (Zeile 3): verschiedene Preise: 50.00 (Zeile 3), ohne "
                   "Preis (Zeile 2)",
                   "0 neue Preise, 0 geänderte Preise, 0 ohne Treffer, 1 Konflikte"}}),
    [](const auto& info) { return info.param.pszName; });

// Rows whose hidden columns were deleted (and then sorted) find their line
// by everything the sheet shows of it: the position, the kind, the
// quantity and every code. Where that still fits two lines, or two rows
// give one line different prices, the preview names a conflict and no
// price is taken; the import never guesses.
std::string CodedLine(const std::string& strKey, long long nThousandths, const std::string& strOgl,
                      const std::string& strVarg, const std::string& strVar) {
    std::string strLine = Line(strKey, 'A', nThousandths, {});
    strLine = Record({{1, strLine}, {18, strOgl}, {30, strVarg}, {33, strVar}});
    return strLine;
}

std::string UnitLine(const std::string& strKey, const std::string& strUnit) {
    return Record({{1, "G"},
                   {2, strKey.substr(0, 3)},
                   {8, strKey.substr(4, 3)},
                   {11, strKey.substr(8, 3)},
                   {42, "5"},
                   {59, strUnit}});
}

struct CMatchCase {
    const char* pszName;
    std::string strSheet; // heading row and rows
    std::vector<std::string> listPrices;
    std::vector<std::string> listPreview;
};

class MatchingWithoutHiddenColumns : public PriceImportTest,
                                     public testing::WithParamInterface<CMatchCase> {};

TEST_P(MatchingWithoutHiddenColumns, FitsOneLineOrIsAConflict) {
    // Two variants of one quantity, two parts of the building, two lines
    // that nothing tells apart.
    Load(Lines({HeaderRecord("Werkhof"), PositionRecord("211 100.100", "Dämmung"),
                UnitLine("211 100.100", "m2"), CodedLine("211 100.100", 156'000, "", "V01", "001"),
                CodedLine("211 100.100", 156'000, "", "V01", "002"),
                PositionRecord("211 100.200", "Beton"), UnitLine("211 100.200", "m3"),
                CodedLine("211 100.200", 10'000, "10", "", ""),
                CodedLine("211 100.200", 10'000, "20", "", ""),
                PositionRecord("211 100.300", "Doppelt"), UnitLine("211 100.300", "m3"),
                CodedLine("211 100.300", 5'000, "", "", ""),
                CodedLine("211 100.300", 5'000, "", "", ""), EndRecord(-1)}));
    const CMatchCase& c = GetParam();
    const CImportPlan plan = Plan(m_dir.Write("sheet.csv", c.strSheet));
    ASSERT_TRUE(plan.bRead) << plan.strError;
    // "{b0}": the price offset of the first line of 211 100.200.
    const std::map<std::string, std::string> mapPlaces{
        {"{a0}", std::to_string(Offset("211 100.100", 0))},
        {"{a1}", std::to_string(Offset("211 100.100", 1))},
        {"{b0}", std::to_string(Offset("211 100.200", 0))},
        {"{b1}", std::to_string(Offset("211 100.200", 1))}};
    std::vector<std::string> listExpected = c.listPreview;
    for (std::string& strLine : listExpected)
        for (const auto& [strName, strValue] : mapPlaces)
            for (size_t n; (n = strLine.find(strName)) != std::string::npos;)
                strLine.replace(n, strName.size(), strValue);
    EXPECT_EQ(DescribeImport(plan), listExpected);
    ApplyPriceImport(m_store, plan);
    EXPECT_EQ(Prices(), c.listPrices);
}

const char kCodedHeading[] = "NPK-Position;Art;Vorausmass;EH;OGL;VARG;VAR;Preis\n";

INSTANTIATE_TEST_SUITE_P(
    Cases, MatchingWithoutHiddenColumns,
    testing::Values(
        CMatchCase{
            "SortedRowsFindTheirLinesByTheirCodes",
            std::string(kCodedHeading) + "211 100.200;A;10.000;m3;20;;;7\n"
                                         "211 100.100;A;156.000;m2;;V01;002;72\n"
                                         "211 100.200;A;10.000;m3;10;;;6\n"
                                         "211 100.100;A;156.000;m2;;V01;001;38.50\n",
            {"38.50", "72.00", "6.00", "7.00", "-", "-"},
            {"+ 211 100.200@1:{b1}  7.00  (Zeile 2)", "+ 211 100.100@1:{a1}  72.00  (Zeile 3)",
             "+ 211 100.200@1:{b0}  6.00  (Zeile 4)", "+ 211 100.100@1:{a0}  38.50  (Zeile 5)",
             "4 neue Preise, 0 geänderte Preise, 0 ohne Treffer, 0 Konflikte"}},
        CMatchCase{"WithoutTheVariantColumnTwoLinesFit",
                   "NPK-Position;Art;Vorausmass;Preis\n"
                   "211 100.100;A;156.000;72\n211 100.100;A;156.000;38.50\n",
                   {"-", "-", "-", "-", "-", "-"},
                   {"! 211 100.100  (Zeile 2): die Angaben der Zeile passen auf 2 Mengenzeilen "
                    "der Position",
                    "! 211 100.100  (Zeile 3): die Angaben der Zeile passen auf 2 Mengenzeilen "
                    "der Position",
                    "0 neue Preise, 0 geänderte Preise, 0 ohne Treffer, 2 Konflikte"}},
        CMatchCase{"LinesThatNothingTellsApart",
                   std::string(kCodedHeading) + "211 100.300;A;5.000;m3;;;;9\n",
                   {"-", "-", "-", "-", "-", "-"},
                   {"! 211 100.300  (Zeile 2): die Angaben der Zeile passen auf 2 Mengenzeilen "
                    "der Position",
                    "0 neue Preise, 0 geänderte Preise, 0 ohne Treffer, 1 Konflikte"}},
        CMatchCase{"TwoRowsGiveOneLineTwoPrices",
                   std::string(kCodedHeading) + "211 100.200;A;10.000;m3;10;;;6\n"
                                                "211 100.200;A;10.000;m3;10;;;8\n",
                   {"-", "-", "-", "-", "-", "-"},
                   {"! 211 100.200@1:{b0}  (Zeile 2): verschiedene Preise: 6.00 (Zeile 2), 8.00 "
                    "(Zeile 3)",
                    "0 neue Preise, 0 geänderte Preise, 0 ohne Treffer, 1 Konflikte"}},
        CMatchCase{"CodesOfNoLine",
                   std::string(kCodedHeading) + "211 100.200;A;10.000;m3;30;;;6\n"
                                                "211 100.200;A;12.000;m3;10;;;6\n",
                   {"-", "-", "-", "-", "-", "-"},
                   {"? 211 100.200  (Zeile 2): keine Mengenzeile der Position hat die Angaben "
                    "dieser Zeile",
                    "? 211 100.200  (Zeile 3): keine Mengenzeile der Position hat die Angaben "
                    "dieser Zeile",
                    "0 neue Preise, 0 geänderte Preise, 2 ohne Treffer, 0 Konflikte"}},
        CMatchCase{"AnotherUnit",
                   std::string(kCodedHeading) + "211 100.200;A;10.000;m2;10;;;6\n",
                   {"-", "-", "-", "-", "-", "-"},
                   {"? 211 100.200  (Zeile 2): Einheit m2 statt m3",
                    "0 neue Preise, 0 geänderte Preise, 1 ohne Treffer, 0 Konflikte"}},
        CMatchCase{"KindAndQuantityEmptiedTheCodeTells",
                   std::string(kCodedHeading) + "211 100.200;;;;10;;;6\n",
                   {"-", "-", "6.00", "-", "-", "-"},
                   {"+ 211 100.200@1:{b0}  6.00  (Zeile 2)",
                    "1 neue Preise, 0 geänderte Preise, 0 ohne Treffer, 0 Konflikte"}}),
    [](const auto& info) { return info.param.pszName; });

// Numbers as sheets write them when saved as CSV in another locale: a
// decimal comma with points, blanks or no-break spaces between thousands
// (it-IT, de-DE, fr-FR), an apostrophe (de-CH), and our own digits over a
// power of ten. Each row's quantity is the tender's (no note), and each
// price lands as written. "{A}", "{C}", "{D}": the identity of the lines.
TEST_F(PriceImportTest, NumbersOfEveryLocaleAreRead) {
    const std::map<std::string, std::string> mapPlaces{
        {"{A}", "1;" + std::to_string(Offset("211 100.200", 0))},
        {"{B}", "1;" + std::to_string(Offset("211 100.200", 1))},
        {"{C}", "1;" + std::to_string(Offset("211 100.100", 0))},
        {"{D}", "1;" + std::to_string(Offset("211 100.300", 0))}};
    const struct {
        const char* pszName;
        std::string strRows;
        std::vector<std::string> listPrices;
    } arrCases[] = {
        {"it-IT",
         "211 100.100;10,000;18.500,00;{C}\n211 100.200;5,500;1.234,5;{A}\n",
         {"18500.00", "1234.50", "-", "45.00"}},
        {"it-IT, a price without decimals",
         "211 100.100;10,000;18.500;{C}\n211 100.200;5,500;7,25;{A}\n",
         {"18500.00", "7.25", "-", "45.00"}},
        {"fr-FR",
         "211 100.100;10,000;18 500,00;{C}\n211 100.200;5,500;18\xC2\xA0"
         "500,5;{A}\n211 100.300;12,000;1\xE2\x80\xAF"
         "000,00;{D}\n",
         {"18500.00", "18500.50", "-", "1000.00"}},
        {"de-CH",
         "211 100.100;10.000;18'500.00;{C}\n211 100.200;5.500;1.5;{A}\n",
         {"18500.00", "1.50", "-", "45.00"}},
        {"our own",
         "211 100.100;10;18500;{C}\n211 100.200;=55/10;=1840/100;{A}\n"
         "211 100.200;=225/100;=-5/10;{B}\n",
         {"18500.00", "18.40", "-0.50", "45.00"}},
    };
    for (const auto& c : arrCases) {
        SCOPED_TRACE(c.pszName);
        Load(Tender("NPK"));
        std::string strRows = c.strRows;
        for (const auto& [strName, strValue] : mapPlaces)
            for (size_t n; (n = strRows.find(strName)) != std::string::npos;)
                strRows.replace(n, strName.size(), strValue);
        const CImportPlan plan = Plan(m_dir.Write(
            "sheet.csv", "NPK-Position;Vorausmass;Preis;tessaro-file;tessaro-offset\n" + strRows));
        ASSERT_TRUE(plan.bRead) << plan.strError;
        for (const CImportLine& line : plan.listLines)
            EXPECT_TRUE(line.eAction == EImportAction::Price ||
                        line.eAction == EImportAction::Change)
                << DescribeImport(plan).front();
        ApplyPriceImport(m_store, plan);
        EXPECT_EQ(Prices(), c.listPrices);
    }
}

// A price list is split at tabs whatever its first line holds, and a key
// written without blanks names its position as Go to reads it.
TEST_F(PriceImportTest, PriceListOfOneRuleForItsSeparatorAndKeys) {
    const struct {
        const char* pszName;
        std::string strList;
        std::vector<std::string> listPrices;
    } arrCases[] = {
        {"blank first line", "\n211 100.100\t,50\n", {"0.50", "-", "-", "45.00"}},
        {"first line of blanks", "  \r\n211 100.300\t1,5\r\n", {"-", "-", "-", "1.50"}},
        {"commas after a tab",
         "211 100.100\t1,50\n211 100.300\t2,25\n",
         {"1.50", "-", "-", "2.25"}},
        {"key without blanks", "211100200\t7\n", {"-", "7.00", "7.00", "45.00"}},
        {"key with points", "211.100.100\t3\n", {"3.00", "-", "-", "45.00"}},
    };
    for (const auto& c : arrCases) {
        SCOPED_TRACE(c.pszName);
        Load(Tender("NPK"));
        const std::string strSource = m_dir.Write("prices.tsv", c.strList);
        const CImportPlan plan = Plan(strSource);
        ASSERT_TRUE(plan.bRead) << plan.strError;
        ApplyPriceImport(m_store, plan);
        EXPECT_EQ(Prices(), c.listPrices);
        // The reader of both commands gives the same.
        const CPriceList list = ReadPriceList(strSource);
        EXPECT_EQ(list.eError, EPriceListError::None);
        EXPECT_FALSE(list.listEntries.empty());
    }
}

// An offset that lines of the position have in two files of the set names
// neither: refused as "price --from" refuses it; with its file it names one.
// A price written with more than cents is taken rounded to the cent, and the
// plan keeps it as written, so that the preview and the dry run name it;
// one that needed no rounding is not named.
TEST_F(PriceImportTest, PricesRoundedToTheCentAreNamed) {
    CResourceTable::SetLanguage(ELanguage::German);
    Load(Tender("NPK"));
    const CImportPlan plan =
        Plan(m_dir.Write("prices.tsv", "211 100.100\t0.125\n211 100.300\t2.500\n"));
    ASSERT_TRUE(plan.bRead) << plan.strError;
    std::map<std::string, std::pair<long long, std::string>> mapLines;
    for (const CImportLine& line : plan.listLines)
        mapLines[line.strKey] = {line.nNewCents, line.strRounded};
    EXPECT_EQ(mapLines["211 100.100"], std::make_pair(13LL, std::string("0.125")));
    EXPECT_EQ(mapLines["211 100.300"], std::make_pair(250LL, std::string()));
    std::string strText;
    for (const std::string& strLine : DescribeImport(plan))
        strText += strLine + "\n";
    EXPECT_NE(strText.find("gerundet: 0.125 → 0.13"), std::string::npos) << strText;
    EXPECT_EQ(strText.find("gerundet: 2.500"), std::string::npos) << strText;
}

TEST_F(PriceImportTest, OffsetOfTwoFilesIsAmbiguous) {
    m_dir.Write("Set.02S", Tender("NPK", -1));
    m_store = CSiaStore();
    m_store.m_strFilePath = m_dir.Write("Set.01S", Tender("NPK", 2));
    ASSERT_TRUE(LoadTender(m_store, m_ui).bLoaded);
    const std::vector<const CSiaQuantityLine*> listLines = [this] {
        std::vector<const CSiaQuantityLine*> list;
        for (const auto& pLine : m_store.FindPosition("211 100.100")->m_listQuantities)
            list.push_back(pLine.get());
        return list;
    }();
    ASSERT_EQ(listLines.size(), 2u);
    ASSERT_EQ(listLines[0]->m_nPriceOffset, listLines[1]->m_nPriceOffset);
    const std::string strOffset = std::to_string(listLines[0]->m_nPriceOffset);

    const CImportPlan ambiguous =
        Plan(m_dir.Write("prices.tsv", "211 100.300\t1\n211 100.100\t" + strOffset + "\t5\n"));
    EXPECT_FALSE(ambiguous.bRead);
    EXPECT_EQ(ambiguous.strError, "prices.tsv, Zeile 2: Die Position 211 100.100 hat beim "
                                  "Preisfeld " +
                                      strOffset +
                                      " eine Mengenzeile in Datei 1 und in Datei 2; bitte die "
                                      "Datei mit angeben (Datei:Stelle).");

    const CImportPlan named =
        Plan(m_dir.Write("prices.tsv", "211 100.100\t2:" + strOffset + "\t5\n"));
    ASSERT_TRUE(named.bRead) << named.strError;
    ASSERT_EQ(named.listLines.size(), 1u);
    EXPECT_EQ(named.listLines[0].nFileNo, 2);
    EXPECT_EQ(named.listLines[0].eAction, EImportAction::Price);
}

// An earlier tender whose price has more digits than our price field
// holds: refused in the plan, before anything is changed or saved.
TEST_F(PriceImportTest, EarlierTendersPriceTooLargeIsRefusedInThePlan) {
    std::string strEarlier = Tender("NPK");
    const size_t nLine = strEarlier.find(Line("211 100.300", 'A', 12'000, 4'500));
    ASSERT_NE(nLine, std::string::npos);
    strEarlier.replace(nLine + 61, 13, "1000000000000");
    const CImportPlan plan = Plan(m_dir.Write("Alt.01S", strEarlier));
    EXPECT_FALSE(plan.bRead);
    EXPECT_NE(plan.strError.find("Position 211 100.300 in Alt.01S: Der Preis 10'000'000'000.00 "
                                 "der Position 211 100.300 passt nicht"),
              std::string::npos)
        << plan.strError;
    ApplyPriceImport(m_store, plan);
    EXPECT_EQ(Prices(), kUntouched);
}

// The digits of a typed number, as Go to and the price lists read them.
TEST(PositionNumber, DigitsOfEveryTypedForm) {
    const struct {
        const char* pszTyped;
        const char* pszDigits;
    } arrCases[] = {
        {"211 151.200", "211151200"},
        {"211151200", "211151200"},
        {" 211'151.200 ", "211151200"},
        {"211\xC2\xA0"
         "151.200",
         "211151200"},
        {"211\xE2\x80\xAF"
         "151",
         "211151"},
        {"\t211\r\n", "211"},
        {"2111512000", ""},
        {"211 151.x", ""},
        {"211\xE2\x80\x99"
         "151",
         ""},
        {"", ""},
    };
    for (const auto& c : arrCases)
        EXPECT_EQ(PositionNumberDigits(c.pszTyped), c.pszDigits) << '"' << c.pszTyped << '"';
}

} // namespace
} // namespace tessaro
