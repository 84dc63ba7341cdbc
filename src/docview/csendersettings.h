#pragma once
// The contractor who sends the offer, as the settings keep it (section
// "Sender"): firm, address, phone, contact person and e-mail, and whether
// a save writes firm, phone and contact into the tender's end records (on
// unless the user turned it off, for tenders that must not change there).

#include "sia451/csiasender.h"

#include <string>

class QSettings;

namespace tessaro {

struct CSenderSettings {
    CSiaSender sender;
    std::string strAddress; // lines separated by "\n"
    std::string strEmail;
    bool bWriteToEndRecord = true;

    static CSenderSettings Load(QSettings& settings);
    void Save(QSettings& settings) const;
    // What a save writes into the end records: the sender, or nothing when
    // the option is off.
    CSiaSender ForSave() const { return bWriteToEndRecord ? sender : CSiaSender(); }
};

} // namespace tessaro
