// main() of the GUI tests: one QApplication, offscreen, for every test, with
// the home, settings and data folders pointed to a scratch folder of its
// own. On Windows, where the settings and the file association live in the
// registry, HKEY_CURRENT_USER of the test program is a scratch key of its
// own as well, removed at the end.
#include <QApplication>
#include <QDir>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#ifdef _WIN32
#include <windows.h>

#include <string>
#endif

namespace {

#ifdef _WIN32
int SetEnvironment(const char* pszName, const char* pszValue) {
    return ::_putenv_s(pszName, pszValue);
}

// HKEY_CURRENT_USER\Software\Tessaro GUI tests\PID, opened before the
// predefined key is redirected to it.
const std::wstring kScratchKey =
    L"Software\\Tessaro GUI tests\\" + std::to_wstring(::GetCurrentProcessId());
#else
int SetEnvironment(const char* pszName, const char* pszValue) {
    return ::setenv(pszName, pszValue, 1);
}
#endif

// Every test starts without the program's settings (view options, recent
// files) and without the desk's price library (which every save fills, and
// whose prices the price cells' tooltips name) that an earlier test in the
// same process left behind.
class CFreshSettings : public testing::EmptyTestEventListener {
public:
    explicit CFreshSettings(QStringList listFolders) : m_listFolders(std::move(listFolders)) {}
    void OnTestStart(const testing::TestInfo&) override {
        for (const QString& strFolder : m_listFolders)
            QDir(strFolder).removeRecursively();
#ifdef _WIN32
        ::RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\Varnhold Informatik AG");
#endif
    }

private:
    QStringList m_listFolders;
};

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        SetEnvironment("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir scratch;
    for (const char* pszName : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"}) {
        const QString strPath = scratch.path() + "/" + pszName;
        QDir().mkpath(strPath);
        SetEnvironment(pszName, strPath.toLocal8Bit().constData());
    }
#ifdef _WIN32
    // Every save records the offer in the desk's price library, which lies
    // in %APPDATA% on Windows.
    const QString strAppData = scratch.path() + "/APPDATA";
    QDir().mkpath(strAppData);
    SetEnvironment("APPDATA", QDir::toNativeSeparators(strAppData).toLocal8Bit().constData());
#endif
#ifdef _WIN32
    HKEY hScratch = nullptr;
    if (::RegCreateKeyExW(HKEY_CURRENT_USER, kScratchKey.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS,
                          nullptr, &hScratch, nullptr) != ERROR_SUCCESS ||
        ::RegOverridePredefKey(HKEY_CURRENT_USER, hScratch) != ERROR_SUCCESS) {
        std::fprintf(stderr, "guitestmain: cannot redirect HKEY_CURRENT_USER\n");
        return 1;
    }
#endif
    int nResult;
    {
        QApplication app(argc, argv);
        testing::InitGoogleTest(&argc, argv);
        testing::UnitTest::GetInstance()->listeners().Append(new CFreshSettings(
            {scratch.path() + "/XDG_CONFIG_HOME/Varnhold Informatik AG",
             scratch.path() + "/XDG_DATA_HOME/Tessaro", scratch.path() + "/APPDATA/Tessaro"}));
        nResult = RUN_ALL_TESTS();
    }
#ifdef _WIN32
    ::RegOverridePredefKey(HKEY_CURRENT_USER, nullptr);
    ::RegCloseKey(hScratch);
    ::RegDeleteTreeW(HKEY_CURRENT_USER, kScratchKey.c_str());
    ::RegDeleteKeyW(HKEY_CURRENT_USER, L"Software\\Tessaro GUI tests");
#endif
    return nResult;
}
