/*
 * Keeps task packets in a ring under one mutex, with a condition variable for waiting takers. Open
 * has to come before the first Post, which a closed queue refuses.
 */
#include "concurrency/task_queue.h"

#include "concurrency/sync_event.h"

namespace jiema {

void TaskQueue::Open() {
  std::lock_guard lock(mutex_);
  head_ = 0;
  size_ = 0;
  open_ = true;
  draining_ = false;
  // Indices wrap by masking with the size minus one, which needs a power of two: 64 here, doubled
  // by Post.
  if (ring_.empty()) {
    ring_.resize(64);
  }
}

void TaskQueue::Drain() {
  {
    std::lock_guard lock(mutex_);
    draining_ = true;
  }
  posted_.notify_all();
}

void TaskQueue::Close() {
  {
    std::lock_guard lock(mutex_);
    open_ = false;
    head_ = 0;
    size_ = 0;
  }
  posted_.notify_all();
}

bool TaskQueue::Post(const TaskPacket& packet) {
  bool wake;
  {
    std::lock_guard lock(mutex_);
    if (!open_) {
      return false;
    }
    if (size_ == ring_.size()) {
      // Unrolls the ring, oldest packet first: with 64 slots and head_ at 60, packet 5 comes from
      // slot 65 & 63 = 1.
      std::vector<TaskPacket> larger(ring_.size() * 2);
      for (std::size_t i = 0; i < size_; ++i) {
        larger[i] = ring_[(head_ + i) & (ring_.size() - 1)];
      }
      ring_.swap(larger);
      head_ = 0;
    }
    ring_[(head_ + size_) & (ring_.size() - 1)] = packet;
    ++size_;
    // Counted under the mutex, so a taker is either seen here or finds the packet before it waits.
    wake = waiters_ > 0;
  }
  if (wake) {
    posted_.notify_one();
  }
  return true;
}

bool TaskQueue::PopLocked(TaskPacket& packet) {
  if (size_ == 0) {
    return false;
  }
  packet = ring_[head_];
  head_ = (head_ + 1) & (ring_.size() - 1);
  --size_;
  return true;
}

TaskQueue::Take TaskQueue::TakeNext(TaskPacket& packet, int timeoutMs) {
  std::unique_lock lock(mutex_);
  const auto ready = [this] { return size_ != 0 || !open_ || draining_; };
  if (!ready()) {
    if (timeoutMs == 0) {
      return Take::kTimedOut;
    }
    ++waiters_;
    bool seen = true;
    if (timeoutMs < 0) {
      posted_.wait(lock, ready);
    } else {
      seen = posted_.wait_until(lock, DeadlineAfter(timeoutMs), ready);
    }
    --waiters_;
    if (!seen) {
      return Take::kTimedOut;
    }
  }
  if (!open_) {
    return Take::kClosed;
  }
  // Still open but empty means draining.
  return PopLocked(packet) ? Take::kPacket : Take::kClosed;
}

}  // namespace jiema
