/*
 * Prepares the simulated service of an episode and puts its traces into words. World::Start takes
 * the fault rules and the data file from here before the service starts; the fault rates come from
 * ModelConfig, while the lengths of the stalls on polls and releases are fixed. Afterwards
 * SanitizerReport reduces a process's error output to one line, and DumpEvidence prints the
 * gathered evidence. The functions share no state.
 */
#include "model_setup.h"

#include <fstream>

#include "sim_setup.h"

namespace jiema::chaos {

std::vector<sim::FaultRule> ModelFaults(const ModelConfig& config) {
  std::vector<sim::FaultRule> rules;
  const auto add = [&rules](const char* path, sim::FaultKind kind, double rate, int ms = 0,
                            int process = -1) { rules.push_back(FaultOn(path, kind, rate, ms, process)); };
  // Slow rents: the service rents at once, its reply comes after the client's time-out.
  add("/api/get/phone", sim::FaultKind::kStall, config.slowRentRate, config.slowRentMs);
  // A number rented although the client never heard of it.
  add("/api/get/phone", sim::FaultKind::kReset, config.faultRate, 0, 1);
  // The rent path gets its second reset rule here: this one leaves `process` at -1, the kind's
  // default, while the rule above sets it to 1.
  for (const char* path : {"/api/get/phone", "/api/get/message"}) {
    add(path, sim::FaultKind::kHttp500, config.faultRate);
    add(path, sim::FaultKind::kReset, config.faultRate);
    add(path, sim::FaultKind::kTruncate, config.faultRate);
    add(path, sim::FaultKind::kGarbage, config.faultRate);
    add(path, sim::FaultKind::kNul, config.faultRate);
    add(path, sim::FaultKind::kTrickle, config.faultRate, 300);
  }
  add("/api/cancel/phone", sim::FaultKind::kHttp500, config.faultRate);
  add("/api/cancel/phone", sim::FaultKind::kReset, config.faultRate);
  // 1500 ms outlasts the in-process client's time-out of 1 s, so the reply comes too late for it.
  add("/api/get/message", sim::FaultKind::kStall, config.faultRate, 1500);
  add("/api/cancel/phone", sim::FaultKind::kTrickle, config.faultRate, 200);
  add("/api/cancel/phone", sim::FaultKind::kStall, config.faultRate, 1500);
  add("/api/black/phone", sim::FaultKind::kHttp500, config.faultRate);
  add("/api/black/phone", sim::FaultKind::kReset, config.faultRate);
  return rules;
}

std::string RichDataFile(const std::filesystem::path& folder) {
  std::string data = ReadDemoData();
  MakeDemoAccountRich(data);
  const std::filesystem::path file = folder / "service-data.txt";
  std::ofstream(file, std::ios::binary) << data;
  return file.string();
}

std::string SanitizerReport(const std::string& err) {
  // The markers are tried in this order, so the first one in the list wins even when another
  // stands earlier in the text.
  for (const char* marker :
       {"ERROR: AddressSanitizer", "ERROR: LeakSanitizer", "WARNING: ThreadSanitizer", "runtime error:"}) {
    const auto at = err.find(marker);
    if (at != std::string::npos) {
      // Text before the marker on its line is left out. Without a newline find gives npos, and the
      // count still covers all that remains.
      return err.substr(at, err.find('\n', at) - at);
    }
  }
  return {};
}

void DumpEvidence(const EpisodeEvidence& e, std::ostream& out) {
  for (const auto& order : e.ledgerListed) {
    out << "order " << order.orderId << " " << order.phone << " platform " << order.platformId << " "
        << sim::OrderStateName(order.state) << " rented " << order.rentedMs << " ended " << order.endedMs
        << "\n";
  }
  for (const auto& request : e.log) {
    out << request.seq << " " << request.timeMs << " " << request.target << " [" << request.fault << "] "
        << request.status << " " << BearerToken(request).substr(0, 8) << " " << request.body << "\n";
  }
  for (const auto& row : e.history) {
    out << "row " << row.id << " run " << row.runId << " panel " << row.panel << " " << row.phone << " order "
        << row.orderId << " " << row.state << " " << row.returnKind << " " << row.releaseOutcome << "\n";
  }
  for (const auto& row : e.listed) {
    out << "listed " << row.phone << " " << row.orderId << " " << row.state << "\n";
  }
}

}  // namespace jiema::chaos
