#pragma once
// The contractor who sends the offer, as a save writes it into the sender
// fields of the end (Z) record of each file of the set: the firm in columns
// 138-167, the phone in columns 168-187 and the contact person in columns
// 188-207. A planner's tender holds the planner's firm there, which an
// importer reads as the document's sender.

#include <string>

namespace tessaro {

struct CSiaSender {
    std::string m_strFirm; // UTF-8
    std::string m_strPhone;
    std::string m_strContact;

    // A sender is set when any of its fields is; an empty one writes
    // nothing.
    bool IsSet() const {
        return !m_strFirm.empty() || !m_strPhone.empty() || !m_strContact.empty();
    }
};

// First byte of the sender fields within the end record's line (column
// 138), and their width together (to column 207).
constexpr int kSenderOffset = 137;
constexpr int kSenderWidth = 70;

// The 70 bytes of columns 138-207: each field in code page 850, cut to its
// width and padded with blanks; line feeds and other control characters
// become blanks.
std::string SenderFieldBytes(const CSiaSender& sender);

} // namespace tessaro
