#pragma once

#include <cstddef>
#include <cstdint>

namespace jiema::platform {

// Threads as the operating system offers them: a handle per thread that can be waited on, asked for
// the exit code and controlled, plus detached threads with a chosen stack size.
//
// A handle is an integer. 0 never names a thread and neither does 1 (callers use it as a mark). On
// Windows it is the kernel's thread handle; elsewhere it names an entry of a process-wide table, so a
// stale or made-up value is simply an invalid handle.

using NativeThreadHandle = std::intptr_t;

// The exit code a thread reports while it still runs (Windows' STILL_ACTIVE).
inline constexpr int kThreadStillActive = 259;

using NativeThreadRoutine = int (*)(int parameter);

struct NativeThreadStart {
  NativeThreadHandle handle = 0;  // 0 when the thread could not be created
  int id = 0;
};

// Starts routine(parameter) on a new thread; its result becomes the exit code. `stack_size` is a
// reservation in bytes (0 = system default). A thread started suspended does not run until
// ResumeNativeThread.
NativeThreadStart CreateNativeThread(NativeThreadRoutine routine, int parameter, std::size_t stackSize,
                                     bool suspended);

using NativeThreadEntry = int (*)(void* argument);

// As above, for entry(argument): a thread handed an object of its starter rather than a number.
NativeThreadStart CreateNativeThread(NativeThreadEntry entry, void* argument, std::size_t stackSize,
                                     bool suspended);

enum class NativeWait { kEnded, kTimedOut, kInvalid };

// Waits for the thread to end; a negative time-out waits without limit, 0 only tests.
NativeWait WaitNativeThread(NativeThreadHandle handle, int timeoutMs);

// The exit code (kThreadStillActive while the thread runs); false for an invalid handle.
bool NativeThreadExitCode(NativeThreadHandle handle, int* exitCode);

// Releases the handle; the thread itself runs on. False for an invalid handle.
bool CloseNativeThread(NativeThreadHandle handle);

// Thread control. Where the system cannot do something to a running thread (POSIX cannot suspend or
// terminate one) the answer is false and nothing happens. Resume also releases a thread started
// suspended.
bool SuspendNativeThread(NativeThreadHandle handle);
bool ResumeNativeThread(NativeThreadHandle handle);
bool TerminateNativeThread(NativeThreadHandle handle, int exitCode);

// Priorities on the Windows scale: -15 idle, -2 .. 2 lowest to highest, 15 time-critical, 0 normal.
// POSIX maps them to the thread's nice value; raising it above normal needs privileges there.
int NativeThreadPriority(NativeThreadHandle handle);
bool SetNativeThreadPriority(NativeThreadHandle handle, int priority);

// Restricts the thread to the processors of `mask` (bit n = processor n).
bool SetNativeThreadAffinity(NativeThreadHandle handle, std::uintptr_t mask);

// Posts a message to the thread's message queue (Windows only; false elsewhere, where threads have no
// message queue).
bool PostNativeThreadMessage(int threadId, unsigned message, std::uintptr_t first, std::intptr_t second,
                             bool wide);

using DetachedThreadEntry = void (*)(void* argument);

// Starts entry(argument) on a thread nobody waits for. False when no thread could be started (the
// caller still owns `argument` then).
bool StartDetachedThread(DetachedThreadEntry entry, void* argument, std::size_t stackSize);

}  // namespace jiema::platform
