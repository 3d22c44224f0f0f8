#include "ui/client_program.h"

#include <wx/app.h>

#include "app/startup.h"
#include "rental/pumping_requests.h"
#include "service/http_routines.h"
#include "skin/skin_startup.h"
#include "text/cp936.h"
#include "ui/history_page.h"
#include "ui/main_binding.h"
#include "ui/main_window.h"
#include "ui/ui_text.h"

namespace jiema::ui {
namespace {

// The window's core: what the window thread sends (the specified-number run) goes out while the
// window goes on drawing, and the skin draws the windows.
CoreOptions WindowCore() {
  CoreOptions options;
  options.frontNumbers = [](NumberRequests& journaled) {
    return std::make_unique<PumpingNumberRequests>(journaled);
  };
  options.skinLibrary = true;
  return options;
}

}  // namespace

ClientProgram::ClientProgram(std::unique_ptr<AppContext> app, ProgramOptions options)
    : app_(std::move(app)),
      options_(std::move(options)),
      pumpScope_(&pump_),
      port_(*app_, options_.hooks),
      core_(std::make_unique<CoreSession>(*app_, port_, SystemHttpRoutines(), WindowCore())),
      balance_(app_->account(), port_, port_.requests()) {
  port_.AttachModels(core_->models());
  if (options_.pollScale > 1) {
    const int scale = options_.pollScale;
    RentalContext& rental = core_->context();
    rental.delay = [&rental, scale](std::chrono::milliseconds amount) {
      return rental.threads.Sleep(amount / scale);
    };
  }
}

ClientProgram::~ClientProgram() {
  if (binding_) {
    binding_->Close();
  }
  if (binding_ && !binding_->rentalEnded()) {
    // A task that did not end may still hold a number and touch the rental objects: the journal writes
    // what it has and keeps the run open, so that the next start gives back what is left, and the
    // program ends here without destroying anything under that task.
    core_->Abandon();
    port_.EndProgram(0);
    static_cast<void>(core_.release());
    static_cast<void>(app_.release());
  } else {
    // Every task has ended and panel one's numbers are given back; panel two's stay rented on purpose.
    core_->EndRun();
  }
  binding_.reset();
  port_.UnregisterWindow(WindowId::kMain);
  if (main_) {
    main_->Destroy();
  }
}

bool ClientProgram::Start() {
  LoadEmbeddedSkin(core_->skinLibrary());
  main_ = new MainWindow(FromLocal(app_->settings().SupportHandle));
  main_->SetCodeSound(app_->settings().CodeSound);
  main_->SetAttention(options_.hooks.isActive, options_.hooks.askAttention);
  port_.RegisterWindow(WindowId::kMain, &main_->controls(), main_);
  binding_ = std::make_unique<MainBinding>(*main_, core_->context(), balance_);
  binding_->SetExitAbandon([this] {
    core_->Abandon();
    port_.EndProgram(0);
  });
  AddHistoryPage(*main_->tabs(), core_->journal(), options_.hooks.showMessage,
                 {&core_->service(), [this] { return Cp936ToUtf8(app_->session().email()); }});

  StartupHooks hooks;
  hooks.attachSkin = [this] { AttachEmbeddedSkin(core_->skinLibrary()); };
  hooks.instanceName = options_.instanceName;
  StartupController startup(*app_, port_, std::move(hooks));
  if (!startup.OnMainWindowCreated()) {
    binding_->Close();
    binding_.reset();
    port_.UnregisterWindow(WindowId::kMain);
    main_->Destroy();
    main_ = nullptr;
    return false;
  }
  // Recovery's refunds change the balance: both bars show it anew, on the window thread, while the
  // window still stands.
  core_->StartRun(app_->session().email(), [this, alive = std::weak_ptr<int>(alive_)] {
    wxTheApp->CallAfter([this, alive] {
      if (!alive.expired() && main_) {
        balance_.OnStatusBarClicked(BalanceAndRecharge::kPanelOneStatusBar);
        balance_.OnStatusBarClicked(BalanceAndRecharge::kPanelTwoStatusBar);
      }
    });
  });
  binding_->Refresh();
  main_->Show();
  return true;
}

}  // namespace jiema::ui
