// HttpFetch on WinINet: one root handle per distinct agent string and proxy, kept for the process
// (WinINet keeps its connections alive underneath and reuses them for later requests to the same
// server); a connection handle and a request handle per call, closed before returning, each call
// with its own request flags. The header block goes to HttpSendRequestA as built; WinINet parses it
// and writes each line as "Name: value".
//
// Lines WinINet writes itself: "User-Agent" (the agent string of the root handle, replaced by a
// User-Agent line of the block), "Host", "Content-Length" for a request with a body, "Connection:
// Keep-Alive", for POST "Cache-Control: no-cache", and cookies of its store unless the request
// has INTERNET_FLAG_NO_COOKIES (set whenever the caller supplies cookies).
//
// A request handed whole to HttpSendRequest is sent again by WinINet on a new connection when the
// kept-alive connection it went out on closes before any reply byte (seen under wine with an orderly
// close after the server read the request; Microsoft describes the same for POST). So a request that
// must not be repeated (any verb but GET and HEAD) goes out through HttpSendRequestEx, its body
// written with InternetWriteFile: WinINet does not hold that body and cannot send it again, and the
// lost reply ends the call as a failure.
#include <windows.h>
#include <wininet.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <mutex>
#include <utility>
#include <vector>

#include "platform/http_transport.h"
#include "platform/win32/redirect_rules.h"
#include "platform/win32/request_deadline.h"

namespace jiema::platform {
namespace {

class Handle {
 public:
  explicit Handle(HINTERNET h) : h_(h) {}
  ~Handle() {
    if (h_ != nullptr) {
      InternetCloseHandle(h_);
    }
  }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  HINTERNET get() const { return h_; }

