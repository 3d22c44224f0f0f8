#pragma once

#include "rental/release_progress.h"
#include "rental/release_retry.h"
#include "rental/rental_context.h"
#include "rental/row_commands.h"

namespace jiema {

// Raises the panel's stop flag, empties its list and gives back every number its rows still held, once
// each, under the project and platform it was rented under (in row order; a long list several at a
// time). Rows without a number, of failed rents and of numbers already given back send nothing.
// Unanswered releases are retried off the calling thread. `reason` tells the release's listener why
// (the button, or the program's end). `progress`, when given, is told the count of releases and each one
// whose first request has returned.
void ReleaseAllRows(RentalContext& context, Panel panel, ReleaseReason reason = ReleaseReason::kReleaseAll,
                    ReleaseProgress* progress = nullptr);

}  // namespace jiema
