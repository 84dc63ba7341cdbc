// The sheet reader of the price import against workbooks that lie: cells
// that hold no price (truth values, errors, dates), numbers too large for
// any price, text nested deeper than a stack holds, a shared string named
// by a thousand cells, and our own export of a large tender read back.
// The workbooks are zipped here from their XML, so that each case reads as
// what it is.

#include "ctendergenerator.h"
#include "ctestsupport.h"
#include "exchange/cpriceimport.h"
#include "exchange/csheetimport.h"
#include "exchange/csheetreader.h"
#include "exchange/cspreadsheetexport.h"
#include "packing/ctenderloader.h"
#include "res/cresourceids.h"
#include "res/cresourcetable.h"

#include <zip.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>

namespace tessaro {
namespace {

using namespace tessaro::test;

const std::string kKey = "211 100.100";

// Styles 1 to 5: a built-in date, a date of its own format, elapsed hours,
// a price format with a quoted currency, and a number with colour.
const std::string kStyles =
    "<styleSheet><numFmts>"
    "<numFmt numFmtId=\"164\" formatCode=\"DD.MM.YY\"/>"
    "<numFmt numFmtId=\"165\" formatCode=\"[h]:mm\"/>"
    "<numFmt numFmtId=\"166\" formatCode=\"#'##0.00 &quot;CHF&quot;\"/>"
    "<numFmt numFmtId=\"167\" formatCode=\"[Red]0.00;[Blue]-0.00\"/>"
    "</numFmts><cellXfs>"
    "<xf numFmtId=\"0\"/><xf numFmtId=\"14\"/><xf numFmtId=\"164\"/><xf numFmtId=\"165\"/>"
    "<xf numFmtId=\"166\"/><xf numFmtId=\"167\"/>"
    "</cellXfs></styleSheet>";

std::string InlineCell(const std::string& strText) {
    return "<c t=\"inlineStr\"><is><t>" + strText + "</t></is></c>";
}

// A sheet of the heading row and the given rows, each of its cells' XML.
std::string Sheet(const std::vector<std::string>& listRows) {
    std::string strXml = "<worksheet><sheetData><row r=\"1\">" + InlineCell("NPK-Position") +
                         InlineCell("Preis") + "</row>";
    int nRow = 2;
    for (const std::string& strCells : listRows)
        strXml += "<row r=\"" + std::to_string(nRow++) + "\">" + strCells + "</row>";
    return strXml + "</sheetData></worksheet>";
}

class SheetReaderTest : public testing::Test {
protected:
    void SetUp() override {
        CResourceTable::SetLanguage(ELanguage::German);
        const std::string strTender =
            Lines({HeaderRecord("Neubau Werkhof"), PositionRecord(kKey, "Aushub"),
                   QuantityRecord(kKey, 'A', 10'000, 0, "211"), EndRecord(-1)});
        std::string strBytes = strTender;
        // The price field blank: the line has no price yet.
        const size_t nLine = strBytes.find("\r\n", strBytes.find("\r\n") + 2) + 2;
        strBytes.replace(nLine + 61, 13, std::string(13, ' '));
        m_store.m_strFilePath = m_dir.Write("Neu.01S", strBytes);
        ASSERT_TRUE(LoadTender(m_store, m_ui).bLoaded);
        ASSERT_FALSE(m_store.FindPosition(kKey)->m_listQuantities.front()->m_bPriced);
    }

    // A workbook whose first sheet is "Leistungsverzeichnis"; the shared
    // strings and the styles only when given.
    std::string Workbook(const std::string& strSheet, const std::string& strShared = "",
                         const std::string& strStyles = "") {
        const std::string strPath = m_dir.Path("prices.xlsx");
        zip_t* pZip = zip_open(strPath.c_str(), ZIP_CREATE | ZIP_TRUNCATE, nullptr);
        EXPECT_NE(pZip, nullptr);
        auto add = [pZip](const char* pszName, const std::string& strBytes) {
            char* pCopy = static_cast<char*>(std::malloc(strBytes.size() + 1));
            std::memcpy(pCopy, strBytes.data(), strBytes.size());
            zip_source_t* pSource = zip_source_buffer(pZip, pCopy, strBytes.size(), 1);
            EXPECT_GE(zip_file_add(pZip, pszName, pSource, ZIP_FL_OVERWRITE), 0);
        };
        add("xl/workbook.xml", "<workbook><sheets><sheet name=\"Leistungsverzeichnis\" "
                               "r:id=\"rId1\"/></sheets></workbook>");
        add("xl/_rels/workbook.xml.rels", "<Relationships><Relationship Id=\"rId1\" "
                                          "Target=\"worksheets/sheet1.xml\"/></Relationships>");
        add("xl/worksheets/sheet1.xml", strSheet);
        if (!strShared.empty())
            add("xl/sharedStrings.xml", strShared);
        if (!strStyles.empty())
            add("xl/styles.xml", strStyles);
        EXPECT_EQ(zip_close(pZip), 0);
        return strPath;
    }

    // An OpenDocument spreadsheet of the given tables (their XML), as
    // LibreOffice packs it: the kind stored first, then the content.
    std::string OdsWorkbook(const std::string& strTables, const std::string& strManifest = "") {
        const std::string strPath = m_dir.Path("prices.ods");
        zip_t* pZip = zip_open(strPath.c_str(), ZIP_CREATE | ZIP_TRUNCATE, nullptr);
        EXPECT_NE(pZip, nullptr);
        auto add = [pZip](const char* pszName, const std::string& strBytes, bool bStore) {
            char* pCopy = static_cast<char*>(std::malloc(strBytes.size() + 1));
            std::memcpy(pCopy, strBytes.data(), strBytes.size());
            zip_source_t* pSource = zip_source_buffer(pZip, pCopy, strBytes.size(), 1);
            const zip_int64_t nIndex = zip_file_add(pZip, pszName, pSource, ZIP_FL_OVERWRITE);
            EXPECT_GE(nIndex, 0);
            if (bStore)
                zip_set_file_compression(pZip, static_cast<zip_uint64_t>(nIndex), ZIP_CM_STORE, 0);
        };
        add("mimetype", "application/vnd.oasis.opendocument.spreadsheet", true);
        add("content.xml",
            "<office:document-content xmlns:office=\"o\" xmlns:table=\"t\" xmlns:text=\"x\" "
            "xmlns:calcext=\"c\"><office:body><office:spreadsheet>" +
                strTables + "</office:spreadsheet></office:body></office:document-content>",
            false);
        if (!strManifest.empty())
            add("META-INF/manifest.xml", strManifest, false);
        EXPECT_EQ(zip_close(pZip), 0);
        return strPath;
    }

    CImportPlan Plan(const std::string& strSource) {
        return PlanPriceImport(m_store, strSource, CImportOptions(), m_ui);
    }

    CTempDir m_dir;
    CScriptedInteraction m_ui;
    CSiaStore m_store;
};

// One price cell of a row for 211 100.100, and what becomes of it: the
// kind the reader gives it, and the price planned or a part of the message
// that refuses the import.
struct CPriceCell {
    const char* pszName;
    const char* pszCell;
    ESheetCellKind eKind;
    long long nCents; // planned price, or -1: refused
    const char* pszMessagePart;
};

class PriceCellTest : public SheetReaderTest, public testing::WithParamInterface<CPriceCell> {};

TEST_P(PriceCellTest, OnlyTextAndNumbersArePrices) {
    const CPriceCell& param = GetParam();
    const std::string strPath = Workbook(Sheet({InlineCell(kKey) + param.pszCell}), "", kStyles);

    CSheetTable table;
    std::string strDetail;
    ASSERT_EQ(ReadXlsxTable(strPath, table, strDetail), ESheetError::None) << strDetail;
    ASSERT_EQ(table.listRows.size(), 2u);
    ASSERT_EQ(table.listRows[1].listCells.size(), 2u);
    const CSheetCell& cell = table.listRows[1].listCells[1];
    EXPECT_EQ(cell.eKind, param.eKind);
    EXPECT_EQ(cell.bNumber, param.eKind == ESheetCellKind::Number);

    const CImportPlan plan = Plan(strPath);
    if (param.nCents < 0) {
        EXPECT_FALSE(plan.bRead);
        EXPECT_NE(plan.strError.find("prices.xlsx, Zeile 2"), std::string::npos) << plan.strError;
        EXPECT_NE(plan.strError.find(param.pszMessagePart), std::string::npos) << plan.strError;
        ApplyPriceImport(m_store, plan);
        EXPECT_FALSE(m_store.FindPosition(kKey)->m_listQuantities.front()->m_bPriced);
    } else {
        ASSERT_TRUE(plan.bRead) << plan.strError;
        ASSERT_EQ(plan.listLines.size(), 1u);
        EXPECT_EQ(plan.listLines[0].eAction, EImportAction::Price);
        EXPECT_EQ(plan.listLines[0].nNewCents, param.nCents);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PriceCellTest,
    testing::Values(
        CPriceCell{"Number", "<c><v>12.5</v></c>", ESheetCellKind::Number, 1250, ""},
        CPriceCell{"NumberInACurrencyFormat", "<c s=\"4\"><v>12.5</v></c>", ESheetCellKind::Number,
                   1250, ""},
        CPriceCell{"NumberInColours", "<c s=\"5\"><v>7</v></c>", ESheetCellKind::Number, 700, ""},
        CPriceCell{"FormulaText", "<c t=\"str\"><f>B1</f><v>8.40</v></c>", ESheetCellKind::Text,
                   840, ""},
        CPriceCell{"True", "<c t=\"b\"><v>1</v></c>", ESheetCellKind::Boolean, -1, "Wahrheitswert"},
        CPriceCell{"False", "<c t=\"b\"><v>0</v></c>", ESheetCellKind::Boolean, -1,
                   "Wahrheitswert"},
        CPriceCell{"FormulaTruthValue", "<c t=\"b\"><f>1&gt;0</f><v>1</v></c>",
                   ESheetCellKind::Boolean, -1, "Wahrheitswert"},
        CPriceCell{"Error", "<c t=\"e\"><f>1/0</f><v>#DIV/0!</v></c>", ESheetCellKind::Error, -1,
                   "\"#DIV/0!\" ist kein Preis"},
        CPriceCell{"BuiltInDate", "<c s=\"1\"><v>45000</v></c>", ESheetCellKind::Date, -1, "Datum"},
        CPriceCell{"DateOfItsOwnFormat", "<c s=\"2\"><v>45000</v></c>", ESheetCellKind::Date, -1,
                   "Datum"},
        CPriceCell{"ElapsedHours", "<c s=\"3\"><v>1.5</v></c>", ESheetCellKind::Date, -1,
                   "Uhrzeit"},
        CPriceCell{"IsoDate", "<c t=\"d\"><v>2024-05-01</v></c>", ESheetCellKind::Date, -1,
                   "Datum"},
        CPriceCell{"Exponent15", "<c><v>1E+15</v></c>", ESheetCellKind::Number, -1,
                   "passt nicht in das Preisfeld"},
        CPriceCell{"JustBelow1e16", "<c><v>9.9999999999999984E+15</v></c>", ESheetCellKind::Number,
                   -1, "passt nicht in das Preisfeld"},
        CPriceCell{"NegativeExponent15", "<c><v>-2.5E+15</v></c>", ESheetCellKind::Number, -1,
                   "passt nicht in das Preisfeld"},
        CPriceCell{"Exponent300", "<c><v>1E+300</v></c>", ESheetCellKind::Number, -1,
                   "passt nicht in das Preisfeld"}),
    [](const auto& info) { return info.param.pszName; });

// About 47,500 nested elements made a 12.7 KB workbook that ran the stack
// out; four times that, in a shared and an inline string.
TEST_F(SheetReaderTest, DeeplyNestedTextIsReadWithoutRunningTheStackOut) {
    constexpr size_t kDepth = 200'000;
    std::string strNested;
    strNested.reserve(kDepth * 7 + 32);
    for (size_t i = 0; i < kDepth; ++i)
        strNested += "<r>";
    strNested += "<t>tief</t>";
    for (size_t i = 0; i < kDepth; ++i)
        strNested += "</r>";
    const std::string strShared =
        "<sst><si><t>" + kKey + "</t></si><si>" + strNested + "</si></sst>";
    const std::string strPath = Workbook(Sheet({"<c t=\"s\"><v>0</v></c><c t=\"inlineStr\"><is>" +
                                                strNested + "</is></c><c t=\"s\"><v>1</v></c>"}),
                                         strShared);
    CSheetTable table;
    std::string strDetail;
    ASSERT_EQ(ReadXlsxTable(strPath, table, strDetail), ESheetError::None) << strDetail;
    ASSERT_EQ(table.listRows.size(), 2u);
    ASSERT_EQ(table.listRows[1].listCells.size(), 3u);
    EXPECT_EQ(table.listRows[1].listCells[0].strText, kKey);
    EXPECT_EQ(table.listRows[1].listCells[1].strText, "tief");
    EXPECT_EQ(table.listRows[1].listCells[2].strText, "tief");
}

// Rich text keeps its runs in order and leaves the phonetic runs out, as
// before the walk lost its recursion.
TEST_F(SheetReaderTest, RichTextJoinsItsRunsWithoutPhoneticRuns) {
    const std::string strShared =
        "<x:sst><x:si><x:r><x:t>Aus</x:t></x:r><x:r><x:rPr/><x:t>hub </x:t></x:r>"
        "<x:rPh><x:t>ignored</x:t></x:rPh><x:r><x:t>Grube</x:t></x:r></x:si></x:sst>";
    const std::string strPath = Workbook(Sheet({"<c t=\"s\"><v>0</v></c>"}), strShared);
    CSheetTable table;
    std::string strDetail;
    ASSERT_EQ(ReadXlsxTable(strPath, table, strDetail), ESheetError::None) << strDetail;
    ASSERT_EQ(table.listRows.size(), 2u);
    EXPECT_EQ(table.listRows[1].listCells.at(0).strText, "Aushub Grube");
}

// One shared string of a megabyte named by 300 cells asks for 300 MB: more
// text than a sheet may make, refused by the sheet's name; ten of them are
// read.
TEST_F(SheetReaderTest, ASharedStringNamedByManyCellsIsBoundedAndTheSheetNamed) {
    const std::string strShared = "<sst><si><t>" + std::string(1 << 20, 'x') + "</t></si></sst>";
    auto rows = [](int nCells) {
        std::vector<std::string> listRows;
        for (int i = 0; i < nCells; ++i)
            listRows.push_back(InlineCell(kKey) + "<c><v>1</v></c><c t=\"s\"><v>0</v></c>");
        return listRows;
    };
    static_assert(kMaxSheetTextBytes < 300ull << 20);
    const std::string strPath = Workbook(Sheet(rows(300)), strShared);
    CSheetTable table;
    std::string strDetail;
    EXPECT_EQ(ReadXlsxTable(strPath, table, strDetail), ESheetError::TooLarge);
    EXPECT_EQ(strDetail, "Leistungsverzeichnis");
    table = CSheetTable();
    const CImportPlan plan = Plan(strPath);
    EXPECT_FALSE(plan.bRead);
    EXPECT_NE(plan.strError.find("prices.xlsx: Das Blatt \"Leistungsverzeichnis\" ist zu gross"),
              std::string::npos)
        << plan.strError;

    const std::string strSmall = Workbook(Sheet(rows(10)), strShared);
    EXPECT_EQ(ReadXlsxTable(strSmall, table, strDetail), ESheetError::None) << strDetail;
    EXPECT_EQ(table.listRows.size(), 11u);
}

// Our own export of 100,000 positions is read back: every line whose price
// was taken away after the export gets it again from the sheet.
// An OpenDocument spreadsheet as LibreOffice saves it: the bill need not be
// its first sheet (a sheet of notes in front, the totals moved before it);
// cells repeated over columns and rows are as many cells; numbers,
// currencies and formulas by their value; a text by its paragraphs, its
// spans and its blanks.
TEST_F(SheetReaderTest, OdsSheetIsFoundByItsHeadingRow) {
    auto cell = [](const std::string& strAttributes, const std::string& strText) {
        return "<table:table-cell " + strAttributes + "><text:p>" + strText +
               "</text:p></table:table-cell>";
    };
    const std::string strNotes = "<table:table table:name=\"Notizen\"><table:table-row>" +
                                 cell("office:value-type=\"string\"", "Preis") +
                                 "</table:table-row></table:table>";
    const std::string strBill =
        "<table:table table:name=\"Leistungsverzeichnis\">"
        "<table:table-row table:number-rows-repeated=\"2\"><table:table-cell/></table:table-row>"
        "<table:table-header-rows><table:table-row>" +
        cell("office:value-type=\"string\"", "NPK-<text:span>Posi</text:span>tion") +
        "<table:table-cell table:number-columns-repeated=\"3\"/>" +
        cell("office:value-type=\"string\"", "Preis") +
        "</table:table-row></table:table-header-rows>"
        "<table:table-row>" +
        cell("office:value-type=\"string\"", "211<text:s/>100.100") +
        "<table:table-cell table:number-columns-repeated=\"3\"/>" +
        cell("table:formula=\"of:=[.Z1]*1.1\" office:value-type=\"currency\" "
             "office:currency=\"CHF\" office:value=\"12.345\" calcext:value-type=\"currency\"",
             "CHF 12.35") +
        "</table:table-row>"
        "<table:table-row table:number-rows-repeated=\"1048000\"><table:table-cell "
        "table:number-columns-repeated=\"1024\"/></table:table-row>"
        "</table:table>";
    const std::string strPath = OdsWorkbook(strNotes + strBill);

    CSheetTable table;
    std::string strDetail;
    ASSERT_EQ(ReadOdsTable(strPath, table, strDetail), ESheetError::None) << strDetail;
    EXPECT_EQ(table.strName, "Notizen"); // the first sheet, unless told which
    ASSERT_EQ(ReadOdsTable(
                  strPath, table, strDetail,
                  [](const CSheetTable& sheet) { return sheet.strName == "Leistungsverzeichnis"; }),
              ESheetError::None);
    ASSERT_EQ(table.listRows.size(), 2u);
    EXPECT_EQ(table.listRows[0].nRow, 3);
    ASSERT_EQ(table.listRows[0].listCells.size(), 5u);
    EXPECT_EQ(table.listRows[0].listCells[0].strText, "NPK-Position");
    EXPECT_EQ(table.listRows[0].listCells[4].strText, "Preis");
    EXPECT_EQ(table.listRows[1].listCells[0].strText, "211 100.100");
    EXPECT_TRUE(table.listRows[1].listCells[4].bNumber);
    EXPECT_EQ(table.listRows[1].listCells[4].strText, "12.345");

    // The import takes the sheet with the heading row, and the price by its
    // value, rounded to the cent.
    const CImportPlan plan = Plan(strPath);
    ASSERT_TRUE(plan.bRead) << plan.strError;
    ASSERT_EQ(plan.listLines.size(), 1u) << DescribeImport(plan).front();
    EXPECT_EQ(plan.listLines[0].eAction, EImportAction::Price);
    EXPECT_EQ(plan.listLines[0].nNewCents, 1235);
    EXPECT_EQ(plan.listLines[0].strSource, "Zeile 4");
}

// What an ODS cell holds but a price: a truth value, a date, an error of a
// formula; and a package saved with a password.
TEST_F(SheetReaderTest, OdsCellsThatHoldNoPriceAndAPassword) {
    const struct {
        const char* pszCell;
        const char* pszMessagePart;
    } arrCases[] = {
        {"<table:table-cell office:value-type=\"boolean\" office:boolean-value=\"true\"/>",
         "Wahrheitswert"},
        {"<table:table-cell office:value-type=\"date\" office:date-value=\"2026-12-01\"/>",
         "Datum"},
        {"<table:table-cell table:formula=\"of:=1/0\" office:value-type=\"float\" "
         "office:value=\"0\" calcext:value-type=\"error\"><text:p>#DIV/0!</text:p>"
         "</table:table-cell>",
         "\"#DIV/0!\" ist kein Preis"},
    };
    for (const auto& c : arrCases) {
        SCOPED_TRACE(c.pszMessagePart);
        const std::string strPath = OdsWorkbook(
            "<table:table table:name=\"LV\"><table:table-row><table:table-cell><text:p>"
            "NPK-Position</text:p></table:table-cell><table:table-cell><text:p>Preis</text:p>"
            "</table:table-cell></table:table-row><table:table-row><table:table-cell><text:p>" +
            kKey + "</text:p></table:table-cell>" + c.pszCell + "</table:table-row></table:table>");
        const CImportPlan plan = Plan(strPath);
        EXPECT_FALSE(plan.bRead);
        EXPECT_NE(plan.strError.find(c.pszMessagePart), std::string::npos) << plan.strError;
    }
    const CImportPlan locked =
        Plan(OdsWorkbook("", "<manifest:manifest><manifest:file-entry manifest:full-path="
                             "\"content.xml\"><manifest:encryption-data/></manifest:file-entry>"
                             "</manifest:manifest>"));
    EXPECT_FALSE(locked.bRead);
    EXPECT_NE(locked.strError.find("mit einem Passwort geschützt"), std::string::npos)
        << locked.strError;
}

TEST(SheetReaderLarge, OurOwnExportOfAHundredThousandPositionsComesBack) {
    CResourceTable::SetLanguage(ELanguage::German);
    CTempDir dir;
    CScopedEnvironment env;
    std::filesystem::create_directory(dir.Path("tmp"));
    env.Set("TMPDIR", dir.Path("tmp"));
    bench::CTenderOptions options;
    options.nPositions = 100'000;
    options.bPrices = true;
    std::string strError;
    ASSERT_TRUE(bench::WriteTender(bench::GenerateTender(options), dir.Path("Gross"), strError))
        << strError;
    CScriptedInteraction ui;
    CSiaStore store;
    store.m_strFilePath = dir.Path("Gross.01S");
    ASSERT_TRUE(LoadTender(store, ui).bLoaded);
    ASSERT_TRUE(ExportBill(store, dir.Path("Gross.xlsx"), {}, strError)) << strError;

    size_t nPriced = 0;
    for (auto& [strKey, pPosition] : store.m_mapPositions)
        for (auto& pLine : pPosition->m_listQuantities)
            if (pLine->m_bPriced) {
                pLine->m_bPriced = false;
                ++nPriced;
            }
    ASSERT_GT(nPriced, 100'000u);
    const CImportPlan plan = PlanPriceImport(store, dir.Path("Gross.xlsx"), {}, ui);
    ASSERT_TRUE(plan.bRead) << plan.strError;
    size_t nPrices = 0;
    for (const CImportLine& line : plan.listLines)
        nPrices += line.eAction == EImportAction::Price;
    EXPECT_EQ(nPrices, nPriced);
    EXPECT_EQ(plan.listLines.size(), nPriced);
}

} // namespace
} // namespace tessaro

namespace tessaro {
namespace {

// The heading row is looked for among a sheet's first thousand rows: a row
// a few lines down is found, one below them is as none, so that a sheet of
// a million rows without a heading is not compared cell by cell with every
// heading.
TEST(SheetHeading, IsLookedForAmongTheFirstThousandRows) {
    CResourceTable::SetLanguage(ELanguage::German);
    auto tableWithHeadingAt = [](size_t nHeadingRow) {
        CSheetTable table;
        for (size_t i = 0; i < nHeadingRow; ++i)
            table.listRows.push_back({static_cast<int>(i + 1), {{"Bemerkung"}}});
        CSheetRow heading{static_cast<int>(nHeadingRow + 1), {}};
        for (int nText : {kIdHeadingPosition, kIdHeadingPrice})
            heading.listCells.push_back({CResourceTable::Text(nText)});
        table.listRows.push_back(heading);
        table.listRows.push_back({static_cast<int>(nHeadingRow + 2), {{"211 151.100"}, {"12.50"}}});
        return table;
    };
    EXPECT_TRUE(HasBillHeading(tableWithHeadingAt(0)));
    EXPECT_TRUE(HasBillHeading(tableWithHeadingAt(999)));
    EXPECT_FALSE(HasBillHeading(tableWithHeadingAt(1000)));
}

} // namespace
} // namespace tessaro
