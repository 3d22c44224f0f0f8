// The HTTP object on libcurl: one easy handle kept for the object's life, so its connections stay
// open between requests (libcurl's cookie engine is not used; the object keeps cookies itself).
//
// Lines libcurl writes itself: "Host", and "Content-Length" for every request that carries a body
// (a POST always does, 0 for an empty one). No User-Agent unless the request sets one. libcurl's own
// "Accept: */*", its form "Content-Type", "Expect: 100-continue" and "Proxy-Connection" are
// switched off. A Proxy-Authorization line goes to the proxy alone: on the proxied request for
// http, on the CONNECT request for https (never through the tunnel to the server).
#include <climits>
#include <memory>

#include "platform/http_transport.h"
#include "platform/posix/curl_common.h"

namespace jiema::platform {
namespace {

long Seconds(int ms) { return ms <= 0 ? 0L : static_cast<long>((static_cast<long long>(ms) + 999) / 1000); }

class CurlObjectTransport final : public HttpObjectTransport {
 public:
  explicit CurlObjectTransport(CURL* handle) : handle_(handle) {}
  ~CurlObjectTransport() override { curl_easy_cleanup(handle_); }
  CurlObjectTransport(const CurlObjectTransport&) = delete;
  CurlObjectTransport& operator=(const CurlObjectTransport&) = delete;

  ObjectReply Perform(const ObjectRequest& request) override {
    // A reset clears the options of the last request but keeps open connections and caches.
    curl_easy_reset(handle_);
    curl::ApplyCommonOptions(handle_);
    curl_easy_setopt(handle_, CURLOPT_URL, request.url.c_str());
    ApplyTimeouts(request.timeouts);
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

    curl::Sink sink;
    curl::ConnectSink(handle_, sink);
    ObjectReply reply;
    if (curl_easy_perform(handle_) != CURLE_OK) {
      return reply;
    }
    long status = 0;
    curl_easy_getinfo(handle_, CURLINFO_RESPONSE_CODE, &status);
    reply.completed = true;
    reply.status = static_cast<int>(status);
    reply.rawHeaders = std::move(sink.headers);
    reply.body = std::move(sink.body);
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

  // Name resolution and connecting share libcurl's connect time-out; sending and receiving are
  // given up after the longer of their times without a byte moving.
  void ApplyTimeouts(const ObjectTimeouts& t) {
    long long connectMs = 0;
    if (t.resolveMs > 0 && t.connectMs > 0) {
      connectMs = static_cast<long long>(t.resolveMs) + t.connectMs;
    }
    if (t.resolveMs <= 0 && t.connectMs > 0) {
      connectMs = t.connectMs;
    }
    // 0 would mean libcurl's built-in 300 s; an unlimited phase is given a practically endless one.
    curl_easy_setopt(handle_, CURLOPT_CONNECTTIMEOUT_MS, connectMs > 0 ? static_cast<long>(connectMs) : LONG_MAX);
    const long idle = Seconds(t.sendMs > t.receiveMs ? t.sendMs : t.receiveMs);
    curl_easy_setopt(handle_, CURLOPT_LOW_SPEED_LIMIT, idle > 0 ? 1L : 0L);
    curl_easy_setopt(handle_, CURLOPT_LOW_SPEED_TIME, idle);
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

  CURL* handle_;
};

}  // namespace

std::unique_ptr<HttpObjectTransport> CreateHttpObjectTransport() {
  curl::EnsureGlobalInit();
  CURL* handle = curl_easy_init();
  if (handle == nullptr) {
    return nullptr;
  }
  return std::make_unique<CurlObjectTransport>(handle);
}

}  // namespace jiema::platform
