#pragma once
// The texts of the resource table as Qt strings, for the program's windows.

#include "res/cresourcetable.h"

#include <QString>

namespace tessaro {

// The text with the id in the language of the user interface.
inline QString ResourceText(int nId) {
    return QString::fromStdString(CResourceTable::Text(nId));
}

} // namespace tessaro
