// Saving the offer: a changed percentage goes into columns 75-81 of its own
// condition record and nowhere else, what the records cannot hold into the
// offer file beside the set, and a sender that is set into the end records.

#include "ctestsupport.h"
#include "packing/ctenderloader.h"
#include "res/cresourceids.h"
#include "res/cresourcetable.h"
#include "sia451/clineprices.h"
#include "sia451/csiaofferfile.h"
#include "sia451/csiawriter.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

namespace tessaro {
namespace {

using namespace test;

std::string ConditionRecord(const std::string& strNumber, char chForm,
                            const std::string& strPercent, const std::string& strText) {
    return Record({{1, "C" + strNumber},
                   {5, "501"},
                   {16, "00"},
                   {42, "1"},
                   {44, std::string(1, chForm)},
                   {45, "+000000000000000"},
                   {61, "+"},
                   {62, "+000000000000"},
                   {75, strPercent},
                   {93, strText}});
}

// A Z record with the planner's firm in its sender fields.
std::string PlannerEndRecord(int nContinuation) {
    std::string strLine = EndRecord(nContinuation);
    strLine.resize(137, ' ');
    return strLine + "Planer AG                     044 123 45 67       Hans Planer";
}

class ConditionWriterTest : public testing::Test {
protected:
    void SetUp() override {
        CResourceTable::SetLanguage(ELanguage::German);
        m_strTender = m_dir.Write("t.01S", Lines(TenderLines()));
        ASSERT_TRUE(Load());
    }

    virtual std::vector<std::string> TenderLines() const {
        return {HeaderRecord(), PositionRecord("211 100.100", "Aushub"),
                QuantityRecord("211 100.100", 'A', 10000, 1250),
                ConditionRecord("001", '%', "+000000", "Rabatt"),
                ConditionRecord("002", '%', "+000000", "Skonto"),
                ConditionRecord("003", '%', "+000800", "Mehrwertsteuer"),
                ConditionRecord("004", 'P', "+000000", "Pauschalabzug"),
                // A percentage field that is not a sign and six digits.
                ConditionRecord("005", '%', "+00.500", "Baureinigung"), PlannerEndRecord(-1)};
    }

    bool Load() {
        m_store = CSiaStore();
        m_store.m_strFilePath = m_strTender;
        return LoadTender(m_store, m_ui).bLoaded;
    }

    bool Save(const CSiaSender& sender = {}) {
        CSiaWriter writer(m_store, m_ui);
        writer.SetSender(sender);
        return writer.SaveSiaFile().bSaved;
    }

    CSiaCondition& Condition(const std::string& strText) {
        for (CSiaCondition& condition : m_store.m_listConditions)
            if (condition.m_strText == strText)
                return condition;
        ADD_FAILURE() << strText;
        return m_store.m_listConditions.front();
    }

    std::string OfferFile() const { return m_dir.Path("t.tessaro-offer.json"); }

