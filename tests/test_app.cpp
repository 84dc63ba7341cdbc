// The program itself: its screenshot mode renders the example without a
// display, what its installation puts on the system, and its dialogs take
// their filters from the resource texts.

#include "ctestsupport.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QImage>
#include <QListView>
#include <QMessageBox>
#include <QProcess>
#include <QProcessEnvironment>
#include <QPushButton>
#include <QSet>
#include <QSettings>
#include <QTest>
#include <QTimer>
#include <cstdlib>
#include <gtest/gtest.h>

// Readable failure messages for Qt strings (found by argument lookup).
static void PrintTo(const QString& str, std::ostream* pOut) {
    *pOut << '"' << str.toStdString() << '"';
}

namespace tessaro {
namespace {

// Runs the program with these arguments, and these variables added to the
// environment; its exit status, -1 when it did not end by itself within two
// minutes. No shell stands between: the same on Linux and Windows.
int RunProgram(const QStringList& listArgs, const QList<QPair<QString, QString>>& listEnv = {}) {
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    for (const auto& [strName, strValue] : listEnv)
        env.insert(strName, strValue);
    process.setProcessEnvironment(env);
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    process.start(QStringLiteral(TESSARO_APP), listArgs);
    if (!process.waitForFinished(120000)) {
        process.kill();
        process.waitForFinished();
        return -1;
    }
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

// The temporary folder of the program, as each system names it.
QList<QPair<QString, QString>> TempFolder(const std::string& strFolder) {
    const QString strPath = QString::fromStdString(strFolder);
#ifdef _WIN32
    return {{"TMP", strPath}, {"TEMP", strPath}};
#else
    return {{"TMPDIR", strPath}};
#endif
}

QString Q(const std::string& str) {
    return QString::fromStdString(str);
}

// The usage and the version go to standard output with status 0 and open
// no window; an option the program does not know is named, and opens no
// file either.
TEST(CommandLine, HelpVersionAndAnUnknownOption) {
    const struct {
        QStringList listArgs;
        int nStatus;
        QString strOut; // how standard output begins
        QString strErr; // how standard error begins
    } arrCases[] = {
        {{"--help"}, 0, "Verwendung:\n  tessaro [FILE]", ""},
        {{"-h"}, 0, "Verwendung:\n", ""},
        {{"--version"}, 0, "tessaro 1.0\n", ""},
        {{"--bogus", TESSARO_EXAMPLES "/Muster.01S"}, 1, "", "tessaro: unbekannte Option --bogus"},
    };
    for (const auto& c : arrCases) {
        SCOPED_TRACE(c.listArgs.join(' ').toStdString());
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("LANG", "de_CH.UTF-8");
        env.remove("LANGUAGE");
        env.remove("LC_ALL");
        env.remove("LC_MESSAGES");
        process.setProcessEnvironment(env);
        process.start(QStringLiteral(TESSARO_APP), c.listArgs);
        ASSERT_TRUE(process.waitForFinished(60000));
        EXPECT_EQ(process.exitCode(), c.nStatus);
        // The Windows console ends its lines with CR LF.
        const QString strOut =
            QString::fromUtf8(process.readAllStandardOutput()).replace("\r\n", "\n");
        const QString strErr = QString::fromUtf8(process.readAllStandardError());
        EXPECT_TRUE(c.strOut.isEmpty() ? strOut.isEmpty() : strOut.startsWith(c.strOut))
            << strOut.toStdString();
        if (!c.strErr.isEmpty()) {
            EXPECT_NE(strErr.indexOf(c.strErr), -1) << strErr.toStdString();
        }
    }
}

TEST(Screenshot, RendersTheExampleToAPng) {
    test::CTempDir dir;
    const std::string strPng = dir.Path("shot.png");
    ASSERT_EQ(RunProgram({"--screenshot", Q(strPng), TESSARO_EXAMPLES "/Muster.01S"},
                         TempFolder(dir.Path(""))),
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
    EXPECT_EQ(RunProgram({"--screenshot", Q(work.Path("shot.png")), Q(work.Path("missing.01S"))},
                         TempFolder(tmp.Path(""))),
              2);
    // A file named on the command line inside the temporary folder is refused.
    const std::string strCopy = tmp.Write("Muster.01S", "A");
    EXPECT_EQ(RunProgram({"--screenshot", Q(work.Path("shot.png")), Q(strCopy)},
                         TempFolder(tmp.Path(""))),
              1);
    EXPECT_EQ(RunProgram({"--screenshot"}), 1);
}

#ifndef _WIN32
int RunCommand(const std::string& strCommand) {
    const int nStatus = std::system((strCommand + " 2>/dev/null").c_str());
    return WIFEXITED(nStatus) ? WEXITSTATUS(nStatus) : -1;
}
#endif

// What the installation puts on the system, staged in a folder of our own:
// the desktop entry names the icon, and the icon lies where the desktop
// looks for it, as the SVG of the sources, and renders.
TEST(Install, DesktopEntryNamesTheInstalledIcon) {
#ifdef _WIN32
    GTEST_SKIP() << "the desktop entry is Linux's; scripts/test-windows.sh installs the "
                    "Windows program with its installer and checks it";
#else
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
#endif
}

} // namespace
} // namespace tessaro

#include "app/cqtinteraction.h"
#include "res/cresourceids.h"
#include "res/cresourcetable.h"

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

// What a file dialog showed when it opened, and the file "chosen" in it.
struct CDialogSeen {
    QString strFolder;
    QFileDialog::AcceptMode eMode = QFileDialog::AcceptOpen;
};
std::optional<std::string> ChooseInDialog(CQtInteraction& ui, const CFileRequest& request,
                                          const QString& strChoose, CDialogSeen& seen) {
    QTimer::singleShot(0, [&] {
        auto* pDialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!pDialog)
            return;
        seen.strFolder = pDialog->directory().absolutePath();
        seen.eMode = pDialog->acceptMode();
        if (strChoose.isEmpty()) {
            pDialog->reject();
            return;
        }
        pDialog->selectFile(strChoose);
        static_cast<QDialog*>(pDialog)->accept(); // QFileDialog checks the name
    });
    return ui.AskForFile(request);
}

// The Open and Save dialogs start in the folder of the open tender when
// they are given one, otherwise where the last file was chosen, also in a
// later run.
TEST(QtInteraction, DialogsStartInTheTendersOrTheLastFolder) {
    test::CTempDir dir;
    for (const char* pszFolder : {"last", "tender"})
        std::filesystem::create_directory(dir.Path(pszFolder));
    // Paths as Qt writes them, with "/" on every system.
    const auto qtPath = [](const std::string& strPath) {
        return QDir::fromNativeSeparators(QString::fromStdString(strPath));
    };
    const QString strChosen = qtPath(dir.Write("last/chosen.01S", "x"));
    const QString strLast = qtPath(dir.Path("last"));
    QSettings settings(QString::fromStdString(dir.Path("settings.ini")), QSettings::IniFormat);

    CQtInteraction ui;
    ui.SetSettings(&settings);
    CFileRequest request;
    request.strFilter = "SIA-451 Dateien (*.01S)\t*.01S\t\t";
    CDialogSeen seen;
    EXPECT_EQ(ChooseInDialog(ui, request, strChosen, seen), strChosen.toStdString());
    EXPECT_EQ(ui.LastFolder(), strLast);

    const struct {
        const char* pszName;
        std::string strInitial;
        bool bForSaving;
        QString strFolder;
    } arrCases[] = {
        {"open, nothing given", "", false, strLast},
        {"open beside the tender", dir.Path("tender/Muster.01S"), false,
         qtPath(dir.Path("tender"))},
        {"save beside the tender", dir.Path("tender/Muster.01S"), true, qtPath(dir.Path("tender"))},
        {"save, nothing given", "", true, strLast},
    };
    for (const auto& c : arrCases) {
        request.strInitialFolder = c.strInitial;
        request.bForSaving = c.bForSaving;
        seen = CDialogSeen();
        EXPECT_EQ(ChooseInDialog(ui, request, QString(), seen), std::nullopt) << c.pszName;
        EXPECT_EQ(seen.strFolder, c.strFolder) << c.pszName;
        EXPECT_EQ(seen.eMode, c.bForSaving ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen)
            << c.pszName;
    }

    // A new run remembers the folder.
    CQtInteraction later;
    later.SetSettings(&settings);
    request.strInitialFolder.clear();
    request.bForSaving = false;
    seen = CDialogSeen();
    ChooseInDialog(later, request, QString(), seen);
    EXPECT_EQ(seen.strFolder, strLast);
}

// The open dialog starts with the filter that shows every file a tender
// opens from: any file of a set (.01S, .02S, … .010S) and packed files, in
// either letter case, and nothing else.
TEST(QtInteraction, OpenDialogStartsWithEveryFileOfATender) {
    CResourceTable::SetLanguage(ELanguage::German);
    test::CTempDir dir;
    // Names that differ in letter case only would be one file on Windows.
    const QSet<QString> setTenders = {"A.01S",  "b.01s",  "A.02S", "a.03s",
                                      "A.010S", "P.VSIA", "q.vsia"};
    for (const QString& strName : setTenders)
        dir.Write(strName.toStdString(), "x");
    for (const char* pszName : {"notes.txt", "prices.xlsx", "A.01E", "A.01X"})
        dir.Write(pszName, "x");
    CQtInteraction ui;
    CFileRequest request;
    request.strFilter = CResourceTable::Text(kIdOpenFilter);
    request.strInitialFolder = dir.Path("");
    QSet<QString> setShown;
    bool bSeen = false;
    QTimer::singleShot(0, [&] {
        auto* pDialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!pDialog)
            return;
        bSeen = true;
        auto* pList = pDialog->findChild<QListView*>("listView");
        if (pList) {
            // The folder is listed in the background: wait until it shows.
            auto shown = [pList] {
                QSet<QString> setNames;
                const QModelIndex root = pList->rootIndex();
                for (int nRow = 0; nRow < pList->model()->rowCount(root); ++nRow) {
                    const QModelIndex index = pList->model()->index(nRow, 0, root);
                    if (index.flags() & Qt::ItemIsEnabled)
                        setNames.insert(index.data().toString());
                }
                return setNames;
            };
            // Whether it came in time shows in the names compared below.
            (void)QTest::qWaitFor(
                [&] {
                    setShown = shown();
                    return setShown == setTenders;
                },
                5000);
        }
        pDialog->reject();
    });
    EXPECT_EQ(ui.AskForFile(request), std::nullopt);
    ASSERT_TRUE(bSeen);
    EXPECT_EQ(setShown, setTenders);
}

