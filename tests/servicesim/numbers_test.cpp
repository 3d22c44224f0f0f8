// Renting, polling, releasing and blacklisting numbers; the ledger and the balance behind them.
#include <algorithm>

#include "sim_fixture.h"

namespace jiema::sim::testing {
namespace {

// Rents and polls through the same requests a client sends, and cuts the values out of the reply
// text. The helpers assert nothing themselves, so each test decides whether a refusal is expected.
// Orders are followed by id from the rent reply to the ledger.
class NumbersTest : public SimTest {
 protected:
  // The whole view is kept beside the cut-out values, because a refused rent has its message
  // there. City is left empty for platform 3.
  struct Rented {
    std::string phone, orderId, city, view;
  };
  // The last argument means different things: on platform 3 it is the country, on the others the
  // particular number wanted. Left empty, it asks for any.
  Rented RentOne(const std::string& token, const std::string& platform, const std::string& project,
                 const std::string& extra = "") {
    Rented r;
    if (platform == "3") {
      r.view = ClientView(Rent(token, "platform_id=3&project_id=" + project + "&cny=" + extra));
      r.orderId = Between(r.view, "order_id\":", ",");
    } else {
      r.view =
          ClientView(Rent(token, "platform_id=" + platform + "&project_id=" + project +
                                     "&virtual=0&phone=" + extra + "&project_name=&project_price=&cny="));
      // On these platforms the order id is the last member, so it ends at the brace:
      // "order_id":12} gives 12. On platform 3 more members follow and the comma ends it.
      r.orderId = Between(r.view, "order_id\":", "}");
      r.city = Between(r.view, "city\":\"", "\"");
    }
    r.phone = Between(r.view, "phone\":\"", "\"");
    return r;
  }
  // The number is percent-encoded because platform 3 numbers begin with "+", which a form body
  // would turn into a space. The project id is fixed at 1 and polls still succeed for other
  // projects, so the order is not looked up by it.
  std::string Poll(const std::string& token, const std::string& platform, const Rented& r) {
    return PostView("/api/get/message",
                    "platform_id=" + platform + "&project_id=1&phone=" + PercentEncode(r.phone) +
                        "&order_id=" + r.orderId,
                    token);
  }
  // Returns a pointer into the vector passed in, so the caller must keep that vector alive and
  // unchanged while using it. A null pointer means the id is not there.
  const OrderRecord* Find(const std::vector<OrderRecord>& ledger, const std::string& orderId) {
    for (const auto& o : ledger) {
      if (std::to_string(o.orderId) == orderId)
        return &o;
    }
    return nullptr;
  }
};

TEST_F(NumbersTest, PanelOneRentGivesDigitsCityAndTheOrderIdLast) {
  const std::string token = Login();
  struct Case {
    const char *platform, *project, *city;
  };
  for (const Case& c : {Case{"10", "1001", "香港"}, Case{"2", "2001", "九龙"}, Case{"8", "8003", "洛杉矶"},
                        Case{"9", "9001", "吉隆坡"}}) {
    const Rented r = RentOne(token, c.platform, c.project);
    ASSERT_NE(r.view.find("获取成功"), std::string::npos) << r.view;
    EXPECT_FALSE(r.phone.empty());
    // No "+" here, unlike platform 3: digits alone are accepted.
    EXPECT_EQ(r.phone.find_first_not_of("0123456789"), std::string::npos) << r.phone;
    EXPECT_EQ(r.city, c.city);
    // This search also finds nothing in an empty string, so the check for emptiness after it is
    // needed as well.
    EXPECT_EQ(r.orderId.find_first_not_of("0123456789"), std::string::npos) << r.view;
    EXPECT_FALSE(r.orderId.empty());
  }
}

TEST_F(NumbersTest, PlatformThreeRentGivesAPlusNumberAndTheOrderIdBeforeAComma) {
  const std::string token = Login();
  for (const char* country : {"US", "GB", ""}) {
    const Rented r = RentOne(token, "3", "7", country);
    ASSERT_NE(r.view.find("获取成功"), std::string::npos) << r.view;
    EXPECT_EQ(r.phone.front(), '+');
    EXPECT_EQ(r.orderId.find_first_not_of("0123456789"), std::string::npos) << r.view;
    // An empty country leaves the choice to the service, so only the "+" can be expected then; US
    // and GB must give their own dialling codes.
    const std::string want = std::string(country) == "US" ? "+1" : std::string(country) == "GB" ? "+44" : "+";
    EXPECT_EQ(r.phone.rfind(want, 0), 0u) << r.phone;
  }
}

TEST_F(NumbersTest, RefusedRentsCarryAMessageWithoutTheSuccessWord) {
  const std::string token = Login();
  const std::string poor = Login("poor", "poor123");
  struct Case {
    std::string token, body, message;
  };
  // Each request is sound except for one point: the project, the platform, the account's balance,
  // the wanted number or the country. That ties each message to its cause.
  const Case cases[] = {
      {token, "platform_id=10&project_id=9999&virtual=0&phone=&cny=hk", "项目不存在"},
      {token, "platform_id=4&project_id=1001&virtual=0&phone=&cny=hk", "平台不存在"},
      {poor, "platform_id=10&project_id=1001&virtual=0&phone=&cny=hk", "余额不足，请充值"},
      {token, "platform_id=10&project_id=1001&virtual=0&phone=123&cny=hk", "该号码不可用"},
      {token, "platform_id=10&project_id=1001&virtual=0&phone=&cny=xx", "暂无可用号码"},
  };
  for (const Case& c : cases) {
    const std::string view = ClientView(Rent(c.token, c.body));
    // The bare word is searched for instead of a full phrase, so that no kind of success wording
    // can slip into a refusal.
    EXPECT_EQ(view.find("成功"), std::string::npos) << c.body;
    EXPECT_EQ(Between(view, "message\":\"", "\""), c.message) << c.body;
  }
  sim_.SetStockEnabled(10, false);
  // The text is passed on as given, even with a 500 in it that is not an HTTP status.
  sim_.SetNoStockMessage("服务器500错误");
  const std::string view = ClientView(Rent(token, "platform_id=10&project_id=1001&virtual=0&phone=&cny="));
  EXPECT_EQ(Between(view, "message\":\"", "\""), "服务器500错误");
}

// Takes one number through its states: in use, released, rented again, blacklisted. The message
// differs while it is in use and after blacklisting, where it is the same as for a number the
// service does not know.
TEST_F(NumbersTest, SpecifiedNumberIsRentedAgainOnlyWhenFree) {
  const std::string token = Login();
  const Rented first = RentOne(token, "10", "1001");
  ASSERT_FALSE(first.phone.empty());
  EXPECT_EQ(Between(RentOne(token, "10", "1001", first.phone).view, "message\":\"", "\""),
            "该号码正在使用中");
  EXPECT_NE(PostView("/api/cancel/phone", "platform_id=10&project_id=1001&phone=" + first.phone, token)
                .find("释放成功"),
            std::string::npos);
  const Rented again = RentOne(token, "10", "1001", first.phone);
  EXPECT_EQ(again.phone, first.phone);
  // Renting the number again opens a new order, so one number can stand in the ledger more than
  // once and the id is what tells the orders apart.
  EXPECT_NE(again.orderId, first.orderId);
  PostView("/api/black/phone", "platform_id=10&project_id=1001&phone=" + first.phone, token);
  EXPECT_EQ(Between(RentOne(token, "10", "1001", first.phone).view, "message\":\"", "\""), "该号码不可用");
}

TEST_F(NumbersTest, SmsArrivesOnlyWhenDueInTheShapeEachPanelReads) {
  const std::string token = Login();
  const Rented one = RentOne(token, "10", "1001");
  const Rented three = RentOne(token, "3", "7", "US");
  // Asking several times must not bring the SMS about; it has to wait for the delivery below.
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(Poll(token, "10", one).find("获取成功"), std::string::npos);
    EXPECT_EQ(Poll(token, "3", three).find("获取成功"), std::string::npos);
  }
  // One order is delivered by its id and the other by its number, so both ways in are covered. An
  // empty id would make std::stoll throw.
  ASSERT_TRUE(sim_.DeliverNow(std::stoll(one.orderId)));
  ASSERT_TRUE(sim_.DeliverNowByPhone(three.phone));

