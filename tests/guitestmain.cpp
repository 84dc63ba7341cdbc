// main() of the GUI tests: one QApplication, offscreen, for every test, with
// the home and settings folders pointed to a scratch folder of its own.
#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// Every test starts without the program's settings (view options, recent
// files) that an earlier test in the same process left behind.
class CFreshSettings : public testing::EmptyTestEventListener {
public:
    explicit CFreshSettings(QString strFolder) : m_strFolder(std::move(strFolder)) {}
    void OnTestStart(const testing::TestInfo&) override { QDir(m_strFolder).removeRecursively(); }

private:
    QString m_strFolder;
};

} // namespace

int main(int argc, char** argv) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QTemporaryDir scratch;
    for (const char* pszName : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"}) {
        const QString strPath = scratch.path() + "/" + pszName;
        QDir().mkpath(strPath);
        ::setenv(pszName, strPath.toLocal8Bit().constData(), 1);
    }
    QApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    testing::UnitTest::GetInstance()->listeners().Append(
        new CFreshSettings(scratch.path() + "/XDG_CONFIG_HOME/Varnhold Informatik AG"));
    return RUN_ALL_TESTS();
}
