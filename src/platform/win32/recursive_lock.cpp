#include "platform/recursive_lock.h"

#include <windows.h>

namespace jiema::platform {

struct RecursiveLock {
  CRITICAL_SECTION section;
};

RecursiveLock* NewRecursiveLock() {
  auto* lock = new RecursiveLock;
  InitializeCriticalSection(&lock->section);
  return lock;
}

void DeleteRecursiveLock(RecursiveLock* lock) {
  DeleteCriticalSection(&lock->section);
  delete lock;
}

void EnterRecursiveLock(RecursiveLock* lock) {
  EnterCriticalSection(&lock->section);
}

void LeaveRecursiveLock(RecursiveLock* lock) {
  LeaveCriticalSection(&lock->section);
}

bool TryEnterRecursiveLock(RecursiveLock* lock) {
  return TryEnterCriticalSection(&lock->section) != FALSE;
}

}  // namespace jiema::platform
