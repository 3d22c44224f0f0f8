// The account windows' logic against the simulated service, over real HTTP on 127.0.0.1.
#include <gtest/gtest.h>

#include "account_fixture.h"
#include "app/balance_and_recharge.h"
#include "app/login_window.h"
#include "app/register_window.h"
#include "servicesim.h"

namespace jiema {
namespace {

using testing::L;

// Runs the real account objects over a simulator of their own for each test; only the UI and the
// waiting are replaced. The members are declared in dependency order, because the later ones are
// built from the earlier ones.
class AccountAgainstService : public ::testing::Test {
 protected:
  void SetUp() override {
    sim::Options options;
    // The service has to start first, since its port is known only then. The account service
    // already exists at this point and still sees the addresses set below, because it reads the
    // settings when it makes a call.
    ASSERT_TRUE(service.Start(options)) << service.LastError();
    const std::string host = "127.0.0.1:" + std::to_string(service.Port());
    settings.ApiBaseUrl = "http://" + host;
    settings.VersionCheckUrl = host + "/api/version/check";  // no scheme: plain HTTP
  }

  // Puts the texts into the boxes unconverted, so anything beyond ASCII must already be code page
  // 936, as L() gives it.
  void TypeLogin(std::string_view accountText, std::string_view password) {
    ui.Control(WindowId::kLogin, "编辑框1") = accountText;
    ui.Control(WindowId::kLogin, "编辑框2") = password;
  }

  std::vector<sim::LoggedRequest> Requests(std::string_view path) {
    std::vector<sim::LoggedRequest> out;
    for (const auto& r : service.RequestLog()) {
      // The whole target is compared, so a logged target with a query string would not match its
      // bare path.
      if (r.target == path) {
        out.push_back(r);
      }
    }
    return out;
  }

