#pragma once
// Finds positions of the open tender by a typed text or a typed position
// number, for the find bar of the view.
//
// A text is found in a position's key, title, full text (also as joined for
// the wide text area, so that a word hyphenated across two lines is found
// whole), text blocks, and in the titles of the hierarchy codes its quantity
// lines carry (chapter, OGL/PSL, VARG/VAR, EKG, ET). The comparison ignores
// case and accents: "grutacker" finds "Grütacker", "aussentur" "Aussentüren".
//
// The finder keeps a folded copy of every position's searchable text, so
// that a search as the user types is a plain scan. It holds pointers to the
// store's positions: whoever replaces the store's positions or their texts
// (a new tender, a merged hierarchy file) calls Clear or Index again.

#include "sia451/csiastore.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace tessaro {

class CPositionFinder {
public:
    // A text as the search compares it: accents dropped (the combining marks
    // of its canonical decomposition), ligatures and "ß" spelt out, case
    // folded, and every run of white space made one blank.
    static QString Fold(const QString& strText);

    // The searchable fields of a position, not folded; and the same as one
    // text, a field per line.
    static QStringList SearchFields(const CSiaStore& store, const CSiaPosition& position);
    static QString SearchText(const CSiaStore& store, const CSiaPosition& position);

    // Reads the searchable text of every position in display order.
    void Index(const CSiaStore& store);
    void Clear();
    bool IsIndexed() const { return m_bIndexed; }

    // The positions whose searchable text contains the query (folded), in
    // display order; none for a query of blanks only.
    std::vector<const CSiaPosition*> Find(const QString& strQuery) const;

    // The positions, in display order, whose number starts with the digits
    // of strTyped ("211 151.200", "211151200", "211 151", "211"): blanks,
    // points and apostrophes are left out, and the rest must be one to nine
    // digits. Nine digits name one position; fewer are a prefix (a chapter,
    // or a chapter and a position). None for anything else.
    static std::vector<const CSiaPosition*> PositionsWithNumber(const CSiaStore& store,
                                                                const QString& strTyped);

private:
    struct CEntry {
        const CSiaPosition* pPosition = nullptr;
        QString strFolded;
    };
    std::vector<CEntry> m_listEntries;
    bool m_bIndexed = false;
};

} // namespace tessaro
