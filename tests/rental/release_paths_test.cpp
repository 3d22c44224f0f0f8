// The ways a rented number goes back to the service: the row commands given while tasks poll, and a
// rent reply whose number cannot be polled.
#include <gtest/gtest.h>

#include <string>

#include "fake_numbers.h"
#include "panel_runs_fixture.h"
#include "rental/panel_one_run.h"
#include "rental/panel_two_task.h"
#include "rental/row_commands.h"
#include "rental_fixture.h"

namespace jiema::testing {
namespace {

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

}  // namespace
}  // namespace jiema::testing
