#include "platform/image_memory.h"

#include <windows.h>

namespace jiema::platform {
namespace {

#if defined(_M_X64) || defined(__x86_64__)
constexpr std::uint16_t kHostMachine = 0x8664;
#elif defined(_M_IX86) || defined(__i386__)
constexpr std::uint16_t kHostMachine = 0x014c;
#elif defined(_M_ARM64) || defined(__aarch64__)
constexpr std::uint16_t kHostMachine = 0xaa64;
#else
constexpr std::uint16_t kHostMachine = 0;
#endif

using EntryPointFn = BOOL(WINAPI*)(HINSTANCE, DWORD, LPVOID);
using RoutineFn = int(WINAPI*)(std::uintptr_t, std::uintptr_t, std::uintptr_t, std::uintptr_t, std::uintptr_t,
                               std::uintptr_t);

constexpr DWORD kAllocation = MEM_RESERVE | MEM_COMMIT;

}  // namespace

std::uint16_t HostImageMachine() {
  return kHostMachine;
}

void* ReserveImageMemory(std::uint64_t preferred_base, std::size_t size) {
  if (size == 0) {
    return nullptr;
  }
  if (preferred_base != 0 && preferred_base <= UINTPTR_MAX - size) {
    void* at = VirtualAlloc(reinterpret_cast<void*>(static_cast<std::uintptr_t>(preferred_base)), size,
                            kAllocation, PAGE_EXECUTE_READWRITE);
    if (at != nullptr) {
      return at;  // possibly rounded down to the allocation granularity; relocations account for it
    }
  }
  return VirtualAlloc(nullptr, size, kAllocation, PAGE_EXECUTE_READWRITE);
}

bool ReleaseImageMemory(void* base, std::size_t /*size*/) {
  return VirtualFree(base, 0, MEM_RELEASE) != 0;
}

void* OpenImportLibrary(const char* name) {
  return reinterpret_cast<void*>(LoadLibraryA(name));
}

std::uintptr_t FindImportByName(void* library, const char* name) {
  return reinterpret_cast<std::uintptr_t>(GetProcAddress(static_cast<HMODULE>(library), name));
}

std::uintptr_t FindImportByOrdinal(void* library, std::uint16_t ordinal) {
  return reinterpret_cast<std::uintptr_t>(
      GetProcAddress(static_cast<HMODULE>(library), MAKEINTRESOURCEA(ordinal)));
}

int CallImageEntryPoint(std::uintptr_t entry, std::uintptr_t instance, std::uint32_t reason,
                        std::uintptr_t reserved) {
  return reinterpret_cast<EntryPointFn>(entry)(reinterpret_cast<HINSTANCE>(instance), reason,
                                               reinterpret_cast<LPVOID>(reserved));
}

int CallImageRoutine(std::uintptr_t routine, const std::array<std::uintptr_t, 6>& args) {
  return reinterpret_cast<RoutineFn>(routine)(args[0], args[1], args[2], args[3], args[4], args[5]);
}

}  // namespace jiema::platform
