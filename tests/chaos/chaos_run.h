// The chaos run: both panels' runs of the real rental core against the simulated service with faults
// injected at a fixed seed, user commands in between, and the service's ledger read at the end.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace jiema::chaos {

struct ChaosConfig {
  std::uint64_t seed = 20261216;
  int numbers = 300;        // rent requests to make in all (refused and faulted ones included)
  int timeScale = 100;      // the poll wait is 3000 ms / timeScale
  int pollCount = 30;       // "循环次数" of both panels
  int smsMinMs = 100;       // SMS delays, drawn per order by the service (real milliseconds)
  int smsMaxMs = 2500;      //   a delay beyond pollCount polls makes the number time out
  double faultRate = 0.02;  // the rate of each fault kind on the rent and poll requests
  int requestTimeoutS = 1;  // the HTTP object's time-out; stalls last longer than this
  int maxRunning = 40;      // the simulated user waits while this many tasks run
  std::string dataFile;     // the service's data (empty: the demo data with a rich demo account)
  bool https = true;        // through the service's HTTPS port, its certificate trusted
  // Behind nginx: TLS ends there, and nginx passes each request to the service's plain HTTP port. It
  // closes a kept connection after `frontKeepaliveRequests` requests or when idle this long.
  bool nginx = false;
  int frontKeepaliveRequests = 3;
  std::string frontKeepaliveTimeout = "1s";
};

// A number the service left rented at the end, with the reason the run allows it (empty: none).
struct LeftRented {
  std::string phone;
  std::int64_t orderId = 0;
  std::string reason;
  bool deliberate = false;  // one of the design's own cases: the history must show it as not released
  std::string history;      // its state in the client's history ("" when the journal has no row)
};

struct ChaosFigures {
  double seconds = 0;
  int rentRequests = 0;
  int rentedByService = 0;  // orders in the ledger
  int delivered = 0;
  int released = 0;
  int blacklisted = 0;
  int expired = 0;
  std::vector<LeftRented> leftRented;
  int faultsInjected = 0;
  std::vector<std::pair<std::string, int>> faultsByKind;
  int pollRequests = 0;
  int panelOneClicks = 0, panelTwoClicks = 0, releaseAlls = 0, rowCommands = 0;
  // The failure counter, summed over the panel-one runs that reset it.
  int failureCount = 0;
  int timeoutCancels = 0;             // releases sent by tasks on time-out
  int timeoutReleasedInLedger = 0;    //   of which the service released the number
  int timeoutAfterDelivery = 0;       //   of which the service had delivered (the last poll's reply lost)
  int timeoutAfterManualRelease = 0;  //   of which the number had been released or blacklisted by hand
  int timeoutOther = 0;
  int manualReleasedInLedger = 0;  // releases by release-all, row commands and the exit release
  int releaseRetries = 0;          // release requests sent again because the first met no reply
  int releasesGaveUp = 0;          //   releases no attempt of which was answered
  int rowsWithCode = 0;
  int rowsWithCodeOnly = 0;
  // Behind nginx: the requests it logged, the connections they came on, and its statuses.
  int frontRequests = 0;
  int frontConnections = 0;
  std::vector<std::pair<int, int>> frontStatuses;
  std::vector<std::string> problems;  // every broken rule, in words; empty when the run is sound
};

ChaosFigures RunChaos(const ChaosConfig& config, std::ostream* progress = nullptr);
void PrintFigures(const ChaosFigures& figures, std::ostream& out);

}  // namespace jiema::chaos
