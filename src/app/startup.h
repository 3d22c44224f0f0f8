#pragma once

#include <functional>
#include <string>

#include "app/app_context.h"
#include "app/ui_port.h"

namespace jiema {

// What the main window's creation handler calls that lives outside the account logic.
struct StartupHooks {
  // Attaches the window skin (no skin attached when empty).
  std::function<void()> attachSkin;
  // Restricts the process to the first processor; the platform's by default.
  std::function<bool()> restrictToFirstProcessor;
  // The single-instance name; empty means the fixed name of the program.
  std::string instanceName;
};

// The start-up sequence from the creation of MainWindow to the running state.
class StartupController {
 public:
  StartupController(AppContext& context, UiPort& ui, StartupHooks hooks);

  // The creation handler of MainWindow, before the window is shown: skin, affinity mask 1, the modal
  // login, the single-instance guard, the status bars (part 2: the start's notices, StartNotices).
  // Returns false when the program ends instead (login window closed without a token, or another
  // copy running); the port has been told to end.
  bool OnMainWindowCreated();

  // The texts of status-bar parts 0 and 1 right after login.
  std::string AccountStatusText() const;
  std::string BalanceStatusText() const;

 private:
  AppContext& context_;
  UiPort& ui_;
  StartupHooks hooks_;
};

}  // namespace jiema
