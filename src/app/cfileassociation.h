#pragma once
// Tender files open in Tessaro on a double click, registered for the current
// user at every start of the program. On Linux: the desktop entry, the MIME
// types of ".01S" and ".VSIA" and the default application
// (cfileassociation.cpp). On Windows: the program's class "Tessaro.Document"
// with its open command and icon, and the two extensions, under
// HKEY_CURRENT_USER\Software\Classes (cfileassociation_win.cpp), so that no
// administrator rights are needed.
//
// Register() never reports anything and never throws: a folder or key that
// cannot be written, a missing or hanging database tool, or an unreadable
// mimeapps.list only means that this part of the association is left as it
// was, and the program runs on.

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace tessaro {

class CFileAssociation {
public:
#ifdef _WIN32
    // The class the extensions name, and the extensions.
    static constexpr const wchar_t* kProgId = L"Tessaro.Document";
    static constexpr const wchar_t* kExtensions[] = {L".01S", L".VSIA"};
    // Where the user's classes live, below HKEY_CURRENT_USER.
    static constexpr const wchar_t* kUserClasses = L"Software\\Classes";

    // Writes the association of the program at strProgramPath (absolute,
    // with either separator) below HKEY_CURRENT_USER\Software\Classes:
    // - Tessaro.Document\shell\open\command: OpenCommand(), at every start,
    //   so that a program that moved is found again;
    // - Tessaro.Document\DefaultIcon: the program's own icon;
    // - .01S and .VSIA name Tessaro.Document, unless the system already
    //   opens them with another program (a class named by the user's or the
    //   machine's classes, as HKEY_CLASSES_ROOT shows them): that default
    //   stays.
    // nToolTimeoutMs is not used on Windows.
    static void Register(const QString& strProgramPath, int nToolTimeoutMs = 0);

    // The same below HKEY_CURRENT_USER\strClassesKey, where an extension
    // counts as taken when it names another class there or below
    // HKEY_CURRENT_USER\strOtherClassesKey (the machine's classes, as the
    // tests set them up). Register() is this with the real keys.
    static void RegisterBelow(const QString& strProgramPath, const QString& strClassesKey,
                              const QString& strOtherClassesKey);

    // The open command of the program: its path with the system's
    // separators, in double quotes, then the file to open, "%1", also in
    // double quotes, so that paths with blanks stay one argument. Empty when
    // the path is not absolute or holds a double quote or a control
    // character.
    static QString OpenCommand(const QString& strProgramPath);
#else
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
#endif
};

} // namespace tessaro
