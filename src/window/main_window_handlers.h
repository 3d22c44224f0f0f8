#pragma once

#include "rental/rental_context.h"

// The main window's handlers: what a click, a tab change or a command of the main window does, without
// the window. The GUI binds its controls to them, jiema-cli and the tests call them as the user would;
// each one reads the panel models and hands the work to the rental engine.
namespace jiema {

// The tab control's change event: records the new tab and, when panel two is opened with no project
// loaded yet, starts both panel-two searches on threads of their own. Returns at once.
void OnTabChanged(RentalContext& context, int newTab);

// The card-type check boxes of panel one: each click first toggles the box, then unticks the other.
void OnRealCardClicked(RentalContext& context);
void OnVirtualCardClicked(RentalContext& context);

// The "全部释放" buttons: panel one's also stops (and closes) its pool on a plain thread; then the
// panel's list is released. Each stops only its own panel's tasks.
void OnReleaseAll(RentalContext& context, Panel panel);

}  // namespace jiema
