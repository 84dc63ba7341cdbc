/*
 * Load and Save use the same group and keys, so a key renamed in one must be renamed in the other.
 */
#include "docview/csendersettings.h"

#include <QSettings>

namespace tessaro {

namespace {

// A missing key gives an empty string.
std::string Text(QSettings& settings, const char* pszKey) {
    return settings.value(pszKey).toString().toStdString();
}

} // namespace

CSenderSettings CSenderSettings::Load(QSettings& settings) {
    CSenderSettings sender;
    settings.beginGroup("Sender");
    sender.sender.m_strFirm = Text(settings, "Firm");
    sender.sender.m_strPhone = Text(settings, "Phone");
    sender.sender.m_strContact = Text(settings, "Contact");
    sender.strAddress = Text(settings, "Address");
    sender.strEmail = Text(settings, "Email");
    // The default applies while the key has not been stored yet.
    sender.bWriteToEndRecord = settings.value("WriteToEndRecord", true).toBool();
    // Closes the group, or the caller's next keys would land under "Sender".
    settings.endGroup();
    return sender;
}

void CSenderSettings::Save(QSettings& settings) const {
    settings.beginGroup("Sender");
    settings.setValue("Firm", QString::fromStdString(sender.m_strFirm));
    settings.setValue("Phone", QString::fromStdString(sender.m_strPhone));
    settings.setValue("Contact", QString::fromStdString(sender.m_strContact));
    settings.setValue("Address", QString::fromStdString(strAddress));
    settings.setValue("Email", QString::fromStdString(strEmail));
    settings.setValue("WriteToEndRecord", bWriteToEndRecord);
    settings.endGroup();
    // Writes the values out now instead of leaving it to a later moment of Qt's choosing.
    settings.sync();
}

} // namespace tessaro
