#include "service/number_replies.h"

#include <gtest/gtest.h>

#include "service/number_api_client.h"
#include "text/cp936.h"

namespace jiema {
namespace {

std::string L(std::string_view utf8) {
  return Utf8ToCp936(utf8);
}

struct RentCase {
  const char* name;
  const char* result;  // UTF-8, as GetPhone returns it after conversion
  int selector;
  bool succeeded;
  bool namesNumber;
  bool serviceObject;
  const char* phone;
  const char* orderId;
  const char* city;
  const char* message;
};

TEST(NumberRepliesTest, RentResultsGiveTheirPiecesOrTheServicesMessage) {
  const RentCase cases[] = {
      {"a channel's rent", "85260000001|1001|香港|成功", 4, true, true, false, "85260000001", "1001", "香港",
       ""},
      {"the country platform's rent", "+15550001001|77|成功", kCountrySelector, true, true, false,
       "+15550001001", "77", "", ""},
      {"three pieces on a channel", "+15550001001|77|成功", 4, true, false, false, "+15550001001", "77",
       "成功", ""},
      {"no phone", "|12|HK|成功", 0, true, false, false, "", "12", "HK", ""},
      {"a piece too many", "1|2|3|成功|4", 1, true, false, false, "1", "2", "3", ""},
      {"a refusal", R"({"code":400,"message":"余额不足"})", 4, false, false, true, "", "", "", "余额不足"},
      {"a refusal without a message", R"({"code":500})", kCountrySelector, false, false, true, "", "", "",
       ""},
      {"bytes cut short", R"({"code":500,"message":"Inter)", 2, false, false, false, "", "", "", ""},
      {"a proxy's page", "<html>502 Bad Gateway</html>", 2, false, false, false, "", "", "", ""},
  };
  for (const RentCase& c : cases) {
    const RentResult read = ReadRentResult(L(c.result), c.selector);
    EXPECT_TRUE(read.answered) << c.name;
    EXPECT_EQ(read.succeeded, c.succeeded) << c.name;
    EXPECT_EQ(read.namesNumber, c.namesNumber) << c.name;
    EXPECT_EQ(read.serviceObject, c.serviceObject) << c.name;
    EXPECT_EQ(read.phone, L(c.phone)) << c.name;
    EXPECT_EQ(read.orderId, L(c.orderId)) << c.name;
    EXPECT_EQ(read.city, L(c.city)) << c.name;
    EXPECT_EQ(read.message, L(c.message)) << c.name;
  }
  const RentResult none = ReadRentResult("", 4);
  EXPECT_FALSE(none.answered);
  EXPECT_FALSE(none.succeeded || none.serviceObject);
}

struct PollCase {
  const char* name;
  const char* reply;  // UTF-8, escapes decoded
  int selector;
  bool delivered;
  const char* code;
  const char* sms;
  bool smsFound;
};

TEST(NumberRepliesTest, PollRepliesGiveCodeAndTextInTheFormOfTheirPlatform) {
  const PollCase cases[] = {
      {"a channel's SMS",
       R"({"code":200,"message":"获取成功","data":{"code":"163052","message":"[WhatsApp] Your code is 163052"}})",
       4, true, "163052", "[WhatsApp] Your code is 163052", true},
      {"Chinese text",
       R"({"code":200,"message":"获取成功","data":{"code":"4321","message":"【银行】验证码 4321，请勿泄露"}})",
       1, true, "4321", "【银行】验证码 4321，请勿泄露", true},
      {"quotes inside the text",
       R"({"code":200,"message":"获取成功","data":{"code":"55","message":"say "hi": 55"}})", 0, true, "55",
       R"(say "hi": 55)", true},
      {"a code without text", R"({"code":200,"message":"获取成功","data":{"code":"1234"}})", 2, true, "1234",
       "", false},
      {"still waiting", R"({"code":0,"message":"wait"})", 4, false, "", "", false},
      {"the country platform's SMS",
       R"({"code":200,"message":"4321","msg":"获取成功","data":{"sms":"code 4321"}})", kCountrySelector, true,
       "4321", "code 4321", true},
      {"a brace inside the text", R"({"code":200,"message":"9","msg":"获取成功","data":{"sms":"a}b"}})",
       kCountrySelector, true, "9", "a}b", true},
      {"two members, shown as read",
       R"({"code":200,"message":"9","msg":"获取成功","data":{"sms":"x","from":"y"}})", kCountrySelector, true,
       "9", R"(sms":"x","from":"y")", true},
      {"an empty object", R"({"code":200,"message":"9","msg":"获取成功","data":{}})", kCountrySelector, true,
       "9", "", false},
      {"no reply", "", kCountrySelector, false, "", "", false},
  };
  for (const PollCase& c : cases) {
    const PollReply read = ReadPollReply(L(c.reply), c.selector);
    EXPECT_EQ(read.delivered, c.delivered) << c.name;
    EXPECT_EQ(read.code, L(c.code)) << c.name;
    EXPECT_EQ(read.sms, L(c.sms)) << c.name;
    EXPECT_EQ(read.smsFound, c.smsFound) << c.name;
  }
}

TEST(NumberRepliesTest, ReturnRepliesSayWhetherTheServiceTookTheNumberBack) {
  const struct {
    const char* reply;
    bool succeeded;
    const char* message;
  } cases[] = {
      {R"({"code":200,"message":"释放成功"})", true, "释放成功"},
      {R"({"code":400,"message":"订单已完成，无需释放"})", false, "订单已完成，无需释放"},
      {R"({"code":500,"message":"Internal Server Error"})", false, "Internal Server Error"},
      {"<html>502 Bad Gateway</html>", false, ""},
      {"", false, ""},
  };
  for (const auto& c : cases) {
    const ReturnReply read = ReadReturnReply(L(c.reply));
    EXPECT_EQ(read.succeeded, c.succeeded) << c.reply;
    EXPECT_EQ(read.message, L(c.message)) << c.reply;
  }
}

}  // namespace
}  // namespace jiema
