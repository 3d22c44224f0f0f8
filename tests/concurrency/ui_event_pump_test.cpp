/*
 * Checks the per-thread UI event pump and the waits built on it. A CountingPump installed by
 * ScopedUiEventPump records how often a wait processes events, while the clock confirms that the
 * wait lasted long enough. Without a pump the same waits still have to keep their time.
 */
#include "concurrency/ui_event_pump.h"

#include <gtest/gtest.h>

#include <thread>

namespace jiema {
namespace {

using namespace std::chrono_literals;

struct CountingPump : UiEventPump {
  int processed = 0;
  int waits = 0;
  void ProcessPending() override { ++processed; }
  void WaitForEvent(std::chrono::milliseconds limit) override {
    ++waits;
    // Sleeps 1 ms at most even if the limit is longer, so the caller has to come round again until
    // its own deadline.
    std::this_thread::sleep_for(std::min(limit, std::chrono::milliseconds(1)));
  }
};

TEST(UiEventPump, IsPerThreadAndScoped) {
  CountingPump pump;
  {
    ScopedUiEventPump scope(&pump);
    EXPECT_EQ(ThreadUiEventPump(), &pump);
    // The pump is installed for the main thread only, so another thread finds none even while the
    // scope is open.
    std::thread other([] { EXPECT_EQ(ThreadUiEventPump(), nullptr); });
    other.join();
    ProcessPendingUiEvents();
  }
  EXPECT_EQ(ThreadUiEventPump(), nullptr);
  // The scope has ended, so this call reaches no pump and the count stays at 1.
  ProcessPendingUiEvents();
  EXPECT_EQ(pump.processed, 1);
}

TEST(UiEventPump, WaitKeepsProcessingUntilTheDeadline) {
  CountingPump pump;
  ScopedUiEventPump scope(&pump);
  const auto start = std::chrono::steady_clock::now();
  // A deadline far longer than the pump's own waits, so that a loaded machine still sees several rounds.
  WaitUntilPumping(start + 200ms);
  EXPECT_GE(std::chrono::steady_clock::now() - start, 200ms);
  EXPECT_GE(pump.processed, 2);  // the pump returns early, so the wait goes round more than once
  EXPECT_GE(pump.waits, 1);
}

TEST(UiEventPump, WaitWithoutPumpIsAPlainSleep) {
  const auto start = std::chrono::steady_clock::now();
  WaitUntilPumping(start + 10ms);
  EXPECT_GE(std::chrono::steady_clock::now() - start, 10ms);
}

TEST(UiEventPump, PumpBetweenItemsProcessesThreeTimes) {
  CountingPump pump;
  ScopedUiEventPump scope(&pump);
  PumpBetweenItems();
  EXPECT_EQ(pump.processed, 3);
}

TEST(DelayWithEventsTest, WaitsWithoutAPump) {
  const auto before = std::chrono::steady_clock::now();
  EXPECT_TRUE(DelayWithEvents(30));
  EXPECT_GE(std::chrono::steady_clock::now() - before, std::chrono::milliseconds(30));
}

TEST(DelayWithEventsTest, UnitsScaleTheAmount) {
  const auto before = std::chrono::steady_clock::now();
  // 3 units of 10 ms make the 30 ms checked below.
  EXPECT_TRUE(DelayWithEvents(3, 10));  // 10 ms per unit
  EXPECT_GE(std::chrono::steady_clock::now() - before, std::chrono::milliseconds(30));
  // Zero and negative amounts are accepted and also return true.
  EXPECT_TRUE(DelayWithEvents(0, 3));
  EXPECT_TRUE(DelayWithEvents(-5, 1));
}

TEST(DelayWithEventsTest, ProcessesUiEventsWhileWaiting) {
  CountingPump pump;
  ScopedUiEventPump scope(&pump);
  const auto before = std::chrono::steady_clock::now();
  EXPECT_TRUE(DelayWithEvents(20));
  EXPECT_GE(std::chrono::steady_clock::now() - before, std::chrono::milliseconds(20));
  EXPECT_GT(pump.processed, 0);
}

}  // namespace
}  // namespace jiema
