#include "app/startup.h"

#include <fstream>
#include <random>

#include "account_fixture.h"
#include "app/login_window.h"
#include "app/single_instance.h"
#include "platform/profile_file.h"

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

  // Runs the start with a login the service accepts (account a@b.c, balance 5.5).
  bool LogIn(AppContext& context) {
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
    const bool running = startup.OnMainWindowCreated();
    ui.onModal = nullptr;
    return running;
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
  settings.ApiBaseUrl = "https://svc";
  AppContext context(settings, http.Routines(), folder.path());
  ASSERT_TRUE(LogIn(context));
  for (const auto bar : {"状态条4", "状态条1"}) {
    EXPECT_EQ(ui.Status(bar, 0), L("账号：a@b.c"));
    EXPECT_EQ(ui.Status(bar, 1), L("余额:5.5 点击刷新"));
  }
  for (const std::string& event : ui.events) {
    EXPECT_EQ(event.find(":2:"), std::string::npos) << event;  // nothing to tell: part 2 untouched
  }
  EXPECT_FALSE(ui.endedWith.has_value());
  // The numbers client sends the token of the session.
  context.numbers().CancelPhone("1", "2", 0);
  EXPECT_EQ(http.Requests().back().headers, "Authorization:Bearer t");
}

// What the program runs on with but the user must know is said once, in part 2 of both status bars,
// every such fault in one text.
TEST_F(StartupTest, FaultsOfTheStartAreToldInStatusPartTwo) {
  const auto notAFolder = folder.path() / "a file";
  std::ofstream(notAFolder) << "x";
  const auto missingCaFile = folder.path() / "missing.pem";
  // Where the system keeps no private folder, any folder is fine (nothing to refuse).
  const bool foldersChecked = !PrepareConfigFolder(notAFolder).empty();
  const std::string inClear = "接口地址不是https，密码与令牌以明文传输";
  const std::string folderRefused =
      "配置文件夹不可用，账号与密码不会保存：" + notAFolder.string() + " is no folder";
  const std::string caUnread = "证书文件未加入信任，只信任系统的证书：the certificate file " +
                               missingCaFile.string() + " (CaFile) cannot be read";
  struct Case {
    const char* api;
    bool refusedFolder;
    bool unreadableCaFile;
    std::string shown;  // UTF-8
  } const cases[] = {
      {"http://svc", false, false, "当前状态：" + inClear},
      {"https://svc", true, false, "当前状态：" + folderRefused},
      {"https://svc", false, true, "当前状态：" + caUnread},
      {"http://svc", true, true, "当前状态：" + inClear + "；" + folderRefused + "；" + caUnread},
  };
  for (const Case& c : cases) {
    if (c.refusedFolder && !foldersChecked) {
      continue;
    }
    SCOPED_TRACE(c.shown);
    Settings settings = DefaultSettings();
    settings.ApiBaseUrl = c.api;
    settings.CaFile = c.unreadableCaFile ? missingCaFile.string() : "";
    AppContext context(settings, http.Routines(), c.refusedFolder ? notAFolder : folder.path());
    ASSERT_TRUE(LogIn(context));
    for (const auto bar : {"状态条4", "状态条1"}) {
      EXPECT_EQ(ui.Status(bar, 2), L(c.shown));
    }
  }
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
