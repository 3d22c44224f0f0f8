// A real web server in front of a test's loopback HTTP server: nginx, started as a plain child
// process on a free loopback port from a configuration the test writes, terminating TLS and passing
// each request on. Everything it writes (configuration, logs, pid and temporary files) stays in a
// directory of its own, removed by Stop().
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace jiema::test {

struct NginxOptions {
  int upstreamPort = 0;  // the plain HTTP server behind it, on 127.0.0.1
  std::string certificateFile = {};
  std::string keyFile = {};
  std::string protocols = "TLSv1.2 TLSv1.3";
  int keepaliveRequests = 100;
  std::string keepaliveTimeout = "60s";
  int workerConnections = 64;  // each request passed on takes two
};

// A request as nginx logged it.
struct NginxLogged {
  long connection = 0;   // nginx's serial number of the connection it came on
  int onConnection = 0;  // 1 for the first request on its connection
  int status = 0;        // 499: the client closed the connection before the reply
  std::string method;
  std::string path;  // without the query
  std::string body;
  bool resumed = false;  // its connection's TLS session was resumed
};

class NginxProxy {
 public:
  NginxProxy() = default;
  ~NginxProxy() { Stop(); }
  NginxProxy(const NginxProxy&) = delete;
  NginxProxy& operator=(const NginxProxy&) = delete;

  // The program's path; empty when nginx is not installed (tests skip then).
  static std::string Program();

  // False (with error()) when nginx did not come up listening.
  bool Start(const NginxOptions& options);
  void Stop();

  int port() const { return port_; }
  const std::string& error() const { return error_; }
  std::string BaseUrl() const { return "https://127.0.0.1:" + std::to_string(port_); }
  // Waits until nginx has closed every connection a client keeps open to it (the client's side is
  // then no longer established); false when that does not happen within `limitMs`.
  bool WaitUntilConnectionsClosed(int limitMs) const;
  // One line per request nginx answered: "<connection serial> <request count on it> <status> <request line>
  // in quotes> <request body in quotes> <r: on a resumed TLS session, .: not>" (the body's quotes,
  // backslashes and bytes outside printable ASCII written as \xHH).
  std::string AccessLog() const;
  // The same, read into fields.
  std::vector<NginxLogged> Logged() const;

 private:
  std::string directory_;
  pid_t pid_ = -1;
  int port_ = 0;
  std::string error_;
};

}  // namespace jiema::test
