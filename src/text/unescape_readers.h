#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "text/cp936_cells.h"
#include "text/text_search.h"

// The first stages of the one-pass UnescapeUnicode (unescape_one_pass.cpp): the prepared text and
// the literal, read one unit at a time. Readers are small values; a copy reads ahead without moving
// the original.
namespace jiema::detail {

inline constexpr int kEnd = -1;      // no more units
inline constexpr int kRefuse = -2;   // a syntax error, or something left to the stepwise path
inline constexpr int kNothing = -3;  // a line continuation: an escape that stands for no unit
inline constexpr int kNotHex = -4;   // the units read are no hex number

// "'" is carried through the literal as this character (U+2019) and restored at the end.
inline constexpr unsigned char kApostropheLead = 0xA1;
inline constexpr unsigned char kApostropheTrail = 0xAF;
inline constexpr std::uint16_t kApostropheCode = kApostropheLead << 8 | kApostropheTrail;

// The value of each byte as a hex digit, -1 for the rest.
inline constexpr std::array<signed char, 256> kHexValue = [] {
  std::array<signed char, 256> value{};
  value.fill(-1);
  for (int k = 0; k < 10; ++k)
    value['0' + k] = static_cast<signed char>(k);
  for (int k = 0; k < 6; ++k) {
    value['a' + k] = static_cast<signed char>(10 + k);
    value['A' + k] = static_cast<signed char>(10 + k);
  }
  return value;
}();

inline int HexDigit(int unit) {
  return unit >= 0 && unit < 0x100 ? kHexValue[static_cast<std::size_t>(unit)] : -1;
}

// Reads `count` units that must be hex digits: their value, kNotHex, or kRefuse.
template <class Reader>
int ReadHex(Reader& reader, int count) {
  int value = 0;
  for (int k = 0; k < count; ++k) {
    const int unit = reader.Next();
    if (unit == kRefuse)
      return kRefuse;
    const int digit = HexDigit(unit);
    if (digit < 0)
      return kNotHex;
    value = value * 16 + digit;
  }
  return value;
}

// The text as the preparation steps leave it, one UTF-16 unit at a time, without building it: CR LF
// reads as "{$}", "\u" as "%u" (a text in which one "\u" is met has them all replaced), "'" as the
// unit of A1 AF, and a CR left at the very start is skipped. Characters are stepped over the way the
// preparation walks them (a lead byte and the byte after it together); a pair that does not read as
// one unit refuses, since the conversion would then split it differently.
class PreparedReader {
 public:
  PreparedReader(std::string_view text, const Cp936Cells& cells) : text_(text), cells_(&cells) {
    if (!text.empty() && text[0] == '\r' && !(text.size() >= 2 && text[1] == '\n'))
      at_ = 1;
  }

  // True when the next unit is the start of a character of the text, not the rest of a replacement.
  bool OnText() const { return pending_.empty(); }
  std::string_view Rest() const { return text_.substr(at_); }
  void Skip(std::size_t bytes) { at_ += bytes; }

  int Next() {
    if (!pending_.empty()) {
      const char unit = pending_.front();
      pending_.remove_prefix(1);
      return unit;
    }
    if (at_ >= text_.size())
      return kEnd;
    const auto byte = static_cast<unsigned char>(text_[at_]);
    const char next = at_ + 1 < text_.size() ? text_[at_ + 1] : '\0';
    if (byte < 0x80) {
      ++at_;
      if (byte == '\r' && next == '\n')
        return Replace("{$}");
      if (byte == '\\' && next == 'u')
        return Replace("%u");
      if (byte == '\'')
        return Pair(kApostropheLead, kApostropheTrail);
      return byte;
    }
    if (!IsCp936LeadByte(byte)) {
      ++at_;
      return cells_->byteUnit[byte] != 0 ? cells_->byteUnit[byte] : kRefuse;
    }
    if (at_ + 1 >= text_.size())
      return kRefuse;  // a lead byte at the end reads on its own
    at_ += 2;
    return Pair(byte, static_cast<unsigned char>(next));
  }

 private:
  // Starts reading a two-byte replacement of the two bytes at at_ - 1.
  int Replace(std::string_view replacement) {
    ++at_;
    pending_ = replacement.substr(1);
    return replacement.front();
  }

  int Pair(unsigned char lead, unsigned char trail) const {
    const char16_t unit = cells_->pairUnit[Cp936Cells::PairIndex(lead, trail)];
    return unit != 0 ? unit : kRefuse;
  }

  std::string_view text_;
  const Cp936Cells* cells_;
  std::size_t at_ = 0;
  std::string_view pending_;
};

// The body of a single-quoted literal, decoded as DecodeSingleQuotedBody does it (see there for the
// rules), one unit at a time.
class LiteralReader {
 public:
  explicit LiteralReader(PreparedReader prepared) : in_(prepared) {}

  PreparedReader& Prepared() { return in_; }

  int Next() {
    for (;;) {
      const int c = in_.Next();
      if (c == '\'' || c == '\n' || c == '\r')
        return kRefuse;  // would end the literal or break its line: a syntax error
      if (c != '\\')
        return c;  // kEnd and kRefuse included
      const int escaped = in_.Next();
      if (escaped < 0)
        return kRefuse;  // a backslash at the end escapes the closing quote
      const int unit = Escape(escaped);
      if (unit != kNothing)
        return unit;
    }
  }

 private:
  int Escape(int e) {
    switch (e) {
      case 'b':
        return '\b';
      case 't':
        return '\t';
      case 'n':
        return '\n';
      case 'v':
        return '\v';
      case 'f':
        return '\f';
      case 'r':
        return '\r';
      case '\r': {
        PreparedReader ahead = in_;
        if (ahead.Next() == '\n')
          in_ = ahead;
        return kNothing;
      }
      case '\n':
      case 0x2028:
      case 0x2029:
        return kNothing;
      case 'x': {
        const int value = ReadHex(in_, 2);
        return value >= 0 ? value : kRefuse;
      }
      case 'u':
        return kRefuse;  // not met: the preparation turned every "\u" into "%u"
      default:
        return e >= '0' && e <= '7' ? Octal(e) : e;
    }
  }

  // A legacy octal escape: up to three digits, at most 0377.
  int Octal(int first) {
    int value = first - '0';
    const int more = first <= '3' ? 2 : 1;
    for (int k = 0; k < more; ++k) {
      PreparedReader ahead = in_;
      const int digit = ahead.Next();
      if (digit < '0' || digit > '7')
        break;
      value = value * 8 + (digit - '0');
      in_ = ahead;
    }
    return value;
  }

  PreparedReader in_;
};

}  // namespace jiema::detail
