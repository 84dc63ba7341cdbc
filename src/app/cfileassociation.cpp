#include "app/cfileassociation.h"

#include "app/cappicons.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSaveFile>
#include <QStandardPaths>

namespace tessaro {

namespace {

// The installed files (data/ of the source tree) are compiled in, so that
// the user's copies are the same files with only the Exec line changed.
const char* const kDesktopTemplate = ":/fileassociation/tessaro.desktop";
const char* const kMimeInfo = ":/fileassociation/tessaro.xml";
const char* const kIcon = ":/fileassociation/tessaro.svg";

// A mimeapps.list larger than this is not ours to rewrite.
constexpr qint64 kMaxMimeAppsSize = 1024 * 1024;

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

// Runs a desktop database tool on a folder, if the tool is installed. The
// start of the program must not hang on it: after nTimeoutMs it is killed.
// Its output is of no use to anyone here.
void RunTool(const QString& strTool, const QString& strFolder, int nTimeoutMs) {
    const QString strProgram = QStandardPaths::findExecutable(strTool);
    if (strProgram.isEmpty())
        return;
    QProcess process;
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    // The folder is absolute, so it cannot be taken for an option.
    process.start(strProgram, {strFolder});
    if (!process.waitForStarted(nTimeoutMs))
        return;
    if (!process.waitForFinished(nTimeoutMs)) {
        process.kill();
        process.waitForFinished(1000);
    }
}

// Runs the tool when our file changed, or when its cache is missing (a
// first start, or a cache someone removed).
void UpdateDatabase(EWrite eWrite, const QString& strTool, const QString& strFolder,
                    const QString& strCache, int nTimeoutMs) {
    if (eWrite == EWrite::Failed)
        return;
    if (eWrite == EWrite::Unchanged && QFileInfo::exists(strFolder + '/' + strCache))
        return;
    RunTool(strTool, strFolder, nTimeoutMs);
}

// The desktop entry template with its Exec line replaced.
QByteArray DesktopEntry(const QString& strExec) {
    QList<QByteArray> listLines = ReadResource(kDesktopTemplate).split('\n');
    for (QByteArray& line : listLines) {
        if (line.startsWith("Exec=")) {
            line = "Exec=" + strExec.toUtf8();
            return listLines.join('\n');
        }
    }
    return {};
}

void RegisterDefaults(const QString& strConfigHome) {
    const QFileInfo info(strConfigHome + "/mimeapps.list");
    // A list kept elsewhere and linked here (dot-file managers do this) is
    // changed where it lives; the link stays a link.
    const QString strPath = info.isSymLink() ? info.canonicalFilePath() : info.filePath();
    QByteArray baOld;
    if (info.exists()) {
        if (!info.isFile() || info.size() > kMaxMimeAppsSize)
            return;
        QFile file(strPath);
        if (!file.open(QIODevice::ReadOnly))
            return;
        baOld = file.readAll();
        if (file.error() != QFileDevice::NoError)
            return;
    } else if (info.isSymLink()) {
        return; // a link to nowhere: someone's setup we do not understand
    }
    const QByteArray baNew = CFileAssociation::WithDefaults(
        baOld, {CFileAssociation::kTenderType, CFileAssociation::kPackedType});
    if (baNew != baOld)
        WriteIfChanged(strPath, baNew);
}

bool IsGroupLine(const QByteArray& strTrimmed) {
    return strTrimmed.startsWith('[') && strTrimmed.endsWith(']');
}

bool HasEntries(const QByteArray& strValue) {
    for (const QByteArray& strEntry : strValue.split(';'))
        if (!strEntry.trimmed().isEmpty())
            return true;
    return false;
}

} // namespace

void CFileAssociation::Register(const QString& strProgramPath, int nToolTimeoutMs) {
    const QString strDataHome = BaseFolder("XDG_DATA_HOME", ".local/share");
    if (!strDataHome.isEmpty()) {
        const QString strApplications = strDataHome + "/applications";
        const QString strExec = ExecValue(strProgramPath);
        const QByteArray baEntry = strExec.isEmpty() ? QByteArray() : DesktopEntry(strExec);
        if (!baEntry.isEmpty()) {
            const EWrite eEntry =
                WriteIfChanged(strApplications + '/' + QString::fromLatin1(kDesktopId), baEntry);
            UpdateDatabase(eEntry, "update-desktop-database", strApplications, "mimeinfo.cache",
                           nToolTimeoutMs);
        }

        const QString strMime = strDataHome + "/mime";
        const EWrite eMime =
            WriteIfChanged(strMime + "/packages/tessaro.xml", ReadResource(kMimeInfo));
        UpdateDatabase(eMime, "update-mime-database", strMime, "mime.cache", nToolTimeoutMs);

        WriteIfChanged(strDataHome + "/icons/hicolor/scalable/apps/tessaro.svg",
                       ReadResource(kIcon));
    }

    const QString strConfigHome = BaseFolder("XDG_CONFIG_HOME", ".config");
    if (!strConfigHome.isEmpty())
        RegisterDefaults(strConfigHome);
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

QByteArray CFileAssociation::WithDefaults(const QByteArray& baMimeApps,
                                          const QStringList& listTypes) {
    QList<QByteArray> listLines = baMimeApps.split('\n');
    if (baMimeApps.isEmpty() || baMimeApps.endsWith('\n'))
        listLines.removeLast();
    // New lines follow the file's own line ends.
    const QByteArray strEnd = !listLines.isEmpty() && listLines.front().endsWith('\r') ? "\r" : "";

    QList<QByteArray> listWanted;
    for (const QString& strType : listTypes)
        listWanted.push_back(strType.toLower().toUtf8());
    QList<bool> listSet(listWanted.size(), false);
    QList<qsizetype> listEmptyAt(listWanted.size(), -1); // a line "type=" to fill in

    bool bInDefaults = false;
    bool bInFirstDefaults = false;
    bool bSeenDefaults = false;
    qsizetype nInsertAt = -1;
    for (qsizetype i = 0; i < listLines.size(); ++i) {
        const QByteArray strTrimmed = listLines[i].trimmed();
        if (IsGroupLine(strTrimmed)) {
            bInDefaults = strTrimmed == "[Default Applications]";
            bInFirstDefaults = bInDefaults && !bSeenDefaults;
            if (bInFirstDefaults)
                nInsertAt = i + 1;
            bSeenDefaults = bSeenDefaults || bInDefaults;
            continue;
        }
        const qsizetype nEquals = strTrimmed.indexOf('=');
        if (!bInDefaults || strTrimmed.startsWith('#') || nEquals < 0)
            continue;
        if (bInFirstDefaults)
            nInsertAt = i + 1;
        const qsizetype nType = listWanted.indexOf(strTrimmed.left(nEquals).trimmed().toLower());
        if (nType < 0)
            continue;
        if (HasEntries(strTrimmed.mid(nEquals + 1)))
            listSet[nType] = true;
        else if (listEmptyAt[nType] < 0)
            listEmptyAt[nType] = i;
    }

    if (!listSet.contains(false))
        return baMimeApps;

    QList<QByteArray> listNew;
    for (qsizetype n = 0; n < listWanted.size(); ++n) {
        if (listSet[n])
            continue;
        const QByteArray strLine = listWanted[n] + '=' + kDesktopId + strEnd;
        if (listEmptyAt[n] >= 0)
            listLines[listEmptyAt[n]] = strLine;
        else
            listNew.push_back(strLine);
    }
    if (nInsertAt < 0 && !listNew.isEmpty()) {
        if (!listLines.isEmpty() && !listLines.back().trimmed().isEmpty())
            listLines.push_back(strEnd);
        listLines.push_back("[Default Applications]" + strEnd);
        nInsertAt = listLines.size();
    }
    for (qsizetype n = 0; n < listNew.size(); ++n)
        listLines.insert(nInsertAt + n, listNew[n]);
    return listLines.join('\n') + '\n';
}

} // namespace tessaro
