#pragma once

#include "rental/rental_context.h"

namespace jiema {

// Panel one's project search ("搜索" beside "编辑框关键字"), for the chosen channel.
void PanelOneProjectSearch(RentalContext& context);
// Panel two's project search (platform 3); does nothing but choose item 0 unless panel two is shown.
void PanelTwoProjectSearch(RentalContext& context);
// Panel two's country search; likewise only while panel two is shown.
void CountrySearch(RentalContext& context);

}  // namespace jiema