 private:
  HINTERNET h_;
};

std::string RawHeaders(HINTERNET request) {
  DWORD size = 0;
  HttpQueryInfoA(request, HTTP_QUERY_RAW_HEADERS_CRLF, nullptr, &size, nullptr);
  if (size == 0) {
    return {};
  }
  std::vector<char> buffer(size + 1);
  if (!HttpQueryInfoA(request, HTTP_QUERY_RAW_HEADERS_CRLF, buffer.data(), &size, nullptr)) {
    return {};
  }
  // A request without a reply yields a bare CR LF here: no header lines.
  std::string block(buffer.data(), size);
  return block.find_first_not_of("\r\n") == std::string::npos ? std::string() : block;
}

// The root handle for an agent string and proxy list, opened once. WinINet handles may be used by
// several threads at once; they are closed when the process ends.
HINTERNET SharedRoot(const std::string& agent, const std::string& proxyList) {
  static std::mutex mutex;
  static auto* roots = new std::map<std::pair<std::string, std::string>, HINTERNET>;
  std::lock_guard lock(mutex);
  HINTERNET& root = (*roots)[{agent, proxyList}];
  if (root == nullptr) {
    const bool direct = proxyList.empty();
    root = InternetOpenA(agent.c_str(), direct ? INTERNET_OPEN_TYPE_DIRECT : INTERNET_OPEN_TYPE_PROXY,
                         direct ? nullptr : proxyList.c_str(), nullptr, 0);
  }
  return root;
}

// Sends the request; false when it failed (or the deadline closed the handle).
bool Send(const RequestDeadline& http, const FetchRequest& request) {
  const auto headerLength = static_cast<DWORD>(request.headerBlock.size());
  const std::string body = request.sendBody ? request.body : std::string();
  if (redirects::MayRepeat(request.verb)) {
    return HttpSendRequestA(http.get(), request.headerBlock.c_str(), headerLength,
                            request.sendBody ? const_cast<char*>(body.data()) : nullptr,
                            static_cast<DWORD>(body.size()));
  }
  INTERNET_BUFFERSA buffers{};
  buffers.dwStructSize = sizeof buffers;
  buffers.lpcszHeader = request.headerBlock.c_str();
  buffers.dwHeadersLength = headerLength;
  buffers.dwHeadersTotal = headerLength;
  buffers.dwBufferTotal = static_cast<DWORD>(body.size());
  if (!HttpSendRequestExA(http.get(), &buffers, nullptr, 0, 0)) {
    return false;
  }
  for (std::size_t at = 0; at < body.size();) {
    DWORD written = 0;
    if (http.expired() ||
        !InternetWriteFile(http.get(), body.data() + at, static_cast<DWORD>(body.size() - at), &written) ||
        written == 0) {
      return false;
    }
    at += written;
  }
  return !http.expired() && HttpEndRequestA(http.get(), nullptr, 0, 0);
}

DWORD StatusCode(HINTERNET request) {
  DWORD status = 0;
  DWORD size = sizeof status;
  HttpQueryInfoA(request, HTTP_QUERY_STATUS_CODE | HTTP_QUERY_FLAG_NUMBER, &status, &size, nullptr);
  return status;
}

std::string LocationOf(HINTERNET request) {
  DWORD size = 0;
  HttpQueryInfoA(request, HTTP_QUERY_LOCATION, nullptr, &size, nullptr);
  std::string text(size + 1, '\0');
  if (size == 0 || !HttpQueryInfoA(request, HTTP_QUERY_LOCATION, text.data(), &size, nullptr)) {
    return {};
  }
  text.resize(size);
  return text;
}

// One exchange. With `location`, WinINet's own redirects are off and a redirect's status and
// Location are handed back.
FetchReply Once(const FetchRequest& request, int* status, std::string* location) {
  FetchReply reply;
  HINTERNET root = SharedRoot(request.agent, request.proxyList);
  if (root == nullptr) {
    return reply;
  }
  Handle connection(InternetConnectA(root, request.host.c_str(), static_cast<INTERNET_PORT>(request.port), "",
                                     "", INTERNET_SERVICE_HTTP, 0, 0));
  if (connection.get() == nullptr) {
    return reply;
  }
  // Closed before the connection and the root handle (members are destroyed in reverse order).
  const RequestDeadline http(
      HttpOpenRequestA(connection.get(), request.verb.c_str(), request.path.c_str(), "HTTP/1.1", nullptr,
                       nullptr,
                       request.requestFlags | (location != nullptr ? INTERNET_FLAG_NO_AUTO_REDIRECT : 0), 0),
      &InternetCloseHandle, request.limits.totalMs);
  if (http.get() == nullptr) {
    return reply;
  }
  reply.opened = true;
  Send(http, request);
  // Asking what is available first keeps each read short: a read for more than has arrived waits
  // until it is all there, past any deadline.
  char chunk[4096];
  DWORD available = 0;
  DWORD read = 0;
  while (!http.expired() && InternetQueryDataAvailable(http.get(), &available, 0, 0) && available > 0 &&
         !http.expired() &&
         InternetReadFile(http.get(), chunk, std::min<DWORD>(available, sizeof chunk), &read) && read > 0) {
    reply.body.append(chunk, read);
    if (request.limits.maxBytes != 0 && reply.body.size() > request.limits.maxBytes) {
      reply.body.clear();  // past the cap: no reply at all
      return reply;
    }
  }
  if (http.expired()) {
    return reply;  // what arrived stays, as after any failed read
  }
  reply.rawHeaders = RawHeaders(http.get());
  // The header block counts against the cap too, and is held to the same bound as on every other
  // transport: a larger one is no reply at all.
  if (reply.rawHeaders.size() > kMaxHeaderBlockBytes ||
      (request.limits.maxBytes != 0 &&
       reply.rawHeaders.size() + reply.body.size() > request.limits.maxBytes)) {
    reply.rawHeaders.clear();
    reply.body.clear();
    return reply;
  }
  if (location != nullptr) {
    *status = static_cast<int>(StatusCode(http.get()));
    *location = redirects::IsRedirect(*status) ? LocationOf(http.get()) : std::string();
  }
  return reply;
}

}  // namespace

// Redirects of GET and HEAD are WinINet's (never from https to http); those of other verbs are
// followed here (redirect_rules.h).
FetchReply PerformFetch(const FetchRequest& request) {
  if (redirects::MayRepeat(request.verb) || request.noRedirect) {
    return Once(request, nullptr, nullptr);
  }
  constexpr int kMaxRedirects = 10;
  const auto start = std::chrono::steady_clock::now();
  FetchRequest hop = request;
  for (int hops = 0;; ++hops) {
    int status = 0;
    std::string location;
    FetchReply reply = Once(hop, &status, &location);
    if (!redirects::IsRedirect(status) || location.empty()) {
      return reply;
    }
    const redirects::UrlParts from{hop.secure, hop.host, hop.port, hop.path};
    const auto to = redirects::SplitUrl(redirects::ResolveLocation(redirects::JoinUrl(from), location));
    FetchReply refused;
    refused.opened = true;
    if (hops == kMaxRedirects || !to || !redirects::MayFollow(from, *to, status)) {
      return refused;
    }
    if (!redirects::KeepsBody(status)) {
      hop.verb = "GET";
      hop.sendBody = false;
      hop.body.clear();
    }
    if (!redirects::SameOrigin(from, *to)) {
      hop.headerBlock = redirects::WithoutCredentialLines(hop.headerBlock);
    }
    hop.secure = to->secure;
    hop.host = to->host.front() == '[' ? to->host.substr(1, to->host.size() - 2) : to->host;
    hop.port = to->port;
    hop.path = to->path;
    hop.requestFlags &= ~static_cast<unsigned>(INTERNET_FLAG_SECURE | INTERNET_FLAG_IGNORE_REDIRECT_TO_HTTPS);
    hop.requestFlags |= to->secure ? INTERNET_FLAG_SECURE : INTERNET_FLAG_IGNORE_REDIRECT_TO_HTTPS;
    if (request.limits.totalMs > 0) {
      const auto spent =
          std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
      hop.limits.totalMs = request.limits.totalMs - static_cast<int>(spent.count());
      if (hop.limits.totalMs <= 0) {
        return refused;
      }
    }
  }
}

}  // namespace jiema::platform
