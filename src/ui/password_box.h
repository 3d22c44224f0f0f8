#pragma once

#include <wx/textctrl.h>

namespace jiema::ui {

// An edit box whose input is shown as "*" (the toolkits' own default is a bullet).
wxTextCtrl* MakePasswordBox(wxWindow* parent, const wxString& text);

}  // namespace jiema::ui
