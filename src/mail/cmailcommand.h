#pragma once
// The command "E-Mail-Nachricht": the saved tender goes to the user's mail
// program under the project designation as subject. A tender of one file
// travels as two attachments, a copy of the tender file and a packed file
// of it (with the hierarchy file when the tender has one). A set of several
// files travels as a copy of each of its files and of its compressed
// hierarchy file when it has one: a packed file holds one tender file
// only. The user adds the recipients and sends the mail in the mail program.
//
// The attachments are written to the folder "SIAEMail" in the private
// temporary folder (PrivateTempFolder), named after the tender file:
// name + ".01S" and name + ".VSIA" (name + ".01S", ".02S", … and ".01E" for
// a set), where name is m_strFileName up to its last ".". Every send
// replaces them; they stay afterwards, as some mail programs read them only
// when the mail goes out.
//
// Every failure is shown here, with a beep, and ends the command:
//   1040 the document has unsaved changes (nothing is written);
//   1039 the private folder or the mail folder cannot be made;
//   1038 no mail program can be reached (checked before any file is
//        written), or the mail program did not take the mail;
//   1600 (no failure, and no beep) the mail went out without its
//        attachments, which the user attaches by hand: their paths;
//   1036 a tender file or the hierarchy file cannot be copied, or the
//        tender cannot be packed (the packing reports its own failures);
//        no mail is opened then.

#include "mail/cmailtransport.h"
#include "sia451/csiastore.h"
#include "sia451/cuserinteraction.h"

#include <string>

namespace tessaro {

class CMailCommand {
public:
    // The text of every mail: a line feed, seven blanks, a line feed.
    static constexpr char kNoteText[] = "\n       \n";
    // The text of the mail of this tender: kNoteText, then for a tender
    // with conditions its offer sum on a line ("Angebot inkl. MWST
    // 1'234.55").
    static std::string NoteText(const CSiaStore& store);

    CMailCommand(const CSiaStore& store, CUserInteraction& ui, CMailTransport& transport);

    // Runs the command; bModified is the document's modified flag. True
    // when the mail was handed to the mail program.
    bool Run(bool bModified);

    // The name of the attachments: strFileName up to its last "." (all of
    // it when it has none).
    static std::string AttachmentName(const std::string& strFileName);

private:
    // The folder "SIAEMail" in the private temporary folder, created when
    // missing; empty after a failure (message shown).
    std::string MailFolder();
    // Copies the tender file (file 1 of the set) to strCopyPath; false
    // after a message.
    bool CopyTender(const std::string& strCopyPath);
    // Copies a file to strCopyPath, never through a link standing there;
    // false after a message.
    bool CopyFile(const std::string& strSource, const std::string& strCopyPath);
    // Copies every file of a set of several, and its hierarchy file, into
    // strFolder and lists them in message; false after a message.
    bool AttachSet(const std::string& strFolder, const std::string& strName, CMailMessage& message);
    // Hands the message to the mail program; false after a message.
    bool Send(const CMailMessage& message);

    const CSiaStore& m_store;
    CUserInteraction& m_ui;
    CMailTransport& m_transport;
};

} // namespace tessaro
