#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "journal/journal_session.h"
#include "rental/release_progress.h"
#include "rental/release_retry.h"
#include "rental/rental_context.h"
#include "rental/rental_lifetime.h"
#include "rental/rental_ports.h"

namespace jiema {

class AppContext;
class MemoryLibrary;
struct HttpRoutines;

// What a front end adds to its core session; every field may stay empty.
struct CoreOptions {
  // The front end's own number decorator, given the journaled requests it is to pass on to (the
  // window's pumping one, the CLI's recording one); the workflows send through what it returns.
  std::function<std::unique_ptr<NumberRequests>(NumberRequests& journaled)> frontNumbers;
  // The same for the catalogue requests.
  std::function<std::unique_ptr<CatalogueRequests>(CatalogueRequests& catalogues)> frontCatalogues;
  // Told every release's outcome after the journal (a run that checks what it released).
  ReleaseListener* releaseWatcher = nullptr;
  // A journal the front end keeps itself (its sign-in and history use it too); nullptr: the session
  // opens its own.
  journal::JournalSession* journal = nullptr;
  // The account context also adopts the skin's memory library (the window draws with it).
  bool skinLibrary = false;
};

// Everything a front end needs of the core, built and torn down in order: the journal session and
// its listeners, the number requests (service end, journaled, the front end's decorator), the
// catalogue requests and the rental objects. Destroying it ends every task first (RentalObjects),
// then the requests, then the journal those tasks report to.
//
// A run of the journal begins with BeginRun or StartRun and ends with Close, EndWithoutRelease or
// EndRun; Abandon leaves it open for the next start, whose recovery gives back what it still held.
class CoreSession {
 public:
  // The program's: the number requests go to the account context's NumberApiClient, the catalogue
  // requests to ApiBaseUrl through `http` with the session's token, the journal lives in the folder
  // of the saved credentials. The lock, the pool and the thread object (and the skin library when
  // asked) are handed to `app`, which destroys them at program end; the session must have been
  // destroyed, or deliberately left alive, before that.
  CoreSession(AppContext& app, RentalUi& ui, const HttpRoutines& http, const CoreOptions& options = {});
  // Around a service end of the caller's (the simulated or a fake service): `service` and
  // `catalogues` must outlive the session.
  CoreSession(NumberRequests& service, CatalogueRequests& catalogues, RentalUi& ui,
              const std::filesystem::path& journalFolder, const CoreOptions& options = {});
  ~CoreSession();
  CoreSession(const CoreSession&) = delete;
  CoreSession& operator=(const CoreSession&) = delete;

  RentalContext& context() { return rental_->context(); }
  RentalObjects& rental() { return *rental_; }
  MainModels& models() { return rental_->models(); }
  journal::JournalSession& journal() { return *journal_; }
  // The number requests as they stand (not journaled): the journal's own releases.
  NumberRequests& service() { return *service_; }
  // What the workflows send through: the front end's decorator, or else the journaled requests.
  NumberRequests& numbers() { return *numbers_; }
  CatalogueRequests& catalogues() { return *catalogues_; }
  // Only with CoreOptions::skinLibrary.
  MemoryLibrary& skinLibrary() { return *skin_; }

  // Gives back what runs of `account` (local code page) that did not end cleanly left rented.
  std::vector<journal::RecoveredNumber> Recover(const std::string& account);
  // Begins the journal's run for `account`: the rentals from now on belong to it.
  void BeginRun(const std::string& account);
  // The window's begin, after the sign-in: a journal problem is told once through the user port, the
  // run begins, and on a worker thread the recovery gives back what earlier runs left rented and
  // tells the user which numbers; when it gave any back, `afterRecovery` runs on that worker.
  void StartRun(const std::string& account, std::function<void()> afterRecovery);

  // The window's close (CloseRental), then the run's clean end when every task ended.
  bool Close(std::chrono::milliseconds limit, ReleaseProgress* progress = nullptr);
  // Every task ends without a release (EndRentalWithoutRelease), then the run's clean end when they did.
  bool EndWithoutRelease(std::chrono::milliseconds limit);
  // The clean end of the run: what is still rented was left so on purpose.
  void EndRun();
  // The user gave up waiting for the releases at the program's end: see JournalSession::Abandon.
  void Abandon();

 private:
  class ReleaseFanOut;

  void Build(RentalUi& ui, CatalogueRequests& catalogues, const CoreOptions& options,
             const std::filesystem::path& journalFolder);

  std::unique_ptr<NumberRequests> apiNumbers_;        // the program's service end
  std::unique_ptr<CatalogueRequests> apiCatalogues_;  // the program's catalogue requests
  NumberRequests* service_ = nullptr;
  std::unique_ptr<journal::JournalSession> ownJournal_;
  journal::JournalSession* journal_ = nullptr;  // outlives the rental objects, whose tasks report to it
  std::unique_ptr<NumberRequests> journaled_;
  std::unique_ptr<NumberRequests> frontNumbers_;
  NumberRequests* numbers_ = nullptr;
  std::unique_ptr<CatalogueRequests> frontCatalogues_;
  CatalogueRequests* catalogues_ = nullptr;
  std::unique_ptr<ReleaseFanOut> releaseListener_;
  std::unique_ptr<RentalObjects> rental_;
  std::shared_ptr<MemoryLibrary> skin_;
};

}  // namespace jiema
