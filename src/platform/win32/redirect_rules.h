#pragma once

#include <optional>
#include <string>
#include <string_view>

// Which redirects the Windows transports follow by hand. Both stacks would send the body of a request
// again to whatever origin a 307 or 308 names, so for a request that must not be repeated the stack's
// own redirects are off and the transport follows them: 307 and 308 only within the origin (the body
// goes again), 301, 302 and 303 as a GET without the body, never from https to http.
namespace jiema::platform::redirects {

// GET and HEAD: the stacks may repeat and redirect them on their own.
bool MayRepeat(std::string_view verb);
bool IsRedirect(int status);
// 307 and 308 keep the verb and the body.
bool KeepsBody(int status);

struct UrlParts {
  bool secure = false;
  std::string host;  // lower case; an IPv6 literal keeps its brackets
  int port = 0;
  std::string path;  // from the first "/" on, query included
};

// "http(s)://host[:port][/path]"; nullopt for anything else.
std::optional<UrlParts> SplitUrl(std::string_view url);
std::string JoinUrl(const UrlParts& parts);
// The absolute URL a Location value names, seen from `base` (absolute, "//host...", "/path" or a
// path relative to base's folder).
std::string ResolveLocation(const std::string& base, const std::string& location);
// Whether a redirect from `from` to `to` after `status` may be followed: never https to http, and
// 307/308 only to the same scheme, host and port.
bool MayFollow(const UrlParts& from, const UrlParts& to, int status);

bool SameOrigin(const UrlParts& a, const UrlParts& b);
// Whether a request header of this name carries the user's credentials (Authorization, Cookie),
// which go to no origin but the one the caller addressed.
bool IsCredentialHeader(std::string_view name);
// A CR LF separated header block without its credential lines.
std::string WithoutCredentialLines(std::string_view headerBlock);

}  // namespace jiema::platform::redirects
