// The legend of the brackets on screen: the tooltip of a quantity or an
// amount cell says what "( )" and "[ ]" mean there and which lines do not
// count, in each language; the price cell keeps the kind's name alone.

#include "app/cmainframe.h"
#include "ctestsupport.h"
#include "res/cresourceids.h"
#include "res/cresourcetable.h"

#include <QApplication>
#include <QSettings>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

namespace tessaro {
namespace {

using test::CScriptedInteraction;
using test::CTempDir;

struct CLegendCase {
    ELanguage eLanguage;
    const char* pszName;
    const char* pszQuantityLegend; // a part of the quantity cell's tip
    const char* pszAmountLegend;   // a part of the amount cell's tip
};

void PrintTo(const CLegendCase& c, std::ostream* pStream) {
    *pStream << c.pszName;
}

class LegendTest : public testing::TestWithParam<CLegendCase> {
protected:
    void SetUp() override {
        CResourceTable::SetLanguage(GetParam().eLanguage);
        test::CopyExample(m_dir.Path(""));
        m_pSettings = std::make_unique<QSettings>(
            QString::fromStdString(m_dir.Path("settings.ini")), QSettings::IniFormat);
        m_pFrame = std::make_unique<CMainFrame>(m_ui, *m_pSettings);
        m_pFrame->resize(1366, 768);
        m_pFrame->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_pFrame.get()));
        ASSERT_TRUE(m_pFrame->View().ReadFile(QString::fromStdString(m_dir.Path("Muster.01S"))));
    }
    void TearDown() override {
        m_pFrame.reset();
        m_pSettings.reset();
        CResourceTable::SetLanguage(ELanguage::German);
    }
    CSIA451_Grid& Grid() { return m_pFrame->View().Grid(); }
    // The tip the grid shows with the mouse over a cell of a line.
    QString TipOver(const std::string& strKey, size_t nLine, int nColumn) {
        const CSiaPosition* pPosition = m_pFrame->View().Store().FindPosition(strKey);
        EXPECT_NE(pPosition, nullptr) << strKey;
        if (!pPosition)
            return {};
        const QModelIndex index = Grid().model()->index(
            Grid().FirstQuantityRowOf(*pPosition) + static_cast<int>(nLine), nColumn);
        Grid().scrollTo(index);
        QApplication::processEvents();
        return Grid().CellTipAt(Grid().visualRect(index).center());
    }
    static bool Has(const QString& strTip, const char* pszPart) {
        return strTip.contains(QString::fromUtf8(pszPart));
    }

    CTempDir m_dir;
    CScriptedInteraction m_ui;
    std::unique_ptr<QSettings> m_pSettings;
    std::unique_ptr<CMainFrame> m_pFrame;
};

TEST_P(LegendTest, QuantityAndAmountTipsExplainTheBrackets) {
    const CLegendCase& c = GetParam();
    // (156.000) of a kind B line and [4'850.000] of a kind C line.
    for (const char* pszKey : {"211 241.100", "211 311.100"}) {
        const QString strTip = TipOver(pszKey, 0, Grid().m_nColQuantity);
        EXPECT_TRUE(Has(strTip, c.pszQuantityLegend)) << pszKey << ": " << strTip.toStdString();
    }
    // (960.00) of a kind R line, and (11'232.00) of a variant not chosen.
    EXPECT_TRUE(Has(TipOver("214 512.100", 0, Grid().m_nColAmount), c.pszAmountLegend));
    EXPECT_TRUE(Has(TipOver("211 245.100", 1, Grid().m_nColAmount), c.pszAmountLegend));
    // The kind's own name stays first.
    const QString strKindR =
        QString::fromStdString(CResourceTable::Text(kIdQuantityKindR, c.eLanguage));
    EXPECT_TRUE(TipOver("214 512.100", 0, Grid().m_nColAmount).startsWith(strKindR));
    // The price says what kind the line is, and no more.
    EXPECT_EQ(TipOver("214 512.100", 0, Grid().m_nColPrice), strKindR);
}

INSTANTIATE_TEST_SUITE_P(
    AllLanguages, LegendTest,
    testing::Values(CLegendCase{ELanguage::German, "German", "in [ ]: Festmenge durch Unternehmer",
                                "Betrag in ( ): zählt nicht im Total"},
                    CLegendCase{ELanguage::French, "French",
                                "entre [ ] : quantité fixe par l'entrepreneur",
                                "ne compte pas dans le total"},
                    CLegendCase{ELanguage::Italian, "Italian",
                                "tra [ ]: quantità fissa dell'impresa", "non conta nel totale"}),
    [](const testing::TestParamInfo<CLegendCase>& info) {
        return std::string(info.param.pszName);
    });

} // namespace
} // namespace tessaro
