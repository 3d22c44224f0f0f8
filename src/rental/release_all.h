#pragma once

#include "rental/release_retry.h"
#include "rental/rental_context.h"
#include "rental/row_commands.h"

namespace jiema {

// Gives every number of a panel's list back (one "CancelPhone" per row, in row order, whatever the row
// holds), raises the stop flag and empties the list. Window thread; unanswered releases are retried off
// it. `reason` tells the release's listener why (the button, or the program's end).
void ReleaseAllRows(RentalContext& context, Panel panel, ReleaseReason reason = ReleaseReason::kReleaseAll);

// The "全部释放" buttons: stop (and close) panel one's pool on a plain thread, then release the panel's
// list on the window thread.
void OnReleaseAll(RentalContext& context, Panel panel);

}  // namespace jiema
