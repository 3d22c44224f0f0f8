#include "app/startup.h"

#include <utility>

#include "app/balance_and_recharge.h"
#include "app/local_text.h"
#include "app/single_instance.h"
#include "app/start_notices.h"
#include "platform/process_control.h"

namespace jiema {

StartupController::StartupController(AppContext& context, UiPort& ui, StartupHooks hooks)
    : context_(context), ui_(ui), hooks_(std::move(hooks)) {
  if (!hooks_.restrictToFirstProcessor) {
    hooks_.restrictToFirstProcessor = &RestrictProcessToFirstProcessor;
  }
}

std::string StartupController::AccountStatusText() const {
  return Local("账号：") + context_.session().email();
}

std::string StartupController::BalanceStatusText() const {
  return Local("余额:") + context_.session().balance() + Local(" 点击刷新");
}

bool StartupController::OnMainWindowCreated() {
  if (hooks_.attachSkin) {
    hooks_.attachSkin();
  }
  // Every thread of the program, the acquisition workers included, shares one processor.
  hooks_.restrictToFirstProcessor();
  ui_.ShowModal(WindowId::kLogin);
  if (context_.session().token().empty()) {
    ui_.EndProgram(0);  // login window closed without a login: the main window never shows
    return false;
  }
  if (!EnsureSingleInstance(hooks_.instanceName, Local("请勿重复开启"), ui_)) {
    return false;
  }
  // Said once, here: the first run writes over it.
  const std::string notices = StartNoticeStatusText(StartNotices(context_));
  for (const auto bar : {BalanceAndRecharge::kPanelOneStatusBar, BalanceAndRecharge::kPanelTwoStatusBar}) {
    ui_.SetStatusText(WindowId::kMain, bar, 0, AccountStatusText());
    ui_.SetStatusText(WindowId::kMain, bar, 1, BalanceStatusText());
    if (!notices.empty()) {
      ui_.SetStatusText(WindowId::kMain, bar, 2, notices);
    }
  }
  return true;
}

}  // namespace jiema
