#pragma once

#include "app/account_service.h"
#include "app/credential_store.h"
#include "app/request_runner.h"
#include "app/ui_port.h"
#include "app/version_gate.h"

namespace jiema {

// The logic of LoginWindow: the saved credentials shown at creation, and the login button (empty
// check, version gate, two login attempts, Session, saved credentials). The gate and the attempts run
// through `requests`; while they are under way the login button is greyed out and a click on it does
// nothing.
class LoginWindow {
 public:
  static constexpr std::string_view kAccountBox = "编辑框1";
  static constexpr std::string_view kPasswordBox = "编辑框2";
  static constexpr std::string_view kLoginButton = "按钮1";
  static constexpr int kAttempts = 2;

  LoginWindow(const AccountService& account, const CredentialStore& credentials, const VersionGate& gate,
              UiPort& ui, RequestRunner& requests = InlineRequests());

  // The window was created: put the saved account and password into the two boxes.
  void OnCreated();

  // Button 按钮1 "登录".
  void OnLoginClicked();

 private:
  // One login attempt with the boxes as they read now; the next one or the end follows its reply.
  void Attempt(int attempt);
  void Finish(const std::string& reply, const std::string& note, const std::string& account,
              const std::string& password);

  const AccountService& account_;
  const CredentialStore& credentials_;
  const VersionGate& gate_;
  UiPort& ui_;
  RequestRunner& requests_;
  bool busy_ = false;
  ContinuationGuard guard_;  // last: continuations check it before touching the members above
};

}  // namespace jiema
