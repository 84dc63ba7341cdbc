// The short text type of the quantity lines' codes: texts on both sides of
// the in-place limit survive copies, moves and assignments, also from their
// own contents, and compare like the strings they hold.

#include "sia451/csiacode.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace tessaro {
namespace {

std::vector<std::string> Samples() {
    return {"",
            "A",
            "211.1",
            "1234567",
            std::string(CSiaCode::kInlineSize, 'x'),         // the longest held in place
            std::string(CSiaCode::kInlineSize + 1, 'y'),     // the shortest on the heap
            "\xE2\x95\x94\xE2\x95\x97\xC3\xBC\xC3\xA4\xE2\x95\x9A\xE2\x95\x9D", // 6 characters, 16 bytes
            std::string("a\0b", 3),
            std::string(1000, 'z')};
}

TEST(SiaCode, KeepsEveryTextThroughCopyMoveAndAssignment) {
    for (const std::string& str : Samples()) {
        SCOPED_TRACE("size " + std::to_string(str.size()));
        CSiaCode code(str);
        EXPECT_EQ(code.View(), str);
        EXPECT_EQ(code.size(), str.size());
        EXPECT_EQ(code.empty(), str.empty());
        EXPECT_EQ(code.Str(), str);

        CSiaCode copy(code);
        EXPECT_EQ(copy, code);
        EXPECT_EQ(code.View(), str);

        CSiaCode moved(std::move(copy));
        EXPECT_EQ(moved.View(), str);
        EXPECT_TRUE(copy.empty()); // NOLINT(bugprone-use-after-move): moved-from is empty

        // Every other sample assigned over it, then back.
        for (const std::string& strOther : Samples()) {
            CSiaCode target(strOther);
            target = code;
            EXPECT_EQ(target.View(), str);
            target = CSiaCode(strOther);
            EXPECT_EQ(target.View(), strOther);
            target = std::string_view(str);
            EXPECT_EQ(target.View(), str);
        }

        // From itself and from a part of its own text.
        CSiaCode self(str);
        self = self;
        EXPECT_EQ(self.View(), str);
        self = self.View().substr(str.size() / 2);
        EXPECT_EQ(self.View(), str.substr(str.size() / 2));

        code.clear();
        EXPECT_TRUE(code.empty());
        EXPECT_EQ(code.View(), "");
    }
}

TEST(SiaCode, ComparesLikeItsText) {
    const CSiaCode a("211.1"), b("211.2"), c(std::string(20, 'c'));
    EXPECT_TRUE(a == "211.1");
    EXPECT_TRUE(a == std::string("211.1"));
    EXPECT_TRUE(std::string("211.1") == a);
    EXPECT_FALSE(a == b);
    EXPECT_TRUE(a < b);
    EXPECT_TRUE(b < c);
    EXPECT_TRUE(c == std::string(20, 'c'));
    EXPECT_FALSE(CSiaCode("") == " ");
}

} // namespace
} // namespace tessaro
