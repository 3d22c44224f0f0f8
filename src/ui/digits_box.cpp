#include "ui/digits_box.h"

#include <algorithm>

#include <wx/textctrl.h>
#include <wx/valtext.h>

#include "rental/rent_count.h"

namespace jiema::ui {

wxString DigitsOnly(const wxString& text, std::size_t limit) {
  wxString digits;
  for (const wxUniChar c : text) {
    if (digits.length() < limit && c >= '0' && c <= '9') {
      digits += c;
    }
  }
  return digits;
}

wxTextCtrl* MakeDigitsBox(wxWindow* parent, const wxString& text) {
  auto* box = new wxTextCtrl(parent, wxID_ANY, text, wxDefaultPosition, wxDefaultSize, 0,
                             wxTextValidator(wxFILTER_DIGITS));
  // The validator only sees typed keys: a paste (or a drop) is cleaned here, keeping the caret after
  // the same digits.
  box->Bind(wxEVT_TEXT, [box](wxCommandEvent& event) {
    const wxString value = box->GetValue();
    const wxString clean = DigitsOnly(value, kRentCountDigits);
    if (clean != value) {
      const long caret =
          static_cast<long>(DigitsOnly(value.Left(box->GetInsertionPoint()), kRentCountDigits).length());
      box->SetValue(clean);  // reports the clean text to the other handlers
      box->SetInsertionPoint(std::min(caret, static_cast<long>(clean.length())));
      return;
    }
    event.Skip();
  });
  return box;
}

}  // namespace jiema::ui
