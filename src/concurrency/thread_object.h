#pragma once

#include <atomic>
#include <cstdint>

#include "concurrency/sync_event.h"

namespace jiema {

// Holds one thread of the process: starts a routine on a new thread, optionally waits for it (with
// or without letting the calling thread's UI events through) and offers control and queries.
//
// The handle field reads 0 when no thread is held, 1 while a Start is under way, and otherwise the
// handle of the thread started last (running or ended). Start, the waits and CloseThreadHandle may be
// called from different threads. Destroying the object closes the handle; it neither waits for the
// thread nor ends it, and a thread left running keeps what it uses alive.
//
// Platform limits: where threads cannot be suspended or terminated from outside (POSIX), Suspend and
// Terminate of a running thread return false; PostMessageAnsi/Wide return false where threads have no
// message queue. A thread started suspended waits on a gate until Resume on every platform.
class ThreadObject {
 public:
  using Routine = int (*)(int parameter);
  using NativeHandle = std::intptr_t;

  // The exit code of a thread that still runs (Windows' STILL_ACTIVE).
  static constexpr int kStillActive = 259;

  struct StartOptions {
    int parameter = 0;
    NativeHandle* handle = nullptr;  // receives the handle (0 when the thread has ended or failed)
    bool suspended = false;
    bool wait = false;  // wait for the end (not for a suspended thread)
    int timeoutMs = kNoTimeLimit;
    int* exitCode = nullptr;  // receives the exit code when the wait saw the end
    bool pumpMessages = false;
    int stackSize = 0;  // 0: system default; otherwise at least 8192, a multiple of 4096
  };

  ThreadObject() = default;
  ~ThreadObject();
  ThreadObject(const ThreadObject&) = delete;
  ThreadObject& operator=(const ThreadObject&) = delete;

  // True when no thread is running; an ended thread is forgotten (its handle closed when asked).
  bool ReleaseIfEnded(bool closeHandle = false);
  bool IsRunning();

  // Runs routine(parameter) on a new thread; its result is the exit code. False for a null routine,
  // while the previous thread still runs or another Start is under way, or when no thread could be
  // created. A waiting Start whose time-out passes still returns true and hands out the handle.
  bool Start(Routine routine, const StartOptions& options);
  bool Start(Routine routine) { return Start(routine, StartOptions{}); }
  bool StartAddress(std::intptr_t routineAddress, const StartOptions& options);
  // As Start for entry(argument) (options.parameter is not used): a thread handed an object of its
  // starter rather than a number (see concurrency/typed_routines.h).
  using Entry = int (*)(void* argument);
  bool StartEntry(Entry entry, void* argument, const StartOptions& options);

  // True when the thread has ended or none is held. The handle stays held.
  bool Wait(int timeoutMs = kNoTimeLimit);
  // As Wait, processing UI events between waits of 15 ms.
  bool WaitPumping(int timeoutMs = kNoTimeLimit);
  // Waits while handling the calling thread's UI events. The time-out runs from the call: it is not
  // started again when events arrive (the UI hook cannot tell that one came, and a steady stream of
  // events would otherwise stretch the wait without end).
  bool WaitWithMessages(int timeoutMs = kNoTimeLimit);

  bool Suspend();
  bool Resume();
  bool CloseThreadHandle();
  bool Terminate();
  int ExitCode();
  int Priority();
  bool SetPriority(int priority);
  bool SetAffinity(std::uintptr_t mask);

  NativeHandle Handle() const { return handle_.load(); }
  void SetHandle(NativeHandle handle);
  int ThreadId() const { return threadId_.load(); }

  bool PostMessageAnsi(unsigned message, std::uintptr_t first, std::intptr_t second);
  bool PostMessageWide(unsigned message, std::uintptr_t first, std::intptr_t second);

 private:
  static constexpr NativeHandle kStarting = 1;

  // Start's steps around create(options, stack size), which starts the thread.
  template <typename Create>
  bool Launch(const Create& create, const StartOptions& options);

  enum class Outcome { kEnded, kTimedOut, kInvalid };
  Outcome WaitHeld(NativeHandle handle, int timeoutMs, bool pumpMessages);
  // Wait and WaitPumping: true when no thread is held or it has ended within the time-out.
  bool WaitForEnd(int timeoutMs, bool pumpMessages);
  // Clears the fields when they still hold `handle`.
  void Forget(NativeHandle handle);
  // The held handle of a running thread, or 0 (an ended thread is forgotten without closing).
  NativeHandle RunningHandle();

  std::atomic<NativeHandle> handle_{0};
  std::atomic<int> threadId_{0};
};

}  // namespace jiema
