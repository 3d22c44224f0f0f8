#pragma once

#include "rental/rental_context.h"
#include "rental/row_commands.h"

namespace jiema {

// Gives every number of a panel's list back (one "CancelPhone" per row, in row order, whatever the row
// holds), raises the stop flag and empties the list. Window thread.
void ReleaseAllRows(RentalContext& context, Panel panel);

// The "全部释放" buttons: stop (and close) panel one's pool on a plain thread, then release the panel's
// list on the window thread.
void OnReleaseAll(RentalContext& context, Panel panel);

}  // namespace jiema
