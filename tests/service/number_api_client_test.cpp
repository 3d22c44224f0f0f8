#include "service/number_api_client.h"

#include <gtest/gtest.h>

#include "service/form_body.h"
#include "support/fake_http.h"
#include "text/cp936.h"

namespace jiema {
namespace {

using testing::FakeHttp;

// The literals here are UTF-8, while the client takes and returns code page 936 text, so non-ASCII
// arguments and expected results pass through this.
std::string L(std::string_view utf8) {
  return Utf8ToCp936(utf8);
}

class NumberApiClientTest : public ::testing::Test {
 protected:
  FakeHttp http_;
  std::string token_ = "tok1";
  NumberApiClient client_{"http://127.0.0.1:9", [this] { return token_; }, http_.Routines()};
};

struct GetPhoneCase {
  const char* name;
  int selector;
  int realCard;
  int phoneGiven;
  const char* phone;
  const char* body;
};

// Bodies of the rent request after encoding: keys, order and separators as the service expects,
// every value percent-encoded as UTF-8 (HttpObjectFetch sends text bodies as UTF-8).
TEST_F(NumberApiClientTest, GetPhoneBodies) {
  const GetPhoneCase cases[] = {
      {"platform 8, real card", 1, 1, 0, "",
       "platform_id=8&project_id=1001&virtual=&phone=&project_name=%E5%BE%AE%E4%BF%A1&project_price=0.5&cny="
       "C1"},
      {"platform 9, real card", 2, 1, 0, "",
       "platform_id=9&project_id=1001&virtual=0&phone=&project_name=%E5%BE%AE%E4%BF%A1&project_price=0.5&cny="
       "C1"},
      {"platform 9, virtual", 2, 0, 0, "",
       "platform_id=9&project_id=1001&virtual=&phone=&project_name=%E5%BE%AE%E4%BF%A1&project_price=0.5&cny="
       "C1"},
      {"platform 2, real card", 0, 1, 0, "",
       "platform_id=2&project_id=1001&virtual=0&phone=&project_name=%E5%BE%AE%E4%BF%A1&project_price=0.5&cny="
       "C1"},
      {"platform 2, virtual", 0, 0, 0, "",
       "platform_id=2&project_id=1001&virtual=0&phone=&project_name=%E5%BE%AE%E4%BF%A1&project_price=0.5&cny="
       "C1"},
      {"platform 10, flag 2 counts as not set", 4, 2, 0, "",
       "platform_id=10&project_id=1001&virtual=&phone=&project_name=%E5%BE%AE%E4%BF%A1&project_price=0.5&cny="
       "C1"},
      {"phone given: the plus sign is encoded", 4, 1, 1, "+85200000001",
       "platform_id=10&project_id=1001&virtual=0&phone=%2B85200000001&project_name=%E5%BE%AE%E4%BF%A1&"
       "project_"
       "price=0.5&cny=C1"},
      {"phone passed but not given", 1, 0, 0, "+85200000001",
       "platform_id=8&project_id=1001&virtual=&phone=&project_name=%E5%BE%AE%E4%BF%A1&project_price=0.5&cny="
       "C1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FakeHttp local;
    NumberApiClient one(
        "http://h", [] { return std::string("t"); }, local.Routines());
    one.GetPhone("1001", c.selector, c.realCard, c.phoneGiven, c.phone, L("微信"), "0.5", "C1");
    ASSERT_EQ(local.Requests().size(), 1u);
    EXPECT_EQ(local.Requests()[0].body, c.body);
  }
}

TEST_F(NumberApiClientTest, PanelTwoSendsOnlyProjectAndCountry) {
  client_.GetPhone("7", 3, 0, 0, "", "US", "0.5", "C1");
  client_.GetMessage("7", "+1555", 3, "123", L("微信"), "0.5");
  const auto requests = http_.Requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].body, "platform_id=3&project_id=7&cny=US");
  EXPECT_EQ(requests[1].body, "platform_id=3&project_id=7&phone=%2B1555&order_id=123");
}

TEST_F(NumberApiClientTest, RequestsCarryTheTokenOfTheMomentAndUseTheirRoutine) {
  client_.GetPhone("1", 0, 0, 0);
  token_ = "tok2";
  client_.GetMessage("1", "138", 0, "9", "a&b=c", "1%");
  client_.CancelPhone("1", "138", 1);
  client_.BlackPhone("1", "138", 4);
  const auto r = http_.Requests();
  ASSERT_EQ(r.size(), 4u);
  const char* expected[][4] = {
      {"object", "http://127.0.0.1:9/api/get/phone", "Authorization:Bearer tok1",
       "platform_id=2&project_id=1&virtual=0&phone=&project_name=&project_price=&cny="},
      {"object", "http://127.0.0.1:9/api/get/message", "Authorization:Bearer tok2",
       "platform_id=2&project_id=1&phone=138&order_id=9&project_name=a%26b%3Dc&project_price=1%25"},
      {"fetch", "http://127.0.0.1:9/api/cancel/phone", "Authorization:Bearer tok2",
       "platform_id=8&project_id=1&phone=138"},
      {"fetch", "http://127.0.0.1:9/api/black/phone", "Authorization:Bearer tok2",
       "platform_id=10&project_id=1&phone=138"},
  };
  for (std::size_t i = 0; i < r.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(r[i].routine, expected[i][0]);
    EXPECT_EQ(r[i].url, expected[i][1]);
    EXPECT_EQ(r[i].method, kHttpPost);
    EXPECT_EQ(r[i].headers, expected[i][2]);
    EXPECT_EQ(r[i].body, expected[i][3]);
    // Only the rent waits for its reply to the request's deadline: the service may charge it however
    // late it answers.
    EXPECT_EQ(r[i].waitsToDeadline, i == 0);
  }
}

// HttpFetch sends the body's bytes as they are, so its values are encoded from code page 936.
TEST_F(NumberApiClientTest, ReleaseBodiesEncodeCodePage936Bytes) {
  client_.CancelPhone(L("项目"), "+1 2", 3);
  EXPECT_EQ(http_.Requests().at(0).body, "platform_id=3&project_id=%CF%EE%C4%BF&phone=%2B1+2");
}

TEST_F(NumberApiClientTest, UnknownSelectorSendsNothing) {
  for (const int selector : {-1, 5, 100}) {
    EXPECT_EQ(client_.GetPhone("1", selector, 1, 0), "");
    EXPECT_EQ(client_.GetMessage("1", "2", selector), "");
    EXPECT_EQ(client_.CancelPhone("1", "2", selector), "");
    EXPECT_EQ(client_.BlackPhone("1", "2", selector), "");
  }
  EXPECT_TRUE(http_.Requests().empty());
  EXPECT_FALSE(PlatformId(5).has_value());
  EXPECT_EQ(PlatformId(4), 10);
}

struct ResultCase {
  const char* name;
  int selector;
  const char* reply;   // UTF-8; the service escapes non-ASCII as \uXXXX
  const char* result;  // UTF-8
};

TEST_F(NumberApiClientTest, GetPhoneResults) {
  const ResultCase cases[] = {
      {"panel one", 0,
       R"({"code":200,"message":"\u83b7\u53d6\u6210\u529f","data":{"phone":"+85200000002","city":"HK","order_id":123}})",
       "+85200000002|123|HK|成功"},
      {"panel two", 3,
       R"({"message":"\u83b7\u53d6\u6210\u529f","data":{"id":5,"phone":"+85200000002","order_id":123,"x":1}})",
       "+85200000002|123|成功"},
      {"missing fields leave empty pieces", 1, R"({"message":"获取成功"})", "|||成功"},
      {"refusal comes back unchanged", 2, R"({"message":"\u4f59\u989d\u4e0d\u8db3","code":500})",
       R"({"message":"余额不足","code":500})"},
      {"unreachable gives the empty text", 4, "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FakeHttp local;
    NumberApiClient one(
        "http://h", [] { return std::string("t"); }, local.Routines());
    local.Reply(L(c.reply));
    EXPECT_EQ(one.GetPhone("1", c.selector, 0, 0), L(c.result));
  }
}

// The reply ends at its first NUL byte: a success word behind it does not count.
TEST_F(NumberApiClientTest, ReplyEndsAtTheFirstNulByte) {
  const std::string success = R"(\u83b7\u53d6\u6210\u529f)";
  http_.Reply(std::string("{\"message\":\"x\"}") + '\0' + success);
  EXPECT_EQ(client_.GetPhone("1", 0, 0, 0), "{\"message\":\"x\"}");
}

TEST(FormBody, PercentEncodesValuesOnly) {
  // Letters, digits and "*-._" stay as they are, a space becomes "+", and everything else here,
  // "~" included, becomes a percent sign and two hex digits.
  EXPECT_EQ(PercentEncodeFormBytes("aZ09*-._ ~+&=%/"), "aZ09*-._+%7E%2B%26%3D%25%2F");
  // The length is given because the text starts with a NUL byte and would otherwise be empty.
  EXPECT_EQ(PercentEncodeFormBytes(std::string("\x00\xff", 2)), "%00%FF");
  // The names bring their own "=" and "&" and are written unchanged; only the values are encoded,
  // so the "&" inside the password cannot start a new field.
  EXPECT_EQ(BuildFormBody({{"username=", "a b"}, {"&password=", "p&w=1"}}, FormCharset::kCp936),
            "username=a+b&password=p%26w%3D1");
  EXPECT_EQ(EncodeFormValue(L("微信"), FormCharset::kUtf8), "%E5%BE%AE%E4%BF%A1");
  EXPECT_EQ(EncodeFormValue(L("微信"), FormCharset::kCp936), "%CE%A2%D0%C5");
}

// After a redirect the block holds several status lines and the last one counts: 302 followed by
// 503 gives 503. A status line must start its line, so one inside a header value is ignored, and 0
// means that none was found.
TEST(HeaderBlockStatus, LastStatusLineCounts) {
  const std::pair<const char*, int> cases[] = {
      {"HTTP/1.1 200 OK\r\nContent-Type: application/json", 200},
      {"HTTP/1.1 302 Found\r\nLocation: /b\r\n\r\nHTTP/1.1 503 Service Unavailable\r\n", 503},
      {"HTTP/2 500", 500},
      {"", 0},
      {"HTTP/1.1 20 OK", 0},  // not a status code
      {"Content-Type: text/plain\r\nX-Note: HTTP/1.1 500", 0},
  };
  for (const auto& [block, status] : cases) {
    EXPECT_EQ(HeaderBlockStatus(block), status) << block;
  }
  // With status 0 the body decides: empty means no reply. A 502 counts as unanswered even with a
  // body, and a 404 as an answer even without one.
  EXPECT_TRUE((StatusReply{0, ""}).Unanswered());
  EXPECT_TRUE((StatusReply{502, "{}"}).Unanswered());
  EXPECT_FALSE((StatusReply{0, "{}"}).Unanswered());  // a body without a readable status line
  EXPECT_FALSE((StatusReply{404, ""}).Unanswered());
}

}  // namespace
}  // namespace jiema
