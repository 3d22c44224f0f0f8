#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>

#include "concurrency/sync_event.h"
#include "concurrency/task_queue.h"

namespace jiema::pool_detail {

// Everything the pool's threads touch. The pool and each of its threads own a share, so a pool that
// is destroyed (or closed without waiting) while workers still run leaves them valid memory; the last
// share frees it.
struct PoolCore {
  static constexpr int kStopped = 0;
  static constexpr int kRunning = 1;
  static constexpr int kStarting = 2;
  static constexpr int kClosing = 3;
  static constexpr std::size_t kCacheLine = 64;

  std::atomic<int> state{kStopped};
  std::atomic<int> accepting{0};  // 0: a worker ends instead of running what it took
  // The submitting threads and the workers each write their own members for every task: those live
  // on cache lines of their own, so that one side's writes do not keep taking the line that the other
  // side reads.
  alignas(kCacheLine) TaskQueue queue;
  SyncEvent demand{false, false};   // wakes the thread-creator
  SyncEvent started{false, false};  // a worker has registered (or the pool has closed down)
  SyncEvent taskDone{false, false};
  SyncEvent runGate{true, true};  // clear while paused
  SyncEvent creatorEnded{true, true};

  std::atomic<int> threadCount{0};  // workers that have registered and not yet ended
  alignas(kCacheLine) std::atomic<int> busyCount{0};
  alignas(kCacheLine) std::atomic<int> queuedCount{0};
  // Threads of the current run that exist or are being started, the thread-creator and a running
  // Create included. Whoever drops it to 0 closes the pool down, so no thread of a run can outlive
  // the close-down and wander into the next run.
  alignas(kCacheLine) std::atomic<int> alive{0};

  std::atomic<int> maxThreads{20};
  std::atomic<int> idleTimeoutMs{10000};
  std::atomic<int> stackSize{0};

  std::mutex stopMutex;
  std::condition_variable stopped;  // the state has left kClosing

  // Thread count below max threads and more work than threads.
  bool DemandHolds() const;
  void SignalDemandIfNeeded();

  // Starts a worker or the thread-creator; false (and nothing left behind) when no thread could be
  // started.
  static bool StartWorker(const std::shared_ptr<PoolCore>& core, bool permanent);
  static bool StartCreator(const std::shared_ptr<PoolCore>& core);

  // Drops one share of `alive`; the last one closes the pool down.
  void ReleaseThread();
  void CloseDown();

  // Waits until the state is no longer kClosing. A time-out below 1 waits without limit.
  bool WaitUntilStopped(int timeoutMs, bool pumpMessages);
};

}  // namespace jiema::pool_detail
