// The offer's conditions as the tender holds them: C records read with the
// set (malformed ones left out, never a failed load), the percentage field,
// typed percentages, and the offer file beside the set.

#include "ctestsupport.h"
#include "mail/cmailcommand.h"
#include "packing/ctenderloader.h"
#include "res/cresourceids.h"
#include "res/cresourcetable.h"
#include "sia451/csiacondition.h"
#include "sia451/csiaofferfile.h"
#include "sia451/csiareader.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace tessaro {
namespace {

using namespace test;

// The condition records of a real planner's tender, as they came.
const char* const kSampleHead = "C000                                     0  +000000000000000";
// Counting from column 1: the number is in columns 2-4, the kind code (501) in 5-7, the subtotal
// code in 16-17, line type 1 in 42 and the form letter in 44. The amount field starts at 62, the
// percentage field at 75 and the text at 93. ConditionRecord below fills the same columns, so a
// change to the layout here has to be made there too.
const char* const kSampleRabatt = "C001501        00                        1 "
                                  "%+000000000000000++000000000000+000000           Rabatt";
const char* const kSampleSkonto = "C002502        01                        1 "
                                  "%+000000000000000++000000000000+000000           Skonto";
// The percentage field counts hundredths of a percent: +000800 is 8.00 %, which the parser returns
// as 800.
const char* const kSampleMwst = "C003203        02                        1 "
                                "%+000000000000000++000000000000+000800           Mehrwertsteuer";

// A C record of line type 1 with the given form, amount and percentage
// fields (as written) and text.
std::string ConditionRecord(const std::string& strNumber, char chForm, const std::string& strAmount,
                            const std::string& strPercent, const std::string& strText) {
    // Record places each text at its 1-based column. The number has to be three characters long to
    // fill columns 2-4; the kind and subtotal codes are not set, so the cases built here do not
    // depend on them.
    return Record({{1, "C" + strNumber},
                   {42, "1"},
                   {44, std::string(1, chForm)},
                   {62, strAmount},
                   {75, strPercent},
                   {93, strText}});
}

// The head record has no line type in column 42 and no form letter in column 44, yet it starts
// with C like the others. It must come back empty, or each tender would gain a nameless condition.
TEST(ConditionRecord, ReadsTheSampleRecords) {
    EXPECT_FALSE(ParseConditionRecord(kSampleHead)); // the head record is no condition
    const std::optional<CSiaCondition> rabatt = ParseConditionRecord(kSampleRabatt);
    ASSERT_TRUE(rabatt);
    EXPECT_EQ(rabatt->m_nNumber, 1);
    EXPECT_EQ(rabatt->m_strKindCode, "501");
    EXPECT_EQ(rabatt->m_strSubtotal, "00");
    EXPECT_EQ(rabatt->m_eForm, EConditionForm::Percent);
    EXPECT_EQ(rabatt->m_nPercent, 0);
    EXPECT_EQ(rabatt->m_strText, "Rabatt");
    EXPECT_TRUE(rabatt->m_bPercentFieldWritable);
    const std::optional<CSiaCondition> mwst = ParseConditionRecord(kSampleMwst);
    ASSERT_TRUE(mwst);
    EXPECT_EQ(mwst->m_nPercent, 800);
    EXPECT_EQ(mwst->m_nPercentInFile, 800);
    EXPECT_EQ(mwst->m_strSubtotal, "02");
}

// Two outcomes are kept apart: a record that is no condition gives an empty optional, while a
// record with an unreadable percentage field is still a condition, with 0 % and
// m_bPercentFieldWritable false. The flag matters on saving, since a new value would otherwise
// overwrite bytes that do not form a percentage field.
TEST(ConditionRecord, FieldsThatAreNotSignedDigits) {
    struct {
        std::string strLine;
        bool bCondition;
        bool bWritable;
        long long nPercent;
        long long nAmount;
    } arrCases[] = {
        {ConditionRecord("004", 'P', "-000000050000", "+000000", "Pauschal"), true, true, 0,
         -50000},
        {ConditionRecord("005", '%', "+000000000000", "-000050", "Baureinigung"), true, true, -50,
         0},
        // Blanks after the sign: no value yet, but the field is there.
        {ConditionRecord("006", '%', "+            ", "+      ", "Bauwasser"), true, true, 0, 0},
        // A percentage field with other characters, or cut short: read as 0,
        // and not written.
        {ConditionRecord("007", '%', "+000000000000", "+00x800", "Baustrom"), true, false, 0, 0},
        {ConditionRecord("008", '%', "+000000000000", "", "").substr(0, 78), true, false, 0, 0},
        {Record({{1, "C009"}, {42, "1"}, {44, "%"}}), true, false, 0, 0},
        // Not conditions: another line type, another form letter, a number
        // that is not one, a line that ends before the form letter.
        {Record({{1, "C010"}, {42, "2"}, {44, "%"}, {75, "+000100"}}), false, false, 0, 0},
        {ConditionRecord("011", 'X', "+000000000000", "+000100", "Rabatt"), false, false, 0, 0},
        {ConditionRecord("0A2", '%', "+000000000000", "+000100", "Rabatt"), false, false, 0, 0},
        {Record({{1, "C013"}, {42, "1"}}), false, false, 0, 0},
        {"c014" + ConditionRecord("014", '%', "", "+000100", "").substr(4), false, false, 0, 0},
    };
    for (const auto& c : arrCases) {
        const std::optional<CSiaCondition> condition = ParseConditionRecord(c.strLine);
        ASSERT_EQ(condition.has_value(), c.bCondition) << c.strLine;
        // A rejected record has no fields to compare, and reading through the empty optional would
        // be undefined.
        if (!condition)
            continue;
        EXPECT_EQ(condition->m_bPercentFieldWritable, c.bWritable) << c.strLine;
        EXPECT_EQ(condition->m_nPercent, c.nPercent) << c.strLine;
        EXPECT_EQ(condition->m_nAmountCents, c.nAmount) << c.strLine;
    }
}

TEST(ConditionRecord, PercentFieldAndTypedPercentages) {
    EXPECT_EQ(FormatPercentField(250), "+000250");
    EXPECT_EQ(FormatPercentField(0), "+000000");
    EXPECT_EQ(FormatPercentField(-50), "-000050");
    EXPECT_EQ(FormatPercentField(999999), "+999999");
    // 1000000 needs seven digits and the field has a sign and six, so the result is an empty
    // string instead of a cut number. ParsePercent keeps the same limit: 9999.99 gives 999999, and
    // 10000 gives nothing.
    EXPECT_EQ(FormatPercentField(1000000), "");
    EXPECT_EQ(FormatPercentField(-1000000), "");
    const std::pair<const char*, std::optional<long long>> arrTyped[] = {
        {"2.5", 250},          {"2,5", 250},       {"-0.50", -50},      {"8.1 %", 810},
        {" 8.1% ", 810},       {"0.125", 13},      {"9999.99", 999999}, {"10000", std::nullopt},
        {"abc", std::nullopt}, {"", std::nullopt}, {"%", std::nullopt}};
    for (const auto& [pszText, nPercent] : arrTyped)
        EXPECT_EQ(ParsePercent(pszText), nPercent) << pszText;
    EXPECT_EQ(FormatPercent(810), "8.10");
    EXPECT_EQ(FormatPercent(-50), "-0.50");
}

// Loads tenders written into a temporary folder through LoadTender, so the tests see the records,
// the set and the offer file working together.
class ConditionReadTest : public testing::Test {
protected:
    void SetUp() override { CResourceTable::SetLanguage(ELanguage::German); }

