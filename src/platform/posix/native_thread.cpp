#include "platform/native_thread.h"

#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <unordered_map>

namespace jiema::platform {
namespace {

// POSIX threads have no handle that outlives a detached thread, so each started thread gets a record
// that both the table and the thread own: closing the handle drops the table's share and the thread
// runs on with its own.
struct ThreadRecord {
  std::mutex mutex;
  std::condition_variable changed;
  NativeThreadRoutine routine = nullptr;  // routine(parameter), or else entry(argument)
  int parameter = 0;
  NativeThreadEntry entry = nullptr;
  void* argument = nullptr;
  pid_t tid = 0;          // known once the thread runs
  bool released = false;  // a thread started suspended waits here until resumed
  bool ended = false;
  int exitCode = kThreadStillActive;
};

struct HandleTable {
  std::mutex mutex;
  std::unordered_map<NativeThreadHandle, std::shared_ptr<ThreadRecord>> records;
  NativeThreadHandle next = 4;  // multiples of 4, as Windows hands them out: never 0 or 1
};

// Never destroyed: objects destroyed at program end may still close handles after this file's
// statics would have gone.
HandleTable& Table() {
  static auto* table = new HandleTable;
  return *table;
}

std::shared_ptr<ThreadRecord> Find(NativeThreadHandle handle) {
  auto& table = Table();
  std::lock_guard lock(table.mutex);
  const auto it = table.records.find(handle);
  return it == table.records.end() ? nullptr : it->second;
}

// Small reservations are raised to a size every thread here can live with (Windows likewise rounds a
// reservation up to its allocation granularity).
constexpr std::size_t kSmallestStack = 256 * 1024;

bool StartPthread(void* (*entry)(void*), void* argument, std::size_t stackSize) {
  pthread_attr_t attributes;
  if (pthread_attr_init(&attributes) != 0) {
    return false;
  }
  bool good = pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED) == 0;
  if (good && stackSize != 0) {
    good = pthread_attr_setstacksize(&attributes, std::max(stackSize, kSmallestStack)) == 0;
  }
  pthread_t thread;
  good = good && pthread_create(&thread, &attributes, entry, argument) == 0;
  pthread_attr_destroy(&attributes);
  return good;
}

void* RunRecord(void* argument) {
  std::unique_ptr<std::shared_ptr<ThreadRecord>> owned(static_cast<std::shared_ptr<ThreadRecord>*>(argument));
  const std::shared_ptr<ThreadRecord> record = *owned;
  owned.reset();
  {
    std::unique_lock lock(record->mutex);
    record->tid = static_cast<pid_t>(syscall(SYS_gettid));
    record->changed.notify_all();
    record->changed.wait(lock, [&] { return record->released; });
  }
  const int code =
      record->routine != nullptr ? record->routine(record->parameter) : record->entry(record->argument);
  std::lock_guard lock(record->mutex);
  record->exitCode = code;
  record->ended = true;
  record->changed.notify_all();
  return nullptr;
}

struct DetachedStart {
  DetachedThreadEntry entry;
  void* argument;
};

void* RunDetached(void* argument) {
  const DetachedStart start = *static_cast<DetachedStart*>(argument);
  delete static_cast<DetachedStart*>(argument);
  start.entry(start.argument);
  return nullptr;
}

// The Windows priority levels and the nice values that stand for them.
constexpr struct {
  int priority;
  int nice;
} kPriorityLevels[] = {{15, -20}, {2, -10}, {1, -5}, {0, 0}, {-1, 5}, {-2, 10}, {-15, 19}};

pid_t LiveTid(NativeThreadHandle handle) {
  const auto record = Find(handle);
  if (!record) {
    return 0;
  }
  std::lock_guard lock(record->mutex);
  return record->ended ? 0 : record->tid;
}

NativeThreadStart StartRecord(std::shared_ptr<ThreadRecord> record, std::size_t stackSize, bool suspended) {
  record->released = !suspended;
  auto* share = new std::shared_ptr<ThreadRecord>(record);
  if (!StartPthread(&RunRecord, share, stackSize)) {
    delete share;
    return {};
  }
  NativeThreadStart start;
  {
    // The id is part of the answer, so wait until the thread has told it (it does so before its gate).
    std::unique_lock lock(record->mutex);
    record->changed.wait(lock, [&] { return record->tid != 0; });
    start.id = static_cast<int>(record->tid);
  }
  auto& table = Table();
  std::lock_guard lock(table.mutex);
  start.handle = table.next;
  table.next += 4;
  table.records.emplace(start.handle, std::move(record));
  return start;
}

}  // namespace

