// What the chaos and model runs give the simulated service: fault rules and the demo data.
#pragma once

#include <fstream>
#include <sstream>
#include <string>

#include "types.h"

namespace jiema::chaos {

// `rate` of the requests to `path` meet `kind` (lasting `ms` for a stall or a trickle); `process`: whether
// the service still acts on the request, -1 for the kind's default.
inline sim::FaultRule FaultOn(const char* path, sim::FaultKind kind, double rate, int ms = 0,
                              int process = -1) {
  sim::FaultRule rule;
  rule.path = path;
  rule.kind = kind;
  rule.rate = rate;
  rule.ms = ms;
  rule.process = process;
  return rule;
}

// The simulated service's demo data (JIEMA_SIM_DEMO_DATA).
inline std::string ReadDemoData() {
  std::ifstream in(JIEMA_SIM_DEMO_DATA, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Gives the demo account of `data` a balance rich enough for every number of a run; false when the
// data has no such account.
inline bool MakeDemoAccountRich(std::string& data) {
  const std::string account = "demo | demo123 | demo@jiema.test | 100.00";
  const auto at = data.find(account);
  if (at == std::string::npos) {
    return false;
  }
  data.replace(at, account.size(), "demo | demo123 | demo@jiema.test | 1000000.00");
  return true;
}

}  // namespace jiema::chaos
