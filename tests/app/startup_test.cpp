#include "app/startup.h"

#include <random>

#include "account_fixture.h"
#include "app/login_window.h"
#include "app/single_instance.h"

namespace jiema {
namespace {

using testing::L;

class StartupTest : public ::testing::Test {
 protected:
  StartupHooks Hooks() {
    StartupHooks hooks;
    hooks.attachSkin = [this] { order.push_back("skin"); };
    hooks.restrictToFirstProcessor = [this] {
      order.push_back("affinity");
      return true;
    };
    // A name of its own, so that a running client or a parallel test run is not in the way.
    hooks.instanceName = "jiema-startup-test-" + std::to_string(std::random_device()());
    return hooks;
  }

  testing::FakeHttp http;
  testing::FakeUi ui;
  testing::TempFolder folder;
  std::vector<std::string> order;
};

TEST_F(StartupTest, LoginWindowClosedWithoutLoginEndsTheProgram) {
  AppContext context(DefaultSettings(), http.Routines(), folder.path());
  ui.onModal = [&](WindowId) { order.push_back("login"); };
  StartupController startup(context, ui, Hooks());
  EXPECT_FALSE(startup.OnMainWindowCreated());
  EXPECT_EQ(order, (std::vector<std::string>{"skin", "affinity", "login"}));
  EXPECT_EQ(ui.events, (std::vector<std::string>{"modal:login", "end:0"}));
}

TEST_F(StartupTest, SuccessfulLoginFillsBothStatusBars) {
  Settings settings = DefaultSettings();
  settings.ApiBaseUrl = "http://svc";
  AppContext context(settings, http.Routines(), folder.path());
  http.Reply("1.3");
  http.Reply(L(R"({"message":"登录成功","data":{"token":"t","email":"a@b.c","balance":"5.5"}})"));
  VersionGate gate(context.account(), ui, [] {});
  LoginWindow login(context.account(), context.credentials(), gate, ui);
  ui.onModal = [&](WindowId) {
    ui.Control(WindowId::kLogin, "编辑框1") = "a@b.c";
    ui.Control(WindowId::kLogin, "编辑框2") = "pw";
    login.OnLoginClicked();
  };
  StartupController startup(context, ui, Hooks());
  ASSERT_TRUE(startup.OnMainWindowCreated());
  for (const auto bar : {"状态条4", "状态条1"}) {
    EXPECT_EQ(ui.Status(bar, 0), L("账号：a@b.c"));
    EXPECT_EQ(ui.Status(bar, 1), L("余额:5.5 点击刷新"));
    EXPECT_EQ(ui.Status(bar, 2), SecretsInClearStatusText());  // http://svc: said once, at the start
  }
  EXPECT_FALSE(ui.endedWith.has_value());
  // The numbers client sends the token of the session.
  context.numbers().CancelPhone("1", "2", 0);
  EXPECT_EQ(http.Requests().back().headers, "Authorization:Bearer t");
}

TEST(AppContext, DestroysAdoptedObjectsInOrderThenReleasesTheSession) {
  testing::FakeHttp http;
  testing::TempFolder folder;
  std::vector<std::string> log;
  struct Recorder {
    // A constructor of its own: clang 14 has no parenthesised aggregate initialisation.
    Recorder(std::vector<std::string>* l, std::string n, Session* s)
        : log(l), name(std::move(n)), session(s) {}
    std::vector<std::string>* log;
    std::string name;
    Session* session;
    ~Recorder() { log->push_back(name + (session->token().empty() ? ":no session" : ":session")); }
  };
  {
    AppContext context(DefaultSettings(), http.Routines(), folder.path());
    context.session().SetLogin("t", "e", "b");
    for (const char* name : {"lock", "pool", "thread", "library"}) {
      context.Adopt(std::make_shared<Recorder>(&log, name, &context.session()));
    }
  }
  EXPECT_EQ(log,
            (std::vector<std::string>{"lock:session", "pool:session", "thread:session", "library:session"}));
}

}  // namespace
}  // namespace jiema
