#include "app/register_window.h"

#include "app/local_text.h"

namespace jiema {

RegisterWindow::RegisterWindow(const AccountService& account, UiPort& ui) : account_(account), ui_(ui) {}

void RegisterWindow::OnResetClicked() {
  for (const auto box : {kUserBox, kPasswordBox, kRepeatBox}) {
    ui_.SetControlText(WindowId::kRegister, box, "");
  }
}

void RegisterWindow::OnRegisterClicked() {
  const std::string user = ui_.ControlText(WindowId::kRegister, kUserBox);
  const std::string password = ui_.ControlText(WindowId::kRegister, kPasswordBox);
  if (password != ui_.ControlText(WindowId::kRegister, kRepeatBox)) {
    ui_.ShowMessage(Local("密码不一致请核对后再输入"), DefaultMessageTitle());
    return;
  }
  // Empty fields and the form of the user name are for the service to judge.
  const std::string reply = account_.Register(user, password);
  if (reply.find(Local("注册成功")) != std::string::npos) {
    ui_.ShowMessage(Local("注册成功，，账号：") + user, DefaultMessageTitle());
    ui_.CloseWindow(WindowId::kRegister);
    return;
  }
  ui_.ShowMessage(reply, DefaultMessageTitle());
  ui_.EndProgram(0);
}

}  // namespace jiema
