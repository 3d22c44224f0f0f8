#include "app/login_window.h"

#include "account_fixture.h"

namespace jiema {
namespace {

using testing::L;

// The token is spliced in unescaped, so it must hold no quote or backslash.
std::string LoginSuccess(std::string_view token = "tok-1") {
  return L(R"({"code":200,"message":"登录成功","data":{"token":")") + std::string(token) +
         R"(","email":"a@b.c","balance":"12.50"}})";
}

class LoginWindowTest : public testing::AccountFixture {
 protected:
  void Type(std::string_view accountText, std::string_view password) {
    ui.Control(WindowId::kLogin, "编辑框1") = accountText;
    ui.Control(WindowId::kLogin, "编辑框2") = password;
  }
  // The version check goes through the same fake service, so the filter on the address keeps it
  // out of the counts.
  std::vector<testing::RecordedRequest> LoginRequests() {
    std::vector<testing::RecordedRequest> out;
    for (const auto& r : http.Requests()) {
      if (r.url.ends_with("/api/auth/login")) {
        out.push_back(r);
      }
    }
    return out;
  }

  // The gate must stay above the window: members are built in declaration order, and the window is
  // handed the gate when it is built.
  VersionGate gate = Gate();
  LoginWindow window{account, credentials, gate, ui};
};

TEST_F(LoginWindowTest, SuccessFillsTheSessionClosesTheWindowAndSavesTheCredentials) {
  http.Reply("1.3");
  http.Reply(LoginSuccess());
  Type("a@b.c", "p&ss=1+");
  window.OnLoginClicked();

  EXPECT_EQ(session.token(), "tok-1");
  EXPECT_EQ(session.email(), "a@b.c");
  EXPECT_EQ(session.balance(), "12.50");
  EXPECT_EQ(ui.events, std::vector<std::string>{"close:login"});
  const auto login = LoginRequests();
  ASSERT_EQ(login.size(), 1u);
  EXPECT_EQ(login[0].routine, "object");
  EXPECT_EQ(login[0].url, "http://svc/api/auth/login");
  EXPECT_EQ(login[0].method, kHttpPost);
  // In the form body @ becomes %40, & %26, = %3D and + %2B. A bare & would end the password field
  // early, and a bare + would be read as a space.
  EXPECT_EQ(login[0].body, "username=a%40b.c&password=p%26ss%3D1%2B");
  EXPECT_EQ(login[0].headers, "");
  EXPECT_EQ(login[0].timeoutSeconds, 3);
  EXPECT_TRUE(login[0].wantedHeaders);

  const SavedCredentials saved = credentials.Load();
  EXPECT_EQ(saved.account, "a@b.c");
  EXPECT_EQ(saved.password, "p&ss=1+");
}

TEST_F(LoginWindowTest, ATokenThatCannotGoIntoAHeaderFailsTheSignIn) {
  // As sent (the reply's \u escapes are undone before the token is read) and as read.
  const std::vector<std::string> tokens{"tok\r\nX-Injected: 1",
                                        "tok\\u000d\\u000aX-Injected: 1",
                                        "tok\\u000aA",
                                        "tok\\u000dA",
                                        "tok\tA",
                                        "tok\x7f",
                                        "tok\x1b[2J",
                                        L("令牌")};
  std::string token;
  http.fallback = [&token](const testing::RecordedRequest& request) {
    return request.url.ends_with("/api/auth/login") ? LoginSuccess(token) : std::string("1.3");
  };
  Type("a@b.c", "pw");
  for (const std::string& refused : tokens) {
    token = refused;
    ui.events.clear();
    window.OnLoginClicked();
    EXPECT_EQ(session.token(), "") << token;
    EXPECT_EQ(ui.events, std::vector<std::string>{"message:" + L("信息：") + ":" +
                                                  L("登录失败：服务器返回的令牌含有不可用的字符")})
        << token;
    EXPECT_EQ(credentials.Load().account, "") << token;  // nothing saved
  }
  token = "eyJ0eXAi.J9-_~+/= x";  // every printable character may
  window.OnLoginClicked();
  EXPECT_EQ(session.token(), "eyJ0eXAi.J9-_~+/= x");
}

TEST_F(LoginWindowTest, RefusalShowsTheServiceMessageAfterTwoAttempts) {
  http.Reply("1.3");
  // Queued twice because even a clear refusal is tried once more; the user still sees a single
  // message.
  const std::string refusal = L(R"({"code":401,"message":"密码错误"})");
  http.Reply(refusal);
  http.Reply(refusal);
  Type("a@b.c", "wrong");
  window.OnLoginClicked();

  EXPECT_EQ(LoginRequests().size(), 2u);
  EXPECT_EQ(ui.events, std::vector<std::string>{"message:" + L("信息：") + ":" + L("密码错误")});
  EXPECT_EQ(session.token(), "");
  EXPECT_EQ(credentials.Load().account, "");  // nothing saved
}

