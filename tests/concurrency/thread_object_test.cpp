/*
 * Runs ThreadObject through starting, waiting, control and release of one thread at a time. The
 * thread routines are plain functions that reach the test only through gProbe: they count their
 * start, may block on the gate, and count their end. A closed gate therefore holds a thread in a
 * known running state while the test inspects it, and opening the gate lets it return its
 * parameter as the exit code. Tests wait for the started count before relying on a routine having
 * begun, and the fixture ends each one by opening the gate and waiting.
 */
#include "concurrency/thread_object.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <vector>

#include "concurrency/ui_event_pump.h"
#include "sync_test_util.h"

namespace jiema {
namespace {

using namespace std::chrono_literals;
using testing_util::EventCounter;
using testing_util::TestGate;

// What the thread routines (plain functions) report to the running test; kept until program end, so
// a thread left running by a test cannot outlive its probe.
struct ThreadProbe {
  TestGate gate;
  EventCounter started;
  EventCounter finished;
};
ThreadProbe* gProbe = nullptr;

int ReturnParameter(int parameter) {
  gProbe->started.Add();
  gProbe->finished.Add();
  return parameter;
}

int BlockThenReturnParameter(int parameter) {
  gProbe->started.Add();
  gProbe->gate.Pass();
  // Counted before the return, so a finished count does not yet mean that the thread has ended;
  // the tests use Wait for that.
  gProbe->finished.Add();
  return parameter;
}

struct CountingPump : UiEventPump {
  int processed = 0;
  void ProcessPending() override { ++processed; }
  // Returns at once, so a pumping wait goes round again quickly and the number of processed rounds
  // shows that it pumped.
  void WaitForEvent(std::chrono::milliseconds) override {}
};

class ThreadObjectTest : public ::testing::Test {
 protected:
  void SetUp() override {
    static std::vector<std::unique_ptr<ThreadProbe>> kept;
    kept.push_back(std::make_unique<ThreadProbe>());
    // The routines see only the global, the tests use the member; both name the same probe, set
    // before a test can start a thread.
    gProbe = probe_ = kept.back().get();
  }
  void TearDown() override {
    // Must come before the wait, which has no time limit: a routine still blocked in Pass would
    // keep it from returning. Opening a gate twice does no harm.
    probe_->gate.Open();
    EXPECT_TRUE(thread_.Wait());
  }

