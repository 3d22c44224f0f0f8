// The number requests of the chaos run: the real client, with every call and its reply recorded.
#pragma once

#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "rental/rental_ports.h"
#include "rental/service_requests.h"

namespace jiema::chaos {

enum class ReleaseReply { kReleased, kAlreadyDelivered, kNoOrder, kOther };

struct CancelCall {
  std::string phone;
  bool fromTask = false;  // a task's time-out release (not the window thread's commands)
  ReleaseReply reply = ReleaseReply::kOther;
};

class RecordingRequests : public ObservedNumberRequests {
 public:
  RecordingRequests(NumberRequests& inner, std::thread::id windowThread)
      : ObservedNumberRequests(inner), windowThread_(windowThread) {}

  int RentCalls() const;
  int PollCalls() const;
  // Order ids the client read from successful rent replies.
  std::set<std::string> RentedOrderIds() const;
  std::vector<CancelCall> Cancels() const;

 private:
  void Observe(Kind kind, std::string_view phone, const std::string& reply) override;

  std::thread::id windowThread_;
  mutable std::mutex mutex_;
  int rentCalls_ = 0;
  int pollCalls_ = 0;
  std::set<std::string> rentedOrderIds_;
  std::vector<CancelCall> cancels_;
};

}  // namespace jiema::chaos
