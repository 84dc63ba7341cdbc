// The file association for the current user: the desktop entry with a
// quoted Exec line, the MIME types of ".01S" and ".VSIA", the desktop's
// tools, and the folders it all goes to. Every test points HOME and the XDG
// folders to a temporary folder of its own. When and where the program
// registers itself, and the defaults: test_desktopregistration.cpp.

#include "app/cfileassociation.h"
#include "cfileassociationtest.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QXmlStreamReader>
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <functional>
#include <map>
#include <optional>
#include <sys/stat.h>
#include <vector>

// Readable failure messages for Qt strings (found by argument lookup).
static void PrintTo(const QString& str, std::ostream* pOut) {
    *pOut << '"' << str.toStdString() << '"';
}
// Going through std::string keeps the full length, so a zero byte does not cut the output short,
// and gtest prints control characters as escapes instead of raw.
static void PrintTo(const QByteArray& ba, std::ostream* pOut) {
    *pOut << testing::PrintToString(ba.toStdString());
}

namespace tessaro {
namespace {

using test::EntryValue;
using test::FileAssociation;
using test::ReadFile;
using test::WriteFile;
using test::WriteTool;

// Reads an Exec value as a launcher does, by the rules of desktop entries:
// first the escapes of a string value, then the split into arguments by the
// quoting rules, then the field codes, with %f standing for strFile. Nothing
// for a value the rules do not allow: a reserved character outside quotes,
// an unescaped '$' or '`' inside them, a field code inside quotes, or an
// unknown escape.
std::optional<QStringList> LaunchArguments(const QString& strValue, const QString& strFile) {
    // The first pass undoes only the string escapes. In the file a dollar sign stands as \\$. This
    // pass makes \$ of it, and the quoting pass below makes $ of that. The order matters, because
    // the quoting rules apply to the text after unescaping.
    QString strCommand;
    for (qsizetype i = 0; i < strValue.size(); ++i) {
        if (strValue[i] != '\\') {
            strCommand += strValue[i];
            continue;
        }
        // The index moves on to the character after the backslash. A backslash at the very end has
        // nothing to escape, so the value is refused before anything is read past the end.
        if (++i == strValue.size())
            return std::nullopt;
        // A backslash before anything else is an unknown escape. That is why \$ with a single
        // backslash is refused here already, although the quoting pass would accept it.
        const std::map<QChar, QChar> mapEscapes = {
            {'s', ' '}, {'n', '\n'}, {'t', '\t'}, {'r', '\r'}, {'\\', '\\'}};
        const auto it = mapEscapes.find(strValue[i]);
        if (it == mapEscapes.end())
            return std::nullopt;
        strCommand += it->second;
    }

    // These are checked in unquoted arguments only. The percent sign is not among them, so a bare
    // %f gets through to the field codes below.
    const QString strReserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");
    QStringList listArgs;
    qsizetype i = 0;
    const qsizetype n = strCommand.size();
    // Each round either skips one blank or takes one whole argument, and leaves i on the blank
    // after it or at the end.
    while (i < n) {
        if (strCommand[i] == ' ') {
            ++i;
            continue;
        }
        QString strArg;
        // Kept beyond the quotes themselves, because the field codes further down are allowed only
        // in an argument that was not quoted.
        const bool bQuoted = strCommand[i] == '"';
        if (bQuoted) {
            for (++i;; ++i) {
                // The end came before the closing quote. The loop has no condition of its own, so
                // this check also keeps the index in range.
                if (i == n)
                    return std::nullopt;
                const QChar ch = strCommand[i];
                if (ch == '"')
                    break;
                if (ch == '$' || ch == '`')
                    return std::nullopt;
                if (ch == '\\') {
                    // The test for the end comes first, so that i + 1 is a valid index. Inside
                    // quotes a backslash may stand only before a double quote, a backtick, a
                    // dollar sign or another backslash, and the character after it is then taken
                    // literally.
                    if (i + 1 == n || !QStringLiteral("\"`$\\").contains(strCommand[i + 1]))
                        return std::nullopt;
                    ++i;
                }
                strArg += strCommand[i];
            }
            ++i;
            // After the closing quote only a blank or the end may follow. "/home/u/a"b/tessaro is
            // refused here, since a quoted part cannot be glued to an unquoted one.
            if (i < n && strCommand[i] != ' ')
                return std::nullopt; // quoted whole or not at all
        } else {
            for (; i < n && strCommand[i] != ' '; ++i) {
                if (strReserved.contains(strCommand[i]))
                    return std::nullopt;
                strArg += strCommand[i];
            }
        }
        // Field codes are expanded after the split, so a file name with blanks stays one argument.
        // In a quoted path 100%% %%f becomes 100% %f, while a single %f there is refused.
        QString strExpanded;
        for (qsizetype j = 0; j < strArg.size(); ++j) {
            if (strArg[j] != '%') {
                strExpanded += strArg[j];
                continue;
            }
            // A percent sign at the end of an argument starts a field code that never comes, and
            // is refused.
            if (++j == strArg.size())
                return std::nullopt;
            if (strArg[j] == '%')
                strExpanded += '%';
            else if (strArg[j] == 'f' && !bQuoted)
                strExpanded += strFile;
            else
                return std::nullopt;
        }
        // An argument that is quoted but empty is kept as an empty string, because the quotes make
        // it an argument of its own.
        listArgs.push_back(strExpanded);
    }
    return listArgs;
}

// The entry without the lines that differ between the user's and the
// installed one: the Exec line and the mark of ours.
QByteArray WithoutExecAndMark(const QByteArray& baEntry) {
    QList<QByteArray> listLines = baEntry.split('\n');
    // The split has taken off the line ends, so whole lines are compared with the marker. An entry
    // without the marker loses only its Exec line, so the same function serves both entries.
    listLines.removeIf([](const QByteArray& line) {
        return line.startsWith("Exec=") || line == CFileAssociation::kMarkerLine;
    });
    return listLines.join('\n');
}

// --- The Exec line ---------------------------------------------------------

struct CExecCase {
    const char* pszName;
    // The path as the file system knows it, with nothing escaped.
    QString strProgram;
    QString strExpectedValue; // as it stands in the file after "Exec="
};

// Lets gtest name the case in its messages. Without it the struct would be shown as a dump of its
// bytes.
void PrintTo(const CExecCase& c, std::ostream* pOut) {
    *pOut << c.pszName;
}

class FileAssociationExec : public FileAssociation,
                            public testing::WithParamInterface<CExecCase> {};

// Checks the value three times: as ExecValue returns it, as Register wrote it to the file, and as
// a launcher would read it back. The file name has a blank in it, so a reader that expanded %f
// before splitting would yield too many arguments.
TEST_P(FileAssociationExec, StartsExactlyThisProgramWithTheFile) {
    const CExecCase& c = GetParam();
    const QString strFile = "/home/u/Ausschreibung Garage.01S";
    EXPECT_EQ(CFileAssociation::ExecValue(c.strProgram), c.strExpectedValue);

    CFileAssociation::Register(c.strProgram);
    const std::optional<QByteArray> entry = ReadFile(EntryPath());
    ASSERT_TRUE(entry);
    const std::optional<QString> strExec = EntryValue(*entry, "Exec");
    ASSERT_TRUE(strExec);
    EXPECT_EQ(*strExec, c.strExpectedValue);
    // The round trip does not depend on the expected text in the table. However the value is
    // written, the launcher must get exactly the program's path and the file, as two arguments and
    // no more.
    EXPECT_EQ(LaunchArguments(*strExec, strFile), QStringList({c.strProgram, strFile}));
}

// The expected values are raw strings, so each backslash in them is one in the file. Two layers of
// escaping add up: a backslash in the path is doubled by the quoting and doubled again as a string
// value, which makes four. A double quote becomes \" by the quoting and \\" in the file. A line
// break needs the string layer only and stands as \n with one backslash.
INSTANTIATE_TEST_SUITE_P(
    Paths, FileAssociationExec,
    testing::Values(CExecCase{"plain", "/usr/bin/tessaro", R"("/usr/bin/tessaro" %f)"},
                    CExecCase{"blanks", "/opt/Varnhold Informatik AG/Tessaro 1.0/tessaro",
                              R"("/opt/Varnhold Informatik AG/Tessaro 1.0/tessaro" %f)"},
                    CExecCase{"double_quotes", R"(/home/u/"Offerten"/tessaro)",
                              R"("/home/u/\\"Offerten\\"/tessaro" %f)"},
                    CExecCase{"backslash", R"(/home/u/back\slash/tessaro)",
                              R"("/home/u/back\\\\slash/tessaro" %f)"},
                    CExecCase{"trailing_backslash", R"(/home/u/ends in backslash\)",
                              R"("/home/u/ends in backslash\\\\" %f)"},
                    CExecCase{"dollar", "/home/u/$HOME/tessaro", R"("/home/u/\\$HOME/tessaro" %f)"},
                    CExecCase{"backtick", "/home/u/`xterm`/tessaro",
                              R"("/home/u/\\`xterm\\`/tessaro" %f)"},
                    CExecCase{"percent", "/home/u/100% %f %u %%/tessaro",
                              R"("/home/u/100%% %%f %%u %%%%/tessaro" %f)"},
                    CExecCase{"shell_characters", "/home/u/it's;a&b|c<d>e~f*g?h#i(j)/tessaro",
                              R"("/home/u/it's;a&b|c<d>e~f*g?h#i(j)/tessaro" %f)"},
                    // A folder name made to end the quotes and start another program.
                    CExecCase{"quote_injection", R"(/home/u/" %f; xterm; "/tessaro)",
                              R"("/home/u/\\" %%f; xterm; \\"/tessaro" %f)"},
                    CExecCase{"line_break_tab_return", "/home/u/line\nbreak\ttab\rreturn/tessaro",
                              R"("/home/u/line\nbreak\ttab\rreturn/tessaro" %f)"},
                    CExecCase{"umlauts", "/home/müller/Zürich Büro/tessaro",
                              R"("/home/müller/Zürich Büro/tessaro" %f)"}),
    [](const testing::TestParamInfo<CExecCase>& info) { return std::string(info.param.pszName); });

// The reading above must itself refuse what a launcher would start wrongly.
TEST(FileAssociationExecRules, LaunchArgumentsRefusesWrongQuoting) {
    // The first case is not refused but split: without quotes the blank in the folder name ends
    // the program's path at /opt/Tessaro, and three arguments come out. The refused ones each
    // break one rule of the reading above. The last two show that correct quoting and a plain
    // program name are accepted.
    const struct {
        QString strValue;
        std::optional<QStringList> expected;
    } arrCases[] = {
        {R"(/opt/Tessaro 1.0/tessaro %f)", QStringList({"/opt/Tessaro", "1.0/tessaro", "F"})},
        {R"("/home/u/$HOME/tessaro" %f)", std::nullopt},
        {R"("/home/u/\$HOME/tessaro" %f)", std::nullopt},
        {R"("/home/u/100%f/tessaro" %f)", std::nullopt},
        {R"(/home/u/a;b/tessaro %f)", std::nullopt},
        {R"("/home/u/a"b/tessaro %f)", std::nullopt},
        {R"("/home/u/unterminated %f)", std::nullopt},
        {R"("/home/u/\\"x\\"/tessaro" %f)", QStringList({R"(/home/u/"x"/tessaro)", "F"})},
        {R"(tessaro %f)", QStringList({"tessaro", "F"})},
    };
    for (const auto& c : arrCases)
        EXPECT_EQ(LaunchArguments(c.strValue, "F"), c.expected) << c.strValue.toStdString();
}

// A path that has no valid Exec value must not damage a working entry. ExecValue answers with an
// empty string, and Register then leaves the file byte for byte as the first call wrote it.
TEST_F(FileAssociation, PathsThatCannotBeWrittenLeaveTheEntryAsItWas) {
    CFileAssociation::Register("/usr/bin/tessaro");
    const std::optional<QByteArray> before = ReadFile(EntryPath());
    ASSERT_TRUE(before);
    // One empty path, two relative ones, and three with control characters that have no escape in
    // a string value. Line break, tab and return do have one, and are therefore among the paths
    // that can be written.
    for (const QString& strProgram :
         {QString(), QString("tessaro"), QString("bin/tessaro"), QString("/home/u/bell\a/tessaro"),
          QString("/home/u/esc\x1b[31m/tessaro"), QString("/home/u/del\x7f/tessaro")}) {
        SCOPED_TRACE(strProgram.toStdString());
        EXPECT_TRUE(CFileAssociation::ExecValue(strProgram).isEmpty());
        CFileAssociation::Register(strProgram);
        // Both sides are optionals and the first one is known to hold a value, so a deleted entry
        // fails here as well as a changed one.
        EXPECT_EQ(ReadFile(EntryPath()), before);
    }
}

// --- The desktop entry, the MIME types and the icon ------------------------

TEST_F(FileAssociation, DesktopEntryIsTheInstalledOneWithThisProgram) {
    CFileAssociation::Register("/opt/tessaro/bin/tessaro");
    const std::optional<QByteArray> installed = ReadFile(":/fileassociation/tessaro.desktop");
    ASSERT_TRUE(installed);
    // The installed entry names the program without a folder, which leaves it to the launcher to
    // find it on the search path. The user's entry below has the full path instead.
    EXPECT_EQ(LaunchArguments(EntryValue(*installed, "Exec").value_or(""), "F"),
              QStringList({"tessaro", "F"}));

    const std::optional<QByteArray> entry = ReadFile(EntryPath());
    ASSERT_TRUE(entry);
    EXPECT_TRUE(entry->startsWith("[Desktop Entry]\n"));
    const std::pair<QByteArray, QString> arrKeys[] = {
        {"Type", "Application"},
        {"Name", "Tessaro"},
        {"Icon", "tessaro"},
        {"Terminal", "false"},
        {"MimeType", "application/x-sia451;application/x-sia451-packed;"},
        {"Exec", R"("/opt/tessaro/bin/tessaro" %f)"},
        {"X-Tessaro-Registered", "1"},
    };
    for (const auto& [strKey, strValue] : arrKeys)
        EXPECT_EQ(EntryValue(*entry, strKey), strValue) << strKey.data();
    // Covers everything the table does not name: all other lines must be the same in both entries,
    // and in the same order.
    EXPECT_EQ(WithoutExecAndMark(*entry), WithoutExecAndMark(*installed));

    EXPECT_EQ(ReadFile(IconPath()), ReadFile(":/fileassociation/tessaro.svg"));
    // If both files were missing, the comparison above would hold too. This makes sure there is an
    // icon and that it is an SVG.
    EXPECT_TRUE(ReadFile(IconPath()).value_or("").contains("<svg"));
}

// The user's entry, with its quoted Exec and our mark, is as valid as the
// installed one.
TEST_F(FileAssociation, UsersEntryPassesTheValidator) {
    const QString strValidator = QStandardPaths::findExecutable("desktop-file-validate");
    if (strValidator.isEmpty())
        GTEST_SKIP() << "desktop-file-validate is not installed";
    // A path with blanks, double quotes and a percent sign, so that the validator sees each of
    // these escaped.
    CFileAssociation::Register(R"(/home/u/Tessaro "neu" 100%/tessaro)");
    QProcess process;
    // Puts error output and normal output into one stream, so that the readAll below sees every
    // message.
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(strValidator, {EntryPath()});
    // Also false when the tool could not be started, so the exit code is looked at only after a
    // real run.
    ASSERT_TRUE(process.waitForFinished(30000));
    EXPECT_EQ(process.exitCode(), 0);
    // The tool must be silent too: a mere remark that leaves the exit code at 0 fails the test.
    EXPECT_EQ(process.readAll(), QByteArray());
}

TEST_F(FileAssociation, SecondStartFromElsewhereRewritesExecOnly) {
    CFileAssociation::Register("/opt/old place/tessaro");
    const std::optional<QByteArray> first = ReadFile(EntryPath());
    ASSERT_TRUE(first);
    CFileAssociation::Register("/home/u/new place/tessaro");
    const std::optional<QByteArray> second = ReadFile(EntryPath());
    ASSERT_TRUE(second);
    EXPECT_EQ(EntryValue(*second, "Exec"), R"("/home/u/new place/tessaro" %f)");
    // Name, icon, MIME types and the rest must come through the second registration unchanged.
    EXPECT_EQ(WithoutExecAndMark(*second), WithoutExecAndMark(*first));
}

struct CMimeType {
    QStringList listGlobs;
    QStringList listMagic; // "type offset value"
    // Set as soon as one glob of the type asks for it.
    bool bCaseSensitive = false;
};

// Collects the globs and magic rules by MIME type. Each glob or match goes to the mime-type
// element opened last. strError is written only when something is wrong, so the caller passes in
// an empty string and compares it afterwards.
std::map<QString, CMimeType> ReadMimeInfo(const QByteArray& baXml, QString& strError) {
    std::map<QString, CMimeType> mapTypes;
    QXmlStreamReader xml(baXml);
    QString strType;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        const auto attr = xml.attributes();
        if (xml.name() == u"mime-info") {
            if (xml.namespaceUri() != u"http://www.freedesktop.org/standards/shared-mime-info")
                strError = "wrong namespace";
        } else if (xml.name() == u"mime-type") {
            strType = attr.value("type").toString();
            // The bare access creates the entry, so that a type without globs or magic still
            // counts in the size of the map.
            mapTypes[strType];
        } else if (xml.name() == u"glob") {
            mapTypes[strType].listGlobs.push_back(attr.value("pattern").toString());
            if (attr.value("case-sensitive") == u"true")
                mapTypes[strType].bCaseSensitive = true;
        } else if (xml.name() == u"match") {
            mapTypes[strType].listMagic.push_back(attr.value("type").toString() + ' ' +
                                                  attr.value("offset").toString() + ' ' +
                                                  attr.value("value").toString());
        }
    }
    // A parse error also ends the loop above, because the reader then reports its end. The types
    // read up to that point are still returned, so callers have to look at strError.
    if (xml.hasError())
        strError = xml.errorString();
    return mapTypes;
}

bool MatchesAnyGlob(const QString& strFileName, const QStringList& listGlobs) {
    for (const QString& strGlob : listGlobs) {
        // The converted pattern is anchored at both ends, so *.01S does not match Muster.01S.bak.
        // Letter case is ignored, as it is for globs not marked case-sensitive.
        const QRegularExpression re(QRegularExpression::wildcardToRegularExpression(strGlob),
                                    QRegularExpression::CaseInsensitiveOption);
        if (re.match(strFileName).hasMatch())
            return true;
    }
    return false;
}

TEST_F(FileAssociation, MimeTypesKnowTendersByNameAndPackedOnesByTheirFirstBytes) {
    CFileAssociation::Register("/usr/bin/tessaro");
    const std::optional<QByteArray> xml = ReadFile(MimeInfoPath());
    ASSERT_TRUE(xml);
    QString strError;
    const std::map<QString, CMimeType> mapTypes = ReadMimeInfo(*xml, strError);
    EXPECT_EQ(strError, QString());
    ASSERT_EQ(mapTypes.size(), 2u);
    const CMimeType& tender = mapTypes.at("application/x-sia451");
    const CMimeType& packed = mapTypes.at("application/x-sia451-packed");
    EXPECT_EQ(tender.listGlobs, QStringList({"*.01S", "*.01s"}));
    EXPECT_EQ(packed.listGlobs, QStringList({"*.VSIA", "*.vsia"}));
    EXPECT_FALSE(tender.bCaseSensitive);
    EXPECT_FALSE(packed.bCaseSensitive);
    // Plain tenders are recognized by name alone. Only the packed ones have a rule for their first
    // bytes.
    EXPECT_EQ(tender.listMagic, QStringList());
    ASSERT_EQ(packed.listMagic, QStringList({"string 0 SIA_BZ"}));

    // The real files of the example: names in both letter cases, and the
    // packed file's first bytes.
    const struct {
        QString strName;
        const char* pszType; // nullptr: not ours
    } arrNames[] = {
        {"Muster.01S", "application/x-sia451"},
        {"muster.01s", "application/x-sia451"},
        {"Garage.VSIA", "application/x-sia451-packed"},
        {"garage.vsia", "application/x-sia451-packed"},
        {"Muster.02S", nullptr},
        {"Muster.01E", nullptr},
        {"Muster.01S.bak", nullptr},
    };
    for (const auto& c : arrNames) {
        // The null check comes first because QString is compared by content here. For a name that
        // is not ours both answers are false, so neither type's globs may match it.
        const auto isType = [&c](const char* pszType) {
            return c.pszType && QString(c.pszType) == pszType;
        };
        EXPECT_EQ(MatchesAnyGlob(c.strName, tender.listGlobs), isType("application/x-sia451"))
            << c.strName.toStdString();
        EXPECT_EQ(MatchesAnyGlob(c.strName, packed.listGlobs),
                  isType("application/x-sia451-packed"))
            << c.strName.toStdString();
    }
    // Ties the magic rule to a real file: the rule asks for SIA_BZ at offset 0, and the example
    // has to begin with just that.
    const std::optional<QByteArray> example = ReadFile(TESSARO_EXAMPLES "/packed/Garage.VSIA");
    ASSERT_TRUE(example);
    EXPECT_TRUE(example->startsWith("SIA_BZ"));
}

TEST_F(FileAssociation, MimeDatabaseToolAcceptsTheTypes) {
    if (QStandardPaths::findExecutable("update-mime-database").isEmpty())
        GTEST_SKIP() << "update-mime-database is not installed";
    CFileAssociation::Register("/usr/bin/tessaro");
    // The tool writes its results next to the packages folder. If it rejected our XML, the lines
    // looked for here would be missing.
    const QByteArray baGlobs = ReadFile(Root("data/mime/globs2")).value_or("");
    EXPECT_TRUE(baGlobs.contains("application/x-sia451:*.01s")) << baGlobs.data();
    EXPECT_TRUE(baGlobs.contains("application/x-sia451-packed:*.vsia")) << baGlobs.data();
    const QByteArray baMagic = ReadFile(Root("data/mime/magic")).value_or("");
    // Priority 50, offset 0, a value of length 6 (two bytes, big-endian).
    static const char kRule[] = "[50:application/x-sia451-packed]\n>0=\x00\x06SIA_BZ\n";
    // The length is given explicitly because the rule contains a zero byte, at which a conversion
    // from a plain C string would stop. The minus one leaves out the terminating zero of the
    // literal.
    EXPECT_TRUE(baMagic.contains(QByteArray(kRule, sizeof(kRule) - 1)));
    EXPECT_TRUE(QFileInfo::exists(Root("data/mime/mime.cache")));
}

// --- The database tools ----------------------------------------------------

TEST_F(FileAssociation, ToolsRunOnTheUsersFoldersWhenSomethingChanged) {
    // The tool names are appended directly, so the folder comes with its slash at the end.
    const QString strBin = UseOwnTools();
    const QString strLog = Root("tools.log");
    WriteTool(strBin + "update-mime-database",
              "echo \"umd $1\" >> '" + strLog.toUtf8() + "'\n: > \"$1/mime.cache\"\n");
    WriteTool(strBin + "update-desktop-database",
              "echo \"udd $1\" >> '" + strLog.toUtf8() + "'\n: > \"$1/mimeinfo.cache\"\n");
    // One log line for each tool, with the folder it must be given. Joined as strUdd + strUmd they
    // also fix the order: the desktop database comes before the MIME database.
    const QByteArray strUmd = "umd " + Root("data/mime").toUtf8() + '\n';
    const QByteArray strUdd = "udd " + Root("data/applications").toUtf8() + '\n';

    // The steps build on each other, so their order cannot be changed. Each one starts with the
    // files the step before left behind, and strNewLog holds only the lines this step adds. An
    // empty one means that no tool may run.
    const struct {
        const char* pszStep;
        std::function<void()> action;
        QByteArray strNewLog;
    } arrSteps[] = {
        {"first start", [] { CFileAssociation::Register("/opt/a/tessaro"); }, strUdd + strUmd},
        {"same place again", [] { CFileAssociation::Register("/opt/a/tessaro"); }, ""},
        {"program moved", [] { CFileAssociation::Register("/opt/b/tessaro"); }, strUdd},
        {"mime cache removed",
         [this] {
             // Only the cache is gone and our files are unchanged, so just the tool that makes
             // this cache has to run again.
             QFile::remove(Root("data/mime/mime.cache"));
             CFileAssociation::Register("/opt/b/tessaro");
         },
         strUmd},
        {"desktop cache removed",
         [this] {
             QFile::remove(Root("data/applications/mimeinfo.cache"));
             CFileAssociation::Register("/opt/b/tessaro");
         },
         strUdd},
        // Our entry goes, and the database must forget it.
        {"installed copy appears",
         [this] {
             WriteFile(InstalledEntryPath(), "[Desktop Entry]\nExec=tessaro %f\n");
             CFileAssociation::Register("/opt/b/tessaro");
         },
         strUdd},
        {"installed copy stays", [] { CFileAssociation::Register("/opt/b/tessaro"); }, ""},
        {"installed copy removed",
         [this] {
             // With the installed copy gone the user's own entry is needed again, so the desktop
             // database is updated once more.
             QFile::remove(InstalledEntryPath());
             CFileAssociation::Register("/opt/b/tessaro");
         },
         strUdd},
    };
    QByteArray baLog;
    for (const auto& step : arrSteps) {
        SCOPED_TRACE(step.pszStep);
        step.action();
        // The log file is not emptied between steps, so the expected text grows with it. A surplus
        // call makes the later steps fail as well, and the first failing step is the one to look
        // at.
        baLog += step.strNewLog;
        EXPECT_EQ(ReadFile(strLog).value_or(""), baLog);
    }
}

// The tools run in this order: xdg-mime asks for the defaults, then the two
// databases are updated, then xdg-mime sets the defaults. One that hangs is
// killed when the time of the whole registration is up, and those after it
// are not started; the files are written all the same. Three seconds leave
// the quick stand-ins before it time enough on a busy machine.
struct CHangCase {
    const char* pszTool;
    // ROOT/ stands for the test's temporary folder, which is known only when the test runs.
    QStringList listStarted; // the tools that started, the hanging one last
};

void PrintTo(const CHangCase& c, std::ostream* pOut) {
    *pOut << c.pszTool;
}

class FileAssociationHanging : public FileAssociation,
                               public testing::WithParamInterface<CHangCase> {};

// Replaces all three tools by scripts that log their call, and lets one of them hang. The log then
// shows which tools were started and in what order, and the process number shows whether the
// hanging one is really gone.
TEST_P(FileAssociationHanging, ToolIsKilledAndStartGoesOn) {
    const CHangCase& c = GetParam();
    const QString strBin = UseOwnTools();
    const QByteArray strLog = Root("tools.log").toUtf8();
    const QString strPidFile = Root("tool.pid");
    const std::pair<const char*, QByteArray> arrTools[] = {
        {"xdg-mime", ""},
        {"update-desktop-database", ": > \"$1/mimeinfo.cache\"\n"},
        {"update-mime-database", ": > \"$1/mime.cache\"\n"},
    };
    for (const auto& [pszTool, baWork] : arrTools) {
        const QByteArray baLog = "echo \"" + QByteArray(pszTool) + " $*\" >> '" + strLog + "'\n";
        WriteTool(strBin + pszTool,
                  baLog + (QByteArray(pszTool) == c.pszTool
                               ? "echo $$ > '" + strPidFile.toUtf8() + "'\nexec sleep 600\n"
                               : baWork));
    }
    // The 3000 milliseconds are for all tools together, not for each one.
    CFileAssociation::Register("/usr/bin/tessaro", 3000);

    const pid_t nPid = ReadFile(strPidFile).value_or("0").trimmed().toInt();
    // Must stop the test here: without a process number the value is 0, and kill with 0 addresses
    // the test's own process group.
    ASSERT_GT(nPid, 0);
    errno = 0;
    // Signal 0 sends nothing and only asks whether the process exists. A killed child that nobody
    // has waited for still exists, so ESRCH also shows that Register has collected it.
    EXPECT_EQ(::kill(nPid, 0), -1);
    EXPECT_EQ(errno, ESRCH);
    QStringList listExpected;
    // The slash is part of what is replaced, so Root("") has to supply one at its end.
    for (const QString& strStarted : c.listStarted)
        listExpected.push_back(QString(strStarted).replace("ROOT/", Root("")));
    EXPECT_EQ(
        QString::fromUtf8(ReadFile(Root("tools.log")).value_or("")).split('\n', Qt::SkipEmptyParts),
        listExpected);
    EXPECT_TRUE(ReadFile(EntryPath()));
    EXPECT_TRUE(ReadFile(MimeInfoPath()));
    EXPECT_TRUE(ReadFile(IconPath()));
    EXPECT_FALSE(QFileInfo::exists(MimeAppsPath()));
}

// Each list ends with the hanging tool. When xdg-mime hangs, it does so at its first question, so
// the second type is never asked for.
INSTANTIATE_TEST_SUITE_P(
    Tools, FileAssociationHanging,
    testing::Values(CHangCase{"xdg-mime", {"xdg-mime query default application/x-sia451"}},
                    CHangCase{"update-desktop-database",
                              {"xdg-mime query default application/x-sia451",
                               "xdg-mime query default application/x-sia451-packed",
                               "update-desktop-database ROOT/data/applications"}},
                    CHangCase{"update-mime-database",
                              {"xdg-mime query default application/x-sia451",
                               "xdg-mime query default application/x-sia451-packed",
                               "update-desktop-database ROOT/data/applications",
                               "update-mime-database ROOT/data/mime"}}),
    [](const testing::TestParamInfo<CHangCase>& info) {
        std::string strName = info.param.pszTool;
        // Names of gtest cases may hold only letters, digits and underscores, so
        // update-mime-database becomes update_mime_database.
        std::replace(strName.begin(), strName.end(), '-', '_');
        return strName;
    });

TEST_F(FileAssociation, WithoutToolsTheFilesAreStillWritten) {
    UseOwnTools();
    CFileAssociation::Register("/usr/bin/tessaro");
    EXPECT_TRUE(ReadFile(EntryPath()));
    EXPECT_TRUE(ReadFile(MimeInfoPath()));
    EXPECT_TRUE(ReadFile(IconPath()));
    // The defaults are xdg-mime's to write: without it, mimeapps.list is
    // not touched by hand.
    EXPECT_FALSE(QFileInfo::exists(MimeAppsPath()));
    // This cache is made by update-mime-database, so its absence shows that no real tool of the
    // machine was run by mistake.
    EXPECT_FALSE(QFileInfo::exists(Root("data/mime/mime.cache")));
}

// --- Folders that cannot be written ----------------------------------------

struct CBlockedCase {
    const char* pszName;
    QString strBlocked; // a file, or with a trailing '/' a folder, put in the way
    // The four flags tell which parts must still be there after Register: the entry, the MIME
    // types, the icon and the list of defaults.
    bool bEntry;
    bool bMimeInfo;
    bool bIcon;
    bool bDefaults;
};

void PrintTo(const CBlockedCase& c, std::ostream* pOut) {
    *pOut << c.pszName;
}

class FileAssociationBlocked : public FileAssociation,
                               public testing::WithParamInterface<CBlockedCase> {};

// Puts something in the way of one part and checks that the others do not suffer. Each part is
// looked at by itself, so a registration that gives up at the first failure is noticed.
TEST_P(FileAssociationBlocked, OtherPartsAreStillWritten) {
    const CBlockedCase& c = GetParam();
    // The trailing slash decides what gets in the way: a folder where a file should go, or a file
    // where a folder should go.
    if (c.strBlocked.endsWith('/'))
        QDir().mkpath(Root(c.strBlocked));
    else
        WriteFile(Root(c.strBlocked), "not a folder");

    CFileAssociation::Register("/usr/bin/tessaro");
    // A folder at the entry's place gives no content to read, so it counts as not written.
    EXPECT_EQ(ReadFile(EntryPath()).has_value(), c.bEntry);
    EXPECT_EQ(ReadFile(MimeInfoPath()).has_value(), c.bMimeInfo);
    EXPECT_EQ(ReadFile(IconPath()).has_value(), c.bIcon);
    EXPECT_EQ(ReadFile(MimeAppsPath()).has_value(), c.bDefaults);
    if (!c.strBlocked.endsWith('/')) {
        // What stood in the way belongs to the user and must not be replaced or removed to make
        // room.
        EXPECT_EQ(ReadFile(Root(c.strBlocked)), QByteArray("not a folder"));
    }
}

// The flags come in the order entry, MIME types, icon, defaults. A file named "data" blocks the
// first three at once, and the defaults go with the entry. A file named "config" blocks the list
// alone.
INSTANTIATE_TEST_SUITE_P(
    Folders, FileAssociationBlocked,
    // Without a desktop entry there is no default to set either.
    testing::Values(CBlockedCase{"applications", "data/applications", false, true, true, false},
                    CBlockedCase{"mime", "data/mime", true, false, true, true},
                    CBlockedCase{"packages", "data/mime/packages", true, false, true, true},
                    CBlockedCase{"icons", "data/icons", true, true, false, true},
                    CBlockedCase{"data_home", "data", false, false, false, false},
                    CBlockedCase{"config_home", "config", true, true, true, false},
                    CBlockedCase{"entry_is_a_folder", "data/applications/tessaro.desktop/", false,
                                 true, true, false},
                    CBlockedCase{"list_is_a_folder", "config/mimeapps.list/", true, true, true,
                                 false}),
    [](const testing::TestParamInfo<CBlockedCase>& info) {
        return std::string(info.param.pszName);
    });

// --- Where the folders are -------------------------------------------------

struct CFolderCase {
    const char* pszName;
    // Three states are told apart: no value leaves the variable unset, an empty string sets it to
    // nothing, and any other text becomes its value.
    std::optional<std::string>
        dataHome; // nothing: unset; relative to the test's folder unless it is "rel/..."
    std::optional<std::string> configHome;
    QString strEntry; // where the desktop entry ends up, relative to the test's folder
    QString strList;  // where mimeapps.list ends up
};

void PrintTo(const CFolderCase& c, std::ostream* pOut) {
    *pOut << c.pszName;
}

class FileAssociationFolders : public FileAssociation,
                               public testing::WithParamInterface<CFolderCase> {};

TEST_P(FileAssociationFolders, FollowTheBaseDirectoryRules) {
    const CFolderCase& c = GetParam();
    // Turns "data" into a full path in the test's folder but passes "rel/data" and the empty
    // string on as they are, since those are the very values under test.
    const auto set = [this](const char* pszName, const std::optional<std::string>& value) {
        if (!value)
            m_env.Unset(pszName);
        else
            m_env.Set(pszName,
                      value->empty() || value->starts_with("rel/") ? *value : m_dir.Path(*value));
    };
    set("XDG_DATA_HOME", c.dataHome);
    set("XDG_CONFIG_HOME", c.configHome);
    // A relative folder would land here, in the working folder.
    QDir().mkpath(Root("cwd"));
    // The working folder belongs to the whole process, so it is put back right after Register and
    // before the checks. Otherwise later tests would run in a folder that is deleted.
    const QString strOldCurrent = QDir::currentPath();
    QDir::setCurrent(Root("cwd"));
    CFileAssociation::Register("/usr/bin/tessaro");
    QDir::setCurrent(strOldCurrent);

    EXPECT_TRUE(QFileInfo::exists(Root(c.strEntry))) << c.strEntry.toStdString();
    EXPECT_TRUE(QFileInfo::exists(Root(c.strList))) << c.strList.toStdString();
    // Had a relative value been followed, the folder "rel" would have been created here.
    EXPECT_TRUE(QDir(Root("cwd")).isEmpty());
}

// Unset, empty and relative values all lead to the same two places below HOME, as the base
// directory rules treat an empty variable like a missing one and ignore paths that are not
// absolute.
INSTANTIATE_TEST_SUITE_P(
    Environment, FileAssociationFolders,
    testing::Values(CFolderCase{"set", "data", "config", "data/applications/tessaro.desktop",
                                "config/mimeapps.list"},
                    CFolderCase{"unset", std::nullopt, std::nullopt,
                                "home/.local/share/applications/tessaro.desktop",
                                "home/.config/mimeapps.list"},
                    CFolderCase{"empty", "", "", "home/.local/share/applications/tessaro.desktop",
                                "home/.config/mimeapps.list"},
                    CFolderCase{"relative", "rel/data", "rel/config",
                                "home/.local/share/applications/tessaro.desktop",
                                "home/.config/mimeapps.list"}),
    [](const testing::TestParamInfo<CFolderCase>& info) {
        return std::string(info.param.pszName);
    });

} // namespace
} // namespace tessaro
