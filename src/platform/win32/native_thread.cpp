#include "platform/native_thread.h"

#include <windows.h>

namespace jiema::platform {
namespace {

HANDLE AsHandle(NativeThreadHandle handle) {
  return reinterpret_cast<HANDLE>(handle);
}

// routine(parameter), or else entry(argument).
struct RoutineStart {
  NativeThreadRoutine routine;
  int parameter;
  NativeThreadEntry entry;
  void* argument;
};

DWORD WINAPI RunRoutine(LPVOID argument) {
  const RoutineStart start = *static_cast<RoutineStart*>(argument);
  delete static_cast<RoutineStart*>(argument);
  return static_cast<DWORD>(start.routine != nullptr ? start.routine(start.parameter)
                                                     : start.entry(start.argument));
}

struct DetachedStart {
  DetachedThreadEntry entry;
  void* argument;
};

DWORD WINAPI RunDetached(LPVOID argument) {
  const DetachedStart start = *static_cast<DetachedStart*>(argument);
  delete static_cast<DetachedStart*>(argument);
  start.entry(start.argument);
  return 0;
}

DWORD StackFlags(std::size_t stackSize) {
  return stackSize != 0 ? STACK_SIZE_PARAM_IS_A_RESERVATION : 0;
}

NativeThreadStart StartRoutine(RoutineStart* start, std::size_t stackSize, bool suspended) {
  DWORD id = 0;
  const DWORD flags = StackFlags(stackSize) | (suspended ? CREATE_SUSPENDED : 0);
  HANDLE thread = CreateThread(nullptr, stackSize, &RunRoutine, start, flags, &id);
  if (thread == nullptr) {
    delete start;
    return {};
  }
  return {reinterpret_cast<NativeThreadHandle>(thread), static_cast<int>(id)};
}

}  // namespace

NativeThreadStart CreateNativeThread(NativeThreadRoutine routine, int parameter, std::size_t stackSize,
                                     bool suspended) {
  return StartRoutine(new RoutineStart{routine, parameter, nullptr, nullptr}, stackSize, suspended);
}

NativeThreadStart CreateNativeThread(NativeThreadEntry entry, void* argument, std::size_t stackSize,
                                     bool suspended) {
  return StartRoutine(new RoutineStart{nullptr, 0, entry, argument}, stackSize, suspended);
}

NativeWait WaitNativeThread(NativeThreadHandle handle, int timeoutMs) {
  const DWORD limit = timeoutMs < 0 ? INFINITE : static_cast<DWORD>(timeoutMs);
  switch (WaitForSingleObject(AsHandle(handle), limit)) {
    case WAIT_OBJECT_0:
      return NativeWait::kEnded;
    case WAIT_TIMEOUT:
      return NativeWait::kTimedOut;
    default:
      return NativeWait::kInvalid;
  }
}

bool NativeThreadExitCode(NativeThreadHandle handle, int* exitCode) {
  DWORD code = 0;
  if (!GetExitCodeThread(AsHandle(handle), &code)) {
    return false;
  }
  *exitCode = static_cast<int>(code);
  return true;
}

bool CloseNativeThread(NativeThreadHandle handle) {
  return CloseHandle(AsHandle(handle)) != FALSE;
}

bool SuspendNativeThread(NativeThreadHandle handle) {
  return SuspendThread(AsHandle(handle)) != static_cast<DWORD>(-1);
}

bool ResumeNativeThread(NativeThreadHandle handle) {
  return ResumeThread(AsHandle(handle)) != static_cast<DWORD>(-1);
}

bool TerminateNativeThread(NativeThreadHandle handle, int exitCode) {
  return TerminateThread(AsHandle(handle), static_cast<DWORD>(exitCode)) != FALSE;
}

int NativeThreadPriority(NativeThreadHandle handle) {
  return GetThreadPriority(AsHandle(handle));
}

bool SetNativeThreadPriority(NativeThreadHandle handle, int priority) {
  return SetThreadPriority(AsHandle(handle), priority) != FALSE;
}

bool SetNativeThreadAffinity(NativeThreadHandle handle, std::uintptr_t mask) {
  return SetThreadAffinityMask(AsHandle(handle), static_cast<DWORD_PTR>(mask)) != 0;
}

bool PostNativeThreadMessage(int threadId, unsigned message, std::uintptr_t first, std::intptr_t second,
                             bool wide) {
  const auto id = static_cast<DWORD>(threadId);
  const BOOL posted =
      wide ? PostThreadMessageW(id, message, first, second) : PostThreadMessageA(id, message, first, second);
  return posted != FALSE;
}

bool StartDetachedThread(DetachedThreadEntry entry, void* argument, std::size_t stackSize) {
  auto* start = new DetachedStart{entry, argument};
  HANDLE thread = CreateThread(nullptr, stackSize, &RunDetached, start, StackFlags(stackSize), nullptr);
  if (thread == nullptr) {
    delete start;
    return false;
  }
  CloseHandle(thread);
  return true;
}

}  // namespace jiema::platform
