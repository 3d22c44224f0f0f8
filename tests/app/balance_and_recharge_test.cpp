#include "app/balance_and_recharge.h"

#include "account_fixture.h"

namespace jiema {
namespace {

using testing::L;

class BalanceAndRechargeTest : public testing::AccountFixture {
 protected:
  BalanceAndRechargeTest() {
    session.SetLogin("tok", "a@b.c", "1.00");
    // Known texts in both bars let a test tell an untouched bar from a rewritten one. The events
    // of this preparation are cleared so that they do not enter the comparisons.
    ui.SetStatusText(WindowId::kMain, "状态条4", 1, "before4");
    ui.SetStatusText(WindowId::kMain, "状态条1", 1, "before1");
    ui.events.clear();
  }
  BalanceAndRecharge logic{account, ui};
};

TEST_F(BalanceAndRechargeTest, ClickRefreshesOnlyTheClickedBar) {
  http.Reply(R"({"code":200,"data":{"email":"a@b.c","balance":"8.25"}})");
  logic.OnStatusBarClicked("状态条1");
  ASSERT_EQ(http.Requests().size(), 1u);
  const auto r = http.Requests()[0];
  EXPECT_EQ(r.routine, "fetch");
  EXPECT_EQ(r.method, kHttpGet);
  EXPECT_EQ(r.url, "http://svc/api/users/info");
  EXPECT_EQ(r.headers, "Authorization:Bearer tok");
  EXPECT_EQ(session.balance(), "8.25");
  EXPECT_EQ(ui.Status("状态条1", 1), L("余额:") + "8.25");
  EXPECT_EQ(ui.Status("状态条4", 1), "before4");
}

TEST_F(BalanceAndRechargeTest, ReplyWithoutBalanceBlanksIt) {
  logic.OnStatusBarClicked("状态条4");  // unreachable: empty reply
  // The empty reply overwrites the 1.00 set at login instead of keeping the old balance.
  EXPECT_EQ(session.balance(), "");
  EXPECT_EQ(ui.Status("状态条4", 1), L("余额:"));
}

// The key the service took is cleared (it cannot be used again); both bars show the new balance.
TEST_F(BalanceAndRechargeTest, RechargeSuccessIsShownBeforeTheNewBalanceOfBothPanels) {
  ui.Control(WindowId::kMain, "编辑框卡密") = " K+1&2 ";
  http.Reply(L(R"({"code":200,"message":"充值成功"})"));
  http.Reply(R"({"data":{"balance":"20.00"}})");
  logic.OnRechargeClicked();
  const auto requests = http.Requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].url, "http://svc/api/recharge");
  EXPECT_EQ(requests[0].method, kHttpPost);
  EXPECT_EQ(requests[0].headers, "Authorization:Bearer tok");
  EXPECT_EQ(requests[0].body, "key=+K%2B1%262+");  // as typed, spaces included
  EXPECT_EQ(requests[1].url, "http://svc/api/users/info");
  const std::vector<std::string> expected = {"message:" + L("信息：") + ":" + L("充值成功"),
                                             "status:状态条4:1:" + L("余额:") + "20.00",
                                             "status:状态条1:1:" + L("余额:") + "20.00"};
  EXPECT_EQ(ui.events, expected);
  EXPECT_EQ(ui.Control(WindowId::kMain, "编辑框卡密"), "");
}

TEST_F(BalanceAndRechargeTest, RechargeFailureShowsTheMessageAndStillRefreshes) {
  const struct {
    std::string reply;
    std::string shown;
  } cases[] = {
      {L(R"({"code":400,"message":"卡密不存在"})"), L("充值失败  卡密不存在")},
      {"", L("充值失败  ")},
  };
  for (const auto& c : cases) {
    testing::FakeHttp local;
    testing::FakeUi localUi;
    AccountService service(settings, session, local.Routines());
    BalanceAndRecharge one(service, localUi);
    local.Reply(c.reply);
    local.Reply(R"({"balance":"3.00"})");
    one.OnRechargeClicked();
    ASSERT_EQ(local.Requests().size(), 2u);
    EXPECT_EQ(local.Requests()[0].body, "key=");
    EXPECT_EQ(localUi.Control(WindowId::kMain, "编辑框卡密"), "");
    const std::vector<std::string> expected = {"message:" + L("信息：") + ":" + c.shown,
                                               "status:状态条4:1:" + L("余额:") + "3.00",
                                               "status:状态条1:1:" + L("余额:") + "3.00"};
    EXPECT_EQ(localUi.events, expected);
  }
}

TEST_F(BalanceAndRechargeTest, LinksOpenTheirSettings) {
  logic.OnBuyCardKeyClicked();
  logic.OnAddSupportClicked();
  EXPECT_EQ(ui.events, (std::vector<std::string>{"open:http://shop.example", "open:http://chat.example"}));
}

}  // namespace
}  // namespace jiema
