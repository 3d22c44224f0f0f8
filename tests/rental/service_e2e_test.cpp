// The rental workflows end to end against the simulated service, over HTTP on 127.0.0.1, with the
// poll wait scaled down. Every scenario ends by reading the service's ledger: no number may be left
// rented (neither delivered nor released) unless the workflow deliberately leaves it.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "concurrency/ui_event_pump.h"
#include "net/http_object_fetch.h"
#include "rental/catalogue_search.h"
#include "rental/panel_one_run.h"
#include "rental/panel_one_task.h"
#include "rental/panel_two_task.h"
#include "rental/release_all.h"
#include "rental/row_commands.h"
#include "rental/service_requests.h"
#include "rental_fixture.h"
#include "service/http_routines.h"
#include "service/number_api_client.h"
#include "servicesim.h"
#include "text/cp936.h"
#include "text/reply_text.h"
#include "text/text_search.h"
#include "window/main_window_handlers.h"

namespace jiema::testing {
namespace {

// The same divisor shortens the release retries that RentalRig sets up: 1000, 2000 and 4000 ms
// become 10, 20 and 40 ms.
constexpr int kTimeScale = 100;  // 30 ms between polls

// Joins the simulator, the real HTTP clients and a RentalRig, so a workflow call ends in a ledger
// entry that the test can read back.
class ServiceTest : public ::testing::Test {
 protected:
  // A failed assertion here leaves rig null, which is why TearDown tests it. The login comes first
  // because the clients below take their token from its reply.
  void SetUp() override {
    sim::Options options;
    // No message arrives by itself: a number gets its code when a test calls DeliverNowByPhone,
    // and one without that call runs into its poll limit.
    options.sms.kind = sim::SmsSchedule::Kind::kOnCommand;
    ASSERT_TRUE(simulator.Start(options)) << simulator.LastError();
    base = "http://127.0.0.1:" + std::to_string(simulator.Port());
    const std::string login =
        ReplyText(HttpObjectFetch(base + "/api/auth/login", kHttpPost, "username=demo&password=demo123"));
    token = TextBetween(login, "token\":\"", "\"");
    ASSERT_FALSE(token.empty()) << login;
    client = std::make_unique<NumberApiClient>(
        base, [this] { return token; }, SystemHttpRoutines());
    numbers = std::make_unique<ApiNumberRequests>(*client);
    catalogue = std::make_unique<ApiCatalogueRequests>(
        base, [this] { return token; }, SystemHttpRoutines());
    rig = std::make_unique<RentalRig>(*numbers, *catalogue, kTimeScale);
  }

  // The rig closes before the simulator stops, since closing still sends releases over HTTP and
  // these need a service to answer them. A scenario that has already closed the rig gets true at
  // once from the second Close.
  void TearDown() override {
    if (rig) {
      EXPECT_TRUE(rig->Close());
    }
    simulator.Stop();
  }

  // Orders still rented (neither delivered nor released nor blacklisted).
  std::vector<sim::OrderRecord> StillRented() const {
    std::vector<sim::OrderRecord> out;
    for (const sim::OrderRecord& order : simulator.Ledger()) {
      if (order.state == sim::OrderState::kRented) {
        out.push_back(order);
      }
    }
    return out;
  }

  // The pointer points into the caller's vector, so the ledger must be kept in a variable for as
  // long as the order is used. A phone rented more than once gives its first entry, an unknown one
  // nullptr.
  const sim::OrderRecord* OrderOf(const std::vector<sim::OrderRecord>& ledger, const std::string& phone) {
    for (const sim::OrderRecord& order : ledger) {
      if (order.phone == phone) {
        return &order;
      }
    }
    return nullptr;
  }

  // The channel is the position in the platform list, not the platform id: 0 is platform 10, 1 is
  // 2, 2 is 8 and 3 is 9. The search has finished when the call returns, so the count is tested
  // without waiting. A failed assertion leaves this helper only; the test itself goes on.
  void SearchPanelOne(int channel) {
    rig->models.one.platform.Select(channel);
    PanelOneProjectSearch(rig->context);
    ASSERT_GT(rig->models.one.project.Count(), 1);
  }

  // The tab change loads the lists on worker threads, hence the wait before they are counted. One
  // country entry is the random choice, so a loaded list has more than one.
  void OpenPanelTwo() {
    OnTabChanged(rig->context, kTabPanelTwo);
    ASSERT_TRUE(rig->threads.WaitAllEnded(std::chrono::seconds(30)));
    ASSERT_GT(rig->models.two.project.Count(), 0);
    ASSERT_GT(rig->models.two.country.Count(), 1);
  }