    // The end record comes last, with the conditions just before it. Tests that add records count
    // on this order when they insert at begin() + 4 or end() - 1.
    std::vector<std::string> SampleLines() const {
        return {HeaderRecord(),
                PositionRecord("211 100.100", "Aushub"),
                QuantityRecord("211 100.100", 'A', 10000, 1250),
                kSampleHead,
                kSampleRabatt,
                kSampleSkonto,
                kSampleMwst,
                EndRecord(-1)};
    }

    // Starts from an empty store, so what a test finds afterwards comes from the files and not
    // from an earlier load. The path must be set before LoadTender, which gets no other hint of
    // what to read. m_ui is not reset: its messages add up over several loads in one test.
    bool Load(const std::string& strPath) {
        m_store = CSiaStore();
        m_store.m_strFilePath = strPath;
        return LoadTender(m_store, m_ui).bLoaded;
    }

    CTempDir m_dir;
    CSiaStore m_store;
    CScriptedInteraction m_ui;
};

TEST_F(ConditionReadTest, TheSampleHasThreeConditionsWithTheirOffsets) {
    const std::string strBytes = Lines(SampleLines());
    ASSERT_TRUE(Load(m_dir.Write("t.01S", strBytes)));
    ASSERT_EQ(m_store.m_listConditions.size(), 3u);
    const char* const arrTexts[] = {"Rabatt", "Skonto", "Mehrwertsteuer"};
    const char* const arrLines[] = {kSampleRabatt, kSampleSkonto, kSampleMwst};
    for (size_t i = 0; i < 3; ++i) {
        const CSiaCondition& condition = m_store.m_listConditions[i];
        EXPECT_EQ(condition.m_strText, arrTexts[i]);
        EXPECT_EQ(condition.m_nNumber, static_cast<int>(i + 1));
        EXPECT_EQ(condition.m_nFileNo, 1);
        // The offset is the 0-based position of the record's C within its file. A wrong offset
        // would let a later save write the percentage into the wrong bytes.
        EXPECT_EQ(condition.m_nLineOffset, static_cast<long long>(strBytes.find(arrLines[i])));
    }
    EXPECT_EQ(m_store.m_listConditions[2].m_nPercent, 800);
    // The search finds the line break before the last line that starts with Z; adding 2 steps over
    // CR and LF to the Z itself.
    EXPECT_EQ(m_store.m_mapEndRecordOffsets.at(1),
              static_cast<long long>(strBytes.rfind("\r\nZ") + 2));
    // Without an offer file the sum is rounded to 5 Rappen.
    EXPECT_TRUE(m_store.m_bRoundTo5Rappen);
    EXPECT_TRUE(m_ui.m_listMessages.empty());
}

TEST_F(ConditionReadTest, MalformedRecordsAreLeftOutAndTheTenderLoads) {
    std::vector<std::string> listLines = SampleLines();
    // Index 4 is just behind the head record and before Rabatt, so a condition read from these
    // lines comes first in the list.
    listLines.insert(listLines.begin() + 4,
                     {"C", "C999", Record({{1, "C020"}, {42, "1"}, {44, "?"}}),
                      std::string(70000, 'C'),
                      ConditionRecord("021", '%', "+000000000000", "+0x", "Kaputt")});
    ASSERT_TRUE(Load(m_dir.Write("t.01S", Lines(listLines))));
    // Three sample conditions and "Kaputt". Its percentage "+0x" is unreadable, but number, line
    // type and form letter are good, so it stays as a condition that cannot be written back.
    ASSERT_EQ(m_store.m_listConditions.size(), 4u);
    EXPECT_EQ(m_store.m_listConditions[0].m_strText, "Kaputt");
    EXPECT_FALSE(m_store.m_listConditions[0].m_bPercentFieldWritable);
    EXPECT_EQ(m_store.m_listPositionKeys.size(), 1u);
    EXPECT_TRUE(m_ui.m_listMessages.empty());
}

TEST_F(ConditionReadTest, ConditionsOfEveryFileOfASet) {
    m_dir.Write("s.01S", Lines({HeaderRecord(), kSampleRabatt, EndRecord(1)}));
    m_dir.Write("s.02S", Lines({HeaderRecord(), kSampleMwst, EndRecord(-1)}));
    // Only the first file is named; the second is found as part of its set. Offsets count within
    // one file, which is why each condition and each end record is kept with its file number.
    ASSERT_TRUE(Load(m_dir.Path("s.01S")));
    ASSERT_EQ(m_store.m_listConditions.size(), 2u);
    EXPECT_EQ(m_store.m_listConditions[0].m_nFileNo, 1);
    EXPECT_EQ(m_store.m_listConditions[1].m_nFileNo, 2);
    EXPECT_EQ(m_store.m_mapEndRecordOffsets.size(), 2u);
    // A new load starts without the conditions of the last one.
    m_dir.Write("u.01S", Lines({HeaderRecord(), EndRecord(-1)}));
    // Load would replace the store and hide leftovers. Here the reader gets the store still filled
    // from the set, so it has to clear the conditions and end record offsets itself.
    CSiaReader reader(m_store, m_ui);
    m_store.m_strFilePath = m_dir.Path("u.01S");
    ASSERT_TRUE(reader.ReadSiaFile().bLoaded);
    EXPECT_TRUE(m_store.m_listConditions.empty());
    EXPECT_EQ(m_store.m_mapEndRecordOffsets.size(), 1u);
}

TEST_F(ConditionReadTest, OfferFileRoundTrip) {
    std::vector<std::string> listLines = SampleLines();
    listLines.insert(listLines.end() - 1,
                     ConditionRecord("004", 'P', "+000000000000", "+000000", "Pauschalabzug"));
    const std::string strTender = m_dir.Write("t.01S", Lines(listLines));
    ASSERT_TRUE(Load(strTender));
    // Nothing the records cannot hold: no offer file is needed.
    EXPECT_EQ(OfferFileText(m_store), "");
    // A percentage in a writable field is saved in the tender's own record, so the offer file text
    // stays empty.
    m_store.m_listConditions[0].m_nPercent = 250; // goes into its record
    EXPECT_EQ(OfferFileText(m_store), "");

    m_store.m_listConditions[3].m_nAmountCents = -50000; // a lump sum: the offer file
    CSiaCondition added;
    added.m_strText = "Baureinigung";
    added.m_nPercent = -50;
    // The added condition has no record in the tender, so the offer file has to carry it whole,
    // with its text and percentage.
    m_store.m_listConditions.push_back(added);
    m_store.m_bRoundTo5Rappen = false;
    const std::string strText = OfferFileText(m_store);
    ASSERT_NE(strText, "");
    // The offer file has the tender's name without its extension, in the same folder; that is how
    // the next load finds it.
    m_dir.Write("t.tessaro-offer.json", strText);

    ASSERT_TRUE(Load(strTender));
    ASSERT_EQ(m_store.m_listConditions.size(), 5u);
    EXPECT_EQ(m_store.m_listConditions[3].m_nAmountCents, -50000);
    // m_nAmountCents is the amount that holds, -500.00 from the offer file; m_nAmountInFile
    // remains what the record says.
    EXPECT_EQ(m_store.m_listConditions[3].m_nAmountInFile, 0);
    EXPECT_EQ(m_store.m_listConditions[4].m_strText, "Baureinigung");
    EXPECT_EQ(m_store.m_listConditions[4].m_nPercent, -50);
    // File number 0 marks a condition that comes from no tender file.
    EXPECT_EQ(m_store.m_listConditions[4].m_nFileNo, 0);
    // The percentage went nowhere: it is the record's to keep.
    EXPECT_EQ(m_store.m_listConditions[0].m_nPercent, 0);
    EXPECT_FALSE(m_store.m_bRoundTo5Rappen);
    EXPECT_TRUE(m_ui.m_listMessages.empty());
}

// An entry of tenderConditions is applied only if file, number, text and form agree with a record,
// so that an amount does not land on another condition after the tender has changed.
TEST_F(ConditionReadTest, OfferFileEntriesMustFitTheirRecords) {
    std::vector<std::string> listLines = SampleLines();
    listLines.insert(listLines.end() - 1,
                     ConditionRecord("004", 'P', "+000000000000", "+000000", "Pauschalabzug"));
    const std::string strTender = m_dir.Write("t.01S", Lines(listLines));
    // Another text, another number, another form, a value that is none:
    // each of those entries is left out; the rest holds.
    m_dir.Write("t.tessaro-offer.json", R"({
        "roundTo5Rappen": true,
        "tenderConditions": [
            {"file": 1, "number": 4, "text": "Anderer Text", "form": "P", "amount": "-1.00"},
            {"file": 1, "number": 5, "text": "Pauschalabzug", "form": "P", "amount": "-2.00"},
            {"file": 1, "number": 4, "text": "Pauschalabzug", "form": "%", "percent": "3"},
            {"file": 1, "number": 4, "text": "Pauschalabzug", "form": "P", "amount": "x"},
            {"file": 1, "number": 4, "text": "Pauschalabzug", "form": "P", "amount": "-4.00"}],
        "conditions": [{"text": "Ohne Wert", "form": "%"},
                       {"text": "Teuerung", "form": "%", "percent": "1.5"}]})");
    ASSERT_TRUE(Load(strTender));
    // Four conditions from records and "Teuerung"; "Ohne Wert" has no percentage and is dropped.
    ASSERT_EQ(m_store.m_listConditions.size(), 5u);
    // Each entry has an amount of its own, so the result shows which one was taken: -4.00 from the
    // last, the one that fits in every field.
    EXPECT_EQ(m_store.m_listConditions[3].m_nAmountCents, -400);
    EXPECT_EQ(m_store.m_listConditions[4].m_strText, "Teuerung");
    EXPECT_EQ(m_store.m_listConditions[4].m_nPercent, 150);
}

