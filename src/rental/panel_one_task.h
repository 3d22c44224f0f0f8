#pragma once

#include "rental/rental_context.h"

namespace jiema {

// One panel-one number from rent to end: rent, add a row to "超级列表框", poll every 3 s up to the poll
// count, release on time-out. Runs on a pool worker or a plain thread.
void RunPanelOneTask(RentalContext& context);

// The specified-number run ("获取指定号码"): the same cycle for the number typed in
// "编辑框指定号码", on the window thread, its waits keeping the window alive. It neither counts as a
// started task nor tests the failure text for "500".
void SpecifiedNumberRun(RentalContext& context);

}  // namespace jiema
