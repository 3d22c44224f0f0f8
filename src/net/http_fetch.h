#pragma once

#include <string>
#include <string_view>

#include "platform/http_transport.h"

// HttpFetch: one self-contained HTTP(S) request on the system HTTP stack (WinINet on Windows,
// libcurl elsewhere). Every call is self-contained: no state of one call reaches the next, only the
// connections underneath are kept open for reuse (see platform/http_transport.h).
// Texts are code page 936 byte strings; byte results are byte strings (std::string used as a
// counted byte array, no decoding of any kind). Failures give empty bytes, never an exception.
namespace jiema {

// Method numbers shared by HttpFetch and HttpObjectFetch. Any other value is taken as GET.
enum HttpMethodNumber : int {
  kHttpGet = 0,
  kHttpPost = 1,
  kHttpHead = 2,
  kHttpPut = 3,
  kHttpOptions = 4,
  kHttpDelete = 5,
  kHttpTrace = 6,
  kHttpConnect = 7,
};

// The arguments in their documented order. A null pointer means "not supplied"; for `cookies`
// that alone changes the request (no platform cookie store, merged cookies written back).
struct HttpFetchArgs {
  std::string_view url = {};
  int method = kHttpGet;
  std::string_view body = {};
  std::string* cookies = nullptr;          // in/out
  std::string* returnedCookies = nullptr;  // out
  std::string_view headers = {};           // lines separated by CR LF
  std::string* returnedHeaders = nullptr;  // out: status line and header lines, CR LF separated
  bool noRedirect = false;
  std::string* byteBody = nullptr;  // in/out: filled from `body` when empty (methods other than GET)
  std::string_view proxy = {};      // "host:port"; empty: direct
  bool mergeCookies = true;
  bool completeHeaders = true;
  bool normaliseHeaderNames = true;
  bool mayResend = false;  // see platform/http_transport.h: reads and releases only
  // out: why no reply arrived (net/http_failure.h); kNone when one did
  platform::TransportFailure* failure = nullptr;
  // > 0: the request's own time-out in seconds, in place of the stack's receive limit
  // (platform::kFetchReceiveIdleMs) for the whole exchange's deadline (RequestDeadlineMs).
  int timeoutSeconds = 0;
};

// Returns the complete response body; empty when the request could not be made.
std::string HttpFetch(const HttpFetchArgs& args);

// Positional form, arguments in the documented order.
std::string HttpFetch(std::string_view url, int method = kHttpGet, std::string_view body = {},
                      std::string* cookies = nullptr, std::string* returnedCookies = nullptr,
                      std::string_view headers = {}, std::string* returnedHeaders = nullptr,
                      bool noRedirect = false, std::string* byteBody = nullptr, std::string_view proxy = {},
                      bool mergeCookies = true, bool completeHeaders = true,
                      bool normaliseHeaderNames = true);

}  // namespace jiema
