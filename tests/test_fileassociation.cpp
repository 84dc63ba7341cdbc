// The file association for the current user: the desktop entry with a
// quoted Exec line, the MIME types of ".01S" and ".VSIA", the database tools,
// and the defaults in mimeapps.list. Every test points HOME and the XDG
// folders to a temporary folder of its own.

#include "app/cfileassociation.h"
#include "ctestsupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QXmlStreamReader>
#include <gtest/gtest.h>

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
static void PrintTo(const QByteArray& ba, std::ostream* pOut) {
    *pOut << testing::PrintToString(ba.toStdString());
}

namespace tessaro {
namespace {

using test::CScopedEnvironment;

std::optional<QByteArray> ReadFile(const QString& strPath) {
    QFile file(strPath);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.readAll();
}

void WriteFile(const QString& strPath, const QByteArray& baContent) {
    QDir().mkpath(QFileInfo(strPath).absolutePath());
    QFile file(strPath);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << strPath.toStdString();
    file.write(baContent);
}

// A shell script that stands in for a database tool.
void WriteTool(const QString& strPath, const QByteArray& baBody) {
    WriteFile(strPath, "#!/bin/sh\nPATH=/usr/bin:/bin\n" + baBody);
    ::chmod(QFile::encodeName(strPath).constData(), 0755);
}

// Reads an Exec value as a launcher does, by the rules of desktop entries:
// first the escapes of a string value, then the split into arguments by the
// quoting rules, then the field codes, with %f standing for strFile. Nothing
// for a value the rules do not allow: a reserved character outside quotes,
// an unescaped '$' or '`' inside them, a field code inside quotes, or an
// unknown escape.
std::optional<QStringList> LaunchArguments(const QString& strValue, const QString& strFile) {
    QString strCommand;
    for (qsizetype i = 0; i < strValue.size(); ++i) {
        if (strValue[i] != '\\') {
            strCommand += strValue[i];
            continue;
        }
        if (++i == strValue.size())
            return std::nullopt;
        const std::map<QChar, QChar> mapEscapes = {
            {'s', ' '}, {'n', '\n'}, {'t', '\t'}, {'r', '\r'}, {'\\', '\\'}};
        const auto it = mapEscapes.find(strValue[i]);
        if (it == mapEscapes.end())
            return std::nullopt;
        strCommand += it->second;
    }

    const QString strReserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");
    QStringList listArgs;
    qsizetype i = 0;
    const qsizetype n = strCommand.size();
    while (i < n) {
        if (strCommand[i] == ' ') {
            ++i;
            continue;
        }
        QString strArg;
        const bool bQuoted = strCommand[i] == '"';
        if (bQuoted) {
            for (++i;; ++i) {
                if (i == n)
                    return std::nullopt;
                const QChar ch = strCommand[i];
                if (ch == '"')
                    break;
                if (ch == '$' || ch == '`')
                    return std::nullopt;
                if (ch == '\\') {
                    if (i + 1 == n || !QStringLiteral("\"`$\\").contains(strCommand[i + 1]))
                        return std::nullopt;
                    ++i;
                }
                strArg += strCommand[i];
            }
            ++i;
            if (i < n && strCommand[i] != ' ')
                return std::nullopt; // quoted whole or not at all
        } else {
            for (; i < n && strCommand[i] != ' '; ++i) {
                if (strReserved.contains(strCommand[i]))
                    return std::nullopt;
                strArg += strCommand[i];
            }
        }
        QString strExpanded;
        for (qsizetype j = 0; j < strArg.size(); ++j) {
            if (strArg[j] != '%') {
                strExpanded += strArg[j];
                continue;
            }
            if (++j == strArg.size())
                return std::nullopt;
            if (strArg[j] == '%')
                strExpanded += '%';
            else if (strArg[j] == 'f' && !bQuoted)
                strExpanded += strFile;
            else
                return std::nullopt;
        }
        listArgs.push_back(strExpanded);
    }
    return listArgs;
}

// The value of the first line "KEY=..." of a desktop entry.
std::optional<QString> EntryValue(const QByteArray& baEntry, const QByteArray& strKey) {
    for (const QByteArray& line : baEntry.split('\n'))
        if (line.startsWith(strKey + '='))
            return QString::fromUtf8(line.mid(strKey.size() + 1));
    return std::nullopt;
}

QByteArray WithoutExec(const QByteArray& baEntry) {
    QList<QByteArray> listLines = baEntry.split('\n');
    listLines.removeIf([](const QByteArray& line) { return line.startsWith("Exec="); });
    return listLines.join('\n');
}

class FileAssociation : public testing::Test {
protected:
    FileAssociation() {
        m_env.Set("HOME", m_dir.Path("home"));
        m_env.Set("XDG_DATA_HOME", m_dir.Path("data"));
        m_env.Set("XDG_CONFIG_HOME", m_dir.Path("config"));
        m_env.Set("XDG_DATA_DIRS", m_dir.Path("system"));
        QDir().mkpath(Root("home"));
    }

