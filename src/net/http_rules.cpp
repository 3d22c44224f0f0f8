#include "net/http_rules.h"

#include <algorithm>
#include <array>

namespace jiema::http_rules {
namespace {

constexpr std::array<std::string_view, 8> kVerbs = {"GET",     "POST",   "HEAD",  "PUT",
                                                    "OPTIONS", "DELETE", "TRACE", "CONNECT"};

bool IsLeadByte(unsigned char c) {
  return c >= 0x81 && c <= 0xFE;
}
char LowerByte(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}
char UpperByte(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

// Length of the character that starts at `pos` (two bytes for a lead byte with a byte after it).
std::size_t CharLength(std::string_view text, std::size_t pos) {
  return (IsLeadByte(static_cast<unsigned char>(text[pos])) && pos + 1 < text.size()) ? 2 : 1;
}

// The caller must make sure that pos + needle.size() stays within the text; there is no bounds
// check here.
bool EqualsNoCaseAt(std::string_view text, std::size_t pos, std::string_view needle) {
  for (std::size_t i = 0; i < needle.size(); ++i) {
    if (LowerByte(text[pos + i]) != LowerByte(needle[i])) {
      return false;
    }
  }
  return true;
}

// Leading decimal digits as a number (what a lenient text-to-integer conversion yields).
int LeadingInteger(std::string_view text) {
  text = TrimSpaces(text);
  long long value = 0;
  for (char c : text) {
    // The limit is tested before the multiplication, so the value never passes 1000000009 and the
    // cast to int is exact. "8080x" gives 8080; a text without a leading digit gives 0.
    if (c < '0' || c > '9' || value > 100000000) {
      break;
    }
    value = value * 10 + (c - '0');
  }
  return static_cast<int>(value);
}

// The name is passed with its colon, so that "Accept:" is not taken as present because of an
// "Accept-Language:" line.
void AppendIfMissing(std::string& headers, std::string_view name, std::string_view line) {
  if (!ContainsNoCase(headers, name)) {
    headers += kCrLf;
    headers += line;
  }
}

}  // namespace

int ClampMethod(int method) {
  return (method < 0 || method > 7) ? 0 : method;
}

std::string_view MethodVerb(int method) {
  return kVerbs[static_cast<std::size_t>(ClampMethod(method))];
}

std::string LowerAscii(std::string_view text) {
  std::string out(text);
  for (std::size_t i = 0; i < out.size();) {
    const std::size_t len = CharLength(out, i);
    if (len == 1) {
      out[i] = LowerByte(out[i]);
    }
    i += len;
  }
  return out;
}

std::size_t FindNoCase(std::string_view text, std::string_view needle, std::size_t from) {
  if (needle.empty()) {
    return from <= text.size() ? from : std::string_view::npos;
  }
  // The walk starts at 0 even when `from` is larger, because only the start of the text is a known
  // character boundary; matches before `from` are passed over.
  for (std::size_t i = 0; i + needle.size() <= text.size(); i += CharLength(text, i)) {
    if (i >= from && EqualsNoCaseAt(text, i, needle)) {
      return i;
    }
  }
  return std::string_view::npos;
}

bool ContainsNoCase(std::string_view text, std::string_view needle) {
  return FindNoCase(text, needle) != std::string_view::npos;
}

bool IsHeaderValueText(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return c >= ' ' && c <= '~'; });
}

std::string_view TrimSpaces(std::string_view text) {
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) {
    return {};
  }
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// The separator must not be empty, or the start would never advance. A separator at the end yields
// a last empty piece: "a" CR LF gives "a" and "".
std::vector<std::string_view> Split(std::string_view text, std::string_view separator) {
  std::vector<std::string_view> pieces;
  std::size_t start = 0;
  for (std::size_t at; (at = text.find(separator, start)) != std::string_view::npos;) {
    pieces.push_back(text.substr(start, at - start));
    start = at + separator.size();
  }
  pieces.push_back(text.substr(start));
  return pieces;
}

UrlParts SplitUrl(std::string_view url) {
  UrlParts parts;
  std::string lower = LowerAscii(url);
  parts.secure = lower.starts_with("https://");
  if (!lower.ends_with('/')) {
    lower += '/';
  }
  std::string_view marker = "https://";
  if (!parts.secure) {
    marker = "http://";
    if (lower.find(marker) == std::string::npos) {
      lower.insert(0, marker);
    }
  }
  const std::size_t begin = lower.find(marker) + marker.size();
  const std::size_t end = lower.find('/', begin);
  parts.authority = lower.substr(begin, end - begin);

  const std::size_t colon = parts.authority.find(':');
  parts.host = parts.authority.substr(0, colon);
  if (colon == std::string::npos) {
    parts.port = LowerAscii(url.substr(0, 5)) == "https" ? 443 : 80;
  } else {
    parts.port = LeadingInteger(std::string_view(parts.authority).substr(parts.authority.rfind(':') + 1));
  }

  // The host is looked for after the scheme: a host such as "t" or "ps" would otherwise be found
  // inside "http" and the path would start at the scheme's "//".
  const std::size_t scheme = url.find("://");
  const std::size_t searchFrom = scheme == std::string_view::npos ? 0 : scheme + 3;
  const std::size_t hostAt = FindNoCase(url, parts.host, searchFrom);
  const std::size_t slash = hostAt == std::string_view::npos ? std::string_view::npos : url.find('/', hostAt);
  parts.path = slash == std::string_view::npos ? std::string("/") : std::string(url.substr(slash));
  return parts;
}