    CTempDir m_dir;
    std::string m_strTender;
    CSiaStore m_store;
    CScriptedInteraction m_ui;
};

TEST_F(ConditionWriterTest, APercentageChangesOnlyItsOwnField) {
    const std::string strBefore = ReadBytes(m_strTender);
    const long long nLine = Condition("Rabatt").m_nLineOffset;
    Condition("Rabatt").m_nPercent = 250;
    ASSERT_TRUE(Save());
    const std::string strAfter = ReadBytes(m_strTender);
    ASSERT_EQ(strAfter.size(), strBefore.size());
    std::string strExpected = strBefore;
    strExpected[43] = 'C'; // the header's file kind, as every save writes it
    strExpected.replace(static_cast<size_t>(nLine) + 74, 7, "+000250");
    EXPECT_EQ(strAfter, strExpected);
    EXPECT_FALSE(std::filesystem::exists(OfferFile()));

    ASSERT_TRUE(Load());
    EXPECT_EQ(Condition("Rabatt").m_nPercent, 250);
    EXPECT_EQ(Condition("Mehrwertsteuer").m_nPercent, 800);
    // Back to 0 and to a negative percentage: the sign is written too.
    Condition("Rabatt").m_nPercent = -5;
    Condition("Mehrwertsteuer").m_nPercent = 810;
    ASSERT_TRUE(Save());
    ASSERT_TRUE(Load());
    EXPECT_EQ(Condition("Rabatt").m_nPercent, -5);
    EXPECT_EQ(Condition("Mehrwertsteuer").m_nPercent, 810);
    EXPECT_EQ(ReadBytes(m_strTender).size(), strBefore.size());
}

TEST_F(ConditionWriterTest, WhatTheRecordsCannotHoldGoesIntoTheOfferFile) {
    const std::string strBefore = ReadBytes(m_strTender);
    Condition("Pauschalabzug").m_nAmountCents = -50000;
    Condition("Baureinigung").m_nPercent = -50; // its field is not one to write
    CSiaCondition added;
    added.m_strText = "Bauwasser";
    added.m_nPercent = -30;
    m_store.m_listConditions.push_back(added);
    ASSERT_TRUE(Save());
    // The tender keeps every byte but the file kind.
    std::string strExpected = strBefore;
    strExpected[43] = 'C';
    EXPECT_EQ(ReadBytes(m_strTender), strExpected);
    ASSERT_TRUE(std::filesystem::exists(OfferFile()));
    // The user is told that Baureinigung is not in its record.
    ASSERT_FALSE(m_ui.m_listMessages.empty());
    EXPECT_NE(m_ui.m_listMessages.back().strText.find(
                  FormatResource(CResourceTable::Text(kIdConditionNotInRecord),
                                 {"Baureinigung", "t.tessaro-offer.json"})),
              std::string::npos)
        << m_ui.m_listMessages.back().strText;

    ASSERT_TRUE(Load());
    EXPECT_EQ(Condition("Pauschalabzug").m_nAmountCents, -50000);
    EXPECT_EQ(Condition("Baureinigung").m_nPercent, -50);
    EXPECT_EQ(Condition("Bauwasser").m_nPercent, -30);
    EXPECT_EQ(Condition("Bauwasser").m_nFileNo, 0);

    // Once nothing is left to keep, the offer file goes.
    Condition("Pauschalabzug").m_nAmountCents = 0;
    Condition("Baureinigung").m_nPercent = 0;
    m_store.m_listConditions.pop_back();
    ASSERT_TRUE(Save());
    EXPECT_FALSE(std::filesystem::exists(OfferFile()));
    ASSERT_TRUE(Load());
    EXPECT_EQ(m_store.m_listConditions.size(), 5u);
}

TEST_F(ConditionWriterTest, TheOfferFileIsWrittenWithTheSetOrNotAtAll) {
    const std::string strBefore = ReadBytes(m_strTender);
    m_store.m_bRoundTo5Rappen = false;
    Condition("Rabatt").m_nPercent = 300;
    CSiaWriter writer(m_store, m_ui);
    writer.SetFailStep([](ESaveStep eStep, int nFile) {
        return eStep == ESaveStep::Write && nFile == -1 ? ENOSPC : 0;
    });
    EXPECT_FALSE(writer.SaveSiaFile().bSaved);
    EXPECT_EQ(ReadBytes(m_strTender), strBefore);
    EXPECT_FALSE(std::filesystem::exists(OfferFile()));
    // No copy is left behind.
    EXPECT_EQ(Listing(m_dir.Path("")), std::set<std::string>{"t.01S"});

    ASSERT_TRUE(Save());
    ASSERT_TRUE(Load());
    EXPECT_FALSE(m_store.m_bRoundTo5Rappen);
    EXPECT_EQ(Condition("Rabatt").m_nPercent, 300);
}

TEST_F(ConditionWriterTest, SaveAsTakesTheOfferFileAlong) {
    CSiaCondition added;
    added.m_strText = "Bauwasser";
    added.m_nPercent = -30;
    m_store.m_listConditions.push_back(added);
    Condition("Rabatt").m_nPercent = 100;
    ASSERT_TRUE(CSiaWriter(m_store, m_ui).SaveSiaFileAs(m_dir.Path("neu")).bSaved);
    EXPECT_TRUE(std::filesystem::exists(m_dir.Path("neu.tessaro-offer.json")));
    EXPECT_FALSE(std::filesystem::exists(OfferFile()));
    m_strTender = m_dir.Path("neu.01S");
    ASSERT_TRUE(Load());
    EXPECT_EQ(Condition("Bauwasser").m_nPercent, -30);
    EXPECT_EQ(Condition("Rabatt").m_nPercent, 100);
}

TEST_F(ConditionWriterTest, TheSenderLandsInTheEndRecordOnlyWhenSet) {
    const std::string strBefore = ReadBytes(m_strTender);
    ASSERT_TRUE(Save());
    std::string strExpected = strBefore;
    strExpected[43] = 'C';
    EXPECT_EQ(ReadBytes(m_strTender), strExpected);

    CSiaSender sender;
    sender.m_strFirm = "Bau Müller AG, Hoch- und Tiefbau, Uster"; // longer than its field
    sender.m_strPhone = "044 999 88 77";
    sender.m_strContact = "Eva Müller";
    ASSERT_TRUE(Save(sender));
    const std::string strAfter = ReadBytes(m_strTender);
    const size_t nEnd = strAfter.rfind("\r\nZ") + 2;
    ASSERT_EQ(strAfter.substr(0, nEnd), strExpected.substr(0, nEnd));
    const std::string strEndLine = strAfter.substr(nEnd, strAfter.find("\r\n", nEnd) - nEnd);
    EXPECT_EQ(strEndLine.substr(0, 137), PlannerEndRecord(-1).substr(0, 137));
    EXPECT_EQ(strEndLine.substr(137), "Bau M\x81ller AG, Hoch- und Tiefb"
                                      "044 999 88 77       "
                                      "Eva M\x81ller          ");
    EXPECT_EQ(strAfter.size(), strBefore.size() + 9); // the planner's line ended at column 198
}

// A padded quantity line before the conditions and a padded end record
// move the offsets of what follows them: a second save still writes each
// field into its own place.
class PaddedLinesWriterTest : public ConditionWriterTest {
protected:
    std::vector<std::string> TenderLines() const override {
        return {HeaderRecord(), PositionRecord("211 100.100", "Aushub"),
                QuantityRecord("211 100.100", 'A', 10000, 0).substr(0, 58),
                ConditionRecord("001", '%', "+000000", "Rabatt"), EndRecord(1)};
    }
    void SetUp() override {
        CResourceTable::SetLanguage(ELanguage::German);
        m_strTender = m_dir.Write("t.01S", Lines(TenderLines()));
        m_dir.Write("t.02S", Lines({HeaderRecord(), ConditionRecord("001", '%', "+000000", "MWST"),
                                    EndRecord(-1)}));
        ASSERT_TRUE(Load());
    }
};

TEST_F(PaddedLinesWriterTest, OffsetsFollowThePaddedLines) {
    CSiaSender sender;
    sender.m_strFirm = "Bau AG";
    CSiaQuantityLine* pLine = m_store.FindPosition("211 100.100")->m_listQuantities[0].get();
    SetLinePrices(m_store, {{pLine, 1250}});
    Condition("Rabatt").m_nPercent = 200;
    ASSERT_TRUE(Save(sender));
    Condition("Rabatt").m_nPercent = 350;
    Condition("MWST").m_nPercent = 810;
    sender.m_strFirm = "Bau AG Uster";
    ASSERT_TRUE(Save(sender));

    for (const char* pszFile : {"t.01S", "t.02S"}) {
        const std::string strBytes = ReadBytes(m_dir.Path(pszFile));
        const size_t nCondition = strBytes.find("\r\nC001") + 2;
        const size_t nEnd = strBytes.rfind("\r\nZ") + 2;
        EXPECT_EQ(strBytes.substr(nCondition + 74, 7), pszFile[3] == '1' ? "+000350" : "+000810")
            << pszFile;
        EXPECT_EQ(strBytes.substr(nEnd + 137), "Bau AG Uster" + std::string(58, ' ') + "\r\n")
            << pszFile;
        EXPECT_EQ(strBytes.substr(nEnd, 74), EndRecord(pszFile[3] == '1' ? 1 : -1)) << pszFile;
    }
    ASSERT_TRUE(Load());
    EXPECT_EQ(PriceOf(*m_store.FindPosition("211 100.100")->m_listQuantities[0]), 1250);
    EXPECT_EQ(Condition("Rabatt").m_nPercent, 350);
    EXPECT_EQ(Condition("MWST").m_nPercent, 810);
}

} // namespace
} // namespace tessaro
