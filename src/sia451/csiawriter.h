#pragma once
// Writes the unit prices of the store back into the tender files they were
// read from: each price into its 13-character field, and "C" into the file
// kind of each file's header record. Nothing else in a file changes: not a
// byte, not its name, not its length.
//
// A set is never left half-saved by a check: every file is found, every
// price and every field it will overwrite is checked before the first file
// is written. Each file is then patched in a copy that replaces the
// original atomically, with the original's permissions. Errors are shown
// through the user interaction; SaveSiaFile returns false after a failure,
// and the document then stays modified.

#include "sia451/csiastore.h"
#include "sia451/cuserinteraction.h"

#include <functional>
#include <string>
#include <vector>

namespace tessaro {

// The system calls that replace one file, in the order they are made.
enum class ESaveStep { CreateTemp, Write, Chmod, Chown, Sync, Close, Rename };

struct CSiaSaveHooks {
    // Lays out the columns only, which leaves the grid without rows (after a
    // cancelled file dialog has emptied the store).
    std::function<void()> fnLayoutColumns;
    // The save is complete: clean the title and clear the modified flag.
    std::function<void()> fnSaved;
    // For fault tests: asked before each system call that replaces file
    // nFile of the set (each write() of it, too). Zero lets the call go
    // ahead; anything else is an errno value, and the call fails with it as
    // if the system had refused (a failed close still closes).
    std::function<int(ESaveStep eStep, int nFile)> fnFailStep;
};

class CSiaWriter {
public:
    CSiaWriter(CSiaStore& store, CUserInteraction& ui, CSiaSaveHooks hooks = {});

    bool SaveSiaFile();

private:
    struct CPriceField {
        int nOffset;
        double dPrice;
        std::string strKey;
    };
    struct CSetFile {
        int nFile;
        std::string strPath;
        std::vector<CPriceField> listFields;
    };

    bool FindFiles(std::vector<CSetFile>& listFiles);
    bool CollectPrices(std::vector<CSetFile>& listFiles);
    bool CheckFile(const CSetFile& file, const std::string& strBytes);
    bool WriteFile(const CSetFile& file, std::string& strBytes);
    bool MayRun(ESaveStep eStep, int nFile) const;

    CSiaStore& m_store;
    CUserInteraction& m_ui;
    CSiaSaveHooks m_hooks;
};

// The 13 characters of a price field: "+" (zero and above) or "-" (below
// zero), then the absolute value in hundredths with twelve digits. Empty when
// the price does not fit (10 000 000 000 or more) or is not a number.
std::string FormatPriceField(double dPrice);

} // namespace tessaro
