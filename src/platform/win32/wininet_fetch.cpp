// HttpFetch on WinINet: one root handle per distinct agent string and proxy, kept for the process
// (WinINet keeps its connections alive underneath and reuses them for later requests to the same
// server); a connection handle and a request handle per call, closed before returning, with the
// per-request flags as before. The header block goes to HttpSendRequestA as built; WinINet parses it
// and writes each line as "Name: value".
//
// Lines WinINet writes itself: "User-Agent" (the agent string of the root handle, replaced by a
// User-Agent line of the block), "Host", "Content-Length" for a request with a body, "Connection:
// Keep-Alive", for POST "Cache-Control: no-cache", and cookies of its store unless the request
// has INTERNET_FLAG_NO_COOKIES (set whenever the caller supplies cookies).
#include <windows.h>
#include <wininet.h>

#include <chrono>
#include <map>
#include <mutex>
#include <utility>
#include <vector>

#include "platform/http_transport.h"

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

}  // namespace

FetchReply PerformFetch(const FetchRequest& request) {
  FetchReply reply;
  HINTERNET root = SharedRoot(request.agent, request.proxyList);
  if (root == nullptr) {
    return reply;
  }
  const auto start = std::chrono::steady_clock::now();
  Handle connection(InternetConnectA(root, request.host.c_str(), static_cast<INTERNET_PORT>(request.port), "",
                                     "", INTERNET_SERVICE_HTTP, 0, 0));
  if (connection.get() == nullptr) {
    return reply;
  }
  // Closed before the connection and the root handle (members are destroyed in reverse order).
  Handle http(HttpOpenRequestA(connection.get(), request.verb.c_str(), request.path.c_str(), "HTTP/1.1",
                               nullptr, nullptr, request.requestFlags, 0));
  if (http.get() == nullptr) {
    return reply;
  }
  reply.opened = true;
  std::string body = request.sendBody ? request.body : std::string();
  HttpSendRequestA(http.get(), request.headerBlock.c_str(), static_cast<DWORD>(request.headerBlock.size()),
                   request.sendBody ? body.data() : nullptr, static_cast<DWORD>(body.size()));
  char chunk[1024];
  DWORD read = 0;
  const auto deadline = start + std::chrono::milliseconds(request.limits.totalMs);
  while (InternetReadFile(http.get(), chunk, sizeof chunk, &read) && read > 0) {
    reply.body.append(chunk, read);
    if (request.limits.maxBytes != 0 && reply.body.size() > request.limits.maxBytes) {
      reply.body.clear();  // past the cap: no reply at all
      return reply;
    }
    if (request.limits.totalMs > 0 && std::chrono::steady_clock::now() >= deadline) {
      break;  // what arrived stays, as after any failed read
    }
  }
  reply.rawHeaders = RawHeaders(http.get());
  return reply;
}

}  // namespace jiema::platform
