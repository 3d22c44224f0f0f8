#include "text/ecmascript_string.h"

// Where this departs from the JScript of older Windows versions: JScript read "\v" as a plain "v"
// and did not count U+2028/U+2029 as line terminators (so a backslash before one kept it). We follow
// the current standard, which node implements and our tests check against: the service's replies are
// JSON, which has no \v escape and no line continuation, so the two readings agree on every reply
// the client meets. Legacy octal escapes are read the same way by both.
namespace jiema {
namespace {

int HexValue(char16_t c) {
  if (c >= u'0' && c <= u'9')
    return c - u'0';
  if (c >= u'a' && c <= u'f')
    return c - u'a' + 10;
  if (c >= u'A' && c <= u'F')
    return c - u'A' + 10;
  return -1;
}

bool IsOctal(char16_t c) {
  return c >= u'0' && c <= u'7';
}

// Reads `count` hex digits at `at`; -1 when they are not all there.
long HexRun(std::u16string_view text, std::size_t at, std::size_t count) {
  if (text.size() - at < count)
    return -1;
  long value = 0;
  for (std::size_t k = 0; k < count; ++k) {
    const int digit = HexValue(text[at + k]);
    if (digit < 0)
      return -1;
    value = value * 16 + digit;
  }
  return value;
}

void AppendCodePoint(std::u16string& out, char32_t c) {
  if (c < 0x10000) {
    out += static_cast<char16_t>(c);
  } else {
    out += static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
    out += static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
  }
}

// \u escape after the "u" at `at`: HHHH or {H...} up to U+10FFFF. Advances `at` past it.
bool ReadUnicodeEscape(std::u16string_view body, std::size_t& at, std::u16string& out) {
  if (at < body.size() && body[at] == u'{') {
    std::size_t k = at + 1;
    char32_t value = 0;
    bool any = false;
    for (; k < body.size() && HexValue(body[k]) >= 0; ++k) {
      value = value * 16 + static_cast<char32_t>(HexValue(body[k]));
      if (value > 0x10FFFF)
        return false;
      any = true;
    }
    if (!any || k >= body.size() || body[k] != u'}')
      return false;
    AppendCodePoint(out, value);
    at = k + 1;
    return true;
  }
  const long value = HexRun(body, at, 4);
  if (value < 0)
    return false;
  out += static_cast<char16_t>(value);
  at += 4;
  return true;
}

// Legacy octal escape whose first digit is at `at`: up to three digits, value at most 0377.
char16_t ReadOctalEscape(std::u16string_view body, std::size_t& at) {
  const char16_t first = body[at++];
  int value = first - u'0';
  const std::size_t maxMore = first <= u'3' ? 2 : 1;
  for (std::size_t k = 0; k < maxMore && at < body.size() && IsOctal(body[at]); ++k)
    value = value * 8 + (body[at++] - u'0');
  return static_cast<char16_t>(value);
}

}  // namespace

bool DecodeSingleQuotedBody(std::u16string_view body, std::u16string& out) {
  out.clear();
  out.reserve(body.size());
  std::size_t at = 0;
  while (at < body.size()) {
    const char16_t c = body[at];
    if (c == u'\'' || c == u'\n' || c == u'\r')
      return false;
    if (c != u'\\') {
      // Copy the run of plain characters in one go.
      std::size_t end = at + 1;
      while (end < body.size() && body[end] != u'\\' && body[end] != u'\'' && body[end] != u'\n' &&
             body[end] != u'\r')
        ++end;
      out.append(body.substr(at, end - at));
      at = end;
      continue;
    }
    if (++at >= body.size())
      return false;  // the backslash would escape the closing quote
    const char16_t e = body[at++];
    switch (e) {
      case u'b':
        out += u'\b';
        break;
      case u't':
        out += u'\t';
        break;
      case u'n':
        out += u'\n';
        break;
      case u'v':
        out += u'\v';
        break;
      case u'f':
        out += u'\f';
        break;
      case u'r':
        out += u'\r';
        break;
      case u'\r':
        if (at < body.size() && body[at] == u'\n')
          ++at;
        break;
      case u'\n':
      case u'\u2028':
      case u'\u2029':
        break;  // line continuation: nothing
      case u'x': {
        const long value = HexRun(body, at, 2);
        if (value < 0)
          return false;
        out += static_cast<char16_t>(value);
        at += 2;
        break;
      }
      case u'u':
        if (!ReadUnicodeEscape(body, at, out))
          return false;
        break;
      default:
        if (IsOctal(e)) {
          --at;
          out += ReadOctalEscape(body, at);
        } else {
          out += e;  // \' \" \\ \8 \9 and every other character stand for themselves
        }
        break;
    }
  }
  return true;
}

std::u16string EcmaUnescape(std::u16string_view text) {
  std::u16string out;
  out.reserve(text.size());
  const std::size_t size = text.size();
  std::size_t run = 0;
  for (std::size_t k = text.find(u'%'); k != std::u16string_view::npos; k = text.find(u'%', k + 1)) {
    long value = -1;
    std::size_t length = 0;
    if (size - k >= 6 && text[k + 1] == u'u' && (value = HexRun(text, k + 2, 4)) >= 0) {
      length = 6;
    } else if (size - k >= 3 && (value = HexRun(text, k + 1, 2)) >= 0) {
      length = 3;
    } else {
      continue;  // a '%' that starts no escape stays as it is
    }
    out.append(text.substr(run, k - run));
    out += static_cast<char16_t>(value);
    run = k + length;
    k = run - 1;
  }
  out.append(text.substr(run));
  return out;
}

}  // namespace jiema
