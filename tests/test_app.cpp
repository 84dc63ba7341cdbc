// The program itself: its screenshot mode renders the example without a
// display, what its installation puts on the system, and its dialogs take
// their filters from the resource texts.

#include "ctestsupport.h"

#include <QImage>
#include <QSet>
#include <cstdlib>
#include <gtest/gtest.h>

namespace tessaro {
namespace {

int RunCommand(const std::string& strCommand) {
    const int nStatus = std::system((strCommand + " 2>/dev/null").c_str());
    return WIFEXITED(nStatus) ? WEXITSTATUS(nStatus) : -1;
}

TEST(Screenshot, RendersTheExampleToAPng) {
    test::CTempDir dir;
    const std::string strPng = dir.Path("shot.png");
    ASSERT_EQ(RunCommand("QT_QPA_PLATFORM=offscreen TMPDIR='" + dir.Path("") +
                         "' '" TESSARO_APP "' --screenshot '" + strPng +
                         "' '" TESSARO_EXAMPLES "/Muster.01S'"),
              0);
    QImage image(QString::fromStdString(strPng));
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.width(), 1280);
    EXPECT_EQ(image.height(), 820);
    // Not a blank picture: the grid drew lines and text.
    QSet<QRgb> setColours;
    for (int y = 0; y < image.height(); y += 7)
        for (int x = 0; x < image.width(); x += 7)
            setColours.insert(image.pixel(x, y));
    EXPECT_GT(setColours.size(), 3);
}

TEST(Screenshot, FailsOnATenderThatDoesNotLoadOrLiesInTheTemporaryFolder) {
    test::CTempDir tmp;
    test::CTempDir work;
    const std::string strProgram =
        "QT_QPA_PLATFORM=offscreen TMPDIR='" + tmp.Path("") + "' '" TESSARO_APP "'";
    EXPECT_EQ(RunCommand(strProgram + " --screenshot '" + work.Path("shot.png") + "' '" +
                         work.Path("missing.01S") + "'"),
              2);
    // A file named on the command line inside the temporary folder is refused.
    const std::string strCopy = tmp.Write("Muster.01S", "A");
    EXPECT_EQ(
        RunCommand(strProgram + " --screenshot '" + work.Path("shot.png") + "' '" + strCopy + "'"),
        1);
    EXPECT_EQ(RunCommand("QT_QPA_PLATFORM=offscreen '" TESSARO_APP "' --screenshot"), 1);
}

// What the installation puts on the system, staged in a folder of our own:
// the desktop entry names the icon, and the icon lies where the desktop
// looks for it, as the SVG of the sources, and renders.
TEST(Install, DesktopEntryNamesTheInstalledIcon) {
    test::CTempDir dir;
    const std::string strRoot = dir.Path("root");
    ASSERT_EQ(RunCommand("DESTDIR='" + strRoot +
                         "' '" TESSARO_CMAKE "' --install '" TESSARO_BUILD_DIR
                         "' --prefix /usr >/dev/null"),
              0);
    const std::string strEntry =
        test::ReadBytes(strRoot + "/usr/share/applications/tessaro.desktop");
    ASSERT_NE(strEntry.find("[Desktop Entry]"), std::string::npos);
    const std::size_t nIcon = strEntry.find("\nIcon=");
    ASSERT_NE(nIcon, std::string::npos);
    const std::size_t nStart = nIcon + std::string("\nIcon=").size();
    const std::string strIconName = strEntry.substr(nStart, strEntry.find('\n', nStart) - nStart);
    EXPECT_EQ(strIconName, "tessaro");

    const std::string strIconPath =
        strRoot + "/usr/share/icons/hicolor/scalable/apps/" + strIconName + ".svg";
    const std::string strIcon = test::ReadBytes(strIconPath);
    EXPECT_NE(strIcon.find("<svg"), std::string::npos);
    EXPECT_EQ(strIcon, test::ReadBytes(TESSARO_SOURCE_DIR "/data/tessaro.svg"));
    EXPECT_FALSE(QImage(QString::fromStdString(strIconPath)).isNull());
}

} // namespace
} // namespace tessaro

#include "app/cqtinteraction.h"

namespace tessaro {
namespace {

// The dialogs' filters come from the resource texts and match both letter
// cases of an extension.
TEST(QtInteraction, DialogFiltersFromResourceTexts) {
    const struct {
        std::string strFilter;
        QStringList listExpected;
    } arrCases[] = {
        {"SIA-451 Dateien (*.02S)\t*.02S\t\t", {"SIA-451 Dateien (*.02S) (*.02S *.02s)"}},
        {"SIA-451 Dateien (*.01s)\t*.01S\tVarnhold SIA Dateien (*.VSIA)\t*.VSIA\tAlle SIA Dateien "
         "(*.01s, "
         "*.VSIA)\t*.01S;*.VSIA\t\t",
         {"SIA-451 Dateien (*.01s) (*.01S *.01s)", "Varnhold SIA Dateien (*.VSIA) (*.VSIA *.vsia)",
          "Alle SIA Dateien (*.01s, *.VSIA) (*.01S *.01s *.VSIA *.vsia)"}},
        {"", {}},
    };
    for (const auto& c : arrCases)
        EXPECT_EQ(CQtInteraction::DialogFilters(c.strFilter), c.listExpected);
}

} // namespace
} // namespace tessaro
