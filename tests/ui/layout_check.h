#pragma once

#include <gtest/gtest.h>
#include <wx/scrolwin.h>

#include "ui/main_window.h"

// The checks of the main window's layout that the window tests share on both platforms.
namespace jiema::ui::testing {

// A control's rectangle in its page's whole area, wherever the page has been scrolled to, and that
// area (the page's size, or more when its controls need more and it scrolls).
wxRect PageRect(const wxWindow& control);
wxSize PageArea(const wxWindow& page);

// Shows `control` by scrolling its page there; true when it (or as much of it as the page holds, from
// its top-left corner) is then in view.
::testing::AssertionResult ScrolledIntoView(wxScrolledWindow& page, wxWindow& control);

// At the window's current size: every label, button, check box and note shows its text whole, no two
// controls overlap (not even by a label's empty end), every control lies inside its page (its whole
// scrolled area), the lists' columns fit without a horizontal scroll bar and every status-bar part
// shows its longest usual text.
void ExpectLayoutFits(MainWindow& window);

}  // namespace jiema::ui::testing
