// The short text type of the records' codes: every code field the reader can
// meet fits in place, a text beyond the capacity is refused and never cut,
// and a code compares like the string it holds.

#include "sia451/ccodepage.h"
#include "sia451/csiaposition.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace tessaro {
namespace {

// The codes of a quantity line, each with the room of its field.
using CLnrCode = decltype(CSiaQuantityLine::m_strLnr);
using CChapterCode = decltype(CSiaQuantityLine::m_strChapter);

TEST(SiaCode, HoldsTextsUpToItsCapacity) {
    const std::string arrSamples[] = {
        "", "A", "211.1", "1234567", std::string("a\0b", 3), std::string(CLnrCode::kCapacity, 'x'),
        // The widest code field (7 bytes) of box-drawing characters, 3 bytes each in UTF-8.
        Cp850ToUtf8(std::string(7, '\xC9'))};
    for (const std::string& str : arrSamples) {
        SCOPED_TRACE("size " + std::to_string(str.size()));
        CLnrCode code(str);
        EXPECT_EQ(code.View(), str);
        EXPECT_EQ(code.Str(), str);
        EXPECT_EQ(code.size(), str.size());
        EXPECT_EQ(code.empty(), str.empty());
        CLnrCode copy;
        copy = code;
        EXPECT_EQ(copy, code);
        // From a part of its own text.
        code = code.View().substr(str.size() / 2);
        EXPECT_EQ(code.View(), std::string_view(str).substr(str.size() / 2));
        code.clear();
        EXPECT_TRUE(code.empty());
    }
}

// What the reader makes of the widest fields fits, in every code of a line
// and of a position.
TEST(SiaCode, EveryFieldTakesItsWidestText) {
    auto widest = [](size_t nWidth) { return Cp850ToUtf8(std::string(nWidth, '\xC9')); };
    CSiaQuantityLine line;
    EXPECT_NO_THROW(line.m_strChapter = widest(3) + "." + widest(2));
    EXPECT_NO_THROW(line.m_strOgl = widest(6));
    EXPECT_NO_THROW(line.m_strPsl = widest(6));
    EXPECT_NO_THROW(line.m_strVarg = widest(3));
    EXPECT_NO_THROW(line.m_strVar = widest(3));
    EXPECT_NO_THROW(line.m_strLnr = widest(7));
    EXPECT_NO_THROW(line.m_strEkg = widest(6));
    EXPECT_NO_THROW(line.m_strEt = widest(6));
    CSiaPosition position;
    EXPECT_NO_THROW(position.m_strUnit = widest(2));
    EXPECT_NO_THROW(position.m_strMarker = "R");
    EXPECT_EQ(line.m_strLnr.View(), widest(7));
}

TEST(SiaCode, RefusesALongerTextAndKeepsItsOwn) {
    CChapterCode code("211.1");
    EXPECT_THROW(code = std::string(CChapterCode::kCapacity + 1, 'y'), std::length_error);
    EXPECT_EQ(code.View(), "211.1");
    EXPECT_THROW(CChapterCode(std::string(100, 'z')), std::length_error);
}

TEST(SiaCode, ComparesLikeItsText) {
    const CLnrCode a("211.1"), b("211.2"), c(std::string(20, 'c'));
    EXPECT_TRUE(a == "211.1");
    EXPECT_TRUE(a == std::string("211.1"));
    EXPECT_TRUE(std::string("211.1") == a);
    EXPECT_FALSE(a == b);
    EXPECT_TRUE(a < b);
    EXPECT_TRUE(b < c);
    EXPECT_FALSE(CLnrCode("") == " ");
    EXPECT_TRUE(CLnrCode("21") < CLnrCode("211"));
}

} // namespace
} // namespace tessaro
