#pragma once

#include <functional>
#include <string_view>

#include "app/account_service.h"
#include "app/request_runner.h"
#include "app/ui_port.h"

namespace jiema {

// The balance shown in the number panels' status bars, refreshed by a click on them, and the
// recharge tab: top-up with a card key, and the links to the card-key shop and the support chat. The
// requests run through `requests`: while a recharge is under way its button is greyed out and ignores
// clicks, and a click on a status bar whose balance is being fetched does nothing.
class BalanceAndRecharge {
 public:
  static constexpr std::string_view kPanelOneStatusBar = "状态条4";
  static constexpr std::string_view kPanelTwoStatusBar = "状态条1";
  static constexpr std::string_view kCardKeyBox = "编辑框卡密";
  static constexpr std::string_view kRechargeButton = "按钮充值";
  static constexpr int kBalancePart = 1;

  BalanceAndRecharge(const AccountService& account, UiPort& ui, RequestRunner& requests = InlineRequests());

  // Left button pressed on `statusBar` (one of the two above): only that bar shows the new balance.
  void OnStatusBarClicked(std::string_view statusBar);

  // The balance changed by the service's own doing (a run ended, numbers were given back): one request,
  // shown in both bars. Nothing while a refresh of both is under way.
  void RefreshBothBars();

  // Button 按钮充值 "充值"; Enter in the card-key box when it holds a key. A key the service took is
  // cleared from the box: it cannot be used again.
  void OnRechargeClicked();

  // Button 按钮打开卡密网址 "购买卡密".
  void OnBuyCardKeyClicked();

  // Button 按钮添加客服 "添加客服".
  void OnAddSupportClicked();

 private:
  // Asks the service for the balance, stores it in the session and shows it in `statusBar` (both bars
  // when empty); then runs `then` (when set).
  void RefreshBalance(std::string_view statusBar, std::function<void()> then);
  bool& Refreshing(std::string_view statusBar);

  const AccountService& account_;
  UiPort& ui_;
  RequestRunner& requests_;
  bool recharging_ = false;
  bool refreshing_[2] = {false, false};  // panel one's bar, panel two's bar
  bool refreshingBoth_ = false;
  ContinuationGuard guard_;  // last: continuations check it before touching the members above
};

}  // namespace jiema
