#pragma once

#include <string_view>

#include "app/account_service.h"
#include "app/ui_port.h"

namespace jiema {

// The balance shown in the number panels' status bars, refreshed by a click on them, and the
// recharge tab: top-up with a card key, and the links to the card-key shop and the support chat.
class BalanceAndRecharge {
 public:
  static constexpr std::string_view kPanelOneStatusBar = "状态条4";
  static constexpr std::string_view kPanelTwoStatusBar = "状态条1";
  static constexpr std::string_view kCardKeyBox = "编辑框卡密";
  static constexpr int kBalancePart = 1;

  BalanceAndRecharge(const AccountService& account, UiPort& ui);

  // Left button pressed on `status_bar` (one of the two above): only that bar shows the new balance.
  void OnStatusBarClicked(std::string_view status_bar);

  // Button 按钮充值 "充值".
  void OnRechargeClicked();

  // Button 按钮打开卡密网址 "购买卡密".
  void OnBuyCardKeyClicked();

  // Button 按钮添加客服 "添加客服".
  void OnAddSupportClicked();

 private:
  // Asks the service for the balance, stores it in the session and shows it in `status_bar`.
  void RefreshBalance(std::string_view status_bar);

  const AccountService& account_;
  UiPort& ui_;
};

}  // namespace jiema
