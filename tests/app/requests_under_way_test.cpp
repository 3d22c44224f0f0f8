// The windows' logic while its requests are under way: the runner holds each request until the test
// lets it run, as a slow service would, while the window goes on taking clicks.
#include <deque>
#include <memory>
#include <optional>
#include <utility>

#include "account_fixture.h"
#include "app/balance_and_recharge.h"
#include "app/login_window.h"
#include "app/register_window.h"

namespace jiema {
namespace {

using testing::L;

// Keeps requests until RunNext: the request, then its continuation, as the window thread would see
// them one after the other.
class HeldRequests final : public RequestRunner {
 public:
  void Run(Request request, Done done) override { held_.emplace_back(std::move(request), std::move(done)); }
  bool RunNext() {
    if (held_.empty()) {
      return false;
    }
    auto [request, done] = std::move(held_.front());
    held_.pop_front();
    done(request());
    return true;
  }
  void RunAll() {
    while (RunNext()) {
    }
  }
  std::size_t Held() const { return held_.size(); }

 private:
  std::deque<std::pair<Request, Done>> held_;
};

class RequestsUnderWayTest : public testing::AccountFixture {
 protected:
  RequestsUnderWayTest() { session.SetLogin("tok", "a@b.c", "1.00"); }

  HeldRequests held;
  VersionGate gate = Gate();
};

// Each action: a second click while it is under way sends nothing more, its control is greyed out
// until the last reply of the action, and the requests are those of the action run at once.
TEST_F(RequestsUnderWayTest, ASecondClickWhileUnderWayStartsNothing) {
  LoginWindow login{account, credentials, gate, ui, held};
  RegisterWindow registration{account, ui, held};
  BalanceAndRecharge balance{account, ui, held};
  struct Action {
    const char* name;
    std::function<void()> click;
    WindowId window;
    std::string_view control;
    std::vector<std::string> replies;  // in the order the action asks
    std::size_t requests;
  };
  const std::string loginOk = L(R"({"message":"登录成功","token":"t2","email":"e","balance":"3"})");
  const Action actions[] = {
      {"login",
       [&] { login.OnLoginClicked(); },
       WindowId::kLogin,
       LoginWindow::kLoginButton,
       {"1.3", loginOk},
       2},
      {"register",
       [&] { registration.OnRegisterClicked(); },
       WindowId::kRegister,
       RegisterWindow::kRegisterButton,
       {L("注册成功")},
       1},
      {"recharge",
       [&] { balance.OnRechargeClicked(); },
       WindowId::kMain,
       BalanceAndRecharge::kRechargeButton,
       {L("充值成功"), R"({"balance":"9.00"})"},
       2},
  };
  ui.Control(WindowId::kLogin, LoginWindow::kAccountBox) = "a@b.c";
  ui.Control(WindowId::kLogin, LoginWindow::kPasswordBox) = "pw";
  ui.Control(WindowId::kRegister, RegisterWindow::kUserBox) = "u";
  ui.Control(WindowId::kMain, BalanceAndRecharge::kCardKeyBox) = "KEY";
  for (const Action& action : actions) {
    for (const std::string& reply : action.replies) {
      http.Reply(reply);
    }
    const std::size_t before = http.Requests().size();
    action.click();
    EXPECT_FALSE(ui.Enabled(action.window, action.control)) << action.name;
    action.click();
    EXPECT_EQ(held.Held(), 1u) << action.name;
    for (std::size_t i = 1; i < action.requests; ++i) {
      ASSERT_TRUE(held.RunNext()) << action.name;
      EXPECT_FALSE(ui.Enabled(action.window, action.control)) << action.name;
      action.click();
    }
    ASSERT_TRUE(held.RunNext()) << action.name;
    EXPECT_TRUE(ui.Enabled(action.window, action.control)) << action.name;
    held.RunAll();  // what follows an action's end (the login saves its credentials)
    EXPECT_EQ(http.Requests().size() - before, action.requests) << action.name;
  }
  EXPECT_EQ(session.token(), "t2");
  EXPECT_EQ(credentials.Load().password, "pw");
  EXPECT_EQ(ui.Status("状态条4", 1), L("余额:") + "9.00");
  EXPECT_EQ(ui.messages, (std::vector<std::string>{L("注册成功，，账号：") + "u", L("充值成功")}));
}

// The user types while the version gate and the first attempt are under way: each attempt reads the
// boxes when it starts.
TEST_F(RequestsUnderWayTest, EachLoginAttemptReadsTheBoxesWhenItStarts) {
  LoginWindow login{account, credentials, gate, ui, held};
  http.Reply("1.3");
  ui.Control(WindowId::kLogin, LoginWindow::kAccountBox) = "a@b.c";
  ui.Control(WindowId::kLogin, LoginWindow::kPasswordBox) = "first";
  login.OnLoginClicked();
  ui.Control(WindowId::kLogin, LoginWindow::kPasswordBox) = "second";
  held.RunNext();  // the gate
  ui.Control(WindowId::kLogin, LoginWindow::kPasswordBox) = "third";
  held.RunAll();
  const auto requests = http.Requests();
  ASSERT_EQ(requests.size(), 3u);
  EXPECT_EQ(requests[1].body, "username=a%40b.c&password=second");
  EXPECT_EQ(requests[2].body, "username=a%40b.c&password=third");
}

// A window closed while its request runs: the reply arrives later and changes nothing.
TEST_F(RequestsUnderWayTest, AReplyAfterTheWindowWentChangesNothing) {
  http.Reply("1.3");
  http.Reply(L(R"({"message":"登录成功","token":"late"})"));
  http.Reply(R"({"balance":"7.00"})");
  ui.Control(WindowId::kLogin, LoginWindow::kAccountBox) = "a@b.c";
  ui.Control(WindowId::kLogin, LoginWindow::kPasswordBox) = "pw";
  {
    LoginWindow login{account, credentials, gate, ui, held};
    login.OnLoginClicked();
    held.RunNext();
  }
  {
    BalanceAndRecharge balance{account, ui, held};
    balance.OnStatusBarClicked(BalanceAndRecharge::kPanelTwoStatusBar);
    balance.OnStatusBarClicked(BalanceAndRecharge::kPanelTwoStatusBar);  // under way: not sent again
    EXPECT_EQ(held.Held(), 2u);
  }
  held.RunAll();
  EXPECT_EQ(session.token(), "tok");
  EXPECT_EQ(session.balance(), "1.00");
  EXPECT_TRUE(ui.events.empty());
  EXPECT_EQ(credentials.Load().account, "");
}

}  // namespace
}  // namespace jiema
