#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

namespace jiema {

// One queued task: the routine's address and its two arguments.
struct TaskPacket {
  std::intptr_t routine;
  std::int32_t first;
  std::int32_t second;

  // The packet that tells a worker to end; no routine lives at address -2.
  static constexpr TaskPacket Stop() { return {-2, -1, -1}; }
  bool IsStop() const { return routine == -2; }
};

// The thread pool's first-in, first-out task queue. Posting never blocks and allocates only when the
// ring has to grow (it doubles), so a steady stream of tasks allocates nothing.
//
// A closed queue refuses posts, drops what it held and wakes every taker with kClosed. A draining
// queue still hands out what it holds, but a taker that finds it empty gets kClosed instead of
// waiting, so a closing pool cannot be kept alive by a worker that missed its stop packet.
class TaskQueue {
 public:
  enum class Take { kPacket, kTimedOut, kClosed };

  TaskQueue() = default;
  TaskQueue(const TaskQueue&) = delete;
  TaskQueue& operator=(const TaskQueue&) = delete;

  // Makes the queue empty and open for a new run.
  void Open();
  void Drain();
  void Close();

  bool Post(const TaskPacket& packet);

  // Takes the oldest packet, waiting up to `timeout_ms` (negative: without limit) for one.
  Take TakeNext(TaskPacket& packet, int timeoutMs);

 private:
  bool PopLocked(TaskPacket& packet);

  std::mutex mutex_;
  std::condition_variable posted_;
  std::vector<TaskPacket> ring_;  // capacity is a power of two
  std::size_t head_ = 0;
  std::size_t size_ = 0;
  int waiters_ = 0;
  bool open_ = false;
  bool draining_ = false;
};

}  // namespace jiema
