#include "sia451/csiasender.h"

#include "sia451/ccodepage.h"

namespace tessaro {

namespace {

// One field: code page 850, control characters as blanks, cut or padded.
std::string Field(const std::string& strText, size_t nWidth) {
    std::string strBytes = Utf8ToCp850(strText);
    for (char& ch : strBytes)
        if (static_cast<unsigned char>(ch) < 0x20 || ch == 0x7F)
            ch = ' ';
    strBytes.resize(nWidth, ' ');
    return strBytes;
}

} // namespace

std::string SenderFieldBytes(const CSiaSender& sender) {
    return Field(sender.m_strFirm, 30) + Field(sender.m_strPhone, 20) +
           Field(sender.m_strContact, 20);
}

} // namespace tessaro
