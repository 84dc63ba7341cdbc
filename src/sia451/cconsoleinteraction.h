#pragma once
// The user interaction of a program without dialogs (the command-line tool,
// the window's screenshot mode): messages go to stderr, and a question for a
// file is answered with "cancel" — a script cannot insert the next diskette.

#include "sia451/cuserinteraction.h"

#include <iostream>

namespace tessaro {

class CConsoleInteraction : public CUserInteraction {
public:
    void Message(const std::string& strText, bool /*bBeep*/) override {
        std::cerr << strText << '\n';
        m_bMessageShown = true;
    }
    std::optional<std::string> AskForFile(const CFileRequest& /*request*/) override {
        return std::nullopt;
    }
    bool AsksForFiles() const override { return false; }

    bool MessageShown() const { return m_bMessageShown; }

private:
    bool m_bMessageShown = false;
};

} // namespace tessaro
