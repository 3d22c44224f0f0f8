#pragma once

#include <cstddef>

#include <wx/string.h>

class wxTextCtrl;
class wxWindow;

namespace jiema::ui {

// An edit box for a count: it takes digits only, whether typed or pasted (a paste keeps its digits),
// and at most kRentCountDigits of them.
wxTextCtrl* MakeDigitsBox(wxWindow* parent, const wxString& text);

// The digits of `text`, at most `limit` of them.
wxString DigitsOnly(const wxString& text, std::size_t limit);

}  // namespace jiema::ui
