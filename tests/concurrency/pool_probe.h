#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <vector>

#include "concurrency/thread_pool.h"
#include "sync_test_util.h"

namespace jiema::testing_util {

// What the pool's task routines (plain functions) report to the running test. Each test gets a new
// probe; old ones are kept, so a worker still finishing after its test cannot touch freed
// memory of the test's own making (they are freed at program end).
struct PoolProbe {
  TestGate gate;
  EventCounter started;
  EventCounter finished;
  std::mutex mutex;
  std::vector<int> ran;

  std::vector<int> Ran() {
    std::lock_guard lock(mutex);
    return ran;
  }
};

inline PoolProbe* gProbe = nullptr;

// Records its first argument.
inline void RecordTask(int id, int) {
  PoolProbe& probe = *gProbe;
  {
    std::lock_guard lock(probe.mutex);
    probe.ran.push_back(id);
  }
  probe.finished.Add();
}

// Reports its start, waits for the gate, then records its first argument.
inline void BlockingTask(int id, int second) {
  gProbe->started.Add();
  gProbe->gate.Pass();
  RecordTask(id, second);
}

class PoolTest : public ::testing::Test {
 protected:
  void SetUp() override {
    static std::vector<std::unique_ptr<PoolProbe>> kept;
    kept.push_back(std::make_unique<PoolProbe>());
    gProbe = probe_ = kept.back().get();
  }
  void TearDown() override {
    probe_->gate.Open();
    pool_.Close(1);
    EXPECT_TRUE(PollUntil([&] { return pool_.State() == ThreadPool::kStopped; }));
  }

  PoolProbe* probe_ = nullptr;
  ThreadPool pool_;
};

}  // namespace jiema::testing_util
