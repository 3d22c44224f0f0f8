/*
 * Forwards to a platform recursive lock that lives as long as the object, so no thread may still
 * use it at destruction.
 */
#include "concurrency/lock_object.h"

#include "platform/recursive_lock.h"

namespace jiema {

LockObject::LockObject() : lock_(platform::NewRecursiveLock()) {}

LockObject::~LockObject() {
  platform::DeleteRecursiveLock(lock_);
}

void LockObject::Enter() {
  platform::EnterRecursiveLock(lock_);
}

void LockObject::Leave() {
  platform::LeaveRecursiveLock(lock_);
}

bool LockObject::TryEnter() {
  return platform::TryEnterRecursiveLock(lock_);
}

}  // namespace jiema
