#include <windows.h>

#include <string>

#include "platform/process_control.h"

namespace jiema {

bool RestrictProcessToFirstProcessor() {
  return SetProcessAffinityMask(GetCurrentProcess(), 1) != 0;
}

bool KeepSecretsOutOfDumps() {
  // Windows has no per-process switch against crash dumps that an ordinary program may set; memory
  // of a process is only readable by the user's own programs and the administrator there.
  return true;
}

InstanceClaim ClaimInstanceName(std::string_view name) {
  // Create first and then ask whether the event existed: opening and creating as two steps would
  // let two copies started at the same instant both pass. The handle is kept open on purpose; the
  // system removes the event when the last copy holding it ends.
  const std::string eventName(name);
  HANDLE event = CreateEventA(nullptr, FALSE, FALSE, eventName.c_str());
  const DWORD error = GetLastError();
  if (event == nullptr) {
    // A same-named object of another type (or one we may not open) also means the name is taken.
    return error == ERROR_INVALID_HANDLE || error == ERROR_ACCESS_DENIED ? InstanceClaim::kAlreadyRunning
                                                                         : InstanceClaim::kUnavailable;
  }
  if (error == ERROR_ALREADY_EXISTS) {
    CloseHandle(event);
    return InstanceClaim::kAlreadyRunning;
  }
  return InstanceClaim::kFirst;
}

}  // namespace jiema
