#pragma once
// The mail transport of Windows: Simple MAPI, loaded at run time from
// "MAPI32.DLL" (nothing is linked against it). MAPILogon (with MAPI_LOGON_UI,
// so that the mail program may ask for a profile), then MAPISendMail with
// MAPI_DIALOG: the mail program's compose window opens with the subject,
// the text and the attachments, each at a position on a blank of the text,
// and no recipients; MAPILogoff when the library has it. MAPISendMailW
// (Windows 8 and later) is taken when the library has it, so that paths and
// subjects outside the ANSI code page reach the mail program unchanged.
//
// Without a mail program behind Simple MAPI (no MAPI32.DLL, no
// MAPISendMail in it, or no mail program registered with the system) the
// mail goes as a mailto: link with subject and text to the program the
// system opens mailto: links with; such a link cannot carry attachments, so
// the folder that holds them is opened beside it, and Send says so
// (HandedOverWithoutAttachments) for the command to tell the user.
//
// Send results:
//   HandedOver                    MAPISendMail returned 0, or the user
//                                 abandoned the mail in the compose window
//   HandedOverWithoutAttachments  the mailto: link was opened
//   NoMailProgram                 MAPILogon failed (the user cancelled the
//                                 profile), or no program takes mailto:
//   Failed                        MAPISendMail returned another error

#include "mail/cmailtransport.h"

#include <QString>
#include <QUrl>

namespace tessaro {

class CMapiMailTransport : public CMailTransport {
public:
    // How the last Send went to the mail program.
    enum class EWay { None, Mapi, Mailto };

    // strLibrary is the Simple MAPI library; bAskSystem whether the system
    // must name a mail program (HKEY_CURRENT_USER or HKEY_LOCAL_MACHINE
    // Software\Clients\Mail) before the library is used: the system's
    // MAPI32.DLL exists without one, and then only shows an error. Tests
    // name a library of their own and do not ask.
    explicit CMapiMailTransport(QString strLibrary = QStringLiteral("MAPI32.DLL"),
                                bool bAskSystem = true);

    bool IsAvailable() override;
    ESendResult Send(const CMailMessage& message) override;

    EWay LastWay() const { return m_eLastWay; }

    // The mailto: link of a message: subject and text, no recipient.
    static QUrl MailtoUrl(const CMailMessage& message);

private:
    // Whether the library can be loaded and has MAPISendMail, and a mail
    // program is registered (when asked).
    bool HasMapi() const;
    ESendResult SendWithMapi(const CMailMessage& message);
    ESendResult SendWithMailto(const CMailMessage& message);

    QString m_strLibrary;
    bool m_bAskSystem;
    EWay m_eLastWay = EWay::None;
};

} // namespace tessaro
