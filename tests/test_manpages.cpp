// The manual pages the build makes (cmake/manpages.cmake), read as a user
// reads them, through `man -l`: tessaro-cli(1) names every command of the
// tool's usage in its COMMANDS section, tessaro(1) every form of the
// program's usage in its synopsis, and both are what lintian accepts.

#include "cclidocs.h"
#include "ctestsupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace tessaro::test {
namespace {

#ifndef TESSARO_MAN_DIR
#define TESSARO_MAN_DIR ""
#endif

std::string PagePath(const std::string& strProgram) {
    return std::string(TESSARO_MAN_DIR) + "/" + strProgram + ".1.gz";
}

// The page as man shows it, without line breaks inside a paragraph's words.
std::string Rendered(const std::string& strPage) {
    CProcessOptions options;
    options.listEnv = {"LC_ALL=C.UTF-8", "MANWIDTH=200", "MANPAGER=cat", "PAGER=cat"};
    const CProcessResult run = RunProcess({"man", "-l", strPage}, options);
    EXPECT_EQ(run.nStatus, 0) << run.strErr;
    return run.strOut;
}

// The lines of one section: from its heading (at the left margin) to the
// next heading.
std::vector<std::string> Section(const std::string& strText, const std::string& strHeading) {
    std::vector<std::string> listLines;
    std::istringstream lines(strText);
    std::string strLine;
    bool bIn = false;
    while (std::getline(lines, strLine)) {
        if (!strLine.empty() && strLine[0] != ' ') {
            bIn = strLine == strHeading;
            continue;
        }
        if (bIn)
            listLines.push_back(strLine);
    }
    return listLines;
}

class ManPages : public testing::Test {
protected:
    void SetUp() override {
        if (std::string(TESSARO_MAN_DIR).empty())
            GTEST_SKIP() << "built without manual pages (TESSARO_MANPAGES=OFF)";
    }
};

TEST_F(ManPages, CliPageDescribesEveryCommandOfTheUsage) {
    const CCliUsage usage = CliUsage();
    // A command is a tag at the margin of the section, its line below it or
    // beside it.
    std::vector<std::string> listTagged;
    static const std::regex kTag(R"(^ {7}([a-z-]+)( {2,}.*| .+)?$)");
    std::smatch match;
    for (const std::string& strLine : Section(Rendered(PagePath("tessaro-cli")), "COMMANDS"))
        if (std::regex_match(strLine, match, kTag))
            listTagged.push_back(match[1]);
    EXPECT_EQ(listTagged, usage.listCommands);
}

TEST_F(ManPages, CliPageHasTheUsageNameAndVersion) {
    const std::string strText = Rendered(PagePath("tessaro-cli"));
    // "name - what it does", as whatis and lintian read it.
    const std::vector<std::string> listName = Section(strText, "NAME");
    ASSERT_FALSE(listName.empty());
    EXPECT_TRUE(std::regex_match(listName.front(), std::regex(" {7}tessaro-cli - [a-z].+")))
        << listName.front();
    // The options of --help, as help2man read them.
    const CCliUsage usage = CliUsage();
    for (const std::string& strOption : usage.mapOptions.at(""))
        EXPECT_TRUE(std::regex_search(strText, std::regex("\n {7}(-[a-z], )?" + strOption + "\\b")))
            << strOption;
    const CProcessResult version = RunProcess({TESSARO_CLI, "--version"});
    EXPECT_NE(strText.find(version.strOut.substr(0, version.strOut.find('\n')) + " "),
              std::string::npos);
}

#ifdef TESSARO_APP
// Every option of `tessaro --help` has its form in the synopsis.
TEST_F(ManPages, ProgramPageShowsEveryFormOfTheUsage) {
    CProcessOptions options;
    options.listEnv = {"QT_QPA_PLATFORM=offscreen"};
    const CProcessResult help = RunProcess({TESSARO_APP, "--help"}, options);
    ASSERT_EQ(help.nStatus, 0) << help.strErr;
    const std::set<std::string> setOptions = OptionsIn(help.strOut);
    ASSERT_GE(setOptions.size(), 6u) << help.strOut;
    std::string strSynopsis;
    for (const std::string& strLine : Section(Rendered(PagePath("tessaro")), "SYNOPSIS"))
        strSynopsis += strLine + "\n";
    EXPECT_EQ(OptionsIn(strSynopsis), setOptions) << strSynopsis;
}
#endif

// Compressed as Debian wants a manual page (gzip -9n: no name, no time
// stamp), and free of the warnings lintian reports from man.
TEST_F(ManPages, AreCompressedWithoutNameOrTimeAndRenderWithoutWarnings) {
    std::vector<std::string> listPrograms{"tessaro-cli"};
#ifdef TESSARO_APP
    listPrograms.push_back("tessaro");
#endif
    for (const std::string& strProgram : listPrograms) {
        SCOPED_TRACE(strProgram);
        const std::string strBytes = ReadBytes(PagePath(strProgram));
        ASSERT_GE(strBytes.size(), 10u);
        EXPECT_EQ(strBytes.substr(0, 3), std::string("\x1f\x8b\x08", 3));
        EXPECT_EQ(strBytes[3] & 0x08, 0) << "the file name is in the header";
        EXPECT_EQ(strBytes.substr(4, 4), std::string(4, '\0')) << "a time stamp is in the header";
        EXPECT_EQ(static_cast<unsigned char>(strBytes[8]), 2) << "not compressed with -9";
        // As lintian runs man.
        CProcessOptions options;
        options.listEnv = {"LC_ALL=C.UTF-8"};
        const CProcessResult run = RunProcess(
            {"man", "--warnings", "-E", "UTF-8", "-l", "-Tutf8", "-Z", PagePath(strProgram)},
            options);
        EXPECT_EQ(run.nStatus, 0);
        EXPECT_EQ(run.strErr, "");
    }
}

} // namespace
} // namespace tessaro::test