    QString Root(const QString& strRelative) const {
        return QString::fromStdString(m_dir.Path("")) + strRelative;
    }
    QString EntryPath() const { return Root("data/applications/tessaro.desktop"); }
    QString MimeInfoPath() const { return Root("data/mime/packages/tessaro.xml"); }
    QString IconPath() const { return Root("data/icons/hicolor/scalable/apps/tessaro.svg"); }
    QString MimeAppsPath() const { return Root("config/mimeapps.list"); }

    // Only the stand-in tools of the folder "bin" can be found.
    QString UseOwnTools() {
        m_env.Set("PATH", m_dir.Path("bin"));
        QDir().mkpath(Root("bin"));
        return Root("bin/");
    }

    test::CTempDir m_dir;
    CScopedEnvironment m_env;
};

constexpr const char* kDefaultsOfBoth = "[Default Applications]\n"
                                        "application/x-sia451=tessaro.desktop\n"
                                        "application/x-sia451-packed=tessaro.desktop\n";

// --- The Exec line ---------------------------------------------------------

struct CExecCase {
    const char* pszName;
    QString strProgram;
    QString strExpectedValue; // as it stands in the file after "Exec="
};

void PrintTo(const CExecCase& c, std::ostream* pOut) {
    *pOut << c.pszName;
}

class FileAssociationExec : public FileAssociation,
                            public testing::WithParamInterface<CExecCase> {};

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
    EXPECT_EQ(LaunchArguments(*strExec, strFile), QStringList({c.strProgram, strFile}));
}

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

TEST_F(FileAssociation, PathsThatCannotBeWrittenLeaveTheEntryAsItWas) {
    CFileAssociation::Register("/usr/bin/tessaro");
    const std::optional<QByteArray> before = ReadFile(EntryPath());
    ASSERT_TRUE(before);
    for (const QString& strProgram :
         {QString(), QString("tessaro"), QString("bin/tessaro"), QString("/home/u/bell\a/tessaro"),
          QString("/home/u/esc\x1b[31m/tessaro"), QString("/home/u/del\x7f/tessaro")}) {
        SCOPED_TRACE(strProgram.toStdString());
        EXPECT_TRUE(CFileAssociation::ExecValue(strProgram).isEmpty());
        CFileAssociation::Register(strProgram);
        EXPECT_EQ(ReadFile(EntryPath()), before);
    }
}

// --- The desktop entry, the MIME types and the icon ------------------------

TEST_F(FileAssociation, DesktopEntryIsTheInstalledOneWithThisProgram) {
    CFileAssociation::Register("/opt/tessaro/bin/tessaro");
    const std::optional<QByteArray> installed = ReadFile(":/fileassociation/tessaro.desktop");
    ASSERT_TRUE(installed);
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
    };
    for (const auto& [strKey, strValue] : arrKeys)
        EXPECT_EQ(EntryValue(*entry, strKey), strValue) << strKey.data();
    EXPECT_EQ(WithoutExec(*entry), WithoutExec(*installed));

    EXPECT_EQ(ReadFile(IconPath()), ReadFile(":/fileassociation/tessaro.svg"));
    EXPECT_TRUE(ReadFile(IconPath()).value_or("").contains("<svg"));
}

TEST_F(FileAssociation, SecondStartFromElsewhereRewritesExecOnly) {
    CFileAssociation::Register("/opt/old place/tessaro");
    const std::optional<QByteArray> first = ReadFile(EntryPath());
    ASSERT_TRUE(first);
    CFileAssociation::Register("/home/u/new place/tessaro");
    const std::optional<QByteArray> second = ReadFile(EntryPath());
    ASSERT_TRUE(second);
    EXPECT_EQ(EntryValue(*second, "Exec"), R"("/home/u/new place/tessaro" %f)");
    EXPECT_EQ(WithoutExec(*second), WithoutExec(*first));
    // The defaults are set once, not once per start.
    EXPECT_EQ(ReadFile(MimeAppsPath()), QByteArray(kDefaultsOfBoth));
}

struct CMimeType {
    QStringList listGlobs;
    QStringList listMagic; // "type offset value"
    bool bCaseSensitive = false;
};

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
    if (xml.hasError())
        strError = xml.errorString();
    return mapTypes;
}

