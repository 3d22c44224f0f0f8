#pragma once

namespace jiema {

namespace platform {
struct RecursiveLock;
}

// A re-entrant lock for the threads of this process (a critical section on Windows).
//
// Each Enter, and each TryEnter that succeeds, needs its own Leave; the lock is free again when the
// owner has left as often as it entered. Waiting threads wait without a time-out. Leaving a lock the
// calling thread does not own is the caller's fault and is not guarded.
class LockObject {
 public:
  LockObject();
  ~LockObject();
  LockObject(const LockObject&) = delete;
  LockObject& operator=(const LockObject&) = delete;

  // Returns once the calling thread owns the lock.
  void Enter();

  // Gives up one level of ownership.
  void Leave();

  // True when the calling thread now owns the lock (it was free or already the caller's); false at
  // once when another thread owns it.
  bool TryEnter();

 private:
  platform::RecursiveLock* lock_;
};

}  // namespace jiema
