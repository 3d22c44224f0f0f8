// HttpFetch on libcurl: a pooled handle per call (curl_transfer.h), so that connections are reused;
// no cookie engine, so nothing is stored or sent besides the caller's own Cookie line (the same as
// with the platform store switched off).
//
// Lines libcurl writes itself: "Host" (host, and ":port" for a port other than the scheme's),
// "User-Agent" from the agent string (only when the header block has no User-Agent line of its
// own), "Content-Length" for every method that carries a body (0 for an empty one), and towards a
// proxy "Proxy-Connection: Keep-Alive" is suppressed below. The header block follows these in its own
// order and spelling. libcurl's own "Accept: */*", its form "Content-Type" and "Expect:
// 100-continue" are switched off, so only the caller's block decides those lines.
#include <string_view>

#include "platform/http_transport.h"
#include "platform/posix/curl_common.h"
#include "platform/posix/curl_transfer.h"

namespace jiema::platform {
namespace {

// The usual defaults of the system HTTP stack on Windows, since a request must never wait forever
// for a stalled server: 60 s to connect, and kFetchReceiveIdleMs without a byte.
constexpr long kConnectTimeoutMs = 60000;
constexpr long kIdleTimeoutMs = kFetchReceiveIdleMs;

std::string ProxyUrl(std::string_view proxyList) {
  if (proxyList.empty()) {
    return {};
  }
  if (proxyList.starts_with("http=")) {
    proxyList.remove_prefix(5);
  }
  return "http://" + std::string(proxyList);
}

}  // namespace

FetchReply PerformFetch(const FetchRequest& request) {
  FetchReply reply;
  curl::Lease lease;
  CURL* handle = lease.get();
  if (handle == nullptr) {
    return reply;
  }
  reply.opened = true;
  curl::ApplyCommonOptions(handle, request.secure);

  std::string url = request.secure ? "https://" : "http://";
  url += request.host + ":" + std::to_string(request.port) + request.path;
  curl_easy_setopt(handle, CURLOPT_URL, url.c_str());
  curl_easy_setopt(handle, CURLOPT_USERAGENT, request.agent.c_str());
  const std::string proxy = ProxyUrl(request.proxyList);
  curl_easy_setopt(handle, CURLOPT_PROXY, proxy.c_str());
  curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, request.noRedirect ? 0L : 1L);
  curl_easy_setopt(handle, CURLOPT_MAXREDIRS, 10L);

  curl::HeaderList headers;
  std::string_view block = request.headerBlock;
  while (!block.empty()) {
    const std::size_t end = block.find("\r\n");
    const std::string_view line = block.substr(0, end);
    if (!line.empty()) {
      headers.Append(std::string(line));
    }
    block = end == std::string_view::npos ? std::string_view{} : block.substr(end + 2);
  }
  for (std::string_view name : {"Accept", "Content-Type", "Expect", "Proxy-Connection"}) {
    if (!headers.HasName(name)) {
      headers.Append(std::string(name) + ":");
    }
  }
  curl_easy_setopt(handle, CURLOPT_HTTPHEADER, headers.get());
  curl::ApplyMethod(handle, request.verb, request.sendBody ? &request.body : nullptr);

  // A failed exchange shows as an empty or partial body.
  curl::TransferResult result =
      curl::Run(lease, {kConnectTimeoutMs, kIdleTimeoutMs, request.limits}, request.verb, request.mayResend);
  reply.body = std::move(result.body);
  reply.rawHeaders = std::move(result.headers);
  reply.failure = result.failure;
  return reply;
}

}  // namespace jiema::platform
