// The code-page table against what is known of code page 850: a table of
// characters on every platform, and on Linux every byte against the
// system's converter.

#include "sia451/ccodepage.h"

#include <gtest/gtest.h>

#include <string>

#ifndef _WIN32
#include <iconv.h>
#endif

using namespace tessaro;

namespace {

struct CCodeCase {
    const char* pszCp850;
    const char* pszUtf8;
};

class CodePageCase : public ::testing::TestWithParam<CCodeCase> {};

TEST_P(CodePageCase, ConvertsBothWays) {
    const CCodeCase& c = GetParam();
    EXPECT_EQ(Cp850ToUtf8(c.pszCp850), c.pszUtf8);
    EXPECT_EQ(Utf8ToCp850(c.pszUtf8), c.pszCp850);
}

// The letters of the three languages, the first and last of the table and
// a few that lie far from Latin-1.
INSTANTIATE_TEST_SUITE_P(
    Letters, CodePageCase,
    ::testing::Values(CCodeCase{"Gr\x81tacker", "Gr\xC3\xBCtacker"},
                      CCodeCase{"\x80", "\xC3\x87"},                                     // Ç
                      CCodeCase{"\x8E\x99\x9A\xE1", "\xC3\x84\xC3\x96\xC3\x9C\xC3\x9F"}, // ÄÖÜß
                      CCodeCase{"\x82\x8A\x85\x88\x87", "\xC3\xA9\xC3\xA8\xC3\xA0\xC3\xAA\xC3\xA7"},
                      CCodeCase{"\x95\x97\x8D", "\xC3\xB2\xC3\xB9\xC3\xAC"}, // òùì
                      CCodeCase{"\x9F", "\xC6\x92"},                         // ƒ
                      CCodeCase{"\xD5", "\xC4\xB1"},                         // dotless i
                      CCodeCase{"\xC4\xB3", "\xE2\x94\x80\xE2\x94\x82"},     // box lines
                      CCodeCase{"\xF2", "\xE2\x80\x97"},                     // double low line
                      CCodeCase{"\xFE", "\xE2\x96\xA0"},                     // black square
                      CCodeCase{"\xFF", "\xC2\xA0"}));                       // no-break space

TEST(CodePage, CharactersOutsideTheCodePageBecomeQuestionMarks) {
    EXPECT_EQ(Utf8ToCp850("\xE2\x82\xAC"), "?"); // the euro sign is not in 850
    EXPECT_EQ(Utf8ToCp850("a\xFF"
                          "b"),
              "a?b"); // not UTF-8
}

TEST(CodePage, EveryByteGoesThereAndBack) {
    for (int n = 0; n < 256; ++n) {
        const std::string strByte(1, static_cast<char>(n));
        EXPECT_EQ(Utf8ToCp850(Cp850ToUtf8(strByte)), strByte) << n;
    }
}

// The table is written out in the program; the system's converter knows the
// code page too, and every byte must come out the same.
TEST(CodePage, TableMatchesTheSystemConverter) {
#ifdef _WIN32
    GTEST_SKIP() << "iconv, the converter compared with, is a Linux library";
#else
    iconv_t cd = iconv_open("UTF-8", "IBM850");
    ASSERT_NE(cd, reinterpret_cast<iconv_t>(-1));
    for (int n = 0; n < 256; ++n) {
        char chIn = static_cast<char>(n);
        char szOut[8] = {};
        char* pIn = &chIn;
        size_t nIn = 1;
        char* pOut = szOut;
        size_t nOut = sizeof(szOut);
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(iconv(cd, &pIn, &nIn, &pOut, &nOut), static_cast<size_t>(-1)) << n;
        EXPECT_EQ(Cp850ToUtf8(std::string(1, chIn)), std::string(szOut, pOut)) << n;
    }
    iconv_close(cd);
#endif
}

} // namespace
