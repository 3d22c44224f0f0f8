// The core session as every front end builds it: what its runs rent, poll and give back reaches the
// journal without the front end wiring anything.
#include "app/core_session.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <random>
#include <string>
#include <thread>

#include "journal/journal_store.h"
#include "rental/panel_one_run.h"
#include "rental/panel_two_task.h"
#include "support/quiet_rental.h"
#include "text/cp936.h"
#include "window/main_window_handlers.h"

namespace jiema::testing {
namespace {

using namespace std::chrono_literals;

// Rents sequential numbers, answers every poll with the SMS when asked to, releases every number.
class RentingService : public UnansweredNumbers {
 public:
  StatusReply Send(const NumberRequest& request) override {
    const bool country = request.selector == 3;
    switch (request.op) {
      case NumberOp::kGetPhone: {
        const int n = ++rented_;
        return TextReply(country ? "+1555000" + std::to_string(1000 + n) + "|" + std::to_string(500 + n) +
                                       "|" + Local("成功")
                                 : "1380000" + std::to_string(1000 + n) + "|" + std::to_string(500 + n) +
                                       "|HK|" + Local("成功"));
      }
      case NumberOp::kGetMessage:
        if (!sendSms.load()) {
          return TextReply(R"({"code":0,"message":"wait"})");
        }
        return TextReply(country ? Local(R"({"message":"4321","data":{"text":"code 4321"},"msg":"获取成功"})")
                                 : Local(R"({"code":"1234","message":"你的验证码是1234","msg":"获取成功"})"));
      case NumberOp::kCancelPhone:
        return TextReply(Local(R"({"code":200,"message":"释放成功"})"));
      case NumberOp::kBlackPhone:
        break;
    }
    return {};
  }

  std::atomic<bool> sendSms{true};

 private:
  std::atomic<int> rented_{0};
};

class CoreSessionTest : public ::testing::Test {
 protected:
  CoreSessionTest()
      : folder(std::filesystem::temp_directory_path() /
               ("jiema-core-test-" + std::to_string(std::random_device{}()))),
        core(service, catalogues, ui, MadeFolder(folder)) {
    RentalContext& context = core.context();
    context.delay = [&context](std::chrono::milliseconds amount) {
      return context.threads.Sleep(amount / 300);
    };
    RentalObjects& rental = core.rental();
    rental.catalogues().panelOne.Replace({{"P1", "C1"}}, {Local("微信--1.5\r\n")}, 0);
    rental.catalogues().panelTwo.Replace({{"7"}}, {Local("抖音--0.8\r\n")}, 0);
    rental.catalogues().countries.Replace({{Local("美国"), "US"}},
                                          {Local("----随机国家----"), Local("US----美国\r\n")}, 0);
    core.models().two.country.Select(1);
    core.BeginRun("me");
  }
  ~CoreSessionTest() override {
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
  }

  static const std::filesystem::path& MadeFolder(const std::filesystem::path& path) {
    std::filesystem::create_directories(path);
    return path;
  }

  // Every task of the runs so far has ended.
  bool RunsEnded() {
    return FinishPanelOneRun(core.context(), 20s) && core.context().threads.WaitAllEnded(20s);
  }

  std::vector<journal::RentalRow> History() {
    core.journal().writer().Flush();
    return core.journal().History({});
  }

  std::filesystem::path folder;
  RentingService service;
  NoCatalogues catalogues;
  SilentUi ui;
  CoreSession core;
};

TEST_F(CoreSessionTest, EachPanelsRunIsJournaledWithItsCodes) {
  const struct {
    int panel;
    void (*click)(RentalContext&);
    const char* count;  // panel one's "2" goes through the pool under the monitor
    std::vector<std::string> phones;
    std::string code;
  } cases[] = {
      {1, &OnPanelOneGetNumbers, "2", {"13800001001", "13800001002"}, "1234"},
      {2, &OnPanelTwoGetNumbers, "1", {"+15550001003"}, "4321"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.panel);
    MainModels& models = core.models();
    (c.panel == 1 ? models.one.count : models.two.count).SetText(c.count);
    (c.panel == 1 ? models.one.pollCount : models.two.pollCount).SetText("3");
    models.tab.SetCurrent(c.panel == 1 ? kTabPanelOne : kTabPanelTwo);
    c.click(core.context());
    ASSERT_TRUE(RunsEnded());
    for (const std::string& phone : c.phones) {
      SCOPED_TRACE(phone);
      const auto history = History();
      const auto row = std::find_if(history.begin(), history.end(),
                                    [&](const journal::RentalRow& r) { return r.phone == phone; });
      ASSERT_NE(row, history.end());
      EXPECT_EQ(row->panel, c.panel);
      EXPECT_EQ(row->account, "me");
      EXPECT_EQ(row->code, c.code);
    }
  }
  EXPECT_TRUE(core.EndWithoutRelease(20s));
}

TEST_F(CoreSessionTest, TheCloseGivesBackPanelOnesNumberAndTheJournalHearsHowItEnded) {
  service.sendSms = false;
  MainModels& models = core.models();
  models.one.count.SetText("1");
  models.one.pollCount.SetText("100000");
  OnPanelOneGetNumbers(core.context());
  const auto deadline = std::chrono::steady_clock::now() + 20s;
  while (models.one.list.RentedCount() < 1 && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(5ms);
  }
  ASSERT_EQ(models.one.list.RentedCount(), 1);
  ASSERT_TRUE(core.Close(20s));

  const auto history = History();
  ASSERT_EQ(history.size(), 1U);
  EXPECT_EQ(history[0].phone, "13800001001");
  EXPECT_EQ(history[0].returnKind, "release");
  EXPECT_TRUE(history[0].returned);
  EXPECT_EQ(history[0].releaseOutcome, "released");  // told by the release retrier's listener
}

}  // namespace
}  // namespace jiema::testing
