// The program's screenshot mode renders the example without a display.

#include "ctestsupport.h"

#include <QImage>
#include <QSet>
#include <cstdlib>
#include <gtest/gtest.h>

namespace tessaro {
namespace {

int RunCommand(const std::string& strCommand) {
    // The shell parses the whole string, so callers put paths in single quotes; the redirection
    // drops only what the command writes to stderr.
    const int nStatus = std::system((strCommand + " 2>/dev/null").c_str());
    // std::system returns a wait status, so exit code 2 has to be unpacked from it. A shell that
    // did not exit normally gives -1, which matches no status expected below.
    return WIFEXITED(nStatus) ? WEXITSTATUS(nStatus) : -1;
}

TEST(Screenshot, RendersTheExampleToAPng) {
    test::CTempDir dir;
    const std::string strPng = dir.Path("shot.png");
    ASSERT_EQ(RunCommand("QT_QPA_PLATFORM=offscreen TMPDIR='" + dir.Path("") + "' '" TESSARO_APP "' --screenshot '" + strPng +
                  "' '" TESSARO_EXAMPLES "/Muster.01S'"),
              0);
    QImage image(QString::fromStdString(strPng));
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.width(), 1280);
    EXPECT_EQ(image.height(), 820);
    // Not a blank picture: the grid drew lines and text.
    QSet<QRgb> setColours;
    // Every seventh pixel each way, 183 × 118 = 21594 samples, is enough to meet the four distinct
    // colours required.
    for (int y = 0; y < image.height(); y += 7)
        for (int x = 0; x < image.width(); x += 7) setColours.insert(image.pixel(x, y));
    EXPECT_GT(setColours.size(), 3);
}

TEST(Screenshot, FailsOnATenderThatDoesNotLoad) {
    test::CTempDir dir;
    EXPECT_EQ(RunCommand("QT_QPA_PLATFORM=offscreen TMPDIR='" + dir.Path("") + "' '" TESSARO_APP "' --screenshot '" +
                  dir.Path("shot.png") + "' '" + dir.Path("missing.01S") + "'"),
              2);
    // Without file arguments the status is 1, distinct from the 2 of a failed load.
    EXPECT_EQ(RunCommand("QT_QPA_PLATFORM=offscreen '" TESSARO_APP "' --screenshot"), 1);
}

} // namespace
} // namespace tessaro
