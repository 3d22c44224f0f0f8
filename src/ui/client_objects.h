#pragma once

#include <memory>

#include "app/app_context.h"
#include "concurrency/lock_object.h"
#include "concurrency/thread_object.h"
#include "concurrency/thread_pool.h"
#include "rental/catalogue.h"
#include "rental/panel_models.h"
#include "rental/rental_context.h"
#include "rental/run_state.h"
#include "rental/service_requests.h"
#include "rental/worker_threads.h"
#include "skin/memory_library.h"

namespace jiema::ui {

// The process-wide objects of the rental workflows around the account context. The lock object, the
// pool, the thread object and the memory library are handed to the account context, which destroys
// them at program end in the order they were made; everything here must have been closed
// (CloseRental) before that.
class ClientObjects {
 public:
  ClientObjects(AppContext& app, RentalUi& ui, const HttpRoutines& http);
  ClientObjects(const ClientObjects&) = delete;
  ClientObjects& operator=(const ClientObjects&) = delete;

  RentalContext& rental() { return context_; }
  MainModels& models() { return models_; }
  MemoryLibrary& skinLibrary() { return *skin_; }

 private:
  MainModels models_;
  Catalogues catalogues_;
  RunState run_;
  ApiNumberRequests numbers_;
  ApiCatalogueRequests catalogueRequests_;
  std::shared_ptr<LockObject> rowLock_;
  std::shared_ptr<ThreadPool> pool_;
  std::shared_ptr<ThreadObject> monitor_;
  std::shared_ptr<MemoryLibrary> skin_;
  WorkerThreads threads_;
  RentalContext context_;
};

}  // namespace jiema::ui
