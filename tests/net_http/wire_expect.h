#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "net_http/capture_server.h"

namespace jiema::test {

// Header lines the HTTP stacks write on their own, beside the lines the routines define:
// libcurl: Host, Content-Length. WinINet (wine 8 and Windows): Host, Content-Length, Connection,
// Cache-Control (POST), User-Agent from the agent string. WinHTTP: Host, Content-Length,
// Connection: Keep-Alive. User-Agent is checked on its own where it matters.
inline const std::initializer_list<std::string_view> kTransportLines = {
    "Host", "Content-Length", "Connection", "Cache-Control", "Pragma", "User-Agent"};

// A header line as "Name: value" (one space, value without leading spaces): WinINet and WinHTTP
// write every line so, whatever the spacing of the text they were given.
inline std::string Canonical(std::string_view line) {
  const std::size_t colon = line.find(':');
  if (colon == std::string_view::npos) {
    return std::string(line);
  }
  std::string_view value = line.substr(colon + 1);
  while (!value.empty() && value.front() == ' ') {
    value.remove_prefix(1);
  }
  return std::string(line.substr(0, colon)) + ": " + std::string(value);
}

inline std::vector<std::string> CanonicalLines(const std::vector<std::string>& lines) {
  std::vector<std::string> out;
  for (const std::string& line : lines) {
    out.push_back(Canonical(line));
  }
  return out;
}

// The lines the routine defined, in order, spelled canonically.
inline std::vector<std::string> DefinedLines(const CapturedRequest& request) {
  return CanonicalLines(request.LinesWithout(kTransportLines));
}

// A loopback port on which nobody listens.
inline int ClosedPort() {
  int port = 0;
  Socket s = ListenLoopback(port);
  CloseSocket(s);
  return port;
}

}  // namespace jiema::test
