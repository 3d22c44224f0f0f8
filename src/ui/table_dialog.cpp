#include "ui/table_dialog.h"

#include <wx/button.h>

#include "ui/app_icon.h"
#include "ui/ui_font.h"
#include "ui/ui_text.h"
#include "ui/wx_ui_port.h"

namespace jiema::ui {
namespace {

// The designed sizes are outer sizes; this is what a Windows frame and caption take of them.
constexpr int kFrameWidth = 16;
constexpr int kFrameHeight = 39;

}  // namespace

TableDialog::TableDialog(wxWindow* parent, const WindowSpec& spec, WindowId id, WxUiPort& port)
    : wxDialog(parent, wxID_ANY, Utf8(spec.caption), wxPoint(spec.rect.x, spec.rect.y), wxDefaultSize,
               wxCAPTION | wxCLOSE_BOX | wxSYSTEM_MENU),
      id_(id),
      port_(port) {
  SetName(Utf8(spec.name));
  SetIcons(AppIcons());
  UseChineseFont(this);
  CreateControls(this, spec.controls, kOnWindow, {}, controls_);
  const wxSize designClient(spec.rect.width - kFrameWidth, spec.rect.height - kFrameHeight);
  const wxSize needed = PlaceControls(spec.controls, kOnWindow, controls_, designClient, wxPoint(0, 0));
#ifdef __WXMSW__
  (void)needed;
  SetSize(spec.rect.width, spec.rect.height);
#else
  SetClientSize(needed);
#endif
  if (spec.rect.x < 0) {
    // Without a window manager (or a designed place) a dialog would open in a corner.
    CentreOnParent();
  }
  port_.RegisterWindow(id_, &controls_, this);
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
