// The program on Windows: its settings in the registry, under
// HKEY_CURRENT_USER\Software\Varnhold Informatik AG\ and the program's name
// in the language it speaks, integers as 32-bit numbers (REG_DWORD) (the
// test program's HKEY_CURRENT_USER is a scratch key, see guitestmain.cpp),
// and paths in its messages as Windows writes them.

#include "app/cmainframe.h"
#include "app/ctessaroapp.h"
#include "ctestsupport.h"
#include "res/cresourceids.h"
#include "res/cresourcetable.h"

#include <QAction>
#include <QDir>
#include <QString>
#include <gtest/gtest.h>

#include <windows.h>

#include <optional>
#include <string>

namespace tessaro {
namespace {

// A 32-bit number under HKEY_CURRENT_USER\strKey; nothing when it is
// missing or of another type.
std::optional<DWORD> Number(const std::wstring& strKey, const std::wstring& strName) {
    DWORD nValue = 0;
    DWORD nSize = sizeof(nValue);
    if (::RegGetValueW(HKEY_CURRENT_USER, strKey.c_str(), strName.c_str(), RRF_RT_REG_DWORD,
                       nullptr, &nValue, &nSize) != ERROR_SUCCESS)
        return std::nullopt;
    return nValue;
}

struct CLanguageCase {
    ELanguage eLanguage;
    const wchar_t* pszTitle;
};

class SettingsWin : public testing::TestWithParam<CLanguageCase> {
protected:
    void TearDown() override { CResourceTable::SetLanguage(ELanguage::German); }
};

// A view option switched in the window is written to the key of the
// language the program speaks, and read from there at the next start.
TEST_P(SettingsWin, ViewOptionsLiveInTheRegistryKeyOfTheLanguage) {
    CResourceTable::SetLanguage(GetParam().eLanguage);
    const std::wstring strKey = std::wstring(L"Software\\Varnhold Informatik AG\\") +
                                GetParam().pszTitle + L"\\View Settings";
    {
        test::CScriptedInteraction ui;
        CTessaroApp app(&ui);
        ASSERT_EQ(app.InitInstance({}, false), 0);
        QAction* pGrey = app.MainFrame()->Action(cmd::kViewGreyInput);
        ASSERT_NE(pGrey, nullptr);
        EXPECT_FALSE(pGrey->isChecked());
        app.MainFrame()->RunCommand(cmd::kViewGreyInput);
        EXPECT_EQ(Number(strKey, L"Eingabespalte Hinterlegt"), std::optional<DWORD>(1));
        EXPECT_EQ(Number(strKey, L"Hierarchie Sichtbar"), std::optional<DWORD>(1));
    }
    // Another language's key is not touched.
    for (const wchar_t* pszOther : {L"Tessaro", L"Tessaron", L"Tessarino"}) {
        if (std::wstring(pszOther) != GetParam().pszTitle) {
            EXPECT_FALSE(Number(std::wstring(L"Software\\Varnhold Informatik AG\\") + pszOther +
                                    L"\\View Settings",
                                L"Eingabespalte Hinterlegt"));
        }
    }
    test::CScriptedInteraction ui;
    CTessaroApp again(&ui);
    ASSERT_EQ(again.InitInstance({}, false), 0);
    EXPECT_TRUE(again.MainFrame()->Action(cmd::kViewGreyInput)->isChecked());
}

INSTANTIATE_TEST_SUITE_P(Languages, SettingsWin,
                         testing::Values(CLanguageCase{ELanguage::German, L"Tessaro"},
                                         CLanguageCase{ELanguage::French, L"Tessaron"},
                                         CLanguageCase{ELanguage::Italian, L"Tessarino"}),
                         [](const testing::TestParamInfo<CLanguageCase>& info) {
                             return QString::fromWCharArray(info.param.pszTitle).toStdString();
                         });

// A tender named with "/", as Qt's dialogs and the recent-file list name
// it, is named with the system's separators in the message about it.
TEST(MessagesWin, PathsShowTheSystemsSeparators) {
    CResourceTable::SetLanguage(ELanguage::German);
    test::CTempDir dir;
    const QString strMissing =
        QDir::fromNativeSeparators(QString::fromStdString(dir.Path("Offerte/Garage.01S")));
    ASSERT_TRUE(strMissing.contains('/'));
    test::CScriptedInteraction ui;
    CTessaroApp app(&ui);
    ASSERT_EQ(app.InitInstance({}, false), 0);
    EXPECT_FALSE(app.MainFrame()->View().ReadFile(strMissing));
    ASSERT_FALSE(ui.m_listMessages.empty());
    const std::string strText = ui.m_listMessages.back().strText;
    EXPECT_NE(strText.find(QDir::toNativeSeparators(strMissing).toStdString()), std::string::npos)
        << strText;
    EXPECT_EQ(strText.find('/'), std::string::npos) << strText;
}

} // namespace
} // namespace tessaro
