#pragma once

#include <chrono>
#include <mutex>
#include <string>
#include <vector>

#include "app/core_session.h"
#include "client.h"
#include "models/panel_models.h"
#include "rental/rental_context.h"
#include "rental/service_requests.h"

namespace jiema::cli {

// The number requests of the workflows, passed on to the service; the replies to release and
// blacklist requests are kept, since the workflows themselves do not look at them.
class RecordingNumberRequests : public ObservedNumberRequests {
 public:
  struct Sent {
    std::string phone;      // as sent (code page 936)
    std::string reply;      // the reply text, empty when the request failed
    bool answered = false;  // the service answered: a reply that is no error page
  };

  using ObservedNumberRequests::ObservedNumberRequests;

  // Release and blacklist requests in the order they were sent.
  std::vector<Sent> Released() const;
  std::vector<Sent> Blacklisted() const;

 private:
  void ObserveReturn(Kind kind, std::string_view phone, const StatusReply& reply) override;

  mutable std::mutex mutex_;
  std::vector<Sent> released_;
  std::vector<Sent> blacklisted_;
};

// The catalogue requests, passed on to the service; the last reply is kept so that a command can
// tell a search that found nothing from one that failed.
class RecordingCatalogueRequests : public CatalogueRequests {
 public:
  explicit RecordingCatalogueRequests(CatalogueRequests& inner) : inner_(inner) {}

  std::string ProjectList(int platformId, std::string_view keyword) override;
  std::string CountryList(std::string_view keyword) override;

  std::string LastReply() const;

 private:
  std::string Keep(std::string reply);

  CatalogueRequests& inner_;
  mutable std::mutex mutex_;
  std::string last_;
};

// The main window's rental side for one command: the panel models, the catalogues, the run state and
// the process-wide lock, pool, thread object and worker threads, wired to the service through the
// client's session and journaled as one run of the client's journal. Ends every task before it is
// destroyed (RentalObjects); only the two ends below record the run's clean end.
class RentalSession {
 public:
  explicit RentalSession(Client& client);
  RentalSession(const RentalSession&) = delete;
  RentalSession& operator=(const RentalSession&) = delete;

  RentalContext& context() { return core_.context(); }
  MainModels& models() { return core_.models(); }
  RecordingNumberRequests& requests() { return *recording_; }
  RecordingCatalogueRequests& catalogueRequests() { return *recordingCatalogue_; }

  // The end of a run that holds no number any more (each got its SMS or was released): every task is
  // asked to stop and awaited, the monitor and the pool are closed. Nothing is released.
  bool EndWithoutRelease();

  // The "全部释放" button of `panel`, then the close of the window, which waits for every task and
  // releases panel one's list. Rows that tasks appended after the release-all emptied the list (a rent
  // under way at that moment) are released as well, on either panel.
  bool ReleaseAllAndClose(Panel panel);

 private:
  static constexpr std::chrono::seconds kEndLimit{60};

  RecordingNumberRequests* recording_ = nullptr;              // owned by the core
  RecordingCatalogueRequests* recordingCatalogue_ = nullptr;  // owned by the core
  CoreSession core_;  // ends every task, releasing nothing, unless a command ended the run
};

}  // namespace jiema::cli
