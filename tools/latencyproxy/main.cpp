// jiema-latency-proxy: a slow link on loopback, for trying the client against a distant service.
//   jiema-latency-proxy --target HOST:PORT [--port N] [--delay MS] [--jitter MS] [--rate BYTES/S]
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "latency_proxy.h"

namespace {

constexpr const char* kUsage = R"(Usage: jiema-latency-proxy --target HOST:PORT [options]

Forwards TCP connections from 127.0.0.1:PORT to HOST:PORT, delaying every chunk each way.

  --target HOST:PORT  where connections go (required)
  --port N            port to listen on (default 0 = any free port; the port is printed)
  --delay MS          delay each way (default 100, so 200 ms are added to a round trip)
  --jitter MS         each chunk's delay drawn from MS around the delay (default 0)
  --rate BYTES        bandwidth cap per connection and direction, bytes per second (default none)
  --seed N            seed of the jitter (default 1)
)";

// Set by the signal handlers and polled by main; volatile sig_atomic_t is a type that a handler
// may write portably.
volatile std::sig_atomic_t gStop = 0;

}  // namespace

int main(int argc, char** argv) {
  jiema::tools::LatencyOptions options;
  bool haveTarget = false;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--help" || a == "-h") {
      std::fputs(kUsage, stdout);
      return 0;
    }
    // Checked before the option's name is looked at, so a last argument without a value ends here
    // whether or not the option is known.
    if (i + 1 >= argc) {
      std::fprintf(stderr, "jiema-latency-proxy: %s needs a value (--help)\n", a.c_str());
      return 2;
    }
    const std::string v = argv[++i];
    if (a == "--target" && v.rfind(':') != std::string::npos) {
      // The split is at the last colon: "localhost:8080" gives host "localhost" and port 8080.
      // atoi yields 0 for text that is not a number, so "localhost:abc" leaves haveTarget false
      // and the run ends with exit code 2.
      options.targetHost = v.substr(0, v.rfind(':'));
      options.targetPort = std::atoi(v.c_str() + v.rfind(':') + 1);
      haveTarget = options.targetPort > 0;
    } else if (a == "--port") {
      options.listenPort = std::atoi(v.c_str());
    } else if (a == "--delay") {
      options.delayMs = std::atoi(v.c_str());
    } else if (a == "--jitter") {
      options.jitterMs = std::atoi(v.c_str());
    } else if (a == "--rate") {
      options.bytesPerSecond = std::atoll(v.c_str());
    } else if (a == "--seed") {
      options.seed = std::strtoull(v.c_str(), nullptr, 10);
    } else {
      std::fprintf(stderr, "jiema-latency-proxy: unknown option %s (--help)\n", a.c_str());
      return 2;
    }
  }
  if (!haveTarget) {
    std::fputs("jiema-latency-proxy: --target HOST:PORT is required (--help)\n", stderr);
    return 2;
  }
  jiema::tools::LatencyProxy proxy;
  if (!proxy.Start(options)) {
    std::fprintf(stderr, "jiema-latency-proxy: %s\n", proxy.Error().c_str());
    return 1;
  }
  std::printf("listening on 127.0.0.1:%d -> %s:%d, %d ms each way\n", proxy.Port(),
              options.targetHost.c_str(), options.targetPort, options.delayMs);
  // Into a pipe, stdout is usually block buffered; without the flush, a script waiting to learn
  // the chosen port would see nothing while the proxy runs.
  std::fflush(stdout);
  std::signal(SIGINT, [](int) { gStop = 1; });
  std::signal(SIGTERM, [](int) { gStop = 1; });
  // The handlers do nothing but set the flag, so the exit may lag a signal by about 100 ms.
  // Returning from main then destroys the proxy, whose destructor stops and joins its thread.
  while (gStop == 0) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return 0;
}
