/*
 * Feeds escaped reply texts to UnescapeUnicode and compares the CP936 bytes that come out. One
 * parameterized test body runs over the whole table, so a new case is just a new row. The rows
 * cover script string escapes, percent escapes, the {$} placeholder and texts that are not valid
 * literals.
 */
#include <gtest/gtest.h>

#include <string>

#include "text/reply_text.h"

#include "text/case_name.h"

namespace jiema {
namespace {

struct UnescapeCase {
  const char* name;
  std::string text;
  // Compared with its full length, NUL included: \x41 and octal \101 both give 'A', and \08 gives
  // a NUL followed by '8', four bytes in all.
  std::string expected;
};

class UnescapeUnicodeTest : public testing::TestWithParam<UnescapeCase> {};

TEST_P(UnescapeUnicodeTest, DecodesLikeTheScriptEngine) {
  EXPECT_EQ(UnescapeUnicode(GetParam().text), GetParam().expected);
}

// The fallback rows can be traced by hand: "a\nb" is 61 0A 62, the odd 62 is dropped, and 61 0A
// read as UTF-16LE is U+0A61, which CP936 lacks, hence "?". Likewise 61 62 is U+6261, whose CP936
// bytes are 92 4C.
INSTANTIATE_TEST_SUITE_P(
    Cases, UnescapeUnicodeTest,
    testing::Values(
        UnescapeCase{"Empty", "", ""},
        UnescapeCase{"LoginWord", "\\u767b\\u5f55\\u6210\\u529f", "\xB5\xC7\xC2\xBC\xB3\xC9\xB9\xA6"},
        UnescapeCase{"Slash", "\\/api", "/api"},
        UnescapeCase{"PlainTextUnchanged", "a\r\nb'c\r\n", "a\r\nb'c\r\n"},
        UnescapeCase{"PercentDecoded", "a%20b", "a b"},
        UnescapeCase{"RightQuoteBecomesApostrophe", "\\u2019\xA1\xAF", "''"},
        UnescapeCase{"EscapedQuote", R"({"message":"\"ok\""})", R"({"message":""ok""})"},
        UnescapeCase{"LeadingLoneCrDropped", "\rab", "ab"},
        // Expected values below were checked against node (eval of the literal, then unescape()).
        UnescapeCase{"HexAndLegacyOctal", "\\x41\\101\\08",
                     std::string("AA\0"
                                 "8",
                                 4)},
        UnescapeCase{"PercentForms", "%u4e2d%zz%4", "\xD6\xD0%zz%4"},
        UnescapeCase{"EscapedBackslashBeforeU", "\\\\u0041", "A"},
        UnescapeCase{"BracedEscapeIsNotAPercentEscape", "\\u{41}", "%u{41}"},
        UnescapeCase{"UnmappableBecomesQuestionMark", "\\u00e9\\u2028x", "\xA8\xA6?x"},
        UnescapeCase{"SurrogatePair", "\\ud83d\\ude00", "??"},
        UnescapeCase{"LineContinuation", "a\\\nb", "ab"},
        UnescapeCase{"PlaceholderTextBecomesCrLf", "{$}", "\r\n"},
        // Not a valid literal: the bytes are read as UTF-16LE instead (the odd last byte dropped).
        UnescapeCase{"LoneLfFallsBack", "a\nb", "?"},
        UnescapeCase{"BadHexEscapeFallsBack", "\\x4g", "\xB3\x81\xC6\xD3"},
        UnescapeCase{"TrailingBackslashFallsBack", "ab\\", "\x92L"},
        UnescapeCase{"LeadByteSwallowsCr", "\xA1\r\n", "?"}),
    CaseName());

}  // namespace
}  // namespace jiema
