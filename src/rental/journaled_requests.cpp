#include "rental/journaled_requests.h"

#include "concurrency/ui_event_pump.h"
#include "rental/channel_table.h"
#include "rental/rental_texts.h"
#include "rental/task_steps.h"
#include "service/number_api_client.h"

namespace jiema {
namespace {

// Whether a reply that names no number is the service's own answer: a whole JSON object with its
// "code" or "message". Only then did the service certainly rent nothing; bytes cut short or garbled on the
// way may have followed a rental, so their request stays in the journal as one without reply.
bool IsServiceAnswer(std::string_view reply) {
  const auto first = reply.find_first_not_of(" \t\r\n");
  const auto last = reply.find_last_not_of(" \t\r\n");
  return first != std::string_view::npos && reply[first] == '{' && reply[last] == '}' &&
         (reply.find("\"code\":") != std::string_view::npos ||
          reply.find("\"message\":") != std::string_view::npos);
}

}  // namespace

StatusReply JournaledNumberRequests::Send(const NumberRequest& request) {
  switch (request.op) {
    case NumberOp::kGetPhone:
      return Rent(request);
    case NumberOp::kGetMessage:
      journal_.Polled(request.phone, request.orderId);
      return inner_.Send(request);
    case NumberOp::kCancelPhone:
    case NumberOp::kBlackPhone: {
      StatusReply reply = inner_.Send(request);
      // A server error's page is no answer to the release.
      journal_.ReturnAnswered(request.op == NumberOp::kCancelPhone ? RentalJournal::Return::kRelease
                                                                   : RentalJournal::Return::kBlacklist,
                              request.phone, reply.Unanswered() ? "" : reply.text);
      return reply;
    }
  }
  return inner_.Send(request);
}

StatusReply JournaledNumberRequests::Rent(const NumberRequest& request) {
  RentRecord record;
  record.platformId = PlatformId(request.selector).value_or(0);
  record.projectId = std::string(request.projectId);
  record.price = std::string(request.price);
  if (request.selector == kPanelTwoSelector) {
    record.panel = 2;
    record.country = std::string(request.nameOrCountryCode);
    record.projectName = panelTwoProjectName_ ? panelTwoProjectName_() : std::string();
  } else {
    record.panel = 1;
    record.country = std::string(request.countryId);
    record.projectName = std::string(request.nameOrCountryCode);
  }
  // The window thread (the specified-number run) never waits for the disk; its records are queued first.
  const bool await = ThreadUiEventPump() == nullptr;
  const std::uint64_t sent = journal_.RentRequested(record, await);
  StatusReply reply = inner_.Send(request);
  const std::string& text = reply.text;
  if (text.empty()) {
    return reply;  // no reply: the service may have rented a number all the same, so the request stays
  }
  if (task_steps::Contains(text, JIEMA_TEXT("成功"))) {
    record.phone = task_steps::RentPiece(text, 1);
    record.orderId = task_steps::RentPiece(text, 2);
  }
  if (record.phone.empty() && record.orderId.empty()) {
    if (IsServiceAnswer(text)) {
      journal_.RentReplied(sent);  // a refusal: no number was rented
    }
    return reply;
  }
  journal_.RentReplied(sent);
  journal_.NumberRented(record, await);
  return reply;
}

}  // namespace jiema
