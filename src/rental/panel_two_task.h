#pragma once

#include "rental/rental_context.h"

namespace jiema {

// One panel-two number (platform 3) from rent to end, on its own plain thread; rows go to
// "超级列表框1" and the failure count to "状态条1".
void PanelTwoTask(RentalContext& context);

// Clears the stop flag and starts one plain thread per number (any thread: the window runs it on a
// worker so that thousands of starts never hold it up). When the system refuses a thread, the rest of
// the count is not started and the user is told how many run.
void StartPanelTwoTasks(RentalContext& context, int wanted);

}  // namespace jiema
