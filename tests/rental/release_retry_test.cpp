// Releases the service did not answer: retried off the calling thread with back-off, every outcome told
// once, and the end of the program bounded.
#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "fake_numbers.h"
#include "panel_runs_fixture.h"
#include "rental/panel_one_run.h"
#include "rental/release_all.h"
#include "rental/release_retry.h"
#include "rental/row_commands.h"
#include "rental_fixture.h"
#include "window/main_window_handlers.h"

namespace jiema::testing {
namespace {

using std::chrono::milliseconds;

// Records every outcome it is told, and the thread it was told on.
class RecordingListener : public ReleaseListener {
 public:
  void ReleaseEnded(const ReleaseResult& result) override {
    std::lock_guard lock(mutex_);
    results_.push_back(result);
    threads_.push_back(std::this_thread::get_id());
  }
  std::vector<ReleaseResult> Results() const {
    std::lock_guard lock(mutex_);
    return results_;
  }
  std::vector<std::thread::id> Threads() const {
    std::lock_guard lock(mutex_);
    return threads_;
  }

 private:
  mutable std::mutex mutex_;
  std::vector<ReleaseResult> results_;
  std::vector<std::thread::id> threads_;
};

TEST(ReleaseRetrierTest, RetriesOnlyUnansweredReleasesAndTellsEachOutcomeOnce) {
  struct Case {
    std::vector<int> statuses;  // of the successive attempts (0: no reply)
    int attempts;
    ReleaseOutcome outcome;
  };
  const Case cases[] = {
      {{200}, 1, ReleaseOutcome::kReleased},
      {{404}, 1, ReleaseOutcome::kRefused},  // an answer, whatever it says, is not retried
      {{0, 200}, 2, ReleaseOutcome::kReleased},
      {{500, 0, 502, 200}, 4, ReleaseOutcome::kReleased},
      {{0, 503, 0, 0, 200}, 4, ReleaseOutcome::kGaveUp},  // three retries, no fifth request
  };
  for (const Case& c : cases) {
    FakeNumbers numbers;
    numbers.cancelStatuses.assign(c.statuses.begin(), c.statuses.end());
    RecordingListener listener;
    ReleaseRetrier retrier(numbers);
    retrier.SetBackOffForTest({milliseconds(1), milliseconds(2), milliseconds(4)});
    retrier.SetListener(&listener);
    retrier.Release({"P1", "13800001001", 4, ReleaseReason::kTimeOut});
    ASSERT_TRUE(retrier.Settle(std::chrono::seconds(20)));

    const auto calls = numbers.Calls("CancelPhone");
    ASSERT_EQ(calls.size(), static_cast<std::size_t>(c.attempts)) << c.statuses.size();
    EXPECT_EQ(calls[0].thread, std::this_thread::get_id());  // the first request where it always went
    for (std::size_t i = 1; i < calls.size(); ++i) {
      EXPECT_NE(calls[i].thread, std::this_thread::get_id());  // retries never on the caller's thread
      EXPECT_EQ(calls[i].phone, "13800001001");
      EXPECT_EQ(calls[i].selector, 4);
      EXPECT_EQ(calls[i].projectId, "P1");
    }
    const auto results = listener.Results();
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].outcome, c.outcome);
    EXPECT_EQ(results[0].attempts, c.attempts);
    EXPECT_EQ(results[0].order.reason, ReleaseReason::kTimeOut);
    EXPECT_NE(listener.Threads()[0], std::this_thread::get_id());
  }
}

// A blacklist the service never answered is sent again like a release; its outcome is no release's, so
// the release listener hears nothing of it.
TEST(ReleaseRetrierTest, RetriesAnUnansweredBlacklistAsABlacklist) {
  struct Case {
    std::vector<int> statuses;
    std::size_t attempts;
  };
  const Case cases[] = {{{200}, 1}, {{400}, 1}, {{502, 0, 200}, 3}, {{0, 0, 0, 0, 200}, 4}};
  for (const Case& c : cases) {
    FakeNumbers numbers;
    numbers.blackStatuses.assign(c.statuses.begin(), c.statuses.end());
    RecordingListener listener;
    ReleaseRetrier retrier(numbers);
    retrier.SetBackOffForTest({milliseconds(1), milliseconds(2), milliseconds(4)});
    retrier.SetListener(&listener);
    retrier.Release({"P1", "13800001001", 4, ReleaseReason::kRowCommand, true});
    ASSERT_TRUE(retrier.Settle(std::chrono::seconds(20)));
    const auto calls = numbers.Calls("BlackPhone");
    ASSERT_EQ(calls.size(), c.attempts) << c.statuses.size();
    for (const NumberCall& call : calls) {
      EXPECT_EQ(call.phone, "13800001001");
      EXPECT_EQ(call.selector, 4);
      EXPECT_EQ(call.projectId, "P1");
    }
    EXPECT_TRUE(numbers.Calls("CancelPhone").empty());
    EXPECT_TRUE(listener.Results().empty());
  }
}

