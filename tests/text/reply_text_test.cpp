/*
 * Checks the helpers that cut fields out of reply texts by their surrounding markers: one field,
 * every field as a list, the rest after a marker, and a test for digits only. Texts are code page
 * 936 bytes, and a marker byte inside a double-byte character must not count as a marker.
 * Something not found gives an empty text or a shorter list, never an error. Single-result helpers
 * run from tables of named cases, whereas the list helper has its own tests because its options
 * interact.
 */
#include "text/reply_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "text/case_name.h"

namespace jiema {
namespace {

// Code page 936 bytes of the texts the tests use.
const std::string kQuote = "#\xD2\xFD\xBA\xC5";   // "#引号"
const std::string kAmerica = "\xC3\xC0\xB9\xFA";  // "美国"

struct BetweenCase {
  const char* name;
  std::string text, left, right;
  // Position in bytes at which the search begins, counted from 1.
  int start;
  bool ignoreCase;
  std::string expected;
};

class TextBetweenTest : public testing::TestWithParam<BetweenCase> {};

TEST_P(TextBetweenTest, ReadsTheField) {
  const BetweenCase& c = GetParam();
  EXPECT_EQ(TextBetween(c.text, c.left, c.right, c.start, c.ignoreCase), c.expected);
}

// Holds two "balance" fields with different values, so the result shows which one was read. Their
// names begin at byte offsets 33 and 67, so a start of 60 passes over the first and yields "99".
const std::string kLogin =
    R"({"code":0,"data":{"token":"t0k","balance":"12.5","email":"a@b.c"},"balance":"99"})";

// In "\x81[x[y]" the first bracket is the second half of a character begun by 0x81, so the field
// starts at the next bracket and is "y". An empty left marker finds nothing instead of matching at
// the start.
INSTANTIATE_TEST_SUITE_P(
    Cases, TextBetweenTest,
    testing::Values(BetweenCase{"LeftMissing", "abc", "x", "c", 1, false, ""},
                    BetweenCase{"RightMissing", "abc", "a", "x", 1, false, ""},
                    BetweenCase{"EmptyField", "a[]b", "[", "]", 1, false, ""},
                    BetweenCase{"Field", kLogin, "balance\":\"", "\"", 1, false, "12.5"},
                    BetweenCase{"QuotePlaceholder", kLogin, "balance" + kQuote + ":" + kQuote, kQuote, 1,
                                false, "12.5"},
                    BetweenCase{"FirstOccurrenceWins", kLogin, "balance\":\"", "\"", 1, false, "12.5"},
                    BetweenCase{"StartSkipsFirst", kLogin, "balance\":\"", "\"", 60, false, "99"},
                    BetweenCase{"RightSearchedAfterLeft", "]a[b]", "[", "]", 1, false, "b"},
                    BetweenCase{"IgnoreCase", "<B>x</b>", "<b>", "</B>", 1, true, "x"},
                    BetweenCase{"CaseSensitive", "<B>x</b>", "<b>", "</B>", 1, false, ""},
                    BetweenCase{"DoubleByteContent", "[" + kAmerica + "]", "[", "]", 1, false, kAmerica},
                    BetweenCase{"MarkerInsideCharacterIgnored", "\x81[x[y]", "[", "]", 1, false, "y"},
                    BetweenCase{"LeftAtEnd", "abc[", "[", "]", 1, false, ""},
                    BetweenCase{"EmptyLeft", "abc", "", "c", 1, false, ""}),
    CaseName());

TEST(TextBetweenAllTest, CollectsEveryItemWithSuffix) {
  std::vector<std::string> list{"stale"};
  // The list is emptied first, so "stale" disappears, and the suffix is added to each item. The
  // return value is the number of items stored.
  EXPECT_EQ(TextBetweenAll("{a}{b}", "{", "}", list, false, 0, {}, "}"), 2);
  EXPECT_EQ(list, (std::vector<std::string>{"a}", "b}"}));
}

TEST(TextBetweenAllTest, NextLeftIsSearchedRightAfterThePreviousLeft) {
  std::vector<std::string> list;
  // The right marker is not stepped over: "{a{b}" yields "a{b" and then "b".
  EXPECT_EQ(TextBetweenAll("{a{b}", "{", "}", list), 2);
  // The first item runs from offset 1 to the only "}". The search then resumes at offset 1, finds
  // the second "{" at 2 and ends at the same "}".
  EXPECT_EQ(list, (std::vector<std::string>{"a{b", "b"}));
}

TEST(TextBetweenAllTest, OptionsShapeTheItems) {
  std::vector<std::string> list;
  // The last two flags put the markers back around prefix, item and suffix. They are added as
  // passed in, not as found, so the item read from "<X>" also comes out with "<x>".
  EXPECT_EQ(TextBetweenAll("<x>12</x><X>3456</X>", "<x>", "</x>", list, true, 0, "p", "s", true, true), 2);
  EXPECT_EQ(list, (std::vector<std::string>{"<x>p12s</x>", "<x>p3456s</x>"}));
  // Limit: items of `limit` bytes or more are left out but the search goes on.
  EXPECT_EQ(TextBetweenAll("[12345][1][123]", "[", "]", list, false, 4), 2);
  EXPECT_EQ(list, (std::vector<std::string>{"1", "123"}));
  // Position 4 is the bracket before "b", because counting starts at 1; the item "a" lies before
  // it.
  EXPECT_EQ(TextBetweenAll("[a][b][c]", "[", "]", list, false, 0, {}, {}, false, false, 4), 2);
  EXPECT_EQ(list, (std::vector<std::string>{"b", "c"}));
  // A left marker without a right one ends the search, and the open item "b" is dropped.
  EXPECT_EQ(TextBetweenAll("[a][b", "[", "]", list), 1);
  EXPECT_EQ(TextBetweenAll("", "[", "]", list), 0);
  EXPECT_TRUE(list.empty());
}

// Lives outside the test because the hook is a lambda that captures nothing and can only reach
// variables with static storage.
int itemsSeen = 0;

TEST(TextBetweenAllTest, CallsTheHookAfterEachItem) {
  // Needed when the test is repeated within one process, since the counter outlives a single run.
  itemsSeen = 0;
  std::vector<std::string> list;
  EXPECT_EQ(
      TextBetweenAll("[a][b][c", "[", "]", list, false, 0, {}, {}, false, false, 1, [] { ++itemsSeen; }), 2);
  // The unfinished "[c" produces no item and therefore no call.
  EXPECT_EQ(itemsSeen, 2);
}

struct AfterCase {
  const char* name;
  std::string text, marker;
  // Zero takes the last marker. A positive N takes the last marker that still fits once N bytes
  // are cut off the end, and a negative one searches forward from position -N.
  int position;
  bool ignoreCase;
  std::string expected;
};

class TextAfterMarkerTest : public testing::TestWithParam<AfterCase> {};

TEST_P(TextAfterMarkerTest, ReturnsTheRest) {
  const AfterCase& c = GetParam();
  EXPECT_EQ(TextAfterMarker(c.text, c.marker, c.position, c.ignoreCase), c.expected);
}

// In "a--b--c" the last marker ends one byte before the end. Cutting 1 byte leaves it whole and
// gives "c", but cutting 2 splits it, so the earlier marker is used and gives "b--c". The
// "Extreme" row passes the smallest int, whose negation does not fit in an int.
INSTANTIATE_TEST_SUITE_P(Cases, TextAfterMarkerTest,
                         testing::Values(AfterCase{"Price", kAmerica + "--12", "--", 0, false, "12"},
                                         AfterCase{"LastOccurrence", "a--b--c", "--", 0, false, "c"},
                                         AfterCase{"Missing", "abc", "--", 0, false, ""},
                                         AfterCase{"MarkerAtEnd", "abc--", "--", 0, false, ""},
                                         AfterCase{"PositiveCutsTheEnd", "a--b--c", "--", 2, false, "b--c"},
                                         AfterCase{"PositiveKeepsMatchEndingAtCut", "a--b--c", "--", 1, false,
                                                   "c"},
                                         AfterCase{"PositiveTooLarge", "a--b", "--", 10, false, ""},
                                         AfterCase{"MinusOneIsFirst", "a--b--c", "--", -1, false, "b--c"},
                                         AfterCase{"MinusNStartsThere", "a--b--c", "--", -3, false, "c"},
                                         AfterCase{"IgnoreCase", "aXbxc", "X", 0, true, "c"},
                                         AfterCase{"Extreme", "a-b", "-", -2147483647 - 1, false, ""}),
                         CaseName());

TEST(IsAllDigitsTest, OnlyAsciiDigits) {
  // An empty text counts as not numeric, although it contains no other character.
  EXPECT_FALSE(IsAllDigits(""));
  EXPECT_TRUE(IsAllDigits("0123"));
  EXPECT_TRUE(IsAllDigits("9"));
  EXPECT_FALSE(IsAllDigits("12a"));
  EXPECT_FALSE(IsAllDigits(" 1"));
  EXPECT_FALSE(IsAllDigits("\xA3\xB1"));  // full-width digit one
  // The explicit length carries the NUL into the string, and the split literal keeps "\0" and "2"
  // from merging into one octal escape.
  EXPECT_FALSE(
      IsAllDigits(std::string("1\0"
                              "2",
                              3)));
}

}  // namespace
}  // namespace jiema
