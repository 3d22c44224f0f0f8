#pragma once

#include <chrono>

#include "rental/rental_context.h"

// The end of the rental workflows' run.
namespace jiema {

// The main window is being destroyed: ends every task cleanly, then gives panel one's numbers back.
// Panel two's numbers are not released at exit. After it returns no task of the rental workflows runs
// any more, and the objects of `context` may be destroyed. False when some task did not end within
// `limit` (its objects must then be left alive).
bool CloseRental(RentalContext& context, std::chrono::milliseconds limit = std::chrono::seconds(60));

}  // namespace jiema
