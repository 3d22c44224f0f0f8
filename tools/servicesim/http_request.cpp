#include "http_request.h"

#include <algorithm>
#include <cctype>
#include <initializer_list>

#include "http_server.h"
#include "text_util.h"

namespace jiema::sim {
namespace {

bool OneOf(std::string_view word, std::initializer_list<std::string_view> words) {
  return std::find(words.begin(), words.end(), word) != words.end();
}

// `digits` hex digits of `s` from `at`; -1 when there are not that many.
long HexAt(std::string_view s, std::size_t at, std::size_t digits) {
  if (at + digits > s.size())
    return -1;
  long v = 0;
  for (std::size_t i = at; i < at + digits; ++i) {
    const int d = HexValue(s[i]);
    if (d < 0)
      return -1;
    v = v * 16 + d;
  }
  return v;
}

void AppendUtf8(std::string& out, long cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

}  // namespace

bool KnownMethod(std::string_view m) {
  return OneOf(m, {"GET", "HEAD", "POST", "PUT", "DELETE", "CONNECT", "OPTIONS", "TRACE", "PATCH", "PRI"});
}
bool AnsweredMethod(std::string_view m) {
  return OneOf(m, {"GET", "HEAD", "POST", "PUT", "DELETE"});
}

std::string DecodePath(std::string_view s) {
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] != '%') {
      out += s[i];
    } else if (i + 1 < s.size() && s[i + 1] == 'u' && HexAt(s, i + 2, 4) >= 0) {
      AppendUtf8(out, HexAt(s, i + 2, 4));
      i += 5;
    } else if (HexAt(s, i + 1, 2) >= 0) {
      out += static_cast<char>(HexAt(s, i + 1, 2));
      i += 2;
    } else {
      out += '%';
    }
  }
  return out;
}

bool LessIgnoringCase(const std::string& a, const std::string& b) {
  return std::lexicographical_compare(
      a.begin(), a.end(), b.begin(), b.end(),
      [](unsigned char x, unsigned char y) { return std::tolower(x) < std::tolower(y); });
}

std::string Trimmed(std::string_view s) {
  const std::size_t a = s.find_first_not_of(" \t");
  if (a == std::string_view::npos)
    return {};
  return std::string(s.substr(a, s.find_last_not_of(" \t") - a + 1));
}

std::string IncomingRequest::Header(const std::string& name) const {
  for (const auto& [key, value] : headers) {
    if (!LessIgnoringCase(key, name) && !LessIgnoringCase(name, key))
      return value;
  }
  return {};
}

}  // namespace jiema::sim
