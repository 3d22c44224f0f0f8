#include "rental_session.h"

#include "rental/catalogue_reader.h"
#include "window/main_window_handlers.h"

namespace jiema::cli {

void RecordingNumberRequests::ObserveReturn(Kind kind, std::string_view phone, const StatusReply& reply) {
  std::lock_guard lock(mutex_);
  (kind == Kind::kCancelPhone ? released_ : blacklisted_)
      .push_back({std::string(phone), reply.text, !reply.Unanswered()});
}

std::vector<RecordingNumberRequests::Sent> RecordingNumberRequests::Released() const {
  std::lock_guard lock(mutex_);
  return released_;
}

std::vector<RecordingNumberRequests::Sent> RecordingNumberRequests::Blacklisted() const {
  std::lock_guard lock(mutex_);
  return blacklisted_;
}

std::string RecordingCatalogueRequests::ProjectList(int platformId, std::string_view keyword) {
  return Keep(inner_.ProjectList(platformId, keyword));
}

std::string RecordingCatalogueRequests::CountryList(std::string_view keyword) {
  return Keep(inner_.CountryList(keyword));
}

std::string RecordingCatalogueRequests::Keep(std::string reply) {
  std::lock_guard lock(mutex_);
  last_ = reply;
  return reply;
}

std::string RecordingCatalogueRequests::LastReply() const {
  std::lock_guard lock(mutex_);
  return last_;
}

RentalSession::RentalSession(Client& client)
    : journal_(client.journal()),
      apiNumbers_(client.app().numbers()),
      journaled_(apiNumbers_, journal_.writer(),
                 [this] { return ProjectNameOfItem(objects_.models().two.project.SelectedText()); }),
      recording_(journaled_),
      catalogueRequests_(
          client.app().settings().ApiBaseUrl, [&client] { return client.app().session().token(); },
          SystemHttpRoutines()),
      recordingCatalogue_(catalogueRequests_),
      objects_(recording_, recordingCatalogue_, client.ui()) {
  objects_.context().journal = &journal_.writer();
  objects_.releases().SetListener(&journal_.writer());
  journal_.BeginRun(client.app().session().email());
}

bool RentalSession::EndWithoutRelease() {
  const bool ended = EndRentalWithoutRelease(objects_.context(), kEndLimit);
  if (ended) {
    journal_.EndRun();  // a task that did not end may still hold a number: the next start releases it
  }
  return ended;
}

bool RentalSession::ReleaseAllAndClose(Panel panel) {
  RentalContext& context = objects_.context();
  OnReleaseAll(context, panel);
  const bool closed = CloseRental(context, kEndLimit);
  if (panel == Panel::kTwo) {
    ReleaseAllRows(context, Panel::kTwo);
    context.releases.Settle(kExitRetryLimit);
  }
  if (closed) {
    journal_.EndRun();
  }
  return closed;
}

}  // namespace jiema::cli