  // The condition runs on the test's thread after each model change, and once more when the 30
  // seconds are over.
  bool Until(const std::function<bool()>& condition) {
    return rig->awaiter.Until(condition, std::chrono::seconds(30));
  }
  bool AllEnded() { return rig->threads.WaitAllEnded(std::chrono::seconds(30)); }
  NumberListModel& One() { return rig->models.one.list; }
  NumberListModel& Two() { return rig->models.two.list; }

  // The order of these members matters: they are destroyed from the last to the first, so the rig
  // goes before the request objects it was built on, and these go before the simulator.
  sim::Simulator simulator;
  std::string base;
  std::string token;
  std::unique_ptr<NumberApiClient> client;
  std::unique_ptr<ApiNumberRequests> numbers;
  std::unique_ptr<ApiCatalogueRequests> catalogue;
  std::unique_ptr<RentalRig> rig;
};

TEST_F(ServiceTest, SearchKeywordReachesTheServiceAsTyped) {
  // Form values are percent-encoded: "&", "+", "=" and "%" in a keyword must not split or alter the body.
  const std::string keyword = "a&b+c=d%e 微";
  // The models hold code page 936 text, so the keyword is converted as if it had been typed, and
  // the request has to turn it back into UTF-8.
  rig->models.one.keyword.SetText(Utf8ToCp936(keyword));
  rig->models.one.platform.Select(0);
  PanelOneProjectSearch(rig->context);
  const auto log = simulator.RequestLog();
  ASSERT_FALSE(log.empty());
  EXPECT_EQ(log.back().target, "/api/project");
  // The space becomes "+", so the typed plus sign has to travel as %2B to stay distinct. The last
  // character is sent as its three UTF-8 bytes, E5 BE AE.
  EXPECT_EQ(log.back().body, "platform_id=10&key=a%26b%2Bc%3Dd%25e+%E5%BE%AE");
}

TEST_F(ServiceTest, PanelOneSingleNumberGetsItsCodeAtTheThirdPoll) {
  SearchPanelOne(0);
  // The reply's outer object gives an entry of its own, built from the first project's fields.
  EXPECT_EQ(rig->models.one.project.Items()[0], rig->models.one.project.Items()[1]);
  OnPanelOneGetNumbers(rig->context);
  ASSERT_TRUE(Until([&] { return One().Cell(0, kColumnState) == L("第[3]次"); }));
  const std::string phone = One().Cell(0, kColumnPhone);
  // The message is released only now, after the row has shown its third poll, so a later poll has
  // to bring the code.
  ASSERT_TRUE(simulator.DeliverNowByPhone(phone));
  ASSERT_TRUE(Until([&] { return !One().Cell(0, kColumnCode).empty(); }));
  ASSERT_TRUE(AllEnded());
  EXPECT_EQ(One().Cell(0, kColumnCarrier), L("香港"));
  // FindText gives -1 for text that is not found, so this asks that the code shown is part of the
  // message shown.
  EXPECT_NE(FindText(One().Cell(0, kColumnSms), One().Cell(0, kColumnCode)), -1);
  // Read after all threads have ended, so that no request can still change an order.
  const auto ledger = simulator.Ledger();
  const sim::OrderRecord* order = OrderOf(ledger, phone);
  ASSERT_NE(order, nullptr);
  EXPECT_EQ(order->state, sim::OrderState::kDelivered);
  EXPECT_EQ(order->smsCode, One().Cell(0, kColumnCode));
  EXPECT_EQ(order->platformId, 10);
  EXPECT_EQ(std::to_string(order->orderId), One().Cell(0, kColumnOrderId));
  EXPECT_TRUE(StillRented().empty());
}

TEST_F(ServiceTest, PanelOnePoolTimesOutReleasesAndCounts) {
  SearchPanelOne(2);  // "美国 通道一", platform 8
  rig->models.one.project.Select(1);
  rig->models.one.count.SetText("3");
  rig->models.one.pollCount.SetText("3");
  OnPanelOneGetNumbers(rig->context);
  // The failure count reaches 3 only when each of the three numbers has run out of polls.
  ASSERT_TRUE(Until([&] { return rig->models.one.status.Part(kStatusFailure) == L("失败数量：3"); }));
  ASSERT_TRUE(AllEnded());
  ASSERT_EQ(One().RowCount(), 3);
  const auto ledger = simulator.Ledger();
  for (int row = 0; row < 3; ++row) {
    EXPECT_EQ(One().Cell(row, kColumnState), L("已超时释放"));
    const sim::OrderRecord* order = OrderOf(ledger, One().Cell(row, kColumnPhone));
    ASSERT_NE(order, nullptr);
    EXPECT_EQ(order->state, sim::OrderState::kReleased);
    // The poll limit is exact: a limit of 3 means three message requests per number, with none
    // after the release.
    EXPECT_EQ(order->polls, 3);
    EXPECT_EQ(order->platformId, 8);
  }
  EXPECT_TRUE(StillRented().empty());
}

TEST_F(ServiceTest, RefusedRentsShowTheServiceMessage) {
  SearchPanelOne(0);
  simulator.SetStockEnabled(10, false);
  simulator.SetNoStockMessage("暂无可用号码");
  OnPanelOneGetNumbers(rig->context);
  // A row appears when its rent is sent; the next message is set once the service answered this one.
  ASSERT_TRUE(Until([&] { return One().RowCount() == 1 && !One().Cell(0, kColumnPhone).empty(); }));
  simulator.SetNoStockMessage("上游错误 500");
  OnPanelOneGetNumbers(rig->context);
  ASSERT_TRUE(Until([&] { return One().RowCount() == 2 && !One().Cell(1, kColumnPhone).empty(); }));
  ASSERT_TRUE(AllEnded());
  EXPECT_EQ(One().Cell(0, kColumnPhone), L("暂无可用号码"));
  EXPECT_EQ(One().Cell(1, kColumnPhone), L("服务器错误"));
  EXPECT_TRUE(simulator.Ledger().empty());
}

TEST_F(ServiceTest, RowCommandsReleaseAndBlacklistTheirOwnNumber) {
  SearchPanelOne(1);  // "香港 通道二", platform 2
  rig->models.one.count.SetText("2");
  OnPanelOneGetNumbers(rig->context);
  ASSERT_TRUE(Until([&] { return One().RowCount() == 2 && One().Cell(1, kColumnState) == L("第[1]次"); }));
  // The command acts on the selected row, so the selection is set before each one.
  One().SetSelection(0, {0});
  ReleaseCurrentRow(rig->context);
  ASSERT_TRUE(Until([&] { return One().Cell(0, kColumnState) == L("释放成功"); }));
  One().SetSelection(1, {1});
  BlacklistRow(rig->context, Panel::kOne);
  ASSERT_TRUE(Until([&] { return One().Cell(1, kColumnState) == L("拉黑成功"); }));
  ASSERT_TRUE(AllEnded());
  const auto ledger = simulator.Ledger();
  EXPECT_EQ(OrderOf(ledger, One().Cell(0, kColumnPhone))->state, sim::OrderState::kReleased);
  EXPECT_EQ(OrderOf(ledger, One().Cell(1, kColumnPhone))->state, sim::OrderState::kBlacklisted);
  // Numbers the user gives back or blacklists are not failures; the time-outs in the pool scenario
  // are.
  EXPECT_EQ(rig->run.failureCount.load(), 0);
  EXPECT_TRUE(StillRented().empty());
}

TEST_F(ServiceTest, ReleaseAllWhilePollingReleasesEachRowOnceInRowOrder) {
  SearchPanelOne(3);  // "马来 通道一", platform 9
  rig->models.one.count.SetText("4");
  OnPanelOneGetNumbers(rig->context);
  // Waiting for the last row's second poll makes sure that the release meets tasks in the middle
  // of their polling.
  ASSERT_TRUE(Until([&] { return One().RowCount() == 4 && One().Cell(3, kColumnState) == L("第[2]次"); }));
  std::vector<std::string> phones;
  // The phones are copied first because the rows are gone once OnReleaseAll returns, while the
  // requests go on in the background.
  for (int row = 0; row < 4; ++row) {
    phones.push_back(One().Cell(row, kColumnPhone));
  }
  const auto logBefore = simulator.RequestLog().size();
  OnReleaseAll(rig->context, Panel::kOne);
  EXPECT_EQ(One().RowCount(), 0);
  ASSERT_TRUE(AllEnded());
  std::vector<std::string> released;
  const auto log = simulator.RequestLog();
  for (std::size_t i = logBefore; i < log.size(); ++i) {
    if (log[i].target == "/api/cancel/phone") {
      // The added "&" ends the value when phone is the last field: "project_id=1&phone=138" gives
      // "138". The value is compared in its encoded form, so this works for numbers without a plus
      // sign.
      released.push_back(TextBetween(log[i].body + "&", "phone=", "&"));
    }
  }
  EXPECT_EQ(released, phones);  // one release per row, in row order, none by the tasks
  EXPECT_TRUE(StillRented().empty());
}

// Row 0 is the number rented and given back, row 1 the outer run and row 2 the run started inside
// its wait. SpecifiedNumberRun works on the calling thread, so each row can be read as soon as the
// call returns.
TEST_F(ServiceTest, SpecifiedNumberRunsNestedInsideAnotherRunsWait) {
  SearchPanelOne(0);
  // Rent a number and give it back, so that it can be asked for by name.
  rig->models.one.pollCount.SetText("0");
  SpecifiedNumberRun(rig->context);
  const std::string first = One().Cell(0, kColumnPhone);
  ASSERT_FALSE(first.empty());

  // The window thread's pump: the first wait of the outer run starts a second run (a click).
  struct ClickPump : UiEventPump {
    std::function<void()> click;
    void ProcessPending() override {
      // The click is taken out before it is called, because the inner run's own waits pump events
      // too and would otherwise start it again and again.
      if (click) {
        auto once = std::move(click);
        click = nullptr;
        once();
      }
    }
    void WaitForEvent(std::chrono::milliseconds limit) override { std::this_thread::sleep_for(limit); }
  } pump;
  // Declared after the pump, so it is undone before the pump is destroyed.
  const ScopedUiEventPump installed(&pump);
  rig->models.one.pollCount.SetText("2");
  rig->models.one.specifiedPhone.SetText(first);
  pump.click = [&] {
    rig->models.one.specifiedPhone.SetText("");  // a second run that asks for no number in particular
    SpecifiedNumberRun(rig->context);
    // The inner run has ended before the outer one polls for the first time.
    EXPECT_EQ(One().Cell(2, kColumnState), L("已超时释放"));
    EXPECT_EQ(One().Cell(1, kColumnState), "");
  };
  SpecifiedNumberRun(rig->context);
  ASSERT_EQ(One().RowCount(), 3);
  EXPECT_EQ(One().Cell(1, kColumnPhone), first);
  EXPECT_EQ(One().Cell(1, kColumnState), L("已超时释放"));
  EXPECT_TRUE(StillRented().empty());
}

// Three numbers are rented and one gets its message, so the other two use up their four polls and
// the failure count is 2.
TEST_F(ServiceTest, PanelTwoPollsPlusNumbersOnPlatformThree) {
  rig->models.tab.SetCurrent(kTabPanelOne);
  OpenPanelTwo();
  EXPECT_EQ(rig->models.two.country.SelectedText(), L("----随机国家----"));
  rig->models.two.count.SetText("3");
  rig->models.two.pollCount.SetText("4");
  OnPanelTwoGetNumbers(rig->context);
  ASSERT_TRUE(Until([&] { return Two().RowCount() == 3 && Two().Cell(0, kColumnState) == L("第[1]次"); }));
  const std::string phone = Two().Cell(0, kColumnPhone);
  EXPECT_EQ(phone[0], '+');
  ASSERT_TRUE(simulator.DeliverNowByPhone(phone));
  ASSERT_TRUE(AllEnded());
  EXPECT_FALSE(Two().Cell(0, kColumnCode).empty());
  EXPECT_FALSE(Two().Cell(0, kColumnSms).empty());
  EXPECT_EQ(Two().Cell(1, kColumnState), L("已超时释放"));
  EXPECT_EQ(rig->models.two.status.Part(kStatusFailure), L("失败数量：2"));
  int rents = 0;
  // The whole log is searched, because the rents are mixed with catalogue, poll and release
  // requests.
  for (const sim::LoggedRequest& request : simulator.RequestLog()) {
    if (request.target == "/api/get/phone") {
      ++rents;
      EXPECT_EQ(request.body, "platform_id=3&project_id=7&cny=");  // the random country sends no code
    }
  }
  EXPECT_EQ(rents, 3);
  EXPECT_TRUE(StillRented().empty());
}

TEST_F(ServiceTest, ClosingReleasesPanelOneAndLeavesPanelTwoNumbersRented) {
  SearchPanelOne(0);
  OpenPanelTwo();
  OnPanelTwoGetNumbers(rig->context);
  ASSERT_TRUE(Until([&] { return Two().RowCount() == 1 && Two().Cell(0, kColumnState) == L("第[1]次"); }));
  rig->models.one.count.SetText("2");
  OnPanelOneGetNumbers(rig->context);
  ASSERT_TRUE(Until([&] { return One().RowCount() == 2 && One().Cell(1, kColumnState) == L("第[1]次"); }));
  // Closed here and not left to TearDown, since the ledger has to be read after the exit's
  // releases but before the simulator stops. Of three rented numbers, panel one's two are given
  // back.
  ASSERT_TRUE(rig->Close());
  const auto rented = StillRented();
  // Panel two's numbers are deliberately not released at exit: the one number left is panel two's.
  ASSERT_EQ(rented.size(), 1u);
  EXPECT_EQ(rented[0].platformId, 3);
  EXPECT_EQ(rented[0].phone, Two().Cell(0, kColumnPhone));
}

}  // namespace
}  // namespace jiema::testing
