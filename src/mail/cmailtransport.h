#pragma once
// The way to the user's mail program: a mail with subject, text and
// attachments is handed over and shown in the mail program's compose
// window, where the user adds the recipients and sends it.
//
// The mail command talks only to this interface; Linux uses xdg-email
// (CXdgEmailTransport), Windows Simple MAPI (CMapiMailTransport). Transports show nothing
// themselves: the command turns their results into messages.

#include <string>
#include <vector>

namespace tessaro {

struct CMailAttachment {
    std::string strPath;     // the file as it lies on disk
    std::string strFileName; // the name the mail program shows
};

struct CMailMessage {
    std::string strSubject;
    std::string strNoteText;
    std::vector<CMailAttachment> listAttachments; // in this order
};

class CMailTransport {
public:
    enum class ESendResult {
        HandedOver, // the mail program took the mail (or is still showing it)
        // The mail program took subject and text, but the way to it carries
        // no attachments (a mailto: link): the user attaches them by hand.
        HandedOverWithoutAttachments,
        NoMailProgram, // no mail program could be reached
        Failed,        // the mail program was reached but refused the mail
    };

    virtual ~CMailTransport() = default;

    // Whether a mail program can be reached at all. Asked before any file
    // is written for the mail.
    virtual bool IsAvailable() = 0;

    // Hands the mail to the mail program; the attachment files must exist.
    // Returns once the mail program has taken it, or has had long enough
    // to say that it will not.
    virtual ESendResult Send(const CMailMessage& message) = 0;
};

} // namespace tessaro
