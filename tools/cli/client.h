#pragma once

#include <memory>
#include <optional>
#include <string>

#include "app/app_context.h"
#include "cli_ui.h"
#include "journal/journal_session.h"

namespace jiema::cli {

// Exit codes of every command.
enum ExitCode : int {
  kExitOk = 0,          // done; every number got its SMS
  kExitError = 1,       // bad arguments, sign-in refused, service unreachable, ...
  kExitIncomplete = 2,  // some numbers timed out or were refused
};

// The program's process-wide objects (settings, session, saved credentials, the number client) and
// the terminal's stand-in for the windows.
class Client {
 public:
  Client();

  AppContext& app() { return *app_; }
  CliUi& ui() { return ui_; }

  // Signs in exactly as the login window does: the saved credentials are put into the boxes, the given
  // texts (UTF-8) replace them, then the login button runs the version gate, the login attempts, the
  // session and the saved credentials. True when the session holds a token afterwards.
  bool SignIn(const std::optional<std::string>& account, const std::optional<std::string>& password);

  // Signs in with the saved credentials; tells the user to run "login" when there are none.
  bool SignInSaved();

  // The rental journal in the configuration folder, opened on first use.
  journal::JournalSession& journal();

 private:
  // After a sign-in: gives back what runs that ended uncleanly left rented, and says so on stderr.
  void RecoverNumbers();

  std::unique_ptr<AppContext> app_;
  CliUi ui_;
  std::unique_ptr<journal::JournalSession> journal_;
};

}  // namespace jiema::cli
