// Reading and saving a tender report how far they got, so that the window
// can show it: the reader by bytes of each file against the file's size,
// the writer by steps (each file checked, then copied).

#include "ctendergenerator.h"
#include "ctestsupport.h"
#include "packing/ctenderloader.h"
#include "sia451/csiastore.h"
#include "sia451/csiawriter.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>

namespace tessaro {
namespace {

using test::CScriptedInteraction;
using test::CTempDir;

class ProgressTest : public testing::Test {
protected:
    void SetUp() override {
        bench::CTenderOptions options;
        options.nPositions = 2000;
        options.nFiles = 3;
        options.bHierarchy = true;
        options.bPrices = true;
        options.nSeed = 451;
        std::string strError;
        ASSERT_TRUE(bench::WriteTender(bench::GenerateTender(options), m_dir.Path("Set"), strError))
            << strError;
        m_store.m_strFilePath = m_dir.Path("Set.01S");
        ASSERT_TRUE(LoadTender(m_store, m_ui).bLoaded);
    }

    CTempDir m_dir;
    CScriptedInteraction m_ui;
    CSiaStore m_store;
};

TEST_F(ProgressTest, TheReaderReportsBytesOfEachFile) {
    // Runs of reports with the same total are one file; each counts up
    // from its start, within the file's size.
    std::map<long long, std::vector<long long>> mapByTotal;
    for (const auto& [nDone, nTotal] : m_ui.m_listProgress) {
        ASSERT_GT(nTotal, 0);
        ASSERT_GE(nDone, 0);
        ASSERT_LT(nDone, nTotal);
        std::vector<long long>& listDone = mapByTotal[nTotal];
        if (!listDone.empty()) {
            EXPECT_GT(nDone, listDone.back());
        }
        listDone.push_back(nDone);
    }
    // The three tender files, about 580 KB each, and the hierarchy file.
    std::map<long long, int> mapSizes;
    for (const char* pszName : {"Set.01S", "Set.02S", "Set.03S"})
        ++mapSizes[static_cast<long long>(std::filesystem::file_size(m_dir.Path(pszName)))];
    for (const auto& [nSize, nFiles] : mapSizes) {
        ASSERT_EQ(mapByTotal.count(nSize), 1u) << nSize;
        // A report per 256 KB read, the first at the start of the file.
        EXPECT_EQ(mapByTotal[nSize].front(), 0);
        EXPECT_GE(mapByTotal[nSize].size(), static_cast<size_t>(nFiles * (nSize / (256 * 1024))));
    }
    EXPECT_EQ(mapByTotal.size(), mapSizes.size() + 1); // and the hierarchy file
}

TEST_F(ProgressTest, TheWriterReportsItsSteps) {
    m_ui.m_listProgress.clear();
    ASSERT_TRUE(CSiaWriter(m_store, m_ui).SaveSiaFile().bSaved);
    const std::vector<std::pair<long long, long long>> listExpected = {{0, 6}, {1, 6}, {2, 6},
                                                                       {3, 6}, {4, 6}, {5, 6}};
    EXPECT_EQ(m_ui.m_listProgress, listExpected);
}

} // namespace
} // namespace tessaro
