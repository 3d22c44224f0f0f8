#pragma once

#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "rental/rental_ports.h"
#include "rental_fixture.h"

namespace jiema::testing {

// One number request as the fake received it.
struct NumberCall {
  std::string op;  // "GetPhone", "GetMessage", "CancelPhone", "BlackPhone"
  std::string projectId;
  std::string phone;
  int selector = -1;
  std::string arg6;  // GetPhone: name or country code; GetMessage: order id
  std::string price;
  std::string countryId;
  int realCard = -1;
  int phoneGiven = -1;
  std::thread::id thread = std::this_thread::get_id();
};

// Stands in for the number endpoints: rents sequential numbers, delivers the SMS of a number at a
// chosen poll, and records every call.
class FakeNumbers : public NumberRequests {
 public:
  StatusReply Send(const NumberRequest& request) override {
    switch (request.op) {
      case NumberOp::kGetPhone:
        return TextReply(GetPhone(request));
      case NumberOp::kGetMessage:
        return TextReply(GetMessage(request));
      case NumberOp::kCancelPhone:
        return CancelPhone(request);
      case NumberOp::kBlackPhone:
        return BlackPhone(request);
    }
    return {};
  }

  // Panel one numbers are digits ("1380000000n"); panel two numbers carry "+".
  std::string GetPhone(const NumberRequest& r) {
    std::unique_lock lock(mutex_);
    NumberCall& call = Record("GetPhone", r.projectId, r.phone, r.selector);
    call.arg6 = r.nameOrCountryCode;
    call.price = r.price;
    call.countryId = r.countryId;
    call.realCard = r.realCard;
    call.phoneGiven = r.phoneGiven;
    const int selector = r.selector;
    std::string reply;
    if (rentReply) {
      reply = *rentReply;
    } else {
      ++rented_;
      std::string number = r.phoneGiven == 1 ? std::string(r.phone)
                           : selector == 3   ? "+1555000" + std::to_string(1000 + rented_)
                                             : "1380000" + std::to_string(1000 + rented_);
      reply = number + "|" + std::to_string(500 + rented_) + (selector == 3 ? "" : "|HK") + "|" + L("成功");
    }
    Notify(lock);
    if (rentAnswering) {
      rentAnswering();
    }
    return reply;
  }

  std::string GetMessage(const NumberRequest& r) {
    std::unique_lock lock(mutex_);
    NumberCall& call = Record("GetMessage", r.projectId, r.phone, r.selector);
    call.arg6 = r.orderId;
    call.price = r.price;
    call.countryId = r.projectName;
    const int poll = ++polls_[std::string(r.phone)];
    std::string reply = R"({"code":0,"message":"wait"})";
    const auto at = smsAtPoll.find(std::string(r.phone));
    if (at != smsAtPoll.end() && poll >= at->second) {
      reply = smsReply ? *smsReply
              : r.selector == 3
                  ? L("{\"message\":\"4321\",\"data\":{\"text\":\"code 4321\"},\"msg\":\"获取成功\"}")
                  : L("{\"code\":\"1234\",\"message\":\"你的验证码是1234\",\"msg\":\"获取成功\"}");
    }
    Notify(lock);
    return reply;
  }

  // Answers as `cancelStatuses` says, one status per release request (0: no reply at all), then 200;
  // the first `unansweredCancelsPerPhone` requests for each phone get no reply. 200 says "释放成功",
  // 4xx refuses, 5xx is a server error.
  StatusReply CancelPhone(const NumberRequest& r) {
    std::unique_lock lock(mutex_);
    Record("CancelPhone", r.projectId, r.phone, r.selector);
    int status = 200;
    if (++cancels_[std::string(r.phone)] <= unansweredCancelsPerPhone) {
      status = 0;
    } else if (!cancelStatuses.empty()) {
      status = cancelStatuses.front();
      cancelStatuses.pop_front();
    }
    StatusReply reply{status, status == 0     ? ""
                              : status >= 500 ? R"({"code":500,"message":"Internal Server Error"})"
                              : status >= 400 ? L(R"({"code":400,"message":"订单已完成，无需释放"})")
                                              : L(R"({"code":200,"message":"释放成功"})")};
    Notify(lock);
    if (rowRequestAnswering) {
      rowRequestAnswering();
    }
    return reply;
  }

