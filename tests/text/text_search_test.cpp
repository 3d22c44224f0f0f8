/*
 * Checks FindText, FindTextReverse and ReplaceText on CP936 byte strings, where positions count
 * bytes from 1 and a match may begin only where a character begins. Two tables of SearchCase rows
 * pin down the edge cases by hand. The last test then draws random texts and compares both
 * searches with WalkFind and WalkFindReverse, slow references that step through the text one
 * character at a time and ask MatchesAt at each stop.
 */
#include "text/text_search.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>

#include "text/case_name.h"

namespace jiema {
namespace {

// One row type serves both searches: start is the lowest position a match may have in FindText,
// but the position a match must end before in FindTextReverse.
struct SearchCase {
  const char* name;
  // A std::string and not a char pointer, so that a row can carry NUL bytes; the NulBytes row
  // passes the lengths 5 and 2 for that reason.
  std::string text;
  std::string needle;
  int start;
  bool ignoreCase;
  // Position of the match's first byte, counted from 1, or -1 when nothing matches.
  int expected;
};

class FindTextTest : public testing::TestWithParam<SearchCase> {};

// In the bytes 81 41 41 the first 'A' is the trail byte of a double-byte character, so the search
// for "A" has to answer 3, not 2.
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

// The whole match has to lie before start. In "a--b--c" the second "--" covers bytes 5 and 6, so
// start 7 finds it at 5, while start 6 falls back to the one at 2.
TEST_P(FindTextReverseTest, FindsLastMatchBeforeStart) {
  const SearchCase& c = GetParam();
  EXPECT_EQ(FindTextReverse(c.text, c.needle, c.start, c.ignoreCase), c.expected);
}

// BoundariesFromTheBeginning is the row that defeats a plain backward scan: both 'A' bytes are
// trail bytes, which shows only when characters are counted from the start of the text.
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
  // Replaced matches do not overlap: "aaaa" holds "aa" at 1 and 3 here, whereas the Overlapping
  // row above finds matches at each position.
  EXPECT_EQ(ReplaceText("aaaa", "aa", "b"), "bb");
  EXPECT_EQ(ReplaceText("\x81#x#", "#", "!"), "\x81#x!");  // '#' after a lead byte is a trail byte
  // An empty needle leaves the text as it is, in line with FindText answering -1 for one.
  EXPECT_EQ(ReplaceText("abc", "", "x"), "abc");
  EXPECT_EQ(ReplaceText("", "a", "x"), "");
}

// The searches against the plainest reading of the rule: walk the characters from the start and
// compare at each, on random texts made of bytes that matter (lead bytes, letters in both cases,
// bytes that are also trail bytes, quotes).
bool MatchesAt(std::string_view text, std::size_t at, std::string_view needle, bool ignoreCase) {
  // Needs at <= text.size(), because the unsigned subtraction would wrap otherwise; WalkFind calls
  // with at below the size. Passing this check also keeps text[at + k] in range below.
  if (text.size() - at < needle.size())
    return false;
  // Folds ASCII capitals alone: 'A' is 65 and becomes 97, other bytes stay as they are.
  const auto fold = [](unsigned char c) { return c >= 'A' && c <= 'Z' ? c + 32 : c; };
  for (std::size_t k = 0; k < needle.size(); ++k) {
    const auto n = static_cast<unsigned char>(needle[k]);
    const auto t = static_cast<unsigned char>(text[at + k]);
    // A lead byte is compared exactly even when case is ignored, since it is half of a character
    // and not a letter.
    if (IsCp936LeadByte(n) || !ignoreCase) {
      if (t != n)
        return false;
      // Consumes the trail byte here so that it never reaches fold: the needle 81 61 must not
      // match 81 41. If the needle ends in a lead byte, k reaches needle.size() and the loop
      // simply ends.
      if (IsCp936LeadByte(n) && ++k < needle.size() && text[at + k] != needle[k])
        return false;
    } else if (fold(t) != fold(n)) {
      return false;
    }
  }
  return true;
}

int WalkFind(std::string_view text, std::string_view needle, int start, bool ignoreCase) {
  if (needle.empty())
    return -1;
  // Start values below 1 count as 1, and the start byte is taken as a character boundary without
  // looking back. A lead byte at the very end steps one past the size, which the loop condition
  // absorbs.
  for (std::size_t at = start < 1 ? 0 : static_cast<std::size_t>(start) - 1; at < text.size();
       at += IsCp936LeadByte(static_cast<unsigned char>(text[at])) ? 2 : 1) {
    if (MatchesAt(text, at, needle, ignoreCase))
      return static_cast<int>(at) + 1;
  }
  return -1;
}

int WalkFindReverse(std::string_view text, std::string_view needle, int start, bool ignoreCase) {
  // Nothing lies before position 1, and returning here keeps the subtraction below from going
  // negative before the cast.
  if (needle.empty() || start <= 1)
    return -1;
  // Cutting the text to start - 1 bytes makes each match end before start: start 6 leaves "a--b-"
  // of "a--b--c".
  text = text.substr(0, std::min(text.size(), static_cast<std::size_t>(start) - 1));
  int last = -1;
  // Goes on one character after each match, not after its end, so overlapping matches count: "aa"
  // in "aaaa" is found at 1, 2 and 3, and 3 is returned.
  for (int found = WalkFind(text, needle, 1, ignoreCase); found > 0;
       found = WalkFind(text, needle,
                        found + (IsCp936LeadByte(static_cast<unsigned char>(text[found - 1])) ? 2 : 1),
                        ignoreCase))
    last = found;
  return last;
}

TEST(TextSearchWalkTest, AgreesWithACharacterWalk) {
  // 0x80 and 0xFF lie just outside the CP936 lead byte range 0x81 to 0xFE, and '@' (0x40) is the
  // lowest trail byte, so random neighbours probe the edges of both ranges.
  const std::string alphabet = "aAbB\"m:\x81\xA1\xB0\xD6\x80\xFF@";
  // A fixed seed repeats the same texts on each run with the same standard library, so a reported
  // round can be reproduced.
  std::mt19937 random(2024);
  // Lengths start at 0, so empty texts and empty needles are drawn too.
  const auto pick = [&](std::size_t maxLength) {
    std::string out(std::uniform_int_distribution<std::size_t>(0, maxLength)(random), ' ');
    for (char& c : out)
      c = alphabet[std::uniform_int_distribution<std::size_t>(0, alphabet.size() - 1)(random)];
    return out;
  };
  for (int i = 0; i < 20000; ++i) {
    const std::string text = pick(30);
    const std::string needle = pick(4);
    // Runs from -1 to two past the size, to reach the clamping below 1 and the searches that begin
    // behind the text.
    const int start = std::uniform_int_distribution<int>(-1, static_cast<int>(text.size()) + 2)(random);
    const bool ignoreCase = i % 2 == 1;
    ASSERT_EQ(FindText(text, needle, start, ignoreCase), WalkFind(text, needle, start, ignoreCase))
        << i << " " << text << " / " << needle << " from " << start;
    // Every third round searches back from the end. As ignoreCase alternates by twos, both kinds
    // of start meet both case modes within six rounds.
    const int before = i % 3 == 0 ? kTextEnd : start;
    ASSERT_EQ(FindTextReverse(text, needle, before, ignoreCase),
              WalkFindReverse(text, needle, before, ignoreCase))
        << i << " " << text << " / " << needle << " before " << before;
  }
}

}  // namespace
}  // namespace jiema
