#include "concurrency/thread_pool.h"

#include <algorithm>
#include <chrono>

#include "concurrency/thread_pool_core.h"
#include "concurrency/ui_event_pump.h"

namespace jiema {

using pool_detail::PoolCore;

namespace {

int CreateStackSize(int bytes) {
  if (bytes == 0) {
    return 0;
  }
  return bytes < 8192 ? 8192 : bytes / 4096 * 4096;
}

bool WaitPumping(SyncEvent& event, int timeout_ms, bool pump_messages) {
  if (!pump_messages) {
    return event.Wait(timeout_ms);
  }
  const bool limited = timeout_ms >= 0;
  const auto deadline = DeadlineAfter(limited ? timeout_ms : 0);
  for (;;) {
    ProcessPendingUiEvents();
    if (event.Wait(20)) {
      return true;
    }
    if (limited && std::chrono::steady_clock::now() > deadline) {
      return false;
    }
  }
}

}  // namespace

ThreadPool::ThreadPool() : core_(std::make_shared<PoolCore>()) {}

ThreadPool::~ThreadPool() {
  Close(2);
}

bool ThreadPool::Running() const {
  return core_->state.load() == kRunning;
}

bool ThreadPool::Create(int min_threads, int max_threads, int idle_timeout_ms, bool pump_messages,
                        int stack_size) {
  PoolCore& core = *core_;
  int expected = kStopped;
  if (!core.state.compare_exchange_strong(expected, kStarting)) {
    return false;
  }
  min_threads = std::max(min_threads, 1);
  core.max_threads.store(std::max(max_threads, min_threads));
  core.idle_timeout_ms.store(std::max(idle_timeout_ms, 100));
  core.stack_size.store(CreateStackSize(stack_size));

  core.queue.Open();
  core.demand.Reset();
  core.started.Reset();
  core.task_done.Reset();
  core.run_gate.Set();
  core.accepting.store(1);
  core.thread_count.store(0);
  core.busy_count.store(0);
  core.queued_count.store(0);
  // This call holds a share of `alive` until it is done, so a failed start closes down through the
  // same path as a closing pool.
  core.alive.store(1);

  int started = 0;
  if (PoolCore::StartCreator(core_)) {
    int failures = 0;
    for (int i = 0; i < min_threads && failures < 5; ++i) {
      if (PoolCore::StartWorker(core_, true)) {
        ++started;
        failures = 0;
      } else {
        ++failures;
      }
      if (pump_messages) {
        ProcessPendingUiEvents();
      }
    }
    if (started > 0) {
      WaitForRegistration(started, pump_messages);
    }
  }

  if (core.thread_count.load() == 0) {
    // Nothing to run the tasks: end the thread-creator and any worker that has not registered yet.
    core.state.store(kClosing);
    core.accepting.store(0);
    core.queue.Close();
    core.demand.Set();
    for (int step = 0; step < 11 && !core.creator_ended.Wait(20); ++step) {
      if (pump_messages) {
        ProcessPendingUiEvents();
      }
    }
    core.ReleaseThread();
    return false;
  }
  core.state.store(kRunning);
  core.ReleaseThread();
  return true;
}

bool ThreadPool::WaitForRegistration(int started, bool pump_messages) {
  PoolCore& core = *core_;
  const int limit = started * 2 + 1000;
  for (;;) {
    if (!WaitPumping(core.started, limit, pump_messages)) {
      return false;
    }
    if (core.thread_count.load() >= started) {
      return true;
    }
  }
}

bool ThreadPool::Close(int mode, int timeout_ms, bool pump_messages) {
  PoolCore& core = *core_;
  int expected = kRunning;
  if (!core.state.compare_exchange_strong(expected, kClosing)) {
    return expected == kStopped;
  }
  if (mode < 0 || mode > 3) {
    mode = 0;
  }
  if (mode == 0 || mode == 2) {
    core.accepting.store(0);
  }
  core.task_done.Set();
  core.started.Set();
  core.demand.Set();
  core.run_gate.Set();  // also ends a pause
  for (int step = 0; step < 21 && !core.creator_ended.Wait(20); ++step) {
    if (pump_messages) {
      ProcessPendingUiEvents();
    }
  }
  while (core.started.TryWait()) {
  }
  const int stops = core.thread_count.load() + 1;
  for (int i = 1; i <= stops; ++i) {
    core.queue.Post(TaskPacket::Stop());
    if (pump_messages && i % 100 == 0) {
      ProcessPendingUiEvents();
    }
  }
  // A worker that registered after the count was read must not wait for a packet forever.
  core.queue.Drain();
  if (mode >= 2) {
    return true;
  }
  return core.WaitUntilStopped(timeout_ms, pump_messages);
}

bool ThreadPool::Pause() {
  if (!Running()) {
    return false;
  }
  core_->run_gate.Reset();
  return true;
}

bool ThreadPool::Resume() {
  if (!Running()) {
    return false;
  }
  core_->run_gate.Set();
  return true;
}

bool ThreadPool::WaitWhilePaused(int timeout_ms) {
  return Running() && core_->run_gate.Wait(timeout_ms);
}

bool ThreadPool::Submit(Routine routine, int first, int second) {
  return SubmitAddress(reinterpret_cast<std::intptr_t>(routine), first, second);
}

bool ThreadPool::SubmitAddress(std::intptr_t routine_address, int first, int second) {
  PoolCore& core = *core_;
  // -2 is the stop packet's mark; a task posted with it would end a worker instead of running.
  if (!Running() || routine_address == 0 || routine_address == TaskPacket::Stop().routine) {
    return false;
  }
  core.queued_count.fetch_add(1);
  const bool posted = core.queue.Post({routine_address, first, second});
  if (!posted) {
    core.queued_count.fetch_sub(1);
  }
  core.SignalDemandIfNeeded();
  return posted;
}

bool ThreadPool::WaitTaskDone(int timeout_ms, bool pump_messages) {
  return Running() && WaitPumping(core_->task_done, timeout_ms, pump_messages);
}

bool ThreadPool::SignalTaskDone() {
  if (!Running()) {
    return false;
  }
  core_->task_done.Set();
  return true;
}

int ThreadPool::IdleThreadCount() const {
  return core_->thread_count.load() - core_->busy_count.load();
}

int ThreadPool::BusyThreadCount() const {
  return core_->busy_count.load();
}

int ThreadPool::QueuedTaskCount() const {
  return core_->queued_count.load();
}

int ThreadPool::ThreadCount() const {
  return core_->thread_count.load();
}

int ThreadPool::MaxThreadCount() const {
  return core_->max_threads.load();
}

bool ThreadPool::IsIdle() const {
  return core_->queued_count.load() == 0 && core_->busy_count.load() == 0;
}

int ThreadPool::State() const {
  return core_->state.load();
}

void ThreadPool::SetMaxThreadCount(int count) {
  if (!Running()) {
    return;
  }
  core_->max_threads.store(std::max(count, 1));
  core_->SignalDemandIfNeeded();
}

void ThreadPool::SetIdleTimeout(int timeout_ms) {
  if (Running()) {
    core_->idle_timeout_ms.store(std::max(timeout_ms, 100));
  }
}

void ThreadPool::SetStackSize(int bytes) {
  if (!Running()) {
    return;
  }
  core_->stack_size.store(bytes == 0 ? 0 : bytes < 8192 ? 8192 : bytes / 8192 * 8192);
}

}  // namespace jiema
