#pragma once

#include <cstdint>
#include <memory>

#include "concurrency/sync_event.h"

namespace jiema {

namespace pool_detail {
struct PoolCore;
}

// Runs tasks, each a routine with two integer arguments, on a set of worker threads.
//
// Tasks wait in a first-in, first-out queue; a task is one packet of three values and costs no
// allocation. `Create` starts the permanent workers; a thread-creator thread adds workers while there
// is more work than threads, up to the maximum, and each added worker ends again after the idle
// time-out without a task. The pool can be paused, reports its counters, offers a task-finished
// signal and closes in four modes:
//   0  queued tasks are dropped, Close waits until the running ones have finished;
//   1  queued tasks still run, Close waits until they have;
//   2  as 0 without waiting;   3  as 1 without waiting.
// Whatever the mode, the last worker to end closes the pool down (State then reads 0). Destroying the
// pool closes it in mode 2: workers still running keep what they use alive and end on their own.
//
// States: 0 stopped, 1 running, 2 starting, 3 closing. Operations other than Create, Close and the
// counters do nothing unless the pool is running (those with a result return false).
//
// "Pump messages" lets the calling thread's UI events be processed between short waits (see
// concurrency/ui_event_pump.h). Time-outs are in milliseconds on a monotonic clock; negative values
// mean no limit unless an operation says otherwise.
class ThreadPool {
 public:
  using Routine = void (*)(int first, int second);

  static constexpr int kStopped = 0;
  static constexpr int kRunning = 1;
  static constexpr int kStarting = 2;
  static constexpr int kClosing = 3;

  ThreadPool();
  ~ThreadPool();
  ThreadPool(const ThreadPool&) = delete;
  ThreadPool& operator=(const ThreadPool&) = delete;

  // Starts the pool: min threads below 1 count as 1, max threads below the min as the min, an idle
  // time-out below 100 ms as 100 ms; a stack size of 0 is the system default, below 8192 counts as
  // 8192, above it is cut down to a multiple of 4096. False when the pool is not stopped (also while
  // an earlier run is still closing) or no worker could be started.
  bool Create(int minThreads = 5, int maxThreads = 20, int idleTimeoutMs = 10000, bool pumpMessages = false,
              int stackSize = 0);

  // True at once on a stopped pool, false on one that is starting or closing. Modes 0 and 1 wait for
  // the pool to stop: a time-out below 1 waits without limit; when it passes the answer is false and
  // the pool stops later on its own.
  bool Close(int mode = 0, int timeoutMs = 0, bool pumpMessages = false);

  // While paused each worker finishes its task and holds at most one more (still counted as queued)
  // until Resume; no workers are added meanwhile.
  bool Pause();
  bool Resume();
  bool WaitWhilePaused(int timeoutMs = kNoTimeLimit);

  // Queues routine(first, second). False when the pool is not running or there is no routine.
  bool Submit(Routine routine, int first = 0, int second = 0);
  bool SubmitAddress(std::intptr_t routineAddress, int first = 0, int second = 0);

  // Waits for the task-done signal, set after every task. It resets itself on the first waiter it
  // lets through, so tasks finishing between two waits count once. False at once unless running.
  bool WaitTaskDone(int timeoutMs = kNoTimeLimit, bool pumpMessages = false);
  bool SignalTaskDone();

  int IdleThreadCount() const;
  int BusyThreadCount() const;
  int QueuedTaskCount() const;
  int ThreadCount() const;
  int MaxThreadCount() const;
  bool IsIdle() const;
  int State() const;

  // Below 1 counts as 1; may start an added worker at once.
  void SetMaxThreadCount(int count);
  // Below 100 counts as 100; applies to each added worker's next wait.
  void SetIdleTimeout(int timeoutMs);
  // For workers started from now on: 0 is the default, 1 to 8191 (and negative values) count as 8192,
  // others are cut down to a multiple of 8192.
  void SetStackSize(int bytes);

 private:
  bool Running() const;
  bool WaitForRegistration(int started, bool pumpMessages);

  std::shared_ptr<pool_detail::PoolCore> core_;
};

}  // namespace jiema
