#pragma once
// Tender files open in Tessaro on a double click. On Linux
// (cfileassociation.cpp): a program started from a build folder or from a
// folder in the user's home registers itself for that user when its window
// opens (the desktop entry, the MIME types of ".01S" and ".VSIA", the icon
// and the default application); an installed program leaves that to its
// installation. On Windows (cfileassociation_win.cpp), at every start: the
// program's class "Tessaro.Document" with its open command and icon, and the
// two extensions, under HKEY_CURRENT_USER\Software\Classes, so that no
// administrator rights are needed.
//
// Register() never reports anything and never throws: a folder or key that
// cannot be written, or a missing or hanging tool, only means that this part
// of the association is left as it was, and the program runs on.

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
    // The line that marks a per-user desktop entry as written by Register(),
    // so that it is never taken for one the user or a package put there.
    static constexpr const char* kMarkerLine = "X-Tessaro-Registered=1";
    // How long one registration waits for the desktop's tools
    // (update-mime-database, update-desktop-database, xdg-mime) together;
    // a tool still running then is killed, those not started yet are left
    // for the next start.
    static constexpr int kToolTimeoutMs = 5000;

    // Whether a start of the program at strProgramPath (absolute) registers
    // it: when it lies in a build folder (CMakeCache.txt in its folder or
    // one above) or inside the user's home ($HOME, not "/"), links
    // resolved. An installed program (/usr/bin, /opt/..., outside the home)
    // leaves the registration to its installation.
    static bool RunsFromOwnFolder(const QString& strProgramPath);

    // Register() when RunsFromOwnFolder(strProgramPath). The program calls
    // it when its window opens, never in the forms that show no window.
    static void RegisterAtStart(const QString& strProgramPath, int nToolTimeoutMs = kToolTimeoutMs);

    // Whether a desktop entry named kDesktopId lies in the applications
    // folder of one of the system's data folders ($XDG_DATA_DIRS, default
    // /usr/local/share:/usr/share; relative entries and the user's own data
    // folder ignored).
    static bool IsInstalled();

    // For the current user, under $XDG_DATA_HOME (default ~/.local/share):
    // - applications/tessaro.desktop, whose Exec runs strProgramPath with the
    //   file to open and which carries kMarkerLine, rewritten when the
    //   program has moved. Not while IsInstalled(): the user's entry would
    //   hide the installed one. Then an entry with kMarkerLine written
    //   earlier is removed; any other entry stays as it is;
    // - mime/packages/tessaro.xml, the two MIME types;
    // - icons/hicolor/scalable/apps/tessaro.svg;
    // then runs update-desktop-database and update-mime-database when they are
    // on PATH and something changed (or their cache is missing).
    // The default application goes through xdg-mime: each type that
    // "xdg-mime query default" answered nothing for, before this start's
    // files were written, gets kDesktopId with "xdg-mime default" (which
    // writes $XDG_CONFIG_HOME/mimeapps.list), provided an entry of that name
    // is there, the user's or an installed one. A default the user or
    // another program chose stays; nothing is set when xdg-mime is missing
    // or fails. The tools run without a shell, with the arguments as a list,
    // within nToolTimeoutMs together.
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
#endif
};

} // namespace tessaro
