// Typed work through the pool's and the thread object's integer routine interfaces: each task and
// thread reaches exactly the object it was given, whatever its address.
#include "concurrency/typed_routines.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <memory>
#include <vector>

namespace jiema {
namespace {

struct Counter {
  std::atomic<int> runs{0};
  int result = 0;
};

void CountRun(Counter& counter) {
  counter.runs.fetch_add(1);
}

int CountAndAnswer(Counter& counter) {
  counter.runs.fetch_add(1);
  return counter.result;
}

TEST(TypedRoutinesTest, EachPoolTaskRunsOnTheObjectItWasGiven) {
  // Objects on the stack and on the heap: their addresses differ in both halves of the pool's
  // arguments on a 64-bit system.
  std::array<Counter, 8> onStack;
  std::vector<std::unique_ptr<Counter>> onHeap;
  for (int i = 0; i < 8; ++i) {
    onHeap.push_back(std::make_unique<Counter>());
  }
  ThreadPool pool;
  ASSERT_TRUE(pool.Create(3, 3));
  for (int round = 0; round < 3; ++round) {
    for (Counter& counter : onStack) {
      ASSERT_TRUE(SubmitTyped<&CountRun>(pool, counter));
    }
    for (const std::unique_ptr<Counter>& counter : onHeap) {
      ASSERT_TRUE(SubmitTyped<&CountRun>(pool, *counter));
    }
  }
  ASSERT_TRUE(pool.Close(1));  // queued tasks still run
  for (const Counter& counter : onStack) {
    EXPECT_EQ(counter.runs.load(), 3);
  }
  for (const std::unique_ptr<Counter>& counter : onHeap) {
    EXPECT_EQ(counter->runs.load(), 3);
  }

  Counter refused;
  EXPECT_FALSE(SubmitTyped<&CountRun>(pool, refused));  // a stopped pool queues nothing
  EXPECT_EQ(refused.runs.load(), 0);
}

TEST(TypedRoutinesTest, AThreadRunsOnItsObjectAndEndsWithTheRoutinesResult) {
  ThreadObject thread;
  for (const int result : {0, 7, -3}) {
    auto counter = std::make_unique<Counter>();
    counter->result = result;
    int exitCode = ThreadObject::kStillActive;
    ThreadObject::StartOptions options;
    options.wait = true;
    options.exitCode = &exitCode;
    ASSERT_TRUE(StartTyped<&CountAndAnswer>(thread, *counter, options));
    EXPECT_EQ(counter->runs.load(), 1);
    EXPECT_EQ(exitCode, result);
  }

  Counter later;
  later.result = 5;
  ThreadObject::StartOptions suspended;
  suspended.suspended = true;
  ASSERT_TRUE(StartTyped<&CountAndAnswer>(thread, later, suspended));
  EXPECT_FALSE(StartTyped<&CountAndAnswer>(thread, later));  // one thread at a time
  ASSERT_TRUE(thread.Resume());
  ASSERT_TRUE(thread.Wait());
  EXPECT_EQ(later.runs.load(), 1);
  EXPECT_EQ(thread.ExitCode(), 5);
}

}  // namespace
}  // namespace jiema
