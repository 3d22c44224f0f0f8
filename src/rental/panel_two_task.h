#pragma once

#include "rental/rental_context.h"

namespace jiema {

// One panel-two number (platform 3) from rent to end, on its own plain thread; rows go to
// "超级列表框1" and the failure count to "状态条1".
void PanelTwoTask(RentalContext& context);

// Button "取号" of panel two (window thread): clears the stop flag and starts one plain thread per
// number of "编辑框线程1". When the system refuses a thread, the rest of the count is not started and
// the user is told how many run.
void OnPanelTwoGetNumbers(RentalContext& context);

}  // namespace jiema
