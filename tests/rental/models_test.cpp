// The thread-safe panel models and the pending row command.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "models/control_models.h"
#include "models/number_list_model.h"
#include "models/panel_models.h"
#include "rental/poll_loop.h"
#include "rental/run_state.h"
#include "rental_fixture.h"
#include "service/number_replies.h"

namespace jiema::testing {
namespace {

// Drives the panel models and the pending row command directly, with no service behind them: a
// test builds its own objects, changes them through their public calls and reads the result back.
// Rows are read by plain position but written through the RowHandle that AppendRow returned, which
// also ties the write to one filling of the list. Pending commands are keyed in a similar way, by
// list identity and a row number counted from 1.
TEST(NumberListModelTest, RowsAreNumberedAndWritesOfAnEmptiedListAreDropped) {
  ChangeFeed feed;
  NumberListModel list(feed);
  NumberRowCells cells;
  cells[kColumnRowNumber] = "ignored";
  cells[kColumnPhone] = "138";
  const RowHandle first = list.AppendRow(cells);
  const RowHandle second = list.AppendRow({});
  EXPECT_EQ(list.Cell(0, kColumnRowNumber), "1");
  EXPECT_EQ(list.Cell(1, kColumnRowNumber), "2");
  EXPECT_EQ(list.Read().scrollTarget, 1);
  EXPECT_TRUE(list.SetCell(second, kColumnState, "x"));
  // The handle is valid here, so the refusal comes from the column index alone.
  EXPECT_FALSE(list.SetCell(second, kNumberColumnCount, "x"));

  const std::uint64_t before = list.ListId();
  EXPECT_EQ(list.DeleteAll().size(), 2u);
  EXPECT_NE(list.ListId(), before);
  const RowHandle fresh = list.AppendRow({});
  EXPECT_EQ(fresh.position, first.position);
  EXPECT_FALSE(list.IsCurrentList(first));
  EXPECT_FALSE(list.SetCell(first, kColumnState, "stale"));  // same position, older list
  // Checks the cell as well as the return value: a refused write must leave the new row 0
  // untouched.
  EXPECT_EQ(list.Cell(0, kColumnState), "");
  EXPECT_EQ(list.Cell(0, kColumnRowNumber), "1");
}

TEST(NumberListModelTest, ListIdentitiesDifferAcrossPanels) {
  MainModels models;
  EXPECT_NE(models.one.list.ListId(), models.two.list.ListId());
}

TEST(NumberListModelTest, SelectionKeepsExistingRowsOnly) {
  ChangeFeed feed;
  NumberListModel list(feed);
  list.AppendRow({});
  list.AppendRow({});
  // With two rows, current row 5 becomes -1. Of {4, 1, 0, 1}, 4 is dropped, the repeated 1 is kept
  // once and the rest reads back in ascending order.
  list.SetSelection(5, {4, 1, 0, 1});
  EXPECT_EQ(list.CurrentRow(), -1);
  EXPECT_EQ(list.FirstSelectedRow(), 0);
  EXPECT_EQ(list.Read().selected, (std::vector<int>{0, 1}));
}

TEST(NumberListModelTest, ConcurrentAppendsGetDistinctPositions) {
  ChangeFeed feed;
  NumberListModel list(feed);
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([&list] {
      for (int i = 0; i < 100; ++i) {
        const RowHandle row = list.AppendRow({});
        // Writes through the thread's own handle after the append has returned, so a position
        // given out twice or a write to the wrong row shows up as a mismatch below.
        list.SetCell(row, kColumnPhone, std::to_string(row.position));
      }
    });
  }
  // Join before the first ASSERT: a failed one returns from the test, and destroying a joinable
  // std::thread terminates the program.
  for (std::thread& thread : threads) {
    thread.join();
  }
  ASSERT_EQ(list.RowCount(), 800);
  for (int i = 0; i < 800; ++i) {
    ASSERT_EQ(list.Cell(i, kColumnPhone), std::to_string(i));
    ASSERT_EQ(list.Cell(i, kColumnRowNumber), std::to_string(i + 1));
  }
  // 800 appends plus 800 cell writes give at least 1600 changes.
  EXPECT_GE(feed.Version(), 1600u);
}

TEST(ComboBoxModelTest, ChoiceStaysWithinTheItems) {
  ChangeFeed feed;
  ComboBoxModel combo(feed, {"a", "b"}, 1);
  EXPECT_EQ(combo.SelectedText(), "b");
  // Two items have indices 0 and 1, so 2 clears the earlier choice instead of keeping it.
  combo.Select(2);
  EXPECT_EQ(combo.Selected(), -1);
  EXPECT_EQ(combo.SelectedText(), "");
  combo.Replace({}, 0);  // item 0 of an empty combo: none chosen
  EXPECT_EQ(combo.Selected(), -1);
}

TEST(PanelModelsTest, FormDefaults) {
  MainModels models;
  EXPECT_EQ(models.one.platform.Count(), 4);
  EXPECT_EQ(models.one.platform.SelectedText(), L("香港 通道一"));
  EXPECT_TRUE(models.one.realCard.Ticked());
  EXPECT_FALSE(models.one.virtualCard.Ticked());
  EXPECT_EQ(models.one.count.Text(), "1");
  EXPECT_EQ(models.two.pollCount.Text(), "100");
  EXPECT_EQ(models.two.status.Part(kStatusFailure), L("失败数量："));
  EXPECT_EQ(models.one.status.Part(kStatusState), L("当前状态："));
  EXPECT_EQ(models.one.project.Selected(), -1);
}

TEST(PendingRowCommandTest, TakenOnlyByTheSameRowOfTheSameList) {
  PendingRowCommand pending;
  EXPECT_FALSE(pending.Take(1, 0));  // nothing pending, not even for row number 0
  pending.Set(1, 3, "cmd");
  EXPECT_FALSE(pending.Take(2, 3));  // the other panel's row 3, or row 3 of a later list
  EXPECT_FALSE(pending.Take(1, 2));
  EXPECT_EQ(pending.Take(1, 3), "cmd");
  // Taking a command removes it, so a row acts on it once.
  EXPECT_FALSE(pending.Take(1, 3));
  EXPECT_EQ(pending.PendingCount(), 0u);
}

TEST(PendingRowCommandTest, EachRowKeepsItsOwnCommand) {
  PendingRowCommand pending;
  pending.Set(1, 1, "release");
  pending.Set(1, 2, "blacklist");  // a second row within the same poll wait
  pending.Set(2, 1, "other list");
  pending.Set(1, 0, "no current row");  // records nothing, overwrites nothing
  pending.Set(1, 2, "release");         // the same row again: the later command holds
  // Five Set calls leave three entries: row 0 is ignored and the second Set for row 2 replaces
  // "blacklist".
  EXPECT_EQ(pending.PendingCount(), 3u);
  EXPECT_EQ(pending.Take(1, 2), "release");
  EXPECT_EQ(pending.Take(1, 1), "release");
  EXPECT_FALSE(pending.Take(1, 0));

  pending.Set(1, 4, "left");
  pending.Forget(1);  // the list was emptied
  EXPECT_FALSE(pending.Take(1, 4));
  // Forget(1) drops the commands of list 1 alone.
  EXPECT_EQ(pending.Take(2, 1), "other list");
}

// Panel two's SMS field is the one member of the reply's object: the row shows the member's value.
TEST(PanelTwoSmsTest, OneMemberShowsItsValueAnythingElseAsRead) {
  struct Case {
    std::string field;
    std::string shown;
  };
  const Case cases[] = {
      {"sms\":\"[WhatsApp] Your code is 163052\"", "[WhatsApp] Your code is 163052"},
      {L("sms\":\"【银行】验证码 4321，请勿泄露\""), L("【银行】验证码 4321，请勿泄露")},
      // Quotes inside the text (decoded from \" with the rest of the reply) stay in the value.
      {"sms\":\"say \"hi\": 55\"", "say \"hi\": 55"},
      {"sms\":\"\"", ""},
      {"sms_text2\":\"a,b\"", "a,b"},
      // Not one string member: as read.
      {"sms\":\"cut off", "sms\":\"cut off"},
      {"sms\":12345", "sms\":12345"},
      {"sms\":\"a\",\"from\":\"b\"", "sms\":\"a\",\"from\":\"b\""},
      {"the sms \":\"x\"", "the sms \":\"x\""},
      {"\":\"x\"", "\":\"x\""},
      {"plain text", "plain text"},
      {"", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MemberValueOrText(c.field), c.shown) << c.field;
  }
}

}  // namespace
}  // namespace jiema::testing
