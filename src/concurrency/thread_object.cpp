#include "concurrency/thread_object.h"

#include <algorithm>
#include <chrono>

#include "concurrency/ui_event_pump.h"
#include "platform/native_thread.h"

namespace jiema {

// Exit codes are handed on as the platform gives them, so both constants must have the same value.
static_assert(ThreadObject::kStillActive == platform::kThreadStillActive);

namespace {

// Rounds down to a multiple of 4096 but not below 8192: 5000 gives 8192, 10000 gives 8192 and
// 13000 gives 12288. Zero is passed on as zero.
int StackSize(int bytes) {
  if (bytes == 0) {
    return 0;
  }
  return bytes < 8192 ? 8192 : bytes / 4096 * 4096;
}

}  // namespace

ThreadObject::~ThreadObject() {
  CloseThreadHandle();
}

// Clears the field only while it still holds the handle found invalid; a newer handle stored in
// the meantime stays.
void ThreadObject::Forget(NativeHandle handle) {
  if (handle_.compare_exchange_strong(handle, 0)) {
    threadId_.store(0);
  }
}

bool ThreadObject::ReleaseIfEnded(bool closeHandle) {
  NativeHandle handle = handle_.load();
  if (handle == 0) {
    return true;
  }
  if (handle == kStarting) {
    return false;  // the thread of the Start under way is about to run
  }
  // A time-out of 0 makes this a test that does not block.
  switch (platform::WaitNativeThread(handle, 0)) {
    case platform::NativeWait::kEnded:
      // Only the caller whose exchange succeeds goes on to close, so two callers that both see the
      // end do not close the handle twice.
      if (handle_.compare_exchange_strong(handle, 0)) {
        threadId_.store(0);
        if (closeHandle) {
          platform::CloseNativeThread(handle);
        }
      }
      return true;
    case platform::NativeWait::kInvalid:
      Forget(handle);
      return true;
    case platform::NativeWait::kTimedOut:
      break;
  }
  return false;
}

// Unlike ReleaseIfEnded, this leaves an ended thread's handle in the field, so asking does not
// lose the exit code.
bool ThreadObject::IsRunning() {
  const NativeHandle handle = handle_.load();
  if (handle == 0) {
    return false;
  }
  if (handle == kStarting) {
    return true;
  }
  switch (platform::WaitNativeThread(handle, 0)) {
    case platform::NativeWait::kTimedOut:
      return true;
    case platform::NativeWait::kInvalid:
      Forget(handle);
      return false;
    case platform::NativeWait::kEnded:
      break;
  }
  return false;
}

template <typename Create>
bool ThreadObject::Launch(const Create& create, const StartOptions& options) {
  if (!ReleaseIfEnded(true)) {
    return false;
  }
  NativeHandle expected = 0;
  if (!handle_.compare_exchange_strong(expected, kStarting)) {
    return false;
  }
  const auto started = create(options, static_cast<std::size_t>(StackSize(options.stackSize)));
  threadId_.store(started.id);
  handle_.store(started.handle);
  const NativeHandle handle = started.handle;
  if (handle == 0) {
    if (options.handle != nullptr) {
      *options.handle = 0;
    }
    return false;
  }
  if (options.wait && !options.suspended) {
    switch (WaitHeld(handle, options.timeoutMs, options.pumpMessages)) {
      case Outcome::kEnded: {
        int code = kStillActive;
        if (platform::NativeThreadExitCode(handle, &code) && options.exitCode != nullptr) {
          *options.exitCode = code;
        }
        NativeHandle held = handle;
        if (handle_.compare_exchange_strong(held, 0)) {
          threadId_.store(0);
          platform::CloseNativeThread(handle);
        }
        if (options.handle != nullptr) {
          *options.handle = 0;
        }
        return true;
      }
      case Outcome::kInvalid:
        if (options.handle != nullptr) {
          *options.handle = 0;
        }
        return false;
      case Outcome::kTimedOut:
        break;
    }
  }
  if (options.handle != nullptr) {
    *options.handle = handle;
  }
  return true;
}

bool ThreadObject::Start(Routine routine, const StartOptions& options) {
  if (routine == nullptr) {
    return false;
  }
  return Launch(
      [routine](const StartOptions& o, std::size_t stackSize) {
        return platform::CreateNativeThread(routine, o.parameter, stackSize, o.suspended);
      },
      options);
}

bool ThreadObject::StartEntry(Entry entry, void* argument, const StartOptions& options) {
  if (entry == nullptr) {
    return false;
  }
  return Launch(
      [entry, argument](const StartOptions& o, std::size_t stackSize) {
        return platform::CreateNativeThread(entry, argument, stackSize, o.suspended);
      },
      options);
}

// The caller must pass the address of a function with Routine's signature; nothing here can check
// it.
bool ThreadObject::StartAddress(std::intptr_t routineAddress, const StartOptions& options) {
  return Start(reinterpret_cast<Routine>(routineAddress), options);
}

// Works on the handle it is given and leaves handle_ alone; the callers decide what the outcome
// means for the field.
ThreadObject::Outcome ThreadObject::WaitHeld(NativeHandle handle, int timeoutMs, bool pumpMessages) {
  const auto outcome = [](platform::NativeWait wait) {
    switch (wait) {
      case platform::NativeWait::kEnded:
        return Outcome::kEnded;
      case platform::NativeWait::kTimedOut:
        return Outcome::kTimedOut;
      case platform::NativeWait::kInvalid:
        break;
    }
    return Outcome::kInvalid;
  };
  if (!pumpMessages) {
    return outcome(platform::WaitNativeThread(handle, timeoutMs));
  }
  // Steps of 15 ms with the UI events handled between them, up to a deadline on the monotonic clock.
  const bool limited = timeoutMs >= 0;
  // Without a limit the deadline is not used; the 0 only respects DeadlineAfter's rule against
  // negative values.
  const auto deadline = DeadlineAfter(limited ? timeoutMs : 0);
  for (;;) {
    int step = 15;
    if (limited) {
      // Rounded up, so 0.4 ms left still gives a step of 1 and not the 0 that ends the loop. A
      // limit of 40 ms runs as steps of about 15, 15 and 10, less whatever time the events take.
      const auto left =
          std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      step = static_cast<int>(std::clamp<std::chrono::milliseconds::rep>(left.count(), 0, 15));
    }
    const Outcome waited = outcome(platform::WaitNativeThread(handle, step));
    // The step of 0 is one last test after the deadline, so a thread that ended while events were
    // handled is still reported as ended. A time-out of 0 comes here at once and handles no
    // events.
    if (waited != Outcome::kTimedOut || (limited && step == 0)) {
      return waited;
    }
    ProcessPendingUiEvents();
  }
}

bool ThreadObject::Wait(int timeoutMs) {
  return WaitForEnd(timeoutMs, false);
}

bool ThreadObject::WaitPumping(int timeoutMs) {
  return WaitForEnd(timeoutMs, true);
}

bool ThreadObject::WaitForEnd(int timeoutMs, bool pumpMessages) {
  const NativeHandle handle = handle_.load();
  if (handle == 0) {
    return true;
  }
  // There is no handle to wait on yet, so this returns at once whatever the time-out.
  if (handle == kStarting) {
    return false;
  }
  switch (WaitHeld(handle, timeoutMs, pumpMessages)) {
    // The handle stays in the field for ExitCode.
    case Outcome::kEnded:
      return true;
    case Outcome::kInvalid:
      Forget(handle);
      return true;
    case Outcome::kTimedOut:
      break;
  }
  return false;
}

bool ThreadObject::WaitWithMessages(int timeoutMs) {
  return WaitPumping(timeoutMs);
}

// The control methods below get their handle here, so an ended thread is dropped from the field
// first. ExitCode gives 0 after that, so read it before calling them.
ThreadObject::NativeHandle ThreadObject::RunningHandle() {
  if (ReleaseIfEnded(false)) {
    return 0;
  }
  const NativeHandle handle = handle_.load();
  // The field is loaded afresh and another Start may have reserved it since; kStarting must not
  // reach the platform as a handle.
  return handle == kStarting ? 0 : handle;
}

bool ThreadObject::Suspend() {
  const NativeHandle handle = RunningHandle();
  return handle != 0 && platform::SuspendNativeThread(handle);
}

bool ThreadObject::Resume() {
  const NativeHandle handle = RunningHandle();
  return handle != 0 && platform::ResumeNativeThread(handle);
}

bool ThreadObject::Terminate() {
  const NativeHandle handle = RunningHandle();
  // Having no handle to act on counts as success here, while Suspend and Resume report it as
  // failure.
  return handle == 0 || platform::TerminateNativeThread(handle, 0);
}

int ThreadObject::Priority() {
  const NativeHandle handle = RunningHandle();
  return handle == 0 ? 0 : platform::NativeThreadPriority(handle);
}

bool ThreadObject::SetPriority(int priority) {
  const NativeHandle handle = RunningHandle();
  return handle != 0 && platform::SetNativeThreadPriority(handle, priority);
}

bool ThreadObject::SetAffinity(std::uintptr_t mask) {
  const NativeHandle handle = RunningHandle();
  return handle != 0 && platform::SetNativeThreadAffinity(handle, mask);
}

// Loads the field directly, since RunningHandle would drop the ended thread whose code is wanted.
// A result of 0 can also mean that no code could be read.
int ThreadObject::ExitCode() {
  const NativeHandle handle = handle_.load();
  int code = 0;
  if (handle == 0 || handle == kStarting || !platform::NativeThreadExitCode(handle, &code)) {
    return 0;
  }
  return code;
}

bool ThreadObject::CloseThreadHandle() {
  NativeHandle handle = handle_.load();
  do {
    if (handle == 0) {
      return true;
    }
    if (handle == kStarting) {
      return false;  // the Start under way owns the field until it stores the new handle
    }
  } while (!handle_.compare_exchange_weak(handle, 0));
  threadId_.store(0);
  return platform::CloseNativeThread(handle);
}

// The object takes the handle over and will close it like its own. The thread id is not set here,
// and the two post methods below go by that id alone.
void ThreadObject::SetHandle(NativeHandle handle) {
  CloseThreadHandle();
  handle_.store(handle);
}

bool ThreadObject::PostMessageAnsi(unsigned message, std::uintptr_t first, std::intptr_t second) {
  return platform::PostNativeThreadMessage(threadId_.load(), message, first, second, false);
}

bool ThreadObject::PostMessageWide(unsigned message, std::uintptr_t first, std::intptr_t second) {
  return platform::PostNativeThreadMessage(threadId_.load(), message, first, second, true);
}

}  // namespace jiema
