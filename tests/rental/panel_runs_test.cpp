// The acquisition runs against a fake of the number endpoints: what the rows show, what is requested,
// and how runs end.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "fake_numbers.h"
#include "panel_runs_fixture.h"
#include "rental/catalogue_search.h"
#include "rental/panel_one_run.h"
#include "rental/panel_one_task.h"
#include "rental/panel_two_task.h"
#include "rental/release_all.h"
#include "rental/row_commands.h"
#include "rental_fixture.h"
#include "window/main_window_handlers.h"

namespace jiema::testing {
namespace {

TEST_F(PanelRunsTest, CountOneRunsOnePlainTaskUntilTheSmsArrives) {
  numbers.smsAtPoll["13800001001"] = 4;
  OnPanelOneGetNumbers(rig.context);
  EXPECT_EQ(rig.models.one.status.Part(kStatusState), L("当前状态：运行中......"));
  ASSERT_TRUE(Until([&] { return !One().Cell(0, kColumnCode).empty(); }));
  ASSERT_TRUE(AllEnded());
  EXPECT_EQ(One().RowCount(), 1);
  EXPECT_EQ(One().Cell(0, kColumnRowNumber), "1");
  EXPECT_EQ(One().Cell(0, kColumnCarrier), "HK");
  EXPECT_EQ(One().Cell(0, kColumnPhone), "13800001001");
  EXPECT_EQ(One().Cell(0, kColumnOrderId), "501");
  EXPECT_EQ(One().Cell(0, kColumnState), L("第[4]次"));
  EXPECT_EQ(One().Cell(0, kColumnCode), "1234");
  EXPECT_EQ(One().Cell(0, kColumnSms), L("你的验证码是1234"));
  EXPECT_TRUE(numbers.Calls("CancelPhone").empty());
  const auto rent = numbers.Calls("GetPhone");
  ASSERT_EQ(rent.size(), 1u);
  // "香港 通道一" is selector 4; "实卡" starts ticked.
  EXPECT_EQ(rent[0].selector, 4);
  EXPECT_EQ(rent[0].realCard, 1);
  EXPECT_EQ(rent[0].phoneGiven, 0);
  EXPECT_EQ(rent[0].projectId, "P1");
  EXPECT_EQ(rent[0].arg6, L("微信"));
  EXPECT_EQ(rent[0].price, "1.5");
  EXPECT_EQ(rent[0].countryId, "C1");
  EXPECT_EQ(rig.run.StartedTaskCount(Panel::kOne).load(), 1);
}

TEST_F(PanelRunsTest, PoolRunReleasesEveryNumberOnTimeOutAndCountsIt) {
  rig.models.one.count.SetText("3");
  rig.models.one.pollCount.SetText("2");
  rig.models.one.platform.Select(2);  // "美国 通道一": selector 1
  rig.run.failureCount.store(5);      // a pool run starts counting afresh
  OnPanelOneGetNumbers(rig.context);
  ASSERT_TRUE(Until([&] { return numbers.Calls("CancelPhone").size() == 3; }));
  ASSERT_TRUE(AllEnded());
  ASSERT_EQ(One().RowCount(), 3);
  for (int row = 0; row < 3; ++row) {
    EXPECT_EQ(One().Cell(row, kColumnRowNumber), std::to_string(row + 1));
    EXPECT_EQ(One().Cell(row, kColumnState), L("已超时释放"));
    EXPECT_EQ(numbers.PollsOf(One().Cell(row, kColumnPhone)), 2);
  }
  for (const NumberCall& call : numbers.Calls("CancelPhone")) {
    EXPECT_EQ(call.selector, 1);
  }
  EXPECT_EQ(rig.run.failureCount.load(), 3);
  EXPECT_EQ(rig.models.one.status.Part(kStatusFailure), L("失败数量：3"));
  EXPECT_EQ(rig.run.StartedTaskCount(Panel::kOne).load(), 3);
}

// Both panels started together, round after round: panel two's tasks never end panel one's counted run
// before it has rented its count.
TEST_F(PanelRunsTest, PanelTwoStartedAlongsideNeverCutsPanelOnesRunShort) {
  rig.models.one.count.SetText("3");
  rig.models.one.pollCount.SetText("0");
  rig.models.two.count.SetText("4");
  rig.models.two.pollCount.SetText("0");
  rig.models.tab.SetCurrent(kTabPanelTwo);
  constexpr int kRounds = 25;
  for (int round = 1; round <= kRounds; ++round) {
    SCOPED_TRACE(round);
    OnPanelOneGetNumbers(rig.context);
    OnPanelTwoGetNumbers(rig.context);
    // The monitor and the pool's workers end (as at the program's end) before the next round starts.
    ASSERT_TRUE(FinishPanelOneRun(rig.context, std::chrono::seconds(20)));
    ASSERT_TRUE(AllEnded());
    ASSERT_EQ(One().RowCount(), 3 * round);
    ASSERT_EQ(Two().RowCount(), 4 * round);
  }
}

TEST_F(PanelRunsTest, CountZeroStartsAndClosesAnEmptyPool) {
  rig.models.one.count.SetText("0");
  OnPanelOneGetNumbers(rig.context);
  // The monitor gives the pool's one idle worker 20 ms to end; on a loaded machine it can miss them,
  // and then the status keeps "running" as it does for any run whose close times out.
  ASSERT_TRUE(rig.monitor.Wait(20000));
  for (int step = 0; step < 2000 && rig.pool.State() != 0; ++step) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_EQ(rig.pool.State(), 0);
  const std::string state = rig.models.one.status.Part(kStatusState);
  EXPECT_TRUE(state == L("当前状态：运行完毕！") || state == L("当前状态：运行中......")) << state;
  EXPECT_EQ(One().RowCount(), 0);
  EXPECT_TRUE(numbers.Calls().empty());
}

TEST_F(SlowPollTest, AnotherClickWhilePoolTasksAreBusyStartsNothing) {
  rig.models.one.count.SetText("2");
  OnPanelOneGetNumbers(rig.context);
  ASSERT_TRUE(
      Until([&] { return numbers.Calls("GetPhone").size() == 2 && rig.pool.BusyThreadCount() == 2; }));
  rig.models.one.status.SetPart(kStatusState, "marker");
  rig.run.StopFlag(Panel::kOne).store(1);
  OnPanelOneGetNumbers(rig.context);
  EXPECT_EQ(rig.run.StopFlag(Panel::kOne).load(), 0);
  EXPECT_EQ(rig.models.one.status.Part(kStatusState), "marker");
  EXPECT_EQ(numbers.Calls("GetPhone").size(), 2u);
}

TEST_F(PanelRunsTest, PollCountZeroReleasesAtOnce) {
  rig.models.one.pollCount.SetText("0");
  OnPanelOneGetNumbers(rig.context);
  ASSERT_TRUE(Until([&] { return numbers.Calls("CancelPhone").size() == 1; }));
  ASSERT_TRUE(AllEnded());
  EXPECT_EQ(One().Cell(0, kColumnState), L("已超时释放"));
  EXPECT_EQ(numbers.PollsOf("13800001001"), 0);
}

TEST_F(PanelRunsTest, RefusedRentShowsTheServiceMessageAndDoesNotPoll) {
  struct Case {
    const char* reply;
    const char* shown;
    bool specified;
  };
  const Case cases[] = {
      {R"({"code":1,"message":"balance too low"})", "balance too low", false},
      {R"({"code":1,"message":"error 500 upstream"})", "服务器错误", false},
      {R"({"code":1,"message":"error 500 upstream"})", "error 500 upstream", true},
      {"", "服务无回复", false},  // no reply within the request's deadline
      {R"({"code":1})", "取号失败", false},
  };
  int row = 0;
  for (const Case& c : cases) {
    numbers.rentReply = c.reply;
    if (c.specified) {
      SpecifiedNumberRun(rig.context);
    } else {
      OnPanelOneGetNumbers(rig.context);
    }
    ASSERT_TRUE(Until([&] { return One().RowCount() == row + 1; }));
    ASSERT_TRUE(AllEnded());
    EXPECT_EQ(One().Cell(row, kColumnPhone), L(c.shown)) << c.reply;
    EXPECT_EQ(One().Cell(row, kColumnOrderId), "");
    ++row;
  }
  EXPECT_TRUE(numbers.Calls("GetMessage").empty());
  EXPECT_TRUE(numbers.Calls("CancelPhone").empty());
}

TEST_F(PanelRunsTest, NoProjectShowsTheMessageAndAddsNoRow) {
  rig.catalogues.panelOne.Replace({}, {}, -1);
  OnPanelOneGetNumbers(rig.context);
  ASSERT_TRUE(AllEnded());
  EXPECT_EQ(One().RowCount(), 0);
  ASSERT_EQ(rig.ui.Messages().size(), 1u);
  EXPECT_EQ(rig.ui.Messages()[0], L("请搜索并选择对应的项目"));
}

TEST_F(PanelRunsTest, NoPlatformGivesAnEmptyRowAndNoRequest) {
  rig.models.one.platform.Select(-1);
  OnPanelOneGetNumbers(rig.context);
  ASSERT_TRUE(Until([&] { return One().RowCount() == 1; }));
  ASSERT_TRUE(AllEnded());
  EXPECT_EQ(One().Cell(0, kColumnPhone), "");
  EXPECT_TRUE(numbers.Calls().empty());
  // The row commands and release-all send nothing for panel one either.
  One().SetSelection(0, {0});
  BlacklistRow(rig.context, Panel::kOne);
  ReleaseAllRows(rig.context, Panel::kOne);
  EXPECT_TRUE(numbers.Calls().empty());
  EXPECT_EQ(One().RowCount(), 0);
}

TEST_F(SlowPollTest, RowCommandsReachTheirRowsTaskOnly) {
  // Panel one's row 1 and panel two's row 1 poll side by side.
  rig.models.tab.SetCurrent(kTabPanelTwo);
  OnPanelTwoGetNumbers(rig.context);
  OnPanelOneGetNumbers(rig.context);
  // A row is there from the moment its rent goes out; the commands are for rows holding their number.
  ASSERT_TRUE(Until([&] {
    return One().RowCount() == 1 && Two().RowCount() == 1 && !One().Cell(0, kColumnPhone).empty() &&
           !Two().Cell(0, kColumnPhone).empty();
  }));

  // Blacklisting panel two's row 1 (the current tab's list) stops panel two's task only.
  Two().SetSelection(0, {0});
  BlacklistCurrentRow(rig.context);
  ASSERT_TRUE(Until([&] { return Two().Cell(0, kColumnState) == L("拉黑成功"); }));
  const auto black = numbers.Calls("BlackPhone");
  ASSERT_EQ(black.size(), 1u);
  EXPECT_EQ(black[0].phone, Two().Cell(0, kColumnPhone));
  EXPECT_EQ(black[0].selector, 3);
  EXPECT_EQ(black[0].projectId, "7");

  // Panel one's row 1 still polls; releasing it by hand stops it with "释放成功".
  const std::string phoneOne = One().Cell(0, kColumnPhone);
  const int pollsBefore = numbers.PollsOf(phoneOne);
  ASSERT_TRUE(Until([&] { return numbers.PollsOf(phoneOne) > pollsBefore + 1; }));
  rig.models.tab.SetCurrent(kTabPanelOne);
  One().SetSelection(0, {0});
  ReleaseCurrentRow(rig.context);
  ASSERT_TRUE(Until([&] { return One().Cell(0, kColumnState) == L("释放成功"); }));
  ASSERT_TRUE(AllEnded());
  const auto cancel = numbers.Calls("CancelPhone");
  ASSERT_EQ(cancel.size(), 1u);
  EXPECT_EQ(cancel[0].phone, phoneOne);
  EXPECT_EQ(cancel[0].selector, 4);
  EXPECT_EQ(rig.run.failureCount.load(), 0);
}

TEST_F(SlowPollTest, ACommandLeftPendingNeverReachesARowOfTheNextList) {
  numbers.smsAtPoll["13800001001"] = 1;
  OnPanelOneGetNumbers(rig.context);
  ASSERT_TRUE(Until([&] { return !One().Cell(0, kColumnCode).empty(); }));
  ASSERT_TRUE(AllEnded());
  // The code has arrived: the command is sent but nobody takes it.
  One().SetSelection(0, {0});
  BlacklistRow(rig.context, Panel::kOne);
  EXPECT_EQ(numbers.Calls("BlackPhone").size(), 1u);
  EXPECT_EQ(One().Cell(0, kColumnState), L("第[1]次"));
  EXPECT_EQ(rig.run.pendingRowCommand.PendingCount(), 1u);
  // The blacklist gave the number back: the release-all has nothing left to send for it.
  ReleaseAllRows(rig.context, Panel::kOne);
  EXPECT_TRUE(numbers.Calls("CancelPhone").empty());

  // A new row 1 after the list was emptied polls on.
  rig.models.one.pollCount.SetText("2");
  OnPanelOneGetNumbers(rig.context);
  ASSERT_TRUE(Until([&] { return numbers.Calls("CancelPhone").size() == 1; }));
  ASSERT_TRUE(AllEnded());
  EXPECT_EQ(One().Cell(0, kColumnState), L("已超时释放"));
  EXPECT_EQ(rig.run.pendingRowCommand.PendingCount(), 0u);  // release-all dropped it
}

TEST_F(PanelRunsTest, CopyCommandsFollowTheCurrentTabAndRow) {
  numbers.smsAtPoll["13800001001"] = 1;
  OnPanelOneGetNumbers(rig.context);
  ASSERT_TRUE(Until([&] { return !One().Cell(0, kColumnSms).empty(); }));
  ASSERT_TRUE(AllEnded());

  CopyCode(rig.context);  // no current row: empty clipboard, no status text
  EXPECT_EQ(rig.ui.Clipboard(), "");
  EXPECT_EQ(rig.ui.ClipboardWrites(), 1);
  EXPECT_EQ(rig.models.one.status.Part(kStatusState), L("当前状态：运行完毕！"));

  One().SetSelection(0, {0});
  CopyPhone(rig.context);
  EXPECT_EQ(rig.ui.Clipboard(), "13800001001");
  EXPECT_EQ(rig.models.one.status.Part(kStatusState), L("当前状态：运行完毕！"));
  CopyCode(rig.context);
  EXPECT_EQ(rig.ui.Clipboard(), "1234");
  EXPECT_EQ(rig.models.one.status.Part(kStatusState), L("当前状态：验证码复制成功"));
  CopySmsText(rig.context);
  EXPECT_EQ(rig.ui.Clipboard(), L("你的验证码是1234"));
  EXPECT_EQ(rig.models.one.status.Part(kStatusState), L("当前状态：短信文本复制成功"));
  OnPanelOneListDoubleClick(rig.context);
  EXPECT_EQ(rig.ui.Clipboard(), "13800001001");
  EXPECT_EQ(rig.models.one.status.Part(kStatusState), L("当前状态：手机号复制成功"));

  rig.models.tab.SetCurrent(2);  // the "充值" tab: the menu addresses panel two's (empty) list
  CopyPhone(rig.context);
  EXPECT_EQ(rig.ui.Clipboard(), "");
}

TEST_F(SlowPollTest, ReleaseAllWhileTasksPollReleasesEachRowOnceInOrder) {
  rig.models.one.count.SetText("3");
  rig.models.one.platform.Select(2);
  OnPanelOneGetNumbers(rig.context);
  ASSERT_TRUE(Until([&] { return One().RowCount() == 3 && One().Cell(2, kColumnState) == L("第[1]次"); }));
  std::vector<std::string> phones;
  for (int row = 0; row < 3; ++row) {
    phones.push_back(One().Cell(row, kColumnPhone));
  }
  OnReleaseAll(rig.context, Panel::kOne);
  EXPECT_EQ(One().RowCount(), 0);
  ASSERT_TRUE(AllEnded());
  const auto cancel = numbers.Calls("CancelPhone");
  ASSERT_EQ(cancel.size(), 3u);  // the tasks themselves release nothing
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(cancel[i].phone, phones[i]);
    EXPECT_EQ(cancel[i].selector, 1);
    EXPECT_EQ(cancel[i].projectId, "P1");
  }
  EXPECT_EQ(rig.run.StopFlag(Panel::kOne).load(), 1);
  EXPECT_EQ(rig.run.failureCount.load(), 0);
}

TEST_F(SlowPollTest, OldTasksNeverWriteIntoTheNextListAfterReleaseAll) {
  rig.models.one.count.SetText("2");
  rig.models.one.pollCount.SetText("3");
  OnPanelOneGetNumbers(rig.context);
  ASSERT_TRUE(Until([&] { return One().RowCount() == 2 && One().Cell(1, kColumnState) == L("第[1]次"); }));
  const std::string oldPhone = One().Cell(0, kColumnPhone);
  // What "全部释放" does, with its stop thread's work done first so that the new click surely follows it.
  StopPanelOnePool(rig.context);
  ReleaseAllRows(rig.context, Panel::kOne);
  // "取号" at once, before the old tasks' waits have ended: the stop flag is cleared again.
  rig.models.one.count.SetText("1");
  rig.models.one.pollCount.SetText("1");
  OnPanelOneGetNumbers(rig.context);
  ASSERT_TRUE(AllEnded());
  ASSERT_EQ(One().RowCount(), 1);
  EXPECT_EQ(One().Cell(0, kColumnPhone), "13800001003");
  EXPECT_EQ(One().Cell(0, kColumnState), L("已超时释放"));
  EXPECT_EQ(One().Cell(0, kColumnCode), "");
  // Two releases by release-all, one time-out release of the new number; the old tasks add nothing.
  const auto cancel = numbers.Calls("CancelPhone");
  ASSERT_EQ(cancel.size(), 3u);
  EXPECT_EQ(cancel[2].phone, "13800001003");
  EXPECT_LE(numbers.PollsOf(oldPhone), 1);
  EXPECT_EQ(rig.run.failureCount.load(), 1);
}

TEST_F(SlowPollTest, SpecifiedRunEndsAfterItsFirstWaitWhenStopped) {
  rig.run.StopFlag(Panel::kOne).store(1);  // a release-all came before, no "取号" since
  rig.models.one.specifiedPhone.SetText("13912345678");
  SpecifiedNumberRun(rig.context);
  ASSERT_EQ(One().RowCount(), 1);
  EXPECT_EQ(One().Cell(0, kColumnPhone), "13912345678");
  EXPECT_EQ(One().Cell(0, kColumnState), "");
  const auto rent = numbers.Calls("GetPhone");
  ASSERT_EQ(rent.size(), 1u);
  EXPECT_EQ(rent[0].phoneGiven, 1);
  EXPECT_EQ(rent[0].phone, "13912345678");
  EXPECT_TRUE(numbers.Calls("GetMessage").empty());
  EXPECT_TRUE(numbers.Calls("CancelPhone").empty());
  EXPECT_EQ(rig.run.StartedTaskCount(Panel::kOne).load(), 0);
}

TEST_F(PanelRunsTest, PanelTwoPollsPlusNumbersAndSendsTheChosenCountry) {
  rig.models.tab.SetCurrent(kTabPanelTwo);
  rig.models.two.count.SetText("3");
  rig.models.two.pollCount.SetText("2");
  numbers.smsAtPoll["+15550001001"] = 1;
  rig.run.failureCount.store(1);  // panel two continues the count panel one shows
  OnPanelTwoGetNumbers(rig.context);
  ASSERT_TRUE(AllEnded());
  ASSERT_EQ(Two().RowCount(), 3);
  EXPECT_EQ(rig.models.two.status.Part(kStatusState), L("当前状态："));
  for (const NumberCall& rent : numbers.Calls("GetPhone")) {
    EXPECT_EQ(rent.selector, 3);
    EXPECT_EQ(rent.arg6, "");  // item 0, the random country
    EXPECT_EQ(rent.projectId, "7");
    EXPECT_EQ(rent.price, "0.8");
  }
  int delivered = 0;
  for (int row = 0; row < 3; ++row) {
    EXPECT_EQ(Two().Cell(row, kColumnCarrier), "");
    if (Two().Cell(row, kColumnPhone) == "+15550001001") {
      ++delivered;
      EXPECT_EQ(Two().Cell(row, kColumnCode), "4321");
      EXPECT_EQ(Two().Cell(row, kColumnSms), "code 4321");  // the member's value
    } else {
      EXPECT_EQ(Two().Cell(row, kColumnState), L("已超时释放"));
    }
  }
  EXPECT_EQ(delivered, 1);
  EXPECT_EQ(numbers.Calls("CancelPhone").size(), 2u);
  EXPECT_EQ(rig.models.two.status.Part(kStatusFailure), L("失败数量：3"));

  // A chosen country sends its code; a number without "+" is not polled.
  rig.models.two.country.Select(1);
  numbers.rentReply = "13800009999|77|" + L("成功");
  rig.models.two.count.SetText("1");
  OnPanelTwoGetNumbers(rig.context);
  ASSERT_TRUE(AllEnded());
  EXPECT_EQ(numbers.Calls("GetPhone").back().arg6, "US");
  EXPECT_EQ(numbers.PollsOf("13800009999"), 0);
}

TEST_F(PanelRunsTest, PanelTwoTaskStartedOnAnotherTabAddsAnEmptyRow) {
  rig.models.tab.SetCurrent(kTabPanelOne);
  rig.models.two.count.SetText("abc");  // not a number: nothing starts
  OnPanelTwoGetNumbers(rig.context);
  rig.models.two.count.SetText("1");
  OnPanelTwoGetNumbers(rig.context);
  ASSERT_TRUE(AllEnded());
  ASSERT_EQ(Two().RowCount(), 1);
  EXPECT_EQ(Two().Cell(0, kColumnRowNumber), "1");
  EXPECT_EQ(Two().Cell(0, kColumnPhone), "");
  EXPECT_TRUE(numbers.Calls().empty());
  EXPECT_EQ(rig.run.StartedTaskCount(Panel::kTwo).load(), 1);
  EXPECT_EQ(rig.run.StartedTaskCount(Panel::kOne).load(), 0);
}

TEST_F(SlowPollTest, RefusedThreadsAreReportedAndRunningTasksGoOn) {
  rig.models.tab.SetCurrent(kTabPanelTwo);
  rig.models.two.count.SetText("2");
  OnPanelTwoGetNumbers(rig.context);
  ASSERT_TRUE(Until([&] { return Two().RowCount() == 2; }));

  int allowed = 3;
  rig.threads.SetStartGateForTest([&allowed] { return allowed-- > 0; });
  rig.models.two.count.SetText("99999");
  OnPanelTwoGetNumbers(rig.context);
  ASSERT_EQ(rig.ui.Messages().size(), 1u);
  EXPECT_EQ(rig.ui.Messages()[0], L("系统无法再创建线程：取号数量 99999 中只启动了 3 个，请减少取号数量。"));
  ASSERT_TRUE(Until([&] { return Two().RowCount() == 5; }));

  // Count "1" on panel one with no thread to spare: told, nothing starts.
  rig.models.tab.SetCurrent(kTabPanelOne);
  OnPanelOneGetNumbers(rig.context);
  ASSERT_EQ(rig.ui.Messages().size(), 2u);
  EXPECT_EQ(One().RowCount(), 0);
  EXPECT_EQ(rig.models.one.status.Part(kStatusState), L("当前状态："));

  // Every earlier task still polls.
  const std::string first = Two().Cell(0, kColumnPhone);
  const int polls = numbers.PollsOf(first);
  ASSERT_TRUE(Until([&] { return numbers.PollsOf(first) > polls; }));
}

TEST_F(SlowPollTest, ClosingWhileTasksRunEndsThemAndReleasesPanelOne) {
  // Panel two first: its tasks count towards a panel-one monitor's number while it submits.
  rig.models.tab.SetCurrent(kTabPanelTwo);
  OnPanelTwoGetNumbers(rig.context);
  // Each row shows its number: the rents have been answered before the close begins.
  ASSERT_TRUE(Until([&] { return !Two().Cell(0, kColumnPhone).empty(); }));
  rig.models.one.count.SetText("2");
  OnPanelOneGetNumbers(rig.context);
  ASSERT_TRUE(
      Until([&] { return !One().Cell(0, kColumnPhone).empty() && !One().Cell(1, kColumnPhone).empty(); }));
  const std::string panelTwoPhone = Two().Cell(0, kColumnPhone);
  ASSERT_TRUE(rig.Close());
  EXPECT_EQ(rig.threads.Running(), 0);
  EXPECT_EQ(rig.pool.State(), ThreadPool::kStopped);
  EXPECT_FALSE(rig.monitor.IsRunning());
  const auto cancel = numbers.Calls("CancelPhone");
  ASSERT_EQ(cancel.size(), 2u);  // panel one's two numbers; panel two's is left with the user
  for (const NumberCall& call : cancel) {
    EXPECT_NE(call.phone, panelTwoPhone);
  }
  EXPECT_EQ(One().RowCount(), 0);
  EXPECT_EQ(Two().RowCount(), 1);
}

}  // namespace
}  // namespace jiema::testing
