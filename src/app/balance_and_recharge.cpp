#include "app/balance_and_recharge.h"

#include "app/local_text.h"
#include "text/reply_text.h"

namespace jiema {

BalanceAndRecharge::BalanceAndRecharge(const AccountService& account, UiPort& ui)
    : account_(account), ui_(ui) {}

void BalanceAndRecharge::RefreshBalance(std::string_view status_bar) {
  // A reply without the field (the service unreachable, too) blanks the balance.
  account_.session().SetBalance(TextBetween(account_.UserInfo(), "balance\":\"", "\""));
  ui_.SetStatusText(WindowId::kMain, status_bar, kBalancePart, Local("余额:") + account_.session().balance());
}

void BalanceAndRecharge::OnStatusBarClicked(std::string_view status_bar) {
  RefreshBalance(status_bar);
}

void BalanceAndRecharge::OnRechargeClicked() {
  const std::string reply = account_.Recharge(ui_.ControlText(WindowId::kMain, kCardKeyBox));
  if (reply.find(Local("充值成功")) != std::string::npos) {
    ui_.ShowMessage(Local("充值成功"), DefaultMessageTitle());
  } else {
    ui_.ShowMessage(Local("充值失败  ") + TextBetween(reply, "message\":\"", "\""), DefaultMessageTitle());
  }
  RefreshBalance(kPanelOneStatusBar);
}

void BalanceAndRecharge::OnBuyCardKeyClicked() {
  ui_.OpenUrl(account_.settings().ShopUrl);
}

void BalanceAndRecharge::OnAddSupportClicked() {
  ui_.OpenUrl(account_.settings().SupportContactUrl);
}

}  // namespace jiema
