// Version check, login, registration, account information, recharge and the bearer check.
#include "sim_fixture.h"
#include "text_util.h"

namespace jiema::sim::testing {
namespace {

using AccountTest = SimTest;

// The change is made on the running service, without a restart. Both searches after it matter: a
// reply that gained 1.4 but still held 1.3 would fail.
TEST_F(AccountTest, VersionReplyHoldsTheAcceptedVersionAndCanBeChanged) {
  auto res = Get("/api/version/check");
  ASSERT_TRUE(res);
  EXPECT_NE(ClientView(res->body).find("1.3"), std::string::npos);
  sim_.SetAcceptedVersion("1.4");
  res = Get("/api/version/check");
  ASSERT_TRUE(res);
  EXPECT_EQ(ClientView(res->body).find("1.3"), std::string::npos);
  EXPECT_NE(ClientView(res->body).find("1.4"), std::string::npos);
}

// Looks at the raw body instead of ClientView, because a decoded view would hide whether the
// characters travelled as escapes.
TEST_F(AccountTest, RepliesAreEscapedAsAServerEncoderWritesThem) {
  auto res = Post("/api/auth/login", "username=demo&password=demo123");
  ASSERT_TRUE(res);
  // The loop variable must be unsigned: where char is signed, a byte such as 0xE7 would be
  // negative and pass the test for less than 0x80.
  for (unsigned char c : res->body)
    EXPECT_LT(c, 0x80) << "non-ASCII byte in " << res->body;
  EXPECT_NE(res->body.find("\\u767b\\u5f55\\u6210\\u529f"), std::string::npos);  // 登录成功
  EXPECT_EQ(res->body.find('\n'), std::string::npos);
  res = Post("/api/project", "platform_id=10&key=", Login());
  ASSERT_TRUE(res);
  EXPECT_EQ(res->body.find('/'), std::string::npos);  // none in the data; the log checks "\/" below
  auto log = Get("/__sim/log");
  ASSERT_TRUE(log);
  EXPECT_NE(log->body.find("\\/api\\/auth\\/login"), std::string::npos);
}

TEST_F(AccountTest, LoginGivesTokenEmailAndBalanceOrSaysWhy) {
  const std::string ok = PostView("/api/auth/login", "username=demo&password=demo123");
  EXPECT_NE(ok.find("登录成功"), std::string::npos);
  EXPECT_FALSE(Between(ok, "token\":\"", "\"").empty());
  EXPECT_EQ(Between(ok, "email\":\"", "\""), "demo@jiema.test");
  EXPECT_EQ(Between(ok, "balance\":\"", "\""), "100.00");
  // The e-mail address works as the account name too.
  EXPECT_FALSE(Login("demo@jiema.test", "demo123").empty());

  struct Case {
    const char* body;
    const char* message;
  };
  // An empty user name is reported like an unknown one, while a wrong password has a message of
  // its own.
  for (const Case& c :
       {Case{"username=demo&password=wrong", "密码错误"}, Case{"username=nobody&password=x", "用户不存在"},
        Case{"username=&password=", "用户不存在"}}) {
    const std::string view = PostView("/api/auth/login", c.body);
    EXPECT_EQ(view.find("登录成功"), std::string::npos) << c.body;
    // The word must be absent altogether, so that a search for the token marker finds nothing in a
    // refusal.
    EXPECT_EQ(view.find("token"), std::string::npos) << c.body;
    EXPECT_EQ(Between(view, "message\":\"", "\""), c.message) << c.body;
  }
}

// Registers with the password in one encoding and logs in with it in another, so the service must
// bring both to the same text. The character 密, for example, arrives as C3 DC in the first request
// and as E5 AF 86 in the second.
TEST_F(AccountTest, RegistrationTakesCp936ValuesAndRefusesTakenNames) {
  // Registration is sent by the system HTTP stack: values are code-page-936 bytes, percent-encoded.
  const std::string password = Utf8ToCp936("密码abc123");
  // Guards the test itself: if the conversion returned its input unchanged, both requests would
  // carry UTF-8 and the rest would prove nothing about CP936.
  ASSERT_NE(password, "密码abc123");
  const std::string body =
      "username=new%40mail.test&password=" + PercentEncode(password) + "&email=new%40mail.test";
  EXPECT_NE(PostView("/api/auth/register", body).find("注册成功"), std::string::npos);
  // Login is sent by the scriptable request object: UTF-8.
  EXPECT_FALSE(Login("new@mail.test", PercentEncode("密码abc123")).empty());

  EXPECT_EQ(Between(PostView("/api/auth/register", body), "message\":\"", "\""), "用户名已存在");
  // The name is a fresh one, so the three-character password is the one thing left to refuse.
  EXPECT_EQ(Between(PostView("/api/auth/register", "username=x%40y.z&password=123&email=x%40y.z"),
                    "message\":\"", "\""),
            "密码长度不能少于6位");
  // Six characters meet the length rule, so this refusal has to come from the empty name or
  // e-mail.
  EXPECT_EQ(PostView("/api/auth/register", "username=&password=123456&email=").find("注册成功"),
            std::string::npos);
}

// The card key is worth 50.00: the balance goes from 100.00 to 150.00 on first use. The same key
// is then sent again along with an unknown and an empty one, and each gets its own message.
TEST_F(AccountTest, RechargeRaisesTheBalanceOncePerCardKey) {
  const std::string token = Login();
  auto info = Get("/api/users/info", token);
  ASSERT_TRUE(info);
  EXPECT_EQ(Between(ClientView(info->body), "balance\":\"", "\""), "100.00");

  EXPECT_NE(PostView("/api/recharge", "key=JM-DEMO-0001-A7K2", token).find("充值成功"), std::string::npos);
  info = Get("/api/users/info", token);
  ASSERT_TRUE(info);
  EXPECT_EQ(Between(ClientView(info->body), "balance\":\"", "\""), "150.00");

  struct Case {
    const char* body;
    const char* message;
  };
  for (const Case& c : {Case{"key=JM-DEMO-0001-A7K2", "卡密已被使用"}, Case{"key=NOPE", "卡密不存在"},
                        Case{"key=", "请输入卡密"}}) {
    const std::string view = PostView("/api/recharge", c.body, token);
    EXPECT_EQ(view.find("充值成功"), std::string::npos) << c.body;
    EXPECT_EQ(Between(view, "message\":\"", "\""), c.message) << c.body;
  }
  // Read from the service directly, after the three refusals, to show that none of them moved the
  // balance.
  EXPECT_EQ(sim_.BalanceOf("demo"), "150.00");
}

// Each endpoint is tried with four bad headers: none, a wrong token, the right token without its
// scheme, and the right token under the wrong scheme. The call with the proper header comes last
// and must give 200, even where number 1 was not rented, so 401 is kept for a failed token check.
TEST_F(AccountTest, EveryEndpointAfterLoginChecksTheBearerToken) {
  const std::string token = Login();
  struct Endpoint {
    const char* method;
    const char* path;
    const char* body;
  };
  const Endpoint endpoints[] = {
      {"GET", "/api/users/info", ""},
      {"POST", "/api/recharge", "key=JM-DEMO-0002-Q9ZX"},
      {"POST", "/api/project", "platform_id=10&key="},
      {"POST", "/api/country", "platform_id=3&key="},
      {"POST", "/api/get/phone",
       "platform_id=10&project_id=1001&virtual=0&phone=&project_name=&project_price=&cny=hk"},
      {"POST", "/api/get/message", "platform_id=10&project_id=1001&phone=1&order_id=1"},
      {"POST", "/api/cancel/phone", "platform_id=10&project_id=1001&phone=1"},
      {"POST", "/api/black/phone", "platform_id=10&project_id=1001&phone=1"},
  };
  for (const Endpoint& e : endpoints) {
    for (const httplib::Headers& headers :
         {httplib::Headers{}, httplib::Headers{{"Authorization", "Bearer nope"}},
          httplib::Headers{{"Authorization", token}},
          httplib::Headers{{"Authorization", "Basic " + token}}}) {
      auto res = std::string(e.method) == "GET"
                     ? client_->Get(e.path, headers)
                     : client_->Post(e.path, headers, e.body, "application/x-www-form-urlencoded");
      ASSERT_TRUE(res) << e.path;
      EXPECT_EQ(res->status, 401) << e.path;
      const std::string view = ClientView(res->body);
      EXPECT_EQ(Between(view, "message\":\"", "\""), "登录已失效，请重新登录") << e.path;
      // The other tests read this word as the mark of success, so a refusal must not contain it in
      // any wording.
      EXPECT_EQ(view.find("成功"), std::string::npos) << e.path;
    }
    auto res = std::string(e.method) == "GET" ? Get(e.path, token) : Post(e.path, e.body, token);
    ASSERT_TRUE(res) << e.path;
    EXPECT_EQ(res->status, 200) << e.path;
  }
  // The client writes the header line without a space after the colon.
  const std::string reply =
      RawExchange(sim_.Port(), "GET /api/users/info HTTP/1.1\r\nHost: x\r\nAuthorization:Bearer " + token +
                                   "\r\nConnection: close\r\n\r\n");
  // Calling rfind with position 0 compares at the start alone, so this asks whether the reply
  // begins with the status line. The request is written by hand to control the exact bytes of the
  // header.
  EXPECT_EQ(reply.rfind("HTTP/1.1 200", 0), 0u) << reply;
}

}  // namespace
}  // namespace jiema::sim::testing
