#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

// The test's side of the fixture libraries: the functions of "jiemahost.dll" that only the import
// resolver supplies, what they recorded, and the calling convention of the fixtures' code.
#if defined(__x86_64__)
#define FIXTURE_CALL __attribute__((ms_abi))
#else
#define FIXTURE_CALL __attribute__((stdcall))
#endif

namespace jiema::fixtures {

std::span<const std::uint8_t> X64FixtureImage();
std::span<const std::uint8_t> I686FixtureImage();

inline constexpr std::uint64_t kX64FixtureBase = 0x58000000;
inline constexpr std::uint64_t kI686FixtureBase = 0x38000000;

struct EntryCall {
  std::uintptr_t instance;
  std::uint32_t reason;
  std::uintptr_t reserved;
  bool operator==(const EntryCall&) const = default;
};

struct SkinCall {
  const void* data;
  int size;
  std::string password;  // "<null>" for a null pointer
  int first, second, third;
};

struct HostRecord {
  std::vector<EntryCall> entryCalls;
  std::vector<SkinCall> skinCalls;
  std::vector<std::string> resolved;  // "library!function" in the order asked
  int attachResult = 1;               // what the fixture's DllMain answers to a process attach
  int skinResult = 42;
};

// Cleared by ResetHost; the fixtures report into it.
HostRecord& Host();
void ResetHost();

// Supplies "jiemahost.dll" (any letter case); `value` must be kResolverValue. Everything else is 0.
inline constexpr std::intptr_t kResolverValue = 0x5eed;
std::uintptr_t ResolveHostImport(const char* library, const char* function, std::intptr_t value);

using AddFn = int(FIXTURE_CALL*)(int, int);
using ReadTableFn = int(FIXTURE_CALL*)(int);

}  // namespace jiema::fixtures
