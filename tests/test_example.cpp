// The bundled example tender is what the run command opens: it must load
// whole, with every feature it was written to show.

#include "ctestsupport.h"
#include "res/cresourcetable.h"
#include "sia451/cnumberformat.h"
#include "sia451/csiareader.h"

#include <gtest/gtest.h>
#include <set>

namespace tessaro {
namespace {

class ExampleTest : public testing::Test {
protected:
    void SetUp() override {
        CResourceTable::SetLanguage(ELanguage::German);
        m_store.m_strFilePath = std::string(TESSARO_EXAMPLES) + "/Muster.01S";
        CSiaReader reader(m_store, m_ui);
        ASSERT_TRUE(reader.ReadSiaFile());
        ASSERT_TRUE(m_ui.m_listMessages.empty());
    }

    CSiaStore m_store;
    test::CScriptedInteraction m_ui;
};

TEST_F(ExampleTest, LoadsBothFiles) {
    EXPECT_EQ(m_store.m_mapSetFiles.size(), 2u);
    EXPECT_EQ(m_store.m_listPositionKeys.size(), 28u);
    EXPECT_EQ(m_store.m_mapPositions.size(), 28u);
    EXPECT_EQ(m_store.m_strProjectTitle, "ZFH Im Grütacker, 8610 Uster");
    std::set<int> setFiles;
    std::set<char> setKinds;
    std::set<std::string> setChapters;
    for (const auto& [strKey, pPosition] : m_store.m_mapPositions)
        for (const auto& pLine : pPosition->m_listQuantities) {
            setFiles.insert(pLine->m_nFileNo);
            setKinds.insert(pLine->m_chKind);
            setChapters.insert(pLine->m_strChapter);
        }
    EXPECT_EQ(setFiles, (std::set<int>{1, 2}));
    EXPECT_EQ(setKinds.size(), 10u);
    EXPECT_EQ(setChapters, (std::set<std::string>{"211.00", "214.00", "221.00"}));
}

TEST_F(ExampleTest, EveryPriceOffsetHoldsItsPrice) {
    for (const auto& [strKey, pPosition] : m_store.m_mapPositions)
        for (const auto& pLine : pPosition->m_listQuantities) {
            std::ifstream file(m_store.m_mapSetFiles.at(std::to_string(pLine->m_nFileNo)) + ".0" +
                                   std::to_string(pLine->m_nFileNo) + "S",
                               std::ios::binary);
            file.seekg(pLine->m_nPriceOffset - kPriceFieldOffset);
            std::string strLine(kPriceFieldOffset + kPriceFieldWidth, ' ');
            file.read(strLine.data(), static_cast<std::streamsize>(strLine.size()));
            EXPECT_EQ(strLine.substr(0, 1), "G") << strKey;
            EXPECT_EQ(ParseFieldNumber(strLine.substr(kPriceFieldOffset)) / 100.0, pLine->m_dPrice) << strKey;
        }
}

TEST_F(ExampleTest, ShowsWhatItWasWrittenFor) {
    const CSiaPosition* pReserve = m_store.FindPosition("211 800.900");
    ASSERT_NE(pReserve, nullptr);
    EXPECT_EQ(pReserve->m_strMarker, "R");

    const CSiaPosition* pRule = m_store.FindPosition("211 241.200");
    ASSERT_NE(pRule, nullptr);
    EXPECT_NE(pRule->m_strJoinedText.find("\n" + std::string(51, '-') + "---\n"), std::string::npos);

    const CSiaPosition* pTwoPrices = m_store.FindPosition("211 151.300");
    ASSERT_NE(pTwoPrices, nullptr);
    ASSERT_EQ(pTwoPrices->m_listQuantities.size(), 2u);
    EXPECT_NE(pTwoPrices->m_listQuantities[0]->m_dPrice, pTwoPrices->m_listQuantities[1]->m_dPrice);
    EXPECT_FALSE(pTwoPrices->m_listTextBlocks.empty());

    EXPECT_EQ(m_store.m_catalogues.m_mapSelectedVariants.at("V01"), "001");
    EXPECT_EQ(m_store.m_catalogues.m_strCatalogueLabel, ":BKP");
    EXPECT_EQ(m_store.m_catalogues.m_nHierarchyColumns, 7);
}

} // namespace
} // namespace tessaro
