#include "text_util.h"

#include <iconv.h>

#include <cerrno>
#include <charconv>
#include <cstdio>

namespace jiema::sim {

int HexValue(char c) {
  if (c >= '0' && c <= '9')
    return c - '0';
  if (c >= 'a' && c <= 'f')
    return c - 'a' + 10;
  if (c >= 'A' && c <= 'F')
    return c - 'A' + 10;
  return -1;
}

namespace {

bool IsAscii(std::string_view text) {
  for (char c : text) {
    if (static_cast<unsigned char>(c) >= 0x80)
      return false;
  }
  return true;
}

// Succeeds when one iconv call takes the whole input; an invalid or cut-off sequence, or output
// that doesn't fit, gives false. `out` may then hold leftovers, so callers return their input
// instead.
bool Convert(const char* to, const char* from, std::string_view in, std::string& out) {
  iconv_t cd = iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1))
    return false;
  // A double-byte character grows from two bytes to three in UTF-8, so twice the input leaves
  // room; the unused tail is cut off after the call.
  out.assign(in.size() * 2 + 8, '\0');
  char* src = const_cast<char*>(in.data());
  std::size_t srcLeft = in.size();
  char* dst = out.data();
  std::size_t dstLeft = out.size();
  const std::size_t rc = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
  iconv_close(cd);
  if (rc == static_cast<std::size_t>(-1) || srcLeft != 0)
    return false;
  out.resize(out.size() - dstLeft);
  return true;
}

}  // namespace

// A '%' without two hex digits after it is kept literally: "%41" gives "A", but "%4" and "%zz"
// stay as they are.
std::string PercentDecode(std::string_view text, bool plusIsSpace) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '+' && plusIsSpace) {
      out += ' ';
    } else if (c == '%' && i + 2 < text.size() && HexValue(text[i + 1]) >= 0 && HexValue(text[i + 2]) >= 0) {
      out += static_cast<char>(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2]));
      i += 2;
    } else {
      out += c;
    }
  }
  return out;
}

Form::Form(std::string_view body) {
  // Splitting comes before decoding, so an encoded "%26" or "%3D" lands inside a key or value
  // instead of acting as a separator.
  for (const std::string& part : Split(body, '&')) {
    if (part.empty())
      continue;
    // The first '=' separates: "a=b=c" gives key "a" and value "b=c".
    const std::size_t eq = part.find('=');
    if (eq == std::string::npos) {
      pairs_.emplace_back(PercentDecode(part, true), std::string());
    } else {
      pairs_.emplace_back(PercentDecode(std::string_view(part).substr(0, eq), true),
                          PercentDecode(std::string_view(part).substr(eq + 1), true));
    }
  }
}

std::string Form::Get(std::string_view key) const {
  for (const auto& [k, v] : pairs_) {
    if (k == key)
      return v;
  }
  return {};
}

// Tells a key sent with an empty value from an absent one, which Get cannot.
bool Form::Has(std::string_view key) const {
  for (const auto& kv : pairs_) {
    if (kv.first == key)
      return true;
  }
  return false;
}

std::string Cp936ToUtf8(std::string_view bytes) {
  if (IsAscii(bytes))
    return std::string(bytes);
  std::string out;
  if (!Convert("UTF-8", "CP936", bytes, out))
    return std::string(bytes);
  return out;
}

std::string Utf8ToCp936(std::string_view utf8) {
  if (IsAscii(utf8))
    return std::string(utf8);
  std::string out;
  if (!Convert("CP936", "UTF-8", utf8, out))
    return std::string(utf8);
  return out;
}

bool ParseMoney(std::string_view text, std::int64_t& cents) {
  const std::size_t dot = text.find('.');
  const std::string_view whole = text.substr(0, dot);
  std::string_view frac = dot == std::string_view::npos ? std::string_view() : text.substr(dot + 1);
  if (whole.empty() || frac.size() > 2 || (dot != std::string_view::npos && frac.empty()))
    return false;
  std::int64_t w = 0;
  for (char c : whole) {
    if (c < '0' || c > '9')
      return false;
    w = w * 10 + (c - '0');
    // Checked after each digit, so long input is refused before `w` or the later `w * 100` can
    // overflow.
    if (w > 1'000'000'000)
      return false;
  }
  std::int64_t f = 0;
  for (char c : frac) {
    if (c < '0' || c > '9')
      return false;
    f = f * 10 + (c - '0');
  }
  // "12.5" leaves f at 5, which stands for 50 cents, so the result is 1250.
  if (frac.size() == 1)
    f *= 10;
  cents = w * 100 + f;
  return true;
}

std::string FormatMoney(std::int64_t cents) {
  // The sign is printed separately because -5 / 100 is 0 and would lose it; -5 gives "-0.05".
  const bool negative = cents < 0;
  const std::int64_t v = negative ? -cents : cents;
  char buf[32];
  std::snprintf(buf, sizeof buf, "%s%lld.%02lld", negative ? "-" : "", static_cast<long long>(v / 100),
                static_cast<long long>(v % 100));
  return buf;
}

std::string FormatPriceNumber(std::int64_t cents) {
  std::string text = FormatMoney(cents);
  // The dot stops this loop, so "10.00" becomes "10." and then "10", keeping the zero of the whole
  // part.
  while (text.back() == '0')
    text.pop_back();
  if (text.back() == '.')
    text.pop_back();
  return text;
}

std::uint64_t Mix(std::uint64_t seed, std::uint64_t a, std::uint64_t b, std::uint64_t c) {
  std::uint64_t x = seed;
  // Each value is stirred into the state left by the one before, so argument order matters.
  for (std::uint64_t v : {a, b, c}) {
    x += 0x9E3779B97F4A7C15ull + v;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    x ^= x >> 31;
  }
  return x;
}

std::uint64_t HashText(std::string_view text) {
  std::uint64_t h = 1469598103934665603ull;
  for (char c : text) {
    // Without the cast, bytes from 0x80 up could sign-extend and flip the upper bits of `h`.
    h ^= static_cast<unsigned char>(c);
    h *= 1099511628211ull;
  }
  return h;
}

std::string Trim(std::string_view text) {
  const char* ws = " \t\r\n";
  const std::size_t b = text.find_first_not_of(ws);
  if (b == std::string_view::npos)
    return {};
  const std::size_t e = text.find_last_not_of(ws);
  return std::string(text.substr(b, e - b + 1));
}

// Keeps empty pieces: "a&&b" gives "a", "", "b", and empty text gives one empty piece.
std::vector<std::string> Split(std::string_view text, char sep) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (true) {
    const std::size_t pos = text.find(sep, start);
    if (pos == std::string_view::npos) {
      parts.emplace_back(text.substr(start));
      return parts;
    }
    parts.emplace_back(text.substr(start, pos - start));
    start = pos + 1;
  }
}

bool ParseInt(std::string_view text, std::int64_t& value) {
  if (text.empty())
    return false;
  // The whole text must be a number: "12a" returns false, though `value` has already become 12.
  const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  return ec == std::errc() && ptr == text.data() + text.size();
}

}  // namespace jiema::sim
