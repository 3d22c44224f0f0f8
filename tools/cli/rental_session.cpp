#include "rental_session.h"

#include "rental/release_all.h"
#include "rental/rental_lifetime.h"
#include "service/http_routines.h"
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

namespace {

// The core's request chain with the CLI's recording decorators on top, whose replies the commands read.
CoreOptions Recording(Client& client, RecordingNumberRequests*& numbers,
                      RecordingCatalogueRequests*& catalogues) {
  CoreOptions options;
  options.frontNumbers = [&numbers](NumberRequests& journaled) {
    auto recording = std::make_unique<RecordingNumberRequests>(journaled);
    numbers = recording.get();
    return recording;
  };
  options.frontCatalogues = [&catalogues](CatalogueRequests& inner) {
    auto recording = std::make_unique<RecordingCatalogueRequests>(inner);
    catalogues = recording.get();
    return recording;
  };
  options.journal = &client.journal();
  return options;
}

}  // namespace

RentalSession::RentalSession(Client& client)
    : core_(client.app(), client.ui(), SystemHttpRoutines(),
            Recording(client, recording_, recordingCatalogue_)) {
  core_.BeginRun(client.app().session().email());
}

bool RentalSession::EndWithoutRelease() {
  return core_.EndWithoutRelease(kEndLimit);
}

bool RentalSession::ReleaseAllAndClose(Panel panel) {
  RentalContext& context = core_.context();
  OnReleaseAll(context, panel);
  const bool closed = CloseRental(context, kEndLimit);
  if (panel == Panel::kTwo) {
    ReleaseAllRows(context, Panel::kTwo);
    context.releases.Settle(kExitRetryLimit);
  }
  if (closed) {
    core_.EndRun();
  }
  return closed;
}

}  // namespace jiema::cli
