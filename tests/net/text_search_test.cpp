/*
 * Runs FindText, FindTextReverse and ReplaceText on byte strings in a double-byte code page, where
 * a lead byte and its trail byte form one character. Positions count bytes from 1, and -1 means no
 * match. Both searches share one case type and read its start differently: forward it is the first
 * byte where a match may begin, in reverse the match has to end before it. A match may begin only
 * on a character boundary, and the boundaries are found from the beginning of the text.
 */
#include "net/text_search.h"

#include <gtest/gtest.h>

#include <string>

#include "net/case_name.h"

namespace jiema {
namespace {

// The text and needle are strings, not char pointers, so a case can hold NUL bytes by giving the
// length. Start and expected are byte positions from 1.
struct SearchCase {
  const char* name;
  std::string text;
  std::string needle;
  int start;
  bool ignoreCase;
  int expected;
};

class FindTextTest : public testing::TestWithParam<SearchCase> {};

// In \x81 A A the first A is a trail byte, so the match is at 3. In \xB5\xC7\xC2\xBC the bytes
// \xC7\xC2 occur at 2, inside a character, and give -1. A start below 1 counts as 1, and a lead
// byte with nothing after it is a character of its own.
TEST_P(FindTextTest, FindsFirstMatchOnACharacterBoundary) {
  const SearchCase& c = GetParam();
  EXPECT_EQ(FindText(c.text, c.needle, c.start, c.ignoreCase), c.expected);
}

// "\xB5\xC7" and "\xC2\xBC" are double-byte characters; "\x81\x41" has the trail byte 'A'.
INSTANTIATE_TEST_SUITE_P(
    Cases, FindTextTest,
    testing::Values(SearchCase{"Plain", "abcabc", "bc", 1, false, 2},
                    SearchCase{"FromStart", "abcabc", "bc", 3, false, 5},
                    SearchCase{"StartBelowOne", "abc", "a", -5, false, 1},
                    SearchCase{"StartPastEnd", "abc", "c", 4, false, -1},
                    SearchCase{"StartOnLastByte", "abc", "c", 3, false, 3},
                    SearchCase{"NotFound", "abc", "x", 1, false, -1},
                    SearchCase{"EmptyNeedle", "abc", "", 1, false, -1},
                    SearchCase{"EmptyText", "", "a", 1, false, -1},
                    SearchCase{"NeedleLongerThanText", "ab", "abc", 1, false, -1},
                    SearchCase{"CaseSensitiveByDefault", "xABC", "abc", 1, false, -1},
                    SearchCase{"IgnoreCase", "xABC", "abc", 1, true, 2},
                    SearchCase{"TrailByteIsNotABoundary",
                               "\x81"
                               "A"
                               "A",
                               "A", 1, false, 3},
                    SearchCase{"TrailByteNotFoldedEither",
                               "\x81"
                               "a"
                               "xA",
                               "A", 1, true, 4},
                    SearchCase{"TrailByteMatchesOnlyExactly",
                               "\x81"
                               "A",
                               "\x81"
                               "a",
                               1, true, -1},
                    SearchCase{"DoubleByteNeedle", "a\xB5\xC7\xC2\xBC", "\xC2\xBC", 1, false, 4},
                    SearchCase{"StraddlingMatchSkipped", "\xB5\xC7\xC2\xBC", "\xC7\xC2", 1, false, -1},
                    SearchCase{"LeadByteAtEnd", "ab\xB5", "\xB5", 1, false, 3},
                    SearchCase{"NulBytes", std::string("a\0b\0c", 5), std::string("\0c", 2), 1, false, 4}),
    CaseName());

class FindTextReverseTest : public testing::TestWithParam<SearchCase> {};

// In a--b--c the needle lies at bytes 2-3 and 5-6. Start 7 accepts the match at 5, but start 6
// would cut into it, so the answer is 2. Overlapping matches count: aa in aaaa is found at 3.
TEST_P(FindTextReverseTest, FindsLastMatchBeforeStart) {
  const SearchCase& c = GetParam();
  EXPECT_EQ(FindTextReverse(c.text, c.needle, c.start, c.ignoreCase), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, FindTextReverseTest,
                         testing::Values(SearchCase{"WholeText", "a--b--c", "--", kTextEnd, false, 5},
                                         SearchCase{"OnePastEnd", "a--b--c", "--", 8, false, 5},
                                         SearchCase{"MatchMustEndBeforeStart", "a--b--c", "--", 6, false, 2},
                                         SearchCase{"MatchEndingJustBeforeStart", "a--b--c", "--", 7, false,
                                                    5},
                                         SearchCase{"StartOne", "abc", "a", 1, false, -1},
                                         SearchCase{"NotFound", "abc", "x", kTextEnd, false, -1},
                                         SearchCase{"IgnoreCase", "aXbx", "X", kTextEnd, true, 4},
                                         SearchCase{"BoundariesFromTheBeginning",
                                                    "\x81"
                                                    "A"
                                                    "\x81"
                                                    "A",
                                                    "A", kTextEnd, false, -1},
                                         SearchCase{"Overlapping", "aaaa", "aa", kTextEnd, false, 3}),
                         CaseName());

TEST(ReplaceTextTest, ReplacesWholeCharactersLeftToRight) {
  EXPECT_EQ(ReplaceText("a#b#c", "#", "\""), "a\"b\"c");
  // Replacement resumes after the match, so the four letters hold two matches, not three.
  EXPECT_EQ(ReplaceText("aaaa", "aa", "b"), "bb");
  EXPECT_EQ(ReplaceText("\x81#x#", "#", "!"), "\x81#x!");  // '#' after a lead byte is a trail byte
  // An empty needle matches nothing and the text comes back unchanged.
  EXPECT_EQ(ReplaceText("abc", "", "x"), "abc");
  EXPECT_EQ(ReplaceText("", "a", "x"), "");
}

}  // namespace
}  // namespace jiema
