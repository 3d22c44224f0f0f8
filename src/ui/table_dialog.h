#pragma once

#include <functional>
#include <string_view>

#include <wx/button.h>
#include <wx/dialog.h>

#include "app/ui_port.h"
#include "ui/control_set.h"
#include "ui/layout_table.h"

namespace jiema::ui {

class WxUiPort;

// A modal dialog built from its layout table, registered with the port while it lives so that the
// window's logic reaches its controls by name. Enter presses its main button; when it opens, the focus
// is in the first empty text box (the main button when none is empty).
class TableDialog : public wxDialog {
 public:
  TableDialog(wxWindow* parent, const WindowSpec& spec, WindowId id, WxUiPort& port);
  ~TableDialog() override;

  const ControlSet& controls() const { return controls_; }

 protected:
  // Runs `handler` when the button named `name` is clicked.
  void OnButton(std::string_view name, std::function<void()> handler);

 private:
  wxButton* MainButton() const;
  void FocusFirstEmptyBox();
  void OnCharHook(wxKeyEvent& event);

  const WindowSpec& spec_;
  ControlSet controls_;
  WindowId id_;
  WxUiPort& port_;
};

}  // namespace jiema::ui
