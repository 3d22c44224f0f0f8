/*
 * Connects the table-built login window to its logic: one button runs the login click, the other
 * opens the registration window modally through the port.
 */
#include "ui/login_dialog.h"

#include "ui/wx_ui_port.h"

namespace jiema::ui {

LoginDialog::LoginDialog(AppContext& app, WxUiPort& port)
    : TableDialog(nullptr, LoginWindowLayout(), WindowId::kLogin, port),
      gate_(app.account(), port),
      logic_(app.account(), app.credentials(), gate_, port, port.requests()) {
  OnButton("按钮1", [this] { logic_.OnLoginClicked(); });
  OnButton("按钮2", [&port] { port.ShowModal(WindowId::kRegister); });
  logic_.OnCreated();
}

}  // namespace jiema::ui
