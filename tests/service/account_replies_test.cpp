#include "service/account_replies.h"

#include <gtest/gtest.h>

#include "text/cp936.h"

namespace jiema {
namespace {

std::string L(std::string_view utf8) {
  return Utf8ToCp936(utf8);
}

TEST(AccountRepliesTest, LoginRepliesGiveTheSessionOrTheServicesMessage) {
  const struct {
    const char* name;
    const char* reply;  // UTF-8, escapes decoded
    bool succeeded;
    bool hasToken;
    const char* token;
    const char* email;
    const char* balance;
    const char* message;
  } cases[] = {
      {"signed in",
       R"({"code":200,"message":"登录成功","data":{"token":"t0k","username":"me","email":"me@x.cn","balance":"12.50"}})",
       true, true, "t0k", "me@x.cn", "12.50", "登录成功"},
      {"signed in without a token", R"({"code":200,"message":"登录成功","data":null})", true, false, "", "",
       "", "登录成功"},
      {"refused", R"({"code":401,"message":"账号或密码错误","data":null})", false, false, "", "", "",
       "账号或密码错误"},
      {"no reply", "", false, false, "", "", "", ""},
  };
  for (const auto& c : cases) {
    const LoginReply read = ReadLoginReply(L(c.reply));
    EXPECT_EQ(read.succeeded, c.succeeded) << c.name;
    EXPECT_EQ(read.hasToken, c.hasToken) << c.name;
    EXPECT_EQ(read.token, c.token) << c.name;
    EXPECT_EQ(read.email, c.email) << c.name;
    EXPECT_EQ(read.balance, c.balance) << c.name;
    EXPECT_EQ(read.message, L(c.message)) << c.name;
  }
}

TEST(AccountRepliesTest, BalanceRechargeAndRegistrationReplies) {
  EXPECT_EQ(ReadBalance(L(R"({"code":200,"message":"获取成功","data":{"username":"me","balance":"3.20"}})")),
            "3.20");
  EXPECT_EQ(ReadBalance(""), "");  // an unreachable service blanks the balance

  const RechargeReply charged =
      ReadRechargeReply(L(R"({"code":200,"message":"充值成功","data":{"amount":"10.00"}})"));
  EXPECT_TRUE(charged.succeeded);
  const RechargeReply refused = ReadRechargeReply(L(R"({"code":400,"message":"卡密无效","data":null})"));
  EXPECT_FALSE(refused.succeeded);
  EXPECT_EQ(refused.message, L("卡密无效"));

  EXPECT_TRUE(RegistrationSucceeded(L(R"({"code":200,"message":"注册成功","data":{"username":"me"}})")));
  EXPECT_FALSE(RegistrationSucceeded(L(R"({"code":400,"message":"用户名已存在","data":null})")));
}

}  // namespace
}  // namespace jiema