bool MatchesAnyGlob(const QString& strFileName, const QStringList& listGlobs) {
    for (const QString& strGlob : listGlobs) {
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
        const auto isType = [&c](const char* pszType) {
            return c.pszType && QString(c.pszType) == pszType;
        };
        EXPECT_EQ(MatchesAnyGlob(c.strName, tender.listGlobs), isType("application/x-sia451"))
            << c.strName.toStdString();
        EXPECT_EQ(MatchesAnyGlob(c.strName, packed.listGlobs),
                  isType("application/x-sia451-packed"))
            << c.strName.toStdString();
    }
    const std::optional<QByteArray> example = ReadFile(TESSARO_EXAMPLES "/packed/Garage.VSIA");
    ASSERT_TRUE(example);
    EXPECT_TRUE(example->startsWith("SIA_BZ"));
}

TEST_F(FileAssociation, MimeDatabaseToolAcceptsTheTypes) {
    if (QStandardPaths::findExecutable("update-mime-database").isEmpty())
        GTEST_SKIP() << "update-mime-database is not installed";
    CFileAssociation::Register("/usr/bin/tessaro");
    const QByteArray baGlobs = ReadFile(Root("data/mime/globs2")).value_or("");
    EXPECT_TRUE(baGlobs.contains("application/x-sia451:*.01s")) << baGlobs.data();
    EXPECT_TRUE(baGlobs.contains("application/x-sia451-packed:*.vsia")) << baGlobs.data();
    const QByteArray baMagic = ReadFile(Root("data/mime/magic")).value_or("");
    // Priority 50, offset 0, a value of length 6 (two bytes, big-endian).
    static const char kRule[] = "[50:application/x-sia451-packed]\n>0=\x00\x06SIA_BZ\n";
    EXPECT_TRUE(baMagic.contains(QByteArray(kRule, sizeof(kRule) - 1)));
    EXPECT_TRUE(QFileInfo::exists(Root("data/mime/mime.cache")));
}

// --- The database tools ----------------------------------------------------

TEST_F(FileAssociation, ToolsRunOnTheUsersFoldersWhenSomethingChanged) {
    const QString strBin = UseOwnTools();
    const QString strLog = Root("tools.log");
    WriteTool(strBin + "update-mime-database",
              "echo \"umd $1\" >> '" + strLog.toUtf8() + "'\n: > \"$1/mime.cache\"\n");
    WriteTool(strBin + "update-desktop-database",
              "echo \"udd $1\" >> '" + strLog.toUtf8() + "'\n: > \"$1/mimeinfo.cache\"\n");
    const QByteArray strUmd = "umd " + Root("data/mime").toUtf8() + '\n';
    const QByteArray strUdd = "udd " + Root("data/applications").toUtf8() + '\n';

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
    };
    QByteArray baLog;
    for (const auto& step : arrSteps) {
        SCOPED_TRACE(step.pszStep);
        step.action();
        baLog += step.strNewLog;
        EXPECT_EQ(ReadFile(strLog).value_or(""), baLog);
    }
}

TEST_F(FileAssociation, HangingToolIsKilledAndStartGoesOn) {
    const QString strBin = UseOwnTools();
    const QString strPidFile = Root("tool.pid");
    WriteTool(strBin + "update-mime-database",
              "echo $$ > '" + strPidFile.toUtf8() + "'\nexec sleep 600\n");
    CFileAssociation::Register("/usr/bin/tessaro", 1500);

    const pid_t nPid = ReadFile(strPidFile).value_or("0").trimmed().toInt();
    ASSERT_GT(nPid, 0);
    errno = 0;
    EXPECT_EQ(::kill(nPid, 0), -1);
    EXPECT_EQ(errno, ESRCH);
    EXPECT_TRUE(ReadFile(EntryPath()));
    EXPECT_EQ(ReadFile(MimeAppsPath()), QByteArray(kDefaultsOfBoth));
}

TEST_F(FileAssociation, WithoutToolsTheFilesAreStillWritten) {
    UseOwnTools();
    CFileAssociation::Register("/usr/bin/tessaro");
    EXPECT_TRUE(ReadFile(EntryPath()));
    EXPECT_TRUE(ReadFile(MimeInfoPath()));
    EXPECT_TRUE(ReadFile(IconPath()));
    EXPECT_EQ(ReadFile(MimeAppsPath()), QByteArray(kDefaultsOfBoth));
    EXPECT_FALSE(QFileInfo::exists(Root("data/mime/mime.cache")));
}

// --- Defaults in mimeapps.list ---------------------------------------------

