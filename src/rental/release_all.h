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

// The main window is being destroyed: ends every task cleanly, then gives panel one's numbers back.
// Panel two's numbers are not released at exit. After it returns no task of the rental workflows runs
// any more, and the objects of `context` may be destroyed. False when some task did not end within
// `limit` (its objects must then be left alive).
bool CloseRental(RentalContext& context, std::chrono::milliseconds limit = std::chrono::seconds(60));

}  // namespace jiema
