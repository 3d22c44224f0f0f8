#include "net/http_fetch.h"

#include "net/http_cookies.h"
#include "net/http_limits.h"
#include "net/http_rules.h"
#include "platform/http_transport.h"

namespace jiema {
namespace {

// The response header block is read into a buffer of this many bytes (its terminating NUL
// included); a larger block is not returned at all.
constexpr std::size_t kHeaderCapacity = 5000;

}  // namespace

std::string HttpFetch(const HttpFetchArgs& args) {
  using namespace http_rules;
  std::string headers(args.headers);
  if (args.normaliseHeaderNames) {
    headers = NormaliseHeaderNames(headers);
  }
  const int method = ClampMethod(args.method);
  const UrlParts url = SplitUrl(args.url);

  platform::FetchRequest request;
  request.agent = AgentFromHeaders(headers);
  request.proxyList = FetchProxyList(args.proxy, url.secure);
  request.host = url.host;
  request.port = url.port;
  request.verb = MethodVerb(method);
  request.path = url.path;
  request.secure = url.secure;
  request.noCookies = args.cookies != nullptr;
  request.noRedirect = args.noRedirect;
  request.mayResend = args.mayResend;
  request.requestFlags = FetchRequestFlags(request.noCookies, args.noRedirect, url.secure);
  const HttpLimits limits = CurrentHttpLimits();
  const long long ownLimitMs =
      args.timeoutSeconds > 0 ? args.timeoutSeconds * 1000LL : platform::kFetchReceiveIdleMs;
  request.limits = {limits.maxReplyBytes, RequestDeadlineMs(ownLimitMs, limits.totalDeadlineMs)};
  if (args.completeHeaders) {
    CompleteFetchHeaders(headers, args.url, method);
  }
  if (args.cookies != nullptr) {
    http_cookies::AppendFetchCookieLine(headers, *args.cookies);
  }
  request.headerBlock = std::move(headers);
  if (method != kHttpGet) {
    request.sendBody = true;
    request.body =
        (args.byteBody != nullptr && !args.byteBody->empty()) ? *args.byteBody : std::string(args.body);
  }

  platform::FetchReply reply = platform::PerformFetch(request);
  // A header block over the bound is no reply at all, on every transport.
  const bool headersTooLarge = reply.rawHeaders.size() > platform::kMaxHeaderBlockBytes;
  if (args.failure != nullptr) {
    const bool answered = reply.opened && !reply.rawHeaders.empty() && !headersTooLarge;
    *args.failure = answered || reply.failure != platform::TransportFailure::kNone
                        ? reply.failure
                        : platform::TransportFailure::kOther;
  }
  if (!reply.opened || headersTooLarge) {
    return {};
  }
  if (request.sendBody && args.byteBody != nullptr && args.byteBody->empty()) {
    *args.byteBody = request.body;
  }
  if (reply.rawHeaders.size() + 1 > kHeaderCapacity) {
    reply.rawHeaders.clear();
  }
  if (args.returnedHeaders != nullptr) {
    *args.returnedHeaders = reply.rawHeaders;
  }
  std::string cookies = http_cookies::CollectSetCookies(reply.rawHeaders);
  if (args.mergeCookies && args.cookies != nullptr) {
    cookies = http_cookies::MergeCookies(*args.cookies, cookies);
    *args.cookies = cookies;
  }
  if (args.returnedCookies != nullptr) {
    *args.returnedCookies = std::move(cookies);
  }
  return std::move(reply.body);
}

std::string HttpFetch(std::string_view url, int method, std::string_view body, std::string* cookies,
                      std::string* returnedCookies, std::string_view headers, std::string* returnedHeaders,
                      bool noRedirect, std::string* byteBody, std::string_view proxy, bool mergeCookies,
                      bool completeHeaders, bool normaliseHeaderNames) {
  // The fields are filled by position, so this list must follow the member order of HttpFetchArgs;
  // swapped neighbours of the same type would still compile.
  return HttpFetch(HttpFetchArgs{url, method, body, cookies, returnedCookies, headers, returnedHeaders,
                                 noRedirect, byteBody, proxy, mergeCookies, completeHeaders,
                                 normaliseHeaderNames});
}

}  // namespace jiema
