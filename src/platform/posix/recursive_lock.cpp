/*
 * Wraps std::recursive_mutex behind a pointer: the owning thread may enter again, but must leave
 * once per successful entry, and nobody may hold it at deletion.
 */
#include "platform/recursive_lock.h"

#include <mutex>

namespace jiema::platform {

struct RecursiveLock {
  std::recursive_mutex mutex;
};

RecursiveLock* NewRecursiveLock() {
  return new RecursiveLock;
}

void DeleteRecursiveLock(RecursiveLock* lock) {
  delete lock;
}

void EnterRecursiveLock(RecursiveLock* lock) {
  lock->mutex.lock();
}

void LeaveRecursiveLock(RecursiveLock* lock) {
  lock->mutex.unlock();
}

bool TryEnterRecursiveLock(RecursiveLock* lock) {
  return lock->mutex.try_lock();
}

}  // namespace jiema::platform
