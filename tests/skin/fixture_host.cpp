/*
 * Plays the host library that the fixture images import from, and records what they do with it.
 * ResolveHostImport hands out the addresses of the functions here; fixture code then calls them,
 * and their calls collect in one global record that tests read through Host and clear with
 * ResetHost.
 */
#include "fixture_host.h"

#include <cctype>
#include <cstring>

namespace jiema::fixtures {
namespace {

HostRecord record;

int FIXTURE_CALL HostDllMainCalled(void* instance, unsigned long reason, void* reserved) {
  record.entryCalls.push_back({reinterpret_cast<std::uintptr_t>(instance), static_cast<std::uint32_t>(reason),
                               reinterpret_cast<std::uintptr_t>(reserved)});
  // Only a process attach (reason 1) can be refused; other reasons report success.
  return reason == 1 ? record.attachResult : 1;
}

int FIXTURE_CALL HostAdd(int a, int b) {
  return a + b;
}

int FIXTURE_CALL HostSkinAttach(const void* data, int size, const char* password, int first, int second,
                                int third) {
  // A null password gets a marker text, since std::string must not be built from null. The data
  // pointer is stored without copying its bytes.
  record.skinCalls.push_back({data, size, password == nullptr ? std::string("<null>") : std::string(password),
                              first, second, third});
  return record.skinResult;
}

bool SameLibrary(const char* a, const char* b) {
  for (; *a != 0 && *b != 0; ++a, ++b) {
    if (std::tolower(static_cast<unsigned char>(*a)) != std::tolower(static_cast<unsigned char>(*b))) {
      return false;
    }
  }
  // Equal only if both strings ended together, so a mere prefix does not match.
  return *a == *b;
}

}  // namespace

HostRecord& Host() {
  return record;
}

void ResetHost() {
  // Assigns in place, so references from Host() stay valid, and the configurable results return to
  // 1 and 42.
  record = HostRecord{};
}

std::uintptr_t ResolveHostImport(const char* library, const char* function, std::intptr_t value) {
  // Recorded before the checks, so declined requests show up too.
  record.resolved.push_back(std::string(library) + "!" + function);
  if (value != kResolverValue || !SameLibrary(library, "jiemahost.dll")) {
    return 0;
  }
  if (std::strcmp(function, "HostDllMainCalled") == 0) {
    return reinterpret_cast<std::uintptr_t>(&HostDllMainCalled);
  }
  if (std::strcmp(function, "5") == 0) {  // HostAdd has no name, only ordinal 5
    return reinterpret_cast<std::uintptr_t>(&HostAdd);
  }
  if (std::strcmp(function, "HostSkinAttach") == 0) {
    return reinterpret_cast<std::uintptr_t>(&HostSkinAttach);
  }
  return 0;
}

}  // namespace jiema::fixtures
