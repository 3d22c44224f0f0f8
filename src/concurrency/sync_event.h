#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

namespace jiema {

// Time-outs of the concurrency classes are whole milliseconds; any negative value waits without limit
// and 0 only tests.
inline constexpr int kNoTimeLimit = -1;

// A deadline on the monotonic clock for a time-out that is not negative.
inline std::chrono::steady_clock::time_point DeadlineAfter(int timeoutMs) {
  return std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
}

// An event in the manner of the Windows kernel's: set or clear. Waiting on a set auto-reset event
// clears it again and lets exactly one waiter through; a manual-reset event stays set and lets every
// waiter through until it is reset. Setting an event that is already set changes nothing.
class SyncEvent {
 public:
  SyncEvent(bool manualReset, bool initiallySet) : manualReset_(manualReset), set_(initiallySet) {}
  SyncEvent(const SyncEvent&) = delete;
  SyncEvent& operator=(const SyncEvent&) = delete;

  void Set();
  void Reset();

  // True when the event is set (and, for auto-reset, takes it); never blocks.
  bool TryWait();

  // Waits until the event is set or the time-out has passed; true when it was set.
  bool Wait(int timeoutMs);

 private:
  bool TakeLocked();

  const bool manualReset_;
  std::atomic<bool> set_;
  std::mutex mutex_;
  std::condition_variable changed_;
  int waiters_ = 0;
};

}  // namespace jiema
