#include "rental/rental_lifetime.h"

#include "rental/panel_one_run.h"
#include "rental/release_all.h"

namespace jiema {

bool CloseRental(RentalContext& context, std::chrono::milliseconds limit) {
  context.threads.BeginShutdown();
  const bool ended = context.threads.WaitAllEnded(limit);
  // Every panel-one task has ended, so the list holds every number panel one rented.
  ReleaseAllRows(context, Panel::kOne);
  return FinishPanelOneRun(context, limit) && ended;
}

}  // namespace jiema
