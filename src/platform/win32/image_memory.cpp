#include "platform/image_memory.h"

#include <windows.h>

#include <string_view>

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

// LOAD_LIBRARY_SEARCH_SYSTEM32 (Windows 8, and Windows 7 with KB2533623); older headers lack the name.
constexpr DWORD kSearchSystemFolderOnly = 0x00000800;

}  // namespace

std::uint16_t HostImageMachine() {
  return kHostMachine;
}

void* ReserveImageMemory(std::uint64_t preferredBase, std::size_t size) {
  if (size == 0) {
    return nullptr;
  }
  if (preferredBase != 0 && preferredBase <= UINTPTR_MAX - size) {
    void* at = VirtualAlloc(reinterpret_cast<void*>(static_cast<std::uintptr_t>(preferredBase)), size,
                            kAllocation, PAGE_EXECUTE_READWRITE);
    if (at != nullptr) {
      return at;  // possibly rounded down to the allocation granularity; relocations account for it
    }
  }
  return VirtualAlloc(nullptr, size, kAllocation, PAGE_EXECUTE_READWRITE);
}

std::size_t ImagePageSize() {
  SYSTEM_INFO info{};
  GetSystemInfo(&info);
  return info.dwPageSize;
}

bool SetImageAccess(void* address, std::size_t size, PageAccess access) {
  DWORD protection = PAGE_NOACCESS;
  switch (access) {
    case PageAccess::kNone:
      break;
    case PageAccess::kRead:
      protection = PAGE_READONLY;
      break;
    case PageAccess::kReadWrite:
      protection = PAGE_READWRITE;
      break;
    case PageAccess::kReadExecute:
      protection = PAGE_EXECUTE_READ;
      break;
    case PageAccess::kReadWriteExecute:
      protection = PAGE_EXECUTE_READWRITE;
      break;
  }
  DWORD old = 0;
  if (VirtualProtect(address, size, protection, &old) == 0) {
    return false;
  }
  // Code whose pages changed must not run from stale instruction caches (a no-op on x86).
  return protection == PAGE_EXECUTE_READ || protection == PAGE_EXECUTE_READWRITE
             ? FlushInstructionCache(GetCurrentProcess(), address, size) != 0
             : true;
}

bool ReleaseImageMemory(void* base, std::size_t /*size*/) {
  return VirtualFree(base, 0, MEM_RELEASE) != 0;
}

void* OpenImportLibrary(const char* name) {
  // A bare name comes from the system folder only: the default search order would look beside the
  // program (a folder its user may write to) and in the current folder first. A name with a folder in
  // it is taken as the path it is.
  const std::string_view text(name);
  if (text.find_first_of("\\/") != std::string_view::npos) {
    return reinterpret_cast<void*>(LoadLibraryA(name));
  }
  return reinterpret_cast<void*>(LoadLibraryExA(name, nullptr, kSearchSystemFolderOnly));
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
