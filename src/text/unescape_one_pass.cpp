#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "text/cp936_cells.h"
#include "text/text_search.h"
#include "text/unescape_output.h"
#include "text/unescape_readers.h"
#include "text/unescape_unicode_paths.h"

// UnescapeUnicode in one pass over the bytes. The stepwise path makes six passes and two UTF-16
// copies of the text; here each stage pulls from the one before it as it goes:
//   PreparedReader  the units of the prepared text (CR LF, "\u" and "'" replaced) as the code page
//                   conversion reads them,
//   LiteralReader   the units the single-quoted literal stands for,
//   Unescape        unescape(), looking ahead through a copy of the literal reader,
//   Output          each unit in code page 936, the placeholders restored on the way.
// Shortcuts carry the speed where the reader stands on a character of the text: runs of characters
// that no stage changes are copied whole (ASCII sixteen bytes at a time, two-byte characters that
// convert back to themselves without converting them), "\uXXXX" (which the preparation turns into
// "%uXXXX"), "\/" and "\"" are decoded straight from the bytes.
//
// The stepwise path computes the fallback (the prepared bytes read as UTF-16LE) every time, but uses
// it only when the script result is empty: when the text is no valid literal or stands for no
// character at all. The one pass hands exactly those texts back, so the fallback is computed only
// where it is the result.
namespace jiema::detail {
namespace {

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

// ASCII that some stage may change: the preparation's CR, LF, "\" and "'", the literal's "\", '%' of
// unescape(), and the placeholder characters the output watches for.
constexpr std::array<bool, 0x80> kWatchedAscii = [] {
  std::array<bool, 0x80> watched{};
  for (const char c : std::string_view("\r\n\\'%{$}"))
    watched[static_cast<unsigned char>(c)] = true;
  return watched;
}();

bool IsWatched(unsigned char byte) {
  return byte >= 0x80 || kWatchedAscii[byte];
}

using Block = unsigned char __attribute__((vector_size(16)));
constexpr std::size_t kBlock = sizeof(Block);

// The index of the first lane of `hits` (a comparison result: each lane all ones or all zeros) that
// is set, or kBlock.
template <class Hits>
std::size_t FirstHit(const Hits& hits) {
  std::uint64_t halves[2];
  std::memcpy(halves, &hits, kBlock);
  if constexpr (std::endian::native == std::endian::little) {
    if (halves[0] != 0)
      return static_cast<std::size_t>(std::countr_zero(halves[0])) / 8;
    if (halves[1] != 0)
      return 8 + static_cast<std::size_t>(std::countr_zero(halves[1])) / 8;
    return kBlock;
  } else {
    unsigned char lanes[kBlock];
    std::memcpy(lanes, &hits, kBlock);
    std::size_t lane = 0;
    while (lane < kBlock && lanes[lane] == 0)
      ++lane;
    return lane;
  }
}

// Copies the bytes before the first watched ASCII byte or byte of 0x80 and above to `out` and
// returns their count. Replies are mostly such runs, so they go sixteen bytes at a time (the
// compiler's vector extension gives SSE2 or NEON code where there is one, plain code elsewhere).
// Each block is stored whole before its end is known: `out` needs room for kBlock bytes more than
// `text` has.
std::size_t CopyUnwatchedAscii(std::string_view text, char* out) {
  std::size_t at = 0;
  for (; text.size() - at >= kBlock; at += kBlock) {
    Block bytes;
    std::memcpy(&bytes, text.data() + at, kBlock);
    std::memcpy(out + at, &bytes, kBlock);
    const auto hits = (bytes == '\\') | (bytes == '%') | (bytes == '{') | (bytes == '}') | (bytes == '\'') |
                      (bytes == '$') | (bytes == '\r') | (bytes == '\n') |
                      (bytes >= static_cast<unsigned char>(0x80));
    if (const std::size_t lane = FirstHit(hits); lane < kBlock)
      return at + lane;
  }
  for (; at < text.size() && !IsWatched(static_cast<unsigned char>(text[at])); ++at)
    out[at] = text[at];
  return at;
}

// The length of the run of two-byte characters at the start of `text` that come out as they are:
// they convert to Unicode and back to the same bytes, and are not A1 AF (which becomes "'").
std::size_t KeptPairs(std::string_view text, const Cp936Cells& cells) {
  std::size_t at = 0;
  while (text.size() - at >= 2) {
    const auto lead = static_cast<unsigned char>(text[at]);
    const auto trail = static_cast<unsigned char>(text[at + 1]);
    if (!IsCp936LeadByte(lead) || !cells.pairKept[Cp936Cells::PairIndex(lead, trail)] ||
        (lead == kApostropheLead && trail == kApostropheTrail))
      break;
    at += 2;
  }
  return at;
}

struct QuickEscape {
  int unit = kNotHex;
  std::size_t length = 0;
};

// The escapes a JSON reply is made of, read straight from the bytes at a backslash: "\uXXXX" (read
// as "%uXXXX" by unescape()), "\/" and "\"".
QuickEscape ReadQuickEscape(std::string_view text) {
  if (text.size() < 2)
    return {};
  if (text[1] == '/' || text[1] == '"')
    return {text[1], 2};
  if (text[1] != 'u' || text.size() < 6)
    return {};
  const auto digit = [text](std::size_t at) { return kHexValue[static_cast<unsigned char>(text[at])]; };
  const int value = digit(2) << 12 | digit(3) << 8 | digit(4) << 4 | digit(5);
  if ((digit(2) | digit(3) | digit(4) | digit(5)) < 0)
    return {};
  return {value, 6};
}

// Takes shortcuts from the reader's place in the text for as long as they apply (with the place in
// a local, which the compiler keeps in a register). False when the one pass must give up; otherwise
// the general way reads the next unit.
bool TakeShortcuts(PreparedReader& prepared, Output& out, const Cp936Cells& cells) {
  const std::string_view text = prepared.Rest();
  std::size_t at = 0;
  bool put = true;
  while (put && at < text.size()) {
    const std::string_view rest = text.substr(at);
    const auto byte = static_cast<unsigned char>(rest[0]);
    std::size_t taken = 0;
    if (byte == '\\') {
      const QuickEscape escape = ReadQuickEscape(rest);
      taken = escape.length;
      put = taken == 0 || out.Put(escape.unit);
    } else if (byte == '{' || byte == '}' || byte == '$') {
      // Characters of the placeholder: plain to the literal and to unescape(), watched by the output.
      taken = 1;
      put = out.Put(byte);
    } else if (IsCp936LeadByte(byte)) {
      taken = KeptPairs(rest, cells);
      out.Append(rest.substr(0, taken));
    } else {
      taken = CopyUnwatchedAscii(rest, out.Room(rest.size() + kBlock));
      out.Advance(taken);
    }
    if (taken == 0)
      break;
    at += taken;
  }
  prepared.Skip(at);
  return put;
}

}  // namespace

std::optional<std::string> UnescapeUnicodeOnePass(std::string_view text) {
  const Cp936Cells& cells = GetCp936Cells();
  if (!cells.usable || text.size() > static_cast<std::size_t>(kMaxSearchedBytes))
    return std::nullopt;
  Output out(text.size() + kBlock, cells);  // room for a block stored whole at the end
  LiteralReader literal(PreparedReader(text, cells));
  PreparedReader& prepared = literal.Prepared();
  for (;;) {
    if (prepared.OnText() && !TakeShortcuts(prepared, out, cells))
      return std::nullopt;
    int unit = literal.Next();
    if (unit == kEnd)
      break;
    if (unit == '%')
      unit = Unescape(literal);
    if (unit < 0 || !out.Put(unit))
      return std::nullopt;
  }
  if (out.Empty())
    return std::nullopt;  // an empty script result takes the fallback
  return out.Take();
}

}  // namespace jiema::detail
