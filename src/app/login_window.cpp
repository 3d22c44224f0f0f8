#include "app/login_window.h"

#include "app/local_text.h"
#include "text/reply_text.h"

namespace jiema {

LoginWindow::LoginWindow(const AccountService& account, const CredentialStore& credentials,
                         const VersionGate& gate, UiPort& ui)
    : account_(account), credentials_(credentials), gate_(gate), ui_(ui) {}

void LoginWindow::OnCreated() {
  const SavedCredentials saved = credentials_.Load();
  ui_.SetControlText(WindowId::kLogin, kAccountBox, saved.account);
  ui_.SetControlText(WindowId::kLogin, kPasswordBox, saved.password);
}

void LoginWindow::OnLoginClicked() {
  if (ui_.ControlText(WindowId::kLogin, kAccountBox).empty() ||
      ui_.ControlText(WindowId::kLogin, kPasswordBox).empty()) {
    ui_.ShowMessage(Local("请输入账号或密码"), DefaultMessageTitle());
    return;
  }
  if (!gate_.Pass()) {
    return;
  }
  const std::string success = Local("登录成功");
  std::string reply;
  std::string account;
  std::string password;
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    // The boxes are read afresh for every attempt: the version gate's waits let the user type.
    account = ui_.ControlText(WindowId::kLogin, kAccountBox);
    password = ui_.ControlText(WindowId::kLogin, kPasswordBox);
    reply = account_.Login(account, password);
    if (reply.find(success) != std::string::npos && reply.find("token") != std::string::npos) {
      account_.session().SetLogin(TextBetween(reply, "token\":\"", "\""),
                                  TextBetween(reply, "email\":\"", "\""),
                                  TextBetween(reply, "balance\":\"", "\""));
      ui_.CloseWindow(WindowId::kLogin);
      break;
    }
  }
  if (reply.find(success) == std::string::npos) {
    ui_.ShowMessage(TextBetween(reply, "message\":\"", "\""), DefaultMessageTitle());
    return;
  }
  credentials_.Save(account, password);
}

}  // namespace jiema
