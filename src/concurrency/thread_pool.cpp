/*
 * Provides the public side of a worker pool whose shared data lives in a reference-counted
 * PoolCore. Create claims a stopped core, resets it, starts the creator thread and the permanent
 * workers, and opens the pool for tasks once a worker has registered. Submissions count a task,
 * post it and wake the creator when work outnumbers threads. Close wakes the waiters and posts
 * stop packets; the state returns to stopped when the last share of `alive` is dropped, which may
 * be after Close has returned.
 */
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

bool WaitPumping(SyncEvent& event, int timeoutMs, bool pumpMessages) {
  if (!pumpMessages) {
    return event.Wait(timeoutMs);
  }
  // Unlike in Close, a time-out of 0 is a limit here. The deadline is checked after each 20 ms
  // wait, so a limit of 50 ms gives up after about 60 ms plus the time spent on UI events.
  const bool limited = timeoutMs >= 0;
  const auto deadline = DeadlineAfter(limited ? timeoutMs : 0);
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

bool ThreadPool::Create(int minThreads, int maxThreads, int idleTimeoutMs, bool pumpMessages, int stackSize) {
  PoolCore& core = *core_;
  int expected = kStopped;
  // The exchange lets a single caller through and refuses one while an earlier run is still
  // closing, so no thread of that run sees its fields reset.
  if (!core.state.compare_exchange_strong(expected, kStarting)) {
    return false;
  }
  minThreads = std::max(minThreads, 1);
  core.maxThreads.store(std::max(maxThreads, minThreads));
  core.idleTimeoutMs.store(std::max(idleTimeoutMs, 100));
  core.stackSize.store(CreateStackSize(stackSize));

  core.queue.Open();
  // The creator leaves its loop if it wakes while the state is not kRunning, so a signal left from
  // the previous run must not reach it.
  core.demand.Reset();
  core.started.Reset();
  core.taskDone.Reset();
  core.runGate.Set();
  core.accepting.store(1);
  core.threadCount.store(0);
  core.busyCount.store(0);
  core.queuedCount.store(0);
  // This call holds a share of `alive` until it is done, so a failed start closes down through the
  // same path as a closing pool.
  core.alive.store(1);

  int started = 0;
  if (PoolCore::StartCreator(core_)) {
    int failures = 0;
    for (int i = 0; i < minThreads && failures < 5; ++i) {
      if (PoolCore::StartWorker(core_, true)) {
        ++started;
        failures = 0;
      } else {
        ++failures;
      }
      if (pumpMessages) {
        ProcessPendingUiEvents();
      }
    }
    if (started > 0) {
      WaitForRegistration(started, pumpMessages);
    }
  }

  // Judged by registered workers, not by threads started: a registration wait that timed out still
  // counts as success when at least one worker is there.
  if (core.threadCount.load() == 0) {
    // Nothing to run the tasks: end the thread-creator and any worker that has not registered yet.
    core.state.store(kClosing);
    core.accepting.store(0);
    core.queue.Close();
    core.demand.Set();
    for (int step = 0; step < 11 && !core.creatorEnded.Wait(20); ++step) {
      if (pumpMessages) {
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

bool ThreadPool::WaitForRegistration(int started, bool pumpMessages) {
  PoolCore& core = *core_;
  // Applies to each wait, not to the whole loop: 5 workers give 1010 ms per signal. Several
  // registrations can merge into one signal, hence the check of the counter.
  const int limit = started * 2 + 1000;
  for (;;) {
    if (!WaitPumping(core.started, limit, pumpMessages)) {
      return false;
    }
    if (core.threadCount.load() >= started) {
      return true;
    }
  }
}

bool ThreadPool::Close(int mode, int timeoutMs, bool pumpMessages) {
  PoolCore& core = *core_;
  int expected = kRunning;
  if (!core.state.compare_exchange_strong(expected, kClosing)) {
    // A failed exchange has stored the current state in expected, so closing a stopped pool
    // succeeds, while one that is starting or closing gives false.
    return expected == kStopped;
  }
  if (mode < 0 || mode > 3) {
    mode = 0;
  }
  // Modes 1 and 3 leave accepting at 1, so the workers run the queued tasks ahead of the stop
  // packets.
  if (mode == 0 || mode == 2) {
    core.accepting.store(0);
  }
  core.taskDone.Set();
  core.started.Set();
  core.demand.Set();
  core.runGate.Set();  // also ends a pause
  // Gives the creator up to 21 waits of 20 ms to end, so that it adds no more workers while the
  // stop packets are counted out.
  for (int step = 0; step < 21 && !core.creatorEnded.Wait(20); ++step) {
    if (pumpMessages) {
      ProcessPendingUiEvents();
    }
  }
  while (core.started.TryWait()) {
  }
  const int stops = core.threadCount.load() + 1;
  for (int i = 1; i <= stops; ++i) {
    core.queue.Post(TaskPacket::Stop());
    if (pumpMessages && i % 100 == 0) {
      ProcessPendingUiEvents();
    }
  }
  // A worker that registered after the count was read must not wait for a packet forever.
  core.queue.Drain();
  if (mode >= 2) {
    return true;
  }
  return core.WaitUntilStopped(timeoutMs, pumpMessages);
}

bool ThreadPool::Pause() {
  if (!Running()) {
    return false;
  }
  core_->runGate.Reset();
  return true;
}

bool ThreadPool::Resume() {
  if (!Running()) {
    return false;
  }
  core_->runGate.Set();
  return true;
}

bool ThreadPool::WaitWhilePaused(int timeoutMs) {
  return Running() && core_->runGate.Wait(timeoutMs);
}

bool ThreadPool::Submit(Routine routine, int first, int second) {
  return SubmitAddress(reinterpret_cast<std::intptr_t>(routine), first, second);
}

bool ThreadPool::SubmitAddress(std::intptr_t routineAddress, int first, int second) {
  PoolCore& core = *core_;
  // -2 is the stop packet's mark; a task posted with it would end a worker instead of running.
  if (!Running() || routineAddress == 0 || routineAddress == TaskPacket::Stop().routine) {
    return false;
  }
  // Counted before posting, because a worker may take the packet and subtract it at once; the
  // other order could show a negative count.
  core.queuedCount.fetch_add(1);
  const bool posted = core.queue.Post({routineAddress, first, second});
  if (!posted) {
    core.queuedCount.fetch_sub(1);
  }
  core.SignalDemandIfNeeded();
  return posted;
}

bool ThreadPool::WaitTaskDone(int timeoutMs, bool pumpMessages) {
  return Running() && WaitPumping(core_->taskDone, timeoutMs, pumpMessages);
}

bool ThreadPool::SignalTaskDone() {
  if (!Running()) {
    return false;
  }
  core_->taskDone.Set();
  return true;
}

int ThreadPool::IdleThreadCount() const {
  return core_->threadCount.load() - core_->busyCount.load();
}

int ThreadPool::BusyThreadCount() const {
  return core_->busyCount.load();
}

int ThreadPool::QueuedTaskCount() const {
  return core_->queuedCount.load();
}

int ThreadPool::ThreadCount() const {
  return core_->threadCount.load();
}

int ThreadPool::MaxThreadCount() const {
  return core_->maxThreads.load();
}

bool ThreadPool::IsIdle() const {
  return core_->queuedCount.load() == 0 && core_->busyCount.load() == 0;
}

int ThreadPool::State() const {
  return core_->state.load();
}

void ThreadPool::SetMaxThreadCount(int count) {
  if (!Running()) {
    return;
  }
  core_->maxThreads.store(std::max(count, 1));
  core_->SignalDemandIfNeeded();
}

void ThreadPool::SetIdleTimeout(int timeoutMs) {
  if (Running()) {
    core_->idleTimeoutMs.store(std::max(timeoutMs, 100));
  }
}

void ThreadPool::SetStackSize(int bytes) {
  if (!Running()) {
    return;
  }
  // Rounds in steps of 8192, unlike Create: 12288 becomes 8192 here but stays 12288 there.
  core_->stackSize.store(bytes == 0 ? 0 : bytes < 8192 ? 8192 : bytes / 8192 * 8192);
}

}  // namespace jiema
