#pragma once

#include <chrono>
#include <memory>
#include <vector>

#include "models/panel_models.h"
#include "rental/catalogue.h"
#include "rental/release_progress.h"
#include "rental/release_retry.h"
#include "rental/rental_context.h"
#include "rental/run_state.h"
#include "rental/worker_threads.h"

// The rental workflows' run, from the making of its objects to its end.
namespace jiema {

// The main window is being destroyed: ends every task cleanly, then gives panel one's numbers back.
// Panel two's numbers are not released at exit. Then waits, at most kExitRetryLimit, for the retries
// of releases the service has not answered (those still waiting are given up and told as such).
// After it returns no task of the rental workflows runs any more, and the objects of `context` may be
// destroyed. False when some task did not end within `limit` (its objects must then be left alive).
// `progress`, when given, is told how many of panel one's numbers are given back and how many are done
// (ReleaseAllRows), for a window that shows it while this runs on another thread.
bool CloseRental(RentalContext& context, std::chrono::milliseconds limit = std::chrono::seconds(60),
                 ReleaseProgress* progress = nullptr);

// Ends every task (the stop of the worker threads, the monitor and panel one's pool) without giving
// any number back, then waits for the retries of earlier releases as CloseRental does. False when some
// task did not end within `limit`.
bool EndRentalWithoutRelease(RentalContext& context, std::chrono::milliseconds limit);

// The process-wide objects of the rental workflows (models, catalogues, run state, row lock, pool,
// thread object, worker threads and the context that names them with the front end's request ports
// and user port), made in the order they need each other and destroyed in the reverse order. The
// ports must outlive the holder. The lock, the pool and the thread object are shared so that the GUI
// can hand them to the account context, which destroys them at program end.
//
// The run ends with CloseRental (the window's close) or EndRentalWithoutRelease on `context()`; when
// neither was called, the destructor ends every task without releasing anything, so that no task
// outlives what it touches.
class RentalObjects {
 public:
  RentalObjects(NumberRequests& numbers, CatalogueRequests& catalogueRequests, RentalUi& ui);
  ~RentalObjects();
  RentalObjects(const RentalObjects&) = delete;
  RentalObjects& operator=(const RentalObjects&) = delete;

  RentalContext& context() { return context_; }
  MainModels& models() { return models_; }
  Catalogues& catalogues() { return catalogues_; }
  RunState& run() { return run_; }
  LockObject& rowLock() { return *rowLock_; }
  ThreadPool& pool() { return *pool_; }
  ThreadObject& monitor() { return *monitor_; }
  WorkerThreads& threads() { return threads_; }
  ReleaseRetrier& releases() { return releases_; }

  // The lock, the pool and the thread object, in the order they were made.
  std::vector<std::shared_ptr<void>> SharedObjects() const;

 private:
  MainModels models_;
  Catalogues catalogues_;
  RunState run_;
  ReleaseRetrier releases_;
  std::shared_ptr<LockObject> rowLock_;
  std::shared_ptr<ThreadPool> pool_;
  std::shared_ptr<ThreadObject> monitor_;
  WorkerThreads threads_;
  RentalContext context_;
};

}  // namespace jiema