NativeThreadStart CreateNativeThread(NativeThreadRoutine routine, int parameter, std::size_t stackSize,
                                     bool suspended) {
  auto record = std::make_shared<ThreadRecord>();
  record->routine = routine;
  record->parameter = parameter;
  return StartRecord(std::move(record), stackSize, suspended);
}

NativeThreadStart CreateNativeThread(NativeThreadEntry entry, void* argument, std::size_t stackSize,
                                     bool suspended) {
  auto record = std::make_shared<ThreadRecord>();
  record->entry = entry;
  record->argument = argument;
  return StartRecord(std::move(record), stackSize, suspended);
}

NativeWait WaitNativeThread(NativeThreadHandle handle, int timeoutMs) {
  const auto record = Find(handle);
  if (!record) {
    return NativeWait::kInvalid;
  }
  std::unique_lock lock(record->mutex);
  const auto ended = [&] { return record->ended; };
  if (timeoutMs < 0) {
    record->changed.wait(lock, ended);
    return NativeWait::kEnded;
  }
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  return record->changed.wait_until(lock, deadline, ended) ? NativeWait::kEnded : NativeWait::kTimedOut;
}

bool NativeThreadExitCode(NativeThreadHandle handle, int* exitCode) {
  const auto record = Find(handle);
  if (!record) {
    return false;
  }
  std::lock_guard lock(record->mutex);
  *exitCode = record->exitCode;
  return true;
}

bool CloseNativeThread(NativeThreadHandle handle) {
  auto& table = Table();
  std::lock_guard lock(table.mutex);
  return table.records.erase(handle) == 1;
}

bool SuspendNativeThread(NativeThreadHandle) {
  return false;  // POSIX cannot stop a running thread from outside
}

bool ResumeNativeThread(NativeThreadHandle handle) {
  const auto record = Find(handle);
  if (!record) {
    return false;
  }
  std::lock_guard lock(record->mutex);
  record->released = true;  // a running thread has nothing to resume, which is no failure
  record->changed.notify_all();
  return true;
}

bool TerminateNativeThread(NativeThreadHandle, int) {
  return false;  // no safe way to end a running thread from outside
}

int NativeThreadPriority(NativeThreadHandle handle) {
  const pid_t tid = LiveTid(handle);
  if (tid == 0) {
    return 0;
  }
  errno = 0;
  const int nice = getpriority(PRIO_PROCESS, static_cast<id_t>(tid));
  if (nice == -1 && errno != 0) {
    return 0;
  }
  for (const auto& level : kPriorityLevels) {
    if (nice <= level.nice) {
      return level.priority;
    }
  }
  return -15;
}

bool SetNativeThreadPriority(NativeThreadHandle handle, int priority) {
  const auto level = std::find_if(std::begin(kPriorityLevels), std::end(kPriorityLevels),
                                  [&](const auto& l) { return l.priority == priority; });
  const pid_t tid = LiveTid(handle);
  if (level == std::end(kPriorityLevels) || tid == 0) {
    return false;
  }
  return setpriority(PRIO_PROCESS, static_cast<id_t>(tid), level->nice) == 0;
}

bool SetNativeThreadAffinity(NativeThreadHandle handle, std::uintptr_t mask) {
  const pid_t tid = LiveTid(handle);
  if (tid == 0 || mask == 0) {
    return false;
  }
  cpu_set_t set;
  CPU_ZERO(&set);
  for (unsigned bit = 0; bit < sizeof(mask) * 8; ++bit) {
    if ((mask >> bit) & 1U) {
      CPU_SET(bit, &set);
    }
  }
  return sched_setaffinity(tid, sizeof(set), &set) == 0;
}

bool PostNativeThreadMessage(int, unsigned, std::uintptr_t, std::intptr_t, bool) {
  return false;  // POSIX threads have no message queue
}

bool StartDetachedThread(DetachedThreadEntry entry, void* argument, std::size_t stackSize) {
  auto* start = new DetachedStart{entry, argument};
  if (!StartPthread(&RunDetached, start, stackSize)) {
    delete start;
    return false;
  }
  return true;
}

}  // namespace jiema::platform