  sim::Simulator service;
  Settings settings = DefaultSettings();
  Session session;
  testing::FakeUi ui;
  testing::TempFolder folder;
  CredentialStore credentials{folder.path()};
  AccountService account{settings, session, SystemHttpRoutines()};
  int waits = 0;
  std::function<void()> onWait;
  // Takes the place of the pause between version checks: it counts the call and lets a test change
  // the service through onWait before the next attempt. No time passes.
  VersionGate gate{account, ui, [this] {
                     ++waits;
                     if (onWait) {
                       onWait();
                     }
                   }};
  LoginWindow login{account, credentials, gate, ui};
};

TEST_F(AccountAgainstService, LoginSucceedsAndTheNextStartShowsTheCredentials) {
  TypeLogin("demo", "demo123");
  login.OnLoginClicked();
  EXPECT_FALSE(session.token().empty());
  EXPECT_EQ(session.email(), "demo@jiema.test");
  EXPECT_EQ(session.balance(), "100.00");
  EXPECT_EQ(ui.events, std::vector<std::string>{"close:login"});

  // A second window with empty boxes but the same credential store stands for a restart, so the
  // texts it shows can only come from what the first login saved.
  testing::FakeUi nextStart;
  LoginWindow again(account, credentials, gate, nextStart);
  again.OnCreated();
  EXPECT_EQ(nextStart.Control(WindowId::kLogin, "编辑框1"), "demo");
  EXPECT_EQ(nextStart.Control(WindowId::kLogin, "编辑框2"), "demo123");
}

TEST_F(AccountAgainstService, RefusedLoginShowsTheServiceMessage) {
  TypeLogin("demo", "wrong-password");
  login.OnLoginClicked();
  // A refused login is sent twice for one click, yet the user sees a single message.
  EXPECT_EQ(Requests("/api/auth/login").size(), 2u);
  EXPECT_EQ(ui.events, std::vector<std::string>{"message:" + L("信息：") + ":" + L("密码错误")});
  EXPECT_EQ(session.token(), "");
}

TEST_F(AccountAgainstService, UnreachableLoginShowsAnEmptyMessage) {
  // This simulator is started only to obtain a port, then stopped so that connections to it fail.
  // The version check keeps its own address on the live service, so the gate passes and the login
  // request is what fails.
  sim::Simulator gone;
  ASSERT_TRUE(gone.Start(sim::Options()));
  settings.ApiBaseUrl = "http://127.0.0.1:" + std::to_string(gone.Port());
  gone.Stop();  // nothing listens there any more
  TypeLogin("demo", "demo123");
  login.OnLoginClicked();
  EXPECT_EQ(ui.events, std::vector<std::string>{"message:" + L("信息：") + ":"});
}

TEST_F(AccountAgainstService, RegistrationWithAwkwardPasswordThenLogin) {
  // "&", "=", "+" and "%" in a password, and a user name in Chinese: the encoded bodies arrive intact
  // in both charsets (registration: code page 936; login: UTF-8).
  const std::string user = L("新用户@例子.cn");
  const std::string password = L("p&w=+%密码 1");
  RegisterWindow window(account, ui);
  ui.Control(WindowId::kRegister, "编辑框1") = user;
  ui.Control(WindowId::kRegister, "编辑框2") = password;
  ui.Control(WindowId::kRegister, "编辑框3") = password;
  window.OnRegisterClicked();
  ASSERT_EQ(ui.events,
            (std::vector<std::string>{"message:" + L("信息：") + ":" + L("注册成功，，账号：") + user,
                                      "close:register"}));
  // Drops the registration's events so that the next comparison sees the login's alone.
  ui.events.clear();
  TypeLogin(user, password);
  login.OnLoginClicked();
  EXPECT_EQ(ui.events, std::vector<std::string>{"close:login"});
  EXPECT_EQ(session.email(), user);
}

TEST_F(AccountAgainstService, RegistrationMismatchAndRefusal) {
  RegisterWindow window(account, ui);
  ui.Control(WindowId::kRegister, "编辑框1") = "demo";
  ui.Control(WindowId::kRegister, "编辑框2") = "Secret1";
  // The two passwords differ only in the case of one letter, which is enough for a mismatch. It is
  // caught before a request goes out, hence the empty log.
  ui.Control(WindowId::kRegister, "编辑框3") = "secret1";
  window.OnRegisterClicked();
  EXPECT_TRUE(Requests("/api/auth/register").empty());
  EXPECT_EQ(ui.messages, std::vector<std::string>{L("密码不一致请核对后再输入")});

  ui.Control(WindowId::kRegister, "编辑框3") = "Secret1";
  window.OnRegisterClicked();  // "demo" is taken
  // Stops the test here if the second message is missing, because the next line indexes it.
  ASSERT_EQ(ui.messages.size(), 2u);
  EXPECT_NE(ui.messages[1].find(L("用户名已存在")), std::string::npos);
  EXPECT_EQ(ui.endedWith, 0);
}

TEST_F(AccountAgainstService, BalanceRefreshAndRecharge) {
  TypeLogin("demo", "demo123");
  login.OnLoginClicked();
  ASSERT_FALSE(session.token().empty());
  BalanceAndRecharge tab(account, ui);
  ui.events.clear();

  tab.OnStatusBarClicked("状态条1");
  EXPECT_EQ(ui.events, std::vector<std::string>{"status:状态条1:1:" + L("余额:") + "100.00"});

  ui.events.clear();
  ui.Control(WindowId::kMain, "编辑框卡密") = "JM-DEMO-0004-T8WD";
  tab.OnRechargeClicked();
  EXPECT_EQ(ui.events, (std::vector<std::string>{"message:" + L("信息：") + ":" + L("充值成功"),
                                                 "status:状态条4:1:" + L("余额:") + "110.00",
                                                 "status:状态条1:1:" + L("余额:") + "110.00"}));
  EXPECT_EQ(ui.Control(WindowId::kMain, "编辑框卡密"), "");  // used up: cleared

  ui.events.clear();
  ui.Control(WindowId::kMain, "编辑框卡密") = "JM-DEMO-0004-T8WD";
  tab.OnRechargeClicked();  // a card key works once
  ASSERT_EQ(ui.messages.size(), 2u);
  EXPECT_TRUE(ui.messages[1].starts_with(L("充值失败  ")));
  EXPECT_GT(ui.messages[1].size(), L("充值失败  ").size());  // the service's reason follows
  EXPECT_EQ(ui.events.back(), "status:状态条1:1:" + L("余额:") + "110.00");
  EXPECT_EQ(ui.Control(WindowId::kMain, "编辑框卡密"), "JM-DEMO-0004-T8WD");  // refused: kept
}

TEST_F(AccountAgainstService, VersionGatePassesAtTheThirdAttempt) {
  service.SetAcceptedVersion("9.9");
  // Attempts one and two meet version 9.9 and are refused, each followed by a wait. The second
  // wait switches the service to 1.3, so attempt three passes: two waits, three checks, then the
  // login.
  onWait = [this] {
    if (waits == 2) {
      service.SetAcceptedVersion("1.3");
    }
  };
  TypeLogin("demo", "demo123");
  login.OnLoginClicked();
  EXPECT_EQ(waits, 2);
  EXPECT_EQ(Requests("/api/version/check").size(), 3u);
  EXPECT_FALSE(session.token().empty());
}

TEST_F(AccountAgainstService, RefusedVersionOpensTheDownloadSiteAndSendsNoLogin) {
  service.SetAcceptedVersion("9.9");
  settings.DownloadSite = "http://download.example";
  TypeLogin("demo", "demo123");
  login.OnLoginClicked();
  // The gate gives up after five refusals. There are as many waits as checks, so it waits after
  // the last one too.
  EXPECT_EQ(waits, 5);
  EXPECT_EQ(Requests("/api/version/check").size(), 5u);
  EXPECT_TRUE(Requests("/api/auth/login").empty());
  ASSERT_EQ(ui.events.size(), 2u);
  EXPECT_EQ(ui.events[0], "open:http://download.example");
}

}  // namespace
}  // namespace jiema