struct CMimeAppsCase {
    const char* pszName;
    std::optional<QByteArray> before; // nothing: no file
    QByteArray expected;
};

void PrintTo(const CMimeAppsCase& c, std::ostream* pOut) {
    *pOut << c.pszName;
}

class FileAssociationDefaults : public FileAssociation,
                                public testing::WithParamInterface<CMimeAppsCase> {};

TEST_P(FileAssociationDefaults, OnlyMissingDefaultsAreAdded) {
    const CMimeAppsCase& c = GetParam();
    if (c.before)
        WriteFile(MimeAppsPath(), *c.before);
    CFileAssociation::Register("/usr/bin/tessaro");
    EXPECT_EQ(ReadFile(MimeAppsPath()).value_or("<none>"), c.expected);
    EXPECT_EQ(
        CFileAssociation::WithDefaults(
            c.before.value_or(""), {CFileAssociation::kTenderType, CFileAssociation::kPackedType}),
        c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    MimeApps, FileAssociationDefaults,
    testing::Values(
        CMimeAppsCase{"absent", std::nullopt, kDefaultsOfBoth},
        CMimeAppsCase{"empty", QByteArray(""), kDefaultsOfBoth},
        CMimeAppsCase{"other_program_keeps_its_type",
                      QByteArray("[Default Applications]\napplication/x-sia451=other.desktop\n"),
                      "[Default Applications]\napplication/x-sia451=other.desktop\n"
                      "application/x-sia451-packed=tessaro.desktop\n"},
        CMimeAppsCase{
            "unrelated_lines_and_groups_stay",
            QByteArray(
                "# my choices\n[Added Associations]\napplication/x-sia451=editor.desktop;\n\n"
                "[Default Applications]\ntext/plain=editor.desktop\n# "
                "keep\nimage/png=viewer.desktop\n"
                "\n[Removed Associations]\nimage/gif=viewer.desktop;\n"),
            "# my choices\n[Added Associations]\napplication/x-sia451=editor.desktop;\n\n"
            "[Default Applications]\ntext/plain=editor.desktop\n# keep\nimage/png=viewer.desktop\n"
            "application/x-sia451=tessaro.desktop\napplication/x-sia451-packed=tessaro.desktop\n"
            "\n[Removed Associations]\nimage/gif=viewer.desktop;\n"},
        CMimeAppsCase{"group_added_at_the_end",
                      QByteArray("[Added Associations]\ntext/plain=editor.desktop;\n"),
                      QByteArray("[Added Associations]\ntext/plain=editor.desktop;\n\n") +
                          kDefaultsOfBoth},
        CMimeAppsCase{"last_line_without_line_end",
                      QByteArray("[Added Associations]\ntext/plain=editor.desktop;"),
                      QByteArray("[Added Associations]\ntext/plain=editor.desktop;\n\n") +
                          kDefaultsOfBoth},
        CMimeAppsCase{
            "both_set_file_untouched",
            QByteArray("[Default Applications]\napplication/x-sia451-packed=other.desktop\n"
                       "Application/X-SIA451 = other.desktop;"),
            "[Default Applications]\napplication/x-sia451-packed=other.desktop\n"
            "Application/X-SIA451 = other.desktop;"},
        CMimeAppsCase{
            "empty_values_are_no_default",
            QByteArray(
                "[Default Applications]\napplication/x-sia451=\napplication/x-sia451-packed= ; \n"),
            kDefaultsOfBoth},
        CMimeAppsCase{"windows_line_ends",
                      QByteArray("[Default Applications]\r\ntext/plain=editor.desktop\r\n"),
                      "[Default Applications]\r\ntext/plain=editor.desktop\r\n"
                      "application/x-sia451=tessaro.desktop\r\napplication/"
                      "x-sia451-packed=tessaro.desktop\r\n"},
        CMimeAppsCase{
            "second_defaults_group_counts",
            QByteArray("[Default Applications]\ntext/plain=a.desktop\n[Other]\nx=y\n"
                       "[Default Applications]\napplication/x-sia451=other.desktop\n"),
            "[Default "
            "Applications]\ntext/plain=a.desktop\napplication/x-sia451-packed=tessaro.desktop\n"
            "[Other]\nx=y\n[Default Applications]\napplication/x-sia451=other.desktop\n"},
        CMimeAppsCase{
            "empty_defaults_group",
            QByteArray("[Default Applications]\n\n[Added Associations]\nimage/png=v.desktop;\n"),
            QByteArray(kDefaultsOfBoth) + "\n[Added Associations]\nimage/png=v.desktop;\n"},
        CMimeAppsCase{
            "added_association_is_no_default",
            QByteArray("[Added Associations]\napplication/x-sia451-packed=other.desktop;\n"
                       "[Default Applications]\napplication/x-sia451=other.desktop\n"),
            "[Added Associations]\napplication/x-sia451-packed=other.desktop;\n"
            "[Default Applications]\napplication/x-sia451=other.desktop\n"
            "application/x-sia451-packed=tessaro.desktop\n"}),
    [](const testing::TestParamInfo<CMimeAppsCase>& info) {
        return std::string(info.param.pszName);
    });

TEST_F(FileAssociation, DefaultChosenLaterByTheUserSurvivesTheNextStart) {
    CFileAssociation::Register("/usr/bin/tessaro");
    WriteFile(MimeAppsPath(), "[Default Applications]\napplication/x-sia451=other.desktop\n"
                              "application/x-sia451-packed=tessaro.desktop\n");
    CFileAssociation::Register("/usr/bin/tessaro");
    EXPECT_EQ(ReadFile(MimeAppsPath()),
              QByteArray("[Default Applications]\napplication/x-sia451=other.desktop\n"
                         "application/x-sia451-packed=tessaro.desktop\n"));
}

TEST_F(FileAssociation, LinkedMimeAppsListIsChangedWhereItLives) {
    WriteFile(Root("dotfiles/mimeapps.list"),
              "[Default Applications]\ntext/plain=editor.desktop\n");
    QDir().mkpath(Root("config"));
    ASSERT_TRUE(QFile::link(Root("dotfiles/mimeapps.list"), MimeAppsPath()));
    CFileAssociation::Register("/usr/bin/tessaro");
    EXPECT_TRUE(QFileInfo(MimeAppsPath()).isSymLink());
    EXPECT_EQ(
        ReadFile(Root("dotfiles/mimeapps.list")),
        QByteArray(
            "[Default Applications]\ntext/plain=editor.desktop\n"
            "application/x-sia451=tessaro.desktop\napplication/x-sia451-packed=tessaro.desktop\n"));
}

// --- Folders that cannot be written ----------------------------------------

struct CBlockedCase {
    const char* pszName;
    QString strBlocked; // a file, or with a trailing '/' a folder, put in the way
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

TEST_P(FileAssociationBlocked, OtherPartsAreStillWritten) {
    const CBlockedCase& c = GetParam();
    if (c.strBlocked.endsWith('/'))
        QDir().mkpath(Root(c.strBlocked));
    else
        WriteFile(Root(c.strBlocked), "not a folder");

    CFileAssociation::Register("/usr/bin/tessaro");
    EXPECT_EQ(ReadFile(EntryPath()).has_value(), c.bEntry);
    EXPECT_EQ(ReadFile(MimeInfoPath()).has_value(), c.bMimeInfo);
    EXPECT_EQ(ReadFile(IconPath()).has_value(), c.bIcon);
    EXPECT_EQ(ReadFile(MimeAppsPath()).has_value(), c.bDefaults);
    if (!c.strBlocked.endsWith('/')) {
        EXPECT_EQ(ReadFile(Root(c.strBlocked)), QByteArray("not a folder"));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Folders, FileAssociationBlocked,
    testing::Values(CBlockedCase{"applications", "data/applications", false, true, true, true},
                    CBlockedCase{"mime", "data/mime", true, false, true, true},
                    CBlockedCase{"packages", "data/mime/packages", true, false, true, true},
                    CBlockedCase{"icons", "data/icons", true, true, false, true},
                    CBlockedCase{"data_home", "data", false, false, false, true},
                    CBlockedCase{"config_home", "config", true, true, true, false},
                    CBlockedCase{"entry_is_a_folder", "data/applications/tessaro.desktop/", false,
                                 true, true, true},
                    CBlockedCase{"list_is_a_folder", "config/mimeapps.list/", true, true, true,
                                 false}),
    [](const testing::TestParamInfo<CBlockedCase>& info) {
        return std::string(info.param.pszName);
    });

// --- Where the folders are -------------------------------------------------

struct CFolderCase {
    const char* pszName;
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
    const QString strOldCurrent = QDir::currentPath();
    QDir::setCurrent(Root("cwd"));
    CFileAssociation::Register("/usr/bin/tessaro");
    QDir::setCurrent(strOldCurrent);

    EXPECT_TRUE(QFileInfo::exists(Root(c.strEntry))) << c.strEntry.toStdString();
    EXPECT_TRUE(QFileInfo::exists(Root(c.strList))) << c.strList.toStdString();
    EXPECT_TRUE(QDir(Root("cwd")).isEmpty());
}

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
