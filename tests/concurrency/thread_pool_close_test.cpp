/*
 * Covers how a ThreadPool closes: which queued tasks still run, whether Close waits, and what
 * happens to workers that outlive the call or the pool itself. Most tests park workers inside
 * BlockingTask, so the pool is known to be busy when Close arrives, then open the gate and look at
 * the final state and the recorded task ids. The order matters, since a gate opened too early
 * would let queued tasks run before Close can drop them. The last test ends a whole process while
 * pool and thread routines are still blocked.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <future>
#include <string>
#include <vector>

#include "concurrency/thread_object.h"
#include "concurrency/thread_pool.h"
#include "concurrency/ui_event_pump.h"
#include "pool_probe.h"

namespace jiema {
namespace {

using testing_util::BlockingTask;
using testing_util::PollUntil;
using testing_util::PoolTest;
using testing_util::RecordTask;

// One worker busy with task 1 behind the gate, tasks 2 and 3 queued.
class PoolCloseTest : public PoolTest {
 protected:
  void StartBusyPool() {
    ASSERT_TRUE(pool_.Create(1, 1));
    ASSERT_TRUE(pool_.Submit(&BlockingTask, 1));
    // Task 1 must have left the queue before more is submitted; otherwise the queue length checked
    // below could be 3 instead of 2.
    ASSERT_TRUE(probe_->started.WaitFor(1));
    ASSERT_TRUE(pool_.Submit(&RecordTask, 2));
    ASSERT_TRUE(pool_.Submit(&RecordTask, 3));
    EXPECT_EQ(pool_.QueuedTaskCount(), 2);
    EXPECT_EQ(pool_.BusyThreadCount(), 1);
    EXPECT_EQ(pool_.IdleThreadCount(), 0);
    EXPECT_FALSE(pool_.IsIdle());
  }
};

// A mode for Close and the ids expected to have run, in order, after closing a busy pool. {1}
// means that queued tasks 2 and 3 were dropped, {1, 2, 3} that they were finished first.
struct WaitingMode {
  int mode;
  std::vector<int> ran;
};

// Test name suffixes may hold only letters, digits and underscores, so mode 7 becomes Mode7.
std::string ModeName(const ::testing::TestParamInfo<WaitingMode>& info) {
  return "Mode" + std::to_string(info.param.mode);
}

class PoolCloseWaitingTest : public PoolCloseTest, public ::testing::WithParamInterface<WaitingMode> {};

TEST_P(PoolCloseWaitingTest, WaitsForTheRunningTaskAndDropsOrRunsTheQueue) {
  StartBusyPool();
  // These modes block until the worker is done, and the worker is behind a gate that this test
  // opens, so Close needs a thread of its own.
  auto closing = std::async(std::launch::async, [&] { return pool_.Close(GetParam().mode); });
  // Without this wait the gate could open before Close took effect, and mode 0 might find tasks 2
  // and 3 already run.
  ASSERT_TRUE(PollUntil([&] { return pool_.State() == ThreadPool::kClosing; }));
  EXPECT_FALSE(pool_.Submit(&RecordTask, 4));  // no longer running
  probe_->gate.Open();
  EXPECT_TRUE(closing.get());
  EXPECT_EQ(pool_.State(), ThreadPool::kStopped);
  EXPECT_EQ(probe_->Ran(), GetParam().ran);
  EXPECT_EQ(pool_.ThreadCount(), 0);
  EXPECT_EQ(pool_.QueuedTaskCount(), 0);
}

INSTANTIATE_TEST_SUITE_P(Modes, PoolCloseWaitingTest,
                         ::testing::Values(WaitingMode{0, {1}}, WaitingMode{1, {1, 2, 3}},
                                           WaitingMode{7, {1}}),  // unknown modes count as 0
                         ModeName);

class PoolCloseAtOnceTest : public PoolCloseTest, public ::testing::WithParamInterface<WaitingMode> {};

TEST_P(PoolCloseAtOnceTest, ReturnsAtOnceAndTheLastWorkerStopsThePool) {
  StartBusyPool();
  // Called on the test's own thread with the gate still shut: a mode that waited would hang here.
  EXPECT_TRUE(pool_.Close(GetParam().mode));
  EXPECT_EQ(pool_.State(), ThreadPool::kClosing);
  EXPECT_FALSE(pool_.Create());  // an earlier run is still closing
  EXPECT_FALSE(pool_.Close());   // already closing
  probe_->gate.Open();
  // Nobody waits inside Close, so the change to kStopped is polled for.
  ASSERT_TRUE(PollUntil([&] { return pool_.State() == ThreadPool::kStopped; }));
  EXPECT_EQ(probe_->Ran(), GetParam().ran);
}

INSTANTIATE_TEST_SUITE_P(Modes, PoolCloseAtOnceTest,
                         ::testing::Values(WaitingMode{2, {1}}, WaitingMode{3, {1, 2, 3}}), ModeName);

TEST_F(PoolCloseTest, TimedCloseGivesUpButThePoolStopsLater) {
  ASSERT_TRUE(pool_.Create(2, 2));
  ASSERT_TRUE(pool_.Submit(&BlockingTask, 1));
  ASSERT_TRUE(probe_->started.WaitFor(1));
  const auto begin = std::chrono::steady_clock::now();
  // The task is behind the gate, so the 20 ms run out. False means only that the wait was given
  // up: the pool stays in kClosing and stops once the task ends.
  EXPECT_FALSE(pool_.Close(1, 20));
  EXPECT_GE(std::chrono::steady_clock::now() - begin, std::chrono::milliseconds(20));
  EXPECT_EQ(pool_.State(), ThreadPool::kClosing);
  probe_->gate.Open();
  ASSERT_TRUE(probe_->finished.WaitFor(1));
  ASSERT_TRUE(PollUntil([&] { return pool_.State() == ThreadPool::kStopped; }));
  EXPECT_EQ(probe_->Ran(), std::vector<int>{1});
}

TEST_F(PoolCloseTest, TimedCloseWithPumpingProcessesEventsWhileItWaits) {
  struct CountingPump : UiEventPump {
    int processed = 0;
    void ProcessPending() override { ++processed; }
    void WaitForEvent(std::chrono::milliseconds) override {}
  } pump;
  ScopedUiEventPump scope(&pump);
  ASSERT_TRUE(pool_.Create(1, 1));
  ASSERT_TRUE(pool_.Submit(&BlockingTask, 1));
  ASSERT_TRUE(probe_->started.WaitFor(1));
  // Mode 0 with a limit of 60 ms and pumping on; the gate is shut, so the whole limit is spent
  // processing events.
  EXPECT_FALSE(pool_.Close(0, 60, true));
  EXPECT_GE(pump.processed, 2);
  probe_->gate.Open();
  ASSERT_TRUE(PollUntil([&] { return pool_.State() == ThreadPool::kStopped; }));
}

TEST_F(PoolCloseTest, CloseOnAStoppedPoolIsTrueAndAStoppedPoolCanRunAgain) {
  EXPECT_TRUE(pool_.Close());
  for (int run = 0; run < 3; ++run) {
    ASSERT_TRUE(pool_.Create(2, 4));
    ASSERT_TRUE(pool_.Submit(&RecordTask, run));
    // The counter runs on across the three rounds, hence run + 1. Waiting first matters because
    // Close(0) drops tasks still queued.
    ASSERT_TRUE(probe_->finished.WaitFor(run + 1));
    EXPECT_TRUE(pool_.Close(0));
    EXPECT_EQ(pool_.State(), ThreadPool::kStopped);
  }
  EXPECT_EQ(probe_->Ran(), (std::vector<int>{0, 1, 2}));
}

TEST_F(PoolCloseTest, DestroyingAPoolWithRunningTasksLeavesTheWorkersSafe) {
  auto pool = std::make_unique<ThreadPool>();
  ASSERT_TRUE(pool->Create(2, 2));
  ASSERT_TRUE(pool->Submit(&BlockingTask, 1));
  ASSERT_TRUE(pool->Submit(&BlockingTask, 2));
  // Both tasks must already be with a worker, since mode 2 drops queued ones and the finished
  // count would then never reach 2.
  ASSERT_TRUE(probe_->started.WaitFor(2));
  pool.reset();  // closes in mode 2 and does not wait
  probe_->gate.Open();
  // The workers finish their tasks and close down what they share after the pool is gone; the
  // sanitizer builds would report any touch of freed memory.
  EXPECT_TRUE(probe_->finished.WaitFor(2));
}

// Allocated in the exiting process and not freed, so the gate is still there for the threads
// blocked on it while statics are destroyed.
testing_util::TestGate* gNeverOpened = nullptr;

void BlockForever(int, int) {
  gNeverOpened->Pass();
}

int BlockForeverThread(int) {
  gNeverOpened->Pass();
  return 0;
}

// The process-wide pool and thread object are destroyed at program end while their threads still
// run; the program must still end cleanly.
TEST(ThreadsAtProgramEnd, ExitWithTasksStillRunningIsClean) {
  // Makes the child run the test binary afresh instead of continuing from a plain fork, which
  // matters when earlier tests have used threads.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The pool and thread are statics so that std::exit runs their destructors while the routines
  // are still blocked. A destructor that waited for them would hang.
  EXPECT_EXIT(
      {
        gNeverOpened = new testing_util::TestGate;
        static ThreadPool pool;
        static ThreadObject thread;
        pool.Create(2, 2);
        pool.Submit(&BlockForever);
        pool.Submit(&BlockForever);
        pool.Submit(&BlockForever);  // queued behind the two running ones
        thread.Start(&BlockForeverThread);
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace jiema
