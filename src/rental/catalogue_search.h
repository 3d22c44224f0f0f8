#pragma once

#include "rental/rental_context.h"

namespace jiema {

// Panel one's project search ("搜索" beside "编辑框关键字"), for the chosen channel.
void PanelOneProjectSearch(RentalContext& context);
// Panel two's project search (platform 3); does nothing but choose item 0 unless panel two is shown.
void PanelTwoProjectSearch(RentalContext& context);
// Panel two's country search; likewise only while panel two is shown.
void CountrySearch(RentalContext& context);

// The tab control's change event: records the new tab and, when panel two is opened with no project
// loaded yet, starts both panel-two searches on threads of their own. Returns at once.
void OnTabChanged(RentalContext& context, int newTab);

// The card-type check boxes of panel one: each click first toggles the box, then unticks the other.
void OnRealCardClicked(RentalContext& context);
void OnVirtualCardClicked(RentalContext& context);

}  // namespace jiema
