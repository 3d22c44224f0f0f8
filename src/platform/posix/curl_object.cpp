// The HTTP object on libcurl: each request runs on a pooled handle (curl_transfer.h), so connections
// stay open between requests of this object and of every other one (libcurl's cookie engine is not
// used; the object keeps cookies itself).
//
// Lines libcurl writes itself: "Host", and "Content-Length" for every request that carries a body
// (a POST always does, 0 for an empty one). No User-Agent unless the request sets one. libcurl's own
// "Accept: */*", its form "Content-Type", "Expect: 100-continue" and "Proxy-Connection" are
// switched off. A Proxy-Authorization line goes to the proxy alone: on the proxied request for
// http, on the CONNECT request for https (never through the tunnel to the server).
#include <algorithm>
#include <climits>
#include <memory>

#include "platform/http_transport.h"
#include "platform/posix/curl_common.h"
#include "platform/posix/curl_transfer.h"

namespace jiema::platform {
namespace {

class CurlObjectTransport final : public HttpObjectTransport {
 public:
  ObjectReply Perform(const ObjectRequest& request) override {
    curl::Lease lease;
    handle_ = lease.get();
    if (handle_ == nullptr) {
      return {};
    }
    curl::ApplyCommonOptions(handle_, IsHttps(request.url));
    curl_easy_setopt(handle_, CURLOPT_URL, request.url.c_str());
    curl_easy_setopt(handle_, CURLOPT_FOLLOWLOCATION, request.noRedirect ? 0L : 1L);
    curl_easy_setopt(handle_, CURLOPT_MAXREDIRS, 10L);

    const std::string proxy = request.proxy.empty() ? std::string() : "http://" + request.proxy;
    curl_easy_setopt(handle_, CURLOPT_PROXY, proxy.c_str());
    curl::HeaderList proxyHeaders;
    if (!request.proxyAuthorization.empty()) {
      proxyHeaders.Append("Proxy-Authorization: " + request.proxyAuthorization);
    }
    proxyHeaders.Append("Proxy-Connection:");
    curl_easy_setopt(handle_, CURLOPT_PROXYHEADER, proxyHeaders.get());
    ApplyCredentials(request);

    curl::HeaderList headers;
    for (const auto& [name, value] : request.headers) {
      // "Name;" is libcurl's spelling of a header with an empty value.
      headers.Append(value.empty() ? name + ";" : name + ": " + value);
    }
    for (std::string_view name : {"Accept", "Content-Type", "Expect"}) {
      if (!headers.HasName(name) && !HasEmptyValued(request, name)) {
        headers.Append(std::string(name) + ":");
      }
    }
    curl_easy_setopt(handle_, CURLOPT_HTTPHEADER, headers.get());
    curl::ApplyMethod(handle_, request.verb, &request.body);

    curl::TransferResult result = curl::Run(lease, Limits(request), request.verb, request.mayResend);
    handle_ = nullptr;
    ObjectReply reply;
    if (!result.completed) {
      reply.failure = result.failure;
      return reply;
    }
    reply.completed = true;
    reply.status = static_cast<int>(result.status);
    reply.rawHeaders = std::move(result.headers);
    reply.body = std::move(result.body);
    return reply;
  }

 private:
  static bool HasEmptyValued(const ObjectRequest& request, std::string_view name) {
    for (const auto& [headerName, value] : request.headers) {
      if (value.empty() && curl_strequal(headerName.c_str(), std::string(name).c_str())) {
        return true;
      }
    }
    return false;
  }

  static bool IsHttps(const std::string& url) {
    return url.size() >= 8 && curl_strnequal(url.c_str(), "https://", 8);
  }

  // Name resolution and connecting share libcurl's connect time-out (the sum of their limits, no
  // limit when connecting has none); sending and receiving are given up after the longer of their
  // times without a byte moving.
  static curl::TransferLimits Limits(const ObjectRequest& request) {
    const ObjectTimeouts& t = request.timeouts;
    long long connectMs = 0;
    if (t.connectMs > 0) {
      connectMs = static_cast<long long>(t.connectMs) + (t.resolveMs > 0 ? t.resolveMs : 0);
    }
    const int idleMs = t.sendMs > t.receiveMs ? t.sendMs : t.receiveMs;
    return {static_cast<long>(std::min<long long>(connectMs, LONG_MAX)), idleMs > 0 ? idleMs : 0L,
            request.limits};
  }

  // Credentials answer a challenge of the proxy or the server; they are not sent before one.
  void ApplyCredentials(const ObjectRequest& request) {
    if (request.credentialTarget == 1) {
      curl_easy_setopt(handle_, CURLOPT_PROXYUSERNAME, request.user.c_str());
      curl_easy_setopt(handle_, CURLOPT_PROXYPASSWORD, request.password.c_str());
      curl_easy_setopt(handle_, CURLOPT_PROXYAUTH, CURLAUTH_BASIC);
    } else if (request.credentialTarget == 0) {
      curl_easy_setopt(handle_, CURLOPT_USERNAME, request.user.c_str());
      curl_easy_setopt(handle_, CURLOPT_PASSWORD, request.password.c_str());
      curl_easy_setopt(handle_, CURLOPT_HTTPAUTH, CURLAUTH_ANY);
    }
  }

  CURL* handle_ = nullptr;  // the lease's handle during Perform
};

}  // namespace

std::unique_ptr<HttpObjectTransport> CreateHttpObjectTransport() {
  return std::make_unique<CurlObjectTransport>();
}

}  // namespace jiema::platform
