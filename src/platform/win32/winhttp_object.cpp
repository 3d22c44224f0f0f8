// The HTTP object on the WinHTTP C API: one session per proxy, shared by every object of the process
// (a session keeps its connections open and reuses them for later requests to the same server, from
// any thread); each request opens a connection and a request handle. WinHTTP's own cookie handling
// is off (the object keeps cookies itself).
//
// Lines WinHTTP writes itself: "Host", "Content-Length" when a body is sent (0 for an empty POST),
// "Connection: Keep-Alive". No User-Agent unless the request sets one (the session has no agent
// string), no Accept, no Expect. Every header line goes out as "Name: value".
//
// A request that must not be repeated (any verb but GET and HEAD) has its body written with
// WinHttpWriteData rather than handed to WinHttpSendRequest: WinHTTP then holds no copy it could send
// again on a new connection when a kept-alive one turns out closed, and a lost reply fails the call.
// (Under wine WinHTTP sends nothing twice either way; Windows offers an opt-in retry of requests on
// stale connections, WINHTTP_OPTION_FAILED_CONNECTION_RETRIES, which is left off.)
#include <windows.h>
#include <winhttp.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/http_transport.h"
#include "platform/win32/redirect_rules.h"
#include "platform/win32/request_deadline.h"

namespace jiema::platform {
namespace {

// Texts of the core are code page 936.
std::wstring Wide(const std::string& text) {
  if (text.empty()) {
    return {};
  }
  const int n = MultiByteToWideChar(936, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring out(static_cast<std::size_t>(n), L'\0');
  MultiByteToWideChar(936, 0, text.data(), static_cast<int>(text.size()), out.data(), n);
  return out;
}

std::string Narrow(const std::wstring& text) {
  if (text.empty()) {
    return {};
  }
  const int n =
      WideCharToMultiByte(936, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<std::size_t>(n), '\0');
  WideCharToMultiByte(936, 0, text.data(), static_cast<int>(text.size()), out.data(), n, nullptr, nullptr);
  return out;
}

struct HandleCloser {
  void operator()(void* h) const { WinHttpCloseHandle(h); }
};
using Handle = std::unique_ptr<void, HandleCloser>;

DWORD PickScheme(DWORD supported) {
  for (DWORD scheme : {WINHTTP_AUTH_SCHEME_NEGOTIATE, WINHTTP_AUTH_SCHEME_NTLM, WINHTTP_AUTH_SCHEME_DIGEST,
                       WINHTTP_AUTH_SCHEME_BASIC}) {
    if ((supported & scheme) != 0) {
      return scheme;
    }
  }
  return 0;
}

DWORD Status(HINTERNET request) {
  DWORD status = 0;
  DWORD size = sizeof status;
  WinHttpQueryHeaders(request, WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER,
                      WINHTTP_HEADER_NAME_BY_INDEX, &status, &size, WINHTTP_NO_HEADER_INDEX);
  return status;
}

std::string RawHeaders(HINTERNET request) {
  DWORD size = 0;
  WinHttpQueryHeaders(request, WINHTTP_QUERY_RAW_HEADERS_CRLF, WINHTTP_HEADER_NAME_BY_INDEX, nullptr, &size,
                      WINHTTP_NO_HEADER_INDEX);
  std::wstring text(size / sizeof(wchar_t) + 1, L'\0');
  if (!WinHttpQueryHeaders(request, WINHTTP_QUERY_RAW_HEADERS_CRLF, WINHTTP_HEADER_NAME_BY_INDEX, text.data(),
                           &size, WINHTTP_NO_HEADER_INDEX)) {
    return {};
  }
  text.resize(size / sizeof(wchar_t));
  return Narrow(text);
}

// Whatever the system's defaults, nothing older than TLS 1.2 carries a password or a token.
HINTERNET WithTls12AtLeast(HINTERNET session) {
  if (session != nullptr) {
    DWORD protocols = WINHTTP_FLAG_SECURE_PROTOCOL_TLS1_2 | WINHTTP_FLAG_SECURE_PROTOCOL_TLS1_3;
    if (!WinHttpSetOption(session, WINHTTP_OPTION_SECURE_PROTOCOLS, &protocols, sizeof protocols)) {
      protocols = WINHTTP_FLAG_SECURE_PROTOCOL_TLS1_2;  // systems without TLS 1.3 refuse its flag
      WinHttpSetOption(session, WINHTTP_OPTION_SECURE_PROTOCOLS, &protocols, sizeof protocols);
    }
  }
  return session;
}

HINTERNET OpenSession(const std::wstring& proxy) {
  if (proxy.empty()) {
    return WithTls12AtLeast(WinHttpOpen(nullptr, WINHTTP_ACCESS_TYPE_NO_PROXY, WINHTTP_NO_PROXY_NAME,
                                        WINHTTP_NO_PROXY_BYPASS, 0));
  }
  return WithTls12AtLeast(
      WinHttpOpen(nullptr, WINHTTP_ACCESS_TYPE_NAMED_PROXY, proxy.c_str(), WINHTTP_NO_PROXY_BYPASS, 0));
}

// The session for a proxy (wine honours no other way of setting one), opened once and kept for the
// process; WinHTTP sessions may be used by several threads at once.
HINTERNET SharedSession(const std::wstring& proxy) {
  static std::mutex mutex;
  static auto* sessions = new std::map<std::wstring, HINTERNET>;
  std::lock_guard lock(mutex);
  HINTERNET& session = (*sessions)[proxy];
  if (session == nullptr) {
    session = OpenSession(proxy);
  }
  return session;
}

struct Target {
  bool secure = false;
  std::wstring host;
  INTERNET_PORT port = 0;
  std::wstring path;  // query included
};

std::optional<Target> Crack(const std::string& url) {
  const std::wstring wide = Wide(url);
  URL_COMPONENTS parts{};
  parts.dwStructSize = sizeof parts;
  parts.dwHostNameLength = static_cast<DWORD>(-1);
  parts.dwUrlPathLength = static_cast<DWORD>(-1);
  parts.dwExtraInfoLength = static_cast<DWORD>(-1);
  if (!WinHttpCrackUrl(wide.c_str(), 0, 0, &parts)) {
    return std::nullopt;
  }
  Target target{parts.nScheme == INTERNET_SCHEME_HTTPS,
                std::wstring(parts.lpszHostName, parts.dwHostNameLength), parts.nPort,
                std::wstring(parts.lpszUrlPath, parts.dwUrlPathLength)};
  target.path.append(parts.lpszExtraInfo, parts.dwExtraInfoLength);
  return target;
}

// Sends the request and waits for the response headers; false when either failed.
bool Exchange(const RequestDeadline& http, const std::string& verb, const std::string& body) {
  const auto length = static_cast<DWORD>(body.size());
  if (redirects::MayRepeat(verb) || body.empty()) {
    void* data = body.empty() ? WINHTTP_NO_REQUEST_DATA : const_cast<char*>(body.data());
    return WinHttpSendRequest(http.get(), WINHTTP_NO_ADDITIONAL_HEADERS, 0, data, length, length, 0) &&
           !http.expired() && WinHttpReceiveResponse(http.get(), nullptr);
  }
  if (!WinHttpSendRequest(http.get(), WINHTTP_NO_ADDITIONAL_HEADERS, 0, WINHTTP_NO_REQUEST_DATA, 0, length,
                          0)) {
    return false;
  }
  for (DWORD at = 0; at < length;) {
    DWORD written = 0;
    if (http.expired() || !WinHttpWriteData(http.get(), body.data() + at, length - at, &written) ||
        written == 0) {
      return false;
    }
    at += written;
  }
  return !http.expired() && WinHttpReceiveResponse(http.get(), nullptr);
}

std::string Location(HINTERNET request) {
  DWORD size = 0;
  WinHttpQueryHeaders(request, WINHTTP_QUERY_LOCATION, WINHTTP_HEADER_NAME_BY_INDEX, nullptr, &size,
                      WINHTTP_NO_HEADER_INDEX);
  std::wstring text(size / sizeof(wchar_t) + 1, L'\0');
  if (size == 0 || !WinHttpQueryHeaders(request, WINHTTP_QUERY_LOCATION, WINHTTP_HEADER_NAME_BY_INDEX,
                                        text.data(), &size, WINHTTP_NO_HEADER_INDEX)) {
    return {};
  }
  text.resize(size / sizeof(wchar_t));
  return Narrow(text);
}

class WinHttpObjectTransport final : public HttpObjectTransport {
 public:
  // WinHTTP follows redirects itself for GET and HEAD (never from https to http); those of other
  // verbs are followed here (redirect_rules.h).
  ObjectReply Perform(const ObjectRequest& request) override {
    if (redirects::MayRepeat(request.verb) || request.noRedirect) {
      return Attempt(request, nullptr);
    }
    constexpr int kMaxRedirects = 10;
    const auto start = std::chrono::steady_clock::now();
    ObjectRequest hop = request;
    for (int hops = 0;; ++hops) {
      std::string location;
      ObjectReply reply = Attempt(hop, &location);
      if (!reply.completed || !redirects::IsRedirect(reply.status) || location.empty()) {
        return reply;
      }
      const std::string next = redirects::ResolveLocation(hop.url, location);
      const auto from = redirects::SplitUrl(hop.url);
      const auto to = redirects::SplitUrl(next);
      if (hops == kMaxRedirects || !from || !to || !redirects::MayFollow(*from, *to, reply.status)) {
        return {};
      }
      if (!redirects::KeepsBody(reply.status)) {
        hop.verb = "GET";
        hop.body.clear();
      }
      if (!redirects::SameOrigin(*from, *to)) {
        std::erase_if(hop.headers,
                      [](const auto& header) { return redirects::IsCredentialHeader(header.first); });
      }
      hop.url = next;
      if (request.limits.totalMs > 0) {
        const auto spent =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
        hop.limits.totalMs = request.limits.totalMs - static_cast<int>(spent.count());
        if (hop.limits.totalMs <= 0) {
          return {};
        }
      }
    }
  }

 private:
  // One exchange; `location` (verbs WinHTTP does not redirect) receives a redirect's Location.
  static ObjectReply Attempt(const ObjectRequest& request, std::string* location) {
    ObjectReply reply;
    const auto url = Crack(request.url);
    if (!url) {
      return reply;
    }
    const std::wstring& host = url->host;
    const std::wstring& path = url->path;
    const bool secure = url->secure;

    HINTERNET session = SharedSession(Wide(request.proxy));
    if (session == nullptr) {
      return reply;
    }
    Handle connection(WinHttpConnect(session, host.c_str(), url->port, 0));
    if (!connection) {
      return reply;
    }
    const std::wstring verb = Wide(request.verb);
    const RequestDeadline http(
        WinHttpOpenRequest(connection.get(), verb.c_str(), path.c_str(), nullptr, WINHTTP_NO_REFERER,
                           WINHTTP_DEFAULT_ACCEPT_TYPES, secure ? WINHTTP_FLAG_SECURE : 0),
        &WinHttpCloseHandle, request.limits.totalMs);
    if (http.get() == nullptr) {
      return reply;
    }
    const ObjectTimeouts& t = request.timeouts;
    WinHttpSetTimeouts(http.get(), t.resolveMs, t.connectMs, t.sendMs, t.receiveMs);
    // The wait for the response headers has a time-out of its own; the receive time-out governs it.
    DWORD responseMs = static_cast<DWORD>(t.receiveMs);
    WinHttpSetOption(http.get(), WINHTTP_OPTION_RECEIVE_RESPONSE_TIMEOUT, &responseMs, sizeof responseMs);
    DWORD disabled =
        WINHTTP_DISABLE_COOKIES | (request.noRedirect || location != nullptr ? WINHTTP_DISABLE_REDIRECTS : 0);
    WinHttpSetOption(http.get(), WINHTTP_OPTION_DISABLE_FEATURE, &disabled, sizeof disabled);
    if (request.limits.maxBytes != 0) {
      // The header block counts against the cap too (WinHTTP's own default bound is 64 KiB).
      DWORD headerCap = static_cast<DWORD>(std::min(request.limits.maxBytes, kMaxHeaderBlockBytes));
      WinHttpSetOption(http.get(), WINHTTP_OPTION_MAX_RESPONSE_HEADER_SIZE, &headerCap, sizeof headerCap);
    }

    std::wstring headers;
    if (!request.proxyAuthorization.empty() && !secure) {
      headers += L"Proxy-Authorization: " + Wide(request.proxyAuthorization) + L"\r\n";
    }
    for (const auto& [name, value] : request.headers) {
      headers += Wide(name) + L": " + Wide(value) + L"\r\n";
    }
    if (!headers.empty()) {
      WinHttpAddRequestHeaders(http.get(), headers.c_str(), static_cast<DWORD>(-1),
                               WINHTTP_ADDREQ_FLAG_ADD | WINHTTP_ADDREQ_FLAG_REPLACE);
    }
    const std::wstring user = Wide(request.user);
    const std::wstring password = Wide(request.password);
    if (secure && request.credentialTarget == 1) {
      // Through the tunnel the proxy's credentials travel on the CONNECT request only.
      WinHttpSetCredentials(http.get(), WINHTTP_AUTH_TARGET_PROXY, WINHTTP_AUTH_SCHEME_BASIC, user.c_str(),
                            password.c_str(), nullptr);
    }

    for (int attempt = 0;; ++attempt) {
      if (!Exchange(http, request.verb, request.body) || http.expired()) {
        return reply;
      }
      // Credentials answer a challenge of their target, once.
      const DWORD status = Status(http.get());
      const DWORD wanted = request.credentialTarget == 1 ? 407 : 401;
      if (attempt > 0 || request.credentialTarget < 0 || status != wanted) {
        break;
      }
      DWORD supported = 0;
      DWORD first = 0;
      DWORD target = 0;
      if (!WinHttpQueryAuthSchemes(http.get(), &supported, &first, &target) || PickScheme(supported) == 0) {
        break;
      }
      WinHttpSetCredentials(http.get(), target, PickScheme(supported), user.c_str(), password.c_str(),
                            nullptr);
    }

    std::string data;
    for (DWORD available = 0;;) {
      if (http.expired() || !WinHttpQueryDataAvailable(http.get(), &available)) {
        return reply;
      }
      if (available == 0) {
        break;
      }
      const std::size_t at = data.size();
      data.resize(at + available);
      DWORD read = 0;
      if (http.expired() || !WinHttpReadData(http.get(), data.data() + at, available, &read)) {
        return reply;
      }
      data.resize(at + read);
      if (request.limits.maxBytes != 0 && data.size() > request.limits.maxBytes) {
        return reply;  // past the cap: no reply at all
      }
    }
    if (http.expired()) {
      return reply;
    }
    reply.completed = true;
    reply.status = static_cast<int>(Status(http.get()));
    reply.rawHeaders = RawHeaders(http.get());
    reply.body = std::move(data);
    if (location != nullptr && redirects::IsRedirect(reply.status)) {
      *location = Location(http.get());
    }
    return reply;
  }
};

}  // namespace

std::unique_ptr<HttpObjectTransport> CreateHttpObjectTransport() {
  if (SharedSession(std::wstring()) == nullptr) {
    return nullptr;
  }
  return std::make_unique<WinHttpObjectTransport>();
}

// Windows trusts the certificates of its stores only; a per-process addition is not offered.
bool SetAdditionalTrustedCaFile(const std::string& pemPath) {
  return pemPath.empty();
}

std::string AdditionalTrustedCaFile() {
  return {};
}

}  // namespace jiema::platform
