/*
 * Drives RegexObject and TrimLineBreaks with short literal texts. In each RegexObject test, Create
 * compiles a pattern and runs it over a subject, and the getters and Replace then read the result
 * that Create left in the object. Matches and groups are numbered from 1, while reported positions
 * are byte offsets from 0. Chinese text appears as escaped double-byte sequences, so the expected
 * offsets do not depend on this source file's encoding. TrimLineBreaks is checked by a table whose
 * rows name their own cases.
 */
#include "text/regex_object.h"

#include <gtest/gtest.h>

#include <string>

#include "text/case_name.h"

namespace jiema {
namespace {

TEST(RegexObjectTest, EmptyBeforeCreate) {
  RegexObject regex;
  // Starts at a value no lookup would give here, to show that a missing match leaves the caller's
  // variable untouched.
  int position = 7;
  EXPECT_EQ(regex.GetPattern(), "");
  EXPECT_EQ(regex.MatchCount(), 0);
  EXPECT_EQ(regex.MatchText(1, &position), "");
  EXPECT_EQ(position, 7);
  EXPECT_EQ(regex.SubMatchText(1, 1), "");
  EXPECT_EQ(regex.SubMatchCount(), 0);
  EXPECT_EQ(regex.Replace("x"), "");
}

TEST(RegexObjectTest, PatternThatMatchesNothing) {
  RegexObject regex;
  EXPECT_TRUE(regex.Create("z+", "abc"));
  EXPECT_EQ(regex.MatchCount(), 0);
  EXPECT_EQ(regex.SubMatchCount(), 0);
  // With no match the subject comes back whole, unlike the empty string given before Create or
  // after a failed one.
  EXPECT_EQ(regex.Replace("x"), "abc");
}

TEST(RegexObjectTest, InvalidPatternFails) {
  RegexObject regex;
  // Succeeds first, so the checks below also show that a failed Create drops the earlier match yet
  // keeps the rejected pattern text.
  EXPECT_TRUE(regex.Create("a", "a"));
  EXPECT_FALSE(regex.Create("(a", "a"));
  EXPECT_EQ(regex.GetPattern(), "(a");
  EXPECT_EQ(regex.MatchCount(), 0);
  EXPECT_EQ(regex.MatchText(1), "");
  EXPECT_EQ(regex.Replace(""), "");
}

TEST(RegexObjectTest, DefaultsIgnoreCaseMultilineGlobal) {
  RegexObject regex;
  // ^ and $ hold at each line's edges: lines one and two match, while in "xab" the x keeps ab from
  // starting its line.
  ASSERT_TRUE(regex.Create("^ab$", "AB\nab\nxab"));
  EXPECT_EQ(regex.MatchCount(), 2);
  EXPECT_EQ(regex.MatchText(1), "AB");
  EXPECT_EQ(regex.MatchText(2), "ab");
  EXPECT_EQ(regex.Replace("-"), "-\n-\nxab");
}

TEST(RegexObjectTest, OptionsOff) {
  RegexObject regex;
  ASSERT_TRUE(regex.Create("^ab$", "AB\nab", true, false, false));
  EXPECT_EQ(regex.MatchCount(), 0);
  ASSERT_TRUE(regex.Create("b", "abAB", true, true, false));
  EXPECT_EQ(regex.MatchCount(), 1);
  EXPECT_EQ(regex.Replace("x"), "axAB");
  // The fifth argument is off, so replacing stops after the first match; the defaults below also
  // reach the capital B.
  ASSERT_TRUE(regex.Create("b", "abAB", false, true, false));
  EXPECT_EQ(regex.Replace("x"), "axAB");
  ASSERT_TRUE(regex.Create("b", "abAB"));
  EXPECT_EQ(regex.Replace("x"), "axAx");
}

TEST(RegexObjectTest, DotNeverMatchesALineBreak) {
  RegexObject regex;
  ASSERT_TRUE(regex.Create("a.b", "a\nb a\rb axb"));
  EXPECT_EQ(regex.MatchCount(), 1);
  EXPECT_EQ(regex.MatchText(1), "axb");
}

TEST(RegexObjectTest, QuotePlaceholder) {
  RegexObject regex;
  // The literal is split because a hex escape takes every hex digit after it, and b is one. The
  // sixth argument makes Create turn the # sequence into a double quote; otherwise it is matched
  // as written.
  const std::string pattern =
      "a#\xD2\xFD\xBA\xC5"
      "b";
  ASSERT_TRUE(regex.Create(pattern, "a\"b", false, true, true, true));
  EXPECT_EQ(regex.GetPattern(), "a\"b");
  EXPECT_EQ(regex.MatchCount(), 1);
  ASSERT_TRUE(regex.Create(pattern, "a\"b " + pattern));
  EXPECT_EQ(regex.GetPattern(), pattern);
  EXPECT_EQ(regex.MatchText(1), pattern);
}

TEST(RegexObjectTest, SecondCreateDiscardsFirstMatches) {
  RegexObject regex;
  ASSERT_TRUE(regex.Create("a", "aaa"));
  ASSERT_TRUE(regex.Create("b", "ab"));
  EXPECT_EQ(regex.MatchCount(), 1);
  EXPECT_EQ(regex.GetPattern(), "b");
}

TEST(RegexObjectTest, PositionsAreByteOffsets) {
  RegexObject regex;
  const std::string subject = "x\xD6\xD0y";  // x, a double-byte character, y
  ASSERT_TRUE(regex.Create("y", subject));
  int position = 0;
  EXPECT_EQ(regex.MatchText(1, &position), "y");
  // x is byte 0 and the double-byte character fills bytes 1 and 2, so y is at 3, not at character
  // index 2.
  EXPECT_EQ(position, 3);
  ASSERT_TRUE(regex.Create("\xD6\xD0(y)", subject));
  EXPECT_EQ(regex.MatchText(1, &position), "\xD6\xD0y");
  EXPECT_EQ(position, 1);
  EXPECT_EQ(regex.SubMatchText(1, 1, &position), "y");
  EXPECT_EQ(position, 3);
  // A trail byte that looks like the match is not taken for it.
  ASSERT_TRUE(regex.Create("a",
                           "\x81"
                           "A\x81"
                           "AA"));
  // The subject's bytes are 81 41 81 41 41: the first two A's are trail bytes, and only the one at
  // offset 4 is a character.
  EXPECT_EQ(regex.MatchText(1, &position), "A");
  EXPECT_EQ(position, 4);
  // An empty match has nothing to search for.
  ASSERT_TRUE(regex.Create("^", "ab"));
  EXPECT_EQ(regex.MatchText(1, &position), "");
  EXPECT_EQ(position, -2);
}

TEST(RegexObjectTest, Groups) {
  RegexObject regex;
  ASSERT_TRUE(regex.Create("(\\d+)-(x)?(\\w)", "12-a 3-xb"));
  EXPECT_EQ(regex.MatchCount(), 2);
  EXPECT_EQ(regex.SubMatchCount(), 3);
  EXPECT_EQ(regex.SubMatchText(1, 1), "12");
  EXPECT_EQ(regex.SubMatchText(1, 2), "");  // group that took no part
  EXPECT_EQ(regex.SubMatchText(2, 2), "x");
  EXPECT_EQ(regex.SubMatchText(2, 4), "");
  EXPECT_EQ(regex.SubMatchText(3, 1), "");
  EXPECT_EQ(regex.SubMatchText(0, 1), "");
  EXPECT_EQ(regex.MatchText(0), "");
  // A group that took no part expands to nothing: the first match gives "" and "12", the second
  // "x" and "3".
  EXPECT_EQ(regex.Replace("[$2$1]"), "[12] [x3]");
}

TEST(RegexObjectTest, CopiesShareMatchesButNotSubject) {
  RegexObject regex;
  ASSERT_TRUE(regex.Create("b", "abc"));
  // Copied before the second Create, so the copy must go on answering from "abc" while the
  // original moves to "xyz".
  RegexObject copy = regex;
  ASSERT_TRUE(regex.Create("c", "xyz"));
  EXPECT_EQ(copy.MatchCount(), 1);
  EXPECT_EQ(copy.Replace("-"), "a-c");
  EXPECT_EQ(regex.MatchCount(), 0);
}

TEST(RegexObjectTest, ChineseText) {
  RegexObject regex;
  // "登录成功" in "xx登录成功yy"
  ASSERT_TRUE(regex.Create("\xB3\xC9\xB9\xA6", "xx\xB5\xC7\xC2\xBC\xB3\xC9\xB9\xA6yy"));
  int position = 0;
  EXPECT_EQ(regex.MatchText(1, &position), "\xB3\xC9\xB9\xA6");
  // Two bytes of "xx" plus two double-byte characters make 6.
  EXPECT_EQ(position, 6);
  EXPECT_EQ(regex.Replace(""), "xx\xB5\xC7\xC2\xBCyy");
}

struct TrimCase {
  // Becomes part of the test's name through CaseName, so it must be unique in the table and hold
  // only letters, digits or underscores.
  const char* name;
  std::string text;
  std::string expected;
};

class TrimLineBreaksTest : public testing::TestWithParam<TrimCase> {};

TEST_P(TrimLineBreaksTest, RemovesLineBreaksAtLineEdges) {
  EXPECT_EQ(TrimLineBreaks(GetParam().text), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TrimLineBreaksTest,
    testing::Values(TrimCase{"TrailingCrLf", "12\r\n", "12"}, TrimCase{"LeadingCrLf", "\r\n12", "12"},
                    TrimCase{"NoBreaks", "a b", "a b"}, TrimCase{"Empty", "", ""},
                    TrimCase{"TrailingLf", "abc\n", "abc"}, TrimCase{"LeadingCr", "\rabc", "abc"},
                    TrimCase{"OnlyCrLf", "\r\n", ""}, TrimCase{"InnerCrLfKept", "a\r\nb", "a\r\nb"},
                    TrimCase{"BothEnds", "\r\n12\r\n", "12"}, TrimCase{"DoubleLf", "a\n\nb", "a\nb"},
                    TrimCase{"Chinese", "\xC3\xC0\xB9\xFA\n", "\xC3\xC0\xB9\xFA"},
                    // Both come back through the Unicode form, with or without a line break to remove.
                    TrimCase{"LoneLeadByte", "a\x81", "a?"},
                    TrimCase{"LeadByteTakesTheLineFeed", "a\x81\n", "a?"}),
    CaseName());

}  // namespace
}  // namespace jiema
