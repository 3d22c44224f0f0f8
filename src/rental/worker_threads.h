#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>

namespace jiema {

// The plain threads of the rental workflows and their orderly end.
//
// Every task of the runs (on a plain thread or a pool worker) is counted here while it runs. Closing
// the window asks all of them to end (`BeginShutdown`: their waits return at once and they stop at
// their next check) and waits until none is left (`WaitAllEnded`), so the process-wide objects are only
// destroyed once no task can touch them any more.
class WorkerThreads {
 public:
  WorkerThreads() = default;
  WorkerThreads(const WorkerThreads&) = delete;
  WorkerThreads& operator=(const WorkerThreads&) = delete;

  // Starts `body` on a new plain thread that this object counts until the body returns. False when the
  // system refuses the thread (the body then never runs) or when shutting down.
  bool Start(std::function<void()> body);

  // Counts a task that runs on a thread this object did not start (a pool worker) for its lifetime.
  class Tracked {
   public:
    explicit Tracked(WorkerThreads& owner);
    ~Tracked();
    Tracked(const Tracked&) = delete;
    Tracked& operator=(const Tracked&) = delete;

   private:
    WorkerThreads& owner_;
  };

  // Waits `amount` on the monotonic clock, keeping the calling thread's UI alive when it has a UI event
  // pump. Returns early, with false, once shutdown has begun.
  bool Sleep(std::chrono::milliseconds amount);

  bool Closing() const;
  void BeginShutdown();
  // Waits until no counted task runs; false when `limit` passed first.
  bool WaitAllEnded(std::chrono::milliseconds limit);
  int Running() const;

  // Lets a test refuse thread starts: the gate is asked before each start, false fails it.
  void SetStartGateForTest(std::function<bool()> gate);

 private:
  void Enter();
  void Leave();

  mutable std::mutex mutex_;
  std::condition_variable changed_;
  int running_ = 0;
  bool closing_ = false;
  std::function<bool()> startGate_;
};

}  // namespace jiema