// An unreadable offer file must not cost the user the tender: the load succeeds with the values of
// the records and the default rounding, and one message gives the file's path.
TEST_F(ConditionReadTest, ADamagedOfferFileIsNamedAndPassedOver) {
    const std::string strTender = m_dir.Write("t.01S", Lines(SampleLines()));
    const std::string strOffer =
        m_dir.Write("t.tessaro-offer.json", R"({"roundTo5Rappen": "yes", "conditions": [)");
    ASSERT_TRUE(Load(strTender));
    EXPECT_EQ(m_store.m_listConditions.size(), 3u);
    EXPECT_TRUE(m_store.m_bRoundTo5Rappen);
    ASSERT_EQ(m_ui.m_listMessages.size(), 1u);
    EXPECT_EQ(m_ui.m_listMessages[0].strText,
              FormatResource(CResourceTable::Text(kIdOfferFileDamaged), {strOffer}));
    // The same for a file of the right syntax that holds no offer.
    m_dir.Write("t.tessaro-offer.json", "[1, 2]");
    ASSERT_TRUE(Load(strTender));
    // The second message of the test, as the first load's is still in the list.
    EXPECT_EQ(m_ui.m_listMessages.size(), 2u);
    EXPECT_EQ(m_store.m_listConditions.size(), 3u);
}

