#include "rental_session.h"


namespace jiema::cli {

std::string RecordingNumberRequests::GetPhone(std::string_view projectId, int selector, int realCard,
                                              int phoneGiven, std::string_view phone,
                                              std::string_view nameOrCountryCode, std::string_view price,
                                              std::string_view countryId) {
  return inner_.GetPhone(projectId, selector, realCard, phoneGiven, phone, nameOrCountryCode, price,
                         countryId);
}

std::string RecordingNumberRequests::GetMessage(std::string_view projectId, std::string_view phone,
                                                int selector, std::string_view orderId,
                                                std::string_view projectName, std::string_view price) {
  return inner_.GetMessage(projectId, phone, selector, orderId, projectName, price);
}

std::string RecordingNumberRequests::CancelPhone(std::string_view projectId, std::string_view phone,
                                                 int selector) {
  std::string reply = inner_.CancelPhone(projectId, phone, selector);
  std::lock_guard lock(mutex_);
  released_.push_back({std::string(phone), reply});
  return reply;
}

std::string RecordingNumberRequests::BlackPhone(std::string_view projectId, std::string_view phone,
                                                int selector) {
  std::string reply = inner_.BlackPhone(projectId, phone, selector);
  std::lock_guard lock(mutex_);
  blacklisted_.push_back({std::string(phone), reply});
  return reply;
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
    : apiNumbers_(client.app().numbers()),
      recording_(apiNumbers_),
      catalogueRequests_(
          client.app().settings().ApiBaseUrl, [&client] { return client.app().session().token(); },
          SystemHttpRoutines()),
      recordingCatalogue_(catalogueRequests_),
      objects_(recording_, recordingCatalogue_, client.ui()) {}

bool RentalSession::EndWithoutRelease() {
  return EndRentalWithoutRelease(objects_.context(), kEndLimit);
}

bool RentalSession::ReleaseAllAndClose(Panel panel) {
  RentalContext& context = objects_.context();
  OnReleaseAll(context, panel);
  const bool closed = CloseRental(context, kEndLimit);
  if (panel == Panel::kTwo) {
    ReleaseAllRows(context, Panel::kTwo);
  }
  return closed;
}

}  // namespace jiema::cli
