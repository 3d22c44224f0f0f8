#pragma once

#include <cstddef>
#include <functional>

#include <wx/string.h>
#include <wx/textctrl.h>

class wxWindow;

namespace jiema::ui {

// Why a digits box turned input away.
enum class DigitsRefusal {
  kNotADigit,  // a letter, a sign or a space
  kTooLong,    // a digit beyond the box's limit
};

// An edit box for a count: it takes digits only, whether typed or pasted (a paste keeps its digits),
// and at most `limit` of them. What it turns away is told to the handler set with OnRefused (the
// user would otherwise see a key do nothing). `takesFocus` false: neither Tab nor a click gives it the
// focus (a box kept from the design that nothing reads).
class DigitsBox : public wxTextCtrl {
 public:
  DigitsBox(wxWindow* parent, const wxString& text, std::size_t limit, bool takesFocus = true);

  void OnRefused(std::function<void(DigitsRefusal)> handler) { onRefused_ = std::move(handler); }
  std::size_t Limit() const { return limit_; }

  bool AcceptsFocus() const override { return takesFocus_ && wxTextCtrl::AcceptsFocus(); }
  bool AcceptsFocusFromKeyboard() const override {
    return takesFocus_ && wxTextCtrl::AcceptsFocusFromKeyboard();
  }

 private:
  void OnChar(wxKeyEvent& event);
  void OnText(wxCommandEvent& event);
  void Refuse(DigitsRefusal why);

  std::size_t limit_;
  bool takesFocus_;
  std::function<void(DigitsRefusal)> onRefused_;
};

// The digits of `text`, at most `limit` of them.
wxString DigitsOnly(const wxString& text, std::size_t limit);

}  // namespace jiema::ui
