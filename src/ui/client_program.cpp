#include "ui/client_program.h"

#include <wx/app.h>

#include "app/startup.h"
#include "service/http_routines.h"
#include "skin/skin_startup.h"
#include "text/cp936.h"
#include "ui/history_page.h"
#include "ui/main_binding.h"
#include "ui/main_window.h"
#include "ui/ui_text.h"

namespace jiema::ui {

ClientProgram::ClientProgram(std::unique_ptr<AppContext> app, ProgramOptions options)
    : app_(std::move(app)),
      options_(std::move(options)),
      pumpScope_(&pump_),
      port_(*app_, options_.hooks),
      objects_(std::make_unique<ClientObjects>(*app_, port_, SystemHttpRoutines())),
      balance_(app_->account(), port_, port_.requests()) {
  port_.AttachModels(objects_->models());
  if (options_.pollScale > 1) {
    const int scale = options_.pollScale;
    RentalContext& rental = objects_->rental();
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
    objects_->journal().Abandon();
    port_.EndProgram(0);
    static_cast<void>(objects_.release());
    static_cast<void>(app_.release());
  } else {
    // Every task has ended and panel one's numbers are given back; panel two's stay rented on purpose.
    objects_->journal().EndRun();
  }
  binding_.reset();
  port_.UnregisterWindow(WindowId::kMain);
  if (main_) {
    main_->Destroy();
  }
}

bool ClientProgram::Start() {
  LoadEmbeddedSkin(objects_->skinLibrary());
  main_ = new MainWindow(FromLocal(app_->settings().SupportHandle));
  main_->SetCodeSound(app_->settings().CodeSound);
  main_->SetAttention(options_.hooks.isActive, options_.hooks.askAttention);
  port_.RegisterWindow(WindowId::kMain, &main_->controls(), main_);
  binding_ = std::make_unique<MainBinding>(*main_, objects_->rental(), balance_);
  binding_->SetExitAbandon([this] {
    objects_->journal().Abandon();
    port_.EndProgram(0);
  });
  AddHistoryPage(*main_->tabs(), objects_->journal(), options_.hooks.showMessage,
                 {&objects_->numbers(), [this] { return Cp936ToUtf8(app_->session().email()); }});

  StartupHooks hooks;
  hooks.attachSkin = [this] { AttachEmbeddedSkin(objects_->skinLibrary()); };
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
  objects_->StartJournal(app_->session().email(), [this, alive = std::weak_ptr<int>(alive_)] {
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
