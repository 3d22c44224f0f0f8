#include "ui/password_box.h"

#if defined(__WXGTK__)
#include <dlfcn.h>
#elif defined(__WXMSW__)
#include <wx/msw/wrapwin.h>
#endif

namespace jiema::ui {

wxTextCtrl* MakePasswordBox(wxWindow* parent, const wxString& text) {
  auto* box = new wxTextCtrl(parent, wxID_ANY, text, wxDefaultPosition, wxDefaultSize, wxTE_PASSWORD);
#if defined(__WXGTK__)
  // A single-line box is a GtkEntry. GTK is loaded by wx already; its development headers are not
  // needed for this one call.
  using SetInvisibleChar = void (*)(void* entry, unsigned int character);
  static const auto setInvisibleChar =
      reinterpret_cast<SetInvisibleChar>(dlsym(RTLD_DEFAULT, "gtk_entry_set_invisible_char"));
  if (setInvisibleChar != nullptr && box->GetHandle() != nullptr) {
    setInvisibleChar(box->GetHandle(), '*');
  }
#elif defined(__WXMSW__)
  ::SendMessageW(static_cast<HWND>(box->GetHWND()), EM_SETPASSWORDCHAR, '*', 0);
#endif
  return box;
}

}  // namespace jiema::ui
