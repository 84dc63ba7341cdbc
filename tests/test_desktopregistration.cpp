// When the program registers itself with the user's desktop: only its
// window, started from a build folder or the home folder; never over an
// installed copy; the defaults through xdg-mime, never over the user's own
// choice. Every test points HOME and the XDG folders to a temporary folder
// of its own.

#include "app/cfileassociation.h"
#include "cfileassociationtest.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>

// Readable failure messages for Qt strings (found by argument lookup).
static void PrintTo(const QString& str, std::ostream* pOut) {
    *pOut << '"' << str.toStdString() << '"';
}
static void PrintTo(const QByteArray& ba, std::ostream* pOut) {
    *pOut << testing::PrintToString(ba.toStdString());
}

namespace tessaro {
namespace {

using test::DefaultsIn;
using test::EntryValue;
using test::FileAssociation;
using test::ReadFile;
using test::WriteFile;
using test::WriteTool;

const QString kTender = CFileAssociation::kTenderType;
const QString kPacked = CFileAssociation::kPackedType;

bool HasXdgMime() {
    return !QStandardPaths::findExecutable("xdg-mime").isEmpty();
}

// Another program that opens the types given (MimeType value), with a
// program that exists, so that xdg-mime takes a default naming it for a
// real one.
void InstallOtherProgram(const QString& strApplications, const QByteArray& baTypes) {
    WriteFile(strApplications + "/other.desktop",
              "[Desktop Entry]\nType=Application\nName=Other\nExec=true %f\nMimeType=" + baTypes +
                  '\n');
}

template <typename T> std::string NameOf(const testing::TestParamInfo<T>& info) {
    return info.param.pszName;
}

// --- Where the program runs ------------------------------------------------

struct CPlaceCase {
    const char* pszName;
    const char* pszProgram;  // absolute, "rel:" and a relative path, or in the test's folder
    const char* pszHome;     // "/", or relative to the test's folder
    const char* pszHomeLink; // the folder HOME links to, or nullptr
    const char* pszCache;    // a CMakeCache.txt put there, or nullptr
    bool bRegisters;
};

void PrintTo(const CPlaceCase& c, std::ostream* pOut) {
    *pOut << c.pszName;
}

class FileAssociationPlace : public FileAssociation,
                             public testing::WithParamInterface<CPlaceCase> {};

TEST_P(FileAssociationPlace, OnlyABuildOrACopyInTheHomeRegisters) {
    const CPlaceCase& c = GetParam();
    UseOwnTools();
    const auto path = [this](const char* psz) {
        const QString str = psz;
        return str.startsWith('/') ? str : str.startsWith("rel:") ? str.mid(4) : Root(str);
    };
    const QString strProgram = path(c.pszProgram);
    if (strProgram.startsWith(Root("")))
        QDir().mkpath(QFileInfo(strProgram).absolutePath());
    if (c.pszHomeLink) {
        QDir().mkpath(Root(c.pszHomeLink));
        ASSERT_TRUE(QFile::link(Root(c.pszHomeLink), path(c.pszHome)));
    }
    if (c.pszCache)
        WriteFile(Root(c.pszCache), "CMAKE_HOME_DIRECTORY:INTERNAL=/src\n");
    m_env.Set("HOME", path(c.pszHome).toStdString());

    // A relative path would be taken from here, inside the home.
    QDir().mkpath(Root("home"));
    const QString strOldCurrent = QDir::currentPath();
    QDir::setCurrent(Root("home"));
    EXPECT_EQ(CFileAssociation::RunsFromOwnFolder(strProgram), c.bRegisters);
    CFileAssociation::RegisterAtStart(strProgram);
    QDir::setCurrent(strOldCurrent);
    EXPECT_EQ(QFileInfo::exists(EntryPath()), c.bRegisters);
    EXPECT_EQ(QFileInfo::exists(MimeInfoPath()), c.bRegisters);
    EXPECT_EQ(QFileInfo::exists(IconPath()), c.bRegisters);
}

INSTANTIATE_TEST_SUITE_P(
    Places, FileAssociationPlace,
    testing::Values(
        CPlaceCase{"build_folder", "build/src/tessaro", "home", nullptr, "build/CMakeCache.txt",
                   true},
        CPlaceCase{"top_of_a_build_folder", "build/tessaro", "home", nullptr,
                   "build/CMakeCache.txt", true},
        CPlaceCase{"home_folder", "home/bin/tessaro", "home", nullptr, nullptr, true},
        CPlaceCase{"home_itself", "home/tessaro", "home", nullptr, nullptr, true},
        CPlaceCase{"home_through_a_link", "real-home/Tessaro/tessaro", "home-link", "real-home",
                   nullptr, true},
        CPlaceCase{"beside_the_home", "home-old/bin/tessaro", "home", nullptr, nullptr, false},
        CPlaceCase{"cache_of_another_tree", "src/tessaro", "home", nullptr, "build/CMakeCache.txt",
                   false},
        CPlaceCase{"usr_bin", "/usr/bin/tessaro", "home", nullptr, nullptr, false},
        CPlaceCase{"usr_local_bin", "/usr/local/bin/tessaro", "home", nullptr, nullptr, false},
        CPlaceCase{"opt", "/opt/tessaro/bin/tessaro", "home", nullptr, nullptr, false},
        CPlaceCase{"home_is_the_root", "/usr/bin/tessaro", "/", nullptr, nullptr, false},
        CPlaceCase{"relative_path", "rel:bin/tessaro", "home", nullptr, nullptr, false}),
    NameOf<CPlaceCase>);

// --- The forms of the program ----------------------------------------------

struct CFormCase {
    const char* pszName;
    QStringList listArgs; // OUT/ names a folder of the test
    int nStatus;
};

void PrintTo(const CFormCase& c, std::ostream* pOut) {
    *pOut << c.pszName;
}

class FileAssociationForms : public FileAssociation,
                             public testing::WithParamInterface<CFormCase> {};

// The program of this build lies in a build folder: its window registers
// it (below), and none of the forms that show no window does.
TEST_P(FileAssociationForms, NoWindowNoRegistration) {
    const CFormCase& c = GetParam();
    ASSERT_TRUE(CFileAssociation::RunsFromOwnFolder(TESSARO_APP));
    QDir().mkpath(Root("out"));
    QStringList listArgs;
    for (const QString& strArg : c.listArgs)
        listArgs.push_back(QString(strArg).replace("OUT/", Root("out/")));
    QProcess process;
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    process.start(TESSARO_APP, listArgs);
    ASSERT_TRUE(process.waitForFinished(120000));
    EXPECT_EQ(process.exitCode(), c.nStatus);
    EXPECT_FALSE(QFileInfo::exists(EntryPath()));
    EXPECT_FALSE(QFileInfo::exists(MimeInfoPath()));
    EXPECT_FALSE(QFileInfo::exists(IconPath()));
    EXPECT_FALSE(QFileInfo::exists(MimeAppsPath()));
}

INSTANTIATE_TEST_SUITE_P(
    Forms, FileAssociationForms,
    testing::Values(
        CFormCase{"print_pdf", {"--print-pdf", "OUT/bill.pdf", TESSARO_EXAMPLES "/Muster.01S"}, 0},
        CFormCase{"print_offer_pdf",
                  {"--print-offer-pdf", "OUT/offer.pdf", TESSARO_EXAMPLES "/Muster.01S"},
                  0},
        CFormCase{"print_totals_pdf",
                  {"--print-totals-pdf", "OUT/totals.pdf", TESSARO_EXAMPLES "/Muster.01S"},
                  0},
        CFormCase{
            "screenshot", {"--screenshot", "OUT/shot.png", TESSARO_EXAMPLES "/Muster.01S"}, 0},
        CFormCase{"print_of_a_missing_file",
                  {"--print-pdf", "OUT/bill.pdf", TESSARO_EXAMPLES "/missing.01S"},
                  2},
        // The test's folder lies in the temporary folder, where files are refused.
        CFormCase{"print_of_a_file_in_the_temporary_folder",
                  {"--print-pdf", "OUT/bill.pdf", "OUT/missing.01S"},
                  1},
        CFormCase{"help", {"--help"}, 0}, CFormCase{"version", {"--version"}, 0},
        CFormCase{"unknown_option", {"--bogus"}, 1}),
    NameOf<CFormCase>);

TEST_F(FileAssociation, TheWindowOfABuildRegistersTheProgram) {
    if (!HasXdgMime())
        GTEST_SKIP() << "xdg-mime is not installed";
    QProcess process;
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    process.start(TESSARO_APP, QStringList());
    // The window stays open: the program is ended once the defaults, the
    // last step of the registration, are there, or when it gives up.
    const auto registered = [this] {
        return DefaultsIn(ReadFile(MimeAppsPath()).value_or("")).size() == 2;
    };
    const QDeadlineTimer watchdog(60000);
    while (!registered() && !watchdog.hasExpired() && process.state() != QProcess::NotRunning)
        QThread::msleep(50);
    process.kill();
    process.waitForFinished();

    const std::optional<QByteArray> entry = ReadFile(EntryPath());
    ASSERT_TRUE(entry);
    EXPECT_EQ(EntryValue(*entry, "Exec"), CFileAssociation::ExecValue(TESSARO_APP));
    EXPECT_TRUE(QFileInfo::exists(MimeInfoPath()));
    EXPECT_TRUE(QFileInfo::exists(IconPath()));
    const std::map<QString, QString> mapExpected = {{kTender, "tessaro.desktop"},
                                                    {kPacked, "tessaro.desktop"}};
    EXPECT_EQ(DefaultsIn(ReadFile(MimeAppsPath()).value_or("")), mapExpected);
}

// --- An installed copy -----------------------------------------------------

enum class EUserEntry { None, Own, Foreign };

struct CInstalledCase {
    const char* pszName;
    const char* pszDataDirs;  // folders of the test, ':' between; "rel/..." stays relative
    const char* pszInstalled; // an installed entry, relative to the test's folder, or nullptr
    EUserEntry eBefore;
    EUserEntry eAfter;
};

void PrintTo(const CInstalledCase& c, std::ostream* pOut) {
    *pOut << c.pszName;
}

class FileAssociationInstalled : public FileAssociation,
                                 public testing::WithParamInterface<CInstalledCase> {};

constexpr const char* kForeignEntry = "[Desktop Entry]\nType=Application\nName=Tessaro (mine)\n"
                                      "Exec=/home/u/bin/tessaro --mine %f\n"
                                      "MimeType=application/x-sia451;\n";

TEST_P(FileAssociationInstalled, NoUsersEntryHidesIt) {
    const CInstalledCase& c = GetParam();
    UseOwnTools();
    QStringList listDirs;
    for (const QString& strDir : QString(c.pszDataDirs).split(':'))
        listDirs.push_back(strDir.startsWith("rel/") ? strDir : Root(strDir));
    m_env.Set("XDG_DATA_DIRS", listDirs.join(':').toStdString());
    if (c.eBefore == EUserEntry::Own)
        CFileAssociation::Register("/opt/old/tessaro");
    else if (c.eBefore == EUserEntry::Foreign)
        WriteFile(EntryPath(), kForeignEntry);
    ASSERT_EQ(QFileInfo::exists(EntryPath()), c.eBefore != EUserEntry::None);
    if (c.pszInstalled)
        WriteFile(Root(c.pszInstalled), "[Desktop Entry]\nType=Application\nExec=tessaro %f\n");

    // A relative folder would be taken from here.
    QDir().mkpath(Root("cwd"));
    const QString strOldCurrent = QDir::currentPath();
    QDir::setCurrent(Root("cwd"));
    EXPECT_EQ(CFileAssociation::IsInstalled(), c.eAfter != EUserEntry::Own);
    CFileAssociation::Register("/usr/bin/tessaro");
    QDir::setCurrent(strOldCurrent);

    const std::optional<QByteArray> entry = ReadFile(EntryPath());
    switch (c.eAfter) {
    case EUserEntry::None:
        EXPECT_FALSE(entry);
        break;
    case EUserEntry::Own:
        ASSERT_TRUE(entry);
        EXPECT_EQ(EntryValue(*entry, "Exec"), R"("/usr/bin/tessaro" %f)");
        EXPECT_TRUE(entry->split('\n').contains(CFileAssociation::kMarkerLine));
        break;
    case EUserEntry::Foreign:
        EXPECT_EQ(entry, QByteArray(kForeignEntry));
        break;
    }
    // The rest of the registration is not the entry's.
    EXPECT_TRUE(QFileInfo::exists(MimeInfoPath()));
}

INSTANTIATE_TEST_SUITE_P(
    Copies, FileAssociationInstalled,
    testing::Values(
        CInstalledCase{"nothing_installed", "system", nullptr, EUserEntry::None, EUserEntry::Own},
        CInstalledCase{"installed", "system", "system/applications/tessaro.desktop",
                       EUserEntry::None, EUserEntry::None},
        CInstalledCase{"installed_in_a_later_folder", "other:system",
                       "system/applications/tessaro.desktop", EUserEntry::None, EUserEntry::None},
        CInstalledCase{"own_entry_of_an_earlier_start_removed", "system",
                       "system/applications/tessaro.desktop", EUserEntry::Own, EUserEntry::None},
        CInstalledCase{"foreign_entry_kept", "system", "system/applications/tessaro.desktop",
                       EUserEntry::Foreign, EUserEntry::Foreign},
        // The entry of the first start would count as installed at the next.
        CInstalledCase{"data_home_among_the_system_folders", "data:system", nullptr,
                       EUserEntry::Own, EUserEntry::Own},
        CInstalledCase{"relative_folder_ignored", "rel/system",
                       "cwd/rel/system/applications/tessaro.desktop", EUserEntry::None,
                       EUserEntry::Own}),
    NameOf<CInstalledCase>);

// --- The defaults, through xdg-mime ----------------------------------------

// A stand-in xdg-mime records its arguments, one per line between "<>", and
// answers "query default TYPE" from the file answers/TYPE (TYPE with '_'
// for '/'); with answers/TYPE.fail present it fails.
TEST_F(FileAssociation, XdgMimeSetsOnlyTheTypesWithoutDefault) {
    const QString strBin = UseOwnTools();
    const QByteArray strLog = Root("xdg-mime.log").toUtf8();
    const QByteArray strAnswers = Root("answers/").toUtf8();
    WriteTool(strBin + "xdg-mime", QByteArray(R"(for a in "$@"; do printf '<%s>' "$a" >> 'LOG'; done
echo >> 'LOG'
if [ "$1" = query ]; then
    f=ANSWERS$(echo "$3" | tr / _)
    [ -e "$f.fail" ] && exit 4
    [ -e "$f" ] && cat "$f"
fi
exit 0
)")
                                       .replace("LOG", strLog)
                                       .replace("ANSWERS", "'" + strAnswers + "'"));
    const QByteArray strQueries = "<query><default><application/x-sia451>\n"
                                  "<query><default><application/x-sia451-packed>\n";
    const struct {
        const char* pszStep;
        std::map<QString, QByteArray> mapAnswers; // file below answers/ and its text
        QByteArray strLog;
    } arrSteps[] = {
        {"no defaults",
         {},
         strQueries + "<default><tessaro.desktop><application/x-sia451>"
                      "<application/x-sia451-packed>\n"},
        {"one chosen",
         {{"application_x-sia451", "other.desktop\n"}},
         strQueries + "<default><tessaro.desktop><application/x-sia451-packed>\n"},
        {"both chosen",
         {{"application_x-sia451", "other.desktop\n"},
          {"application_x-sia451-packed", "tessaro.desktop\n"}},
         strQueries},
        {"a query fails",
         {{"application_x-sia451.fail", ""}},
         strQueries + "<default><tessaro.desktop><application/x-sia451-packed>\n"},
        {"an answer of blanks",
         {{"application_x-sia451", " \n\n"}},
         strQueries + "<default><tessaro.desktop><application/x-sia451>"
                      "<application/x-sia451-packed>\n"},
    };
    for (const auto& step : arrSteps) {
        SCOPED_TRACE(step.pszStep);
        QDir(Root("answers")).removeRecursively();
        QFile::remove(QString::fromUtf8(strLog));
        for (const auto& [strName, baText] : step.mapAnswers)
            WriteFile(Root("answers/") + strName, baText);
        CFileAssociation::Register("/usr/bin/tessaro");
        EXPECT_EQ(ReadFile(QString::fromUtf8(strLog)).value_or(""), step.strLog);
        // Nothing but xdg-mime writes the list.
        EXPECT_FALSE(QFileInfo::exists(MimeAppsPath()));
    }
}

struct CXdgCase {
    const char* pszName;
    const char* pszList; // a mimeapps.list there before, relative, or nullptr
    QByteArray baBefore;
    const char* pszOtherTypes;              // other.desktop opens these (MimeType), or nullptr
    std::map<QString, QString> mapExpected; // the defaults of the user's list afterwards
    const char* pszKept;                    // a part of the list that must stay, or nullptr
    bool bUntouched;                        // the list is the same bytes afterwards
};

void PrintTo(const CXdgCase& c, std::ostream* pOut) {
    *pOut << c.pszName;
}

class FileAssociationXdgMime : public FileAssociation,
                               public testing::WithParamInterface<CXdgCase> {};

// The real xdg-mime on the test's own folders.
TEST_P(FileAssociationXdgMime, DefaultsOnlyWhereTheUserHasNone) {
    if (!HasXdgMime())
        GTEST_SKIP() << "xdg-mime is not installed";
    const CXdgCase& c = GetParam();
    if (c.pszOtherTypes)
        InstallOtherProgram(Root("data/applications"), c.pszOtherTypes);
    if (c.pszList)
        WriteFile(Root(c.pszList), c.baBefore);
    CFileAssociation::Register("/usr/bin/tessaro");
    const QByteArray baAfter = ReadFile(MimeAppsPath()).value_or("");
    EXPECT_EQ(DefaultsIn(baAfter), c.mapExpected) << baAfter.data();
    if (c.pszKept) {
        EXPECT_TRUE(baAfter.contains(c.pszKept)) << baAfter.data();
    }
    if (c.bUntouched) {
        EXPECT_EQ(baAfter, c.baBefore);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Lists, FileAssociationXdgMime,
    testing::Values(CXdgCase{"no_list",
                             nullptr,
                             "",
                             nullptr,
                             {{kTender, "tessaro.desktop"}, {kPacked, "tessaro.desktop"}},
                             nullptr,
                             false},
                    CXdgCase{"other_program_keeps_its_type",
                             "config/mimeapps.list",
                             "[Default Applications]\napplication/x-sia451=other.desktop\n",
                             "application/x-sia451;",
                             {{kTender, "other.desktop"}, {kPacked, "tessaro.desktop"}},
                             nullptr,
                             false},
                    CXdgCase{"both_chosen_list_untouched",
                             "config/mimeapps.list",
                             "[Default Applications]\napplication/x-sia451=other.desktop\n"
                             "application/x-sia451-packed=other.desktop;\n",
                             "application/x-sia451;application/x-sia451-packed;",
                             {{kTender, "other.desktop"}, {kPacked, "other.desktop;"}},
                             nullptr,
                             true},
                    // xdg-mime names the one program there is for a type: that one
                    // stays the default.
                    CXdgCase{"program_that_opens_the_types_keeps_them",
                             nullptr,
                             "",
                             "application/x-sia451;application/x-sia451-packed;",
                             {},
                             nullptr,
                             false},
                    CXdgCase{"program_of_the_default_removed",
                             "config/mimeapps.list",
                             "[Default Applications]\napplication/x-sia451=gone.desktop\n",
                             nullptr,
                             {{kTender, "tessaro.desktop"}, {kPacked, "tessaro.desktop"}},
                             nullptr,
                             false},
                    CXdgCase{"other_lines_stay",
                             "config/mimeapps.list",
                             "[Added Associations]\ntext/plain=editor.desktop;\n\n"
                             "[Default Applications]\nimage/png=viewer.desktop\n",
                             nullptr,
                             {{"image/png", "viewer.desktop"},
                              {kTender, "tessaro.desktop"},
                              {kPacked, "tessaro.desktop"}},
                             "[Added Associations]\ntext/plain=editor.desktop;\n",
                             false},
                    // The system's list (XDG_CONFIG_DIRS) chose the tender's program.
                    CXdgCase{"default_of_the_system_stays",
                             "etc/mimeapps.list",
                             "[Default Applications]\napplication/x-sia451=other.desktop\n",
                             "application/x-sia451;",
                             {{kPacked, "tessaro.desktop"}},
                             nullptr,
                             false}),
    NameOf<CXdgCase>);

TEST_F(FileAssociation, DefaultChosenLaterByTheUserSurvivesTheNextStart) {
    if (!HasXdgMime())
        GTEST_SKIP() << "xdg-mime is not installed";
    InstallOtherProgram(Root("data/applications"), "application/x-sia451;");
    CFileAssociation::Register("/usr/bin/tessaro");
    const QByteArray baChosen = "[Default Applications]\napplication/x-sia451=other.desktop\n"
                                "application/x-sia451-packed=tessaro.desktop\n";
    WriteFile(MimeAppsPath(), baChosen);
    CFileAssociation::Register("/usr/bin/tessaro");
    EXPECT_EQ(ReadFile(MimeAppsPath()), baChosen);
}

TEST_F(FileAssociation, LinkedMimeAppsListIsChangedWhereItLives) {
    if (!HasXdgMime())
        GTEST_SKIP() << "xdg-mime is not installed";
    WriteFile(Root("dotfiles/mimeapps.list"),
              "[Default Applications]\ntext/plain=editor.desktop\n");
    QDir().mkpath(Root("config"));
    ASSERT_TRUE(QFile::link(Root("dotfiles/mimeapps.list"), MimeAppsPath()));
    CFileAssociation::Register("/usr/bin/tessaro");
    EXPECT_TRUE(QFileInfo(MimeAppsPath()).isSymLink());
    const std::map<QString, QString> mapExpected = {{"text/plain", "editor.desktop"},
                                                    {kTender, "tessaro.desktop"},
                                                    {kPacked, "tessaro.desktop"}};
    EXPECT_EQ(DefaultsIn(ReadFile(Root("dotfiles/mimeapps.list")).value_or("")), mapExpected);

    // A link to nowhere, or to a file of another name, is someone's setup
    // we do not understand: it stays as it is.
    const struct {
        QString strTarget;
        bool bExists;
    } arrLinks[] = {{Root("nowhere/mimeapps.list"), false}, {Root("dotfiles/apps.list"), true}};
    for (const auto& link : arrLinks) {
        SCOPED_TRACE(link.strTarget.toStdString());
        // A first start again: xdg-mime would name our entry otherwise.
        QDir(Root("data")).removeRecursively();
        QFile::remove(MimeAppsPath());
        QDir(Root("dotfiles")).removeRecursively();
        if (link.bExists)
            WriteFile(link.strTarget, "");
        ASSERT_TRUE(QFile::link(link.strTarget, MimeAppsPath()));
        CFileAssociation::Register("/usr/bin/tessaro");
        EXPECT_EQ(QFileInfo(MimeAppsPath()).symLinkTarget(), link.strTarget);
        EXPECT_EQ(ReadFile(link.strTarget),
                  link.bExists ? std::optional<QByteArray>("") : std::nullopt);
    }
}

} // namespace
} // namespace tessaro
