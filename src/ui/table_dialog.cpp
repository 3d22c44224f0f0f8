#include "ui/table_dialog.h"

#include <wx/button.h>
#include <wx/textctrl.h>

#include "ui/app_icon.h"
#include "ui/ui_font.h"
#include "ui/ui_text.h"
#include "ui/wx_ui_port.h"

namespace jiema::ui {
namespace {

// The designed sizes are outer sizes; this is what a Windows frame and caption take of them.
constexpr int kFrameWidth = 16;
constexpr int kFrameHeight = 39;

bool IsTextBox(ControlKind kind) {
  return kind == ControlKind::kEdit || kind == ControlKind::kDigits || kind == ControlKind::kPassword;
}

}  // namespace

TableDialog::TableDialog(wxWindow* parent, const WindowSpec& spec, WindowId id, WxUiPort& port)
    : wxDialog(parent, wxID_ANY, Utf8(spec.caption), wxPoint(spec.rect.x, spec.rect.y), wxDefaultSize,
               wxCAPTION | wxCLOSE_BOX | wxSYSTEM_MENU),
      spec_(spec),
      id_(id),
      port_(port) {
  SetName(Utf8(spec.name));
  SetIcons(AppIcons());
  UseChineseFont(this);
  CreateControls(this, spec.controls, kOnWindow, {}, controls_);
  const wxSize designClient(spec.rect.width - kFrameWidth, spec.rect.height - kFrameHeight);
  // The designed size at least, larger where the font in use needs it.
  wxSize client =
      PlaceControls(spec.controls, kOnWindow, controls_, designClient, wxPoint(0, 0), {}).needed();
  client.IncTo(designClient);
  SetClientSize(client);
  if (spec.rect.x < 0) {
    // Without a window manager (or a designed place) a dialog would open in a corner.
    CentreOnParent();
  }
  if (auto* main = MainButton()) {
    main->SetDefault();
  }
  Bind(wxEVT_CHAR_HOOK, [this](wxKeyEvent& event) { OnCharHook(event); });
  Bind(wxEVT_INIT_DIALOG, [this](wxInitDialogEvent& event) {
    event.Skip();
    FocusFirstEmptyBox();
    // The toolkit may still move the focus while the window appears; the choice is made again after.
    CallAfter([this] { FocusFirstEmptyBox(); });
  });
  port_.RegisterWindow(id_, &controls_, this);
}

wxButton* TableDialog::MainButton() const {
  return spec_.mainButton == nullptr ? nullptr : controls_.Get<wxButton>(spec_.mainButton);
}

void TableDialog::FocusFirstEmptyBox() {
  for (const ControlSpec& spec : spec_.controls) {
    auto* box = IsTextBox(spec.kind) ? controls_.Get<wxTextCtrl>(spec.name) : nullptr;
    if (box != nullptr && box->IsShownOnScreen() && box->IsEnabled() && box->IsEmpty()) {
      box->SetFocus();
      return;
    }
  }
  if (auto* main = MainButton()) {
    main->SetFocus();
  }
}

// Enter presses the main button wherever the focus is, but on another button, which Enter presses
// itself as the toolkit does.
void TableDialog::OnCharHook(wxKeyEvent& event) {
  const int key = event.GetKeyCode();
  wxButton* main = MainButton();
  const bool enter = key == WXK_RETURN || key == WXK_NUMPAD_ENTER;
  if (!enter || main == nullptr || !main->IsEnabled() || dynamic_cast<wxButton*>(FindFocus()) != nullptr ||
      event.HasModifiers()) {
    event.Skip();
    return;
  }
  // Pressed once the key has been handled whole: a message box the press opens must not receive the
  // rest of this Enter (Windows would close it at once).
  CallAfter([this] {
    if (wxButton* button = MainButton(); button != nullptr && button->IsEnabled()) {
      wxCommandEvent click(wxEVT_BUTTON, button->GetId());
      click.SetEventObject(button);
      button->GetEventHandler()->ProcessEvent(click);
    }
  });
}

TableDialog::~TableDialog() {
  port_.UnregisterWindow(id_);
}

void TableDialog::OnButton(std::string_view name, std::function<void()> handler) {
  if (auto* button = controls_.Get<wxButton>(name)) {
    button->Bind(wxEVT_BUTTON, [handler = std::move(handler)](wxCommandEvent&) { handler(); });
  }
}

}  // namespace jiema::ui
