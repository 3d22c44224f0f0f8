// The number requests of the chaos run: the real client, with every call and its reply recorded.
#pragma once

#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "rental/release_retry.h"
#include "rental/rental_ports.h"
#include "rental/service_requests.h"

namespace jiema::chaos {

enum class ReleaseReply { kReleased, kAlreadyDelivered, kNoOrder, kOther };

// One release as the client ended it (after its retries).
struct CancelCall {
  std::string phone;
  bool fromTask = false;                      // a task's time-out release (not the window thread's commands)
  ReleaseReply reply = ReleaseReply::kOther;  // of its last attempt
  int attempts = 1;
  bool gaveUp = false;  // no attempt was answered
};

class RecordingRequests : public ObservedNumberRequests {
 public:
  explicit RecordingRequests(NumberRequests& inner) : ObservedNumberRequests(inner) {}

  int RentCalls() const;
  int PollCalls() const;
  // Order ids the client read from successful rent replies.
  std::set<std::string> RentedOrderIds() const;
  // The polls, releases or blacklists (`kind`) made of each number, by the phone as the client sent it.
  std::map<std::string, int> CallsByPhone(Kind kind) const;

 private:
  void Observe(Kind kind, std::string_view phone, const std::string& reply) override;

  mutable std::mutex mutex_;
  int rentCalls_ = 0;
  int pollCalls_ = 0;
  std::map<Kind, std::map<std::string, int>> callsByPhone_;
  std::set<std::string> rentedOrderIds_;
};

// Every release's outcome, as the client's release listener is told it.
class ReleaseLog : public ReleaseListener {
 public:
  void ReleaseEnded(const ReleaseResult& result) override;
  std::vector<CancelCall> Cancels() const;

 private:
  mutable std::mutex mutex_;
  std::vector<CancelCall> cancels_;
};

}  // namespace jiema::chaos
