#include "app/balance_and_recharge.h"

#include "app/local_text.h"
#include "service/account_replies.h"

namespace jiema {

BalanceAndRecharge::BalanceAndRecharge(const AccountService& account, UiPort& ui, RequestRunner& requests)
    : account_(account), ui_(ui), requests_(requests) {}

bool& BalanceAndRecharge::Refreshing(std::string_view statusBar) {
  if (statusBar.empty()) {
    return refreshingBoth_;
  }
  return refreshing_[statusBar == kPanelOneStatusBar ? 0 : 1];
}

void BalanceAndRecharge::RefreshBalance(std::string_view statusBar, std::function<void()> then) {
  Refreshing(statusBar) = true;
  const AccountService& service = account_;
  requests_.Run(
      [&service] { return service.UserInfo(); },
      guard_.Guard([this, bar = std::string(statusBar), then = std::move(then)](const std::string& reply) {
        Refreshing(bar) = false;
        // A reply without the field (the service unreachable, too) blanks the balance.
        account_.session().SetBalance(ReadBalance(reply));
        const std::string shown = Local("余额:") + account_.session().balance();
        for (const std::string_view each : {kPanelOneStatusBar, kPanelTwoStatusBar}) {
          if (bar.empty() || bar == each) {
            ui_.SetStatusText(WindowId::kMain, each, kBalancePart, shown);
          }
        }
        if (then) {
          then();
        }
      }));
}

void BalanceAndRecharge::OnStatusBarClicked(std::string_view statusBar) {
  if (!Refreshing(statusBar)) {
    RefreshBalance(statusBar, {});
  }
}

void BalanceAndRecharge::RefreshBothBars() {
  if (!Refreshing({})) {
    RefreshBalance({}, {});
  }
}

void BalanceAndRecharge::OnRechargeClicked() {
  if (recharging_) {
    return;
  }
  recharging_ = true;
  ui_.SetControlEnabled(WindowId::kMain, kRechargeButton, false);
  const std::string cardKey = ui_.ControlText(WindowId::kMain, kCardKeyBox);
  const AccountService& service = account_;
  requests_.Run([&service, cardKey] { return service.Recharge(cardKey); },
                guard_.Guard([this](const std::string& reply) {
                  const RechargeReply read = ReadRechargeReply(reply);
                  if (read.succeeded) {
                    ui_.SetControlText(WindowId::kMain, kCardKeyBox, "");
                    ui_.ShowMessage(Local("充值成功"), DefaultMessageTitle());
                  } else {
                    ui_.ShowMessage(Local("充值失败  ") + read.message, DefaultMessageTitle());
                  }
                  // Both bars: the other one would show a balance that is no more.
                  RefreshBalance({}, [this] {
                    recharging_ = false;
                    ui_.SetControlEnabled(WindowId::kMain, kRechargeButton, true);
                  });
                }));
}

void BalanceAndRecharge::OnBuyCardKeyClicked() {
  ui_.OpenUrl(account_.settings().ShopUrl);
}

void BalanceAndRecharge::OnAddSupportClicked() {
  ui_.OpenUrl(account_.settings().SupportContactUrl);
}

}  // namespace jiema