  // Answers as `blackStatuses` says, one status per blacklist request (0: no reply), then 200.
  StatusReply BlackPhone(const NumberRequest& r) {
    std::unique_lock lock(mutex_);
    Record("BlackPhone", r.projectId, r.phone, r.selector);
    int status = 200;
    if (!blackStatuses.empty()) {
      status = blackStatuses.front();
      blackStatuses.pop_front();
    }
    StatusReply reply{status, status == 0     ? ""
                              : status >= 500 ? R"({"code":500,"message":"Bad Gateway"})"
                                              : "{}"};
    Notify(lock);
    if (rowRequestAnswering) {
      rowRequestAnswering();
    }
    return reply;
  }

  std::vector<NumberCall> Calls(const std::string& op = {}) const {
    std::lock_guard lock(mutex_);
    std::vector<NumberCall> out;
    for (const NumberCall& call : calls_) {
      if (op.empty() || call.op == op) {
        out.push_back(call);
      }
    }
    return out;
  }

  int PollsOf(const std::string& phone) const {
    std::lock_guard lock(mutex_);
    const auto at = polls_.find(phone);
    return at == polls_.end() ? 0 : at->second;
  }

  // Set before a run starts.
  std::map<std::string, int> smsAtPoll;  // phone -> poll at which its SMS arrives
  std::optional<std::string> rentReply;  // when set, every GetPhone answers this
  std::optional<std::string> smsReply;   // when set, the reply that brings an SMS
  int unansweredCancelsPerPhone = 0;
  std::deque<int> cancelStatuses;  // see CancelPhone; set before those requests
  std::deque<int> blackStatuses;   // see BlackPhone; set before those requests
  Awaiter* awaiter = nullptr;
  // Called (unlocked, after the call is recorded) before a rent answers: holds it, as a slow service.
  std::function<void()> rentAnswering;
  // Called (unlocked, after the call is recorded) before a release or blacklist answers: holds it.
  std::function<void()> rowRequestAnswering;

 private:
  NumberCall& Record(const char* op, std::string_view projectId, std::string_view phone, int selector) {
    NumberCall& call = calls_.emplace_back();
    call.op = op;
    call.projectId = projectId;
    call.phone = phone;
    call.selector = selector;
    return call;
  }

  void Notify(std::unique_lock<std::mutex>& lock) {
    lock.unlock();
    if (awaiter != nullptr) {
      awaiter->Notify();
    }
  }

  mutable std::mutex mutex_;
  std::vector<NumberCall> calls_;
  std::map<std::string, int> polls_;
  std::map<std::string, int> cancels_;
  int rented_ = 0;
};

// The catalogue endpoints, answering set replies and recording the requests.
class FakeCatalogue : public CatalogueRequests {
 public:
  std::string ProjectList(int platformId, std::string_view keyword) override {
    std::lock_guard lock(mutex_);
    requests_.push_back("platform_id=" + std::to_string(platformId) + "&key=" + std::string(keyword));
    return platformId == 3 ? panelTwoReply : panelOneReply;
  }
  std::string CountryList(std::string_view keyword) override {
    std::lock_guard lock(mutex_);
    requests_.push_back("country&key=" + std::string(keyword));
    return countryReply;
  }
  std::vector<std::string> Requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
  }

  std::string panelOneReply, panelTwoReply, countryReply;

 private:
  mutable std::mutex mutex_;
  std::vector<std::string> requests_;
};

}  // namespace jiema::testing
