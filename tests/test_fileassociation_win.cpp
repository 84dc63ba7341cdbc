// The file association on Windows: the class "Tessaro.Document" with its
// open command and icon, and the extensions ".01S" and ".VSIA", below the
// user's classes. The tests write below a key of their own (the test
// program's HKEY_CURRENT_USER is a scratch key, see guitestmain.cpp), read
// the values back as the system does, and start the program to see it
// register itself.

#include "app/cfileassociation.h"
#include "app/ctessaroapp.h"
#include "ctestsupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QString>
#include <gtest/gtest.h>

#include <windows.h>

#include <optional>
#include <string>

static void PrintTo(const QString& str, std::ostream* pOut) {
    *pOut << '"' << str.toStdString() << '"';
}

namespace tessaro {
namespace {

const QString kClasses = "Software\\Tessaro Tests\\Classes";
const QString kMachine = "Software\\Tessaro Tests\\Machine";
const QString kProgram = "C:/Program Files/Tessaro/tessaro.exe";

struct CValue {
    std::wstring strText;
    DWORD nType = REG_NONE;
};

// The default value of HKEY_CURRENT_USER\strKey as it is stored: nothing
// expanded.
std::optional<CValue> Read(const QString& strKey) {
    wchar_t szValue[2048] = {};
    DWORD nSize = sizeof(szValue) - sizeof(wchar_t);
    DWORD nType = REG_NONE;
    if (::RegGetValueW(HKEY_CURRENT_USER, strKey.toStdWString().c_str(), nullptr,
                       RRF_RT_ANY | RRF_NOEXPAND, &nType, szValue, &nSize) != ERROR_SUCCESS)
        return std::nullopt;
    return CValue{szValue, nType};
}

QString Text(const QString& strKey) {
    const std::optional<CValue> value = Read(strKey);
    return value ? QString::fromStdWString(value->strText) : QString("(missing)");
}

void Write(const QString& strKey, const QString& strValue) {
    HKEY hKey = nullptr;
    ASSERT_EQ(::RegCreateKeyExW(HKEY_CURRENT_USER, strKey.toStdWString().c_str(), 0, nullptr, 0,
                                KEY_SET_VALUE, nullptr, &hKey, nullptr),
              ERROR_SUCCESS);
    const std::wstring strWide = strValue.toStdWString();
    ::RegSetValueExW(hKey, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(strWide.c_str()),
                     static_cast<DWORD>((strWide.size() + 1) * sizeof(wchar_t)));
    ::RegCloseKey(hKey);
}

class FileAssociationWin : public testing::Test {
protected:
    void SetUp() override { ::RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\Tessaro Tests"); }
    void TearDown() override { ::RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\Tessaro Tests"); }
    static void Register(const QString& strProgram = kProgram) {
        CFileAssociation::RegisterBelow(strProgram, kClasses, kMachine);
    }
};

// The class opens a tender with this program, the path in the system's
// separators and quoted, the file quoted too, as a plain string: a "%"
// in the program's folder is not expanded by the system.
TEST_F(FileAssociationWin, ClassOpensTheFileWithThisProgram) {
    Register("C:/Tools/100%PATH%/tessaro.exe");
    const std::optional<CValue> command =
        Read(kClasses + "\\Tessaro.Document\\shell\\open\\command");
    ASSERT_TRUE(command);
    EXPECT_EQ(QString::fromStdWString(command->strText),
              QString("\"C:\\Tools\\100%PATH%\\tessaro.exe\" \"%1\""));
    EXPECT_EQ(command->nType, static_cast<DWORD>(REG_SZ));
    EXPECT_EQ(Text(kClasses + "\\Tessaro.Document\\DefaultIcon"),
              QString("\"C:\\Tools\\100%PATH%\\tessaro.exe\",0"));
    EXPECT_EQ(Text(kClasses + "\\.01S"), QString("Tessaro.Document"));
    EXPECT_EQ(Text(kClasses + "\\.VSIA"), QString("Tessaro.Document"));
}

// A second start from elsewhere finds the class again: the command and the
// icon follow the program; the extensions stay ours.
TEST_F(FileAssociationWin, ProgramThatMovedIsFoundAgain) {
    Register();
    Register("D:/Neu/tessaro.exe");
    EXPECT_EQ(Text(kClasses + "\\Tessaro.Document\\shell\\open\\command"),
              QString("\"D:\\Neu\\tessaro.exe\" \"%1\""));
    EXPECT_EQ(Text(kClasses + "\\Tessaro.Document\\DefaultIcon"),
              QString("\"D:\\Neu\\tessaro.exe\",0"));
    EXPECT_EQ(Text(kClasses + "\\.01S"), QString("Tessaro.Document"));
}

// An extension that another program opens keeps that program, whether the
// user's classes or the machine's name it; one named by nobody (missing or
// empty) becomes ours.
struct CExtensionCase {
    const char* pszName;
    std::optional<QString> strUser;    // .01S in the user's classes before
    std::optional<QString> strMachine; // .01S in the machine's classes
    QString strAfter;                  // .01S in the user's classes after
};

class FileAssociationExtension : public FileAssociationWin,
                                 public testing::WithParamInterface<CExtensionCase> {};

TEST_P(FileAssociationExtension, AnotherProgramsDefaultStays) {
    const CExtensionCase& c = GetParam();
    if (c.strUser)
        Write(kClasses + "\\.01S", *c.strUser);
    if (c.strMachine)
        Write(kMachine + "\\.01S", *c.strMachine);
    Register();
    EXPECT_EQ(Text(kClasses + "\\.01S"), c.strAfter);
    // The other extension is free in every case, and the class is written.
    EXPECT_EQ(Text(kClasses + "\\.VSIA"), QString("Tessaro.Document"));
    EXPECT_EQ(Text(kClasses + "\\Tessaro.Document\\shell\\open\\command"),
              QString("\"C:\\Program Files\\Tessaro\\tessaro.exe\" \"%1\""));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FileAssociationExtension,
    testing::Values(CExtensionCase{"Free", std::nullopt, std::nullopt, "Tessaro.Document"},
                    CExtensionCase{"EmptyUserValue", QString(""), std::nullopt, "Tessaro.Document"},
                    CExtensionCase{"OtherProgramOfTheUser", QString("Other.Tender"), std::nullopt,
                                   "Other.Tender"},
                    CExtensionCase{"OtherProgramOfTheMachine", std::nullopt,
                                   QString("Other.Tender"), "(missing)"},
                    CExtensionCase{"OursOnTheMachine", std::nullopt, QString("Tessaro.Document"),
                                   "Tessaro.Document"},
                    CExtensionCase{"OursAlready", QString("Tessaro.Document"),
                                   QString("Other.Tender"), "Tessaro.Document"}),
    [](const testing::TestParamInfo<CExtensionCase>& info) { return info.param.pszName; });

// Only an absolute path without quotes or control characters is written:
// any other would start another program, or none.
TEST(FileAssociationOpenCommand, OnlyAbsolutePathsAreWritten) {
    const struct {
        QString strPath;
        QString strCommand;
    } arrCases[] = {
        {"C:/Program Files/Tessaro/tessaro.exe",
         "\"C:\\Program Files\\Tessaro\\tessaro.exe\" \"%1\""},
        {"C:\\Tessaro\\tessaro.exe", "\"C:\\Tessaro\\tessaro.exe\" \"%1\""},
        {"//server/share/tessaro.exe", "\"\\\\server\\share\\tessaro.exe\" \"%1\""},
        {"C:/Grütacker/tessaro.exe", "\"C:\\Grütacker\\tessaro.exe\" \"%1\""},
        {"tessaro.exe", ""},
        {"C:tessaro.exe", ""},
        {"/tessaro.exe", ""},
        {"C:/a\"b/tessaro.exe", ""},
        {"C:/a\nb/tessaro.exe", ""},
        {"", ""},
    };
    for (const auto& c : arrCases)
        EXPECT_EQ(CFileAssociation::OpenCommand(c.strPath), c.strCommand)
            << c.strPath.toStdString();
}

TEST_F(FileAssociationWin, PathThatCannotBeWrittenWritesNothing) {
    Register("tessaro.exe");
    EXPECT_FALSE(Read(kClasses + "\\Tessaro.Document\\shell\\open\\command"));
    EXPECT_FALSE(Read(kClasses + "\\.01S"));
}

// The program registers itself at its start, below the user's own classes.
TEST(FileAssociationStart, TheProgramRegistersItselfForTheUser) {
    ::RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\Classes\\Tessaro.Document");
    test::CScriptedInteraction ui;
    CTessaroApp app(&ui);
    ASSERT_EQ(app.InitInstance({}, false), 0);
    const QString strExpected =
        '"' + QDir::toNativeSeparators(QCoreApplication::applicationFilePath()) + "\" \"%1\"";
    EXPECT_EQ(Text("Software\\Classes\\Tessaro.Document\\shell\\open\\command"), strExpected);
}

} // namespace
} // namespace tessaro
