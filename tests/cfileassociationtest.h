#pragma once
// The file association tests of Linux: a fixture that points HOME, the XDG
// folders and the desktop's variables to a temporary folder of its own, and
// small helpers to read and write files there and to stand in for a tool.

#include "ctestsupport.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <sys/stat.h>

namespace tessaro::test {

inline std::optional<QByteArray> ReadFile(const QString& strPath) {
    QFile file(strPath);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.readAll();
}

inline void WriteFile(const QString& strPath, const QByteArray& baContent) {
    QDir().mkpath(QFileInfo(strPath).absolutePath());
    QFile file(strPath);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << strPath.toStdString();
    file.write(baContent);
}

// A shell script that stands in for one of the desktop's tools.
inline void WriteTool(const QString& strPath, const QByteArray& baBody) {
    WriteFile(strPath, "#!/bin/sh\nPATH=/usr/bin:/bin\n" + baBody);
    ::chmod(QFile::encodeName(strPath).constData(), 0755);
}

// The value of the first line "KEY=..." of a desktop entry.
inline std::optional<QString> EntryValue(const QByteArray& baEntry, const QByteArray& strKey) {
    for (const QByteArray& line : baEntry.split('\n'))
        if (line.startsWith(strKey + '='))
            return QString::fromUtf8(line.mid(strKey.size() + 1));
    return std::nullopt;
}

// The entries of the [Default Applications] groups of a mimeapps.list, the
// first of each type.
inline std::map<QString, QString> DefaultsIn(const QByteArray& baList) {
    std::map<QString, QString> mapDefaults;
    bool bInDefaults = false;
    for (const QByteArray& line : baList.split('\n')) {
        const QByteArray strTrimmed = line.trimmed();
        if (strTrimmed.startsWith('[')) {
            bInDefaults = strTrimmed == "[Default Applications]";
            continue;
        }
        const qsizetype nEquals = strTrimmed.indexOf('=');
        if (bInDefaults && nEquals > 0)
            mapDefaults.emplace(QString::fromUtf8(strTrimmed.left(nEquals)),
                                QString::fromUtf8(strTrimmed.mid(nEquals + 1)));
    }
    return mapDefaults;
}

class FileAssociation : public testing::Test {
protected:
    FileAssociation() {
        m_env.Set("HOME", m_dir.Path("home"));
        m_env.Set("XDG_DATA_HOME", m_dir.Path("data"));
        m_env.Set("XDG_CONFIG_HOME", m_dir.Path("config"));
        m_env.Set("XDG_DATA_DIRS", m_dir.Path("system"));
        m_env.Set("XDG_CONFIG_DIRS", m_dir.Path("etc"));
        // xdg-mime asks the desktop in use for its answers; the tests take
        // the plain rules of the base directories, whatever runs them.
        for (const char* pszName :
             {"XDG_CURRENT_DESKTOP", "XDG_MENU_PREFIX", "DESKTOP_SESSION", "KDE_FULL_SESSION",
              "KDE_SESSION_VERSION", "GNOME_DESKTOP_SESSION_ID", "MATE_DESKTOP_SESSION_ID",
              "DBUS_SESSION_BUS_ADDRESS"})
            m_env.Unset(pszName);
        QDir().mkpath(Root("home"));
    }

    QString Root(const QString& strRelative) const {
        return QString::fromStdString(m_dir.Path("")) + strRelative;
    }
    QString EntryPath() const { return Root("data/applications/tessaro.desktop"); }
    QString MimeInfoPath() const { return Root("data/mime/packages/tessaro.xml"); }
    QString IconPath() const { return Root("data/icons/hicolor/scalable/apps/tessaro.svg"); }
    QString MimeAppsPath() const { return Root("config/mimeapps.list"); }
    QString InstalledEntryPath() const { return Root("system/applications/tessaro.desktop"); }

    // Only the stand-in tools of the folder "bin" can be found.
    QString UseOwnTools() {
        m_env.Set("PATH", m_dir.Path("bin"));
        QDir().mkpath(Root("bin"));
        return Root("bin/");
    }

    CTempDir m_dir;
    CScopedEnvironment m_env;
};

} // namespace tessaro::test
