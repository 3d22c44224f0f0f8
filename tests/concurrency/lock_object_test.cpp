/*
 * Checks that a LockObject can be entered repeatedly by the thread that owns it and opens to
 * others only after a matching number of Leave calls. The owner would always get in, so exclusion
 * is probed from a second thread, which gives back whatever it managed to take.
 */
#include "concurrency/lock_object.h"

#include <gtest/gtest.h>

#include <future>
#include <thread>

#include "sync_test_util.h"

namespace jiema {
namespace {

bool TryFromOtherThread(LockObject& lock) {
  // The attempt needs a thread of its own, since TryEnter succeeds for the owner. get() blocks
  // until that thread has finished.
  return std::async(std::launch::async,
                    [&] {
                      const bool entered = lock.TryEnter();
                      if (entered) {
                        lock.Leave();
                      }
                      return entered;
                    })
      .get();
}

TEST(LockObject, OwnerMustLeaveAsOftenAsItEntered) {
  LockObject lock;
  lock.Enter();
  lock.Enter();
  EXPECT_FALSE(TryFromOtherThread(lock));
  lock.Leave();
  EXPECT_FALSE(TryFromOtherThread(lock));  // one level still owned

  testing_util::EventCounter entered;
  std::thread other([&] {
    lock.Enter();
    entered.Add();
    lock.Leave();
  });
  lock.Leave();
  EXPECT_TRUE(entered.WaitFor(1));
  other.join();
  EXPECT_TRUE(TryFromOtherThread(lock));
}

TEST(LockObject, TryEnterIsReentrantForTheOwnerOnly) {
  LockObject lock;
  EXPECT_TRUE(lock.TryEnter());
  EXPECT_TRUE(lock.TryEnter());  // the owner gets it again and owes a second Leave
  lock.Leave();
  EXPECT_FALSE(TryFromOtherThread(lock));
  lock.Leave();
  EXPECT_TRUE(TryFromOtherThread(lock));
}

TEST(LockObject, KeepsACountConsistentUnderContention) {
  LockObject lock;
  int counter = 0;
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&] {
      for (int i = 0; i < 2000; ++i) {
        lock.Enter();
        lock.Enter();
        // A plain int on purpose: 4 threads times 2000 rounds give 8000 only if the nested Enter
        // excludes the other threads.
        ++counter;
        lock.Leave();
        lock.Leave();
      }
    });
  }
  for (auto& thread : threads) {
    thread.join();
  }
  EXPECT_EQ(counter, 8000);
}

}  // namespace
}  // namespace jiema