// The 拉黑 command on a row whose blacklist meets an error page sends it again, under the rent's own project.
TEST_F(SlowPollTest, ABlacklistCommandWithoutAnAnswerIsSentAgain) {
  numbers.blackStatuses = {502};
  rig.models.one.pollCount.SetText("50");
  OnPanelOneGetNumbers(rig.context);
  ASSERT_TRUE(Until([&] { return One().RowCount() == 1 && One().Cell(0, kColumnState) == L("第[1]次"); }));
  rig.catalogues.panelOne.Replace({}, {}, -1);  // the search now finds nothing
  One().SetSelection(0, {0});
  BlacklistCurrentRow(rig.context);
  ASSERT_TRUE(Until([&] { return numbers.Calls("BlackPhone").size() == 2; }));
  ASSERT_TRUE(AllEnded());
  for (const NumberCall& call : numbers.Calls("BlackPhone")) {
    EXPECT_EQ(call.projectId, "P1");
  }
  EXPECT_EQ(One().Cell(0, kColumnState), L("拉黑成功"));
  EXPECT_TRUE(numbers.Calls("CancelPhone").empty());
}

TEST(ReleaseRetrierTest, TheEndGivesUpRetriesStillWaiting) {
  FakeNumbers numbers;
  numbers.cancelStatuses = {0, 0};
  RecordingListener listener;
  {
    ReleaseRetrier retrier(numbers);
    retrier.SetBackOffForTest({std::chrono::hours(1), std::chrono::hours(1), std::chrono::hours(1)});
    retrier.SetListener(&listener);
    retrier.Release({"P1", "13800001001", 4, ReleaseReason::kExit});
    // Settling is bounded: the retry an hour away is given up, not waited for.
    EXPECT_TRUE(retrier.Settle(milliseconds(20)));
    retrier.Release({"7", "+15550001001", 3, ReleaseReason::kReleaseAll});
  }  // the destructor gives up the second one
  ASSERT_EQ(numbers.Calls("CancelPhone").size(), 2u);
  const auto results = listener.Results();
  ASSERT_EQ(results.size(), 2u);
  for (const ReleaseResult& result : results) {
    EXPECT_EQ(result.outcome, ReleaseOutcome::kGaveUp);
    EXPECT_EQ(result.attempts, 1);
  }
  EXPECT_EQ(results[1].order.phone, "+15550001001");
}

TEST_F(SlowPollTest, EveryReleasePathRetriesAndKeepsItsTexts) {
  RecordingListener listener;
  rig.objects.releases().SetListener(&listener);
  // Every release's first request meets no reply; its retry is answered.
  numbers.unansweredCancelsPerPhone = 1;
  rig.models.one.count.SetText("3");
  rig.models.one.pollCount.SetText("5");
  OnPanelOneGetNumbers(rig.context);
  ASSERT_TRUE(Until([&] { return One().RowCount() == 3 && One().Cell(2, kColumnState) == L("第[1]次"); }));
  One().SetSelection(0, {0});
  ReleaseCurrentRow(rig.context);
  ASSERT_TRUE(Until([&] { return One().Cell(1, kColumnState) == L("已超时释放"); }));
  ASSERT_TRUE(Until([&] { return One().Cell(2, kColumnState) == L("已超时释放"); }));
  ASSERT_TRUE(AllEnded());
  EXPECT_EQ(One().Cell(0, kColumnState), L("释放成功"));
  EXPECT_EQ(rig.run.failureCount.load(), 2);
  // A new number, given back by the program's end.
  rig.models.one.count.SetText("1");
  rig.models.one.pollCount.SetText("100");
  OnPanelOneGetNumbers(rig.context);
  ASSERT_TRUE(Until([&] { return One().RowCount() == 4; }));
  ASSERT_TRUE(rig.Close());

  // Four numbers, each first sent without a reply and then again; the exit sends only the one still
  // rented, the three old rows' numbers were given back already.
  EXPECT_EQ(numbers.Calls("CancelPhone").size(), 8u);
  const auto results = listener.Results();
  ASSERT_EQ(results.size(), 4u);
  int retried = 0;
  int timeOuts = 0;
  for (const ReleaseResult& result : results) {
    EXPECT_EQ(result.outcome, ReleaseOutcome::kReleased);
    retried += result.attempts == 2 ? 1 : 0;
    timeOuts += result.order.reason == ReleaseReason::kTimeOut ? 1 : 0;
  }
  EXPECT_EQ(retried, 4);
  EXPECT_EQ(timeOuts, 2);
  // The exit waited for the retry of the new number before it returned.
  EXPECT_EQ(results.back().order.reason, ReleaseReason::kExit);
  EXPECT_EQ(results.back().attempts, 2);
  rig.objects.releases().SetListener(nullptr);
}

}  // namespace
}  // namespace jiema::testing
