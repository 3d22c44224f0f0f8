// Value types of the simulated service's public interface.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace jiema::sim {

// When the SMS of a rented number arrives.
struct SmsSchedule {
  enum class Kind { kFixed, kRandomRange, kNever, kOnCommand };
  Kind kind = Kind::kFixed;
  int minMs = 5000;  // kFixed: the delay; kRandomRange: the lower bound
  int maxMs = 5000;  // kRandomRange: the upper bound (inclusive), drawn with the seed per order
};
// "5000" (fixed), "2000-9000" (seeded range), "never", "command". False on anything else.
bool ParseSmsSchedule(const std::string& text, SmsSchedule& out);
std::string FormatSmsSchedule(const SmsSchedule& schedule);

enum class FaultKind {
  kHttp500,   // status 500 with a JSON error body
  kStall,     // no reply for `ms` (beyond the client's time-out), then the normal reply
  kReset,     // the TCP connection is reset before any byte of the reply
  kTruncate,  // Content-Length of the whole reply, half of it sent, then the connection closed
  kGarbage,   // status 200 with seeded random bytes instead of the reply
  kNul,       // the normal reply with a NUL byte in the middle
  kTrickle,   // the normal reply, a few bytes at a time spread over `ms`
};
const char* FaultKindName(FaultKind kind);

// A fault on the requests of one endpoint. A rule counts the requests whose path it matches
// (1, 2, 3, ...) and fires on request k when k is listed in `at`, or k is a multiple of `every`, or a
// seeded draw for (seed, rule, k) falls below `rate`; at most `limit` times when limit >= 0.
struct FaultRule {
  std::string path = "*";  // exact service path, or "*" for every service path
  FaultKind kind = FaultKind::kHttp500;
  double rate = 0.0;
  std::vector<std::uint64_t> at;
  std::uint64_t every = 0;
  int limit = -1;
  int ms = 20000;  // stall length / trickle length
  // Whether the service acts on the request (rents, releases, ...) although the client sees a fault.
  // -1 = the kind's default: no for http500 and reset, yes for the others.
  int process = -1;
};
// "PATH:KIND[:rate=R][:at=1,3][:every=N][:limit=N][:ms=N][:process=0|1]", kinds http500, stall, reset,
// truncate, garbage, nul, trickle. False on a malformed rule.
bool ParseFaultRule(const std::string& text, FaultRule& out);

enum class OrderState { kRented, kDelivered, kReleased, kBlacklisted, kExpired };
const char* OrderStateName(OrderState state);

struct OrderRecord {
  std::int64_t orderId = 0;
  std::string username;
  int platformId = 0;
  std::string projectId;
  std::string country;  // country id (platforms 2, 8, 9, 10) or country code (platform 3)
  std::string phone;
  std::int64_t priceCents = 0;
  std::int64_t chargedCents = 0;  // what the account paid (on delivery)
  OrderState state = OrderState::kRented;
  std::string smsCode;        // set once delivered
  int polls = 0;              // get/message requests seen for the order
  std::int64_t rentedMs = 0;  // milliseconds since the simulator started
  std::int64_t endedMs = -1;  // when it left kRented, -1 while rented
};

struct LoggedRequest {
  std::uint64_t seq = 0;  // 1, 2, 3, ... in arrival order
  std::int64_t timeMs = 0;
  std::string method;
  std::string target;                                        // path and query as sent
  std::vector<std::pair<std::string, std::string>> headers;  // names as sent, sorted by name
  std::string body;                                          // raw bytes as received
  bool https = false;
  std::string fault;  // FaultKindName of the fault applied, empty when none
  int status = 0;     // status of the reply written (0 when the connection was reset)
};

struct Options {
  std::string host = "127.0.0.1";
  int port = 0;  // 0 = any free port, see Simulator::Port()
  bool https = false;
  int httpsPort = 0;
  std::string certOut;   // when set, the generated certificate (PEM) is also written to this file
  std::string dataFile;  // empty = the built-in demo data (data/demo.txt)
  std::uint64_t seed = 1;
  SmsSchedule sms;
  std::string acceptedVersion = "1.3";
  std::string noStockMessage = "暂无可用号码";  // UTF-8; may be set to a text holding "500"
  int orderTtlMs = 20 * 60 * 1000;              // a rented number without SMS expires after this
  bool control = false;                         // the control prefix answers only when enabled
  std::string controlPrefix = "/__sim";
  std::vector<FaultRule> faults;
  int threads = 64;                     // threads serving the connections, at most one per core
  int keepAliveTimeoutS = 2;            // idle keep-alive connections are closed after this
  int readTimeoutS = 5;                 // a request whose bytes stop for this long gets 400, then a close
  std::size_t requestLogLimit = 20000;  // the oldest entries are dropped beyond this
};

}  // namespace jiema::sim
