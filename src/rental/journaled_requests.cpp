#include "rental/journaled_requests.h"

#include "concurrency/ui_event_pump.h"
#include "models/channel_table.h"
#include "service/number_api_client.h"
#include "service/number_replies.h"

namespace jiema {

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
  if (reply.text.empty()) {
    return reply;  // no reply: the service may have rented a number all the same, so the request stays
  }
  const RentResult rent = ReadRentResult(reply.text, request.selector);
  if (rent.succeeded) {
    record.phone = rent.phone;
    record.orderId = rent.orderId;
  }
  if (record.phone.empty() && record.orderId.empty()) {
    // Only the service's own answer says that no number was rented: bytes cut short or garbled on the way
    // may have followed a rental, so their request stays in the journal as one without reply.
    if (rent.serviceObject) {
      journal_.RentReplied(sent);
    }
    return reply;
  }
  journal_.RentReplied(sent);
  journal_.NumberRented(record, await);
  return reply;
}

}  // namespace jiema
