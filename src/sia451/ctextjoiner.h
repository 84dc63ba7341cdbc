#pragma once
// Joins the 30-character text lines of a position into lines of about 60
// characters for the wide text view: as a rule two source lines become one,
// hyphenated words are closed up again and a separating blank is inserted.
//
// Text is UTF-8; lengths are counted in characters (code points), not bytes,
// so that a line with umlauts counts as the planner wrote it.

#include <string>
#include <string_view>

namespace tessaro {

class CTextJoiner {
public:
    // Joins strSource (lines separated by "\n"). nDashCount is the length of
    // the dash rule minus one: a source line whose first token begins with
    // "---" gets a rule of nDashCount + 1 dashes in front.
    CTextJoiner(std::string_view strSource, int nDashCount = 50);

    // The joined text; the source unchanged when any of its lines is longer
    // than 30 characters.
    const std::string& Result() const { return m_strResult; }
    // The joined text, moved out; the joiner holds nothing afterwards.
    std::string TakeResult() { return std::move(m_strResult); }

private:
    void Join(std::string_view strSource);

    int m_nDashCount;
    std::string m_strResult;
};

} // namespace tessaro
