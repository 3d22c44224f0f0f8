// A TCP proxy that makes loopback look like a distant link: every chunk read on one side is written
// to the other after a fixed delay (plus optional random jitter), in order, optionally through a
// bandwidth cap per direction. The TCP handshake itself is not delayed; everything after it is.
// Linux only (epoll). Used by the benchmarks; `jiema-latency-proxy` runs it on its own.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace jiema::tools {

struct LatencyOptions {
  std::string listenHost = "127.0.0.1";
  int listenPort = 0;  // 0: any free port
  std::string targetHost = "127.0.0.1";
  int targetPort = 0;
  int delayMs = 100;                // each way, so the round trip gains twice this
  int jitterMs = 0;                 // each chunk's delay is drawn from delayMs ± jitterMs
  std::int64_t bytesPerSecond = 0;  // per connection and direction; 0: no cap
  std::uint64_t seed = 1;
};

class LatencyProxy {
 public:
  LatencyProxy();
  ~LatencyProxy();  // stops
  LatencyProxy(const LatencyProxy&) = delete;
  LatencyProxy& operator=(const LatencyProxy&) = delete;

  // Binds and starts the proxy thread; false (with Error()) when the port cannot be bound.
  bool Start(const LatencyOptions& options);
  void Stop();
  int Port() const;
  std::string Error() const;
  std::uint64_t Connections() const;  // accepted so far

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace jiema::tools
