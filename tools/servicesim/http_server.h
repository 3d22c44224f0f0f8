// The simulated service's HTTP/1.1 server (plain and TLS listeners) on Boost.Beast and Boost.Asio.
// Event-driven: a kept-alive connection waits for its next request without a thread, and stalled or
// trickling replies wait on timers, so a few threads serve thousands of connections.
//
// On the wire it keeps the service's long-standing manners: headers in name order, "Keep-Alive:
// timeout=K, max=1000" on every reply of a kept connection, "Connection: close" when the client asks
// for it or the connection's 1000th request is answered, HTTP/1.0 connections closed after one reply
// unless they ask for "Keep-Alive", "100 Continue" for a request that expects it, 400 for a request
// that cannot be read, 414 for a target over 8192 bytes, 404 for methods the service has no answer
// for. An idle connection is closed after K seconds, a request whose bytes stop for the read time-out
// is answered 400, a reply the client does not take for 5 s is given up.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "tls_cert.h"
#include "transport.h"

namespace jiema::sim {

struct IncomingRequest {
  std::string method;  // as sent: "GET", "POST", ...
  std::string target;  // path and query as sent
  std::string path;    // the target's path, percent-decoded
  // Names as sent, values without surrounding blanks, ordered by name (any case; equal names in
  // arrival order); a header without a value is left out.
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;
  bool overTls = false;
  // The first value of header `name` (any case), empty when there is none.
  std::string Header(const std::string& name) const;
};

using RequestHandler = std::function<WireReply(const IncomingRequest&)>;

struct ServerLimits {
  int threads = 64;  // at most this many threads, and no more than the machine has cores
  int keepAliveTimeoutS = 2;
  int readTimeoutS = 5;
  int writeTimeoutS = 5;
  int keepAliveMaxRequests = 1000;
};

class HttpServer {
 public:
  HttpServer(RequestHandler handler, const ServerLimits& limits);
  ~HttpServer();
  HttpServer(const HttpServer&) = delete;
  HttpServer& operator=(const HttpServer&) = delete;

  // Binds a listener on `host`:`port` (0 = any free port), with TLS when `tls` is given (it must
  // outlive the server). The bound port, or 0 with `error` set.
  int Listen(const std::string& host, int port, const TestCertificate* tls, std::string& error);
  // Starts the threads; every listener bound so far accepts from now on.
  void Start();
  // Closes the listeners and every connection: an idle one at once, a stalled reply is sent now, a
  // trickling one is cut off. Returns when every thread has ended. Idempotent.
  void Stop();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace jiema::sim
