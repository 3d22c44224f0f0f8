#include "platform/win32/redirect_rules.h"

#include <algorithm>
#include <cctype>
#include <charconv>

namespace jiema::platform::redirects {
namespace {

std::string Lower(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && Lower(text.substr(0, prefix.size())) == prefix;
}

}  // namespace

bool MayRepeat(std::string_view verb) {
  return verb == "GET" || verb == "HEAD";
}

bool IsRedirect(int status) {
  return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

bool KeepsBody(int status) {
  return status == 307 || status == 308;
}

std::optional<UrlParts> SplitUrl(std::string_view url) {
  UrlParts parts;
  if (StartsWithNoCase(url, "https://")) {
    parts.secure = true;
    url.remove_prefix(8);
  } else if (StartsWithNoCase(url, "http://")) {
    url.remove_prefix(7);
  } else {
    return std::nullopt;
  }
  const std::size_t slash = url.find_first_of("/?#");
  std::string_view authority = url.substr(0, slash);
  std::string_view rest = slash == std::string_view::npos ? std::string_view() : url.substr(slash);
  rest = rest.substr(0, rest.find('#'));
  parts.path.reserve(rest.size() + 1);
  if (rest.empty() || rest.front() != '/') {
    parts.path.push_back('/');
  }
  parts.path.append(rest);
  const std::size_t at = authority.rfind('@');
  if (at != std::string_view::npos) {
    authority.remove_prefix(at + 1);
  }
  const std::size_t bracket = authority.rfind(']');
  const std::size_t colon = authority.rfind(':');
  parts.port = parts.secure ? 443 : 80;
  if (colon != std::string_view::npos && (bracket == std::string_view::npos || colon > bracket)) {
    const std::string_view digits = authority.substr(colon + 1);
    int port = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), port);
    if (error != std::errc() || end != digits.data() + digits.size() || port <= 0 || port > 65535) {
      return std::nullopt;
    }
    parts.port = port;
    authority = authority.substr(0, colon);
  }
  if (authority.empty()) {
    return std::nullopt;
  }
  parts.host = Lower(authority);
  return parts;
}

std::string JoinUrl(const UrlParts& parts) {
  return (parts.secure ? "https://" : "http://") + parts.host + ":" + std::to_string(parts.port) + parts.path;
}

std::string ResolveLocation(const std::string& base, const std::string& location) {
  if (StartsWithNoCase(location, "http://") || StartsWithNoCase(location, "https://")) {
    return location;
  }
  const auto parts = SplitUrl(base);
  if (!parts) {
    return {};
  }
  const std::string scheme = parts->secure ? "https:" : "http:";
  if (location.rfind("//", 0) == 0) {
    return scheme + location;
  }
  UrlParts next = *parts;
  if (location.rfind('/', 0) == 0) {
    next.path = location;
  } else {
    const std::string folder = parts->path.substr(0, parts->path.find('?'));
    next.path = folder.substr(0, folder.rfind('/') + 1) + location;
  }
  return JoinUrl(next);
}

bool SameOrigin(const UrlParts& a, const UrlParts& b) {
  return a.secure == b.secure && a.host == b.host && a.port == b.port;
}

bool IsCredentialHeader(std::string_view name) {
  const std::string lower = Lower(name);
  return lower == "authorization" || lower == "cookie";
}

std::string WithoutCredentialLines(std::string_view headerBlock) {
  std::string kept;
  while (!headerBlock.empty()) {
    const std::size_t end = headerBlock.find("\r\n");
    const std::string_view line = headerBlock.substr(0, end);
    headerBlock = end == std::string_view::npos ? std::string_view() : headerBlock.substr(end + 2);
    const std::size_t colon = line.find(':');
    std::string_view name = line.substr(0, colon == std::string_view::npos ? 0 : colon);
    while (!name.empty() && (name.back() == ' ' || name.back() == '\t')) {
      name.remove_suffix(1);
    }
    if (line.empty() || IsCredentialHeader(name)) {
      continue;
    }
    kept += kept.empty() ? "" : "\r\n";
    kept += line;
  }
  return kept;
}

bool MayFollow(const UrlParts& from, const UrlParts& to, int status) {
  if (from.secure && !to.secure) {
    return false;
  }
  return !KeepsBody(status) || (from.secure == to.secure && from.host == to.host && from.port == to.port);
}

}  // namespace jiema::platform::redirects
