#include "client.h"

#include <algorithm>

#include "app/login_window.h"
#include "app/settings.h"
#include "app/start_notices.h"
#include "app/version_gate.h"
#include "journal/history.h"
#include "output.h"
#include "platform/http_transport.h"
#include "rental/service_requests.h"

namespace jiema::cli {

Client::Client() : app_(CreateProgramContext()) {
  // A problem with the additional certificate file is only a warning; the client is still built
  // and usable.
  if (const std::string why = CaFileProblem(app_->settings(), platform::AdditionalTrustedCaFile());
      !why.empty()) {
    ErrorLine("warning: " + why + ": only the system's certificates are trusted");
  }
}

bool Client::SignIn(const std::optional<std::string>& account, const std::optional<std::string>& password) {
  const std::string& api = app_->settings().ApiBaseUrl;
  // Warns before anything is sent, but does not stop the sign-in.
  if (SendsSecretsInClear(api)) {
    ErrorLine("warning: ApiBaseUrl " + ForTerminal(api) +
              " is not https: the password and the token travel in clear");
  }
  VersionGate gate(app_->account(), ui_);
  LoginWindow login(app_->account(), app_->credentials(), gate, ui_);
  // Has to run before the texts are typed: it puts the saved credentials into the boxes, and would
  // otherwise overwrite what the user gave.
  login.OnCreated();
  if (account) {
    ui_.Type(WindowId::kLogin, LoginWindow::kAccountBox, *account);
  }
  if (password) {
    ui_.Type(WindowId::kLogin, LoginWindow::kPasswordBox, *password);
  }
  login.OnLoginClicked();
  // The click returns nothing, so the session's token is the only sign of success.
  if (app_->session().token().empty()) {
    return false;
  }
  RecoverNumbers();
  return true;
}

journal::JournalSession& Client::journal() {
  if (!journal_) {
    journal_ = std::make_unique<journal::JournalSession>(app_->credentials().folder());
    // Told once: the command goes on without the journal.
    journal_->writer().OnProblem([](const std::string& why) {
      ErrorLine("warning: the journal is off (" + TerminalText(why) +
                "): numbers left rented are not found again and the history is not kept");
    });
  }
  return *journal_;
}

void Client::RecoverNumbers() {
  ApiNumberRequests requests(app_->numbers());
  const std::vector<journal::RecoveredNumber> numbers = journal().Recover(app_->session().email(), requests);
  if (numbers.empty()) {
    return;
  }
  // Splits the recovered numbers by how their run ended, since each group gets its own message: of
  // five numbers with two after a clean exit, the first message says 3 and the second 2.
  const auto afterCleanExit = std::count_if(
      numbers.begin(), numbers.end(), [](const journal::RecoveredNumber& n) { return n.afterCleanExit; });
  if (afterCleanExit < static_cast<std::ptrdiff_t>(numbers.size())) {
    ErrorLine("an earlier run did not end cleanly: releasing the " +
              std::to_string(static_cast<std::ptrdiff_t>(numbers.size()) - afterCleanExit) +
              " number(s) it left rented");
  }
  if (afterCleanExit > 0) {
    ErrorLine("an earlier run's releases met no reply before it ended: releasing the " +
              std::to_string(afterCleanExit) + " number(s) again");
  }
  // Recover has returned by now, so the replies are already known; an empty one means that no
  // answer came.
  for (const journal::RecoveredNumber& number : numbers) {
    ErrorLine("released " + TerminalText(number.phone) + " (" + TerminalText(number.projectName) + "): " +
              (number.reply.empty() ? std::string("no reply, tried again at the next start")
                                    : TerminalText(journal::ReplyMessage(number.reply))));
  }
}

// The account is checked first, so that a first-time user is told to log in instead of seeing a
// failed sign-in. Passing nullopt twice leaves the boxes as the saved credentials filled them.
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
