/*
 * Implements the threads behind the pool and the way a run ends. Workers register themselves, take
 * packets, pass the pause gate and run tasks; the creator sleeps on `demand` and adds temporary
 * workers one at a time. Each thread holds a shared_ptr to the core for its memory and a share of
 * `alive` for the run. Dropping the last share clears the counters, publishes the stopped state
 * and wakes the callers in WaitUntilStopped.
 */
#include "concurrency/thread_pool_core.h"

#include <chrono>
#include <cstddef>

#include "concurrency/ui_event_pump.h"
#include "platform/native_thread.h"

namespace jiema::pool_detail {
namespace {

struct ThreadStart {
  std::shared_ptr<PoolCore> core;
  bool permanent;
};

using TaskRoutine = void (*)(int, int);

void RunWorker(void* argument) {
  const std::unique_ptr<ThreadStart> start(static_cast<ThreadStart*>(argument));
  PoolCore& core = *start->core;
  core.threadCount.fetch_add(1);
  if (core.state.load() != PoolCore::kClosing) {
    core.started.Set();
  }
  for (;;) {
    TaskPacket packet{};
    const int timeout = start->permanent ? kNoTimeLimit : core.idleTimeoutMs.load();
    const TaskQueue::Take taken = core.queue.TakeNext(packet, timeout);
    // The gate comes after the take, so a paused worker holds its packet. The checks come after
    // the gate, so a close in mode 0 or 2 drops that packet instead of running it.
    core.runGate.Wait(kNoTimeLimit);
    if (core.accepting.load() != 1 || taken != TaskQueue::Take::kPacket || packet.IsStop()) {
      break;
    }
    // Busy first, so that a task in hand always shows in one of the two counts.
    core.busyCount.fetch_add(1);
    core.queuedCount.fetch_sub(1);
    reinterpret_cast<TaskRoutine>(packet.routine)(packet.first, packet.second);
    core.busyCount.fetch_sub(1);
    core.taskDone.Set();
  }
  core.threadCount.fetch_sub(1);
  core.ReleaseThread();
}

void RunCreator(void* argument) {
  const std::unique_ptr<ThreadStart> start(static_cast<ThreadStart*>(argument));
  PoolCore& core = *start->core;
  core.demand.Wait(kNoTimeLimit);
  int failures = 0;
  while (core.state.load() == PoolCore::kRunning) {
    const int threads = core.threadCount.load();
    if (core.DemandHolds()) {
      if (PoolCore::StartWorker(start->core, false)) {
        failures = 0;
        // One at a time: let this one register before judging the demand again.
        core.started.Wait(threads * 2 + 1000);
      } else if (++failures == 5) {
        // After five failures in a row the maximum falls to the count read above, which normally
        // makes DemandHolds false and sends the creator back to sleep instead of retrying without
        // end.
        core.maxThreads.store(threads);
        failures = 0;
      }
    } else {
      core.demand.Wait(kNoTimeLimit);
    }
    core.runGate.Wait(kNoTimeLimit);  // no workers are added while paused
  }
  core.creatorEnded.Set();
  core.ReleaseThread();
}

}  // namespace

bool PoolCore::DemandHolds() const {
  const int threads = threadCount.load();
  // With 5 threads, 5 busy and 1 task queued, 6 > 5 asks for a worker; with 4 busy, 5 > 5 fails
  // because the idle one can take the task.
  return threads < maxThreads.load() && busyCount.load() + queuedCount.load() > threads;
}

void PoolCore::SignalDemandIfNeeded() {
  if (DemandHolds()) {
    demand.Set();
  }
}

bool PoolCore::StartWorker(const std::shared_ptr<PoolCore>& core, bool permanent) {
  core->alive.fetch_add(1);
  auto* start = new ThreadStart{core, permanent};
  const auto stack = static_cast<std::size_t>(core->stackSize.load());
  if (!platform::StartDetachedThread(&RunWorker, start, stack)) {
    delete start;
    core->ReleaseThread();
    return false;
  }
  return true;
}

bool PoolCore::StartCreator(const std::shared_ptr<PoolCore>& core) {
  core->alive.fetch_add(1);
  core->creatorEnded.Reset();
  auto* start = new ThreadStart{core, true};
  if (!platform::StartDetachedThread(&RunCreator, start, 8192)) {
    delete start;
    core->creatorEnded.Set();
    core->ReleaseThread();
    return false;
  }
  return true;
}

void PoolCore::ReleaseThread() {
  if (alive.fetch_sub(1) == 1) {
    CloseDown();
  }
}

void PoolCore::CloseDown() {
  queue.Close();
  started.Set();
  accepting.store(0);
  threadCount.store(0);
  busyCount.store(0);
  queuedCount.store(0);
  {
    // Changing the state under the mutex keeps a waiter from missing the notification between its
    // check and its sleep. The counters are cleared first because a new Create may claim the core
    // as soon as it reads kStopped.
    std::lock_guard lock(stopMutex);
    state.store(kStopped);
  }
  stopped.notify_all();
}

bool PoolCore::WaitUntilStopped(int timeoutMs, bool pumpMessages) {
  using std::chrono::milliseconds;
  const bool limited = timeoutMs >= 1;
  const auto deadline = DeadlineAfter(limited ? timeoutMs : 0);
  const auto leftClosing = [this] { return state.load() != kClosing; };
  std::unique_lock lock(stopMutex);
  if (!pumpMessages) {
    if (!limited) {
      stopped.wait(lock, leftClosing);
      return true;
    }
    return stopped.wait_until(lock, deadline, leftClosing);
  }
  for (;;) {
    if (leftClosing()) {
      return true;
    }
    if (limited && std::chrono::steady_clock::now() > deadline) {
      return false;
    }
    stopped.wait_for(lock, milliseconds(20), leftClosing);
    // Released while UI events are processed, so that CloseDown can take the mutex meanwhile.
    lock.unlock();
    ProcessPendingUiEvents();
    lock.lock();
  }
}

}  // namespace jiema::pool_detail
