#pragma once

#include <chrono>

#include "rental/rental_context.h"

namespace jiema {

// Starts a panel-one run of the count in "编辑框线程" (window thread): a count of exactly "1" runs one
// task on a plain thread; any other count starts PanelOneMonitor on the context's thread object, unless
// pool tasks of an earlier run are still busy.
void StartPanelOneRun(RentalContext& context);

// The monitor: creates the pool with one worker per number, submits one task per number, then closes
// the pool without waiting for the tasks. Runs on the context's thread object.
int PanelOneMonitor(RentalContext& context);

// The pool routine: one panel-one number.
void PanelOneTask(RentalContext& context);

// Stop part of "全部释放": raises the stop flag and closes the pool without waiting for its tasks.
void StopPanelOnePool(RentalContext& context);

// The end of the program: waits for the monitor, closes the pool and waits for its workers to end.
// False when something did not end within `limit` (the context must then be left alive).
bool FinishPanelOneRun(RentalContext& context, std::chrono::milliseconds limit);

}  // namespace jiema
