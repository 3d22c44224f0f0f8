// jiema-servicesim: a simulated number-rental service for tests, the demo and the reliability suite.
//
// Usage from a test:
//   jiema::sim::Options opt;            // 127.0.0.1, port 0, built-in demo data
//   opt.control = true;                 // enable the control prefix (off by default)
//   jiema::sim::Simulator sim;
//   if (!sim.Start(opt)) { ... sim.LastError() ... }
//   std::string base = "http://127.0.0.1:" + std::to_string(sim.Port());
//   ... drive the client ...
//   auto orders = sim.Ledger();         // every order with its end state
//   auto log = sim.RequestLog();        // every service request as received
//   sim.Stop();                         // also done by the destructor
//
// Everything is thread-safe: the accessors may be called while requests are being served.
// The service's replies, states and charging rules are described in tools/servicesim/README.md.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "types.h"

namespace jiema::sim {

class Simulator {
 public:
  Simulator();
  ~Simulator();
  Simulator(const Simulator&) = delete;
  Simulator& operator=(const Simulator&) = delete;

  // Loads the data, binds the listeners and starts serving. False (with LastError()) when the data
  // file cannot be read, the options are invalid or a port cannot be bound. Start after Stop works.
  bool Start(const Options& options);
  // Stops the listeners, wakes stalled and trickling replies and joins every thread. Idempotent.
  void Stop();
  bool Running() const;
  std::string LastError() const;

  int Port() const;       // the bound HTTP port (0 before Start)
  int HttpsPort() const;  // the bound HTTPS port, 0 when no HTTPS listener was asked for
  // PEM of the self-signed certificate the HTTPS listener presents (empty without HTTPS).
  std::string CertificatePem() const;

  // --- State, for tests (the same operations are reachable over the control prefix) ---
  std::vector<OrderRecord> Ledger() const;
  std::vector<LoggedRequest> RequestLog() const;
  void ClearRequestLog();
  void SetFaults(const std::vector<FaultRule>& rules);  // replaces every rule; counters restart
  void ClearFaults();
  // Makes the SMS of an order (by order id, or the newest live order of a phone) due now.
  bool DeliverNow(std::int64_t orderId);
  bool DeliverNowByPhone(const std::string& phone);
  // Default schedule for orders rented from now on; and the schedule of one live order.
  void SetSmsSchedule(const SmsSchedule& schedule);
  bool SetOrderSmsSchedule(std::int64_t orderId, const SmsSchedule& schedule);
  bool ExpireNow(std::int64_t orderId);
  void SetAcceptedVersion(const std::string& version);
  void SetNoStockMessage(const std::string& messageUtf8);
  std::string BalanceOf(const std::string& username) const;  // "12.50", empty for an unknown user
  // Makes a number pool empty (or refills it), to test the no-stock reply.
  void SetStockEnabled(int platformId, bool enabled);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace jiema::sim
