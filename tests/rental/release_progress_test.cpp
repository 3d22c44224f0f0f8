// How far a release of many numbers has come, as the window of the program's end reads it: the count of
// numbers actually given back and each release whose request has returned.
#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "fake_numbers.h"
#include "panel_runs_fixture.h"
#include "rental/release_all.h"
#include "rental/release_progress.h"
#include "rental/rental_lifetime.h"

namespace jiema::testing {
namespace {

enum class RowKind { kLive, kGivenBack, kFailedRent, kNoNumber };

// Rows as a finished run leaves them: only the live ones hold a rental.
void Fill(NumberListModel& list, const std::vector<RowKind>& kinds, int selector, long long firstPhone) {
  for (std::size_t i = 0; i < kinds.size(); ++i) {
    NumberRowCells cells;
    switch (kinds[i]) {
      case RowKind::kLive:
      case RowKind::kGivenBack:
        cells[kColumnPhone] = std::to_string(firstPhone + static_cast<long long>(i));
        break;
      case RowKind::kFailedRent:
        cells[kColumnPhone] = L("暂无可用号码");
        break;
      case RowKind::kNoNumber:
        break;
    }
    const RowHandle row = list.AppendRow(cells);
    if (kinds[i] == RowKind::kLive) {
      list.SetRental(row, RowRental{"P9", selector});
    }
  }
}

int LiveIn(const std::vector<RowKind>& kinds) {
  return static_cast<int>(std::count(kinds.begin(), kinds.end(), RowKind::kLive));
}

// What the progress said each time a release request went out.
struct Seen {
  int total = 0;
  int done = 0;
};

class ReleaseProgressTest : public PanelRunsTest {
 protected:
  // Records the progress at each release request, on the thread that sends it.
  void WatchReleases() {
    numbers.rowRequestAnswering = [this] {
      std::lock_guard lock(mutex_);
      seen_.push_back({progress.Total(), progress.Done()});
    };
  }
  std::vector<Seen> SeenAtRequests() {
    std::lock_guard lock(mutex_);
    return seen_;
  }

  ReleaseProgress progress;

 private:
  std::mutex mutex_;
  std::vector<Seen> seen_;
};

// The exit counts only panel one's live numbers; a short list goes one release after the other, so each
// request sees every earlier one counted as done.
TEST_F(ReleaseProgressTest, ExitCountsPanelOnesLiveNumbersAndEachReturnedRelease) {
  const std::vector<RowKind> one = {RowKind::kLive,     RowKind::kGivenBack, RowKind::kLive,
                                    RowKind::kNoNumber, RowKind::kLive,      RowKind::kFailedRent,
                                    RowKind::kLive,     RowKind::kGivenBack, RowKind::kLive};
  Fill(One(), one, 1, 13800000000);
  Fill(Two(), {RowKind::kLive, RowKind::kLive, RowKind::kLive}, 3, 12025550000);
  WatchReleases();

  ASSERT_TRUE(CloseRental(rig.context, std::chrono::seconds(30), &progress));
  rig.closed = true;

  const int live = LiveIn(one);
  EXPECT_EQ(progress.Total(), live);
  EXPECT_EQ(progress.Done(), live);
  const std::vector<Seen> seen = SeenAtRequests();
  ASSERT_EQ(static_cast<int>(seen.size()), live);
  for (int i = 0; i < live; ++i) {
    EXPECT_EQ(seen[i].total, live) << i;
    EXPECT_EQ(seen[i].done, i) << i;
  }
  for (const NumberCall& call : numbers.Calls("CancelPhone")) {
    EXPECT_EQ(call.selector, 1) << call.phone;  // none of panel two's
  }
}

// A long list is released several at a time: while the service holds the first requests, the count is
// fixed and nothing is done; once it answers, every release is counted once.
TEST_F(ReleaseProgressTest, LongListCountsEveryReleaseOnceWhileSeveralAreUnderWay) {
  std::vector<RowKind> kinds;
  for (int i = 0; i < 60; ++i) {
    kinds.push_back(i % 3 == 0 ? RowKind::kLive : RowKind::kGivenBack);
  }
  Fill(Two(), kinds, 3, 12025550000);
  const int live = LiveIn(kinds);
  std::mutex mutex;
  std::condition_variable changed;
  bool open = false;
  int held = 0;
  numbers.rowRequestAnswering = [&] {
    std::unique_lock lock(mutex);
    ++held;
    changed.notify_all();
    changed.wait(lock, [&] { return open; });
  };

  std::thread releasing(
      [&] { ReleaseAllRows(rig.context, Panel::kTwo, ReleaseReason::kReleaseAll, &progress); });
  {
    std::unique_lock lock(mutex);
    ASSERT_TRUE(changed.wait_for(lock, std::chrono::seconds(20), [&] { return held >= 2; }));
    EXPECT_EQ(progress.Total(), live);
    EXPECT_EQ(progress.Done(), 0);
    open = true;
  }
  changed.notify_all();
  releasing.join();

  EXPECT_GE(held, 2);  // more than one request was under way at once
  EXPECT_EQ(progress.Total(), live);
  EXPECT_EQ(progress.Done(), live);
  EXPECT_EQ(static_cast<int>(numbers.Calls("CancelPhone").size()), live);
  EXPECT_EQ(Two().RowCount(), 0);
}

}  // namespace
}  // namespace jiema::testing