TEST_F(LoginWindowTest, UnreachableServiceShowsAnEmptyMessage) {
  http.Reply("1.3");
  Type("a@b.c", "pw");
  window.OnLoginClicked();
  EXPECT_EQ(LoginRequests().size(), 2u);
  EXPECT_EQ(ui.events, std::vector<std::string>{"message:" + L("信息：") + ":"});
}

// A request that got no answer says why when the user can act on it: the server's certificate or TLS
// versions, or the service answering 5xx. A reply with the service's own message shows that message.
TEST_F(LoginWindowTest, FailedRequestTellsTheCertificateOrTheServiceFailure) {
  using F = platform::TransportFailure;
  const std::string page = "<html><body>502 Bad Gateway</body></html>";
  const std::string refusal = L(R"({"code":503,"message":"维护中"})");
  const struct {
    F failure;
    const char* status;
    std::string reply;
    std::string shown;
  } cases[] = {
      {F::kCertificateUntrusted, "", "", L("证书不受信任（svc）")},
      {F::kCertificateNameMismatch, "", "", L("证书与服务地址不符（svc）")},
      {F::kCertificateExpired, "", "", L("证书已过期（svc）")},
      {F::kTlsVersion, "", "", L("TLS 版本不被支持（svc）")},
      {F::kNone, "HTTP/1.1 502 Bad Gateway\r\nServer: x\r\n", page, L("服务暂时无法应答（svc，HTTP 502）")},
      {F::kNone, "HTTP/1.1 503 Service Unavailable\r\n", refusal, L("维护中")},
      {F::kNone, "HTTP/1.1 404 Not Found\r\n", page, ""},
      {F::kOther, "", "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shown);
    ui.events.clear();
    http.Reply("1.3");
    http.fallback = [&c](const testing::RecordedRequest&) { return c.reply; };
    http.failure = c.failure;
    http.headerBlock = c.status;
    Type("a@b.c", "pw");
    window.OnLoginClicked();
    EXPECT_EQ(ui.events, std::vector<std::string>{"message:" + L("信息：") + ":" + c.shown});
    EXPECT_EQ(session.token(), "");
  }
}

TEST_F(LoginWindowTest, SecondAttemptReadsTheBoxesAgain) {
  http.Reply("1.3");
  // The queued "1.3" serves the version check, so this runs for the login requests only. The first
  // body is already built when the box changes, and the empty reply makes that attempt fail, which
  // leads to the second one.
  http.fallback = [&](const testing::RecordedRequest&) {
    Type("a@b.c", "second");  // the user typed while the first request was under way
    return std::string();
  };
  Type("a@b.c", "first");
  window.OnLoginClicked();
  const auto login = LoginRequests();
  ASSERT_EQ(login.size(), 2u);
  EXPECT_EQ(login[0].body, "username=a%40b.c&password=first");
  EXPECT_EQ(login[1].body, "username=a%40b.c&password=second");
}

TEST_F(LoginWindowTest, EmptyBoxesAskForInputAndSendNothing) {
  for (const auto& [accountText, password] : {std::pair{"", "pw"}, std::pair{"a@b.c", ""}}) {
    // Without this the second round would still hold the message of the first.
    ui.events.clear();
    Type(accountText, password);
    window.OnLoginClicked();
    EXPECT_EQ(ui.events, std::vector<std::string>{"message:" + L("信息：") + ":" + L("请输入账号或密码")});
  }
  // Not even the version check is sent: the boxes are looked at before it.
  EXPECT_TRUE(http.Requests().empty());
}

TEST_F(LoginWindowTest, RefusedVersionStopsBeforeTheLogin) {
  http.fallback = [](const testing::RecordedRequest&) { return std::string("1.4"); };
  Type("a@b.c", "pw");
  window.OnLoginClicked();
  EXPECT_TRUE(LoginRequests().empty());
  EXPECT_EQ(session.token(), "");
  EXPECT_TRUE(ui.closed.empty());
}

TEST_F(LoginWindowTest, VersionCheckOnAnUntrustedCertificateSaysSoInsteadOfTheUpdateMessage) {
  http.failure = platform::TransportFailure::kCertificateUntrusted;
  Type("a@b.c", "pw");
  window.OnLoginClicked();
  EXPECT_TRUE(LoginRequests().empty());
  EXPECT_EQ(ui.events, std::vector<std::string>{"message:" + L("信息：") + ":" + L("证书不受信任（svc）")});
}

TEST_F(LoginWindowTest, CreationShowsTheSavedCredentials) {
  ASSERT_TRUE(credentials.Save(L("用户@b.c"), L("密码&1")));
  window.OnCreated();
  EXPECT_EQ(ui.Control(WindowId::kLogin, "编辑框1"), L("用户@b.c"));
  EXPECT_EQ(ui.Control(WindowId::kLogin, "编辑框2"), L("密码&1"));
}

}  // namespace
}  // namespace jiema
