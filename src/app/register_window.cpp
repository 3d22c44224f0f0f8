#include "app/register_window.h"

#include "app/local_text.h"
#include "service/account_replies.h"

namespace jiema {

RegisterWindow::RegisterWindow(const AccountService& account, UiPort& ui, RequestRunner& requests)
    : account_(account), ui_(ui), requests_(requests) {}

void RegisterWindow::OnResetClicked() {
  for (const auto box : {kUserBox, kPasswordBox, kRepeatBox}) {
    ui_.SetControlText(WindowId::kRegister, box, "");
  }
}

void RegisterWindow::OnRegisterClicked() {
  if (busy_) {
    return;
  }
  const std::string user = ui_.ControlText(WindowId::kRegister, kUserBox);
  const std::string password = ui_.ControlText(WindowId::kRegister, kPasswordBox);
  if (password != ui_.ControlText(WindowId::kRegister, kRepeatBox)) {
    ui_.ShowMessage(Local("密码不一致请核对后再输入"), DefaultMessageTitle());
    return;
  }
  // Empty fields and the form of the user name are for the service to judge.
  busy_ = true;
  ui_.SetControlEnabled(WindowId::kRegister, kRegisterButton, false);
  const AccountService& service = account_;
  requests_.Run([&service, user, password] { return service.Register(user, password); },
                guard_.Guard([this, user](const std::string& reply) {
                  busy_ = false;
                  ui_.SetControlEnabled(WindowId::kRegister, kRegisterButton, true);
                  if (RegistrationSucceeded(reply)) {
                    ui_.ShowMessage(Local("注册成功，，账号：") + user, DefaultMessageTitle());
                    ui_.CloseWindow(WindowId::kRegister);
                    return;
                  }
                  ui_.ShowMessage(reply, DefaultMessageTitle());
                  ui_.EndProgram(0);
                }));
}

}  // namespace jiema
