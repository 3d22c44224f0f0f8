/*
 * Exercises a running ThreadPool: settling thread counts, accepting or refusing tasks, adding and
 * retiring workers, pausing, and signalling finished tasks. BlockingTask keeps a worker occupied
 * until the probe's gate opens, so tests can tell a task that waits in the queue from one that has
 * forced a new worker. Events such as starts and finishes are waited for through the probe's
 * counters, while a falling thread count has to be polled. The fixture's teardown opens the gate
 * and closes the pool, so a test may end with tasks still blocked.
 */
#include "concurrency/thread_pool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "concurrency/ui_event_pump.h"
#include "pool_probe.h"

namespace jiema {
namespace {

using namespace std::chrono_literals;
using testing_util::BlockingTask;
using testing_util::PollUntil;
using testing_util::PoolTest;
using testing_util::RecordTask;

struct CountingPump : UiEventPump {
  std::atomic<int> processed{0};
  void ProcessPending() override { ++processed; }
  void WaitForEvent(std::chrono::milliseconds) override {}
};

// Arguments for Create and the counts it should settle on; for example a minimum of 3 with a
// maximum of 1 gives 3 workers and a maximum of 3.
struct CreateCase {
  int minThreads;
  int maxThreads;
  int expectedThreads;
  int expectedMax;
};

class PoolCreateTest : public PoolTest, public ::testing::WithParamInterface<CreateCase> {};

TEST_P(PoolCreateTest, SettlesTheThreadCounts) {
  const CreateCase& c = GetParam();
  ASSERT_TRUE(pool_.Create(c.minThreads, c.maxThreads));
  EXPECT_EQ(pool_.State(), ThreadPool::kRunning);
  // Read without polling, so the permanent workers must be counted and idle by the time Create
  // returns.
  EXPECT_EQ(pool_.ThreadCount(), c.expectedThreads);
  EXPECT_EQ(pool_.IdleThreadCount(), c.expectedThreads);
  EXPECT_EQ(pool_.MaxThreadCount(), c.expectedMax);
  EXPECT_TRUE(pool_.IsIdle());
}

INSTANTIATE_TEST_SUITE_P(Clamps, PoolCreateTest,
                         ::testing::Values(CreateCase{3, 1, 3, 3},    // max below min gives min
                                           CreateCase{0, 4, 1, 4},    // min 0 gives one worker
                                           CreateCase{-5, 0, 1, 1}),  // and max follows it
                         [](const auto& case_info) { return "Case" + std::to_string(case_info.index); });

TEST_F(PoolTest, CreateDefaultsToFivePermanentWorkersAndTwentyAtMost) {
  ASSERT_TRUE(pool_.Create());
  EXPECT_EQ(pool_.ThreadCount(), 5);
  EXPECT_EQ(pool_.MaxThreadCount(), 20);
}

TEST_F(PoolTest, SecondCreateWhileRunningChangesNothing) {
  ASSERT_TRUE(pool_.Create(2, 4));
  // Both values differ from the first call's, so a partly applied second Create would show in the
  // counts below.
  EXPECT_FALSE(pool_.Create(6, 9));
  EXPECT_EQ(pool_.ThreadCount(), 2);
  EXPECT_EQ(pool_.MaxThreadCount(), 4);
  EXPECT_EQ(pool_.State(), ThreadPool::kRunning);
}

TEST_F(PoolTest, CreateWithPumpingProcessesEventsAndOddStackSizesStillRun) {
  CountingPump pump;
  ScopedUiEventPump scope(&pump);
  ASSERT_TRUE(pool_.Create(2, 3, 100, true, 1000));
  EXPECT_GE(pump.processed.load(), 2);
  // The two permanent workers exist already, so this can only matter for the worker that task 3
  // brings in.
  pool_.SetStackSize(70000);
  ASSERT_TRUE(pool_.Submit(&BlockingTask, 1));
  ASSERT_TRUE(pool_.Submit(&BlockingTask, 2));
  ASSERT_TRUE(pool_.Submit(&BlockingTask, 3));  // needs an added worker with the new stack size
  // The gate is still shut, so three starts mean three workers at the same time, the maximum given
  // to Create.
  EXPECT_TRUE(probe_->started.WaitFor(3));
}

TEST_F(PoolTest, RefusesWorkUnlessRunning) {
  EXPECT_FALSE(pool_.Submit(&RecordTask, 1));
  EXPECT_FALSE(pool_.WaitTaskDone());  // at once on a stopped pool
  EXPECT_FALSE(pool_.SignalTaskDone());
  EXPECT_FALSE(pool_.Pause());
  EXPECT_FALSE(pool_.Resume());
  EXPECT_FALSE(pool_.WaitWhilePaused());
  // Ignored on a stopped pool: the maximum read back is still 20.
  pool_.SetMaxThreadCount(50);
  EXPECT_EQ(pool_.MaxThreadCount(), 20);
  EXPECT_EQ(pool_.QueuedTaskCount(), 0);

  ASSERT_TRUE(pool_.Create(1, 1));
  // Refused before queueing, as the count of 0 after these three calls shows.
  EXPECT_FALSE(pool_.Submit(nullptr));
  EXPECT_FALSE(pool_.SubmitAddress(0));
  EXPECT_FALSE(pool_.SubmitAddress(-2));  // the stop packet's mark
  EXPECT_EQ(pool_.QueuedTaskCount(), 0);
  // RecordTask stores its first argument only, so 5 is recorded and 6 is not.
  EXPECT_TRUE(pool_.SubmitAddress(reinterpret_cast<std::intptr_t>(&RecordTask), 5, 6));
  ASSERT_TRUE(probe_->finished.WaitFor(1));
  EXPECT_EQ(probe_->Ran(), std::vector<int>{5});
}

TEST_F(PoolTest, AddedWorkerTakesQueuedWorkAndEndsAfterItsIdleTime) {
  // One permanent worker, at most three, and an idle time of 100 ms after which an added worker
  // ends.
  ASSERT_TRUE(pool_.Create(1, 3, 100));
  ASSERT_TRUE(pool_.Submit(&BlockingTask, 1));
  ASSERT_TRUE(probe_->started.WaitFor(1));
  ASSERT_TRUE(pool_.Submit(&BlockingTask, 2));  // no idle worker: the thread-creator adds one
  // Task 1 still blocks the first worker, so this start can come only from an added one.
  ASSERT_TRUE(probe_->started.WaitFor(2));
  EXPECT_EQ(pool_.ThreadCount(), 2);
  EXPECT_EQ(pool_.BusyThreadCount(), 2);
  EXPECT_EQ(pool_.QueuedTaskCount(), 0);
  probe_->gate.Open();
  ASSERT_TRUE(probe_->finished.WaitFor(2));
  // Both workers are idle now, but only the added one may end, which brings the count from 2 back
  // to 1.
  ASSERT_TRUE(PollUntil([&] { return pool_.ThreadCount() == 1; }));
  // The permanent worker stays and still takes work.
  ASSERT_TRUE(pool_.Submit(&RecordTask, 3));
  ASSERT_TRUE(probe_->finished.WaitFor(3));
  EXPECT_EQ(pool_.ThreadCount(), 1);
}

TEST_F(PoolTest, RaisingTheMaximumStartsAWorkerForQueuedWork) {
  ASSERT_TRUE(pool_.Create(1, 1));
  ASSERT_TRUE(pool_.Submit(&BlockingTask, 1));
  ASSERT_TRUE(probe_->started.WaitFor(1));
  // The only worker is blocked and the maximum is 1, so this task has to stay in the queue.
  ASSERT_TRUE(pool_.Submit(&BlockingTask, 2));
  EXPECT_EQ(pool_.QueuedTaskCount(), 1);
  // The maximum does not go below 1, even when 0 is asked for.
  pool_.SetMaxThreadCount(0);
  EXPECT_EQ(pool_.MaxThreadCount(), 1);
  // No Submit follows, so raising the limit must itself bring in a worker for the waiting task.
  pool_.SetMaxThreadCount(2);
  ASSERT_TRUE(probe_->started.WaitFor(2));
  EXPECT_EQ(pool_.ThreadCount(), 2);
}

TEST_F(PoolTest, PauseHoldsTasksUntilResume) {
  ASSERT_TRUE(pool_.Create(1, 1));
  ASSERT_TRUE(pool_.Pause());
  ASSERT_TRUE(pool_.Submit(&RecordTask, 1));
  const auto begin = std::chrono::steady_clock::now();
  // False means that the limit ran out with the pool still paused; after Resume the same call
  // returns true.
  EXPECT_FALSE(pool_.WaitWhilePaused(50));
  EXPECT_GE(std::chrono::steady_clock::now() - begin, 50ms);
  EXPECT_EQ(pool_.QueuedTaskCount(), 1);  // taken by the worker at most, not run
  EXPECT_TRUE(probe_->Ran().empty());
  ASSERT_TRUE(pool_.Resume());
  EXPECT_TRUE(pool_.WaitWhilePaused());
  ASSERT_TRUE(probe_->finished.WaitFor(1));
  EXPECT_EQ(probe_->Ran(), std::vector<int>{1});
}

TEST_F(PoolTest, CloseEndsAPause) {
  ASSERT_TRUE(pool_.Create(1, 1));
  ASSERT_TRUE(pool_.Pause());
  ASSERT_TRUE(pool_.Submit(&RecordTask, 1));
  // Mode 1 waits for the queued task to run. If the pause stayed in force the task would be held
  // and this call would not return.
  EXPECT_TRUE(pool_.Close(1));
  EXPECT_EQ(probe_->Ran(), std::vector<int>{1});
}

TEST_F(PoolTest, TaskDoneSignal) {
  ASSERT_TRUE(pool_.Create(1, 1));
  // A limit of 0 only looks at the signal, and no task has finished yet.
  EXPECT_FALSE(pool_.WaitTaskDone(0));
  ASSERT_TRUE(pool_.Submit(&RecordTask, 1));
  // The end of the task raises the signal, and this wait uses it up. SignalTaskDone then raises it
  // by hand for exactly one more successful wait.
  EXPECT_TRUE(pool_.WaitTaskDone());
  EXPECT_TRUE(pool_.SignalTaskDone());
  EXPECT_TRUE(pool_.WaitTaskDone(0));
  EXPECT_FALSE(pool_.WaitTaskDone(0));  // it resets itself

  CountingPump pump;
  ScopedUiEventPump scope(&pump);
  const auto begin = std::chrono::steady_clock::now();
  EXPECT_FALSE(pool_.WaitTaskDone(50, true));
  EXPECT_GE(std::chrono::steady_clock::now() - begin, 50ms);
  EXPECT_GE(pump.processed.load(), 2);
  ASSERT_TRUE(pool_.Submit(&RecordTask, 2));
  EXPECT_TRUE(pool_.WaitTaskDone(kNoTimeLimit, true));
}

std::atomic<int> gSum{0};
// Runs on several workers at once, so the sum has to be atomic.
void AddTask(int value, int) {
  gSum.fetch_add(value);
}

TEST_F(PoolTest, ManySubmittersAllTasksRunBeforeAFinishingClose) {
  // The sum is global and would carry over if the test were repeated in one process.
  gSum = 0;
  ASSERT_TRUE(pool_.Create(2, 4, 100));
  std::vector<std::thread> submitters;
  for (int s = 0; s < 3; ++s) {
    submitters.emplace_back([&] {
      for (int i = 1; i <= 3000; ++i) {
        EXPECT_TRUE(pool_.Submit(&AddTask, i));
      }
    });
  }
  for (auto& submitter : submitters) {
    // The submitters must be done before Close, because a closing pool refuses tasks and their
    // expectations would fail.
    submitter.join();
  }
  EXPECT_TRUE(pool_.Close(1));
  // Each submitter adds 1 to 3000, which is 4501500, so three give 13504500. A lost or repeated
  // task would change the sum.
  EXPECT_EQ(gSum.load(), 3 * 3000 * 3001 / 2);
}

}  // namespace
}  // namespace jiema
