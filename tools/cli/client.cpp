#include "client.h"

#include "app/login_window.h"
#include "app/settings.h"
#include "app/version_gate.h"
#include "output.h"

namespace jiema::cli {

Client::Client() : app_(CreateProgramContext()) {}

bool Client::SignIn(const std::optional<std::string>& account, const std::optional<std::string>& password) {
  const std::string& api = app_->settings().ApiBaseUrl;
  if (SendsSecretsInClear(api)) {
    ErrorLine("warning: ApiBaseUrl " + ForTerminal(api) +
              " is not https: the password and the token travel in clear");
  }
  VersionGate gate(app_->account(), ui_);
  LoginWindow login(app_->account(), app_->credentials(), gate, ui_);
  login.OnCreated();
  if (account) {
    ui_.Type(WindowId::kLogin, LoginWindow::kAccountBox, *account);
  }
  if (password) {
    ui_.Type(WindowId::kLogin, LoginWindow::kPasswordBox, *password);
  }
  login.OnLoginClicked();
  return !app_->session().token().empty();
}

bool Client::SignInSaved() {
  if (app_->credentials().Load().account.empty()) {
    ErrorLine("no saved account: sign in once with 'jiema-cli login'");
    return false;
  }
  if (!SignIn(std::nullopt, std::nullopt)) {
    ErrorLine("sign-in failed");
    return false;
  }
  return true;
}

}  // namespace jiema::cli
