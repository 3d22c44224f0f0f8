/*
 * Turns textual fault rules into a decision for each request. Parsed rules are installed as a list
 * with fresh counters; a request is then counted against every rule matching its path, and the
 * earliest rule that fires supplies the decision. Installing and deciding share the list under one
 * mutex, while the seed stays fixed, so the same rules and the same sequence of requests repeat
 * the same faults. A decision also carries a random draw, from which the garbage body can be made
 * later without the lock.
 */
#include "faults.h"

#include <algorithm>

#include "text_util.h"

namespace jiema::sim {
namespace {

// Parsing and naming both read this table. A kind without a row cannot be used in a rule, and its
// name comes back empty.
constexpr struct {
  FaultKind kind;
  const char* name;
} kKinds[] = {
    {FaultKind::kHttp500, "http500"},   {FaultKind::kStall, "stall"},     {FaultKind::kReset, "reset"},
    {FaultKind::kTruncate, "truncate"}, {FaultKind::kGarbage, "garbage"}, {FaultKind::kNul, "nul"},
    {FaultKind::kTrickle, "trickle"},
};

// Applies when a rule has no process option: http500 and reset keep the service from acting on the
// request, the other kinds let it act.
bool DefaultProcess(FaultKind kind) {
  return kind != FaultKind::kHttp500 && kind != FaultKind::kReset;
}

}  // namespace

const char* FaultKindName(FaultKind kind) {
  for (const auto& k : kKinds) {
    if (k.kind == kind)
      return k.name;
  }
  return "";
}

// Example: "/api/recharge:stall:at=1,3:ms=200" splits into path, kind and two options. The output
// is assigned only at the end, so a refused rule leaves it untouched.
bool ParseFaultRule(const std::string& text, FaultRule& out) {
  const std::vector<std::string> parts = Split(Trim(text), ':');
  if (parts.size() < 2 || parts[0].empty())
    return false;
  FaultRule rule;
  rule.path = parts[0];
  bool known = false;
  for (const auto& k : kKinds) {
    if (parts[1] == k.name)
      rule.kind = k.kind, known = true;
  }
  if (!known)
    return false;
  for (std::size_t i = 2; i < parts.size(); ++i) {
    const std::size_t eq = parts[i].find('=');
    if (eq == std::string::npos)
      return false;
    const std::string key = parts[i].substr(0, eq), value = parts[i].substr(eq + 1);
    std::int64_t n = 0;
    if (key == "rate") {
      char* end = nullptr;
      rule.rate = std::strtod(value.c_str(), &end);
      // Refuses text without a number and text with a tail, such as "0.5x"; 0 and 1 are both
      // allowed.
      if (end == value.c_str() || *end != '\0' || rule.rate < 0 || rule.rate > 1)
        return false;
    } else if (key == "at") {
      for (const std::string& item : Split(value, ',')) {
        if (!ParseInt(item, n) || n < 1)
          return false;
        rule.at.push_back(static_cast<std::uint64_t>(n));
      }
    } else if (key == "every" && ParseInt(value, n) && n >= 1) {
      rule.every = static_cast<std::uint64_t>(n);
    } else if (key == "limit" && ParseInt(value, n) && n >= 0) {
      // Zero is valid and silences the rule, because Decide skips it as soon as fired >= limit.
      rule.limit = static_cast<int>(n);
    } else if (key == "ms" && ParseInt(value, n) && n >= 0 && n <= 3'600'000) {
      rule.ms = static_cast<int>(n);
    } else if (key == "process" && (value == "0" || value == "1")) {
      rule.process = value == "1" ? 1 : 0;
    } else {
      // Reached by an unknown key and also by a known key whose value failed the test in its own
      // branch.
      return false;
    }
  }
  out = rule;
  return true;
}

// The counters restart at zero, so at=1 means the first matching request after this call.
void FaultInjector::SetRules(std::vector<FaultRule> rules) {
  std::lock_guard lock(mu_);
  entries_.clear();
  for (auto& r : rules)
    entries_.push_back(Entry{std::move(r), 0, 0});
}

std::optional<FaultDecision> FaultInjector::Decide(const std::string& path) {
  std::lock_guard lock(mu_);
  std::optional<FaultDecision> decision;
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    Entry& e = entries_[i];
    if (e.rule.path != "*" && e.rule.path != path)
      continue;
    const std::uint64_t k = ++e.seen;  // every matching rule counts the request
    // Once a rule has won, later ones still count the request but cannot fire, so their limit is
    // not used up.
    if (decision || (e.rule.limit >= 0 && e.fired >= e.rule.limit))
      continue;
    const std::uint64_t draw = Mix(seed_, i, k);
    bool fire = std::find(e.rule.at.begin(), e.rule.at.end(), k) != e.rule.at.end();
    fire = fire || (e.rule.every != 0 && k % e.rule.every == 0);
    // The shift leaves 53 bits, and scaling by 2^-53 gives a value from 0 up to but not including
    // 1. So rate=1 fires each time.
    fire = fire || (e.rule.rate > 0 && static_cast<double>(draw >> 11) * 0x1.0p-53 < e.rule.rate);
    if (!fire)
      continue;
    ++e.fired;
    const bool process = e.rule.process < 0 ? DefaultProcess(e.rule.kind) : e.rule.process == 1;
    decision = FaultDecision{e.rule, draw, process};
  }
  return decision;
}

// Each byte depends on the draw and its index alone, so one draw repeats the same bytes.
std::string GarbageBytes(std::uint64_t draw, std::size_t size) {
  std::string out(size, '\0');
  for (std::size_t i = 0; i < size; ++i) {
    // Never a NUL: the garbage fault must not turn into the NUL fault.
    out[i] = static_cast<char>(1 + Mix(draw, i) % 255);
  }
  return out;
}

}  // namespace jiema::sim
