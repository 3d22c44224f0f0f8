// NumberApiClient against the simulated service, over real HTTP on 127.0.0.1.
#include <gtest/gtest.h>

#include "service/number_api_client.h"
#include "servicesim.h"
#include "text/cp936.h"
#include "text/reply_text.h"

namespace jiema {
namespace {

class NumberApiAgainstService : public ::testing::Test {
 protected:
  void SetUp() override {
    sim::Options options;
    options.sms.kind = sim::SmsSchedule::Kind::kOnCommand;
    ASSERT_TRUE(service_.Start(options)) << service_.LastError();
    base_ = "http://127.0.0.1:" + std::to_string(service_.Port());
    // Log in over the wire to get a live token.
    HttpObjectFetchArgs args;
    const std::string url = base_ + "/api/auth/login";
    args.url = url;
    args.method = kHttpPost;
    args.body = "username=demo&password=demo123";
    token_ = TextBetween(ReplyText(HttpObjectFetch(args)), "token\":\"", "\"");
    ASSERT_FALSE(token_.empty());
  }

  sim::OrderRecord Order(const std::string& phone) {
    for (const auto& order : service_.Ledger()) {
      if (order.phone == phone || "+" + order.phone == phone || order.phone == "+" + phone) {
        return order;
      }
    }
    return {};
  }

  sim::Simulator service_;
  std::string base_;
  std::string token_;
};

// Cuts at each bar and keeps empty pieces: "a||b" gives "a", "", "b", and text without a bar gives
// one piece. The tests check the count before they index, because a refusal need not have the
// expected pieces.
std::vector<std::string> Split(const std::string& text) {
  std::vector<std::string> pieces;
  std::size_t start = 0;
  for (auto bar = text.find('|'); bar != std::string::npos; bar = text.find('|', start)) {
    pieces.push_back(text.substr(start, bar - start));
    start = bar + 1;
  }
  pieces.push_back(text.substr(start));
  return pieces;
}

TEST_F(NumberApiAgainstService, PanelOneRentPollAndRelease) {
  const NumberApiClient numbers(
      base_, [this] { return token_; }, SystemHttpRoutines());
  const std::string rented = numbers.GetPhone("1001", 4, 1, 0, "", Utf8ToCp936("微信"), "1.50", "hk");
  const auto pieces = Split(rented);
  ASSERT_EQ(pieces.size(), 4u) << rented;
  EXPECT_EQ(pieces[3], Utf8ToCp936("成功"));
  EXPECT_FALSE(pieces[0].empty());
  EXPECT_EQ(pieces[1], std::to_string(Order(pieces[0]).orderId));
  EXPECT_EQ(pieces[2], Utf8ToCp936("香港"));

  const std::string success = Utf8ToCp936("获取成功");
  EXPECT_EQ(numbers.GetMessage("1001", pieces[0], 4, pieces[1], Utf8ToCp936("微信"), "1.50").find(success),
            std::string::npos);
  ASSERT_TRUE(service_.DeliverNowByPhone(pieces[0]));
  const std::string sms = numbers.GetMessage("1001", pieces[0], 4, pieces[1], Utf8ToCp936("微信"), "1.50");
  EXPECT_NE(sms.find(success), std::string::npos) << sms;
  EXPECT_EQ(TextBetween(sms, "code\":\"", "\""), Order(pieces[0]).smsCode);

  // A second number, released.
  const auto second = Split(numbers.GetPhone("1001", 4, 1, 0, "", Utf8ToCp936("微信"), "1.50", "hk"));
  ASSERT_EQ(second.size(), 4u);
  numbers.CancelPhone("1001", second[0], 4);
  EXPECT_EQ(Order(second[0]).state, sim::OrderState::kReleased);

  // The bodies as the service received them.
  for (const auto& r : service_.RequestLog()) {
    if (r.target == "/api/get/phone") {
      EXPECT_EQ(r.body,
                "platform_id=10&project_id=1001&virtual=0&phone=&project_name=%E5%BE%AE%E4%BF%A1&project_"
                "price=1.50&cny=hk");
    }
  }
}

TEST_F(NumberApiAgainstService, PanelTwoRentAndBlacklist) {
  const NumberApiClient numbers(
      base_, [this] { return token_; }, SystemHttpRoutines());
  const std::string rented = numbers.GetPhone("7", 3, 0, 0, "", "US", "0.80");
  const auto pieces = Split(rented);
  ASSERT_EQ(pieces.size(), 3u) << rented;
  ASSERT_TRUE(pieces[0].starts_with("+")) << rented;  // the "+" travelled as %2B and back
  EXPECT_EQ(pieces[2], Utf8ToCp936("成功"));
  numbers.BlackPhone("7", pieces[0], 3);
  EXPECT_EQ(Order(pieces[0]).state, sim::OrderState::kBlacklisted);
}

TEST_F(NumberApiAgainstService, RefusalComesBackWithItsMessage) {
  const NumberApiClient numbers(
      base_, [this] { return token_; }, SystemHttpRoutines());
  service_.SetStockEnabled(10, false);
  const std::string reply = numbers.GetPhone("1001", 4, 1, 0, "", Utf8ToCp936("微信"), "1.50", "hk");
  EXPECT_EQ(reply.find(Utf8ToCp936("获取成功")), std::string::npos);
  EXPECT_FALSE(TextBetween(reply, "message\":\"", "\"").empty()) << reply;
}

TEST_F(NumberApiAgainstService, ReleaseStatusTellsUnansweredFromAnswered) {
  const NumberApiClient numbers(
      base_, [this] { return token_; }, SystemHttpRoutines());
  const auto rented = Split(numbers.GetPhone("1001", 4, 1, 0, "", Utf8ToCp936("微信"), "1.50", "hk"));
  ASSERT_EQ(rented.size(), 4u);
  // The first release meets a server error, the second a reset, also on the one more send a release
  // may have when its kept connection dies unanswered; neither is acted on.
  sim::FaultRule error;
  error.path = "/api/cancel/phone";
  error.kind = sim::FaultKind::kHttp500;
  error.at = {1};
  sim::FaultRule reset = error;
  reset.kind = sim::FaultKind::kReset;
  reset.at = {2, 3};
  service_.SetFaults({error, reset});

  const StatusReply first = numbers.CancelPhoneWithStatus("1001", rented[0], 4);
  EXPECT_EQ(first.status, 500);
  EXPECT_TRUE(first.Unanswered());
  const StatusReply second = numbers.CancelPhoneWithStatus("1001", rented[0], 4);
  EXPECT_EQ(second.status, 0);
  EXPECT_TRUE(second.Unanswered());
  EXPECT_EQ(Order(rented[0]).state, sim::OrderState::kRented);

  service_.ClearFaults();
  const StatusReply third = numbers.CancelPhoneWithStatus("1001", rented[0], 4);
  EXPECT_EQ(third.status, 200);
  EXPECT_FALSE(third.Unanswered());
  EXPECT_NE(third.text.find(Utf8ToCp936("释放成功")), std::string::npos) << third.text;
  EXPECT_EQ(Order(rented[0]).state, sim::OrderState::kReleased);
  // Once released, a release is refused: an answer, not retried.
  const StatusReply again = numbers.CancelPhoneWithStatus("1001", rented[0], 4);
  EXPECT_FALSE(again.Unanswered());
  EXPECT_EQ(again.text.find(Utf8ToCp936("成功")), std::string::npos) << again.text;
}

}  // namespace
}  // namespace jiema
