#include "ui/wx_ui_port.h"

#include <cstdio>
#include <cstdlib>

#include <wx/app.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/clipbrd.h>
#include <wx/dialog.h>
#include <wx/log.h>
#include <wx/msgdlg.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/toplevel.h>
#include <wx/utils.h>
#ifdef __WXMSW__
#include <wx/msw/wrapwin.h>
#endif

#include "app/local_text.h"
#include "ui/login_dialog.h"
#include "ui/register_dialog.h"
#include "ui/ui_text.h"

namespace jiema::ui {
namespace {

// The window a message box belongs to and is centred on: the one the user works in, else the
// program's main window (a worker's message arrives while no window of ours is active).
wxWindow* MessageOwner() {
  wxWindow* owner = wxGetActiveWindow();
  if (owner == nullptr && wxTheApp != nullptr) {
    owner = wxTheApp->GetTopWindow();
  }
  return owner != nullptr ? wxGetTopLevelParent(owner) : nullptr;
}

}  // namespace

PortHooks NativePortHooks() {
  PortHooks hooks;
  hooks.showMessage = [](const wxString& text, const wxString& title) {
    wxMessageDialog box(MessageOwner(), text, title, wxOK | wxCENTRE);
    box.ShowModal();
  };
  hooks.askYesNo = [](const wxString& text, const wxString& title) {
    wxMessageDialog box(MessageOwner(), text, title, wxYES_NO | wxNO_DEFAULT | wxICON_QUESTION | wxCENTRE);
    return box.ShowModal() == wxID_YES;
  };
  hooks.openUrl = [](const wxString& url) {
    // The port says it when no browser took the address; wx's own box would not show the address.
    wxLogNull quiet;
    return wxLaunchDefaultBrowser(url);
  };
  hooks.endProgram = [](int exitCode) {
    std::fflush(nullptr);
    std::_Exit(exitCode);
  };
  hooks.isActive = [](wxTopLevelWindow& window) { return window.IsActive(); };
  hooks.askAttention = [](wxTopLevelWindow& window, bool sound) {
    // Until the user comes to the window (the toolkit's "info" request would flash once only, and on
    // GTK it leaves a timer behind that outlives the window).
    window.RequestUserAttention(wxUSER_ATTENTION_ERROR);
    if (sound) {
#ifdef __WXMSW__
      ::MessageBeep(MB_ICONINFORMATION);
#else
      wxBell();
#endif
    }
  };
  return hooks;
}

WxUiPort::WxUiPort(AppContext& app, PortHooks hooks) : app_(app), hooks_(std::move(hooks)) {}

void WxUiPort::RegisterWindow(WindowId window, const ControlSet* controls, wxWindow* frame) {
  // The port owns neither pointer, so the window must unregister before they dangle. Registering
  // an id again replaces its entry.
  windows_[window] = Registered{controls, frame};
}

void WxUiPort::UnregisterWindow(WindowId window) {
  windows_.erase(window);
}

void WxUiPort::ShowMessage(std::string_view text, std::string_view title) {
  hooks_.showMessage(FromLocal(text), FromLocal(title));
}

void WxUiPort::OpenUrl(std::string_view url) {
  const wxString address = FromLocal(url);
  if (!hooks_.openUrl(address)) {
    hooks_.showMessage(Utf8("无法打开浏览器，请复制以下网址到浏览器中打开：\n") + address,
                       FromLocal(DefaultMessageTitle()));
  }
}

void WxUiPort::ShowModal(WindowId window) {
  const auto parent = windows_.find(WindowId::kLogin);
  switch (window) {
    case WindowId::kLogin: {
      LoginDialog dialog(app_, *this);
      dialog.ShowModal();
      break;
    }
    case WindowId::kRegister: {
      // The login window becomes the parent if it is registered; otherwise the dialog has none.
      // The dialog lives on this stack frame until its nested event loop ends.
      RegisterDialog dialog(parent == windows_.end() ? nullptr : parent->second.frame, app_, *this);
      dialog.ShowModal();
      break;
    }
    case WindowId::kMain:
      break;  // the main window is never modal
  }
}

void WxUiPort::CloseWindow(WindowId window) {
  const auto found = windows_.find(window);
  if (found == windows_.end() || found->second.frame == nullptr) {
    return;
  }
  // A modal dialog has to leave its own loop through EndModal, so that ShowModal returns to the
  // caller that owns the dialog. Other windows get an ordinary close request.
  if (auto* dialog = dynamic_cast<wxDialog*>(found->second.frame); dialog != nullptr && dialog->IsModal()) {
    dialog->EndModal(wxID_OK);
    return;
  }
  found->second.frame->Close();
}

void WxUiPort::EndProgram(int exitCode) {
  hooks_.endProgram(exitCode);
}

wxWindow* WxUiPort::Control(WindowId window, std::string_view name) const {
  const auto found = windows_.find(window);
  if (found == windows_.end() || found->second.controls == nullptr) {
    return nullptr;
  }
  return found->second.controls->Find(name);
}

std::string WxUiPort::ControlText(WindowId window, std::string_view control) {
  wxWindow* found = Control(window, control);
  // The kind of control decides what its text is: the content of a text box, the selected entry of
  // a choice (empty without a selection), the label of anything else.
  if (auto* text = dynamic_cast<wxTextCtrl*>(found)) {
    return ToLocal(text->GetValue());
  }
  if (auto* choice = dynamic_cast<wxChoice*>(found)) {
    return ToLocal(choice->GetStringSelection());
  }
  return found == nullptr ? std::string() : ToLocal(found->GetLabel());
}

void WxUiPort::SetControlText(WindowId window, std::string_view control, std::string_view text) {
  wxWindow* found = Control(window, control);
  if (auto* box = dynamic_cast<wxTextCtrl*>(found)) {
    box->SetValue(FromLocal(text));
  } else if (found != nullptr) {
    found->SetLabel(FromLocal(text));
  }
}

void WxUiPort::SetStatusText(WindowId window, std::string_view statusBar, int part, std::string_view text) {
  // Only the main window has status models; text that arrives before AttachModels is dropped.
  if (window != WindowId::kMain || models_ == nullptr) {
    return;
  }
  // The status bars draw their models; the binding brings the new text to the screen.
  if (statusBar == "状态条4") {
    models_->one.status.SetPart(part, std::string(text));
  } else if (statusBar == "状态条1") {
    models_->two.status.SetPart(part, std::string(text));
  }
}

void WxUiPort::SetControlEnabled(WindowId window, std::string_view control, bool enabled) {
  if (wxWindow* found = Control(window, control)) {
    found->Enable(enabled);
  }
}

bool WxUiPort::Confirm(const std::string& question) {
  return hooks_.askYesNo(FromLocal(question), FromLocal(DefaultMessageTitle()));
}

void WxUiPort::ShowMessage(const std::string& text) {
  const wxString shown = FromLocal(text);
  const wxString title = FromLocal(DefaultMessageTitle());
  // The queued call holds its own copies of the hook and of the converted texts, so it depends
  // neither on the caller's string nor on this port when it runs.
  auto show = hooks_.showMessage;
  wxTheApp->CallAfter([show, shown, title] { show(shown, title); });
}

void WxUiPort::SetClipboard(const std::string& text) {
  if (wxTheClipboard->Open()) {
    // The clipboard takes ownership of the data object. Flush keeps the text available after the
    // program ends, and Close must follow a successful Open. If Open fails, the text is not
    // copied.
    wxTheClipboard->SetData(new wxTextDataObject(FromLocal(text)));
    wxTheClipboard->Flush();
    wxTheClipboard->Close();
  }
}

}  // namespace jiema::ui
