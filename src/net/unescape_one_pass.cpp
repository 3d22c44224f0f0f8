#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "net/cp936_cells.h"
#include "net/text_search.h"
#include "net/unescape_unicode_paths.h"

// UnescapeUnicode in one pass over the bytes. The stepwise path makes six passes and two UTF-16
// copies of the text; here each stage pulls from the one before it as it goes:
//   PreparedReader  the units of the prepared text (CR LF, "\u" and "'" replaced) as the code page
//                   conversion reads them,
//   LiteralReader   the units the single-quoted literal stands for,
//   Unescape        unescape(), looking ahead through a copy of the literal reader,
//   Output          each unit in code page 936, the placeholders restored on the way.
// Two shortcuts carry the speed: runs of characters that no stage changes are copied whole, and
// "\uXXXX" (which the preparation turns into "%uXXXX") is decoded straight from the bytes.
namespace jiema::detail {
namespace {

constexpr int kEnd = -1;       // no more units
constexpr int kRefuse = -2;    // a syntax error, or something left to the stepwise path
constexpr int kNothing = -3;   // a line continuation: an escape that stands for no unit
constexpr int kNotHex = -4;    // the units read are no hex number

// "'" is carried through the literal as this character (U+2019) and restored at the end.
constexpr unsigned char kApostropheLead = 0xA1;
constexpr unsigned char kApostropheTrail = 0xAF;
constexpr std::uint16_t kApostropheCode = kApostropheLead << 8 | kApostropheTrail;

int HexDigit(int unit) {
  if (unit >= '0' && unit <= '9')
    return unit - '0';
  if (unit >= 'a' && unit <= 'f')
    return unit - 'a' + 10;
  if (unit >= 'A' && unit <= 'F')
    return unit - 'A' + 10;
  return -1;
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

// unescape() of the '%' just read: "%uXXXX" and "%XX" are taken from the units that follow it, any
// other '%' stays.
int Unescape(LiteralReader& literal) {
  LiteralReader ahead = literal;
  const int first = ahead.Next();
  if (first == kRefuse)
    return kRefuse;
  int value = kNotHex;
  if (first == 'u') {
    value = ReadHex(ahead, 4);
  }
  if (value == kNotHex) {
    ahead = literal;
    value = ReadHex(ahead, 2);
  }
  if (value == kNotHex)
    return '%';
  if (value >= 0)
    literal = ahead;
  return value;
}

// The result in code page 936, with the placeholders restored as it is written: a unit that converts
// to A1 AF is written as "'", and "{$}" written as three single-byte characters becomes CR LF. The
// stepwise path replaces both character by character in the converted text; the bytes of every unit
// start a character there (Cp936Cells leaves out codes for which that would not hold), so matching
// unit by unit finds the same places. "{$}" cannot overlap itself, so no match hides another.
class Output {
 public:
  explicit Output(std::size_t capacity) { text_.reserve(capacity); }

  // Characters that every stage leaves as they are; none of them is '{', '$' or '}'.
  void Append(std::string_view plain) { text_.append(plain); }

  bool Put(int unit, const Cp936Cells& cells) {
    if (unit < 0x80) {
      PutSingle(static_cast<char>(unit));
      return true;
    }
    const std::uint16_t code = cells.unitCode[static_cast<std::size_t>(unit)];
    if (code == 0)
      return false;
    if (code < 0x80) {
      PutSingle(static_cast<char>(code));
    } else if (code < 0x100) {
      text_ += static_cast<char>(code);
    } else if (code == kApostropheCode) {
      text_ += '\'';
    } else {
      text_ += static_cast<char>(code >> 8);
      text_ += static_cast<char>(code & 0xFF);
    }
    return true;
  }

  bool Empty() const { return text_.empty(); }
  std::string Take() { return std::move(text_); }

 private:
  static constexpr std::size_t kNone = std::string::npos;

  void PutSingle(char c) {
    if (c == '}' && braceDollarEnd_ == text_.size()) {
      text_.resize(text_.size() - 2);
      text_ += "\r\n";
      braceDollarEnd_ = kNone;
      return;
    }
    if (c == '$' && braceEnd_ == text_.size())
      braceDollarEnd_ = text_.size() + 1;
    if (c == '{')
      braceEnd_ = text_.size() + 1;
    text_ += c;
  }

  std::string text_;
  std::size_t braceEnd_ = kNone;       // the size just after a '{' character
  std::size_t braceDollarEnd_ = kNone;  // the size just after '{' and '$' as two characters
};

// ASCII that some stage may change: the preparation's CR, LF, "\" and "'", the literal's "\", '%' of
// unescape(), and the placeholder characters the output watches for.
constexpr std::array<bool, 0x80> kWatchedAscii = [] {
  std::array<bool, 0x80> watched{};
  for (const char c : std::string_view("\r\n\\'%{$}"))
    watched[static_cast<unsigned char>(c)] = true;
  return watched;
}();

// The length of the run at the start of `text` that comes out unchanged: ASCII no stage watches,
// and characters that convert to Unicode and back to the same bytes (but A1 AF, which becomes "'").
std::size_t PlainRun(std::string_view text, const Cp936Cells& cells) {
  std::size_t at = 0;
  while (at < text.size()) {
    const auto byte = static_cast<unsigned char>(text[at]);
    if (byte < 0x80) {
      if (kWatchedAscii[byte])
        break;
      ++at;
    } else if (!IsCp936LeadByte(byte)) {
      if (!cells.byteKept[byte])
        break;
      ++at;
    } else {
      if (at + 1 >= text.size())
        break;
      const auto trail = static_cast<unsigned char>(text[at + 1]);
      if (!cells.pairKept[Cp936Cells::PairIndex(byte, trail)] ||
          (byte == kApostropheLead && trail == kApostropheTrail))
        break;
      at += 2;
    }
  }
  return at;
}

struct QuickEscape {
  int unit = kNotHex;
  std::size_t length = 0;
};

// The escapes a JSON reply is made of, read straight from the bytes: "\uXXXX" (read as "%uXXXX" by
// unescape()), "\/" and "\"".
QuickEscape ReadQuickEscape(std::string_view text) {
  if (text.size() < 2 || text[0] != '\\')
    return {};
  if (text[1] == '/' || text[1] == '"')
    return {text[1], 2};
  if (text[1] != 'u' || text.size() < 6)
    return {};
  int value = 0;
  for (std::size_t k = 2; k < 6; ++k) {
    const int digit = HexDigit(static_cast<unsigned char>(text[k]));
    if (digit < 0)
      return {};
    value = value * 16 + digit;
  }
  return {value, 6};
}

}  // namespace

std::optional<std::string> UnescapeUnicodeOnePass(std::string_view text) {
  const Cp936Cells& cells = GetCp936Cells();
  if (!cells.usable || text.size() > static_cast<std::size_t>(kMaxSearchedBytes))
    return std::nullopt;
  Output out(text.size());
  LiteralReader literal(PreparedReader(text, cells));
  PreparedReader& prepared = literal.Prepared();
  for (;;) {
    if (prepared.OnText()) {
      const std::string_view rest = prepared.Rest();
      if (const std::size_t run = PlainRun(rest, cells); run > 0) {
        out.Append(rest.substr(0, run));
        prepared.Skip(run);
        continue;
      }
      if (const QuickEscape escape = ReadQuickEscape(rest); escape.length > 0) {
        if (!out.Put(escape.unit, cells))
          return std::nullopt;
        prepared.Skip(escape.length);
        continue;
      }
    }
    int unit = literal.Next();
    if (unit == kEnd)
      break;
    if (unit == '%')
      unit = Unescape(literal);
    if (unit < 0 || !out.Put(unit, cells))
      return std::nullopt;
  }
  if (out.Empty())
    return std::nullopt;  // an empty script result takes the fallback
  return out.Take();
}

}  // namespace jiema::detail