  const std::string v1 = Poll(token, "10", one);
  ASSERT_NE(v1.find("获取成功"), std::string::npos) << v1;
  const std::string code = Between(v1, "code\":\"", "\"");
  EXPECT_EQ(code.size(), 6u);
  // The longer marker picks the message that follows another string value, which here is the SMS
  // text. The code inside it must be the one given separately.
  EXPECT_EQ(Between(v1, "\",\"message\":\"", "\""),
            "【微信】您的验证码是" + code + "，5分钟内有效，请勿泄露。");

  const std::string v3 = Poll(token, "3", three);
  ASSERT_NE(v3.find("获取成功"), std::string::npos) << v3;
  // On platform 3 the code itself stands in the message member, and the full SMS text is found
  // inside the data object.
  const std::string code3 = Between(v3, "message\":\"", "\"");
  EXPECT_EQ(code3.size(), 6u);
  EXPECT_NE(Between(v3, "data\":{\"", "}").find("Telegram code: " + code3), std::string::npos) << v3;
  // Polling again repeats the delivery; another account cannot see the order.
  EXPECT_NE(Poll(token, "10", one).find(code), std::string::npos);
  // Another account gets the answer for an order that does not exist, and so learns nothing about
  // it.
  EXPECT_EQ(Between(Poll(Login("tester", "test123456"), "10", one), "message\":\"", "\""), "订单不存在");
}

// Brings five orders to five different states and checks that the delivered one alone is charged.
// The two refused polls show that an expired and a released order are told apart by their
// messages.
TEST_F(NumbersTest, LedgerAndBalanceAfterRentReleaseDeliverAndBlacklist) {
  const std::string token = Login();
  const Rented delivered = RentOne(token, "10", "1001");   // 1.50
  const Rented released = RentOne(token, "2", "2002");     // 0.70
  const Rented blacklisted = RentOne(token, "9", "9001");  // 0.90
  const Rented expired = RentOne(token, "3", "8", "GB");   // 0.95
  const Rented open = RentOne(token, "8", "8001");         // 1.80
  sim_.DeliverNow(std::stoll(delivered.orderId));
  Poll(token, "10", delivered);
  PostView("/api/cancel/phone", "platform_id=2&project_id=2002&phone=" + released.phone, token);
  PostView("/api/black/phone", "platform_id=9&project_id=9001&phone=" + blacklisted.phone, token);
  // Ends the order at once, so the test need not wait for its time to run out.
  sim_.ExpireNow(std::stoll(expired.orderId));
  EXPECT_EQ(Between(Poll(token, "3", expired), "message\":\"", "\""), "订单已超时");
  EXPECT_EQ(Between(Poll(token, "2", released), "message\":\"", "\""), "订单已释放");
  // Releasing a delivered number is refused; its order stays delivered.
  EXPECT_EQ(PostView("/api/cancel/phone", "platform_id=10&project_id=1001&phone=" + delivered.phone, token)
                .find("释放成功"),
            std::string::npos);

  const auto ledger = sim_.Ledger();
  ASSERT_EQ(ledger.size(), 5u);
  struct Expect {
    const Rented* r;
    OrderState state;
    std::int64_t charged;
  };
  // Charges are in cents, so 150 is the 1.50 of the delivered order; the open one is still at 0.
  for (const Expect& e :
       {Expect{&delivered, OrderState::kDelivered, 150}, Expect{&released, OrderState::kReleased, 0},
        Expect{&blacklisted, OrderState::kBlacklisted, 0}, Expect{&expired, OrderState::kExpired, 0},
        Expect{&open, OrderState::kRented, 0}}) {
    const OrderRecord* o = Find(ledger, e.r->orderId);
    ASSERT_NE(o, nullptr) << e.r->orderId;
    EXPECT_EQ(o->state, e.state) << e.r->orderId;
    EXPECT_EQ(o->chargedCents, e.charged) << e.r->orderId;
    EXPECT_EQ(o->phone, e.r->phone);
  }
  // 100.00 less 1.50. The 1.80 of the open order is not taken off here, although it does count
  // against further rents, as the next test shows.
  EXPECT_EQ(sim_.BalanceOf("demo"), "98.50");
  // The same ledger over the control interface.
  auto res = Get("/__sim/ledger");
  ASSERT_TRUE(res);
  // Of the five orders just the one still rented counts as open.
  EXPECT_NE(res->body.find("\"open\":1"), std::string::npos);
  EXPECT_NE(res->body.find("\"state\":\"blacklisted\""), std::string::npos);
}

// The price of an open order is set aside without being charged. From 5.00 two rents at 2.00 leave
// 1.00 free, so the third and later attempts are refused.
TEST_F(NumbersTest, ReservedPricesLimitRentalsToTheBalance) {
  const std::string token = Login("tester", "test123456");  // 5.00
  int rented = 0;
  for (int i = 0; i < 5; ++i)
    rented += RentOne(token, "10", "1005").view.find("获取成功") != std::string::npos;
  EXPECT_EQ(rented, 2);  // 2.00 each
}

TEST_F(NumbersTest, TheSeedFixesTheNumbersAndSchedulesApplyPerOrder) {
  // Restarts the service with the given seed, logs in again and returns the five numbers rented.
  // Despite the name it is the numbers that are compared, not the times at which messages are due.
  auto duePattern = [&](std::uint64_t seed) {
    options_.seed = seed;
    options_.sms = SmsSchedule{SmsSchedule::Kind::kRandomRange, 0, 1'000'000};
    Restart();
    const std::string token = Login();
    std::vector<std::string> phones;
    for (int i = 0; i < 5; ++i)
      phones.push_back(RentOne(token, "10", "1001").phone);
    return phones;
  };
  // Equal seeds must give the same numbers in the same order, which also requires that a restart
  // carries nothing over.
  EXPECT_EQ(duePattern(7), duePattern(7));
  EXPECT_NE(duePattern(7), duePattern(8));
  SmsSchedule s;
  // With schedule "0" the SMS is due as soon as the number is rented, so the first poll already
  // finds it.
  ASSERT_TRUE(ParseSmsSchedule("0", s));
  sim_.SetSmsSchedule(s);
  const std::string token = Login();
  const Rented r = RentOne(token, "10", "1001");
  EXPECT_NE(Poll(token, "10", r).find("获取成功"), std::string::npos);
  const Rented later = RentOne(token, "10", "1001");
  ASSERT_TRUE(ParseSmsSchedule("never", s));
  // The order's own schedule overrides the general one, which is still "0"; without it this poll
  // would succeed like the one before.
  ASSERT_TRUE(sim_.SetOrderSmsSchedule(std::stoll(later.orderId), s));
  EXPECT_EQ(Poll(token, "10", later).find("获取成功"), std::string::npos);
}

}  // namespace
}  // namespace jiema::sim::testing
