// One fault rule of the simulated service, as the chaos and model runs write their rule sets.
#pragma once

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

}  // namespace jiema::chaos