// A Save As names every file it will replace in a question of its own: its
// dialog then does not ask about the one file chosen. Other save dialogs do.
TEST(QtInteraction, SaveDialogLeavesTheReplaceQuestionToTheCallerWhenTold) {
    for (const bool bConfirm : {true, false}) {
        CQtInteraction ui;
        CFileRequest request;
        request.strFilter = "SIA-451 Dateien (*.01S)\t*.01S\t\t";
        request.bForSaving = true;
        request.bConfirmReplace = bConfirm;
        std::optional<bool> bAsks;
        QTimer::singleShot(0, [&] {
            auto* pDialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (!pDialog)
                return;
            bAsks = !pDialog->testOption(QFileDialog::DontConfirmOverwrite);
            pDialog->reject();
        });
        ui.AskForFile(request);
        ASSERT_TRUE(bAsks.has_value());
        EXPECT_EQ(*bAsks, bConfirm);
    }
}

// After a save that failed, the question offers Save As and Cancel as its
// two buttons.
TEST(QtInteraction, SaveAsOrCancelAreTheButtonsAfterAFailedSave) {
    CResourceTable::SetLanguage(ELanguage::German);
    for (const bool bSaveAs : {true, false}) {
        CQtInteraction ui;
        QStringList listButtons;
        QTimer::singleShot(0, [&] {
            auto* pBox = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!pBox)
                return;
            QAbstractButton* pClick = nullptr;
            for (QAbstractButton* pButton : pBox->buttons()) {
                listButtons << pButton->text();
                const bool bIsSaveAs = pBox->buttonRole(pButton) == QMessageBox::AcceptRole;
                if (bIsSaveAs == bSaveAs)
                    pClick = pButton;
            }
            if (pClick)
                pClick->click();
            else
                pBox->reject();
        });
        const CUserInteraction::EAnswer eAnswer = ui.AskSaveAsOrCancel("Nicht gespeichert.");
        EXPECT_EQ(eAnswer,
                  bSaveAs ? CUserInteraction::EAnswer::Yes : CUserInteraction::EAnswer::Cancel);
        EXPECT_EQ(listButtons.size(), 2);
        EXPECT_TRUE(listButtons.contains("Speichern &unter..."))
            << listButtons.join('|').toStdString();
    }
}

} // namespace
} // namespace tessaro
