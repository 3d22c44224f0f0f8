/*
 * Converts in both directions by way of UTF-16, so only the step between UTF-8 and UTF-16 is done
 * here. Ill-formed UTF-8 and unpaired surrogates become U+FFFD instead of stopping the conversion.
 */
#include "text/cp936.h"

#include <cstdint>

// The UTF-8 side of the conversions. Code page 936 <-> UTF-16 is platform code (cp936_posix.cpp,
// cp936_win32.cpp); UTF-8 is the same everywhere and lives here.
namespace jiema {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Expects a code point that is no surrogate and at most U+10FFFF, which both the pairing in
// Cp936ToUtf8 and its replacement of lone surrogates ensure. U+4F60 takes the three-byte branch
// and becomes E4 BD A0.
void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// Decodes one UTF-8 sequence at `at` and advances past it. An ill-formed sequence yields U+FFFD for
// its longest valid prefix (at least one byte), as Unicode recommends and Windows does.
char32_t NextUtf8(std::string_view text, std::size_t& at) {
  const auto lead = static_cast<unsigned char>(text[at++]);
  if (lead < 0x80)
    return lead;
  int extra = 0;
  char32_t c = 0;
  // These limits apply to the first continuation byte only. The narrower ones below refuse
  // overlong forms (E0, F0), surrogates (ED) and values above U+10FFFF (F4).
  unsigned char low = 0x80;
  unsigned char high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    extra = 1;
    c = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    extra = 2;
    c = lead & 0x0F;
    if (lead == 0xE0)
      low = 0xA0;
    if (lead == 0xED)
      high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    extra = 3;
    c = lead & 0x07;
    if (lead == 0xF0)
      low = 0x90;
    if (lead == 0xF4)
      high = 0x8F;
  } else {
    return kReplacement;
  }
  for (int k = 0; k < extra; ++k) {
    if (at >= text.size())
      return kReplacement;
    const auto next = static_cast<unsigned char>(text[at]);
    // The offending byte is not consumed, so it starts the next sequence: E4 41 gives U+FFFD and
    // then "A".
    if (next < low || next > high)
      return kReplacement;
    low = 0x80;
    high = 0xBF;
    c = (c << 6) | (next & 0x3F);
    ++at;
  }
  return c;
}

}  // namespace

std::string Cp936ToUtf8(std::string_view bytes) {
  const std::u16string units = Cp936ToUtf16(bytes);
  std::string out;
  out.reserve(units.size() * 3 / 2);
  for (std::size_t i = 0; i < units.size(); ++i) {
    const char16_t unit = units[i];
    // A high surrogate counts only with a low one right after it. D83D DE00 gives 0x10000 + (0x3D
    // << 10) + 0x200 = U+1F600, and ++i skips the second unit.
    if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 &&
        units[i + 1] <= 0xDFFF) {
      AppendUtf8(out, 0x10000 + ((static_cast<char32_t>(unit) - 0xD800) << 10) + (units[++i] - 0xDC00));
    } else if (unit >= 0xD800 && unit <= 0xDFFF) {
      AppendUtf8(out, kReplacement);
    } else {
      AppendUtf8(out, unit);
    }
  }
  return out;
}

std::string Utf8ToCp936(std::string_view text) {
  std::u16string units;
  // An upper bound: a sequence never yields more units than it has bytes, as four bytes make two
  // units and a replacement uses at least one byte.
  units.reserve(text.size());
  for (std::size_t at = 0; at < text.size();) {
    const char32_t c = NextUtf8(text, at);
    // Splits into a surrogate pair: U+1F600 less 0x10000 is 0xF600, giving D83D and DE00.
    if (c >= 0x10000) {
      units += static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
      units += static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
    } else {
      units += static_cast<char16_t>(c);
    }
  }
  return Utf16ToCp936(units);
}

std::string Local(std::string_view utf8) {
  return Utf8ToCp936(utf8);
}

}  // namespace jiema
