#include "rental/rental_lifetime.h"

#include <algorithm>

#include "concurrency/lock_object.h"
#include "concurrency/thread_object.h"
#include "concurrency/thread_pool.h"
#include "rental/panel_one_run.h"
#include "rental/release_all.h"

namespace jiema {
namespace {

// How long the destructor waits for the tasks of a run nobody ended.
constexpr std::chrono::seconds kEndLimit{60};

// The retries still running at the end get at most kExitRetryLimit (or the caller's shorter limit).
void SettleReleases(RentalContext& context, std::chrono::milliseconds limit) {
  context.releases.Settle(std::min<std::chrono::milliseconds>(limit, kExitRetryLimit));
}

}  // namespace

bool CloseRental(RentalContext& context, std::chrono::milliseconds limit, ReleaseProgress* progress) {
  context.threads.BeginShutdown();
  if (progress != nullptr) {
    progress->SetTotal(context.models.one.list.RentedCount());  // the tasks' ends may still add to it
  }
  const bool ended = context.threads.WaitAllEnded(limit);
  // Every panel-one task has ended, so the list holds every number panel one rented.
  ReleaseAllRows(context, Panel::kOne, ReleaseReason::kExit, progress);
  const bool finished = FinishPanelOneRun(context, limit);
  SettleReleases(context, limit);
  return finished && ended;
}

bool EndRentalWithoutRelease(RentalContext& context, std::chrono::milliseconds limit) {
  context.threads.BeginShutdown();
  const bool ended = context.threads.WaitAllEnded(limit);
  const bool finished = FinishPanelOneRun(context, limit);
  SettleReleases(context, limit);
  return finished && ended;
}

RentalObjects::RentalObjects(NumberRequests& numbers, CatalogueRequests& catalogueRequests, RentalUi& ui)
    : catalogues_(models_.one.project, models_.two.project, models_.two.country),
      releases_(numbers),
      rowLock_(std::make_shared<LockObject>()),
      pool_(std::make_shared<ThreadPool>()),
      monitor_(std::make_shared<ThreadObject>()),
      context_{models_,  catalogues_, run_, numbers, catalogueRequests, ui, *rowLock_, *pool_, *monitor_,
               threads_, releases_,   {},   nullptr} {}

RentalObjects::~RentalObjects() {
  if (!threads_.Closing()) {
    EndRentalWithoutRelease(context_, kEndLimit);
  }
}

std::vector<std::shared_ptr<void>> RentalObjects::SharedObjects() const {
  return {rowLock_, pool_, monitor_};
}

}  // namespace jiema
