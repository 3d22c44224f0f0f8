// The pop-up menu's blacklist and release: one request per command and row while it is under way,
// sent in the order chosen, and never aimed at a row of a list emptied meanwhile.
#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <string>

#include "fake_numbers.h"
#include "panel_runs_fixture.h"
#include "rental/row_command_queue.h"
#include "rental/row_commands.h"

namespace jiema::testing {
namespace {

class RowCommandQueueTest : public PanelRunsTest {
 protected:
  RowCommandQueueTest() {
    for (const char* phone : {"13800002000", "13800002001"}) {
      NumberRowCells cells;
      cells[kColumnPhone] = phone;
      One().AppendRow(cells);
    }
    // The first release or blacklist is held until the test lets it answer.
    numbers.rowRequestAnswering = [this, gate = opened_.get_future().share()] {
      if (answering_++ == 0) {
        gate.wait();
      }
    };
  }
  ~RowCommandQueueTest() override {
    Open();
    AllEnded();
    // The rig's own end gives the rows' numbers back after this object is gone.
    numbers.rowRequestAnswering = nullptr;
  }

  RowPick Pick(int row) {
    One().SetSelection(row, {row});
    return PickRow(rig.context, Panel::kOne);
  }
  bool Sent(std::size_t count) {
    return Until(
        [&] { return numbers.Calls("BlackPhone").size() + numbers.Calls("CancelPhone").size() == count; });
  }
  void Open() {
    if (!open_) {
      open_ = true;
      opened_.set_value();
    }
  }

  RowCommandQueue queue{rig.context};

 private:
  std::promise<void> opened_;
  bool open_ = false;
  std::atomic<int> answering_{0};
};

TEST_F(RowCommandQueueTest, ACommandChosenAgainWhileUnderWayIsDroppedAndTheRestKeepTheirOrder) {
  const RowPick first = Pick(0);
  ASSERT_TRUE(queue.Submit(first, true));
  ASSERT_TRUE(Sent(1));                     // under way, its answer held
  EXPECT_FALSE(queue.Submit(first, true));  // the same command for the same row
  EXPECT_TRUE(queue.Submit(first, false));  // another command for that row, after it
  const RowPick second = Pick(1);
  EXPECT_TRUE(queue.Submit(second, true));
  EXPECT_FALSE(queue.Submit(second, true));  // still queued
  EXPECT_EQ(queue.Pending(), 3);
  Open();
  ASSERT_TRUE(Sent(3));
  ASSERT_TRUE(AllEnded());
  EXPECT_EQ(queue.Pending(), 0);
  const std::vector<NumberCall> calls = numbers.Calls();
  ASSERT_EQ(calls.size(), 3u);
  const std::pair<const char*, const char*> expected[] = {
      {"BlackPhone", "13800002000"}, {"CancelPhone", "13800002000"}, {"BlackPhone", "13800002001"}};
  for (std::size_t i = 0; i < calls.size(); ++i) {
    EXPECT_EQ(calls[i].op, expected[i].first) << i;
    EXPECT_EQ(calls[i].phone, expected[i].second) << i;
  }
  // Once it has ended, choosing it again sends it again.
  EXPECT_TRUE(queue.Submit(second, true));
  ASSERT_TRUE(Sent(4));
}

TEST_F(RowCommandQueueTest, ACommandQueuedForAListEmptiedMeanwhileSendsNothing) {
  ASSERT_TRUE(queue.Submit(Pick(0), true));
  ASSERT_TRUE(Sent(1));
  ASSERT_TRUE(queue.Submit(Pick(1), false));
  One().DeleteAll();
  Open();
  ASSERT_TRUE(AllEnded());
  EXPECT_EQ(queue.Pending(), 0);
  EXPECT_EQ(numbers.Calls().size(), 1u);
}

}  // namespace
}  // namespace jiema::testing
