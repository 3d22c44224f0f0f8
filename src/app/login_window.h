#pragma once

#include "app/account_service.h"
#include "app/credential_store.h"
#include "app/ui_port.h"
#include "app/version_gate.h"

namespace jiema {

// The logic of LoginWindow: the saved credentials shown at creation, and the login button (empty
// check, version gate, two login attempts, Session, saved credentials).
class LoginWindow {
 public:
  static constexpr std::string_view kAccountBox = "编辑框1";
  static constexpr std::string_view kPasswordBox = "编辑框2";
  static constexpr int kAttempts = 2;

  LoginWindow(const AccountService& account, const CredentialStore& credentials, const VersionGate& gate,
              UiPort& ui);

  // The window was created: put the saved account and password into the two boxes.
  void OnCreated();

  // Button 按钮1 "登录".
  void OnLoginClicked();

 private:
  const AccountService& account_;
  const CredentialStore& credentials_;
  const VersionGate& gate_;
  UiPort& ui_;
};

}  // namespace jiema
