#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

// The portable rules of the two request routines: URL parts, header completion and name
// normalisation, the agent string, request flags and the proxy credentials line. Pure functions
// on code page 936 byte texts; no network.
namespace jiema::http_rules {

inline constexpr std::string_view kDefaultAgent = "Mozilla/4.0 (compatible; MSIE 9.0; Windows NT 6.1)";
inline constexpr std::string_view kCrLf = "\r\n";

// WinINet request flag values; the other transports read the same choices from the flag word.
inline constexpr unsigned kFlagReload = 0x80000000u;
inline constexpr unsigned kFlagNoCacheWrite = 0x04000000u;
inline constexpr unsigned kFlagNoCookies = 0x00080000u;
inline constexpr unsigned kFlagNoAutoRedirect = 0x00200000u;
inline constexpr unsigned kFlagSecure = 0x00800000u;
inline constexpr unsigned kFlagIgnoreRedirectToHttps = 0x00004000u;

// Methods outside 0..7 count as 0 (GET).
int ClampMethod(int method);
std::string_view MethodVerb(int method);

// ASCII letters lowered; the second byte of a double-byte character is never touched.
std::string LowerAscii(std::string_view text);
// Byte position of `needle` in `text` from `from`, ASCII letters compared without case;
// std::string_view::npos when missing. Matches start on character boundaries only.
std::size_t FindNoCase(std::string_view text, std::string_view needle, std::size_t from = 0);
bool ContainsNoCase(std::string_view text, std::string_view needle);
// Spaces (only) removed at both ends.
std::string_view TrimSpaces(std::string_view text);

// True when every byte is printable ASCII (space to '~'): what a header value taken from a reply (the
// sign-in token, a cookie) must be before it goes into a request, so no CR, LF or other control can
// add header lines of its own.
bool IsHeaderValueText(std::string_view text);
// Splits at every occurrence of `separator`; an empty text gives one empty piece.
std::vector<std::string_view> Split(std::string_view text, std::string_view separator);

struct UrlParts {
  std::string authority;
  std::string host;  // lower case
  int port = 80;
  std::string path;  // from the first "/" after the host, query included, case kept
  bool secure = false;
};
UrlParts SplitUrl(std::string_view url);

// Drops lines without ":" and upper-cases the first letter of the header name and every letter that
// follows a "-" in it; the rest of each line is kept. Lines joined by CR LF.
std::string NormaliseHeaderNames(std::string_view headers);

// The agent string: the value of a "User-Agent:" line of `headers`, or the default agent.
std::string AgentFromHeaders(std::string_view headers);

// Default header completion of HttpFetch (the working text `headers` is extended in place).
void CompleteFetchHeaders(std::string& headers, std::string_view url, int method);
// Default header completion of HttpObjectFetch.
void CompleteObjectHeaders(std::string& headers, std::string_view url, int method);

// Request flags of HttpFetch.
unsigned FetchRequestFlags(bool cookiesSupplied, bool noRedirect, bool secure);

// HttpFetch's proxy list for the root handle: the proxy itself for https, "http=" + proxy else.
std::string FetchProxyList(std::string_view proxy, bool secure);

// The header lines that HttpObjectFetch sets: one (name, value) per line, names and values trimmed,
// empty lines and "Connection: keep-alive" skipped.
std::vector<std::pair<std::string, std::string>> ObjectHeaderList(std::string_view headers);

// RFC 4648 Base64 with padding.
std::string Base64(std::string_view bytes);
// "Basic " + Base64(user ":" password).
std::string BasicCredentials(std::string_view user, std::string_view password);

}  // namespace jiema::http_rules
