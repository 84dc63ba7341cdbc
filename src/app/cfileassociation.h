#pragma once
// Tender files open in Tessaro on a double click: the desktop entry, the MIME
// types of ".01S" and ".VSIA" and the default application, written for the
// current user at every start of the program.
//
// Register() never reports anything and never throws: a folder that cannot
// be written, a missing or hanging database tool, or an unreadable
// mimeapps.list only means that this part of the association is left as it
// was, and the program runs on.

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace tessaro {

class CFileAssociation {
public:
    // The MIME types, and the desktop entry's name, that the program
    // registers (the same as the files installed with the program).
    static constexpr const char* kTenderType = "application/x-sia451";
    static constexpr const char* kPackedType = "application/x-sia451-packed";
    static constexpr const char* kDesktopId = "tessaro.desktop";
    // How long start-up waits for update-mime-database and
    // update-desktop-database before it kills them.
    static constexpr int kToolTimeoutMs = 5000;

    // For the current user, under $XDG_DATA_HOME (default ~/.local/share):
    // - applications/tessaro.desktop, whose Exec runs strProgramPath with the
    //   file to open, rewritten when the program has moved;
    // - mime/packages/tessaro.xml, the two MIME types;
    // - icons/hicolor/scalable/apps/tessaro.svg;
    // then runs update-desktop-database and update-mime-database when they are
    // on PATH and something changed (or their cache is missing), each waited
    // for at most nToolTimeoutMs.
    // Under $XDG_CONFIG_HOME (default ~/.config), in mimeapps.list, Tessaro
    // becomes the default application of each type that has no default yet;
    // a default chosen before (by the user or another program) stays.
    // A program path that is not absolute or holds control characters other
    // than line feed, tab and carriage return leaves the desktop entry as it is.
    static void Register(const QString& strProgramPath, int nToolTimeoutMs = kToolTimeoutMs);

    // The Exec value that starts strProgramPath with the file to open ("%f"):
    // the path is always quoted, with '"', '`', '$' and '\' escaped inside the
    // quotes, '%' doubled, and the value's own escapes ("\\", "\n", "\t",
    // "\r") applied on top, so that a launcher starts exactly this program
    // whatever the path holds. Empty when the path cannot be written (see
    // Register).
    static QString ExecValue(const QString& strProgramPath);

    // The text of a mimeapps.list with kDesktopId as the default of every
    // type in listTypes that has none in [Default Applications] (letter case
    // of the type ignored; an empty value counts as none). New lines go after
    // the last entry of the first such group, or into a new group at the end.
    // Every other byte stays as it was; baMimeApps itself when nothing is
    // missing.
    static QByteArray WithDefaults(const QByteArray& baMimeApps, const QStringList& listTypes);
};

} // namespace tessaro
