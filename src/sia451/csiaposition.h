#pragma once
// The records of the bill of quantities: a position with its quantity lines
// and numbered text blocks. Only the reader creates them; the store owns the
// positions and each position owns its lines and blocks.

#include "sia451/csiacode.h"

#include <memory>
#include <string>
#include <vector>

namespace tessaro {

// One quantity line of a position (a G record of line type 6).
struct CSiaQuantityLine {
    // The quantity and the unit price as the file holds them: thousandths
    // and cents. The price is the only value written back, and only through
    // SetLinePrices.
    long long m_nQuantity = 0;
    long long m_nPriceCents = 0;
    int m_nPriceOffset = 0;          // byte offset of the price field in its file
    int m_nFileNo = 0;               // file of the set (1 for ".01S"); 0 is never written
    char m_chKind = 'A';             // quantity kind letter
    bool m_bPriceFieldWhole = false; // the file line holds the whole price field
    // The line has a price: its field in the file held digits, or the user
    // priced it. An unpriced line counts as 0 but is not written as 0.00:
    // the writer leaves its field as the planner sent it, or blanks it when
    // the user deleted the price.
    bool m_bPriced = false;
    // The hierarchy codes, level 1 to 8, each with the room its field needs.
    // Level 1 is the chapter label: a catalogue number of 5 bytes and the
    // point a BKP or SKP number gets, or a chapter number.
    CSiaCode<SiaCodeCapacity(5) + 1> m_strChapter;
    CSiaCode<SiaCodeCapacity(6)> m_strOgl;
    CSiaCode<SiaCodeCapacity(6)> m_strPsl;
    CSiaCode<SiaCodeCapacity(3)> m_strVarg;
    CSiaCode<SiaCodeCapacity(3)> m_strVar;
    CSiaCode<SiaCodeCapacity(7)> m_strLnr;
    CSiaCode<SiaCodeCapacity(6)> m_strEkg;
    CSiaCode<SiaCodeCapacity(6)> m_strEt;
};

// One numbered additional text of a position (text block number above 0).
struct CSiaTextBlock {
    int m_nNumber = -1;
    std::string m_strText; // lines separated by "\n"
    int m_nLines = 1;
};

// The members are ordered by size, so that a position takes no padding: a
// large tender holds 100,000 of them.
struct CSiaPosition {
    std::string m_strKey;        // "%03d %03d.%03d"
    std::string m_strTitle;      // text of the position header record
    std::string m_strText;       // full text, lines separated by "\n"
    std::string m_strJoinedText; // the text joined into lines of about 60 characters
    std::vector<std::unique_ptr<CSiaQuantityLine>> m_listQuantities; // file order
    std::vector<std::unique_ptr<CSiaTextBlock>> m_listTextBlocks;    // order of first appearance
    int m_nTextLines = 0;
    int m_nJoinedLines = 0;
    CSiaCode<SiaCodeCapacity(2)> m_strUnit;
    CSiaCode<1> m_strMarker; // "R" for a reserve position (a 9 in the key)
    // m_strJoinedText was joined from m_strText as it is now. Whoever
    // changes m_strText clears it (see CSiaStore::JoinAllTexts).
    bool m_bTextJoined = false;
};

} // namespace tessaro
