#pragma once
// What the core asks of whoever runs it: show a message, ask for a file,
// show that it is busy. The core never shows anything itself. The GUI
// implements this with Qt dialogs, the command-line tool prints to stderr and
// answers "cancel", tests script the answers and record the messages.

#include <optional>
#include <string>

namespace tessaro {

// A file dialog the core asks for.
struct CFileRequest {
    // Pairs of description and pattern separated by tabs, as the resource
    // texts 1047 to 1049 hold them ("SIA-451 Dateien (*.02S)\t*.02S\t\t").
    // A pattern matches both letter cases of the extension.
    std::string strFilter;
    std::string strDefaultExtension; // "01S"
    std::string strInitialFolder;
    bool bMustExist = true;
};

class CUserInteraction {
public:
    virtual ~CUserInteraction() = default;

    // A message box with an OK button; bBeep sounds the default beep first.
    virtual void Message(const std::string& strText, bool bBeep) = 0;

    // A question with the buttons Yes, No and Cancel (the save prompt).
    enum class EAnswer { Yes, No, Cancel };
    virtual EAnswer AskYesNoCancel(const std::string& /*strText*/) { return EAnswer::Cancel; }

    // An Open dialog; the chosen path, or nothing when the user cancels.
    virtual std::optional<std::string> AskForFile(const CFileRequest& request) = 0;

    // The wait cursor, shown between the two calls (they nest).
    virtual void BeginWaitCursor() {}
    virtual void EndWaitCursor() {}
};

// Shows the wait cursor for the lifetime of the object.
class CWaitCursor {
public:
    explicit CWaitCursor(CUserInteraction& ui) : m_ui(ui) { m_ui.BeginWaitCursor(); }
    ~CWaitCursor() { m_ui.EndWaitCursor(); }
    CWaitCursor(const CWaitCursor&) = delete;
    CWaitCursor& operator=(const CWaitCursor&) = delete;

private:
    CUserInteraction& m_ui;
};

} // namespace tessaro
