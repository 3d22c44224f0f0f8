#pragma once

#include "app/account_service.h"
#include "app/request_runner.h"
#include "app/ui_port.h"

namespace jiema {

// The logic of RegisterWindow. It does not sign in: after a successful registration the user logs in
// with the new account in the login window. A refused registration ends the program after its message.
// The request runs through `requests`; meanwhile the register button is greyed out and ignores clicks.
class RegisterWindow {
 public:
  static constexpr std::string_view kUserBox = "编辑框1";
  static constexpr std::string_view kPasswordBox = "编辑框2";
  static constexpr std::string_view kRepeatBox = "编辑框3";
  static constexpr std::string_view kRegisterButton = "按钮1";

  RegisterWindow(const AccountService& account, UiPort& ui, RequestRunner& requests = InlineRequests());

  // Button 按钮2 "重置".
  void OnResetClicked();

  // Button 按钮1 "注册".
  void OnRegisterClicked();

 private:
  const AccountService& account_;
  UiPort& ui_;
  RequestRunner& requests_;
  bool busy_ = false;
  ContinuationGuard guard_;  // last: continuations check it before touching the members above
};

}  // namespace jiema
