/*
 * Connects the registration window's two buttons to its logic, 按钮1 to registering and 按钮2 to
 * resetting; TableDialog creates the controls first.
 */
#include "ui/register_dialog.h"

#include "ui/wx_ui_port.h"

namespace jiema::ui {

RegisterDialog::RegisterDialog(wxWindow* parent, AppContext& app, WxUiPort& port)
    : TableDialog(parent, RegisterWindowLayout(), WindowId::kRegister, port),
      logic_(app.account(), port, port.requests()) {
  OnButton("按钮2", [this] { logic_.OnResetClicked(); });
  OnButton("按钮1", [this] { logic_.OnRegisterClicked(); });
}

}  // namespace jiema::ui
