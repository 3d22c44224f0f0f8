#pragma once

#include <chrono>
#include <memory>
#include <string>

#include <wx/weakref.h>

#include "app/app_context.h"
#include "app/balance_and_recharge.h"
#include "app/core_session.h"
#include "concurrency/ui_event_pump.h"
#include "ui/main_window.h"
#include "ui/wx_event_pump.h"
#include "ui/wx_ui_port.h"

namespace jiema::ui {

class MainBinding;

struct ProgramOptions {
  PortHooks hooks = NativePortHooks();
  // The single-instance name; empty is the program's own. Tests run copies side by side.
  std::string instanceName;
  // Divides the wait between two polls of a number (tests only; 1 in the program).
  int pollScale = 1;
};

// The whole client on the window thread: the process-wide objects, the port, the pump, the main window
// and its binding, in the start-up order of the program.
class ClientProgram {
 public:
  ClientProgram(std::unique_ptr<AppContext> app, ProgramOptions options);
  ~ClientProgram();
  ClientProgram(const ClientProgram&) = delete;
  ClientProgram& operator=(const ClientProgram&) = delete;

  // Maps the skin, makes MainWindow and runs its creation handler (skin, processor, modal login,
  // single instance, status bars); shows the window when the user signed in. False when the program
  // ends instead.
  bool Start();

  MainWindow* mainWindow() const { return main_; }
  MainBinding* binding() const { return binding_.get(); }
  AppContext& app() { return *app_; }
  CoreSession& core() { return *core_; }
  WxUiPort& port() { return port_; }

 private:
  std::unique_ptr<AppContext> app_;
  ProgramOptions options_;
  WxEventPump pump_;
  ScopedUiEventPump pumpScope_;
  WxUiPort port_;
  std::unique_ptr<CoreSession> core_;
  BalanceAndRecharge balance_;
  wxWeakRef<MainWindow> main_;  // the frame destroys itself when the user closes it
  std::unique_ptr<MainBinding> binding_;
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);  // what queued calls check before they run
};

}  // namespace jiema::ui