  ThreadProbe* probe_ = nullptr;
  ThreadObject thread_;
};

TEST_F(ThreadObjectTest, WaitingStartHandsOutTheExitCodeAndForgetsTheThread) {
  // Starts at -1 so that the 0 expected below proves that Start wrote to it. The thread has
  // already ended and been let go by then, so there is no handle to give out.
  ThreadObject::NativeHandle handle = -1;
  int exitCode = 0;
  ASSERT_TRUE(thread_.Start(&ReturnParameter,
                            {.parameter = 7, .handle = &handle, .wait = true, .exitCode = &exitCode}));
  EXPECT_EQ(exitCode, 7);
  EXPECT_EQ(handle, 0);
  EXPECT_EQ(thread_.Handle(), 0);
  EXPECT_EQ(thread_.ThreadId(), 0);
  EXPECT_FALSE(thread_.IsRunning());
  EXPECT_EQ(thread_.ExitCode(), 0);  // nothing held
}

TEST_F(ThreadObjectTest, SecondStartWhileRunningFailsAndKeepsTheFirst) {
  ThreadObject::NativeHandle handle = 0;
  ASSERT_TRUE(thread_.Start(&BlockThenReturnParameter, {.parameter = 7, .handle = &handle}));
  ASSERT_TRUE(probe_->started.WaitFor(1));
  EXPECT_NE(handle, 0);
  EXPECT_EQ(thread_.Handle(), handle);
  EXPECT_NE(thread_.ThreadId(), 0);
  EXPECT_TRUE(thread_.IsRunning());
  // Not ended yet, so there is nothing to release and the thread stays held.
  EXPECT_FALSE(thread_.ReleaseIfEnded());
  EXPECT_EQ(thread_.ExitCode(), ThreadObject::kStillActive);
  EXPECT_FALSE(thread_.Start(&ReturnParameter));
  EXPECT_EQ(thread_.Handle(), handle);
  // The routine is behind the gate, so the 20 ms run out and the wait reports false without giving
  // up the thread.
  EXPECT_FALSE(thread_.Wait(20));

  probe_->gate.Open();
  EXPECT_TRUE(thread_.Wait());
  EXPECT_EQ(thread_.Handle(), handle);  // Wait leaves an ended thread held
  EXPECT_EQ(thread_.ExitCode(), 7);
  // Still 1: the refused Start did not run ReturnParameter.
  EXPECT_EQ(probe_->started.Count(), 1);

  // A new Start forgets the ended thread and runs the routine again.
  ASSERT_TRUE(thread_.Start(&ReturnParameter, {.parameter = 9}));
  EXPECT_TRUE(thread_.Wait());
  EXPECT_EQ(thread_.ExitCode(), 9);
  EXPECT_EQ(probe_->started.Count(), 2);
}

TEST_F(ThreadObjectTest, SuspendedStartDoesNotWaitAndRunsOnResume) {
  ThreadObject::NativeHandle handle = 0;
  // Asks for both suspended and wait. Waiting here would never end, because only the Resume
  // further down lets the routine run, so suspended has to win and Start returns with the handle
  // filled in.
  ASSERT_TRUE(
      thread_.Start(&ReturnParameter, {.parameter = 3, .handle = &handle, .suspended = true, .wait = true}));
  EXPECT_NE(handle, 0);
  EXPECT_EQ(probe_->started.Count(), 0);
  // A suspended thread counts as running although its routine has not begun.
  EXPECT_TRUE(thread_.IsRunning());
  EXPECT_TRUE(thread_.Resume());
  EXPECT_TRUE(thread_.Wait());
  EXPECT_EQ(probe_->started.Count(), 1);
  EXPECT_EQ(thread_.ExitCode(), 3);
}

TEST_F(ThreadObjectTest, TimedPumpingStartReturnsTheHandleOfTheRunningThread) {
  CountingPump pump;
  ScopedUiEventPump scope(&pump);
  ThreadObject::NativeHandle handle = 0;
  // No routine here returns -1, so finding it unchanged later shows that a start whose wait timed
  // out leaves the exit code alone.
  int exitCode = -1;
  const auto begin = std::chrono::steady_clock::now();
  // The gate stays shut, so the 100 ms wait expires. Start still returns true, because the thread
  // did start, and unlike a completed waiting start it keeps the thread and hands out its handle.
  ASSERT_TRUE(thread_.Start(
      &BlockThenReturnParameter,
      {.handle = &handle, .wait = true, .timeoutMs = 100, .exitCode = &exitCode, .pumpMessages = true}));
  EXPECT_GE(std::chrono::steady_clock::now() - begin, 100ms);
  EXPECT_GE(pump.processed, 2);
  EXPECT_NE(handle, 0);
  EXPECT_EQ(thread_.Handle(), handle);
  EXPECT_EQ(exitCode, -1);
  EXPECT_TRUE(thread_.IsRunning());

  // Taken after Start's own pumping, so that the later comparison counts only the two timed waits.
  const int before = pump.processed;
  EXPECT_FALSE(thread_.WaitPumping(30));
  EXPECT_FALSE(thread_.WaitWithMessages(30));
  EXPECT_GT(pump.processed, before);
  probe_->gate.Open();
  EXPECT_TRUE(thread_.WaitPumping());
  EXPECT_FALSE(thread_.IsRunning());
}

TEST_F(ThreadObjectTest, PumpingStartWithoutLimitWaitsForTheEnd) {
  CountingPump pump;
  ScopedUiEventPump scope(&pump);
  int exitCode = 0;
  ASSERT_TRUE(thread_.Start(&ReturnParameter,
                            {.parameter = 4, .wait = true, .exitCode = &exitCode, .pumpMessages = true}));
  EXPECT_EQ(exitCode, 4);
  EXPECT_EQ(thread_.Handle(), 0);
}

TEST_F(ThreadObjectTest, OperationsWithoutAThread) {
  EXPECT_FALSE(thread_.Start(nullptr));
  EXPECT_FALSE(thread_.StartAddress(0, {}));
  // With no thread held the waits succeed at once, as there is nothing to wait for. Terminate and
  // CloseThreadHandle are true as well, since the state they aim for already holds, while calls
  // that need a thread to act on return false.
  EXPECT_TRUE(thread_.Wait());
  EXPECT_TRUE(thread_.WaitPumping(10));
  EXPECT_TRUE(thread_.WaitWithMessages(10));
  EXPECT_TRUE(thread_.ReleaseIfEnded(true));
  EXPECT_FALSE(thread_.IsRunning());
  EXPECT_TRUE(thread_.Terminate());
  EXPECT_FALSE(thread_.Suspend());
  EXPECT_FALSE(thread_.Resume());
  EXPECT_EQ(thread_.Priority(), 0);
  EXPECT_FALSE(thread_.SetPriority(0));
  EXPECT_FALSE(thread_.SetAffinity(1));
  EXPECT_EQ(thread_.ExitCode(), 0);
  EXPECT_TRUE(thread_.CloseThreadHandle());
}

TEST_F(ThreadObjectTest, ControlOfARunningThread) {
  ASSERT_TRUE(thread_.Start(&BlockThenReturnParameter));
  // Makes sure the routine has begun before its priority and affinity are changed.
  ASSERT_TRUE(probe_->started.WaitFor(1));
  // Lowering is allowed everywhere (a niced test run starts the thread below normal already).
  EXPECT_TRUE(thread_.SetPriority(-2));
  EXPECT_EQ(thread_.Priority(), -2);
  EXPECT_FALSE(thread_.SetPriority(5));  // no such level
  EXPECT_TRUE(thread_.SetAffinity(1));
  probe_->gate.Open();
  EXPECT_TRUE(thread_.Wait());
  EXPECT_TRUE(thread_.Terminate());  // already ended: true, and the thread is forgotten
  EXPECT_EQ(thread_.Handle(), 0);
}

TEST_F(ThreadObjectTest, StartAddressAndStackSize) {
  // Passes the routine as an integer address. The requested stack sizes, 100 here and 1048576
  // below, must not keep the routine from running and returning its parameter.
  ASSERT_TRUE(thread_.StartAddress(reinterpret_cast<std::intptr_t>(&ReturnParameter),
                                   {.parameter = 5, .stackSize = 100}));
  EXPECT_TRUE(thread_.Wait());
  EXPECT_EQ(thread_.ExitCode(), 5);
  ASSERT_TRUE(thread_.Start(&ReturnParameter, {.parameter = 6, .stackSize = 1 << 20}));
  EXPECT_TRUE(thread_.Wait());
  EXPECT_EQ(thread_.ExitCode(), 6);
}

TEST_F(ThreadObjectTest, ClosingOrDestroyingLeavesTheThreadRunningSafely) {
  ASSERT_TRUE(thread_.Start(&BlockThenReturnParameter));
  auto other = std::make_unique<ThreadObject>();
  ASSERT_TRUE(other->Start(&BlockThenReturnParameter));
  // Both routines must be at the gate before their handles are dropped, so that closing and
  // destroying meet threads that are really running.
  ASSERT_TRUE(probe_->started.WaitFor(2));
  EXPECT_TRUE(thread_.CloseThreadHandle());
  EXPECT_EQ(thread_.Handle(), 0);
  EXPECT_EQ(thread_.ThreadId(), 0);
  // True although the routine is still blocked: the object no longer holds that thread.
  EXPECT_TRUE(thread_.Wait());
  // Destruction must not wait for the thread, because the gate opens only on the next line.
  other.reset();
  probe_->gate.Open();
  EXPECT_TRUE(probe_->finished.WaitFor(2));
}

}  // namespace
}  // namespace jiema
