// `./run chaos`: the full chaos run. Prints its figures; exit status 1 when a rule is broken.
//   chaos_run [numbers] [seed] [http|nginx [keepalive time-out]]
// Over the service's HTTPS port; over its HTTP port with "http"; with "nginx", through nginx terminating
// TLS in front of its HTTP port, closing kept connections after 3 requests or when idle for the
// keepalive time-out (default 1s).
#include <cstdlib>
#include <iostream>
#include <string>

#include "chaos_run.h"

int main(int argc, char** argv) {
  jiema::chaos::ChaosConfig config;
  if (argc > 1) {
    config.numbers = std::atoi(argv[1]);
  }
  if (argc > 2) {
    config.seed = std::strtoull(argv[2], nullptr, 10);
  }
  if (argc > 3) {
    config.https = std::string(argv[3]) != "http";
    config.nginx = std::string(argv[3]) == "nginx";
  }
  if (argc > 4) {
    config.frontKeepaliveTimeout = argv[4];
  }
  const std::string mode = config.nginx ? " behind nginx (keepalive_requests " +
                                              std::to_string(config.frontKeepaliveRequests) +
                                              ", keepalive_timeout " + config.frontKeepaliveTimeout + ")"
                           : config.https ? " over HTTPS"
                                          : " over HTTP";
  std::cout << "chaos run" << mode << ": " << config.numbers << " numbers, seed " << config.seed
            << ", poll wait " << 3000 / config.timeScale << " ms, " << config.pollCount
            << " polls, SMS after " << config.smsMinMs << ".." << config.smsMaxMs
            << " ms, each fault kind at " << config.faultRate * 100 << "% of rents, polls and releases\n";
  const auto figures = jiema::chaos::RunChaos(config, &std::cout);
  jiema::chaos::PrintFigures(figures, std::cout);
  return figures.problems.empty() ? 0 : 1;
}
