// The number requests of the chaos run: the real client, with every call and its reply recorded.
#pragma once

#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "rental/rental_ports.h"

namespace jiema::chaos {

enum class ReleaseReply { kReleased, kAlreadyDelivered, kNoOrder, kOther };

struct CancelCall {
  std::string phone;
  bool fromTask = false;  // a task's time-out release (not the window thread's commands)
  ReleaseReply reply = ReleaseReply::kOther;
};

class RecordingRequests : public NumberRequests {
 public:
  RecordingRequests(NumberRequests& inner, std::thread::id windowThread)
      : inner_(inner), windowThread_(windowThread) {}

  std::string GetPhone(std::string_view projectId, int selector, int realCard, int phoneGiven,
                       std::string_view phone, std::string_view nameOrCountryCode, std::string_view price,
                       std::string_view countryId) override;
  std::string GetMessage(std::string_view projectId, std::string_view phone, int selector,
                         std::string_view orderId, std::string_view projectName,
                         std::string_view price) override;
  std::string CancelPhone(std::string_view projectId, std::string_view phone, int selector) override;
  std::string BlackPhone(std::string_view projectId, std::string_view phone, int selector) override;

  int RentCalls() const;
  int PollCalls() const;
  // Order ids the client read from successful rent replies.
  std::set<std::string> RentedOrderIds() const;
  std::vector<CancelCall> Cancels() const;

 private:
  NumberRequests& inner_;
  std::thread::id windowThread_;
  mutable std::mutex mutex_;
  int rentCalls_ = 0;
  int pollCalls_ = 0;
  std::set<std::string> rentedOrderIds_;
  std::vector<CancelCall> cancels_;
};

}  // namespace jiema::chaos
