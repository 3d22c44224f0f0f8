// The one-pass UnescapeUnicode against the stepwise one, which the table tests and the node check
// pin down: on generated replies, on random bytes and on the inputs the pass hands back.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "text/reply_text.h"
#include "text/unescape_unicode_paths.h"

namespace jiema {
namespace {

using detail::UnescapeUnicodeOnePass;
using detail::UnescapeUnicodeStepwise;

// Pieces of replies: every escape and placeholder form, their malformed variants, and bytes that do
// not make whole characters (a lead byte before NUL, CR or an ASCII byte, cells without a character,
// the single bytes 0x80 and 0xFF).
const std::vector<std::string> kPieces = {"a",          "Z",          "0",
                                          "3",          "7",          "8",
                                          "f",          "u",          "x",
                                          "{",          "}",          "$",
                                          "{$",         "{$}",        " ",
                                          "\"",         "/",          ":",
                                          ",",          "\\",         "\\",
                                          "\\",         "%",          "%",
                                          "%u",         "\\u",        "\\x",
                                          "\\0",        "\\1",        "\\4",
                                          "\\8",        "\\v",        "\\'",
                                          "\\\"",       "\\\\",       "\\/",
                                          "\\n",        "\\r",        "\\u{",
                                          "\\{",        "\\%",        "\\$",
                                          "\\}",        "\r",         "\n",
                                          "\r\n",       "\\\r",       "\\\n",
                                          "\\\r\n",     "'",          std::string(1, '\0'),
                                          "\xD6\xD0",   "\xA1\xAF",   "\xB5\xC7",
                                          "\xA1",       "\xA1\r\n",   "\xA1\\u",
                                          "\x81\x30",   "\xAA\xA1",   "\xFE\xFE",
                                          "\x80",       "\xFF",       "\xA2\xA0",
                                          "\\\xD6\xD0", "\\\xA1\xAF", "4e2d",
                                          "767b",       "2019",       "20",
                                          "5c",         "27",         "7B",
                                          "24",         "7d",         "e9",
                                          "D83D",       "2028",       "00"};

// The pieces that never make a text invalid or hand it back, whatever stands around them: long
// texts made of them reach the end of the one pass.
std::vector<std::string> ValidPieces() {
  const std::vector<std::string> spoiling = {"\n", "\r", "\\", "\\x", "\xA1", "\xA1\r\n", "D83D"};
  std::vector<std::string> valid;
  for (const std::string& piece : kPieces) {
    if (std::find(spoiling.begin(), spoiling.end(), piece) == spoiling.end())
      valid.push_back(piece);
  }
  return valid;
}

std::string Generate(std::mt19937& random, const std::vector<std::string>& pieces, std::size_t maxPieces) {
  std::string out;
  const std::size_t count = std::uniform_int_distribution<std::size_t>(0, maxPieces)(random);
  for (std::size_t k = 0; k < count; ++k)
    out += pieces[std::uniform_int_distribution<std::size_t>(0, pieces.size() - 1)(random)];
  return out;
}

std::string RandomBytes(std::mt19937& random, std::size_t maxLength) {
  std::string out(std::uniform_int_distribution<std::size_t>(0, maxLength)(random), '\0');
  for (char& c : out)
    c = static_cast<char>(std::uniform_int_distribution<int>(0, 255)(random));
  return out;
}

// Hex of the bytes, for messages.
std::string Shown(const std::string& bytes) {
  static const char* const kDigits = "0123456789abcdef";
  std::string out;
  for (const char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    out += kDigits[byte >> 4];
    out += kDigits[byte & 15];
    out += ' ';
  }
  return out;
}

// Checks both paths on `texts`; returns how many the one pass computed itself.
int CompareOn(const std::vector<std::string>& texts) {
  int onePass = 0;
  for (const std::string& text : texts) {
    const std::string expected = UnescapeUnicodeStepwise(text);
    if (const auto fast = UnescapeUnicodeOnePass(text)) {
      ++onePass;
      EXPECT_EQ(*fast, expected) << Shown(text);
    }
    EXPECT_EQ(UnescapeUnicode(text), expected) << Shown(text);
  }
  return onePass;
}

TEST(UnescapeOnePassTest, MatchesStepwiseOnGeneratedReplies) {
  std::mt19937 random(7001);
  std::vector<std::string> texts;
  for (int i = 0; i < 30000; ++i)
    texts.push_back(Generate(random, kPieces, 12));
  // Most generated texts are valid literals: the one pass must take its share, or it is not tested.
  EXPECT_GT(CompareOn(texts), 10000);
}

TEST(UnescapeOnePassTest, MatchesStepwiseOnRandomBytes) {
  std::mt19937 random(7002);
  std::vector<std::string> texts;
  for (int i = 0; i < 20000; ++i)
    texts.push_back(RandomBytes(random, 24));
  EXPECT_GT(CompareOn(texts), 5000);
}

// Long texts: plain runs, escapes and placeholders meeting in every order.
TEST(UnescapeOnePassTest, MatchesStepwiseOnLongReplies) {
  std::mt19937 random(7003);
  std::vector<std::string> texts;
  const std::vector<std::string> pieces = ValidPieces();
  for (int i = 0; i < 300; ++i)
    texts.push_back(Generate(random, pieces, 400));
  EXPECT_GT(CompareOn(texts), 250);
}

// Inputs the one pass must leave to the stepwise path, and why.
TEST(UnescapeOnePassTest, HandsBackWhatItCannotDecide) {
  const std::string cases[] = {
      "",                         // empty result: the fallback decides
      "\\\n",                     // the literal decodes to nothing: the fallback decides
      "a\nb",                     // not a literal: the fallback
      "ab\\",                     // backslash at the end: the fallback
      "ab\xA1",                   // lead byte at the end reads on its own
      std::string("\xA1\0b", 3),  // a lead byte before NUL reads on its own
      "%ud83d",                   // a surrogate: the whole-text conversion decides
  };
  for (const std::string& text : cases)
    EXPECT_FALSE(UnescapeUnicodeOnePass(text).has_value()) << Shown(text);
}

TEST(UnescapeOnePassTest, TakesReplyShapes) {
  const struct {
    std::string text, expected;
  } cases[] = {
      {R"({"msg":"\u83b7\u53d6","url":"https:\/\/x"})",
       "{\"msg\":\"\xBB\xF1\xC8\xA1\",\"url\":\"https://x\"}"},
      {"it's\r\n{$}\xD6\xD0\xA1\xAF", "it's\r\n\r\n\xD6\xD0'"},
      {"{\\u0024}%7B$}", "\r\n\r\n"},
  };
  for (const auto& c : cases) {
    const auto fast = UnescapeUnicodeOnePass(c.text);
    ASSERT_TRUE(fast.has_value()) << Shown(c.text);
    EXPECT_EQ(*fast, c.expected) << Shown(c.text);
    EXPECT_EQ(UnescapeUnicodeStepwise(c.text), c.expected) << Shown(c.text);
  }
}

}  // namespace
}  // namespace jiema
