#include "concurrency/sync_event.h"

namespace jiema {

void SyncEvent::Set() {
  // Workers set the task-done event after every task; when nobody has taken it since, this is one
  // load and no lock.
  if (set_.load(std::memory_order_acquire)) {
    return;
  }
  bool wake;
  {
    std::lock_guard lock(mutex_);
    set_.store(true, std::memory_order_release);
    wake = waiters_ > 0;
  }
  if (!wake) {
    return;
  }
  if (manualReset_) {
    changed_.notify_all();
  } else {
    changed_.notify_one();
  }
}

void SyncEvent::Reset() {
  std::lock_guard lock(mutex_);
  set_.store(false, std::memory_order_release);
}

bool SyncEvent::TakeLocked() {
  if (!set_.load(std::memory_order_relaxed)) {
    return false;
  }
  if (!manualReset_) {
    set_.store(false, std::memory_order_relaxed);
  }
  return true;
}

bool SyncEvent::TryWait() {
  if (manualReset_ && set_.load(std::memory_order_acquire)) {
    return true;  // the open run gate is passed by every task: keep it lock-free
  }
  std::lock_guard lock(mutex_);
  return TakeLocked();
}

bool SyncEvent::Wait(int timeoutMs) {
  if (manualReset_ && set_.load(std::memory_order_acquire)) {
    return true;
  }
  std::unique_lock lock(mutex_);
  if (TakeLocked()) {
    return true;
  }
  if (timeoutMs == 0) {
    return false;
  }
  const auto isSet = [this] { return set_.load(std::memory_order_relaxed); };
  ++waiters_;
  bool seen = true;
  if (timeoutMs < 0) {
    changed_.wait(lock, isSet);
  } else {
    seen = changed_.wait_until(lock, DeadlineAfter(timeoutMs), isSet);
  }
  --waiters_;
  return seen && TakeLocked();
}

}  // namespace jiema
