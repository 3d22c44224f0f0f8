/*
 * Pins the conversions between code page 936, UTF-16 and UTF-8 to the results Windows gives. Two
 * tables of named cases cover one direction each, with malformed input, substitutes and embedded
 * NULs among them, and a separate test covers UTF-8. The last test runs the two UTF-16 directions
 * over a whole range of inputs and folds the results into a single hash. The named cases show
 * which rule broke, whereas the hash only shows that some result changed.
 */
#include "text/cp936.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "text/case_name.h"

namespace jiema {
namespace {

struct DecodeCase {
  // Becomes part of the test name through CaseName, so it has to be unique in its table and use
  // only characters GoogleTest accepts.
  const char* name;
  // A std::string rather than a char pointer, because some rows hold a NUL and need their explicit
  // length.
  std::string bytes;
  std::u16string expected;
};

class Cp936ToUtf16Test : public testing::TestWithParam<DecodeCase> {};

TEST_P(Cp936ToUtf16Test, DecodesLikeWindows) {
  EXPECT_EQ(Cp936ToUtf16(GetParam().bytes), GetParam().expected);
}

// What MultiByteToWideChar(936, 0) gives for malformed input: a lead byte swallows the next byte
// (unless it is a NUL) and the pair becomes one '?'; a lead byte at the end becomes '?'.
INSTANTIATE_TEST_SUITE_P(
    Cases, Cp936ToUtf16Test,
    testing::Values(DecodeCase{"Empty", "", u""}, DecodeCase{"Ascii", "a\tZ~", u"a\tZ~"},
                    DecodeCase{"Chinese", "\xB5\xC7\xC2\xBC\xB3\xC9\xB9\xA6", u"\u767B\u5F55\u6210\u529F"},
                    DecodeCase{"Euro", "\x80", u"\u20AC"}, DecodeCase{"ByteFF", "\xFF", u"\uF8F5"},
                    DecodeCase{"LeadAtEnd", "a\x81", u"a?"}, DecodeCase{"LeadThenSpace", "\x81 b", u"?b"},
                    DecodeCase{"LeadThenCr", "\xA1\r\n", u"?\n"}, DecodeCase{"LeadThen7F", "\x81\x7F", u"?"},
                    DecodeCase{"LeadThenFF", "\x81\xFF", u"?"},
                    DecodeCase{"LeadThenNul", std::string("\xA1\0A", 3), std::u16string(u"?\0A", 3)},
                    DecodeCase{"UserDefinedAreaFirst", "\xAA\xA1", u"\uE000"},
                    DecodeCase{"UserDefinedAreaSecond", "\xF8\xA1", u"\uE234"},
                    DecodeCase{"UserDefinedAreaThird", "\xA1\x40", u"\uE4C6"},
                    DecodeCase{"UndefinedCell", "\xA2\xA0", u"\uE585"},
                    DecodeCase{"Nul", std::string("\0", 1), std::u16string(1, u'\0')}),
    CaseName());

struct EncodeCase {
  const char* name;
  std::u16string text;
  std::string expected;
};

class Utf16ToCp936Test : public testing::TestWithParam<EncodeCase> {};

TEST_P(Utf16ToCp936Test, EncodesLikeWindows) {
  EXPECT_EQ(Utf16ToCp936(GetParam().text), GetParam().expected);
}

// WideCharToMultiByte(936, 0): best-fit substitutes, else '?' (also for each surrogate of a pair).
INSTANTIATE_TEST_SUITE_P(
    Cases, Utf16ToCp936Test,
    testing::Values(EncodeCase{"Empty", u"", ""}, EncodeCase{"Chinese", u"\u7F8E\u56FD", "\xC3\xC0\xB9\xFA"},
                    EncodeCase{"Apostrophe", u"\u2019", "\xA1\xAF"}, EncodeCase{"Euro", u"\u20AC", "\x80"},
                    EncodeCase{"MiddleDot", u"\u00B7", "\xA1\xA4"},
                    EncodeCase{"BestFitCent", u"\u00A2", "\xA1\xE9"},
                    EncodeCase{"BestFitSuperscriptTwo", u"\u00B2", "2"},
                    EncodeCase{"Unmappable", u"\u30FB\uFFFD", "??"}, EncodeCase{"LoneHigh", u"\xD800", "?"},
                    EncodeCase{"LoneLowThenA",
                               u"\xDC00"
                               "A",
                               "?A"},
                    EncodeCase{"Pair", u"\xD83D\xDE00", "??"},
                    EncodeCase{"PrivateUse", u"\uE000", "\xAA\xA1"}, EncodeCase{"F8F5", u"\uF8F5", "\xFF"},
                    EncodeCase{"Nul", std::u16string(1, u'\0'), std::string(1, '\0')}),
    CaseName());

TEST(Cp936Utf8Test, ConvertsBothWays) {
  // The literal is split before "a" because a hex escape takes in every hex digit that follows,
  // and "a" is one.
  EXPECT_EQ(Cp936ToUtf8("\xC3\xC0\xB9\xFA"
                        "a"),
            "\xE7\xBE\x8E\xE5\x9B\xBD"
            "a");
  EXPECT_EQ(Utf8ToCp936("\xE7\xBE\x8E\xE5\x9B\xBD"
                        "a"),
            "\xC3\xC0\xB9\xFA"
            "a");
  EXPECT_EQ(Utf8ToCp936("\xF0\x9F\x98\x80"), "??");  // outside the BMP: two surrogates
  EXPECT_EQ(Utf8ToCp936("\xE7\xBE"), "?");           // truncated sequence
  EXPECT_EQ(Utf8ToCp936("\xC0\xAF"
                        "a"),
            "??a");                               // overlong: each byte replaced
  EXPECT_EQ(Utf8ToCp936("\xED\xA0\x80"), "???");  // encoded surrogate
  EXPECT_EQ(Cp936ToUtf8("\x81"), "?");
}

// FNV-1a over every conversion result of the whole table, both directions. The value was taken from
// the Windows build (the system's own code page 936); Linux must give the same.
TEST(Cp936TableTest, WholeTableMatchesWindows) {
  std::uint64_t hash = 14695981039346656037ull;
  // Feeds each value as four bytes, lowest first, taken by shifting, so the hash does not depend
  // on the byte order of the machine. The unit 0x4E2D enters as 2D 4E 00 00.
  const auto mix = [&hash](std::uint32_t value) {
    for (int k = 0; k < 4; ++k) {
      hash ^= (value >> (8 * k)) & 0xFF;
      hash *= 1099511628211ull;
    }
  };
  std::string bytes;
  for (int first = 0; first < 0x100; ++first) {
    // The value -1 stands for "no second byte". Each first byte is converted alone, and lead bytes
    // 0x81 to 0xFE are then also paired with all 256 second bytes, giving 257 inputs per lead
    // byte.
    for (int second = -1; second < 0x100; ++second) {
      if (second >= 0 && (first < 0x81 || first > 0xFE))
        break;
      bytes.assign(1, static_cast<char>(first));
      if (second >= 0)
        bytes += static_cast<char>(second);
      for (const char16_t unit : Cp936ToUtf16(bytes))
        mix(unit);
      // Marks the end of one result. No UTF-16 unit or single byte can equal this value, so moving
      // a character from one result to its neighbour changes the hash.
      mix(0xFFFFFFFF);
    }
  }
  // The counter is wider than char16_t, which could never reach 0x10000 and would loop forever.
  // Surrogates are included, each as a lone unit.
  for (std::uint32_t unit = 0; unit < 0x10000; ++unit) {
    for (const char byte : Utf16ToCp936(std::u16string(1, static_cast<char16_t>(unit))))
      mix(static_cast<unsigned char>(byte));
    mix(0xFFFFFFFF);
  }
  EXPECT_EQ(hash, 0xdd046e52f3056e35u) << std::hex << hash;
}

}  // namespace
}  // namespace jiema
