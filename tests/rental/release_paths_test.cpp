// The ways a rented number goes back to the service: the row commands given while tasks poll, a rent
// reply whose number cannot be polled or that comes after its run was stopped, and release-all.
#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

#include "fake_numbers.h"
#include "panel_runs_fixture.h"
#include "rental/panel_one_run.h"
#include "rental/panel_one_task.h"
#include "rental/panel_two_task.h"
#include "rental/release_all.h"
#include "rental/row_commands.h"
#include "rental_fixture.h"
#include "window/main_window_handlers.h"

namespace jiema::testing {
namespace {

// Holds the rents a slow service has not answered yet until the test opens it.
class Gate {
 public:
  void Pass() {
    std::unique_lock lock(mutex_);
    opened_.wait(lock, [this] { return open_; });
  }
  void Open() {
    {
      std::lock_guard lock(mutex_);
      open_ = true;
    }
    opened_.notify_all();
  }

 private:
  std::mutex mutex_;
  std::condition_variable opened_;
  bool open_ = false;
};

TEST_F(SlowPollTest, ReleaseAllOnOnePanelStopsOnlyThatPanelsTasks) {
  rig.models.one.count.SetText("2");
  rig.models.one.pollCount.SetText("200");
  const auto polling = [](NumberListModel& list) {
    return list.RowCount() == 2 && list.Cell(0, kColumnState).starts_with(L("第[")) &&
           list.Cell(1, kColumnState).starts_with(L("第["));
  };
  // Panel one's monitor has submitted both tasks before panel two's tasks start: those count towards
  // the number it submits.
  OnPanelOneGetNumbers(rig.context);
  ASSERT_TRUE(Until([&] { return polling(One()); }));
  rig.models.tab.SetCurrent(kTabPanelTwo);
  rig.models.two.count.SetText("2");
  rig.models.two.pollCount.SetText("200");
  OnPanelTwoGetNumbers(rig.context);
  ASSERT_TRUE(Until([&] { return polling(One()) && polling(Two()); }));
  const std::string phoneOne = One().Cell(0, kColumnPhone);

  OnReleaseAll(rig.context, Panel::kTwo);
  EXPECT_EQ(Two().RowCount(), 0);
  EXPECT_EQ(numbers.Calls("CancelPhone").size(), 2u);
  EXPECT_EQ(rig.run.StopFlag(Panel::kOne).load(), 0);
  // Panel one's tasks poll on, as far as their own release-all.
  const int polled = numbers.PollsOf(phoneOne);
  ASSERT_TRUE(Until([&] { return numbers.PollsOf(phoneOne) >= polled + 2; }));
  EXPECT_EQ(One().RowCount(), 2);

  OnReleaseAll(rig.context, Panel::kOne);
  ASSERT_TRUE(AllEnded());
  const auto cancel = numbers.Calls("CancelPhone");
  ASSERT_EQ(cancel.size(), 4u);
  EXPECT_EQ(cancel[2].phone, phoneOne);
  EXPECT_EQ(rig.run.failureCount.load(), 0);
}

// A rent the service answers only after the panel's release-all (or the program's end) began: the
// number is given back at once, under the project and platform it was rented with, and no row shows it.
TEST_F(SlowPollTest, RentAnsweredAfterTheStopIsGivenBackAtOnce) {
  struct Case {
    bool panelTwo;
    bool exit;  // the program's end instead of the panel's release-all
  };
  const Case cases[] = {{false, false}, {true, false}, {false, true}, {true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "panel two " << c.panelTwo << ", exit " << c.exit);
    FakeNumbers slow;
    FakeCatalogue catalogueHere;
    RentalRig here(slow, catalogueHere, 30);
    slow.awaiter = &here.awaiter;
    here.catalogues.panelOne.Replace({{"P1", "C1"}}, {L("微信--1.5\r\n")}, 0);
    here.catalogues.panelTwo.Replace({{"7"}}, {L("抖音--0.8\r\n")}, 0);
    Gate gate;
    slow.rentAnswering = [&gate] { gate.Pass(); };
    NumberListModel& list = c.panelTwo ? here.models.two.list : here.models.one.list;
    here.models.one.platform.Select(2);  // "美国 通道一", selector 1
    if (c.panelTwo) {
      here.models.tab.SetCurrent(kTabPanelTwo);
      OnPanelTwoGetNumbers(here.context);
    } else {
      OnPanelOneGetNumbers(here.context);
    }
    ASSERT_TRUE(here.awaiter.Until([&] { return slow.Calls("GetPhone").size() == 1; }));
    EXPECT_EQ(list.Cell(0, kColumnState), L("等待服务回复…"));
    // The choice changes while the rent is under way; the release still names the rent's own.
    here.models.one.platform.Select(0);
    here.catalogues.panelOne.Replace({{"P9", "C9"}}, {L("抖音--2\r\n")}, 0);
    here.catalogues.panelTwo.Replace({{"8"}}, {L("微信--2\r\n")}, 0);
    std::thread closing;
    if (c.exit) {
      closing = std::thread([&here] { here.Close(); });
      while (!here.threads.Closing()) {
        std::this_thread::yield();  // the close begins with it, before it waits for the task
      }
    } else {
      OnReleaseAll(here.context, c.panelTwo ? Panel::kTwo : Panel::kOne);
      EXPECT_TRUE(slow.Calls("CancelPhone").empty());  // the waiting row held no number yet
    }
    gate.Open();
    if (closing.joinable()) {
      closing.join();
    }
    ASSERT_TRUE(here.threads.WaitAllEnded(std::chrono::seconds(20)));
    const auto cancel = slow.Calls("CancelPhone");
    ASSERT_EQ(cancel.size(), 1u);
    EXPECT_EQ(cancel[0].phone, c.panelTwo ? "+15550001001" : "13800001001");
    EXPECT_EQ(cancel[0].projectId, c.panelTwo ? "7" : "P1");
    EXPECT_EQ(cancel[0].selector, c.panelTwo ? 3 : 1);
    EXPECT_TRUE(slow.Calls("GetMessage").empty());
    if (!c.exit) {
      EXPECT_EQ(list.RowCount(), 0);
    }
  }
}

// Release-all gives back what the rows still hold, once each, under each rent's own project and
// platform: not the row a hand command released, not a failed rent's text.
TEST_F(SlowPollTest, ReleaseAllSendsOnlyWhatTheRowsStillHoldUnderTheirOwnRent) {
  rig.models.one.platform.Select(2);  // selector 1
  rig.models.one.count.SetText("3");
  rig.models.one.pollCount.SetText("50");
  const std::string smsPhone = "13800001001";  // its number stays rented with the user
  numbers.smsAtPoll[smsPhone] = 1;
  OnPanelOneGetNumbers(rig.context);
  // The rents go out together: any row may get the number whose SMS comes. The two others poll on (a
  // poll every 100 ms here): any of their polls will do, not one in particular.
  const auto polling = [&](int row) { return One().Cell(row, kColumnState).rfind(L("第["), 0) == 0; };
  int smsRow = -1;
  ASSERT_TRUE(Until([&] {
    if (One().RowCount() != 3) {
      return false;
    }
    smsRow = -1;
    int others = 0;
    for (int row = 0; row < 3; ++row) {
      if (One().Cell(row, kColumnPhone) == smsPhone) {
        smsRow = One().Cell(row, kColumnCode).empty() ? -1 : row;
      } else {
        others += polling(row) ? 1 : 0;
      }
    }
    return smsRow >= 0 && others == 2;
  }));
  const int releasedRow = smsRow == 0 ? 1 : 0;
  const int keptRow = 3 - smsRow - releasedRow;
  const std::string releasedPhone = One().Cell(releasedRow, kColumnPhone);
  const std::string keptPhone = One().Cell(keptRow, kColumnPhone);
  One().SetSelection(releasedRow, {releasedRow});
  ReleaseCurrentRow(rig.context);
  ASSERT_TRUE(Until([&] { return One().Cell(releasedRow, kColumnState) == L("释放成功"); }));
  numbers.rentReply = L(R"({"code":1,"message":"余额不足"})");
  rig.models.one.count.SetText("1");
  OnPanelOneGetNumbers(rig.context);
  ASSERT_TRUE(Until([&] { return One().RowCount() == 4 && One().Cell(3, kColumnPhone) == L("余额不足"); }));

  rig.models.one.platform.Select(0);  // another channel is chosen by now
  rig.catalogues.panelOne.Replace({}, {}, -1);
  OnReleaseAll(rig.context, Panel::kOne);
  ASSERT_TRUE(AllEnded());
  const auto cancel = numbers.Calls("CancelPhone");
  ASSERT_EQ(cancel.size(), 3u);
  // The hand command's release first, then the release-all's in row order.
  const std::string expected[] = {releasedPhone, smsRow < keptRow ? smsPhone : keptPhone,
                                  smsRow < keptRow ? keptPhone : smsPhone};
  for (std::size_t i = 0; i < cancel.size(); ++i) {
    EXPECT_EQ(cancel[i].phone, expected[i]);
    EXPECT_EQ(cancel[i].selector, 1);
    EXPECT_EQ(cancel[i].projectId, "P1");
  }
}

// The specified-number run waits for its rent on the window thread, which handles a 全部释放 or the
// window's close meanwhile: the number that comes back then is given back at once under its own rent,
// and no row is left holding it.
TEST_F(SlowPollTest, SpecifiedRunsNumberComingAfterTheStopIsGivenBackAtOnce) {
  for (const bool exit : {false, true}) {
    SCOPED_TRACE(exit ? "exit" : "release-all");
    FakeNumbers slow;
    FakeCatalogue catalogueHere;
    RentalRig here(slow, catalogueHere, 30);
    slow.awaiter = &here.awaiter;
    here.catalogues.panelOne.Replace({{"P1", "C1"}}, {L("微信--1.5\r\n")}, 0);
    here.models.one.platform.Select(2);  // selector 1
    here.models.one.specifiedPhone.SetText("13912345678");
    // Handled while the rent is under way, as the window thread's pump does.
    slow.rentAnswering = [&here, exit] {
      here.catalogues.panelOne.Replace({}, {}, -1);  // the choice is gone by the time the reply comes
      if (exit) {
        here.Close();
      } else {
        OnReleaseAll(here.context, Panel::kOne);
      }
    };
    SpecifiedNumberRun(here.context);
    ASSERT_TRUE(here.threads.WaitAllEnded(std::chrono::seconds(20)));
    const auto cancel = slow.Calls("CancelPhone");
    ASSERT_EQ(cancel.size(), 1u);
    EXPECT_EQ(cancel[0].phone, "13912345678");
    EXPECT_EQ(cancel[0].projectId, "P1");
    EXPECT_EQ(cancel[0].selector, 1);
    EXPECT_TRUE(slow.Calls("GetMessage").empty());
    EXPECT_EQ(here.models.one.list.RowCount(), 0);
  }
}

TEST_F(SlowPollTest, CommandsOnTwoRowsWithinOnePollWaitEachReachTheirRow) {
  rig.models.one.count.SetText("3");
  rig.models.one.pollCount.SetText("20");
  OnPanelOneGetNumbers(rig.context);
  ASSERT_TRUE(Until([&] { return One().RowCount() == 3 && One().Cell(2, kColumnState) == L("第[1]次"); }));

  // Release row 1 and blacklist row 2 back to back: both tasks are in the same poll wait.
  One().SetSelection(0, {0});
  ReleaseCurrentRow(rig.context);
  One().SetSelection(1, {1});
  BlacklistCurrentRow(rig.context);
  ASSERT_TRUE(Until([&] {
    return One().Cell(0, kColumnState) == L("释放成功") && One().Cell(1, kColumnState) == L("拉黑成功");
  }));
  const std::string released = One().Cell(0, kColumnPhone);
  const std::string blacklisted = One().Cell(1, kColumnPhone);
  const int pollsOfReleased = numbers.PollsOf(released);
  const int pollsOfBlacklisted = numbers.PollsOf(blacklisted);

  // Row 3 polls on to its time-out; rows 1 and 2 ask nothing more and are not "released" again.
  ASSERT_TRUE(AllEnded());
  EXPECT_EQ(One().Cell(2, kColumnState), L("已超时释放"));
  const auto cancel = numbers.Calls("CancelPhone");
  ASSERT_EQ(cancel.size(), 2u);
  EXPECT_EQ(cancel[0].phone, released);
  EXPECT_EQ(cancel[1].phone, One().Cell(2, kColumnPhone));
  const auto black = numbers.Calls("BlackPhone");
  ASSERT_EQ(black.size(), 1u);
  EXPECT_EQ(black[0].phone, blacklisted);
  EXPECT_EQ(numbers.PollsOf(released), pollsOfReleased);
  EXPECT_EQ(numbers.PollsOf(blacklisted), pollsOfBlacklisted);
  EXPECT_EQ(rig.run.failureCount.load(), 1);
}

TEST_F(PanelRunsTest, RentedNumberThePanelCannotPollIsReleasedAtOnce) {
  struct Case {
    bool panelTwo;
    const char* reply;
    const char* released;  // the phone of the one release; null: nothing to release
  };
  const Case cases[] = {
      {false, "+85266498320|501|HK|成功", "+85266498320"},  // panel one polls digits only
      {false, "852 6649 8320|502|HK|成功", "852 6649 8320"},
      {false, "|503|HK|成功", nullptr},                          // no number named
      {false, R"({"code":1,"message":"取号不成功"})", nullptr},  // a refusal, whatever words it uses
      {true, "15550001001|601|成功", "15550001001"},             // panel two polls "+" numbers only
      {true, "|602|成功", nullptr},
  };
  int rowsOne = 0;
  int rowsTwo = 0;
  std::size_t releases = 0;
  for (const Case& c : cases) {
    numbers.rentReply = L(c.reply);
    if (c.panelTwo) {
      rig.models.tab.SetCurrent(kTabPanelTwo);
      OnPanelTwoGetNumbers(rig.context);
      ++rowsTwo;
    } else {
      rig.models.tab.SetCurrent(kTabPanelOne);
      OnPanelOneGetNumbers(rig.context);
      ++rowsOne;
    }
    ASSERT_TRUE(Until([&] { return One().RowCount() == rowsOne && Two().RowCount() == rowsTwo; }));
    ASSERT_TRUE(AllEnded());
    // The row shows what it showed before: the phone piece, no state.
    NumberListModel& list = c.panelTwo ? Two() : One();
    const int row = list.RowCount() - 1;
    EXPECT_EQ(list.Cell(row, kColumnState), "") << c.reply;
    const auto cancel = numbers.Calls("CancelPhone");
    if (c.released == nullptr) {
      EXPECT_EQ(cancel.size(), releases) << c.reply;
      continue;
    }
    EXPECT_EQ(list.Cell(row, kColumnPhone), c.released);
    ASSERT_EQ(cancel.size(), ++releases) << c.reply;
    EXPECT_EQ(cancel.back().phone, c.released);
    EXPECT_EQ(cancel.back().selector, c.panelTwo ? 3 : 4);
    EXPECT_EQ(cancel.back().projectId, c.panelTwo ? "7" : "P1");
  }
  EXPECT_TRUE(numbers.Calls("GetMessage").empty());
  EXPECT_EQ(rig.run.failureCount.load(), 0);
}

// A panel's release-all comes before some of its tasks begin (a closing pool still runs the tasks it
// holds; panel two's are started one by one): those rent nothing, so nothing is left rented behind the
// stop.
TEST_F(SlowPollTest, TasksBegunAfterTheirPanelsStopRentNothing) {
  rig.models.one.platform.Select(2);
  rig.run.StopFlag(Panel::kOne).store(1);
  RunPanelOneTask(rig.context);
  rig.models.tab.SetCurrent(kTabPanelTwo);
  rig.run.StopFlag(Panel::kTwo).store(1);
  PanelTwoTask(rig.context);
  EXPECT_TRUE(numbers.Calls("GetPhone").empty());
  EXPECT_EQ(One().RowCount(), 0);
  EXPECT_EQ(Two().RowCount(), 0);
}

// The stop comes after a counted task began but before its row went into the list (the row lands in
// the list the release-all left): its number is given back as soon as it comes, never polled.
TEST_F(SlowPollTest, RentOfATaskStoppedBeforeItsRowIsGivenBackAtOnce) {
  for (const bool panelTwo : {false, true}) {
    SCOPED_TRACE(panelTwo ? "panel two" : "panel one");
    FakeNumbers slow;
    FakeCatalogue catalogueHere;
    RentalRig here(slow, catalogueHere, 30);
    slow.awaiter = &here.awaiter;
    here.catalogues.panelOne.Replace({{"P1", "C1"}}, {L("微信--1.5\r\n")}, 0);
    here.catalogues.panelTwo.Replace({{"7"}}, {L("抖音--0.8\r\n")}, 0);
    here.models.one.platform.Select(2);
    Gate gate;
    slow.rentAnswering = [&gate] { gate.Pass(); };
    const Panel panel = panelTwo ? Panel::kTwo : Panel::kOne;
    NumberListModel& list = panelTwo ? here.models.two.list : here.models.one.list;
    if (panelTwo) {
      here.models.tab.SetCurrent(kTabPanelTwo);
      OnPanelTwoGetNumbers(here.context);
    } else {
      OnPanelOneGetNumbers(here.context);
    }
    ASSERT_TRUE(here.awaiter.Until([&] { return slow.Calls("GetPhone").size() == 1; }));
    here.run.StopFlag(panel).store(1);
    gate.Open();
    ASSERT_TRUE(here.threads.WaitAllEnded(std::chrono::seconds(20)));
    const auto cancel = slow.Calls("CancelPhone");
    ASSERT_EQ(cancel.size(), 1u);
    EXPECT_EQ(cancel[0].phone, panelTwo ? "+15550001001" : "13800001001");
    EXPECT_EQ(cancel[0].selector, panelTwo ? 3 : 1);
    EXPECT_TRUE(slow.Calls("GetMessage").empty());
    ASSERT_EQ(list.RowCount(), 1);
    EXPECT_EQ(list.Cell(0, kColumnPhone), cancel[0].phone);
    EXPECT_EQ(list.Cell(0, kColumnState), L("释放成功"));
    EXPECT_EQ(list.RentedCount(), 0);
  }
}

}  // namespace
}  // namespace jiema::testing
