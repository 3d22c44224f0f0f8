#include "rental/journaled_requests.h"

#include "concurrency/ui_event_pump.h"
#include "models/channel_table.h"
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

std::string JournaledNumberRequests::GetPhone(std::string_view projectId, int selector, int realCard,
                                              int phoneGiven, std::string_view phone,
                                              std::string_view nameOrCountryCode, std::string_view price,
                                              std::string_view countryId) {
  RentRecord record;
  record.platformId = PlatformId(selector).value_or(0);
  record.projectId = std::string(projectId);
  record.price = std::string(price);
  if (selector == kPanelTwoSelector) {
    record.panel = 2;
    record.country = std::string(nameOrCountryCode);
    record.projectName = panelTwoProjectName_ ? panelTwoProjectName_() : std::string();
  } else {
    record.panel = 1;
    record.country = std::string(countryId);
    record.projectName = std::string(nameOrCountryCode);
  }
  // The window thread (the specified-number run) never waits for the disk; its records are queued first.
  const bool await = ThreadUiEventPump() == nullptr;
  const std::uint64_t request = journal_.RentRequested(record, await);
  std::string reply =
      inner_.GetPhone(projectId, selector, realCard, phoneGiven, phone, nameOrCountryCode, price, countryId);
  if (reply.empty()) {
    return reply;  // no reply: the service may have rented a number all the same, so the request stays
  }
  if (task_steps::Contains(reply, JIEMA_TEXT("成功"))) {
    record.phone = task_steps::RentPiece(reply, 1);
    record.orderId = task_steps::RentPiece(reply, 2);
  }
  if (record.phone.empty() && record.orderId.empty()) {
    if (IsServiceAnswer(reply)) {
      journal_.RentReplied(request);  // a refusal: no number was rented
    }
    return reply;
  }
  journal_.RentReplied(request);
  journal_.NumberRented(record, await);
  return reply;
}

std::string JournaledNumberRequests::GetMessage(std::string_view projectId, std::string_view phone,
                                                int selector, std::string_view orderId,
                                                std::string_view projectName, std::string_view price) {
  journal_.Polled(phone, orderId);
  return inner_.GetMessage(projectId, phone, selector, orderId, projectName, price);
}

std::string JournaledNumberRequests::CancelPhone(std::string_view projectId, std::string_view phone,
                                                 int selector) {
  std::string reply = inner_.CancelPhone(projectId, phone, selector);
  journal_.ReturnAnswered(RentalJournal::Return::kRelease, phone, reply);
  return reply;
}

StatusReply JournaledNumberRequests::CancelPhoneWithStatus(std::string_view projectId, std::string_view phone,
                                                           int selector) {
  StatusReply reply = inner_.CancelPhoneWithStatus(projectId, phone, selector);
  // A server error's page is no answer to the release.
  journal_.ReturnAnswered(RentalJournal::Return::kRelease, phone, reply.Unanswered() ? "" : reply.text);
  return reply;
}

std::string JournaledNumberRequests::BlackPhone(std::string_view projectId, std::string_view phone,
                                                int selector) {
  std::string reply = inner_.BlackPhone(projectId, phone, selector);
  journal_.ReturnAnswered(RentalJournal::Return::kBlacklist, phone, reply);
  return reply;
}

StatusReply JournaledNumberRequests::BlackPhoneWithStatus(std::string_view projectId, std::string_view phone,
                                                          int selector) {
  StatusReply reply = inner_.BlackPhoneWithStatus(projectId, phone, selector);
  journal_.ReturnAnswered(RentalJournal::Return::kBlacklist, phone, reply.Unanswered() ? "" : reply.text);
  return reply;
}

}  // namespace jiema
