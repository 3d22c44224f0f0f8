#include "chaos_requests.h"

#include "rental/rental_texts.h"
#include "rental/task_steps.h"
#include "text/text_search.h"

namespace jiema::chaos {
namespace {

bool Has(std::string_view text, std::string_view utf8) {
  return FindText(text, rental_text::ToLocal(utf8)) != -1;
}

}  // namespace

std::string RecordingRequests::GetPhone(std::string_view projectId, int selector, int realCard,
                                        int phoneGiven, std::string_view phone,
                                        std::string_view nameOrCountryCode, std::string_view price,
                                        std::string_view countryId) {
  std::string reply =
      inner_.GetPhone(projectId, selector, realCard, phoneGiven, phone, nameOrCountryCode, price, countryId);
  std::lock_guard lock(mutex_);
  ++rentCalls_;
  if (Has(reply, "成功")) {
    rentedOrderIds_.insert(task_steps::RentPiece(reply, 2));
  }
  return reply;
}

std::string RecordingRequests::GetMessage(std::string_view projectId, std::string_view phone, int selector,
                                          std::string_view orderId, std::string_view projectName,
                                          std::string_view price) {
  std::string reply = inner_.GetMessage(projectId, phone, selector, orderId, projectName, price);
  std::lock_guard lock(mutex_);
  ++pollCalls_;
  return reply;
}

std::string RecordingRequests::CancelPhone(std::string_view projectId, std::string_view phone, int selector) {
  std::string reply = inner_.CancelPhone(projectId, phone, selector);
  CancelCall call;
  call.phone = std::string(phone);
  call.fromTask = std::this_thread::get_id() != windowThread_;
  if (Has(reply, "释放成功")) {
    call.reply = ReleaseReply::kReleased;
  } else if (Has(reply, "订单已完成")) {
    call.reply = ReleaseReply::kAlreadyDelivered;
  } else if (Has(reply, "订单不存在")) {
    call.reply = ReleaseReply::kNoOrder;
  }
  std::lock_guard lock(mutex_);
  cancels_.push_back(std::move(call));
  return reply;
}

std::string RecordingRequests::BlackPhone(std::string_view projectId, std::string_view phone, int selector) {
  return inner_.BlackPhone(projectId, phone, selector);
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

std::vector<CancelCall> RecordingRequests::Cancels() const {
  std::lock_guard lock(mutex_);
  return cancels_;
}

}  // namespace jiema::chaos
