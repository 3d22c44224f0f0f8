#include "app/login_window.h"

#include <memory>

#include "app/local_text.h"
#include "net/http_rules.h"
#include "service/account_replies.h"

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
  // The worker's answer: "1" when accepted, else "0" and what the user is to be told.
  requests_.Run(
      [gate = gate_] {
        std::string note;
        return gate.Accepted(&note) ? std::string("1") : "0" + note;
      },
      guard_.Guard([this](const std::string& accepted) {
        if (accepted != "1") {
          busy_ = false;
          ui_.SetControlEnabled(WindowId::kLogin, kLoginButton, true);
          gate_.ReportRefused(std::string_view(accepted).substr(1));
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
  // Written by the worker, read by the continuation that runs after it.
  auto note = std::make_shared<std::string>();
  requests_.Run([&service, account, password, note] { return service.Login(account, password, note.get()); },
                guard_.Guard([this, attempt, account, password, note](const std::string& reply) {
                  const LoginReply read = ReadLoginReply(reply);
                  if (!(read.succeeded && read.hasToken) && attempt + 1 < kAttempts) {
                    Attempt(attempt + 1);
                    return;
                  }
                  Finish(reply, *note, account, password);
                }));
}

void LoginWindow::Finish(const std::string& reply, const std::string& note, const std::string& account,
                         const std::string& password) {
  busy_ = false;
  ui_.SetControlEnabled(WindowId::kLogin, kLoginButton, true);
  const LoginReply read = ReadLoginReply(reply);
  if (!read.succeeded) {
    // The service's own message; the reason the request failed when it sent none.
    ui_.ShowMessage(read.message.empty() ? note : read.message, DefaultMessageTitle());
    return;
  }
  if (read.hasToken) {
    const std::string& token = read.token;
    // The token goes into every later request's header: a control character in it (CR LF above all)
    // would add header lines of the service's choosing, so such a sign-in fails.
    if (!http_rules::IsHeaderValueText(token)) {
      ui_.ShowMessage(Local("登录失败：服务器返回的令牌含有不可用的字符"), DefaultMessageTitle());
      return;
    }
    account_.session().SetLogin(token, read.email, read.balance);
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
