#include "app/login_window.h"

#include "app/local_text.h"
#include "net/http_rules.h"
#include "text/reply_text.h"

namespace jiema {

LoginWindow::LoginWindow(const AccountService& account, const CredentialStore& credentials,
                         const VersionGate& gate, UiPort& ui, RequestRunner& requests)
    : account_(account), credentials_(credentials), gate_(gate), ui_(ui), requests_(requests) {}

void LoginWindow::OnCreated() {
  const SavedCredentials saved = credentials_.Load();
  ui_.SetControlText(WindowId::kLogin, kAccountBox, saved.account);
  ui_.SetControlText(WindowId::kLogin, kPasswordBox, saved.password);
}

void LoginWindow::OnLoginClicked() {
  if (busy_) {
    return;
  }
  if (ui_.ControlText(WindowId::kLogin, kAccountBox).empty() ||
      ui_.ControlText(WindowId::kLogin, kPasswordBox).empty()) {
    ui_.ShowMessage(Local("请输入账号或密码"), DefaultMessageTitle());
    return;
  }
  busy_ = true;
  ui_.SetControlEnabled(WindowId::kLogin, kLoginButton, false);
  // A copy: the window (and its gate) may be closed before the worker is done with it.
  requests_.Run([gate = gate_] { return std::string(gate.Accepted() ? "1" : ""); },
                guard_.Guard([this](const std::string& accepted) {
                  if (accepted.empty()) {
                    busy_ = false;
                    ui_.SetControlEnabled(WindowId::kLogin, kLoginButton, true);
                    gate_.ReportRefused();
                    return;
                  }
                  Attempt(0);
                }));
}

void LoginWindow::Attempt(int attempt) {
  // The boxes are read afresh for every attempt: the user may type while the requests run.
  const std::string account = ui_.ControlText(WindowId::kLogin, kAccountBox);
  const std::string password = ui_.ControlText(WindowId::kLogin, kPasswordBox);
  const AccountService& service = account_;
  requests_.Run([&service, account, password] { return service.Login(account, password); },
                guard_.Guard([this, attempt, account, password](const std::string& reply) {
                  const bool success = reply.find(Local("登录成功")) != std::string::npos;
                  if (!(success && reply.find("token") != std::string::npos) && attempt + 1 < kAttempts) {
                    Attempt(attempt + 1);
                    return;
                  }
                  Finish(reply, account, password);
                }));
}

void LoginWindow::Finish(const std::string& reply, const std::string& account, const std::string& password) {
  busy_ = false;
  ui_.SetControlEnabled(WindowId::kLogin, kLoginButton, true);
  if (reply.find(Local("登录成功")) == std::string::npos) {
    ui_.ShowMessage(TextBetween(reply, "message\":\"", "\""), DefaultMessageTitle());
    return;
  }
  if (reply.find("token") != std::string::npos) {
    const std::string token = TextBetween(reply, "token\":\"", "\"");
    // The token goes into every later request's header: a control character in it (CR LF above all)
    // would add header lines of the service's choosing, so such a sign-in fails.
    if (!http_rules::IsHeaderValueText(token)) {
      ui_.ShowMessage(Local("登录失败：服务器返回的令牌含有不可用的字符"), DefaultMessageTitle());
      return;
    }
    account_.session().SetLogin(token, TextBetween(reply, "email\":\"", "\""),
                                TextBetween(reply, "balance\":\"", "\""));
    ui_.CloseWindow(WindowId::kLogin);
  }
  // Sealing the password asks the system's key store, which can take seconds the first time: that,
  // too, is no work for the window thread. The store outlives the window.
  const CredentialStore& store = credentials_;
  requests_.Run(
      [&store, account, password] {
        store.Save(account, password);
        return std::string();
      },
      [](const std::string&) {});
}

}  // namespace jiema
