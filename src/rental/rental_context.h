#pragma once

#include <chrono>
#include <functional>

#include "models/panel_models.h"
#include "rental/catalogue.h"
#include "rental/journal_port.h"
#include "rental/rental_ports.h"
#include "rental/run_state.h"
#include "rental/worker_threads.h"

namespace jiema {

class LockObject;
class ThreadPool;
class ThreadObject;
class ReleaseRetrier;

// The number list and the status bar of a panel.
inline NumberListModel& ListOf(MainModels& models, Panel panel) {
  return panel == Panel::kOne ? models.one.list : models.two.list;
}
inline const NumberListModel& ListOf(const MainModels& models, Panel panel) {
  return panel == Panel::kOne ? models.one.list : models.two.list;
}
inline StatusBarModel& StatusOf(MainModels& models, Panel panel) {
  return panel == Panel::kOne ? models.one.status : models.two.status;
}

// The wait between two polls of a number.
inline constexpr std::chrono::milliseconds kPollWait{3000};

// The process-wide objects the rental workflows work with, handed in explicitly so that tests can build
// their own set. The owner keeps every one of them alive until `CloseRental` (rental/rental_lifetime.h) has
// returned.
struct RentalContext {
  MainModels& models;
  Catalogues& catalogues;
  RunState& run;
  NumberRequests& numbers;
  CatalogueRequests& catalogueRequests;
  RentalUi& ui;
  LockObject& rowLock;       // held while a task appends its row and writes its first cells
  ThreadPool& pool;          // panel one's pool
  ThreadObject& monitor;     // runs PanelOneMonitor
  WorkerThreads& threads;    // plain threads, task tracking, the orderly end
  ReleaseRetrier& releases;  // every release goes through it (retries, outcomes)
  // Replaces the poll wait (tests scale time with it); returns false when the wait was cut short by the
  // shutdown. Empty: the real wait of `threads`.
  std::function<bool(std::chrono::milliseconds)> delay;
  // Where the tasks report a number's code and time-out (the rent and the replies of releases are
  // journaled by the request port); nullptr: no journal.
  RentalJournal* journal = nullptr;

  bool Delay(std::chrono::milliseconds amount) const { return delay ? delay(amount) : threads.Sleep(amount); }
};

}  // namespace jiema
