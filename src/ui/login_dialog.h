#pragma once

#include "app/app_context.h"
#include "app/login_window.h"
#include "app/version_gate.h"
#include "ui/table_dialog.h"

namespace jiema::ui {

// LoginWindow on the screen: the saved credentials at creation, "登录" and "注册".
class LoginDialog : public TableDialog {
 public:
  LoginDialog(AppContext& app, WxUiPort& port);

 private:
  VersionGate gate_;
  LoginWindow logic_;
};

}  // namespace jiema::ui
