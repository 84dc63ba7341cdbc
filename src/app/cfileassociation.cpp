#include "app/cfileassociation.h"

#include "app/cappicons.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSaveFile>
#include <QStandardPaths>

#include <optional>

namespace tessaro {

namespace {

// The installed files (data/ of the source tree) are compiled in, so that
// the user's copies are the same files, the desktop entry with only its
// Exec line changed and our mark added.
const char* const kDesktopTemplate = ":/fileassociation/tessaro.desktop";
const char* const kMimeInfo = ":/fileassociation/tessaro.xml";
const char* const kIcon = ":/fileassociation/tessaro.svg";

enum class EWrite { Unchanged, Written, Failed };

QByteArray ReadResource(const char* pszPath) {
    CAppIcons::InitResources();
    QFile file(QString::fromLatin1(pszPath));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A base folder of the XDG base directory rules: the variable when it holds
// an absolute path (a relative one is to be ignored), else the default below
// HOME. Empty when neither gives an absolute path.
QString BaseFolder(const char* pszVariable, const QString& strDefaultBelowHome) {
    const QString strValue = qEnvironmentVariable(pszVariable);
    if (strValue.startsWith('/'))
        return strValue;
    const QString strHome = qEnvironmentVariable("HOME");
    if (!strHome.startsWith('/'))
        return {};
    return strHome + '/' + strDefaultBelowHome;
}

// Writes the file atomically unless it already holds exactly these bytes.
EWrite WriteIfChanged(const QString& strPath, const QByteArray& baContent) {
    QFile existing(strPath);
    if (existing.open(QIODevice::ReadOnly) && existing.size() == baContent.size() &&
        existing.readAll() == baContent)
        return EWrite::Unchanged;
    existing.close();
    if (!QDir().mkpath(QFileInfo(strPath).absolutePath()))
        return EWrite::Failed;
    QSaveFile file(strPath);
    if (!file.open(QIODevice::WriteOnly))
        return EWrite::Failed;
    if (file.write(baContent) != baContent.size()) {
        file.cancelWriting();
        return EWrite::Failed;
    }
    return file.commit() ? EWrite::Written : EWrite::Failed;
}

// The folders the tools are to use: those of this registration, absolute,
// so that a relative XDG_DATA_HOME or XDG_CONFIG_HOME (which the base
// directory rules ignore) never makes a tool write into the working folder.
struct CToolFolders {
    QString strDataHome;
    QString strConfigHome;
};

// Runs one of the desktop's tools, if it is installed, with the arguments as
// a list (no shell between), and returns its standard output; nothing when
// it is missing, did not end in time or failed. The start of the program
// must not hang on it: whatever is left of the deadline is all it gets.
std::optional<QByteArray> RunTool(const QString& strTool, const QStringList& listArgs,
                                  const CToolFolders& folders, const QDeadlineTimer& deadline) {
    const QString strProgram = QStandardPaths::findExecutable(strTool);
    if (strProgram.isEmpty() || deadline.hasExpired())
        return std::nullopt;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    const auto setFolder = [&env](const QString& strName, const QString& strFolder) {
        if (strFolder.isEmpty())
            env.remove(strName);
        else
            env.insert(strName, strFolder);
    };
    setFolder("XDG_DATA_HOME", folders.strDataHome);
    setFolder("XDG_CONFIG_HOME", folders.strConfigHome);
    QProcess process;
    process.setProcessEnvironment(env);
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    process.start(strProgram, listArgs);
    if (!process.waitForStarted(static_cast<int>(deadline.remainingTime())))
        return std::nullopt;
    if (!process.waitForFinished(static_cast<int>(deadline.remainingTime()))) {
        process.kill();
        process.waitForFinished(1000);
        return std::nullopt;
    }
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return std::nullopt;
    return process.readAllStandardOutput();
}

// Runs the tool when our file changed, or when its cache is missing (a
// first start, or a cache someone removed).
void UpdateDatabase(EWrite eWrite, const QString& strTool, const QString& strFolder,
                    const QString& strCache, const CToolFolders& folders,
                    const QDeadlineTimer& deadline) {
    if (eWrite == EWrite::Failed)
        return;
    if (eWrite == EWrite::Unchanged && QFileInfo::exists(strFolder + '/' + strCache))
        return;
    // The folder is absolute, so it cannot be taken for an option.
    RunTool(strTool, {strFolder}, folders, deadline);
}

// The desktop entry template with its Exec line replaced, and marked as
// ours by the line after it.
QByteArray DesktopEntry(const QString& strExec) {
    QList<QByteArray> listLines = ReadResource(kDesktopTemplate).split('\n');
    for (qsizetype i = 0; i < listLines.size(); ++i) {
        if (listLines[i].startsWith("Exec=")) {
            listLines[i] = "Exec=" + strExec.toUtf8();
            listLines.insert(i + 1, CFileAssociation::kMarkerLine);
            return listLines.join('\n');
        }
    }
    return {};
}

// Whether the file is a desktop entry that Register() wrote: a small regular
// file with the marker line.
bool IsOwnEntry(const QString& strPath) {
    const QFileInfo info(strPath);
    if (!info.isFile() || info.isSymLink() || info.size() > 64 * 1024)
        return false;
    QFile file(strPath);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    for (const QByteArray& line : file.readAll().split('\n'))
        if (line.trimmed() == CFileAssociation::kMarkerLine)
            return true;
    return false;
}

// The per-user entry: written while no installed one exists; while one
// does, only an entry of ours is removed, so that the installed one shows.
EWrite RegisterEntry(const QString& strPath, const QString& strProgramPath, bool bInstalled) {
    if (bInstalled) {
        if (!IsOwnEntry(strPath))
            return EWrite::Unchanged;
        return QFile::remove(strPath) ? EWrite::Written : EWrite::Failed;
    }
    const QString strExec = CFileAssociation::ExecValue(strProgramPath);
    const QByteArray baEntry = strExec.isEmpty() ? QByteArray() : DesktopEntry(strExec);
    if (baEntry.isEmpty())
        return EWrite::Failed;
    return WriteIfChanged(strPath, baEntry);
}

// The types xdg-mime knows no default application for. A type whose query
// fails counts as set: better no default than one over the user's choice.
QStringList TypesWithoutDefault(const QStringList& listTypes, const CToolFolders& folders,
                                const QDeadlineTimer& deadline) {
    QStringList listMissing;
    for (const QString& strType : listTypes) {
        const std::optional<QByteArray> answer =
            RunTool("xdg-mime", {"query", "default", strType}, folders, deadline);
        if (answer && answer->trimmed().isEmpty())
            listMissing.push_back(strType);
    }
    return listMissing;
}

// The folder whose mimeapps.list "xdg-mime default" is to change, given as
// its XDG_CONFIG_HOME; empty when it is better left alone. xdg-mime writes a
// new file and moves it over the old one: a list kept elsewhere and linked
// here (dot-file managers do this) is changed where it lives, so that the
// link stays a link, and anything but a file (a folder, a link to nowhere)
// is someone's setup we do not understand.
QString FolderOfDefaults(const QString& strConfigHome) {
    const QFileInfo configHome(strConfigHome);
    if (configHome.exists() && !configHome.isDir())
        return {};
    const QFileInfo list(strConfigHome + "/mimeapps.list");
    if (list.isSymLink()) {
        const QFileInfo target(list.canonicalFilePath());
        return target.isFile() && target.fileName() == "mimeapps.list" ? target.absolutePath()
                                                                       : QString();
    }
    return !list.exists() || list.isFile() ? strConfigHome : QString();
}

// The canonical form of an absolute path, or the cleaned path when it does
// not exist.
QString Canonical(const QString& strPath) {
    const QString strCanonical = QFileInfo(strPath).canonicalFilePath();
    return strCanonical.isEmpty() ? QDir::cleanPath(strPath) : strCanonical;
}

bool IsInside(const QString& strPath, const QString& strFolder) {
    return strPath == strFolder || strPath.startsWith(strFolder + '/');
}

} // namespace

bool CFileAssociation::RunsFromOwnFolder(const QString& strProgramPath) {
    if (!strProgramPath.startsWith('/'))
        return false;
    const QString strFolder = Canonical(QFileInfo(strProgramPath).absolutePath());
    const QString strHome = qEnvironmentVariable("HOME");
    if (strHome.startsWith('/')) {
        const QString strCanonicalHome = Canonical(strHome);
        if (strCanonicalHome != "/" && IsInside(strFolder, strCanonicalHome))
            return true;
    }
    // A build tree of CMake has its cache at the top; the program lies
    // somewhere below it.
    for (QDir dir(strFolder);;) {
        if (QFileInfo::exists(dir.filePath("CMakeCache.txt")))
            return true;
        if (!dir.cdUp())
            return false;
    }
}

void CFileAssociation::RegisterAtStart(const QString& strProgramPath, int nToolTimeoutMs) {
    if (RunsFromOwnFolder(strProgramPath))
        Register(strProgramPath, nToolTimeoutMs);
}

bool CFileAssociation::IsInstalled() {
    QString strDirs = qEnvironmentVariable("XDG_DATA_DIRS");
    if (strDirs.isEmpty())
        strDirs = "/usr/local/share:/usr/share";
    // Some sessions list the user's own data folder among the system's:
    // our entry there is no installed one.
    const QString strDataHome = BaseFolder("XDG_DATA_HOME", ".local/share");
    const QString strOwn = strDataHome.isEmpty() ? QString() : Canonical(strDataHome);
    for (const QString& strDir : strDirs.split(':', Qt::SkipEmptyParts))
        if (strDir.startsWith('/') && Canonical(strDir) != strOwn &&
            QFileInfo::exists(strDir + "/applications/" + QString::fromLatin1(kDesktopId)))
            return true;
    return false;
}

void CFileAssociation::Register(const QString& strProgramPath, int nToolTimeoutMs) {
    const QDeadlineTimer deadline(nToolTimeoutMs);
    const CToolFolders folders{BaseFolder("XDG_DATA_HOME", ".local/share"),
                               BaseFolder("XDG_CONFIG_HOME", ".config")};
    const QStringList listTypes = {kTenderType, kPackedType};
    // Asked before our entry is written: once it is there, xdg-mime names
    // it for want of anything better, whether the user chose it or not.
    const QStringList listMissing = folders.strConfigHome.isEmpty()
                                        ? QStringList()
                                        : TypesWithoutDefault(listTypes, folders, deadline);

    const bool bInstalled = IsInstalled();
    bool bEntry = bInstalled;
    if (!folders.strDataHome.isEmpty()) {
        const QString strApplications = folders.strDataHome + "/applications";
        const QString strEntry = strApplications + '/' + QString::fromLatin1(kDesktopId);
        const EWrite eEntry = RegisterEntry(strEntry, strProgramPath, bInstalled);
        // With an installed entry, our folder may hold nothing of ours: its
        // database is only brought up to date when we removed something.
        if (!bInstalled || eEntry == EWrite::Written)
            UpdateDatabase(eEntry, "update-desktop-database", strApplications, "mimeinfo.cache",
                           folders, deadline);
        bEntry = bEntry || QFileInfo(strEntry).isFile();

        const QString strMime = folders.strDataHome + "/mime";
        const EWrite eMime =
            WriteIfChanged(strMime + "/packages/tessaro.xml", ReadResource(kMimeInfo));
        UpdateDatabase(eMime, "update-mime-database", strMime, "mime.cache", folders, deadline);

        WriteIfChanged(folders.strDataHome + "/icons/hicolor/scalable/apps/tessaro.svg",
                       ReadResource(kIcon));
    }

    // A default naming an entry that is nowhere would open nothing.
    if (!bEntry || listMissing.isEmpty())
        return;
    const QString strFolderOfDefaults = FolderOfDefaults(folders.strConfigHome);
    if (!strFolderOfDefaults.isEmpty())
        RunTool("xdg-mime", QStringList{"default", kDesktopId} + listMissing,
                {folders.strDataHome, strFolderOfDefaults}, deadline);
}

QString CFileAssociation::ExecValue(const QString& strProgramPath) {
    if (!strProgramPath.startsWith('/'))
        return {};
    // The argument is quoted whole, whatever it holds: inside double quotes
    // only '"', '`', '$' and '\' need a backslash, and a launcher expands
    // field codes even there, so a literal '%' is doubled.
    QString strCommand = "\"";
    for (const QChar ch : strProgramPath) {
        const char16_t c = ch.unicode();
        // A desktop entry cannot hold other control characters at all.
        if ((c < 0x20 && c != '\n' && c != '\t' && c != '\r') || c == 0x7f)
            return {};
        if (c == '"' || c == '`' || c == '$' || c == '\\')
            strCommand += '\\';
        if (c == '%')
            strCommand += '%';
        strCommand += ch;
    }
    strCommand += "\" %f";

    // The value's own escapes go on top, because a launcher undoes them
    // before it splits the command into arguments.
    QString strValue;
    for (const QChar ch : strCommand) {
        switch (ch.unicode()) {
        case '\\':
            strValue += "\\\\";
            break;
        case '\n':
            strValue += "\\n";
            break;
        case '\t':
            strValue += "\\t";
            break;
        case '\r':
            strValue += "\\r";
            break;
        default:
            strValue += ch;
        }
    }
    return strValue;
}

} // namespace tessaro
