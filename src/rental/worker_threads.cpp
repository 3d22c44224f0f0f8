#include "rental/worker_threads.h"

#include <exception>
#include <thread>
#include <utility>

#include "concurrency/ui_event_pump.h"

namespace jiema {

bool WorkerThreads::Start(std::function<void()> body) {
  {
    std::lock_guard lock(mutex_);
    if (closing_ || (startGate_ && !startGate_())) {
      return false;
    }
    ++running_;
  }
  try {
    std::thread([this, task = std::move(body)]() mutable {
      task();
      task = nullptr;  // whatever the task holds goes before the count says it has ended
      Leave();
    }).detach();
  } catch (const std::exception&) {
    // The system refused the thread (too many threads, no memory for a stack).
    Leave();
    return false;
  }
  return true;
}

WorkerThreads::Tracked::Tracked(WorkerThreads& owner) : owner_(owner) {
  owner_.Enter();
}

WorkerThreads::Tracked::~Tracked() {
  owner_.Leave();
}

void WorkerThreads::Enter() {
  std::lock_guard lock(mutex_);
  ++running_;
}

void WorkerThreads::Leave() {
  std::lock_guard lock(mutex_);
  --running_;
  changed_.notify_all();
}

bool WorkerThreads::Sleep(std::chrono::milliseconds amount) {
  const auto deadline = std::chrono::steady_clock::now() + amount;
  if (ThreadUiEventPump() == nullptr) {
    std::unique_lock lock(mutex_);
    return !changed_.wait_until(lock, deadline, [this] { return closing_; });
  }
  // On the window thread: pump in short slices so that a shutdown is noticed soon.
  constexpr auto kSlice = std::chrono::milliseconds(50);
  for (;;) {
    if (Closing()) {
      return false;
    }
    const auto now = std::chrono::steady_clock::now();
    if (now >= deadline) {
      return true;
    }
    WaitUntilPumping(std::min(deadline, now + kSlice));
  }
}

bool WorkerThreads::Closing() const {
  std::lock_guard lock(mutex_);
  return closing_;
}

void WorkerThreads::BeginShutdown() {
  std::lock_guard lock(mutex_);
  closing_ = true;
  changed_.notify_all();
}

bool WorkerThreads::WaitAllEnded(std::chrono::milliseconds limit) {
  std::unique_lock lock(mutex_);
  return changed_.wait_for(lock, limit, [this] { return running_ == 0; });
}

int WorkerThreads::Running() const {
  std::lock_guard lock(mutex_);
  return running_;
}

void WorkerThreads::SetStartGateForTest(std::function<bool()> gate) {
  std::lock_guard lock(mutex_);
  startGate_ = std::move(gate);
}

}  // namespace jiema
