#include "platform/image_memory.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>

namespace jiema::platform {
namespace {

// Windows code on this processor expects the Microsoft calling convention.
#if defined(__x86_64__)
#define JIEMA_IMAGE_CALL __attribute__((ms_abi))
constexpr std::uint16_t kHostMachine = 0x8664;
#elif defined(__i386__)
#define JIEMA_IMAGE_CALL __attribute__((stdcall))
constexpr std::uint16_t kHostMachine = 0x014c;
#else
#define JIEMA_IMAGE_CALL
constexpr std::uint16_t kHostMachine = 0;
#endif

using EntryPointFn = int(JIEMA_IMAGE_CALL*)(std::uintptr_t, std::uint32_t, std::uintptr_t);
using RoutineFn = int(JIEMA_IMAGE_CALL*)(std::uintptr_t, std::uintptr_t, std::uintptr_t, std::uintptr_t,
                                         std::uintptr_t, std::uintptr_t);

constexpr int kProtection = PROT_READ | PROT_WRITE | PROT_EXEC;
constexpr int kFlags = MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE;

}  // namespace

std::uint16_t HostImageMachine() {
  return kHostMachine;
}

void* ReserveImageMemory(std::uint64_t preferredBase, std::size_t size) {
  if (size == 0) {
    return nullptr;
  }
  const auto page = static_cast<std::uint64_t>(sysconf(_SC_PAGESIZE));
  if (preferredBase != 0 && preferredBase % page == 0 && preferredBase <= UINTPTR_MAX - size) {
    // MAP_FIXED_NOREPLACE never takes over a range something else already holds.
    void* at = mmap(reinterpret_cast<void*>(static_cast<std::uintptr_t>(preferredBase)), size, kProtection,
                    kFlags | MAP_FIXED_NOREPLACE, -1, 0);
    if (at != MAP_FAILED) {
      if (reinterpret_cast<std::uintptr_t>(at) == preferredBase) {
        return at;
      }
      munmap(at, size);  // kernels before 4.17 treat the flag as a hint
    }
  }
  void* anywhere = mmap(nullptr, size, kProtection, kFlags, -1, 0);
  return anywhere == MAP_FAILED ? nullptr : anywhere;
}

std::size_t ImagePageSize() {
  const long page = sysconf(_SC_PAGESIZE);
  return page > 0 ? static_cast<std::size_t>(page) : 0;
}

bool SetImageAccess(void* address, std::size_t size, PageAccess access) {
  int protection = PROT_NONE;
  switch (access) {
    case PageAccess::kNone:
      break;
    case PageAccess::kRead:
      protection = PROT_READ;
      break;
    case PageAccess::kReadWrite:
      protection = PROT_READ | PROT_WRITE;
      break;
    case PageAccess::kReadExecute:
      protection = PROT_READ | PROT_EXEC;
      break;
    case PageAccess::kReadWriteExecute:
      protection = PROT_READ | PROT_WRITE | PROT_EXEC;
      break;
  }
  return mprotect(address, size, protection) == 0;
}

bool ReleaseImageMemory(void* base, std::size_t size) {
  return munmap(base, size) == 0;
}

int CallImageEntryPoint(std::uintptr_t entry, std::uintptr_t instance, std::uint32_t reason,
                        std::uintptr_t reserved) {
  return reinterpret_cast<EntryPointFn>(entry)(instance, reason, reserved);
}

int CallImageRoutine(std::uintptr_t routine, const std::array<std::uintptr_t, 6>& args) {
  return reinterpret_cast<RoutineFn>(routine)(args[0], args[1], args[2], args[3], args[4], args[5]);
}

}  // namespace jiema::platform
