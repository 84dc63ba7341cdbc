// Saving the offer: a changed percentage goes into columns 75-81 of its own
// condition record and nowhere else, what the records cannot hold into the
// offer file beside the set, and a sender that is set into the end records.

#include "ctestsupport.h"
#include "packing/ctenderloader.h"
#include "platform/cplatformpath.h"
#include "res/cresourceids.h"
#include "res/cresourcetable.h"
#include "sia451/clineprices.h"
#include "sia451/csiafiles.h"
#include "sia451/csiaofferfile.h"
#include "sia451/csiawriter.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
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

// Gives the file the time of one written long ago, the same each time: a
// file changed and given that time again has the stamp it had when read.
void SetModifiedLongAgo(const std::string& strPath) {
    std::error_code ec;
    std::filesystem::last_write_time(PathOf(strPath),
                                     std::chrono::file_clock::from_sys(std::chrono::sys_seconds(
                                         std::chrono::seconds(1500000000))),
                                     ec);
    ASSERT_FALSE(ec) << strPath;
}

// Changes the bytes at nOffset of a file as another program would, and
// puts back its time, so that its stamp is the one the store holds.
void ChangeUnderForgedStamp(const std::string& strPath, size_t nOffset, const std::string& strOld,
                            const std::string& strNew) {
    std::string strBytes = ReadBytes(strPath);
    ASSERT_EQ(strBytes.substr(nOffset, strOld.size()), strOld);
    strBytes.replace(nOffset, strOld.size(), strNew);
    const std::optional<CSiaFileStamp> stamp = StampOfFile(strPath);
    std::ofstream(PathOf(strPath), std::ios::binary | std::ios::trunc) << strBytes;
    SetModifiedLongAgo(strPath);
    ASSERT_EQ(StampOfFile(strPath), stamp);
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

// Another program changed a condition record and put back the file's size
// and time: the save finds, as its copy passes that record, that it no
// longer holds the percentage field it had. The price, the other condition
// and the sender are saved all the same; the percentage goes into the
// offer file, and the user is told.
TEST_F(ConditionWriterTest, ARecordChangedUnderAForgedStampGoesIntoTheOfferFile) {
    SetModifiedLongAgo(m_strTender);
    ASSERT_TRUE(Load());
    CSiaQuantityLine* pLine = m_store.FindPosition("211 100.100")->m_listQuantities[0].get();
    SetLinePrices(m_store, {{pLine, 990}});
    const auto nPrice = static_cast<size_t>(pLine->m_nPriceOffset);
    Condition("Rabatt").m_nPercent = 250;
    Condition("Skonto").m_nPercent = 200;
    const auto nRabatt = static_cast<size_t>(Condition("Rabatt").m_nLineOffset) + 74;
    const auto nSkonto = static_cast<size_t>(Condition("Skonto").m_nLineOffset) + 74;
    ChangeUnderForgedStamp(m_strTender, nRabatt, "+000000", "+0.0000");
    const std::string strChanged = ReadBytes(m_strTender);

    CSiaSender sender;
    sender.m_strFirm = "Bau AG";
    ASSERT_TRUE(Save(sender));
    std::string strExpected = strChanged;
    strExpected[43] = 'C';
    strExpected.replace(nPrice, 13, "+000000000990");
    strExpected.replace(nSkonto, 7, "+000200");
    const size_t nEnd = strExpected.rfind("\r\nZ") + 2;
    strExpected.replace(nEnd + 137, strExpected.find("\r\n", nEnd) - nEnd - 137,
                        SenderFieldBytes(sender));
    EXPECT_EQ(ReadBytes(m_strTender), strExpected);
    // The store keeps what was written, which a Save As starts from.
    EXPECT_TRUE(m_store.m_mapFileBytes.at(1) == strExpected);
    ASSERT_FALSE(m_ui.m_listMessages.empty());
    EXPECT_NE(
        m_ui.m_listMessages.back().strText.find(FormatResource(
            CResourceTable::Text(kIdConditionNotInRecord), {"Rabatt", "t.tessaro-offer.json"})),
        std::string::npos)
        << m_ui.m_listMessages.back().strText;
    ASSERT_TRUE(std::filesystem::exists(OfferFile()));

    ASSERT_TRUE(Load());
    EXPECT_EQ(Condition("Rabatt").m_nPercent, 250);
    EXPECT_EQ(Condition("Skonto").m_nPercent, 200);
    EXPECT_EQ(PriceOf(*m_store.FindPosition("211 100.100")->m_listQuantities[0]), 990);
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

// The condition record of the second file of a set changed under a forged
// stamp: that file is copied after the first one, and the offer file, made
// after every copy, still keeps its condition. The store keeps the files
// as written, padded lines and records with them, and the moved offsets
// that fit them: a Save As from those bytes writes each field in its place.
TEST_F(PaddedLinesWriterTest, ARecordOfALaterFileGoesIntoTheOfferFileAndSaveAsFollows) {
    const std::string strFile2 = m_dir.Path("t.02S");
    SetModifiedLongAgo(m_strTender);
    SetModifiedLongAgo(strFile2);
    ASSERT_TRUE(Load());
    CSiaQuantityLine* pLine = m_store.FindPosition("211 100.100")->m_listQuantities[0].get();
    SetLinePrices(m_store, {{pLine, 1250}});
    Condition("Rabatt").m_nPercent = 200;
    Condition("MWST").m_nPercent = 810;
    ChangeUnderForgedStamp(strFile2, static_cast<size_t>(Condition("MWST").m_nLineOffset) + 74,
                           "+000000", "+00.000");
    CSiaSender sender;
    sender.m_strFirm = "Bau AG";
    ASSERT_TRUE(Save(sender));

    auto field = [](const std::string& strBytes, const char* pszRecord, size_t nColumn,
                    size_t nWidth) {
        const size_t nLine = strBytes.rfind(std::string("\r\n") + pszRecord) + 2;
        return strBytes.substr(nLine + nColumn, nWidth);
    };
    const std::string strSaved1 = ReadBytes(m_strTender);
    const std::string strSaved2 = ReadBytes(strFile2);
    EXPECT_EQ(field(strSaved1, "C001", 74, 7), "+000200");
    EXPECT_EQ(field(strSaved2, "C001", 74, 7), "+00.000");
    for (const std::string* pSaved : {&strSaved1, &strSaved2})
        EXPECT_EQ(field(*pSaved, "Z", 137, 72), SenderFieldBytes(sender) + "\r\n");
    ASSERT_FALSE(m_ui.m_listMessages.empty());
    EXPECT_NE(m_ui.m_listMessages.back().strText.find(FormatResource(
                  CResourceTable::Text(kIdConditionNotInRecord), {"MWST", "t.tessaro-offer.json"})),
              std::string::npos)
        << m_ui.m_listMessages.back().strText;
    EXPECT_TRUE(m_store.m_mapFileBytes.at(1) == strSaved1);
    EXPECT_TRUE(m_store.m_mapFileBytes.at(2) == strSaved2);

    // Save As with another percentage and another sender: only those
    // fields differ from the files saved.
    Condition("Rabatt").m_nPercent = 300;
    sender.m_strFirm = "Neu AG";
    CSiaWriter writer(m_store, m_ui);
    writer.SetSender(sender);
    ASSERT_TRUE(writer.SaveSiaFileAs(m_dir.Path("neu")).bSaved);
    std::string strExpected1 = strSaved1;
    std::string strExpected2 = strSaved2;
    strExpected1.replace(strSaved1.rfind("\r\nC001") + 2 + 74, 7, "+000300");
    for (std::string* pExpected : {&strExpected1, &strExpected2})
        pExpected->replace(pExpected->rfind("\r\nZ") + 2 + 137, 70, SenderFieldBytes(sender));
    EXPECT_EQ(ReadBytes(m_dir.Path("neu.01S")), strExpected1);
    EXPECT_EQ(ReadBytes(m_dir.Path("neu.02S")), strExpected2);

    m_strTender = m_dir.Path("neu.01S");
    ASSERT_TRUE(Load());
    EXPECT_EQ(PriceOf(*m_store.FindPosition("211 100.100")->m_listQuantities[0]), 1250);
    EXPECT_EQ(Condition("Rabatt").m_nPercent, 300);
    EXPECT_EQ(Condition("MWST").m_nPercent, 810);
}

} // namespace
} // namespace tessaro
