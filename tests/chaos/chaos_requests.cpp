#include "chaos_requests.h"

#include "rental/rental_texts.h"
#include "service/number_api_client.h"
#include "service/number_replies.h"
#include "text/text_search.h"

namespace jiema::chaos {
namespace {

bool Has(std::string_view text, std::string_view utf8) {
  return FindText(text, Local(utf8)) != -1;
}

}  // namespace

void RecordingRequests::Observe(Kind kind, std::string_view phone, const std::string& reply) {
  if (kind != Kind::kGetPhone) {
    std::lock_guard lock(mutex_);
    ++callsByPhone_[kind][std::string(phone)];
  }
  switch (kind) {
    case Kind::kGetPhone: {
      std::lock_guard lock(mutex_);
      ++rentCalls_;
      if (Has(reply, "成功")) {
        // The order id is the second piece on every platform.
        rentedOrderIds_.insert(ReadRentResult(reply, kCountrySelector).orderId);
      }
      return;
    }
    case Kind::kGetMessage: {
      std::lock_guard lock(mutex_);
      ++pollCalls_;
      return;
    }
    case Kind::kCancelPhone:
    case Kind::kBlackPhone:
      return;
  }
}

int RecordingRequests::RentCalls() const {
  std::lock_guard lock(mutex_);
  return rentCalls_;
}

int RecordingRequests::PollCalls() const {
  std::lock_guard lock(mutex_);
  return pollCalls_;
}

std::set<std::string> RecordingRequests::RentedOrderIds() const {
  std::lock_guard lock(mutex_);
  return rentedOrderIds_;
}

std::map<std::string, int> RecordingRequests::CallsByPhone(Kind kind) const {
  std::lock_guard lock(mutex_);
  const auto calls = callsByPhone_.find(kind);
  return calls == callsByPhone_.end() ? std::map<std::string, int>() : calls->second;
}

void ReleaseLog::ReleaseEnded(const ReleaseResult& result) {
  CancelCall call;
  call.phone = result.order.phone;
  call.fromTask = result.order.reason == ReleaseReason::kTimeOut;
  call.attempts = result.attempts;
  call.gaveUp = result.outcome == ReleaseOutcome::kGaveUp;
  const std::string& reply = result.reply.text;
  if (Has(reply, "释放成功")) {
    call.reply = ReleaseReply::kReleased;
  } else if (Has(reply, "订单已完成")) {
    call.reply = ReleaseReply::kAlreadyDelivered;
  } else if (Has(reply, "订单不存在")) {
    call.reply = ReleaseReply::kNoOrder;
  }
  std::lock_guard lock(mutex_);
  cancels_.push_back(std::move(call));
}

std::vector<CancelCall> ReleaseLog::Cancels() const {
  std::lock_guard lock(mutex_);
  return cancels_;
}

}  // namespace jiema::chaos