std::string NormaliseHeaderNames(std::string_view headers) {
  std::string out;
  bool first = true;
  for (std::string_view line : Split(headers, kCrLf)) {
    const std::size_t colon = line.find(':');
    if (colon == std::string_view::npos) {
      continue;
    }
    std::string name(line.substr(0, colon));
    // Only the part before the first colon is changed: "content-type:a-b" becomes
    // "Content-Type:a-b".
    for (std::size_t i = 0; i < name.size(); ++i) {
      if (i == 0 || name[i - 1] == '-') {
        name[i] = UpperByte(name[i]);
      }
    }
    if (!first) {
      out += kCrLf;
    }
    first = false;
    out += name;
    out += line.substr(colon);
  }
  return out;
}

std::string AgentFromHeaders(std::string_view headers) {
  constexpr std::string_view kName = "User-Agent:";
  const std::size_t at = FindNoCase(headers, kName);
  if (at != std::string_view::npos) {
    std::string_view rest = headers.substr(at + kName.size());
    rest = TrimSpaces(rest.substr(0, rest.find(kCrLf)));
    // A blank agent value counts as missing and falls through to the default.
    if (!rest.empty()) {
      return std::string(rest);
    }
  }
  return std::string(kDefaultAgent);
}

void CompleteFetchHeaders(std::string& headers, std::string_view url, int method) {
  // Seeding the first line keeps an empty text from starting with the CR LF that AppendIfMissing
  // puts before each line.
  if (headers.empty()) {
    headers = "Accept: */*";
  }
  AppendIfMissing(headers, "Accept:", "Accept: */*");
  AppendIfMissing(headers, "Referer:", "Referer: " + std::string(url));
  AppendIfMissing(headers, "Accept-Language:", "Accept-Language: zh-cn");
  if (method == 1) {
    AppendIfMissing(headers, "Content-Type:", "Content-Type: application/x-www-form-urlencoded");
  }
}

// An empty text comes out with a leading CR LF here; NormaliseHeaderNames and ObjectHeaderList
// both drop the empty line this makes.
void CompleteObjectHeaders(std::string& headers, std::string_view url, int method) {
  AppendIfMissing(headers, "Accept:", "Accept: */*");
  AppendIfMissing(headers, "Referer:", "Referer: " + std::string(url));
  AppendIfMissing(headers, "Accept-Language:", "Accept-Language: zh-cn");
  AppendIfMissing(headers, "User-Agent:", "User-Agent: " + std::string(kDefaultAgent));
  if (method == 1) {
    AppendIfMissing(headers, "Content-Type:", "Content-Type: application/x-www-form-urlencoded");
  }
}

unsigned FetchRequestFlags(bool cookiesSupplied, bool noRedirect, bool secure) {
  // Replies hold the account's email, balance and codes: none is kept in the user's cache, nor in a
  // temporary file of it (which asking for a file would make).
  unsigned flags = kFlagReload | kFlagNoCacheWrite;
  if (cookiesSupplied) {
    flags |= kFlagNoCookies;
  }
  if (noRedirect) {
    flags |= kFlagNoAutoRedirect;
  }
  flags |= secure ? kFlagSecure : kFlagIgnoreRedirectToHttps;
  return flags;
}

std::string FetchProxyList(std::string_view proxy, bool secure) {
  if (proxy.empty()) {
    return {};
  }
  // In a WinINet proxy list, "http=" limits the entry to plain http requests, while a bare entry
  // serves every scheme.
  return secure ? std::string(proxy) : "http=" + std::string(proxy);
}

std::vector<std::pair<std::string, std::string>> ObjectHeaderList(std::string_view headers) {
  std::vector<std::pair<std::string, std::string>> list;
  // A text that consists of a single line keeps its "Connection: keep-alive"; the line is skipped
  // only among others, and only in exactly this spelling.
  const bool oneLine = headers.find(kCrLf) == std::string_view::npos;
  for (std::string_view line : Split(headers, kCrLf)) {
    const std::size_t colon = line.find(':');
    if (line.empty() || colon == std::string_view::npos) {
      continue;
    }
    std::string name(TrimSpaces(line.substr(0, colon)));
    std::string value(TrimSpaces(line.substr(colon + 1)));
    if (!oneLine && name == "Connection" && value == "keep-alive") {
      continue;
    }
    list.emplace_back(std::move(name), std::move(value));
  }
  return list;
}

std::string Base64(std::string_view bytes) {
  static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  for (std::size_t i = 0; i < bytes.size(); i += 3) {
    const std::size_t n = std::min<std::size_t>(3, bytes.size() - i);
    // The cast to unsigned char stops bytes from 0x80 up from being sign-extended into the bits of
    // their neighbours.
    unsigned v = static_cast<unsigned char>(bytes[i]) << 16;
    if (n > 1) {
      v |= static_cast<unsigned char>(bytes[i + 1]) << 8;
    }
    if (n > 2) {
      v |= static_cast<unsigned char>(bytes[i + 2]);
    }
    out += kAlphabet[(v >> 18) & 63];
    out += kAlphabet[(v >> 12) & 63];
    // Missing input bytes count as zero bits and their places become "=": "Ma" gives v = 0x4D6100
    // and the output "TWE=".
    out += n > 1 ? kAlphabet[(v >> 6) & 63] : '=';
    out += n > 2 ? kAlphabet[v & 63] : '=';
  }
  return out;
}

// User "a" with password "b" gives "Basic YTpi". The user name should hold no colon, as the
// receiver splits at the first one.
std::string BasicCredentials(std::string_view user, std::string_view password) {
  return "Basic " + Base64(std::string(user) + ":" + std::string(password));
}

}  // namespace jiema::http_rules
