// Which request gets which fault. Decisions are deterministic: a rule's k-th matching request fires
// or not from (seed, rule index, k) alone, whatever other endpoints see in between.
#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "types.h"

namespace jiema::sim {

struct FaultDecision {
  FaultRule rule;
  std::uint64_t draw = 0;  // seeds the garbage bytes of this request
  bool process = true;     // whether the service acts on the request
};

class FaultInjector {
 public:
  explicit FaultInjector(std::uint64_t seed) : seed_(seed) {}
  void SetRules(std::vector<FaultRule> rules);
  std::optional<FaultDecision> Decide(const std::string& path);

 private:
  struct Entry {
    FaultRule rule;
    std::uint64_t seen = 0;
    int fired = 0;
  };
  const std::uint64_t seed_;
  std::mutex mu_;
  std::vector<Entry> entries_;
};

// The body a garbage fault sends instead of the reply.
std::string GarbageBytes(std::uint64_t draw, std::size_t size);

}  // namespace jiema::sim
