#include "net/http_object_fetch.h"

#include <algorithm>
#include <climits>
#include <optional>

#include "net/http_cookies.h"
#include "net/http_limits.h"
#include "net/http_rules.h"
#include "text/cp936.h"

namespace jiema {
namespace {

using Header = std::pair<std::string, std::string>;

// A later header of the same name (letters compared without case) replaces the earlier one in its
// place, as setting a request header twice does.
void SetHeader(std::vector<Header>& headers, std::string name, std::string value) {
  // The first spelling of the name and its position stay: "Accept: a" followed by "accept: b"
  // leaves "Accept: b".
  const std::string lower = http_rules::LowerAscii(name);
  for (Header& header : headers) {
    if (http_rules::LowerAscii(header.first) == lower) {
      header.second = std::move(value);
      return;
    }
  }
  headers.emplace_back(std::move(name), std::move(value));
}

// The header lines of the final response without its status line, each ended by CR LF.
std::string HeaderLinesOnly(std::string_view rawHeaders) {
  std::string out;
  for (std::string_view line : http_rules::Split(rawHeaders, http_rules::kCrLf)) {
    // Status lines and the blank line ending a block are left out.
    if (line.empty() || line.starts_with("HTTP/")) {
      continue;
    }
    out += line;
    out += http_rules::kCrLf;
  }
  return out;
}

long long LongestLimitMs(const platform::ObjectTimeouts& timeouts) {
  return std::max({timeouts.resolveMs, timeouts.connectMs, timeouts.sendMs, timeouts.receiveMs});
}

// Zero and negative values give 15 seconds, and 30 gives 30000. Seconds whose product would
// overflow are capped: with a 32-bit int the limit is 2147483, so 2147484 gives INT_MAX.
int TimeoutMilliseconds(int seconds) {
  if (seconds <= 0) {
    return 15000;
  }
  return seconds > INT_MAX / 1000 ? INT_MAX : seconds * 1000;
}

}  // namespace

std::string HttpObjectFetch(const HttpObjectFetchArgs& args) {
  using namespace http_rules;
  const int method = ClampMethod(args.method);

  std::optional<HttpObject> ownObject;
  HttpObject* object = args.sharedObject;
  if (object == nullptr) {
    object = &ownObject.emplace();
  }
  if (!object->Valid()) {
    if (args.failure != nullptr) {
      *args.failure = platform::TransportFailure::kOther;
    }
    return {};
  }
  if (args.timeoutSeconds != -1) {
    const int ms = TimeoutMilliseconds(args.timeoutSeconds);
    object->timeouts = {ms, ms, ms, ms};
  }

  platform::ObjectRequest request;
  request.verb = MethodVerb(method);
  request.url = args.url;
  request.timeouts = object->timeouts;
  request.proxy = args.proxy;
  request.noRedirect = args.noRedirect;
  request.mayResend = args.mayResend;
  const HttpLimits limits = CurrentHttpLimits();
  request.limits = {limits.maxReplyBytes,
                    RequestDeadlineMs(LongestLimitMs(request.timeouts), limits.totalDeadlineMs)};
  if (args.waitForReplyToDeadline) {
    request.timeouts.receiveMs = request.limits.totalMs;
  }

  std::string headers(args.headers);
  if (args.completeHeaders) {
    CompleteObjectHeaders(headers, args.url, method);
  }
  if (args.normaliseHeaderNames) {
    headers = NormaliseHeaderNames(headers);
  }

  if (!args.proxy.empty() && !args.proxyUser.empty() &&
      (args.credentialTarget == 0 || args.credentialTarget == 1)) {
    request.credentialTarget = args.credentialTarget;
    request.user = args.proxyUser;
    request.password = args.proxyPassword;
    if (args.credentialTarget == 1) {
      request.proxyAuthorization = BasicCredentials(args.proxyUser, args.proxyPassword);
    }
  }

  if (args.cookies != nullptr) {
    if (!args.cookies->empty() && ContainsNoCase(*args.cookies, "Cookie:")) {
      http_cookies::RemoveCookieMarkers(*args.cookies);
    }
    // Setting an empty Cookie header leaves the request without one.
    if (!args.cookies->empty()) {
      SetHeader(request.headers, "Cookie", *args.cookies);
    }
  }
  for (auto& [name, value] : ObjectHeaderList(headers)) {
    SetHeader(request.headers, std::move(name), std::move(value));
  }

  request.body = args.byteBody.empty() ? Cp936ToUtf8(args.body) : std::string(args.byteBody);

  platform::ObjectReply reply = object->Perform(std::move(request), args.cookies != nullptr);
  if (args.failure != nullptr) {
    *args.failure = reply.completed                                      ? platform::TransportFailure::kNone
                    : reply.failure == platform::TransportFailure::kNone ? platform::TransportFailure::kOther
                                                                         : reply.failure;
  }
  if (!reply.completed) {
    reply = {};
  }

  const std::string headerLines = HeaderLinesOnly(reply.rawHeaders);
  std::string cookies = http_cookies::CollectSetCookies(headerLines);
  if (args.mergeCookies && args.cookies != nullptr) {
    cookies = http_cookies::MergeCookies(*args.cookies, cookies);
    *args.cookies = cookies;
  }
  if (args.returnedCookies != nullptr) {
    *args.returnedCookies = std::move(cookies);
  }
  if (args.returnedHeaders != nullptr) {
    *args.returnedHeaders = headerLines;
  }
  if (args.status != nullptr) {
    *args.status = reply.status;
  }
  return std::move(reply.body);
}

std::string HttpObjectFetch(std::string_view url, int method, std::string_view body, std::string* cookies,
                            std::string* returnedCookies, std::string_view headers,
                            std::string* returnedHeaders, int* status, bool noRedirect,
                            std::string_view byteBody, std::string_view proxy, int timeoutSeconds,
                            std::string_view proxyUser, std::string_view proxyPassword, int credentialTarget,
                            HttpObject* sharedObject, bool mergeCookies, bool completeHeaders,
                            bool normaliseHeaderNames) {
  // The initialisers must keep the member order of HttpObjectFetchArgs, as several neighbours
  // share a type and a swap would compile.
  return HttpObjectFetch(HttpObjectFetchArgs{
      url, method, body, cookies, returnedCookies, headers, returnedHeaders, status, noRedirect, byteBody,
      proxy, timeoutSeconds, proxyUser, proxyPassword, credentialTarget, sharedObject, mergeCookies,
      completeHeaders, normaliseHeaderNames});
}

}  // namespace jiema
