#include "ui/digits_box.h"

#include <algorithm>

#include <wx/utils.h>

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

DigitsBox::DigitsBox(wxWindow* parent, const wxString& text, std::size_t limit, bool takesFocus)
    : wxTextCtrl(parent, wxID_ANY, DigitsOnly(text, limit)), limit_(limit), takesFocus_(takesFocus) {
  Bind(wxEVT_CHAR, &DigitsBox::OnChar, this);
  Bind(wxEVT_TEXT, &DigitsBox::OnText, this);
}

void DigitsBox::OnChar(wxKeyEvent& event) {
  const int key = event.GetUnicodeKey();
  // Control keys (editing, moving, Tab, Enter) and shortcuts (a paste) pass; the text is checked
  // when it changes.
  if (key == WXK_NONE || key < WXK_SPACE || key == WXK_DELETE || event.HasModifiers()) {
    event.Skip();
    return;
  }
  if (key < '0' || key > '9') {
    Refuse(DigitsRefusal::kNotADigit);
    return;
  }
  long from = 0;
  long to = 0;
  GetSelection(&from, &to);
  const std::size_t kept = GetValue().length() - static_cast<std::size_t>(to - from);
  if (kept >= limit_) {
    Refuse(DigitsRefusal::kTooLong);
    return;
  }
  event.Skip();
}

void DigitsBox::OnText(wxCommandEvent& event) {
  // Keys are checked as they come; a paste (or a drop) is cleaned here, keeping the caret after the
  // same digits.
  const wxString value = GetValue();
  const wxString clean = DigitsOnly(value, limit_);
  if (clean == value) {
    event.Skip();
    return;
  }
  const bool onlyDigits = DigitsOnly(value, value.length()) == value;
  const long caret = static_cast<long>(DigitsOnly(value.Left(GetInsertionPoint()), limit_).length());
  SetValue(clean);  // reports the clean text to the other handlers
  SetInsertionPoint(std::min(caret, static_cast<long>(clean.length())));
  Refuse(onlyDigits ? DigitsRefusal::kTooLong : DigitsRefusal::kNotADigit);
}

void DigitsBox::Refuse(DigitsRefusal why) {
  wxBell();
  if (onRefused_) {
    onRefused_(why);
  }
}

}  // namespace jiema::ui
