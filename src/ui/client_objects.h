#pragma once

#include <functional>
#include <memory>

#include "app/app_context.h"
#include "journal/journal_session.h"
#include "rental/journaled_requests.h"
#include "rental/pumping_requests.h"
#include "rental/rental_context.h"
#include "rental/rental_lifetime.h"
#include "rental/service_requests.h"
#include "skin/memory_library.h"

namespace jiema::ui {

// The process-wide objects of the rental workflows around the account context, wired to the service.
// The lock object, the pool, the thread object and the memory library are handed to the account
// context, which destroys them at program end in the order they were made; everything here must have
// been closed (CloseRental) before that.
class ClientObjects {
 public:
  ClientObjects(AppContext& app, RentalUi& ui, const HttpRoutines& http);
  ClientObjects(const ClientObjects&) = delete;
  ClientObjects& operator=(const ClientObjects&) = delete;

  RentalContext& rental() { return rental_.context(); }
  journal::JournalSession& journal() { return journal_; }
  // The number requests as they stand (not journaled): the journal's own releases.
  NumberRequests& numbers() { return numbers_; }
  // After the sign-in: begins the journal's run and, on a worker thread, gives back what runs that did
  // not end cleanly left rented, telling the user which numbers in a message box; then, when it gave
  // any back, runs `afterRecovery` on that worker. A journal that cannot be kept is told once.
  void StartJournal(const std::string& account, std::function<void()> afterRecovery);
  MainModels& models() { return rental_.models(); }
  MemoryLibrary& skinLibrary() { return *skin_; }

 private:
  ApiNumberRequests numbers_;
  journal::JournalSession journal_;  // outlives the rental objects, whose tasks report to it
  JournaledNumberRequests journaled_;
  // What the window thread sends (the specified-number run) is sent while the window goes on drawing.
  PumpingNumberRequests pumpingNumbers_{journaled_};
  ApiCatalogueRequests catalogueRequests_;
  RentalObjects rental_;
  std::shared_ptr<MemoryLibrary> skin_;
};

}  // namespace jiema::ui
