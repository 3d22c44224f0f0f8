#include "platform/posix/host_functions.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <mutex>
#include <string>
#include <utility>

#include "platform/image_memory.h"

namespace jiema::platform {
namespace {

struct HostLibrary {
  std::uintptr_t id = 0;
  std::map<std::string, std::uintptr_t, std::less<>> byName;
  std::map<std::uint16_t, std::uintptr_t> byOrdinal;
};

struct Registry {
  std::mutex mutex;
  std::map<std::string, HostLibrary, std::less<>> libraries;
  // Handles stay unique across ClearHostFunctions, so a stale handle finds nothing.
  std::uintptr_t nextId = 1;
};

Registry& TheRegistry() {
  static Registry registry;
  return registry;
}

std::string LibraryKey(std::string_view name) {
  std::string key(name);
  std::transform(key.begin(), key.end(), key.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return key;
}

HostLibrary& LibraryFor(Registry& registry, std::string_view name) {
  auto [it, inserted] = registry.libraries.try_emplace(LibraryKey(name));
  if (inserted) {
    it->second.id = registry.nextId++;
  }
  return it->second;
}

const HostLibrary* LibraryById(const Registry& registry, const void* handle) {
  const auto id = reinterpret_cast<std::uintptr_t>(handle);
  for (const auto& [key, library] : registry.libraries) {
    if (library.id == id) {
      return &library;
    }
  }
  return nullptr;
}

}  // namespace

void RegisterHostFunction(std::string_view library, std::string_view name, std::uintptr_t address) {
  Registry& registry = TheRegistry();
  std::lock_guard lock(registry.mutex);
  LibraryFor(registry, library).byName[std::string(name)] = address;
}

void RegisterHostOrdinal(std::string_view library, std::uint16_t ordinal, std::uintptr_t address) {
  Registry& registry = TheRegistry();
  std::lock_guard lock(registry.mutex);
  LibraryFor(registry, library).byOrdinal[ordinal] = address;
}

void ClearHostFunctions() {
  Registry& registry = TheRegistry();
  std::lock_guard lock(registry.mutex);
  registry.libraries.clear();
}

void* OpenImportLibrary(const char* name) {
  Registry& registry = TheRegistry();
  std::lock_guard lock(registry.mutex);
  const auto it = registry.libraries.find(LibraryKey(name));
  return it == registry.libraries.end() ? nullptr : reinterpret_cast<void*>(it->second.id);
}

std::uintptr_t FindImportByName(void* library, const char* name) {
  Registry& registry = TheRegistry();
  std::lock_guard lock(registry.mutex);
  const HostLibrary* host = LibraryById(registry, library);
  if (host == nullptr) {
    return 0;
  }
  const auto it = host->byName.find(std::string_view(name));
  return it == host->byName.end() ? 0 : it->second;
}

std::uintptr_t FindImportByOrdinal(void* library, std::uint16_t ordinal) {
  Registry& registry = TheRegistry();
  std::lock_guard lock(registry.mutex);
  const HostLibrary* host = LibraryById(registry, library);
  if (host == nullptr) {
    return 0;
  }
  const auto it = host->byOrdinal.find(ordinal);
  return it == host->byOrdinal.end() ? 0 : it->second;
}

}  // namespace jiema::platform