// A transport that keeps the mail it is handed.
class CKeptMail : public CMailTransport {
public:
    bool IsAvailable() override { return true; }
    ESendResult Send(const CMailMessage& message) override {
        m_listSent.push_back(message);
        // HandedOver counts as success, which lets CMailCommand::Run return true without a mail
        // program.
        return ESendResult::HandedOver;
    }
    std::vector<CMailMessage> m_listSent;
};

TEST_F(ConditionReadTest, TheMailOfATenderWithConditionsNamesItsOfferSum) {
    CScopedEnvironment env;
    env.Set("TMPDIR", m_dir.Path(""));
    // 125.00 + 8.00 % = 135.00.
    ASSERT_TRUE(Load(m_dir.Write("t.01S", Lines(SampleLines()))));
    // Both runs share this transport, so the second mail is at index 1.
    CKeptMail transport;
    ASSERT_TRUE(CMailCommand(m_store, m_ui, transport).Run(false));
    ASSERT_EQ(transport.m_listSent.size(), 1u);
    // The sum is a line of its own behind the fixed text. The 135.00 is 10.000 units at 12.50,
    // which make 125.00, and 10.00 of VAT.
    EXPECT_EQ(transport.m_listSent[0].strNoteText,
              std::string(CMailCommand::kNoteText) + "Angebot inkl. MWST 135.00\n");
    // Without conditions the text is as it always was.
    ASSERT_TRUE(Load(m_dir.Write("u.01S", Lines({HeaderRecord(), EndRecord(-1)}))));
    ASSERT_TRUE(CMailCommand(m_store, m_ui, transport).Run(false));
    ASSERT_EQ(transport.m_listSent.size(), 2u);
    EXPECT_EQ(transport.m_listSent[1].strNoteText, CMailCommand::kNoteText);
}

} // namespace
} // namespace tessaro
