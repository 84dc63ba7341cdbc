#pragma once
// What the core asks of whoever runs it: show a message, ask for a file,
// show that it is busy. The core never shows anything itself. The GUI
// implements this with Qt dialogs, the command-line tool prints to stderr and
// answers "cancel", tests script the answers and record the messages.

#include <optional>
#include <string>
#include <vector>

namespace tessaro {

// A file dialog the core asks for.
struct CFileRequest {
    // Pairs of description and pattern separated by tabs, as the resource
    // texts 1047 to 1049 hold them ("SIA-451 Dateien (*.02S)\t*.02S\t\t").
    // A pattern matches both letter cases of the extension.
    std::string strFilter;
    std::string strDefaultExtension; // "01S"
    // Where the dialog starts: a folder, or a file or base name in the
    // folder to start in. Empty: the folder of the last file chosen.
    std::string strInitialFolder;
    bool bMustExist = true;
    // A Save dialog: the name may be new, and replacing a file is asked.
    bool bForSaving = false;
    // False: a Save dialog does not ask about replacing the chosen file,
    // because the caller asks itself, naming every file it will replace
    // (a Save As writes a whole set of them).
    bool bConfirmReplace = true;
};

class CUserInteraction {
public:
    virtual ~CUserInteraction() = default;

    // A message box with an OK button; bBeep sounds the default beep first.
    virtual void Message(const std::string& strText, bool bBeep) = 0;

    // A question with the buttons Yes, No and Cancel (the save prompt).
    enum class EAnswer { Yes, No, Cancel };
    virtual EAnswer AskYesNoCancel(const std::string& /*strText*/) { return EAnswer::Cancel; }
    // A question with the buttons Yes and No; Yes or No. Where no Yes/No
    // question is made, the Yes/No/Cancel one is asked, Cancel meaning No.
    virtual EAnswer AskYesNo(const std::string& strText) {
        return AskYesNoCancel(strText) == EAnswer::Yes ? EAnswer::Yes : EAnswer::No;
    }

    // After a save that failed, before the tender is closed or replaced:
    // Yes runs Save As, Cancel keeps the tender as it is. The window shows
    // the two as buttons; where that is not made, a Yes/No question is
    // asked, No meaning Cancel.
    virtual EAnswer AskSaveAsOrCancel(const std::string& strText) {
        return AskYesNo(strText) == EAnswer::Yes ? EAnswer::Yes : EAnswer::Cancel;
    }

    // An Open (or Save) dialog; the chosen path, or nothing when the user
    // cancels.
    virtual std::optional<std::string> AskForFile(const CFileRequest& request) = 0;
    // Whether AskForFile can ever bring a file: false for a program without
    // dialogs, whose messages then do not ask the user to fetch one.
    virtual bool AsksForFiles() const { return true; }

    // The wait cursor, shown between the two calls (they nest).
    virtual void BeginWaitCursor() {}
    virtual void EndWaitCursor() {}

    // How far long work (reading a file, saving) has got: nDone of nTotal
    // units of the step it is in, reported every so often; an nTotal of 0
    // or less says the end is not known. The window may show it and let
    // itself be painted meanwhile.
    virtual void Progress(long long /*nDone*/, long long /*nTotal*/) {}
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

// Hands every call on to another interaction; a subclass changes the
// calls it has a reason to.
class CForwardingInteraction : public CUserInteraction {
public:
    explicit CForwardingInteraction(CUserInteraction& inner) : m_inner(inner) {}

    void Message(const std::string& strText, bool bBeep) override {
        m_inner.Message(strText, bBeep);
    }
    EAnswer AskYesNoCancel(const std::string& strText) override {
        return m_inner.AskYesNoCancel(strText);
    }
    EAnswer AskYesNo(const std::string& strText) override { return m_inner.AskYesNo(strText); }
    EAnswer AskSaveAsOrCancel(const std::string& strText) override {
        return m_inner.AskSaveAsOrCancel(strText);
    }
    std::optional<std::string> AskForFile(const CFileRequest& request) override {
        return m_inner.AskForFile(request);
    }
    bool AsksForFiles() const override { return m_inner.AsksForFiles(); }
    void BeginWaitCursor() override { m_inner.BeginWaitCursor(); }
    void EndWaitCursor() override { m_inner.EndWaitCursor(); }
    void Progress(long long nDone, long long nTotal) override { m_inner.Progress(nDone, nTotal); }

protected:
    CUserInteraction& m_inner;
};

// Hands every call on to another interaction and keeps the texts of the
// messages it passed, so that a routine can report what it told the user.
class CMessageLog : public CForwardingInteraction {
public:
    CMessageLog(CUserInteraction& inner, std::vector<std::string>& listMessages)
        : CForwardingInteraction(inner), m_listMessages(listMessages) {}

    void Message(const std::string& strText, bool bBeep) override {
        m_listMessages.push_back(strText);
        m_inner.Message(strText, bBeep);
    }

private:
    std::vector<std::string>& m_listMessages;
};

} // namespace tessaro
