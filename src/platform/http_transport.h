#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <utility>
#include <vector>

// The HTTP transports behind HttpFetch and HttpObjectFetch. The core builds every header line
// itself and hands the platform a finished request; each implementation documents which header
// lines its HTTP stack adds on its own (Host, Content-Length, Connection, ...). Implementations:
// src/platform/posix (libcurl) and src/platform/win32 (WinINet for fetches, WinHTTP for objects).
namespace jiema::platform {

// The header blocks of one exchange (every response of it, redirects included) are bounded apart from
// the reply: a server has no need of more, and a stack may hold them whole. Over it the request fails.
inline constexpr std::size_t kMaxHeaderBlockBytes = std::size_t{256} << 10;

// Bounds of one exchange beside its phase time-outs; 0 means none.
struct ReplyLimits {
  std::size_t maxBytes = 0;  // header blocks and body together; over it the request fails, empty
  int totalMs = 0;           // the whole exchange, redirects included
};

// Both transports reuse connections underneath (HTTP/1.1 keep-alive, TLS session resumption), shared
// by every thread of the process; the bytes of a request are the same on a new or a reused connection.
// A request that must not be repeated (any method but GET and HEAD, unless marked `mayResend`) is
// never sent a second time on the stack's own initiative, as some stacks do when a reused connection
// turns out closed: it fails like a request whose reply was lost. A request marked `mayResend`
// (reads, and releases, which the service takes once however often they arrive) goes out once more
// on a fresh connection when a reused one closes before any byte of the reply arrived. No request is
// sent on an idle connection the server has begun to close. For https requests redirects are followed to
// https only, and a body is never sent again (307, 308) to another origin.

// Why an exchange got no reply, as far as the transport can tell; kOther for everything else
// (refused, reset, timed out, ...).
enum class TransportFailure {
  kNone,
  kCertificateUntrusted,     // no trusted authority vouches for the server's certificate
  kCertificateNameMismatch,  // the certificate names another server
  kCertificateExpired,
  kTlsVersion,  // the server offers no TLS version both sides accept (1.2 at least)
  kOther,
};

// ---- HttpFetch: one call; connections kept underneath ---------------------------------------------

// HttpFetch's exchange is given up after this long without a byte (the usual default of the
// system HTTP stack on Windows).
inline constexpr int kFetchReceiveIdleMs = 30000;

struct FetchRequest {
  std::string agent;      // agent string of the root handle
  std::string proxyList;  // empty: direct; "host:port" (all protocols) or "http=host:port"
  std::string host;       // lower case
  int port = 80;
  std::string verb;        // "GET", "POST", ...
  std::string path;        // from the first "/" on, query included
  bool secure = false;     // TLS, certificate verified
  bool noCookies = false;  // neither use nor update the platform cookie store
  bool noRedirect = false;
  unsigned requestFlags = 0;  // the same choices as WinINet request flags (kept for that transport)
  std::string headerBlock;    // CR LF separated lines, no CR LF after the last
  bool sendBody = false;      // false for GET
  std::string body;
  ReplyLimits limits;
  bool mayResend = false;
};

struct FetchReply {
  bool opened = false;     // root handle, connection and request were opened
  std::string body;        // what was read (empty or partial when sending or reading failed)
  std::string rawHeaders;  // status line and header lines, CR LF separated, ending in CR LF CR LF;
                           // empty when no reply arrived
  TransportFailure failure = TransportFailure::kNone;  // set when no reply arrived
};

FetchReply PerformFetch(const FetchRequest& request);

// ---- HttpObjectFetch: a reusable client object ----------------------------------------------------

// Resolving and connecting (TLS handshake included) share the sum of their limits; after that the
// request fails when no byte has moved for the longer of the send and receive limits. A reply that
// keeps arriving, however slowly, is not cut by them (only by ReplyLimits::totalMs).
struct ObjectTimeouts {  // milliseconds; 0 means no limit
  int resolveMs = 0;
  int connectMs = 60000;
  int sendMs = 30000;
  int receiveMs = 30000;
};

struct ObjectRequest {
  std::string verb;
  std::string url;                                           // full URL as the caller gave it
  std::vector<std::pair<std::string, std::string>> headers;  // in order, one per name
  std::string body;                                          // bytes to send (may be empty)
  ObjectTimeouts timeouts;
  std::string proxy;  // "host:port"; empty: no proxy
  bool noRedirect = false;
  // Credentials answering a challenge: target 1 proxy, 0 server, -1 none.
  int credentialTarget = -1;
  std::string user;
  std::string password;
  // Header line value for the proxy alone ("Basic ..."); it goes on the proxied request for http
  // and on the CONNECT request for https, never inside the tunnel to the server.
  std::string proxyAuthorization;
  ReplyLimits limits;
  bool mayResend = false;
};

struct ObjectReply {
  bool completed = false;  // a response arrived
  int status = 0;
  std::string rawHeaders;  // status line and header lines of the final response, CR LF separated
  std::string body;
  TransportFailure failure = TransportFailure::kNone;  // set when no reply arrived
};

class HttpObjectTransport {
 public:
  virtual ~HttpObjectTransport() = default;
  virtual ObjectReply Perform(const ObjectRequest& request) = 0;
};

// Null when the platform client cannot be created.
std::unique_ptr<HttpObjectTransport> CreateHttpObjectTransport();

// Certificates (PEM file) trusted in addition to the system's own, for both routines. Used where a
// private certificate authority signs the servers (and by the tests); empty: the system's only.
// False where the platform offers no per-process trust (Windows trusts its certificate stores only).
bool SetAdditionalTrustedCaFile(const std::string& pemPath);

// The file whose certificates are trusted besides the system's: the last one taken by
// SetAdditionalTrustedCaFile; empty when none was (or where the platform takes none).
std::string AdditionalTrustedCaFile();

}  // namespace jiema::platform
